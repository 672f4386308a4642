// The event log's entries and its big-endian file.
#include "diagnostics/event_logger.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/sys_assert.h"
#include "ramDrv.h"
#include "run_in_task.h"
#include "taskLib.h"
#include "nvram_test_disk.h"
#include "vxfs.h"

namespace {

// Table-driven CRC-32/MPEG-2, checked against its published check value.
uint32_t referenceCrc(const std::vector<uint8_t>& bytes, size_t from)
{
    // The table is built on the first call and kept for later ones.
    static uint32_t table[256];
    static bool made = false;
    if (!made) {
        for (uint32_t i = 0; i < 256; ++i) {
            // The polynomial is applied from the top bit down, so the index starts in the highest
            // byte.
            uint32_t c = i << 24;
            for (int b = 0; b < 8; ++b)
                c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
            table[i] = c;
        }
        made = true;
    }
    // Starts with all ones and has no final inversion. Callers pass 4 as the start to leave out
    // the checksum field itself.
    uint32_t crc = 0xFFFFFFFFu;
    // The top byte of the running value, combined with the data byte, gives the table index, which
    // stays within 0 to 255.
    for (size_t k = from; k < bytes.size(); ++k)
        crc = (crc << 8) ^ table[(crc >> 24) ^ bytes[k]];
    return crc;
}

uint32_t be32(const std::vector<uint8_t>& b, size_t at)
{
    // The bytes are widened to unsigned before the shift, since a byte of 0x80 or more shifted by
    // 24 would not fit a signed int. The caller must make sure that four bytes exist from the
    // given position.
    return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

class EventLoggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The log lives on the NVRAM disk, in a data root of the test's own.
        dir = mountTestNvram("event_logger_");
        // The mounting helper may record a failure without throwing; stopping here keeps the paths
        // below from being built on a disk that is not there.
        ASSERT_FALSE(HasFailure());
        directory = "/nvram/";
        file = directory + "EVENTLOG.DAT";
        // Lets the tests read and damage the file directly, without going through the firmware's
        // file layer.
        hostFile = vxfsHostPath(file.c_str());
    }
    void TearDown() override
    {
        // Deleted while the disk is still mounted. Tests that create the global logger leave its
        // removal to this line, and deleting a null pointer does nothing.
        delete EventLoggerPtr;
        EventLoggerPtr = nullptr;
        vxfsResetDevices();
        std::filesystem::remove_all(dir);
    }

