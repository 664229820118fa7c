// How the fields of a server line are read, shown through "POS:", whose two numbers go straight
// into the local position: the reading must behave as formatted stream input of an int does.
#include <gtest/gtest.h>

#include <climits>
#include <sstream>

#include "ClientState.h"
#include "PacketHandler.h"

namespace {

struct PosCase {
    std::string fields;  // after "POS:"
    int32_t x, y;        // the position afterwards, from (11, 12)
};

// The same reading done by the standard library: number, one character, number.
std::pair<int32_t, int32_t> streamReading(const std::string& fields, int32_t x, int32_t y) {
    std::istringstream in(fields);
    in >> x;
    in.get();
    in >> y;
    return {x, y};
}

class FieldReadingTest : public ::testing::Test {
protected:
    void SetUp() override { resetClientState(); }
};

TEST_F(FieldReadingTest, PosNumbersFollowFormattedIntegerInput) {
    const std::vector<PosCase> cases = {
        {"4,7", 4, 7},
        {"4:7", 4, 7},
        {"4 7", 4, 7},
        {"4\t\t7", 4, 7},                // the separator is one character, then white space is skipped
        {"  -3,+8", -3, 8},
        {"\t4,\n7", 4, 7},
        {"007,08", 7, 8},
        {"4,7junk", 4, 7},
        {"25,-3", 25, -3},               // outside the map: stored as sent
        {"0x10,3", 0, 10},               // "0" is a number; 'x' is the separator
        {"", 11, 12},                    // nothing to read: both kept
        {"   ", 11, 12},
        {"4", 4, 12},
        {"4,", 4, 12},
        {"4,   ", 4, 12},
        {"abc", 0, 12},                  // no digits: 0, and the reading ends
        {"+,5", 0, 12},
        {"- 5,6", 0, 12},
        {"4,x", 4, 0},
        {"4,-", 4, 0},
        {"4,,7", 4, 0},
        {" 4 ,7", 4, 0},
        {"2147483647,-2147483648", INT_MAX, INT_MIN},
        {"2147483648,5", INT_MAX, 12},   // beyond the range: the nearest limit, and the reading ends
        {"-2147483649,5", INT_MIN, 12},
        {"99999999999999999999999,5", INT_MAX, 12},
        {"4,99999999999", 4, INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("POS:" + c.fields);
        localPlayer = PlayerClient{11, 12};
        handleIncomingPacket("POS:" + c.fields);
        EXPECT_EQ(localPlayer.x, c.x);
        EXPECT_EQ(localPlayer.y, c.y);
        const auto [sx, sy] = streamReading(c.fields, 11, 12);
        EXPECT_EQ(localPlayer.x, sx) << "differs from stream input";
        EXPECT_EQ(localPlayer.y, sy) << "differs from stream input";
    }
}

TEST_F(FieldReadingTest, BoxPositionKeepsWhatIsNotRead) {
    currentBox.x = 5;
    currentBox.y = 6;
    handleIncomingPacket("BOX_TELEPORT:9");
    EXPECT_EQ(currentBox.x, 9);
    EXPECT_EQ(currentBox.y, 6);
    handleIncomingPacket("BOX_READY:");
    EXPECT_EQ(currentBox.x, 9);
    EXPECT_EQ(currentBox.y, 6);
    // A text field that reaches the end of the line leaves nothing for the numbers.
    handleIncomingPacket("BOX_SPAWN:Ray Gun");
    EXPECT_EQ(currentBox.weaponName, "Ray Gun");
    EXPECT_EQ(currentBox.x, 9);
    EXPECT_EQ(currentBox.y, 6);
    // A text field stops at the next ':' and takes it.
    handleIncomingPacket("BOX_SPAWN:Ray Gun:1,2:3");
    EXPECT_EQ(currentBox.weaponName, "Ray Gun");
    EXPECT_EQ(currentBox.x, 1);
    EXPECT_EQ(currentBox.y, 2);
    handleIncomingPacket("BOX_SPAWN::x,2");
    EXPECT_EQ(currentBox.weaponName, "");
    EXPECT_EQ(currentBox.x, 0);
    EXPECT_EQ(currentBox.y, 2);
}

TEST_F(FieldReadingTest, ZombieNumbersNotReadCountAsZero) {
    const std::vector<std::tuple<std::string, int32_t, int32_t, int32_t>> cases = {
        {"Z_SPAWN:3,4,5", 3, 4, 5},
        {"Z_SPAWN:3 4 5", 3, 4, 5},
        {"Z_SPAWN:3,4", 3, 4, 0},
        {"Z_SPAWN:3,x,5", 3, 0, 0},
        {"Z_SPAWN:", 0, 0, 0},
        {"Z_SPAWN:-7;99999999999;5", -7, INT_MAX, 0},
    };
    for (const auto& [line, id, x, y] : cases) {
        SCOPED_TRACE(line);
        localZombies.clear();
        handleIncomingPacket(line);
        ASSERT_EQ(localZombies.size(), 1u);
        EXPECT_EQ(localZombies[0].id, id);
        EXPECT_EQ(localZombies[0].x, x);
        EXPECT_EQ(localZombies[0].y, y);
    }
}

}  // namespace
