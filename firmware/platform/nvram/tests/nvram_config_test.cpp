// The serial number in NVRAM: block layout, checksum, the disk backup
// "C:/vxBoot/.sn" and its restore when NVRAM holds none.
#include "platform/nvram_config.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "nvram_test_support.h"

namespace {

using nvramtest::nvBytes;
using nvramtest::runTask;
using nvramtest::setNvBytes;

// A database string as the parameter holds it: native 32-bit length, characters.
struct DbString {
    int32_t numChars;
    char chars[128];
};

// The text must fit the 128 characters of the struct; the bytes after it are zero.
DbString dbString(const std::string& text)
{
    DbString s{};
    s.numChars = static_cast<int32_t>(text.size());
    std::memcpy(s.chars, text.data(), text.size());
    return s;
}

// Builds the expected byte order apart from the code under test, so a mistake there cannot cancel
// itself out.
std::string bigEndian(uint32_t v)
{
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

class NvramConfigTest : public nvramtest::NvramFixture {
protected:
    // Gives direct access to the bytes of the file that the code under test opens by its target
    // name.
    std::string backupPath() { return vxfsHostPath("C:/vxBoot/.sn"); }
    std::string backup() { return nvramtest::readHostFile(backupPath()); }
    bool backupExists() { return vxfsExists("C:/vxBoot/.sn"); }

    // The serial number as the block holds it.
    static std::string serialOf(const NvramConfigBlock& b)
    {
        // The field has no terminator when full, so the length decides; the cap keeps an invalid
        // length such as 17 from reading past the field.
        return std::string(b.serialNumber, std::min<uint32_t>(b.serialLength, NVRAM_SERIAL_MAX));
    }

    NvramConfigBlock load()
    {
        NvramConfigBlock block;
        // The filler makes a field that the load leaves unset stand out. The tests expect 0 from
        // runTask for a call that finishes and 1 for one stopped by an assertion.
        std::memset(&block, 0xEE, sizeof block);
        EXPECT_EQ(0, runTask([&] { nvramConfigLoadValuesFromNvram(&block); }));
        return block;
    }

    void commit(const std::string& serial)
    {
        DbString s = dbString(serial);
        // A failed ASSERT_EQ leaves this helper only; the calling test goes on.
        ASSERT_EQ(0, runTask([&] { nvramConfigCommitValue(NVRAM_SERIAL_NUMBER_ID, &s); }));
    }

    int countLog(const std::string& text)
    {
        // Entries are compared whole, so the text has to include its final newline.
        auto lines = log.lines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), text));
    }
};

