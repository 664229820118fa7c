// The client's start-up update check, against the fake HTTPS layer.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "FakeHttp.h"
#include "FakePlatform.h"
#include "UpdateCheck.h"

namespace {

// The sentence checkUpdate must speak when it finds a newer version. reportFakes collapses it to
// "announcement" so the death-test pattern stays short.
const char* const ANNOUNCEMENT = "Une version plus récente est disponible. Préparation du téléchargement.";

// Runs in the child of a death test, after checkUpdate ended the process: reports what the
// fakes saw, so that the parent can match it.
void reportFakes() {
    std::string said;
    for (const auto& s : fake::spoken) said += s + "|";
    std::string launched;
    for (const auto& l : fake::launched) launched += l + "|";
    // Each recorded string is followed by "|", so a lone announcement appears as the sentence plus
    // "|", which is what this comparison matches.
    std::fprintf(stderr, "said=[%s] slept=%llu launched=[%s]\n",
                 said == std::string(ANNOUNCEMENT) + "|" ? "announcement" : said.c_str(),
                 static_cast<unsigned long long>(fake::totalSleptMs), launched.c_str());
}

// A checkUpdate that ends the process where it should return would otherwise end the test
// run with exit code 0, which passes for success.
bool exitIsUnexpected = false;
// Registered with atexit. _Exit ends the process at once with code 3, running no other handlers,
// so the run fails instead of passing with 0.
void failOnUnexpectedExit() {
    if (exitIsUnexpected) {
        std::fprintf(stderr, "checkUpdate ended the process\n");
        std::_Exit(3);
    }
}

class UpdateCheckTest : public ::testing::Test {
protected:
    // Registered once for the whole suite; exitIsUnexpected decides whether it acts.
    static void SetUpTestSuite() { std::atexit(failOnUnexpectedExit); }
    void SetUp() override {
        exitIsUnexpected = true;
        fake::reset();
        fake::resetHttp();
        // The URL override is process-wide, so every test starts from the built-in address.
        unsetenv("ASHENVIGIL_UPDATE_URL");
    }
    void TearDown() override {
        unsetenv("ASHENVIGIL_UPDATE_URL");
        exitIsUnexpected = false;
    }

    static void answer(const std::string& body) {
        fake::httpSucceeds = true;
        fake::httpBody = body;
    }
    // The path taken when no newer version is found: checkUpdate returns false, and nothing is
    // spoken, launched or slept.
    static void expectStartsNormally() {
        EXPECT_FALSE(checkUpdate());
        EXPECT_TRUE(fake::spoken.empty());
        EXPECT_TRUE(fake::launched.empty());
        EXPECT_EQ(fake::totalSleptMs, 0u);
    }
    // In the death-test child, the flag is cleared so the expected exit is not turned into code 3.
    // reportFakes is registered after failOnUnexpectedExit, and atexit handlers run in reverse
    // order, so it reports first. The child must exit with 0 after speaking the announcement,
    // sleeping 2000 ms in all and launching "Updater" once.
    static void expectHandsOver() {
        EXPECT_EXIT(
            {
                exitIsUnexpected = false;
                std::atexit(reportFakes);
                checkUpdate();
            },
            ::testing::ExitedWithCode(0), "said=\\[announcement\\] slept=2000 launched=\\[Updater\\|\\]");
    }
};

struct VersionCase {
    const char* version;
    bool newer;
};

TEST_F(UpdateCheckTest, ComparesVersionsByteByByte) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const VersionCase cases[] = {
        {"1.006", true}, {"1.005", false}, {"1.004", false}, {"1.1", true},
        {"1.0050", true}, {"10.0", true},  {"0.9", false},   {"", false},
        {"1.005 ", true}, {"\xc3\xa9", true},
    };
    // Strings compare byte by byte with 1.005 as the current version. "1.1" is newer because its
    // third byte '1' beats '0'. "10.0" is newer because '0' (0x30) beats '.' (0x2E). "1.0050" and
    // "1.005 " share the prefix and are longer. "" is not newer. The case whose first byte is
    // above 0x7F counts as newer, so bytes compare as unsigned.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        // The fixture's SetUp runs once per TEST_F, so it is called again for each case to clear
        // the fakes and the environment.
        SetUp();
        answer(std::string("{\"version\": \"") + c.version + "\", \"files\": []}");
        if (c.newer) {
            expectHandsOver();
        } else {
            expectStartsNormally();
        }
    }
}

TEST_F(UpdateCheckTest, AnswersThatAreNotAStringVersionStartTheGameSilently) {
    const char* bodies[] = {
        "{\"version\": 2}",
        "{\"version\": null}",
        "{\"files\": []}",
        "[\"9.9\"]",
        "\"9.9\"",
        "<html><body>502 Bad Gateway</body></html>",
        "",
        "{\"version\": \"9.9\"} trailing",
        "{\"version\": \"9.9\"}{}",
        "/* note */ {\"version\": \"9.9\"}",
        "{\"version\": \"9.9\"",
    };
    // Only a single JSON object with a string "version", optionally surrounded by whitespace,
    // leads to an update. Trailing text, a second value, comments and a truncated object are all
    // refused. readManifest in the Updater core, by contrast, ignores whatever follows the first
    // value.
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        SetUp();
        answer(body);
        expectStartsNormally();
    }
}

TEST_F(UpdateCheckTest, TrailingWhiteSpaceIsAccepted) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    answer("\n {\"version\": \"9.9\"} \r\n\t");
    expectHandsOver();
}

TEST_F(UpdateCheckTest, UnreachableServerStartsTheGameSilently) {
    fake::httpSucceeds = false;
    expectStartsNormally();
    // A failed request is made once and not retried.
    ASSERT_EQ(fake::httpRequests.size(), 1u);
}

TEST_F(UpdateCheckTest, AsksForTheManifestWithBoundedWaits) {
    answer("{\"version\": \"1.005\"}");
    checkUpdate();
    ASSERT_EQ(fake::httpRequests.size(), 1u);
    const auto& request = fake::httpRequests[0];
    EXPECT_EQ(request.url, std::string(ASHENVIGIL_DEFAULT_UPDATE_URL) + "update.json");
    EXPECT_EQ(request.agent, "AshenVigilCheck");
    EXPECT_EQ(request.connectTimeoutMs, 5000u);
    // The waits are bounded: 5 s to connect and 15 s in all.
    EXPECT_EQ(request.totalTimeoutMs, 15000u);
}

TEST_F(UpdateCheckTest, TheBaseUrlCanOnlyBeOverriddenWithHttps) {
    const std::string builtIn = ASHENVIGIL_DEFAULT_UPDATE_URL;
    const struct {
        const char* env;
        std::string expected;
    } cases[] = {
        {"https://updates.example.org/updates/", "https://updates.example.org/updates/update.json"},
        {"HTTPS://updates.example.org/updates", "HTTPS://updates.example.org/updates/update.json"},
        {"http://updates.example.org/updates/", builtIn + "update.json"},
        {"file:///etc/updates/", builtIn + "update.json"},
        {"https://", builtIn + "update.json"},
        {"", builtIn + "update.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.env);
        SetUp();
        setenv("ASHENVIGIL_UPDATE_URL", c.env, 1);
        checkUpdate();
        ASSERT_EQ(fake::httpRequests.size(), 1u);
        EXPECT_EQ(fake::httpRequests[0].url, c.expected);
    }
}

}  // namespace
