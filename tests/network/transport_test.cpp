// The connection on real ENet over loopback, against a scripted server in this process.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "ClientState.h"
#include "Network.h"
#include "ScriptedServer.h"

using namespace std::chrono_literals;

namespace {

// Each line goes over the wire with exactly one trailing zero byte, so expected packets are built
// by appending one '\0' to the text; comparing against the bare text would fail on length alone.
std::string zeroTerminated(const std::string& line) { return line + std::string(1, '\0'); }

// A UDP port on loopback with nobody behind it.
int unusedPort() {
    // The zero-filled address leaves sin_port at 0, so bind lets the system pick a free loopback
    // port; getsockname reads that port back, and closing the socket leaves it with no listener.
    const int fd = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    close(fd);
    return ntohs(addr.sin_port);
}

// Every test starts from resetClientState and ends with disconnectFromServer, so a connection left
// open by a failed assertion is released before the next test.
class TransportTest : public ::testing::Test {
protected:
    void SetUp() override { resetClientState(); }
    void TearDown() override { disconnectFromServer(); }
};

// One updateNetworkStatus after queuing is enough for the login to leave. The empty third argument
// still gets its ':' separator, hence the trailing colon.
TEST_F(TransportTest, ConnectsAndLogsInWithOneZeroTerminatedPacket) {
    ScriptedServer server;
    ASSERT_TRUE(connectToServer("127.0.0.1", server.port()));
    sendIdentification(PlayerProfile{"Survivant", "abc"}, "");
    updateNetworkStatus();
    ASSERT_TRUE(server.waitForPackets(1));
    EXPECT_EQ(server.received(), std::vector<std::string>{zeroTerminated("LOGIN:Survivant:abc:")});
}

// fake::spoken gathers what the client says to the user. A refused attempt must leave it empty,
// unlike the drop of an accepted connection in the silent-server test.
TEST_F(TransportTest, RefusedServerFailsWithoutSpeaking) {
    EXPECT_FALSE(connectToServer("127.0.0.1", unusedPort()));
    EXPECT_TRUE(fake::spoken.empty());
}

TEST_F(TransportTest, UnresolvableHostFails) {
    EXPECT_FALSE(connectToServer("no-such-host.invalid", 1234));
    // Nothing is open to send on: this must simply be dropped.
    sendShoot();
    // Servicing with no connection open must also stay silent.
    updateNetworkStatus();
    EXPECT_TRUE(fake::spoken.empty());
}

// One slow test covers the whole story of a silent server: the 5 s wait fails, the line sent
// meanwhile is dropped, the late acceptance is silent and sends nothing, and the later drop is
// spoken once.
TEST_F(TransportTest, SilentServerFailsThenAcceptsLateThenDropIsSpokenOnce) {
    ScriptedServer server(/*paused=*/true);
    // The paused server never answers, so connectToServer gives up and returns false; the
    // handshake can still complete once the server resumes, as the following lines rely on.
    ASSERT_FALSE(connectToServer("127.0.0.1", server.port()));
    // This line is sent while not connected. The check on what the server received shows it was
    // dropped, not kept for later.
    sendRequest("SAY:trop tot");

    server.resume();
    // pumpClientUntil keeps servicing the client until the predicate holds or the time runs out.
    ASSERT_TRUE(pumpClientUntil([&] { return server.connects() > 0; }, 5s));
    // The predicate is never true, so this simply services for 300 ms, long enough for any message
    // about the acceptance to appear.
    pumpClientUntil([] { return false; }, 300ms);  // a few idle turns
    EXPECT_TRUE(fake::spoken.empty()) << "a late acceptance says nothing";

    sendRequest("CHECK_HEALTH");
    updateNetworkStatus();
    ASSERT_TRUE(server.waitForPackets(1));
    EXPECT_EQ(server.received(), std::vector<std::string>{zeroTerminated("CHECK_HEALTH")})
        << "no login and nothing from the failed attempt reaches the server";

    // After the server ends the connection, the extra 200 ms of servicing is what would reveal a
    // second "Serveur deconnecte." if the drop were reported twice.
    server.disconnectClient();
    ASSERT_TRUE(pumpClientUntil([] { return !fake::spoken.empty(); }));
    pumpClientUntil([] { return false; }, 200ms);
    EXPECT_EQ(fake::spoken, std::vector<std::string>{"Serveur deconnecte."});

    // Dropped: the world and the handles stay; lines are refused quietly.
    EXPECT_NE(client, nullptr);
    // A drop leaves client and serverPeer set, whereas disconnectFromServer clears both; the
    // sendShoot and service that follow must cope with a peer that is no longer connected.
    EXPECT_NE(serverPeer, nullptr);
    sendShoot();
    updateNetworkStatus();
}

TEST_F(TransportTest, PacketBecomesTheTextBeforeItsFirstZeroByte) {
    ScriptedServer server;
    ASSERT_TRUE(connectToServer("127.0.0.1", server.port()));
    ASSERT_TRUE(pumpClientUntil([&] { return server.connects() > 0; }));
    // The explicit length of 11 keeps the embedded zero bytes, which the plain literal constructor
    // would cut off. Text is read up to the first zero: "SAY:un\0deux" becomes "SAY:un",
    // "SAY:trois" has no zero and is used whole, and "\0SAY:quatre" becomes an empty line that
    // says nothing. That gives three spoken lines out of four.
    server.sendRaw({std::string("SAY:un\0deux", 11), "SAY:trois", std::string("\0SAY:quatre", 11),
                    zeroTerminated("SAY:cinq")});
    ASSERT_TRUE(pumpClientUntil([] { return fake::spoken.size() >= 3; }));
    EXPECT_EQ(fake::spoken, (std::vector<std::string>{"un", "trois", "cinq"}));
}

TEST_F(TransportTest, LinesArrivingTogetherAreHandledInOneTurnInOrder) {
    ScriptedServer server;
    ASSERT_TRUE(connectToServer("127.0.0.1", server.port()));
    ASSERT_TRUE(pumpClientUntil([&] { return server.connects() > 0; }));
    server.sendRaw({zeroTerminated("POS:4,7"), zeroTerminated("SAY:premier"), zeroTerminated("SAY:second"),
                    zeroTerminated("POS:9,1")});
    // Both SAY lines and the last POS are already applied when the first speech is seen, so every
    // packet that arrived together is handled in one service turn, in arrival order.
    ASSERT_TRUE(pumpClientUntil([] { return !fake::spoken.empty(); }));
    EXPECT_EQ(fake::spoken, (std::vector<std::string>{"premier", "second"}));
    EXPECT_EQ(localPlayer.x, 9);
    EXPECT_EQ(localPlayer.y, 1);
}

TEST_F(TransportTest, QueuedLineLeavesOnlyAtTheNextService) {
    ScriptedServer server;
    ASSERT_TRUE(connectToServer("127.0.0.1", server.port()));
    ASSERT_TRUE(pumpClientUntil([&] { return server.connects() > 0; }));
    // This flushes the connection's own traffic first, so the 300 ms wait below measures only
    // whether sendShoot flushed.
    updateNetworkStatus();  // the connection's acknowledgements are out of the way

    sendShoot();
    EXPECT_FALSE(server.waitForPackets(1, 300ms)) << "nothing is flushed on sending";
    updateNetworkStatus();
    ASSERT_TRUE(server.waitForPackets(1));
    EXPECT_EQ(server.received(), std::vector<std::string>{zeroTerminated("SHOOT")});
}

TEST_F(TransportTest, EveryCommandGoesOutAsItsLine) {
    ScriptedServer server;
    ASSERT_TRUE(connectToServer("127.0.0.1", server.port()));
    ASSERT_TRUE(pumpClientUntil([&] { return server.connects() > 0; }));
    // This value is above INT32_MAX (2147483647); the PING line checks that handleF2 writes it as
    // the full unsigned number rather than a negative one.
    fake::now = 4000000000u;

    // The "a:b" name goes out unescaped, so fields are simply joined with ':'.
    const std::vector<std::pair<std::function<void()>, std::string>> commands = {
        {[] { sendIdentification(PlayerProfile{"Nina", "id-1"}, "s3cret"); }, "LOGIN:Nina:id-1:s3cret"},
        {[] { sendIdentification(PlayerProfile{"a:b", "x"}, ""); }, "LOGIN:a:b:x:"},
        {[] { requestMove("Z"); }, "MOVE:Z"},
        {[] { requestMove("D"); }, "MOVE:D"},
        {[] { sendShoot(); }, "SHOOT"},
        {[] { sendReload(); }, "RELOAD"},
        {[] { sendCheckAmmo(); }, "CHECK_AMMO"},
        {[] { sendCheckHealth(); }, "CHECK_HEALTH"},
        {[] { sendSwitchWeapon(0); }, "SWITCH:0"},
        {[] { sendSwitchWeapon(2); }, "SWITCH:2"},
        {[] { sendAction(); }, "ACTION"},
        {[] { sendCreateTeam("Les Vifs"); }, "CREATE_TEAM:Les Vifs"},
        {[] { sendJoinTeam("Alpha"); }, "JOIN_TEAM:Alpha"},
        {[] { sendGetTeams(); }, "GET_TEAMS"},
        {[] { sendDestroyTeam(); }, "DESTROY_TEAM"},
        {[] { sendLeaveTeam(); }, "LEAVE_TEAM"},
        {[] { sendStartGame(); }, "START_GAME"},
        {[] { sendLeaveMaison(); }, "LEAVE_MAISON"},
        {[] { handleF1(); }, "REQ_PLAYERS"},
        {[] { handleF2(); }, "PING:4000000000"},
        {[] { handleF3(); }, "REQ_UPTIME"},
        {[] { sendGetMember(4); }, "GET_MEMBER:4"},
        {[] { sendRequest("REQ_BOX"); }, "REQ_BOX"},
        {[] { sendRequest("REVIVE"); }, "REVIVE"},
    };
    // Every command is queued before a single service. The server must then receive each as its
    // own zero-terminated packet, in the same order.
    std::vector<std::string> expected;
    for (const auto& [send, line] : commands) {
        send();
        expected.push_back(zeroTerminated(line));
    }
    updateNetworkStatus();
    ASSERT_TRUE(server.waitForPackets(expected.size()));
    EXPECT_EQ(server.received(), expected);
}

// An asked-for disconnect clears both handles and reaches the server within 2 s. Calling it again,
// or sending with nothing open, does nothing. A fresh connect and login then works with nothing
// spoken, because a requested disconnect is not announced as a drop.
TEST_F(TransportTest, DisconnectTellsTheServerAtOnceAndAllowsANewLogin) {
    ScriptedServer server;
    ASSERT_TRUE(connectToServer("127.0.0.1", server.port()));
    ASSERT_TRUE(pumpClientUntil([&] { return server.connects() > 0; }));
    disconnectFromServer();
    EXPECT_EQ(client, nullptr);
    EXPECT_EQ(serverPeer, nullptr);
    // ENet's own time-out would take far longer than this.
    EXPECT_TRUE(server.waitForDisconnect(2s));

    sendShoot();  // nothing open: dropped
    disconnectFromServer();  // twice is harmless

    ASSERT_TRUE(connectToServer("127.0.0.1", server.port()));
    sendIdentification(PlayerProfile{"Survivant", "abc"}, "");
    updateNetworkStatus();
    ASSERT_TRUE(server.waitForPackets(1));
    EXPECT_EQ(server.received(), std::vector<std::string>{zeroTerminated("LOGIN:Survivant:abc:")});
    EXPECT_TRUE(fake::spoken.empty());
}

// Connecting again while connected must close the first connection. Only the second server may
// receive the shot.
TEST_F(TransportTest, NewAttemptReleasesThePreviousConnection) {
    ScriptedServer first;
    ScriptedServer second;
    ASSERT_TRUE(connectToServer("127.0.0.1", first.port()));
    ASSERT_TRUE(pumpClientUntil([&] { return first.connects() > 0; }));
    ASSERT_TRUE(connectToServer("127.0.0.1", second.port()));
    EXPECT_TRUE(first.waitForDisconnect(2s));
    sendShoot();
    updateNetworkStatus();
    ASSERT_TRUE(second.waitForPackets(1));
    EXPECT_EQ(second.received(), std::vector<std::string>{zeroTerminated("SHOOT")});
    EXPECT_TRUE(first.received().empty());
}

// serverHost uses ASHENVIGIL_HOST when it is set and non-empty, and falls back to
// ASHENVIGIL_DEFAULT_HOST otherwise. The variable is unset at the end so later tests in the
// process see the built-in host.
TEST(ServerHost, BuiltInSettingUnlessTheEnvironmentNamesAnother) {
    unsetenv("ASHENVIGIL_HOST");
    EXPECT_EQ(serverHost(), ASHENVIGIL_DEFAULT_HOST);
    setenv("ASHENVIGIL_HOST", "jeu.example.org", 1);
    EXPECT_EQ(serverHost(), "jeu.example.org");
    setenv("ASHENVIGIL_HOST", "", 1);
    EXPECT_EQ(serverHost(), ASHENVIGIL_DEFAULT_HOST);
    unsetenv("ASHENVIGIL_HOST");
}

}  // namespace
