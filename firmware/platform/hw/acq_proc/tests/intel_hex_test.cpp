// Reading Intel-HEX files into an image buffer: data records stored at their
// addresses, other records and bad-checksum lines skipped, and files refused whole
// when a line is no record or a record reaches outside the buffer.
#include "platform/hw/intel_hex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "platform/hw/avr_serial.h"
#include "platform/tests/run_in_task.h"
#include "platform/hw/tests/hex_file.h"

namespace {

using hextest::endOfFile;
using hextest::record;

// Addresses 0x00 to 0x3F fit; the cases use 0x40 as the first address outside.
constexpr int kEntries = 64;
// Entries behind the size handed to the reader; a write past the end lands here instead of in
// foreign memory.
constexpr int kGuard = 16;
// Above 0xFF and not 0xFFFF, so neither a stored byte nor the fill value can pass for an untouched
// guard.
constexpr uint16_t kGuardValue = 0xABCD;

// One file and its expected outcome. An expectedBytes of 0 stands for a refused file as well as an
// empty one, and the buffer contents are then not compared.
struct Case {
    const char* name;
    std::string text;
    int expectedBytes;
    std::map<int, uint16_t> expectedData;   // every other entry reads 0xFFFF
    const char* expectedLog;                // a line the reading logs, or null
};

// Ends the last record with a line feed too, so cases about line ends build their text by hand.
std::string lines(const std::vector<std::string>& records)
{
    std::string text;
    for (const std::string& r : records)
        text += r + "\n";
    return text;
}

// Changes only the last digit, so the line still parses as hex and just the sum is wrong:
// record(0x0008, {0x01, 0x02}) ends in F3 and comes back ending in F0.
std::string withBadChecksum(std::string line)
{
    char& last = line.back();
    last = last == '0' ? '1' : '0';
    return line;
}

TEST(IntelHex, TableOfFiles)
{
    const std::string good1 = record(0x0000, {0x12, 0x34, 0x56, 0x78});
    const std::string good2 = record(0x0010, {0xAA, 0xFF, 0x00});
    // A record that claims 16 data bytes but holds 2, with a checksum that fits.
    const std::string truncated = ":100020000102CD";
    // 1 + 2 * 105 = 211 characters. Its 100 bytes would also overrun the buffer, but the case
    // expects the format message.
    const std::string longLine = record(0x0000, std::vector<unsigned>(100, 0x11));

    // Some rows pin the order of checks and the counting. ":1000200001" is short of data too, yet
    // is merely skipped, because its checksum is already wrong. Four bytes at 0x3E fit up to 0x3F,
    // so the log names $  40 and not the start. An overwritten byte counts twice: 4 + 1 gives 5
    // for four entries. Reading goes on after the end record.
    const std::vector<Case> cases = {
        {"good file with end record", lines({good1, good2, endOfFile()}), 7,
         {{0, 0x12}, {1, 0x34}, {2, 0x56}, {3, 0x78}, {16, 0xAA}, {17, 0xFF}, {18, 0x00}},
         nullptr},
        {"lower-case digits and CR LF line ends", ":020030001a2b89\r\n" + endOfFile() + "\r\n", 2,
         {{0x30, 0x1A}, {0x31, 0x2B}}, nullptr},
        {"last line without line feed", lines({good2}) + endOfFile(), 3,
         {{16, 0xAA}, {17, 0xFF}, {18, 0x00}}, nullptr},
        {"bad checksum line skipped, the rest read",
         lines({good1, withBadChecksum(record(0x0008, {0x01, 0x02})), good2}), 7,
         {{0, 0x12}, {1, 0x34}, {2, 0x56}, {3, 0x78}, {16, 0xAA}, {17, 0xFF}, {18, 0x00}},
         "Bad checksum on line 2."},
        {"records other than data skipped",
         lines({record(0x0000, {0x10, 0x00}, 0x02), record(0x0000, {0x00, 0x01}, 0x04),
                record(0x0000, {0x00, 0x00, 0x01, 0x00}, 0x05), good1, endOfFile(),
                record(0x0020, {0x42})}),
         5, {{0, 0x12}, {1, 0x34}, {2, 0x56}, {3, 0x78}, {0x20, 0x42}}, nullptr},
        {"later record overwrites earlier bytes",
         lines({good1, record(0x0002, {0x99})}), 5,
         {{0, 0x12}, {1, 0x34}, {2, 0x99}, {3, 0x78}}, nullptr},
        {"empty file", "", 0, {}, nullptr},
        {"address at the end of the buffer fails the read",
         lines({good1, record(0x0040, {0x01})}), 0, {}, "Out-of-range address in line 2: $  40"},
        {"address far outside fails the read", lines({record(0x2000, {0x01}), good1}), 0, {},
         "Out-of-range address in line 1: $2000"},
        {"record running past the end fails the read",
         lines({record(0x003E, {0x01, 0x02, 0x03, 0x04})}), 0, {},
         "Out-of-range address in line 1: $  40"},
        {"non-HEX line refuses the whole file", lines({good1, "hello there, world", good2}), 0,
         {}, "Non-intel ROM file format."},
        {"short line refuses the whole file", lines({good1, ":00", good2}), 0, {},
         "Non-intel ROM file format."},
        {"blank line refuses the whole file", lines({good1, "", good2}), 0, {},
         "Non-intel ROM file format."},
        {"non-hex digit in a record", lines({good1, ":02001000AG5533"}), 0, {},
         "Non-intel ROM file format."},
        {"odd number of digits", lines({good1, ":0200100011225"}), 0, {},
         "Non-intel ROM file format."},
        {"data shorter than its count", lines({good1, truncated}), 0, {},
         "Non-intel ROM file format."},
        {"truncated record with a bad checksum is skipped", lines({good1, ":1000200001"}), 4,
         {{0, 0x12}, {1, 0x34}, {2, 0x56}, {3, 0x78}}, "Bad checksum on line 2."},
        {"line longer than 199 characters", lines({longLine}), 0, {},
         "Non-intel ROM file format."},
        {"NUL inside a line", good1 + std::string(1, '\0') + "00\n", 0, {},
         "Non-intel ROM file format."},
    };

    hextest::TempDir dir;
    fwtest::LogCapture log;
    int fileNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Several cases expect the same message, so a line left from an earlier case could satisfy
        // this one.
        log.clear();
        std::string path = dir.write("case" + std::to_string(fileNumber++) + ".hex", c.text);
        // The whole buffer starts at the guard value, so an entry the reader fails to fill shows
        // up as 0xABCD instead of 0xFFFF.
        std::vector<uint16_t> buffer(kEntries + kGuard, kGuardValue);
        EXPECT_EQ(c.expectedBytes, getDataFromHexfile(path.c_str(), buffer.data(), kEntries));
        // Checked for refused files as well, since a read that fails midway must not overrun
        // either.
        EXPECT_TRUE(std::all_of(buffer.begin() + kEntries, buffer.end(),
                                [](uint16_t e) { return e == kGuardValue; }))
            << "written past the buffer";
        if (c.expectedBytes > 0) {
            for (int a = 0; a < kEntries; ++a) {
                auto it = c.expectedData.find(a);
                EXPECT_EQ(it == c.expectedData.end() ? 0xFFFF : it->second, buffer[a])
                    << "address " << a;
            }
        }
        // A null expectedLog checks nothing; it does not demand a silent read.
        if (c.expectedLog != nullptr) {
            auto logged = log.lines();
            EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [&](const std::string& l) {
                return l.find(c.expectedLog) != std::string::npos;
            })) << "missing log: " << c.expectedLog;
        }
    }
}

