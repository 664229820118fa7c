/*
 * Exercises the shell's speech entry point and a global flag against the fake platform, which
 * records every spoken string both as UTF-8 and as converted UTF-16. The fixture clears those
 * recordings before each test, so counts and indexes start from zero.
 */
#include <gtest/gtest.h>

#include "Core.h"
#include "FakePlatform.h"

namespace {

struct Utf16Case {
    const char* label;
    std::string utf8;
    std::u16string expected;
};

class SayTest : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
};

TEST_F(SayTest, EmptyTextNeverReachesSpeech) {
    say("Bienvenue sur Ashen Vigil !");
    say("");
    ASSERT_EQ(fake::spoken.size(), 1u);
    EXPECT_EQ(fake::spoken[0], "Bienvenue sur Ashen Vigil !");
}

TEST_F(SayTest, EachSentenceIsHandedOnInOrder) {
    say("Bienvenue sur Ashen Vigil !");
    say("Pour survivre : écoutez, tirez, et courrez.");
    ASSERT_EQ(fake::spoken.size(), 2u);
    EXPECT_EQ(fake::spokenUtf16[1], u"Pour survivre : écoutez, tirez, et courrez.");
}

TEST_F(SayTest, ConvertsUtf8AndReplacesInvalidSequences) {
    const Utf16Case cases[] = {
        {"ascii", "Menu principal.", u"Menu principal."},
        {"accents", "Échec à l'écoute", u"Échec à l'écoute"},
        {"astral", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"latin-1 byte", "caf\xE9!", u"caf\uFFFD!"},
        {"truncated at end", "ok\xC3", u"ok\uFFFD"},
        {"truncated 3-byte then ascii", "\xE2\x82z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD\uFFFD"},
        {"surrogate encoded", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"invalid byte only", "\xFF", u"\uFFFD"},
    };
    // The table shows the replacement rule. A valid start cut short gives one U+FFFD: "truncated
    // 3-byte then ascii" turns two bytes into one. Bytes that cannot belong to any valid sequence
    // each give their own: "overlong slash" gives two and "beyond U+10FFFF" gives four.
    for (const auto& c : cases) {
        // Cleared per case, since each case expects exactly one entry at index 0.
        fake::reset();
        say(c.utf8);
        ASSERT_EQ(fake::spokenUtf16.size(), 1u) << c.label;
        EXPECT_EQ(fake::spokenUtf16[0], c.expected) << c.label;
    }
}

// Not a fixture test, so it sets the flag back to false at the end, leaving the starting state for
// any later test.
TEST(LocalDeadFlag, StartsFalseAndFollowsSetter) {
    EXPECT_FALSE(isLocalDead());
    setLocalDead(true);
    EXPECT_TRUE(isLocalDead());
    setLocalDead(false);
    EXPECT_FALSE(isLocalDead());
}

}  // namespace
