#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the one text field is typing for.
enum class TextInputMode : int { None = 0, TestServerPassword = 1, PlayerName = 2, TeamName = 3 };

// The spoken text entry field: one for the whole program. The value is UTF-8; its length, limit
// and cursor count bytes, and the cursor only ever stands between whole characters.
class TextInput {
public:
    TextInput() = delete;

    static void begin(TextInputMode mode, const std::string& prompt, const std::string& initial, size_t maxLen);
    // Closes the field; with `speak` it says the entry was dropped.
    static void cancel(bool speak);
    // Acts on the value by mode, then closes the field.
    static void submit();
    // One typed character, as its UTF-8 bytes (several characters are taken one after the other).
    static void handleChar(const std::string& utf8Char);
    // One editing key by virtual-key code.
    static void handleKey(int virtualKey);

    static bool isActive();
    static TextInputMode mode();
    static const std::string& value();
    static size_t cursor();

    static void speakCurrentChar();
    static void speakFull();
    static void speakEmptyIfNeeded();

private:
    static bool s_active;
    static TextInputMode s_mode;
    static std::string s_value;
    static uint64_t s_cursor;
    static uint64_t s_maxLen;
};
