// The event log's entries and its big-endian file.
#include "diagnostics/event_logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ramDrv.h"
#include "vxfs.h"

namespace {

// Table-driven CRC-32/MPEG-2, checked against its published check value.
uint32_t referenceCrc(const std::vector<uint8_t>& bytes, size_t from)
{
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            for (int b = 0; b < 8; ++b)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            table[i] = c;
        }
        made = true;
    }
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t k = from; k < bytes.size(); ++k)
        crc = (crc << 8) ^ table[(crc >> 24) ^ bytes[k]];
    return crc;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

class EventLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        dir = std::filesystem::path(base ? base : "/tmp") /
              (std::string("event_logger_") + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        // The log lives on the NVRAM disk, in a data root of the test's own.
        vxfsResetDevices();
        vxfsSetDataRoot(dir.string());
        ASSERT_NE(dosFsMkfs("/nvram", ramDevCreate(nullptr, 512, 254, 254, 0)), nullptr);
        directory = "/nvram/";
        file = directory + "EVENTLOG.DAT";
        hostFile = vxfsHostPath(file.c_str());
    }
    void TearDown() override
    {
        delete EventLoggerPtr;
        EventLoggerPtr = nullptr;
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }

    std::vector<uint8_t> fileBytes()
    {
        std::ifstream in(hostFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(hostFile, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    std::filesystem::path dir;
    std::string directory;
    std::string file;       // as the firmware names it
    std::string hostFile;   // where it lies under the data root
};

TEST(EventLogCrcTest, ReferenceMatchesTheCheckValue)
{
    std::vector<uint8_t> check{'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(0x0376E6E7u, referenceCrc(check, 0));
}

TEST_F(EventLoggerTest, FirstStartWritesAnEmptyLog)
{
    EventLogger logger(directory.c_str());
    EXPECT_EQ(file, logger.path());
    EXPECT_EQ(0, logger.numberOfLogEntries());
    auto bytes = fileBytes();
    ASSERT_EQ(7u, bytes.size());
    EXPECT_EQ(0, bytes[4]);
    EXPECT_EQ(0, bytes[5]);
    EXPECT_EQ(0, bytes[6]);
    EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
}

TEST_F(EventLoggerTest, EntryIsStoredBigEndianAndSurvivesARestart)
{
    const std::string longText(100, 'x');
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    {
        EventLogger logger(directory.c_str());
        ASSERT_EQ(0, logger.addLogEntry(3, 0x1234, "first"));
        ASSERT_EQ(0, logger.addLogEntry(0, 0, longText.c_str()));
    }
    uint32_t after = static_cast<uint32_t>(std::time(nullptr));

    auto bytes = fileBytes();
    ASSERT_EQ(7u + 2 * 88, bytes.size());
    EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
    EXPECT_EQ(2, bytes[4]);
    EXPECT_EQ(2, bytes[5]);
    EXPECT_EQ(0, bytes[6]);
    uint32_t stamp = be32(bytes, 7);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    EXPECT_EQ(0x00, bytes[7 + 4]);
    EXPECT_EQ(0x03, bytes[7 + 5]);
    EXPECT_EQ(0x12, bytes[7 + 6]);
    EXPECT_EQ(0x34, bytes[7 + 7]);
    EXPECT_EQ("first", std::string(reinterpret_cast<const char*>(&bytes[7 + 8])));
    EXPECT_EQ(0, bytes[7 + 8 + 79]) << "short text is NUL padded";
    EXPECT_EQ(std::string(80, 'x'), std::string(&bytes[7 + 88 + 8], &bytes[7 + 88 + 88]));

    EventLogger reloaded(directory.c_str());
    ASSERT_EQ(2, reloaded.numberOfLogEntries());
    EXPECT_EQ(stamp, reloaded.logEntryAt(0).timeStamp);
    EXPECT_EQ(3, reloaded.logEntryAt(0).client);
    EXPECT_EQ(0x1234, reloaded.logEntryAt(0).code);
    EXPECT_STREQ("first", reloaded.logEntryAt(0).text);
    EXPECT_EQ(std::string(80, 'x'), std::string(reloaded.logEntryAt(1).text, 80));
    EXPECT_EQ(0u, reloaded.logEntryAt(2).timeStamp);
    EXPECT_EQ(0u, reloaded.logEntryAt(-1).timeStamp);
}

TEST_F(EventLoggerTest, FullLogRefusesUnlessOverwriting)
{
    EventLogger logger(directory.c_str());
    for (int k = 0; k < EVENT_LOG_ENTRIES; ++k)
        ASSERT_EQ(0, logger.addLogEntry(0, static_cast<UINT16>(k), "entry"));
    auto full = fileBytes();

    EXPECT_EQ(1, logger.addLogEntry(0, 75, "one too many"));
    EXPECT_EQ(full, fileBytes()) << "a refused entry must not touch the file";
    EXPECT_EQ(1, logger.addLogEntry(0, 0, nullptr));

    logger.logOverwrite(1);
    EXPECT_EQ(0, logger.addLogEntry(0, 76, "wrapped"));
    EXPECT_EQ(EVENT_LOG_ENTRIES, logger.numberOfLogEntries());
    EXPECT_STREQ("wrapped", logger.logEntryAt(0).text);
    EXPECT_EQ(1u, logger.logEntryAt(1).code);
    auto bytes = fileBytes();
    EXPECT_EQ(75, bytes[4]);
    EXPECT_EQ(1, bytes[5]);
    EXPECT_EQ(1, bytes[6]);
}

// One changed byte anywhere after the CRC field, a short header or a count past
// 75: the next start keeps only the entry that tells the log was cleared.
TEST_F(EventLoggerTest, DamagedFileGivesALogOfOnlyTheCorruptLogEntry)
{
    {
        EventLogger logger(directory.c_str());
        ASSERT_EQ(0, logger.addLogEntry(0, 0, "kept?"));
        ASSERT_EQ(0, logger.addLogEntry(2, 4, "second"));
    }
    const auto good = fileBytes();
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"entry text", good}, {"client", good}, {"count", good}, {"crc", good},
        {"short header", std::vector<uint8_t>(good.begin(), good.begin() + 5)},
        {"count past 75", good},
    };
    cases[0].bytes[7 + 8] ^= 0x01;
    cases[1].bytes[7 + 88 + 5] ^= 0x80;
    cases[2].bytes[4] = 1;
    cases[3].bytes[0] ^= 0x10;
    cases[5].bytes[4] = 76;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.bytes);
        EventLogger reloaded(directory.c_str());
        ASSERT_EQ(1, reloaded.numberOfLogEntries());
        EXPECT_EQ(0, reloaded.logEntryAt(0).client);
        EXPECT_EQ(1, reloaded.logEntryAt(0).code);
        EXPECT_STREQ("Clr Corrupt Log", reloaded.logEntryAt(0).text);
        const auto bytes = fileBytes();
        ASSERT_EQ(7u + 88, bytes.size());
        EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
        EXPECT_EQ(std::string("Clr Corrupt Log"), reinterpret_cast<const char*>(&bytes[7 + 8]));
    }
}

TEST_F(EventLoggerTest, AddEventGoesToTheGlobalLoggerAsClientZero)
{
    EXPECT_EQ(0, addEventToLogAtIndex("before the logger", 5));
    EXPECT_FALSE(std::filesystem::exists(hostFile));

    EventLoggerPtr = new EventLogger(directory.c_str());
    EXPECT_EQ(0, addEventToLogAtIndex("system event", 9));
    EXPECT_EQ(1, addEventToLogAtIndex(nullptr, 0));
    ASSERT_EQ(1, EventLoggerPtr->numberOfLogEntries());
    EXPECT_EQ(0, EventLoggerPtr->logEntryAt(0).client);
    EXPECT_EQ(9, EventLoggerPtr->logEntryAt(0).code);
    EXPECT_STREQ("system event", EventLoggerPtr->logEntryAt(0).text);
}

}  // namespace
