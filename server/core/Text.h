#pragma once
// Small text helpers shared by the server's rules: validation of names that come from the
// network, number parsing that never throws, and the French wording of durations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace avs {

// Well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view s);

// A player or team name: 1..maxBytes bytes of UTF-8, no control characters, no '|' or ':'.
bool isValidName(std::string_view s, size_t maxBytes);

// A login identifier: 1..64 bytes of printable ASCII without ':' or '|'.
bool isValidIdentifier(std::string_view s);

// Plain decimal without sign or spaces, at most maxDigits digits.
std::optional<uint64_t> parseUnsigned(std::string_view s, size_t maxDigits = 18);

// Compares without stopping at the first difference, so timing does not reveal a prefix.
bool constantTimeEquals(std::string_view a, std::string_view b);

// "2 heures, 1 minute et 5 secondes" and the like.
std::string frenchDuration(uint64_t seconds);

// "1 zombie", "3 zombies": value, space, noun, plural 's' above one.
std::string plural(int64_t n, const std::string& singular, const std::string& pluralForm);

// ASCII case folding, used to keep team names unique regardless of case.
std::string asciiLower(std::string_view s);

}  // namespace avs
