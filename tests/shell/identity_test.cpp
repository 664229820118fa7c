/*
 * Checks the player identity file identity.dat, starting each test with no such file in a
 * temporary working directory. The first call creates the default name "Survivant" with a fresh
 * identifier. Existing files are read but never rewritten. Saving goes through identity.dat.tmp,
 * so a failed write leaves the old file in place. The stored form is the name, a line feed, then
 * the identifier, with no final newline.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "FakePlatform.h"
#include "Identity.h"
#include "TempDir.h"

namespace {

class IdentityTest : public ::testing::Test {
protected:
    void SetUp() override { fake::reset(); }
    TempCwd cwd;
};

TEST_F(IdentityTest, FirstRunCreatesSurvivantWithFreshUuidAndFile) {
    fake::uuids = {"3f2b8c1e-9d4a-4e6b-8f00-123456789abc"};
    PlayerProfile p = getOrCreateIdentity();
    EXPECT_EQ(p.name, "Survivant");
    EXPECT_EQ(p.id, "3f2b8c1e-9d4a-4e6b-8f00-123456789abc");
    EXPECT_EQ(TempCwd::read("identity.dat"), "Survivant\n3f2b8c1e-9d4a-4e6b-8f00-123456789abc");
    // The temporary file must be gone after a successful save, having been renamed over
    // identity.dat.
    EXPECT_FALSE(std::filesystem::exists("identity.dat.tmp"));
}

TEST_F(IdentityTest, ReadsExistingFilesAsTheyAre) {
    struct Case {
        const char* label;
        std::string content;
        std::string name, id;
    };
    // Carriage returns are stripped, only the first two lines count, and missing lines give empty
    // strings. Even an empty file is taken as it is rather than replaced by a new identity.
    const Case cases[] = {
        {"LF", "Alice\nabc", "Alice", "abc"},
        {"CR LF from Windows", "Alice\r\nabc\r\n", "Alice", "abc"},
        {"name only", "Bob\n", "Bob", ""},
        {"name without line break", "Bob", "Bob", ""},
        {"empty file", "", "", ""},
        {"extra lines ignored", "Zoé\nid-1\nmore\n", "Zoé", "id-1"},
        {"empty name kept", "\nid-2", "", "id-2"},
    };
    for (const auto& c : cases) {
        TempCwd::write("identity.dat", c.content);
        PlayerProfile p = getOrCreateIdentity();
        EXPECT_EQ(p.name, c.name) << c.label;
        EXPECT_EQ(p.id, c.id) << c.label;
        EXPECT_EQ(TempCwd::read("identity.dat"), c.content) << c.label << ": must not be rewritten";
    }
}

TEST_F(IdentityTest, SaveRewritesNameAndKeepsIdentifierRoundTrip) {
    PlayerProfile p = getOrCreateIdentity();
    p.name = "Élodie";
    saveIdentity(p);
    EXPECT_EQ(TempCwd::read("identity.dat"), "Élodie\n" + p.id);
    PlayerProfile back = getOrCreateIdentity();
    EXPECT_EQ(back.name, "Élodie");
    EXPECT_EQ(back.id, p.id);
}

// No identifier is queued in fake::uuids by this test. Even so, the two first runs must differ,
// and the second must have the lowercase 8-4-4-4-12 hex form.
TEST_F(IdentityTest, TwoFirstRunsGiveDifferentIdentifiers) {
    const std::string first = getOrCreateIdentity().id;
    std::filesystem::remove("identity.dat");
    const std::string second = getOrCreateIdentity().id;
    EXPECT_NE(first, second);
    EXPECT_TRUE(std::regex_match(second, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
}

TEST_F(IdentityTest, FailedWriteLeavesExistingIdentityIntact) {
    TempCwd::write("identity.dat", "Alice\nkeep-me");
    // A directory in the temporary file's place makes the write fail before the rename.
    std::filesystem::create_directory("identity.dat.tmp");
    saveIdentity(PlayerProfile{"Mallory", "other"});
    // The blocked temporary file stops the save before identity.dat is touched.
    EXPECT_EQ(TempCwd::read("identity.dat"), "Alice\nkeep-me");
}

}  // namespace