TEST_F(NvramConfigTest, CommitWritesBigEndianBlockChecksumAndBackupAndKeepsTheRest)
{
    // 88 - 4 - 16 = 68 bytes follow the serial number; the rising pattern reveals bytes that were
    // shifted as well as lost.
    std::vector<uint8_t> rest(68);
    for (size_t i = 0; i < rest.size(); ++i)
        rest[i] = static_cast<uint8_t>(0x40 + i);
    setNvBytes(0x800 + 20, rest);
    setNvBytes(0x900, {0x12, 0x34});   // elsewhere in the checksummed region

    // The rounds build on one another: the empty value after "QS123" shows whether the old length
    // or a longer backup lingers, and the last value fills all 16 characters, leaving no
    // terminator.
    for (const std::string serial : {"QS123", "", "ABCDEFGHIJKLMNOP"}) {
        SCOPED_TRACE(serial);
        commit(serial);
        auto block = nvBytes(0x800, 88);
        EXPECT_EQ(bigEndian(static_cast<uint32_t>(serial.size())),
                  std::string(block.begin(), block.begin() + 4));
        EXPECT_EQ(serial, std::string(block.begin() + 4, block.begin() + 4 + serial.size()));
        EXPECT_EQ(rest, std::vector<uint8_t>(block.begin() + 20, block.end()));

        // Summed over the bytes now in NVRAM, so it matches only if the commit took its checksum
        // after writing the block.
        auto region = nvBytes(0x202, 0xFFF - 0x202 + 1);
        UINT16 sum = sysNvRamChecksum(reinterpret_cast<const char*>(region.data()),
                                      static_cast<int>(region.size()));
        EXPECT_EQ((std::vector<uint8_t>{static_cast<uint8_t>(sum >> 8), static_cast<uint8_t>(sum)}),
                  nvBytes(0x200, 2));

        // The backup: the length word as stored, then the characters.
        EXPECT_EQ(bigEndian(static_cast<uint32_t>(serial.size())) + serial, backup());

        NvramConfigBlock loaded = load();
        EXPECT_EQ(serial.size(), loaded.serialLength);
        EXPECT_EQ(serial, serialOf(loaded));
        EXPECT_EQ(0, std::memcmp(rest.data(), loaded.rest, rest.size()));
    }
    // An empty log also shows that no load had to turn to the disk.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(NvramConfigTest, ErasedNvramRestoresTheSerialNumberFromTheBackup)
{
    commit("SN-0042");
    // All ones make the length 0xFFFFFFFF, which is above 16 and sends the load to the backup.
    std::vector<uint8_t> erased(88, 0xFF);
    setNvBytes(0x800, erased);

    NvramConfigBlock loaded = load();
    EXPECT_EQ(7u, loaded.serialLength);
    EXPECT_EQ("SN-0042", serialOf(loaded));
    EXPECT_EQ(1, countLog("NO BACKUP SERIAL NUMBER FOUND, RESTORING VALUE FROM DISK...\n"));
    EXPECT_EQ(erased, nvBytes(0x800, 88)) << "the restored value is not written back here";

    // Committing the restored block makes NVRAM hold it again.
    ASSERT_EQ(0, runTask([&] { nvramConfigCommitValuesToNvram(&loaded); }));
    // From here a silent log proves that the serial number came from NVRAM and not from the disk
    // again.
    log.clear();
    EXPECT_EQ("SN-0042", serialOf(load()));
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(NvramConfigTest, LengthAboveSixteenCountsAsNoSerialNumber)
{
    commit("BACKUP");
    // 17 is the smallest invalid length. The characters of "BACKUP" are still in NVRAM, but the
    // right length of 6 can come only from the disk.
    setNvBytes(0x800, {0, 0, 0, 17});
    EXPECT_EQ("BACKUP", serialOf(load()));
    EXPECT_EQ(1, countLog("NO BACKUP SERIAL NUMBER FOUND, RESTORING VALUE FROM DISK...\n"));

    // A block without a serial number writes no backup, and the old one stays.
    NvramConfigBlock none{};
    // The commit still writes this block to NVRAM, then returns before it opens the backup, which
    // opening for writing would have emptied.
    none.serialLength = 17;
    ASSERT_EQ(0, runTask([&] { nvramConfigCommitValuesToNvram(&none); }));
    EXPECT_EQ(bigEndian(6) + "BACKUP", backup());
}

// keptAfterwards also marks the backup as valid: such a file stays and logs nothing, while the
// other cases log one problem and end with no file.
struct BadBackupCase {
    const char* what;
    bool present;
    std::string bytes;
    bool keptAfterwards;
};

TEST_F(NvramConfigTest, MissingOrBadBackupGivesAnEmptySerialNumber)
{
    // The first four cases fail at different steps: opening the file, reading the length word,
    // reading the characters (8 announced, 3 present) and the range check. The two zero bytes need
    // an explicit size, because a plain literal would end at the first one.
    const BadBackupCase cases[] = {
        {"missing", false, "", false},
        {"short length word", true, std::string("\0\0", 2), false},
        {"short characters", true, bigEndian(8) + "ABC", false},
        {"length above 16", true, bigEndian(17) + std::string(17, 'X'), false},
        {"empty serial number", true, bigEndian(0), true},
    };
    for (const BadBackupCase& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.present)
            nvramtest::writeHostFile(backupPath(), c.bytes);
        else
            vxfsRemove("C:/vxBoot/.sn");
        log.clear();
        NvramConfigBlock block;
        // Starts non-zero so that the 0 expected below has to come from the call.
        block.serialLength = 5;
        ASSERT_EQ(0, runTask([&] { nvramConfigLoadValueFromDisk(NVRAM_SERIAL_NUMBER_ID, &block); }));
        EXPECT_EQ(0u, block.serialLength);
        EXPECT_EQ(c.keptAfterwards ? 0 : 1, countLog("Problem reading serial number from disk!!\n"));
        EXPECT_EQ(c.keptAfterwards, backupExists());
    }
}

TEST_F(NvramConfigTest, FullBootDiskLeavesNoPartialBackup)
{
    // A backup has to exist first: opening it for writing empties it, so the failed commit loses
    // the old copy too and must not leave a fragment behind.
    commit("OLD");
    vxfsSetFull("C:\\vxBoot", true);
    commit("NEWSERIAL");
    vxfsSetFull("C:\\vxBoot", false);
    EXPECT_EQ(1, countLog("Problem writing serial number to disk!!\n"));
    EXPECT_FALSE(backupExists());
    // The block reaches NVRAM before the disk is touched, so a failed backup does not cost the new
    // value.
    EXPECT_EQ("NEWSERIAL", serialOf(load())) << "NVRAM keeps the value";
}

TEST_F(NvramConfigTest, OverlongValueIsCutToSixteen)
{
    // 20 characters, four more than the field holds.
    commit("0123456789ABCDEFGHIJ");
    NvramConfigBlock loaded = load();
    EXPECT_EQ(16u, loaded.serialLength);
    EXPECT_EQ("0123456789ABCDEF", serialOf(loaded));
}

TEST_F(NvramConfigTest, OnlyTheSerialNumberIsKeptHere)
{
    DbString s = dbString("X");
    NvramConfigBlock block{};
    // The commit reads the block before it asserts on the identifier, but stops before writing, so
    // these bytes must come back unchanged.
    const auto before = nvBytes(0x800, 88);
    EXPECT_EQ(1, runTask([&] { nvramConfigCommitValue(0x0107C06Cu, &s); }));
    EXPECT_EQ(1, runTask([&] { nvramConfigLoadValueFromDisk(0x0107C06Cu, &block); }));
    EXPECT_EQ(before, nvBytes(0x800, 88));
}

}  // namespace
