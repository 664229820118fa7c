#pragma once
#include <string>

// The spoken text entry field. Characters arrive as whole UTF-8 characters.
class TextInput {
public:
    TextInput() = delete;
    static bool isActive();
    static void handleChar(const std::string& utf8Char);
};
