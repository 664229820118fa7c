/*
 * Validates and formats short strings for the server: byte-level checks on UTF-8, display names
 * and login identifiers, a decimal parser that reports failure instead of throwing, a comparison
 * whose running time depends only on the longer input's length, and the French wording of
 * durations. The functions are independent apart from isValidName building on isValidUtf8 and
 * frenchDuration building on plural.
 */
#include "Text.h"

namespace avs {

bool isValidUtf8(std::string_view s) {
  size_t i = 0;
  const size_t n = s.size();
  while (i < n) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // The lead byte's top bits give the sequence length and its low bits start the code point; a
    // stray continuation byte (10xxxxxx) or any byte from F8 up reaches the else and fails.
    if ((c & 0xE0) == 0xC0) {
      len = 2;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      len = 3;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      len = 4;
      cp = c & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the input fails here, before any continuation byte past the
    // end is read.
    if (i + len > n) return false;
    for (size_t k = 1; k < len; ++k) {
      const unsigned char cc = static_cast<unsigned char>(s[i + k]);
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms are rejected: C0 80 decodes with len 2 to 0, which is below 0x80.
    if ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000)) return false;
    // ED A0 80 decodes to 0xD800, a surrogate, and F4 90 80 80 decodes to 0x110000; both fail.
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += len;
  }
  return true;
}

bool isValidName(std::string_view s, size_t maxBytes) {
  if (s.empty() || s.size() > maxBytes || !isValidUtf8(s)) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // Because the input is already valid UTF-8, bytes of multi-byte sequences are all 0x80 or
    // above, so these ASCII tests only match real characters.
    if (c < 0x20 || c == 0x7F || c == '|' || c == ':') return false;
    // C1 control characters, encoded as C2 80..C2 9F.
    if (c == 0xC2 && i + 1 < s.size()) {
      const unsigned char d = static_cast<unsigned char>(s[i + 1]);
      if (d >= 0x80 && d <= 0x9F) return false;
    }
  }
  return true;
}

bool isValidIdentifier(std::string_view s) {
  if (s.empty() || s.size() > 64) return false;
  for (char ch : s) {
    const unsigned char c = static_cast<unsigned char>(ch);
    // Only bytes 0x21..0x7E pass, so a space and every non-ASCII byte are rejected.
    if (c <= 0x20 || c >= 0x7F || c == ':' || c == '|') return false;
  }
  return true;
}

std::optional<uint64_t> parseUnsigned(std::string_view s, size_t maxDigits) {
  // The digit cap bounds the value: with the default 18, the largest input, eighteen nines, stays
  // below 2^64. Leading zeros are accepted, so "007" gives 7.
  if (s.empty() || s.size() > maxDigits) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  return v;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
  const size_t n = a.size() > b.size() ? a.size() : b.size();
  // A length mismatch is recorded first and the shorter input is padded with zeros, so the loop
  // always runs over the longer length.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    const unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

std::string plural(int64_t n, const std::string& singular, const std::string& pluralForm) {
  // Only magnitudes of 2 or more take the plural form, so 0, 1 and -1 stay singular: plural(0,
  // "seconde", "secondes") gives "0 seconde".
  return std::to_string(n) + " " + ((n > 1 || n < -1) ? pluralForm : singular);
}

std::string frenchDuration(uint64_t seconds) {
  const uint64_t days = seconds / 86400;
  const uint64_t hours = (seconds / 3600) % 24;
  const uint64_t minutes = (seconds / 60) % 60;
  const uint64_t secs = seconds % 60;
  std::string parts[4];
  int count = 0;
  if (days) parts[count++] = plural(static_cast<int64_t>(days), "jour", "jours");
  if (hours) parts[count++] = plural(static_cast<int64_t>(hours), "heure", "heures");
  if (minutes) parts[count++] = plural(static_cast<int64_t>(minutes), "minute", "minutes");
  // Seconds are also shown when every other part is zero, so frenchDuration(0) gives "0 seconde"
  // rather than an empty string.
  if (secs || count == 0) parts[count++] = plural(static_cast<int64_t>(secs), "seconde", "secondes");
  std::string out;
  for (int i = 0; i < count; ++i) {
    // The last two parts are joined by " et " and the earlier ones by commas: 3665 gives "1 heure,
    // 1 minute et 5 secondes", and 172860 gives "2 jours et 1 minute".
    if (i > 0) out += (i == count - 1) ? " et " : ", ";
    out += parts[i];
  }
  return out;
}

std::string asciiLower(std::string_view s) {
  std::string out(s);
  // Only A-Z change; every other byte, UTF-8 included, is copied as is.
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace avs