// The result is 0 as for an empty file, so the log line is what tells the two apart.
TEST(IntelHex, MissingFileIsReported)
{
    fwtest::LogCapture log;
    uint16_t buffer[4] = {};
    EXPECT_EQ(0, getDataFromHexfile("/no/such/dir/code.hex", buffer, 4));
    auto logged = log.lines();
    // Has to stop the test here, as back() on an empty vector is undefined.
    ASSERT_FALSE(logged.empty());
    EXPECT_NE(std::string::npos,
              logged.back().find("Could not read from file '/no/such/dir/code.hex'."));
}

TEST(IntelHex, SummaryOnlyAboveDebugLevelZero)
{
    hextest::TempDir dir;
    std::string path = dir.writeLines("one.hex", {record(0, {1, 2})});
    uint16_t buffer[8];
    fwtest::LogCapture log;
    AVRdebugLevel = 0;
    EXPECT_EQ(2, getDataFromHexfile(path.c_str(), buffer, 8));
    EXPECT_TRUE(log.lines().empty());
    AVRdebugLevel = 1;
    EXPECT_EQ(2, getDataFromHexfile(path.c_str(), buffer, 8));
    // Put back before the ASSERT below, which on failure would leave the test and hand level 1 to
    // later tests.
    AVRdebugLevel = 0;
    auto logged = log.lines();
    ASSERT_EQ(1u, logged.size());
    EXPECT_NE(std::string::npos, logged[0].find("2 bytes extracted from file."));
}

}  // namespace
