#pragma once
#include <string>

namespace platform {

// Speaks a UTF-16 text at once, cutting off the sentence in progress; never waits for the speech.
// Also appends the text (as UTF-8) to the transcript named by ASHENVIGIL_SPEECH_LOG, if set.
void speechSay(const std::u16string& text);

}  // namespace platform
