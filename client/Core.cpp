/*
 * Converts UTF-8 text to UTF-16 for the platform speech call, and keeps the local player's dead
 * flag. say drops empty text and passes the rest, converted, to platform::speechSay, while
 * setLocalDead and isLocalDead only write and read one file-local flag.
 */
#include "Core.h"

#include "platform/Speech.h"

namespace {
bool gLocalIsDead = false;
}

std::u16string utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out += static_cast<char16_t>(b);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (no overlongs, surrogates or > U+10FFFF).
        int len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        uint32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2; cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3; cp = b & 0x0F;
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4; cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            // Lead bytes 80 to C1 and F5 to FF land here: stray continuation bytes, overlong C0/C1
            // starts and lead bytes beyond range each become one U+FFFD and advance a single byte.
            out += u'\uFFFD';
            ++i;
            continue;
        }
        // A truncated or broken sequence is replaced as one unit up to the first bad byte.
        size_t j = 1;
        bool ok = true;
        for (; j < static_cast<size_t>(len); ++j) {
            if (i + j >= n) { ok = false; break; }
            const unsigned char c = s[i + j];
            const unsigned char minc = (j == 1) ? lo : 0x80;
            const unsigned char maxc = (j == 1) ? hi : 0xBF;
            if (c < minc || c > maxc) { ok = false; break; }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (!ok) {
            out += u'\uFFFD';
            // j counts the bytes already taken, so for E2 28 the loop stops at j = 1, only E2 is
            // replaced, and 28 is decoded next as '('.
            i += j;
            continue;
        }
        // Example: U+1F600 minus 0x10000 is 0xF600, whose upper ten bits 0x3D give D83D and whose
        // lower ten bits 0x200 give DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += static_cast<size_t>(len);
    }
    return out;
}

void say(std::string text) {
    if (text.empty()) return;
    platform::speechSay(utf8ToUtf16(text));
}

void setLocalDead(bool dead) { gLocalIsDead = dead; }

bool isLocalDead() { return gLocalIsDead; }
