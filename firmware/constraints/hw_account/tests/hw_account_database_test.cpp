// The inventory's pseudo parameters read through the store: each read runs its
// get function, sees the record as it is now and changes no stored parameter.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_records.h"
#include "platform/hw_account.h"
#include "store_test_support.h"

namespace {

constexpr uint32_t kBoardId = 0x0103C054;        // hwAccount_Acq_boardID, long
constexpr uint32_t kWfmMemSize = 0x010380D4;     // hwAccount_systemWfmMemSize, long
constexpr uint32_t kNumChannels = 0x01030050;    // hwAccount_Acq_numChannels, short
constexpr uint32_t kEthernet = 0x01060068;       // hwAccount_Cpu_ethernetAddr, string
constexpr uint32_t kSerial = 0x0107C068;         // hwAccount_Scope_serial, stored

// The function number on a param line ties it to the get function of that number; the serial has
// none and is read from the store. The values given for the channel count and the waveform memory,
// 4 and 48234496, differ from those the test puts in the record, so a read that returned a stored
// default would fail.
const char kDefinition[] =
    "database signature=HWACCT id=HwAccountTest\n"
    "param hwAccount_Acq_numChannels 0x01030050 short value=4 min=1 max=8 attr=0x10000000 function=0x80\n"
    "param hwAccount_systemWfmMemSize 0x010380D4 long value=48234496 attr=0x10000000 function=0x100\n"
    "param hwAccount_Acq_boardID 0x0103C054 long attr=0x10000000 function=0x180\n"
    "param hwAccount_Cpu_ethernetAddr 0x01060068 string maxlen=17 attr=0x10000000 function=0x200\n"
    "param hwAccount_Scope_serial 0x0107C068 string maxlen=16 value=\"B051234\"\n"
    "function 0x80 kind=get fn=hwAccountAcq_numChannelsGet sets=1:hwAccount_Acq_numChannels\n"
    "function 0x100 kind=get fn=hwAccountSystemWfmMemSizeGet sets=1:hwAccount_systemWfmMemSize\n"
    "function 0x180 kind=get fn=hwAccountAcq_boardIDGet sets=1:hwAccount_Acq_boardID\n"
    "function 0x200 kind=get fn=hwAccountCpu_ethernetAddrGet sets=1:hwAccount_Cpu_ethernetAddr\n";

class HwAccountDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The record is a global shared by the whole test program, so it is saved before a test
        // changes it and put back in TearDown.
        saved = hwAccount;
        // The compiled definition has to be on disk before the store is built on that directory
        // and started.
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(kDefinition));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(0, store->dbmsStart(0x14000));
    }
    void TearDown() override
    {
        store.reset();
        hwAccount = saved;
    }

    // Builds the string from the reported character count and not from a terminator, so a wrong
    // count shows up too. EXPECT is used because a fatal assertion cannot stand in a function that
    // returns a value.
    std::string text(uint32_t id)
    {
        dbmsNString s = {};
        EXPECT_EQ(0, store->dbmsGetCurrentValue(40, id, &s, -1)) << std::hex << id;
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }

    // Declared before the store because members are destroyed in reverse order: the directory
    // outlives the store that was opened on it.
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    HwAccountType saved;
};

}  // namespace

TEST_F(HwAccountDatabase, ReadsFollowTheRecordAndChangeNothingElse)
{
    hwAccount.Acq_boardID = 7;
    // 128 MiB less 46 MiB is 82 MiB, or 82 * 1048576 = 85983232 bytes.
    hwAccount.systemWfmMemSize = 128 * 1024 * 1024 - 46 * 1024 * 1024;
    hwAccount.Acq_numChannels = 2;
    const uint8_t address[6] = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    std::memcpy(hwAccount.Cpu_ethernetAddr, address, sizeof address);

    int32_t board = 0, size = 0;
    // Two bytes wide, to match the short parameter that is read into it.
    int16_t channels = 0;
    ASSERT_EQ(0, store->dbmsGetCurrentValue(40, kBoardId, &board, -1));
    // A checkpoint read must run the get function as well: it has to return the record's size and
    // not the 48234496 of the definition.
    ASSERT_EQ(0, store->dbmsGetCheckpointValue(40, kWfmMemSize, &size, -1));
    ASSERT_EQ(0, store->dbmsGetCurrentValue(40, kNumChannels, &channels, -1));
    EXPECT_EQ(7, board);
    EXPECT_EQ(85983232, size);
    EXPECT_EQ(2, channels);
    EXPECT_EQ("4e:3d:2c:1b:0a:00", text(kEthernet));
    // The stored parameter still has its defined value after the reads before it.
    EXPECT_EQ("B051234", text(kSerial));

    // No cache: the next read sees the record as it is then.
    hwAccount.Acq_boardID = 8;
    // The record was changed directly, with no write through the store to announce it, and the
    // read must still return 8.
    ASSERT_EQ(0, store->dbmsGetCurrentValue(40, kBoardId, &board, -1));
    EXPECT_EQ(8, board);
}
