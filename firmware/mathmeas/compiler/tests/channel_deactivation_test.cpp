// Switching channels off with the maths, measurements and histogram that read them.
#include "mathmeas/compiler/channel_deactivation.h"

#include <gtest/gtest.h>

#include <vector>

#include "mathmeas/compiler/resource_table_dump.h"

namespace {

// The two values of a user's on/off switch, as passed in the user array and for the histogram;
// activation counts use 1 and 0 instead.
constexpr uint32_t kOn = 0x00268004, kOff = 0x00264004;

// A zeroed resource table with the block that deactivateChans takes. The block borrows the
// vector's storage, so a Table must not be copied: the copy's block would still point into the
// first one's bytes.
struct Table {
    std::vector<uint8_t> bytes = std::vector<uint8_t>(FIRST_Row_Size * FIRST_Column_Size, 0);
    dbmsBlock block{static_cast<int32_t>(FIRST_Row_Size * FIRST_Column_Size), nullptr};

    Table() { block.data = bytes.data(); }
    // The row is the resource being read, the column its reader. Columns 0 to 3 are the maths of
    // rows 4 to 7, columns 4 to 11 the measurements of rows 12 to 19, and column 12 the histogram
    // of row 20.
    void set(int row, int column) { bytes[row * FIRST_Column_Size + column] = 1; }
};

}  // namespace

TEST(ChannelDeactivation, ChannelsTwoToFourGoOffWithWhatReadsThem)
{
    Table t;
    t.set(0, 4);    // measurement 1 reads channel 1
    t.set(1, 0);    // math 1 reads channel 2
    t.set(4, 5);    // measurement 2 reads math 1
    t.set(2, 12);   // the histogram reads channel 3
    t.set(20, 6);   // measurement 3 reads the histogram
    uint32_t user[12];
    for (uint32_t& u : user)
        u = kOn;
    int16_t activation[21];
    for (int16_t& a : activation)
        a = 1;
    uint32_t histogram = kOn;

    // The range is zero-based and includes both ends: 1 to 3 means channels 2 to 4. Two chains
    // follow: channel 2, math 1, measurement 2 and channel 3, histogram, measurement 3.
    deactivateChans(1, 3, activation, user, &t.block, &histogram);

    EXPECT_EQ(user[0], kOn) << "channel 1 is outside the range";
    EXPECT_EQ(activation[0], 1);
    for (int ch = 1; ch <= 3; ++ch) {
        EXPECT_EQ(user[ch], kOff) << ch;
        EXPECT_EQ(activation[ch], 0) << ch;
    }
    EXPECT_EQ(user[4], kOff) << "math 1 reads channel 2";
    EXPECT_EQ(activation[4], 0);
    EXPECT_EQ(user[5], kOn) << "math 2 reads no channel";
    EXPECT_EQ(activation[12], 1) << "measurement 1 reads channel 1 only";
    EXPECT_EQ(activation[13], 0) << "measurement 2 reads the math";
    EXPECT_EQ(histogram, kOff);
    EXPECT_EQ(activation[20], 0);
    EXPECT_EQ(activation[14], 0) << "measurement 3 reads the histogram";
    EXPECT_EQ(activation[15], 1);
}

TEST(ChannelDeactivation, ChannelsAlreadyOffChangeNothing)
{
    Table t;
    t.set(1, 0);
    // Channels 2 to 4 start off while math 1, which reads channel 2, is on.
    uint32_t user[12] = {kOn, kOff, kOff, kOff, kOn, kOn, kOn, kOn, kOff, kOff, kOff, kOff};
    int16_t activation[21] = {1, 0, 0, 0, 1, 1, 1, 1};
    uint32_t histogram = kOn;
    deactivateChans(1, 3, activation, user, &t.block, &histogram);
    EXPECT_EQ(user[4], kOn) << "only a channel switched off here takes its readers with it";
    EXPECT_EQ(activation[4], 1);
    EXPECT_EQ(histogram, kOn);
}
