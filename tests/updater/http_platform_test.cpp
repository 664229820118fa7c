// The client's real HTTPS layer against the local test server.
#include <filesystem>

#include <gtest/gtest.h>

#include "TempDir.h"
#include "TestServer.h"
#include "platform/Http.h"

namespace {

// Each test serves a small release directory from its own temporary working directory and builds
// requests with a 2-second total limit so that the hang case ends quickly.
class HttpPlatformTest : public ::testing::Test {
protected:
    void SetUp() override { TempCwd::write("release/update.json", "{\"version\": \"1.006\"}"); }
    // The CA variable is process-wide, so it is cleared to keep a trusted authority from leaking
    // into later tests.
    void TearDown() override { unsetenv("ASHENVIGIL_CA_FILE"); }
    platform::HttpRequest request(const TestServer& server, const std::string& name) {
        platform::HttpRequest r;
        r.url = server.baseUrl() + name;
        r.agent = "AshenVigilCheck";
        r.connectTimeoutMs = 5000;
        // The total limit is shorter than the connect limit; GivesUpOnAServerThatNeverAnswers
        // relies on it to end the wait.
        r.totalTimeoutMs = 2000;
        return r;
    }
    TempCwd cwd;
};

TEST_F(HttpPlatformTest, FetchesTheBodyFromATrustedServer) {
    TestServer server("release");
    ASSERT_TRUE(server.ready());
    setenv("ASHENVIGIL_CA_FILE", server.caFile().c_str(), 1);
    std::string body;
    ASSERT_TRUE(platform::httpGet(request(server, "update.json"), body));
    EXPECT_EQ(body, "{\"version\": \"1.006\"}");
}

TEST_F(HttpPlatformTest, RefusesACertificateFromAnUnknownAuthority) {
    TestServer server("release", {}, true);
    ASSERT_TRUE(server.ready());
    setenv("ASHENVIGIL_CA_FILE", server.caFile().c_str(), 1);
    std::string body;
    EXPECT_FALSE(platform::httpGet(request(server, "update.json"), body));
    // A refused connection must leave the body empty, not partly filled.
    EXPECT_EQ(body, "");
}

// Without ASHENVIGIL_CA_FILE, the test server's authority is not trusted, so the client does not
// accept it by default.
TEST_F(HttpPlatformTest, WithoutTheExtraAuthorityTheTestServerIsNotTrusted) {
    TestServer server("release");
    ASSERT_TRUE(server.ready());
    std::string body;
    EXPECT_FALSE(platform::httpGet(request(server, "update.json"), body));
}

TEST_F(HttpPlatformTest, GivesUpOnAServerThatNeverAnswers) {
    TestServer server("release", {"update.json=hang"});
    ASSERT_TRUE(server.ready());
    setenv("ASHENVIGIL_CA_FILE", server.caFile().c_str(), 1);
    std::string body;
    EXPECT_FALSE(platform::httpGet(request(server, "update.json"), body));
}

// Refused for its scheme alone, so the test needs no server.
TEST_F(HttpPlatformTest, PlainHttpIsRefused) {
    std::string body;
    platform::HttpRequest r;
    r.url = "http://127.0.0.1:9/updates/update.json";
    r.connectTimeoutMs = 1000;
    EXPECT_FALSE(platform::httpGet(r, body));
}

}  // namespace
