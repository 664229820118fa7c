// Typed characters and editing keys in any order: the field must keep whole UTF-8 characters,
// its limit and a cursor between characters, whatever arrives from the window.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Doubles.h"
#include "TextInput.h"
#include "platform/Keyboard.h"

namespace {

bool validUtf8(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : b >= 0xC2 && b <= 0xDF ? 2 : b >= 0xE0 && b <= 0xEF ? 3 : b >= 0xF0 && b <= 0xF4 ? 4 : 0;
        if (len == 0 || i + len > s.size()) return false;
        for (size_t j = 1; j < len; ++j) {
            if ((static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80) return false;
        }
        i += len;
    }
    return true;
}

void check(bool ok) {
    if (!ok) std::abort();
}

const int KEYS[] = {VK_ESCAPE, VK_RETURN, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_BACK, VK_DELETE, VK_HOME, VK_END};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    doubles::reset();
    if (size < 2) return 0;
    const size_t maxLen = data[0] % 70;
    // Name entry would write the identity file; the other two purposes only ask the stand-ins.
    const TextInputMode mode = (data[1] & 1) ? TextInputMode::TeamName : TextInputMode::TestServerPassword;
    TextInput::begin(mode, "?", "", maxLen);
    size_t i = 2;
    while (i < size) {
        const uint8_t op = data[i++];
        if (!TextInput::isActive()) TextInput::begin(mode, "?", "", maxLen);
        if (op < 0x10) {
            TextInput::handleKey(KEYS[op % 10]);
        } else {
            const size_t n = 1 + op % 4;  // a character event of 1 to 4 bytes, well formed or not
            std::string ch(reinterpret_cast<const char*>(data + i), std::min(n, size - i));
            i += ch.size();
            TextInput::handleChar(ch);
        }
        const std::string& v = TextInput::value();
        check(validUtf8(v));
        check(v.size() <= std::max<size_t>(1, maxLen));
        check(TextInput::cursor() <= v.size());
        check(TextInput::cursor() == v.size() || (static_cast<unsigned char>(v[TextInput::cursor()]) & 0xC0) != 0x80);
    }
    TextInput::cancel(false);
    return 0;
}
