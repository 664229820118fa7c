/*
 * Table-driven checks of the server's text helpers: name and identifier validation, whole-string
 * password comparison, French duration wording and strict digit parsing.
 */
#include <gtest/gtest.h>

#include "Text.h"

namespace {

struct NameCase {
  std::string name;
  bool valid;
};

TEST(ServerText, NamesFollowTheCharacterRules) {
  const NameCase cases[] = {
      {"Survivant", true},
      {"Éloïse la Brave", true},
      {std::string(64, 'a'), true},
      {std::string(65, 'a'), false},
      {"", false},
      {"a|b", false},
      {"a:b", false},
      {"tab\there", false},
      {"del\x7f", false},
      {"c1\xc2\x85", false},
      {"bad\xff", false},
      {"overlong\xc0\xaf", false},
      {"cut\xc3", false},
      {"surrogate\xed\xa0\x80", false},
  };
  // With a limit of 64, exactly 64 ASCII letters pass and 65 fail. Pipe, colon, tab, DEL and each
  // malformed byte sample are refused, while accented letters and spaces pass. Streaming c.name
  // names the failing case.
  for (const NameCase& c : cases) EXPECT_EQ(avs::isValidName(c.name, 64), c.valid) << c.name;
}

TEST(ServerText, IdentifiersArePrintableAscii) {
  EXPECT_TRUE(avs::isValidIdentifier("3f2b8c1e-0d9a-4c1b-9e55-1a2b3c4d5e6f"));
  EXPECT_FALSE(avs::isValidIdentifier(""));
  EXPECT_FALSE(avs::isValidIdentifier("has space"));
  EXPECT_FALSE(avs::isValidIdentifier(std::string(65, 'x')));
  EXPECT_FALSE(avs::isValidIdentifier("é"));
}

TEST(ServerText, PasswordsCompareWholly) {
  EXPECT_TRUE(avs::constantTimeEquals("secret", "secret"));
  EXPECT_FALSE(avs::constantTimeEquals("secret", "secreT"));
  EXPECT_FALSE(avs::constantTimeEquals("secret", "secret2"));
  EXPECT_FALSE(avs::constantTimeEquals("", "x"));
  EXPECT_TRUE(avs::constantTimeEquals("", ""));
}

TEST(ServerText, DurationsAreSpokenInFrench) {
  const std::pair<uint64_t, std::string> cases[] = {
      {0, "0 seconde"},
      {1, "1 seconde"},
      {59, "59 secondes"},
      {60, "1 minute"},
      {3661, "1 heure, 1 minute et 1 seconde"},
      {7325, "2 heures, 2 minutes et 5 secondes"},
      {90000, "1 jour et 1 heure"},
  };
  // Zero-valued units are dropped and plurals follow the count. 7325 is 7200 (2 hours) plus 125 s,
  // which is 2 minutes and 5 seconds. 90000 is 86400 + 3600, one day and one hour, with no minutes
  // or seconds. 0 keeps the singular "seconde".
  for (const auto& [secs, text] : cases) EXPECT_EQ(avs::frenchDuration(secs), text) << secs;
}

TEST(ServerText, NumbersAreDigitsOnly) {
  EXPECT_EQ(avs::parseUnsigned("123"), 123u);
  EXPECT_FALSE(avs::parseUnsigned(""));
  EXPECT_FALSE(avs::parseUnsigned("-1"));
  EXPECT_FALSE(avs::parseUnsigned(" 1"));
  // Only bare digits parse; with the second argument at 10, the eleven-digit string is refused as
  // well.
  EXPECT_FALSE(avs::parseUnsigned("12345678901", 10));
}

}  // namespace
