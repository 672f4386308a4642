// The resource table's log dump: cells, measurement nibbles, missing arrays.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "mathmeas/compiler/resource_table_dump.h"
#include "platform/sys_log.h"
#include "vxsim.h"

namespace {

// Runs the dump with the log captured and compares the printed lines with a table filled in
// beforehand. The helper collects lines under a lock and flushes the log before it removes the
// capture, so that queued lines still arrive. It has to remove the capture before returning,
// because the callback refers to its locals.
std::vector<std::string> dump(const uint8_t* table, const uint8_t* counters, const int16_t* states)
{
    semInitForQueueCheckLogMsg();
    std::mutex lock;
    std::vector<std::string> lines;
    vxsimLogSetCapture([&](const std::string& line) {
        std::lock_guard<std::mutex> hold(lock);
        lines.push_back(line);
    });
    dumpResourceTable(table, counters, states);
    vxsimLogFlush();
    vxsimLogSetCapture(nullptr);
    return lines;
}

TEST(ResourceTableDump, ShowsCellsNibblesCountsAndStatesRowByRow)
{
    uint8_t table[FIRST_Row_Size * FIRST_Column_Size] = {};
    table[0 * FIRST_Column_Size + 4] = 0x11;   // measurement 1 reads channel 1 twice
    table[0 * FIRST_Column_Size + 12] = 1;     // the histogram reads channel 1
    table[4 * FIRST_Column_Size + 17] = 1;     // math 1 read by the last user
    table[26 * FIRST_Column_Size + 0] = 7;     // math 1's temporary count, low byte
    // The elements not listed are zero, which is why the Math1 line ends in 0 and 0.
    uint8_t counters[RESOURCE_ACTIVATION_ROWS] = {3};
    int16_t states[RESOURCE_ACTIVATION_ROWS] = {1};

    std::vector<std::string> lines = dump(table, counters, states);
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[0], ">> ResourceTable:\n\n");
    EXPECT_EQ(lines[1], ">>        Math      Meas            Hist  Mask  ZizIR    AC  AS\n");
    EXPECT_EQ(lines[2], ">>        1 2 3 4   1 2 3 4 5 6 7 8             1 2 3 4\n");
    // The byte 0x11 prints as two digits, one per source of the measurement; the line ends with
    // the count 3 and the state 1.
    EXPECT_EQ(lines[3], ">>    CH1 0 0 0 0  11 0 0 0 0 0 0 0   1   0 0 0 0 0   3     1\n");
    EXPECT_EQ(lines[7], ">> \n");
    EXPECT_EQ(lines[8], ">>  Math1 0 0 0 0   0 0 0 0 0 0 0 0   0   0 0 0 0 1   0     0\n");
    // The rows of the temporary count end after the last column, with neither a count nor a state.
    EXPECT_EQ(lines[29], ">> TmMath 7 0 0 0   0 0 0 0 0 0 0 0   0   0 0 0 0 0\n");

    // Null counters and states still give 32 lines, with a ? in place of each value.
    lines = dump(table, nullptr, nullptr);
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[3], ">>    CH1 0 0 0 0  11 0 0 0 0 0 0 0   1   0 0 0 0 0   ?   ?\n");
    EXPECT_EQ(lines[29], ">> TmMath 7 0 0 0   0 0 0 0 0 0 0 0   0   0 0 0 0 0\n");
}

}  // namespace