    std::vector<uint8_t> fileBytes()
    {
        // A missing file gives an empty vector, which the size checks in the tests then catch.
        std::ifstream in(hostFile, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void writeFile(const std::vector<uint8_t>& bytes)
    {
        // Truncating matters for the damaged files that are shorter than the one they replace.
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
    // The log's checksum is compared with this function throughout, so the function itself is
    // first held to the published value for the digits 1 to 9.
    EXPECT_EQ(0x0376E6E7u, referenceCrc(check, 0));
}

TEST_F(EventLoggerTest, FirstStartWritesAnEmptyLog)
{
    EventLogger logger(directory.c_str());
    EXPECT_EQ(file, logger.path());
    EXPECT_EQ(0, logger.numberOfLogEntries());
    auto bytes = fileBytes();
    // The header is seven bytes: four of checksum, then the number of entries, the next index to
    // write and one more byte that is 0 here.
    ASSERT_EQ(7u, bytes.size());
    EXPECT_EQ(0, bytes[4]);
    EXPECT_EQ(0, bytes[5]);
    EXPECT_EQ(0, bytes[6]);
    // The checksum covers everything after itself, starting at byte 4.
    EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
}

TEST_F(EventLoggerTest, EntryIsStoredBigEndianAndSurvivesARestart)
{
    // Longer than the 80 bytes of the text field, to show where a text is cut.
    const std::string longText(100, 'x');
    // Read before and after the adds, so that the stored time can be checked without knowing the
    // exact second.
    uint32_t before = static_cast<uint32_t>(std::time(nullptr));
    {
        EventLogger logger(directory.c_str());
        ASSERT_EQ(0, logger.addLogEntry(3, 0x1234, "first"));
        ASSERT_EQ(0, logger.addLogEntry(0, 0, longText.c_str()));
    }
    uint32_t after = static_cast<uint32_t>(std::time(nullptr));

    auto bytes = fileBytes();
    // An entry takes 88 bytes: 4 of time, 2 of client, 2 of code and 80 of text. Two of them
    // behind the header make 183.
    ASSERT_EQ(7u + 2 * 88, bytes.size());
    EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
    EXPECT_EQ(2, bytes[4]);
    EXPECT_EQ(2, bytes[5]);
    EXPECT_EQ(0, bytes[6]);
    uint32_t stamp = be32(bytes, 7);
    EXPECT_GE(stamp, before);
    EXPECT_LE(stamp, after);
    // Client 3 and code 0x1234 follow the time with the high byte first.
    EXPECT_EQ(0x00, bytes[7 + 4]);
    EXPECT_EQ(0x03, bytes[7 + 5]);
    EXPECT_EQ(0x12, bytes[7 + 6]);
    EXPECT_EQ(0x34, bytes[7 + 7]);
    EXPECT_EQ("first", std::string(reinterpret_cast<const char*>(&bytes[7 + 8])));
    EXPECT_EQ(0, bytes[7 + 8 + 79]) << "short text is NUL padded";
    // The second entry's text fills bytes 103 to 182 completely, so it has no terminator and is
    // compared by length.
    EXPECT_EQ(std::string(80, 'x'), std::string(&bytes[7 + 88 + 8], &bytes[7 + 88 + 88]));

    // The first logger was destroyed at the end of its block, so what this one shows was read from
    // the file.
    EventLogger reloaded(directory.c_str());
    ASSERT_EQ(2, reloaded.numberOfLogEntries());
    EXPECT_EQ(stamp, reloaded.logEntryAt(0).timeStamp);
    EXPECT_EQ(3, reloaded.logEntryAt(0).client);
    EXPECT_EQ(0x1234, reloaded.logEntryAt(0).code);
    EXPECT_STREQ("first", reloaded.logEntryAt(0).text);
    EXPECT_EQ(std::string(80, 'x'), std::string(reloaded.logEntryAt(1).text, 80));
    // A position past the last entry or below zero gives an entry with time 0 rather than an
    // error.
    EXPECT_EQ(0u, reloaded.logEntryAt(2).timeStamp);
    EXPECT_EQ(0u, reloaded.logEntryAt(-1).timeStamp);
}

TEST_F(EventLoggerTest, FullLogRefusesUnlessOverwriting)
{
    EventLogger logger(directory.c_str());
    for (int k = 0; k < EVENT_LOG_ENTRIES; ++k)
        ASSERT_EQ(0, logger.addLogEntry(0, static_cast<UINT16>(k), "entry"));
    // The file of a log with positions 0 to 74 taken, kept for comparison with the file after the
    // refusal.
    auto full = fileBytes();

    EXPECT_EQ(1, logger.addLogEntry(0, 75, "one too many"));
    EXPECT_EQ(full, fileBytes()) << "a refused entry must not touch the file";
    EXPECT_EQ(1, logger.addLogEntry(0, 0, nullptr));

    // From here a full log takes new entries by replacing the one at the next index, which is 0
    // after 75 adds.
    logger.logOverwrite(1);
    EXPECT_EQ(0, logger.addLogEntry(0, 76, "wrapped"));
    EXPECT_EQ(EVENT_LOG_ENTRIES, logger.numberOfLogEntries());
    EXPECT_STREQ("wrapped", logger.logEntryAt(0).text);
    // Position 1 still holds its first entry: one add replaces one position.
    EXPECT_EQ(1u, logger.logEntryAt(1).code);
    auto bytes = fileBytes();
    EXPECT_EQ(75, bytes[4]);
    // The next index has moved on to 1, while the count stays at 75.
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
    // Two entries, so that damage can be placed in the first, in the second and in the header.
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
    // The low byte of the second entry's client, at offset 100, which shows that the check reaches
    // beyond the first entry.
    cases[1].bytes[7 + 88 + 5] ^= 0x80;
    // A count of 1 is plausible in itself and the file is long enough for it, so it is the
    // checksum that has to reveal the change.
    cases[2].bytes[4] = 1;
    // Here the contents are intact and the stored checksum is wrong; the log is given up all the
    // same.
    cases[3].bytes[0] ^= 0x10;
    cases[5].bytes[4] = 76;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before the logger is made, because the constructor is what loads the file.
        writeFile(c.bytes);
        EventLogger reloaded(directory.c_str());
        ASSERT_EQ(1, reloaded.numberOfLogEntries());
        EXPECT_EQ(0, reloaded.logEntryAt(0).client);
        EXPECT_EQ(1, reloaded.logEntryAt(0).code);
        EXPECT_STREQ("Clr Corrupt Log", reloaded.logEntryAt(0).text);
        const auto bytes = fileBytes();
        // The cleared log is saved at once: the damaged file is already replaced by a valid one
        // with a single entry, 95 bytes long.
        ASSERT_EQ(7u + 88, bytes.size());
        EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
        EXPECT_EQ(std::string("Clr Corrupt Log"), reinterpret_cast<const char*>(&bytes[7 + 8]));
    }
}

TEST_F(EventLoggerTest, AddEventGoesToTheGlobalLoggerAsClientZero)
{
    // Without a global logger the call reports 0 but stores nothing, as the missing file shows.
    EXPECT_EQ(0, addEventToLogAtIndex("before the logger", 5));
    EXPECT_FALSE(std::filesystem::exists(hostFile));

    EventLoggerPtr = new EventLogger(directory.c_str());
    EXPECT_EQ(0, addEventToLogAtIndex("system event", 9));
    // A null text is refused with 1 and leaves the count at one.
    EXPECT_EQ(1, addEventToLogAtIndex(nullptr, 0));
    ASSERT_EQ(1, EventLoggerPtr->numberOfLogEntries());
    EXPECT_EQ(0, EventLoggerPtr->logEntryAt(0).client);
    EXPECT_EQ(9, EventLoggerPtr->logEntryAt(0).code);
    EXPECT_STREQ("system event", EventLoggerPtr->logEntryAt(0).text);
}

// The log's folder as the disk holds it: file name and bytes.
using Disk = std::map<std::string, std::vector<uint8_t>>;

Disk captureDisk(const std::filesystem::path& folder)
{
    Disk disk;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        // Folders and names starting with a dot are not part of the snapshot; restoreDisk leaves
        // the same ones alone.
        if (!entry.is_regular_file() || entry.path().filename().string()[0] == '.')
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        disk[entry.path().filename().string()] = {std::istreambuf_iterator<char>(in),
                                                  std::istreambuf_iterator<char>()};
    }
    return disk;
}

void restoreDisk(const std::filesystem::path& folder, const Disk& disk)
{
    // Files that are not in the snapshot have to go as well, for instance a temporary copy made
    // after it was taken.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
            std::filesystem::remove(entry.path());
    for (const auto& [name, bytes] : disk) {
        std::ofstream out(folder / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
}

std::vector<std::string> texts(const EventLogger& logger)
{
    std::vector<std::string> all;
    // The length is bounded by the field size, because a text that fills its 80 bytes has no
    // terminator.
    for (int k = 0; k < logger.numberOfLogEntries(); ++k)
        all.emplace_back(logger.logEntryAt(k).text, strnlen(logger.logEntryAt(k).text, EVENT_LOG_TEXT_BYTES));
    return all;
}

TEST_F(EventLoggerTest, WrappedLogIsReadFromItsOldestEntry)
{
    EventLogger logger(directory.c_str());
    logger.logOverwrite(1);
    for (int k = 0; k < EVENT_LOG_ENTRIES; ++k)
        ASSERT_EQ(0, logger.addLogEntry(0, static_cast<UINT16>(k), "entry"));
    // The 76th add goes to position 0, so the oldest entry is now the one at position 1.
    ASSERT_EQ(0, logger.addLogEntry(0, 75, "wrapped"));
    EXPECT_EQ(EVENT_LOG_ENTRIES, logger.numberOfLogEntries());
    EXPECT_EQ(1, logger.nextIndex());
    EXPECT_EQ(75, logger.logEntryAt(0).code);

    // Time order: positions 1 ... 74, 0, and round again.
    EXPECT_EQ(1, logger.firstLogEntry().code);
    for (int k = 2; k < EVENT_LOG_ENTRIES; ++k)
        ASSERT_EQ(k, logger.nextLogEntry().code);
    // After position 74 comes position 0 with the newest entry, and the following read begins the
    // round again.
    EXPECT_EQ(75, logger.nextLogEntry().code);
    EXPECT_EQ(1, logger.nextLogEntry().code);

    // The C readers end after the count, newest last.
    EveLogEvent e;
    std::vector<int> codes;
    // Unlike nextLogEntry, which goes round without end, these readers return nonzero after the 75
    // entries, and that ends the loop.
    for (int r = EveLogFirstLogEntry(&logger, &e); r == 0; r = EveLogNextLogEntry(&logger, &e))
        codes.push_back(e.code);
    ASSERT_EQ(75u, codes.size());
    EXPECT_EQ(1, codes.front());
    EXPECT_EQ(75, codes.back());

    EventLogger reloaded(directory.c_str());
    EXPECT_EQ(1, reloaded.firstLogEntry().code) << "the read cursor starts at the oldest after a restart";
}

TEST_F(EventLoggerTest, EntriesReadAsTheirTimeAndTheirClientsText)
{
    // The printed time is local time, so the zone is fixed to make the expected texts hold on any
    // host.
    setenv("TZ", "UTC0", 1);
    tzset();
    EventLogger logger(directory.c_str());
    // The converter for client 0 adds a prefix, which makes it visible in the cases which texts
    // went through it. The precision keeps it within the 80 bytes of a text that may have no
    // terminator.
    ASSERT_EQ(0, logger.registerWithLogger(0, [](const EveLogEvent* e, char* text, int size) {
        std::snprintf(text, static_cast<size_t>(size), "system:%.*s", EVENT_LOG_TEXT_BYTES, e->text);
    }));
    // Client 4 is outside the range that can register. In the cases below, clients 1 to 3 have no
    // converter and show their text as it is, while client 7 is shown through the converter of
    // client 0.
    EXPECT_EQ(1, logger.registerWithLogger(4, &errSysConvFunc));
    auto event = [](UINT32 stamp, UINT16 client, const char* text) {
        EveLogEvent e;
        e.timeStamp = stamp;
        e.client = client;
        // strncpy fills the rest of the field with zeros, so no leftover bytes follow a short
        // text.
        std::strncpy(e.text, text, sizeof e.text);
        return e;
    };
    // Times within the first day count as a clock that was not set and print as stars: 86399 does,
    // while 86400 prints as 02Jan70 00:00:00. A time of 0 marks an empty position and gives the
    // result 1 with a fixed text.
    struct Case {
        EveLogEvent event;
        int result;
        const char* text;
    } cases[] = {
        {event(1797752096, 1, "remote"), 0, "20Dec26 07:34:56 remote"},   // 2026-12-20 07:34:56 UTC
        {event(1797752096, 0, "boot"), 0, "20Dec26 07:34:56 system:boot"},
        {event(1797752096, 7, "odd client"), 0, "20Dec26 07:34:56 system:odd client"},
        {event(3600, 2, "clock not set"), 0, "******* clock not set"},
        {event(86399, 3, "last second"), 0, "******* last second"},
        {event(86400, 3, "second day"), 0, "02Jan70 00:00:00 second day"},
        {event(0, 1, "ignored"), 1, "No entry exists."},
    };
    for (const Case& c : cases) {
        char text[128];
        // The fill makes a missing terminator show up as extra letters in the comparison.
        std::memset(text, 'z', sizeof text);
        EXPECT_EQ(c.result, logger.logEntryAsString(c.event, text, sizeof text)) << c.text;
        EXPECT_STREQ(c.text, text);
    }
    // Room for eleven characters and the terminator, so the text ends after the hour's colon.
    char small[12];
    logger.logEntryAsString(cases[0].event, small, sizeof small);
    EXPECT_STREQ("20Dec26 07:", small) << "cut to the buffer";

    // An assertion text longer than the field keeps its first 80 characters.
    std::string longText(" (tTest): Assertion failed: ");
    // The letters depend on their position, so a text that was shifted or cut at the wrong place
    // would differ.
    while (longText.size() < 120)
        longText += static_cast<char>('a' + longText.size() % 26);
    // A second logger without registered converters, so client 0's text appears here without the
    // prefix.
    EventLoggerPtr = new EventLogger(directory.c_str());
    EXPECT_EQ(0, addEventToLogAtIndex(longText.c_str(), 0));
    EXPECT_EQ(longText.substr(0, 80), std::string(EventLoggerPtr->logEntryAt(0).text, 80));
    char text[128];
    EventLoggerPtr->logEntryAsString(EventLoggerPtr->logEntryAt(0), text, sizeof text);
    // The date, the time and the blanks after them take 17 characters; the text starts behind
    // them.
    EXPECT_EQ(longText.substr(0, 80), std::string(text).substr(17));
    unsetenv("TZ");
    tzset();
}

TEST_F(EventLoggerTest, ConsoleDumpShowsTheHeaderAndEveryPosition)
{
    EventLogger logger(directory.c_str());
    ASSERT_EQ(0, logger.addLogEntry(1, 7, "AB"));
    ::testing::internal::CaptureStdout();
    logger.dbgPrintLog();
    const std::string dump = ::testing::internal::GetCapturedStdout();
    // Position 0 means that the dump starts with exactly this header. The match stops where the
    // entry's time begins, as that differs from run to run.
    EXPECT_EQ(0u, dump.find("\nEvent Log:\n----------\n\nNumber of entries are 1\nNext writable record is "
                            "position 1\nOverwrite Policy is 0\n\n0 "))
        << dump;
    // The text is dumped as byte values over the full field: 65 and 66 for AB, then 78 zeros.
    std::string bytes = "65-66-";
    for (int k = 2; k < EVENT_LOG_TEXT_BYTES; ++k)
        bytes += "0-";
    EXPECT_NE(dump.find(" 1 7   \t" + bytes + "\n1 "), std::string::npos) << dump;
    // Empty positions are listed too, up to 74, the last one.
    EXPECT_NE(dump.find("\n74 "), std::string::npos);
    EXPECT_EQ(std::string::npos, dump.find("\n75 "));
}

// A rewrite cut short at any point (the board killed before a change the disk
// sees) leaves either the previous log or the new one, never a damaged file.
TEST_F(EventLoggerTest, RewriteCutShortLeavesThePreviousLog)
{
    const std::filesystem::path folder = std::filesystem::path(hostFile).parent_path();
    std::vector<std::string> before;
    {
        EventLogger logger(directory.c_str());
        for (int k = 0; k < 20; ++k)
            ASSERT_EQ(0, logger.addLogEntry(0, 0, ("entry " + std::to_string(k)).c_str()));
        before = texts(logger);

        // The hook takes a function without captures, so it reaches the test's data through static
        // pointers.
        static std::vector<Disk>* points;
        static const std::filesystem::path* watched;
        std::vector<Disk> captured;
        points = &captured;
        watched = &folder;
        // A snapshot taken at a change shows the disk as it would be found if the board had
        // stopped right there.
        vxfsSetChangeHook([](const char*) { points->push_back(captureDisk(*watched)); });
        ASSERT_EQ(0, logger.addLogEntry(2, 5, "the new one"));
        // Removed before the snapshots are restored, since those writes and the reloads are not
        // part of the rewrite being examined.
        vxfsSetChangeHook(nullptr);
        captured.push_back(captureDisk(folder));
        // At least two changes and the final state; fewer would mean that the hook missed the
        // rewrite.
        ASSERT_GE(captured.size(), 3u);
        std::vector<std::string> after = before;
        after.push_back("the new one");

        for (size_t k = 0; k < captured.size(); ++k) {
            SCOPED_TRACE(k);
            restoreDisk(folder, captured[k]);
            EventLogger reloaded(directory.c_str());
            const auto now = texts(reloaded);
            // A damaged file would load as the single "Clr Corrupt Log" entry, which equals
            // neither list.
            EXPECT_TRUE(now == before || now == after) << (now.empty() ? "" : now.front());
        }
    }

    // A disk that fails from some change of the rewrite on: the previous log stays,
    // or the new one when the copy was whole before the failure.
    for (int failAt = 1; failAt <= 4; ++failAt) {
        SCOPED_TRACE(failAt);
        {
            EventLogger logger(directory.c_str());
            // The previous round left 20 or 21 entries, so the log is emptied and built up again
            // to match the list kept from before.
            logger.clearLog();
            for (int k = 0; k < 20; ++k)
                ASSERT_EQ(0, logger.addLogEntry(0, 0, ("entry " + std::to_string(k)).c_str()));
            static std::atomic<int> changes;
            static int limit;
            // The statics keep their values between rounds and have to be set again for each.
            changes = 0;
            limit = failAt;
            vxfsSetChangeHook([](const char*) {
                // The disk turns full at the chosen change and stays so, which makes the rest of
                // the rewrite fail as well.
                if (++changes == limit)
                    vxfsSetFull("/nvram", true);
            });
            // The result is not checked, as either outcome is allowed; the reload below decides.
            logger.addLogEntry(2, 5, "the new one");
            // The hook goes first and the room comes back after it, so the reload finds a working
            // disk.
            vxfsSetChangeHook(nullptr);
            vxfsSetFull("/nvram", false);
        }
        std::vector<std::string> after = before;
        after.push_back("the new one");
        EventLogger reloaded(directory.c_str());
        const auto now = texts(reloaded);
        EXPECT_TRUE(now == before || now == after) << (now.empty() ? "" : now.front());
        // If the disk fails at the very first change, nothing of the new log can have been written
        // yet.
        if (failAt == 1) {
            EXPECT_EQ(before, now);
        }
    }
}

// With no room on the disk for a second copy the log is rewritten in place.
TEST_F(EventLoggerTest, FullDiskRewritesInPlace)
{
    EventLogger logger(directory.c_str());
    // Forty entries make a file of 7 + 40 * 88 = 3527 bytes, well above the space left free below.
    for (int k = 0; k < 40; ++k)
        ASSERT_EQ(0, logger.addLogEntry(0, 0, ("entry " + std::to_string(k)).c_str()));
    // Leave less than the file's size, but room for it to grow by one block.
    const long free = vxfsFreeBytes("/nvram");
    ASSERT_GT(free, 4096);
    {
        FILE* filler = vxfsFopen("/nvram/FILLER.BIN", "wb");
        ASSERT_NE(filler, nullptr);
        // Leaves about 1024 bytes free: too little for a second copy, enough for the 88 bytes of
        // one more entry.
        std::vector<char> bytes(static_cast<size_t>(free - 1024), 'f');
        ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), filler));
        std::fclose(filler);
    }
    // Confirms the condition that the test is about; without it the ordinary path through a copy
    // would be taken.
    ASSERT_LT(vxfsFreeBytes("/nvram"), static_cast<long>(fileBytes().size()));

