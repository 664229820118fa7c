#include "TextInput.h"

// Filled by the keyboard work.
bool TextInput::isActive() { return false; }
void TextInput::handleChar(const std::string&) {}
