#pragma once
#include <string>

// Speaks a UTF-8 sentence, cutting off the one in progress. An empty text says nothing and
// interrupts nothing.
void say(std::string text);

void setLocalDead(bool dead);
bool isLocalDead();

// UTF-8 to UTF-16; each invalid sequence becomes U+FFFD and the rest is kept.
std::u16string utf8ToUtf16(const std::string& text);