    fwtest::LogCapture log;
    ASSERT_EQ(0, logger.addLogEntry(3, 9, "in place"));
    EXPECT_EQ(1, log.count("no room for a copy of /nvram/EVENTLOG.DAT"));
    // The abandoned copy must not stay behind and take up the little room there is.
    EXPECT_FALSE(vxfsExists("/nvram/EVENTLOG.TMP"));
    const auto bytes = fileBytes();
    ASSERT_EQ(7u + 41 * 88, bytes.size());
    EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
    EventLogger reloaded(directory.c_str());
    ASSERT_EQ(41, reloaded.numberOfLogEntries());
    EXPECT_STREQ("in place", reloaded.logEntryAt(40).text);
}

// Eight tasks add at once, and one of them fails an assertion in the middle of its
// rewrite and is suspended with the log in its hands: no entry is lost (the log or
// the console has each exactly once), the file stays valid and no add waits for
// the suspended task beyond the lock's bound.
TEST_F(EventLoggerTest, ConcurrentAddsLoseNothingAndNeverWaitForASuspendedHolder)
{
    constexpr int kTasks = 8;
    constexpr int kEach = 8;
    // Global rather than local, because the failing assertion also writes to the log through this
    // pointer.
    EventLoggerPtr = new EventLogger(directory.c_str());
    fwtest::LogCapture log;
    static std::atomic<int> failingAdds;
    failingAdds = 0;
    vxfsSetChangeHook([](const char*) {
        const char* name = taskName(0);
        // Task number 0 means the calling task, so changes by the other tasks are not counted. The
        // twelfth change comes after tEvl3 has already worked on the disk for a while, and so in
        // the middle of its series of adds.
        if (name != nullptr && std::string(name) == "tEvl3" && ++failingAdds == 12)
            SYS_ASSERT(0 == "log failure while writing");
    });

    std::atomic<long long> longestMs{0};
    std::vector<std::function<void()>> bodies;
    for (int t = 0; t < kTasks; ++t)
        bodies.emplace_back([t, &longestMs] {
            for (int k = 0; k < kEach; ++k) {
                const std::string text = "task " + std::to_string(t) + " entry " + std::to_string(k);
                const auto start = std::chrono::steady_clock::now();
                EveLogAddEntry(EventLoggerPtr, 0, static_cast<UINT16>(t), text.c_str());
                const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now() - start)
                                         .count();
                long long seen = longestMs.load();
                // Keeps the maximum without a lock. A failed exchange loads the present value into
                // seen, and the loop ends once another task has stored one at least as large.
                while (ms > seen && !longestMs.compare_exchange_weak(seen, ms)) {
                }
            }
        });
    std::vector<TASK_ID> tasks;
    std::vector<std::string> names;
    // All names exist before the first task starts. Adding more later could move the strings, and
    // with them the characters handed to the running tasks.
    for (int t = 0; t < kTasks; ++t)
        names.push_back("tEvl" + std::to_string(t));
    for (int t = 0; t < kTasks; ++t)
        tasks.push_back(fwtest::spawnFunction(names[t].c_str(), &bodies[t]));
    for (int t = 0; t < kTasks; ++t) {
        if (t != 3) {
            EXPECT_EQ(0, vxsimTaskWait(tasks[t], 20000)) << t;
        }
    }
    // Waiting on task 3 gives 1 instead of the 0 of a task that ended normally.
    EXPECT_EQ(1, vxsimTaskWait(tasks[3], 20000)) << "the failing task is suspended";
    vxfsSetChangeHook(nullptr);
    // The suspended task still refers to its body and to longestMs, so it is removed before these
    // go out of scope.
    taskDelete(tasks[3]);
    vxsimTaskWait(tasks[3], 5000);

    // Each task's entries up to the failing one's suspended add.
    std::multiset<std::string> stored;
    for (const std::string& text : texts(*EventLoggerPtr))
        stored.insert(text);
    const auto lines = log.lines();
    for (int t = 0; t < kTasks; ++t) {
        for (int k = 0; k < kEach; ++k) {
            const std::string text = "task " + std::to_string(t) + " entry " + std::to_string(k);
            // A refused entry is printed with its text just before the line's last character, and
            // the comparison is made at that place. The size test keeps the subtraction from going
            // below zero on short lines.
            int onConsole = 0;
            for (const std::string& line : lines)
                onConsole += line.find("entry not stored") != std::string::npos &&
                             line.size() > text.size() &&
                             line.compare(line.size() - text.size() - 1, text.size(), text) == 0;
            const int inLog = static_cast<int>(stored.count(text));
            // The first entry of task 3 gets no such exception: its add was begun in any case, so
            // it must be found somewhere.
            if (t == 3 && k > 0 && inLog + onConsole == 0) {
                // Not started: the task was suspended in an earlier add.
                continue;
            }
            EXPECT_EQ(1, inLog + onConsole) << text << ": " << inLog << " in the log";
        }
    }
    EXPECT_GE(log.count("entry not stored"), 1) << "the assertion's own entry at least";
    // The margin of 3000 ms covers the work of the add itself and a busy host.
    EXPECT_LT(longestMs.load(), EVENT_LOG_LOCK_WAIT_MS + 3000);

    // The file holds a whole log, the one before the suspended rewrite.
    const auto bytes = fileBytes();
    ASSERT_GE(bytes.size(), 7u);
    // The suspended rewrite must not have touched the valid file, whose checksum still fits.
    EXPECT_EQ(referenceCrc(bytes, 4), be32(bytes, 0));
    EventLogger reloaded(directory.c_str());
    EXPECT_NE(std::string("Clr Corrupt Log"), reloaded.logEntryAt(0).text);
    // The suspended add had already entered its text in memory but not in the file, so the file is
    // one entry behind. Adds made after that went to the console and changed neither count.
    EXPECT_EQ(reloaded.numberOfLogEntries(), EventLoggerPtr->numberOfLogEntries() - 1);
}

}  // namespace
