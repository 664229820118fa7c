/*
 * Drives TextInput the way a user would, through begin, handleChar and handleKey. Each test checks
 * the sounds and speech that a step emits, and the value, byte cursor and mode it leaves behind.
 * The TextFieldTest helpers open a field and turn keys into recorded events, while type, during
 * and Events come from the fixture. Every test opens its own field first, because typing and key
 * handling act on the field that begin last opened.
 */
#include "InputFixture.h"

namespace {

class TextFieldTest : public InputTest {
protected:
    // The defaults give an empty player-name field with a 64-byte limit.
    void open(const std::string& initial = "", size_t maxLen = 64, TextInputMode mode = TextInputMode::PlayerName) {
        TextInput::begin(mode, "Nouveau pseudo.", initial, maxLen);
        doubles::mark();
    }
    static Events key(int vk) {
        return during([&] { TextInput::handleKey(vk); });
    }
    // Only what was spoken by a run of keys.
    static std::vector<std::string> spokenBy(std::initializer_list<int> keys) {
        std::vector<std::string> out;
        for (int vk : keys) {
            for (const auto& e : key(vk)) {
                // Keeps only the events that start with "say " and strips those four bytes, so
                // clicks are dropped and the bare spoken text remains.
                if (e.rfind("say ", 0) == 0) out.push_back(e.substr(4));
            }
        }
        return out;
    }
};

TEST_F(TextFieldTest, OpeningSoundsPromptsAndSpeaksTheValue) {
    EXPECT_EQ(during([] { TextInput::begin(TextInputMode::PlayerName, "Nouveau pseudo.", "", 64); }),
              (Events{"sound ui_valid", "say Nouveau pseudo.", "say Vide"}));
    EXPECT_EQ(during([] { TextInput::begin(TextInputMode::TeamName, "Nom de l'équipe ?", "Zoé", 64); }),
              (Events{"sound ui_valid", "say Nom de l'équipe ?", "say Zoé"}));
    // "Zoé" is four bytes: one each for Z and o and two for é. The field therefore opens with the
    // cursor at the end of the value.
    EXPECT_EQ(TextInput::cursor(), 4u);
    EXPECT_EQ(TextInput::mode(), TextInputMode::TeamName);
}

TEST_F(TextFieldTest, LimitsBelowOneAndLongInitialValues) {
    open("", 0);
    type("ab");
    EXPECT_EQ(TextInput::value(), "a") << "a limit of 0 is taken as 1";
    open("abcdef", 3);
    EXPECT_EQ(TextInput::value(), "abcdef") << "the initial value is not shortened";
    // The cursor stops at the limit even though the value is longer: byte 3 of 6.
    EXPECT_EQ(TextInput::cursor(), 3u);
    open("aéé", 2);
    // The expected 1 matches a limit of 2 moved back to a character start, since é takes bytes 1
    // and 2.
    EXPECT_EQ(TextInput::cursor(), 1u) << "the cursor never stands inside a character";
}

TEST_F(TextFieldTest, TypedCharactersClickAndEcho) {
    open();
    const Events typed = during([] { type("aé"); });
    ASSERT_EQ(typed.size(), 4u);
    // A typed character may click with either key sound, so both are accepted, and its echo always
    // follows the click.
    EXPECT_TRUE(typed[0] == "sound ui_key1" || typed[0] == "sound ui_key2") << typed[0];
    EXPECT_EQ(typed[1], "say a");
    EXPECT_TRUE(typed[2] == "sound ui_key1" || typed[2] == "sound ui_key2") << typed[2];
    EXPECT_EQ(typed[3], "say é");
    EXPECT_EQ(TextInput::value(), "aé");
    EXPECT_EQ(TextInput::cursor(), 3u) << "é counts two bytes";
}

TEST_F(TextFieldTest, BothKeyClicksAreHeard) {
    open("", 64);
    std::set<std::string> clicks;
    // Sixty rounds give both clicks room to show up. The Backspace after each round keeps the
    // field empty, so the limit is never reached and every round types.
    for (int i = 0; i < 60; ++i) {
        for (const auto& e : during([] { type("x"); })) {
            if (e.rfind("sound ", 0) == 0) clicks.insert(e);
        }
        TextInput::handleKey(VK_BACK);
    }
    EXPECT_EQ(clicks, (std::set<std::string>{"sound ui_key1", "sound ui_key2"}));
}

TEST_F(TextFieldTest, ControlCharactersAndBrokenBytesAreNotText) {
    open("ab");
    // None of these inputs may emit a sound or speech or change the value. The string typed
    // afterwards must still go in whole.
    for (const std::string c : {"\r", "\n", "\b", "\x7f", "\x01", "\x1b", "\xC2\x85", "\xff", "\xC3", "\x80", "\xED\xA0\x80"}) {
        EXPECT_TRUE(during([&] { TextInput::handleChar(c); }).empty()) << testing::PrintToString(c);
    }
    EXPECT_EQ(TextInput::value(), "ab") << "Backspace typed as a character deletes nothing: the polled key does";
    type(" ~\xC2\xA0");
    EXPECT_EQ(TextInput::value(), "ab ~\xC2\xA0");
}

TEST_F(TextFieldTest, SixtyFifthByteIsRefused) {
    open();
    type(std::string(63, 'x'));
    // 63 bytes plus the two bytes of é would make 65, which is over the 64-byte limit. So é is
    // refused entirely rather than cut, while a one-byte y still fits and makes exactly 64.
    EXPECT_EQ(during([] { type("é"); }), (Events{"sound ui_back", "say Limite atteinte."}))
        << "a character that would not fit whole is refused";
    EXPECT_EQ(TextInput::value().size(), 63u);
    type("y");
    EXPECT_EQ(TextInput::value().size(), 64u);
    // Once at 64 bytes, any further character gets the same refusal sound and message.
    EXPECT_EQ(during([] { type("z"); }), (Events{"sound ui_back", "say Limite atteinte."}));
    EXPECT_EQ(TextInput::value(), std::string(63, 'x') + "y");
}

TEST_F(TextFieldTest, CursorWalksAndEchoes) {
    struct Case {
        std::string value;
        std::vector<int> keys;  // after the field opens with the cursor at the end
        std::vector<std::string> spoken;
        size_t cursor;
    };
    // Judging from the expected speech: Left and Right speak the character just before the new
    // cursor, or the first character when Left lands on 0. At an edge they speak "Début." or
    // "Fin.". Home and End speak their edge, and Up and Down speak the whole value, or "Vide" when
    // it is empty.
    const Case cases[] = {
        {"abc", {VK_LEFT, VK_LEFT, VK_LEFT, VK_LEFT}, {"b", "a", "a", "Début."}, 0},
        {"abc", {VK_HOME, VK_RIGHT, VK_RIGHT, VK_RIGHT, VK_RIGHT}, {"Début.", "a", "b", "c", "Fin."}, 3},
        {"Zoé", {VK_LEFT, VK_LEFT, VK_RIGHT}, {"o", "Z", "o"}, 2},
        {"éàü", {VK_HOME, VK_RIGHT, VK_RIGHT, VK_END}, {"Début.", "é", "à", "Fin."}, 6},
        {"abc", {VK_UP, VK_DOWN}, {"abc", "abc"}, 3},
        {"", {VK_LEFT, VK_RIGHT, VK_UP}, {"Début.", "Fin.", "Vide"}, 0},
    };
    for (const Case& c : cases) {
        open(c.value);
        std::vector<std::string> spoken;
        for (int vk : c.keys) {
            const Events ev = key(vk);
            // Every navigation key gives exactly two events, even when the cursor cannot move.
            ASSERT_EQ(ev.size(), 2u) << c.value << " key " << vk;
            EXPECT_EQ(ev[0], "sound ui_keyNav") << "the sound comes before the text";
            spoken.push_back(ev[1].substr(4));
        }
        EXPECT_EQ(spoken, c.spoken) << c.value;
        EXPECT_EQ(TextInput::cursor(), c.cursor) << c.value;
    }
}

TEST_F(TextFieldTest, BackspaceAndDeleteRemoveWholeCharacters) {
    open("aéb");
    EXPECT_EQ(key(VK_LEFT), (Events{"sound ui_keyNav", "say é"}));
    // With the cursor at 3, Backspace removes both bytes of é. The cursor moves to 1, and the
    // character now before it is spoken.
    EXPECT_EQ(key(VK_BACK), (Events{"sound ui_keySup", "say a"}));
    EXPECT_EQ(TextInput::value(), "ab");
    EXPECT_EQ(key(VK_HOME).back(), "say Début.");
    // With nothing before the cursor, Backspace only speaks "Vide" and removes nothing.
    EXPECT_EQ(key(VK_BACK), Events{"say Vide"}) << "nothing before the cursor: no sound";
    EXPECT_EQ(TextInput::value(), "ab");
    open("éb");
    key(VK_HOME);
    // Delete removes the character at the cursor and speaks the one that takes its place, or
    // "Vide" once nothing is left.
    EXPECT_EQ(key(VK_DELETE), (Events{"sound ui_keySup", "say b"}));
    EXPECT_EQ(key(VK_DELETE), (Events{"sound ui_keySup", "say Vide"})) << "the last character gone";
    // On an empty value Delete gives only the message, with no sound.
    EXPECT_EQ(key(VK_DELETE), Events{"say Rien à supprimer."});
    EXPECT_EQ(key(VK_BACK), Events{"say Vide"});
    open("abc");
    // At the end of a non-empty value, Delete gives the same message as on an empty field.
    EXPECT_EQ(key(VK_DELETE), Events{"say Rien à supprimer."}) << "at the end";
    EXPECT_EQ(key(VK_BACK), (Events{"sound ui_keySup", "say b"}));
}

TEST_F(TextFieldTest, TypingInsertsAtTheCursor) {
    open("ac");
    key(VK_LEFT);
    type("bé");
    EXPECT_EQ(TextInput::value(), "abéc");
    // After "bé" is inserted at byte 1, the cursor sits just before c, so Right speaks c.
    EXPECT_EQ(spokenBy({VK_RIGHT}), std::vector<std::string>{"c"});
}

TEST_F(TextFieldTest, PasswordIsNeverSpokenButStillSounds) {
    open("", 64, TextInputMode::TestServerPassword);
    const Events typed = during([] { type("sécret"); });
    for (const auto& e : typed) EXPECT_EQ(e.rfind("say", 0), std::string::npos) << e;
    // "sécret" is six characters though seven bytes, and each character gives a single click.
    EXPECT_EQ(typed.size(), 6u) << "one click per character";
    // Only Home, End and the Delete at the end speak. Left, Up with a non-empty value, Right and
    // the Backspace that removes t stay silent.
    EXPECT_EQ(spokenBy({VK_LEFT, VK_UP, VK_HOME, VK_RIGHT, VK_END, VK_DELETE, VK_BACK}),
              (std::vector<std::string>{"Début.", "Fin.", "Rien à supprimer."}));
    EXPECT_EQ(key(VK_LEFT), Events{"sound ui_keyNav"});
    open("", 64, TextInputMode::TestServerPassword);
    // An empty password field still speaks "Vide" for Up and Backspace.
    EXPECT_EQ(spokenBy({VK_UP, VK_BACK}), (std::vector<std::string>{"Vide", "Vide"}));
    type(std::string(64, 'p'));
    EXPECT_EQ(during([] { type("p"); }), (Events{"sound ui_back", "say Limite atteinte."}));
}

TEST_F(TextFieldTest, EscapeDropsTheValueAndTheAction) {
    open("", 64, TextInputMode::TeamName);
    type("Alpha");
    EXPECT_EQ(key(VK_ESCAPE), (Events{"sound ui_back", "say Annulé."}));
    EXPECT_FALSE(TextInput::isActive());
    EXPECT_EQ(TextInput::mode(), TextInputMode::None);
    EXPECT_EQ(TextInput::value(), "");
    EXPECT_EQ(TextInput::cursor(), 0u);
    // A cancelled entry never stores the typed name in teamNameBuffer.
    EXPECT_TRUE(teamNameBuffer.empty());
    EXPECT_TRUE(during([] { type("x"); TextInput::handleKey(VK_RETURN); TextInput::handleKey(VK_LEFT); }).empty())
        << "a closed field ignores everything";
}

TEST_F(TextFieldTest, TeamNameIsSentOrRefused) {
    open("", 64, TextInputMode::TeamName);
    type("Les Éclairs");
    // Return clicks, sends the team request, speaks the confirmation, stores the name in
    // teamNameBuffer and closes the field.
    EXPECT_EQ(key(VK_RETURN),
              (Events{"sound ui_keyEnter", "createTeam Les Éclairs", "say Création de l'équipe Les Éclairs"}));
    EXPECT_EQ(teamNameBuffer, "Les Éclairs");
    EXPECT_FALSE(TextInput::isActive());
    open("", 64, TextInputMode::TeamName);
    // An empty team name is refused, but the field still closes.
    EXPECT_EQ(key(VK_RETURN), (Events{"sound ui_keyEnter", "say Nom invalide."}));
    EXPECT_FALSE(TextInput::isActive());
}

TEST_F(TextFieldTest, ReopeningReplacesTheEntry) {
    open("abc", 64, TextInputMode::TeamName);
    // The second begin discards "abc" and the team mode. Its 5-byte limit then stops "123456" at
    // the sixth byte.
    open("", 5, TextInputMode::PlayerName);
    EXPECT_EQ(TextInput::value(), "");
    type("123456");
    EXPECT_EQ(TextInput::value(), "12345");
    EXPECT_EQ(TextInput::mode(), TextInputMode::PlayerName);
}

}  // namespace
