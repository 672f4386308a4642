// The hardware-account get functions read the inventory record as it stands.
#include "constraints/hw_account/hw_account_pseudo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "paramdb/dbms_records.h"
#include "platform/firmware_version.h"
#include "platform/hw_account.h"

namespace {

// Saves the global inventory record before each test and restores it afterwards, so that the
// values written here do not reach other tests.
class HwAccountPseudo : public ::testing::Test {
protected:
    void SetUp() override { saved = hwAccount; }
    void TearDown() override { hwAccount = saved; }

    // Runs a text get with a single output and builds the result from its character count, so the
    // comparisons check the length along with the characters.
    static std::string text(int32_t (*get)(int32_t, void**))
    {
        dbmsNString out = {};
        void* args[] = {&out};
        EXPECT_EQ(0, get(1, args));
        return std::string(out.chars, static_cast<size_t>(out.numChars));
    }

    HwAccountType saved;
};

// Pairs a get function with the record field it must copy. The member pointer's type admits 32-bit
// fields only, so a short field listed here by mistake does not compile.
struct LongField {
    int32_t (*get)(int32_t, void**);
    int32_t HwAccountType::*field;
    const char* name;
};

// The same pairing for 16-bit fields, kept apart because the test needs an output of another width
// for them.
struct ShortField {
    int32_t (*get)(int32_t, void**);
    int16_t HwAccountType::*field;
    const char* name;
};

// The test walks this table, so a new long get is covered once it has a row here.
const LongField kLongFields[] = {
    {hwAccountCpu_timerIntervalGet, &HwAccountType::Cpu_timerInterval, "Cpu_timerInterval"},
    {hwAccountAcq_nvMemSizeGet, &HwAccountType::Acq_nvMemSize, "Acq_nvMemSize"},
    {hwAccountAcq_memActualGet, &HwAccountType::Acq_memActual, "Acq_memActual"},
    {hwAccountCpu_memActualGet, &HwAccountType::Cpu_memActual, "Cpu_memActual"},
    {hwAccountDsy_ASICRevisionGet, &HwAccountType::Dsy_ASICRevision, "Dsy_ASICRevision"},
    {hwAccountAcq_procVersionGet, &HwAccountType::Acq_procVersion, "Acq_procVersion"},
    {hwAccountAcq_boardIDGet, &HwAccountType::Acq_boardID, "Acq_boardID"},
    {hwAccountAcq_bandwidthGet, &HwAccountType::Acq_bandwidth, "Acq_bandwidth"},
    {hwAccountAcq_sampleRateGet, &HwAccountType::Acq_sampleRate, "Acq_sampleRate"},
    {hwAccountSystemWfmMemSizeGet, &HwAccountType::systemWfmMemSize, "systemWfmMemSize"},
    {hwAccountAcq_DemuxASICRevGet, &HwAccountType::Acq_demuxASICRevision, "Acq_demuxASICRevision"},
    {hwAccountPAI_ASICRevisionGet, &HwAccountType::PAI_ASICRevision, "PAI_ASICRevision"},
};

// The table for the short gets, which are also checked for writing no more than two bytes.
const ShortField kShortFields[] = {
    {hwAccountAcq_numChannelsGet, &HwAccountType::Acq_numChannels, "Acq_numChannels"},
    {hwAccountAcq_numDigitizersGet, &HwAccountType::Acq_numDigitizers, "Acq_numDigitizers"},
    {hwAccountAcq_has1MOhmPathGet, &HwAccountType::Acq_has1MOhmPath, "Acq_has1MOhmPath"},
    {hwAccountAcq_has50OhmPathGet, &HwAccountType::Acq_has50OhmPath, "Acq_has50OhmPath"},
    {hwAccountCpuBoardIdGetPseudo, &HwAccountType::Cpu_boardId, "Cpu_boardId"},
    {hwAccountCpuBoardIdOptGetPsd, &HwAccountType::Cpu_boardIdOpt, "Cpu_boardIdOpt"},
    {hwAccountScope_allowsExtRefGet, &HwAccountType::Scope_allowsExtRef, "Scope_allowsExtRef"},
};

}  // namespace

// Every field gets a value of its own, so a getter reading a neighbour's field fails.
TEST_F(HwAccountPseudo, EachGetCopiesItsOwnField)
{
    // Starting above 16 bits exposes a get that moves only half of a long: 0x10001 would come back
    // without its upper part. The twelve fields receive 0x10000 to 0x1000B.
    int32_t v = 0x10000;
    for (const LongField& f : kLongFields)
        hwAccount.*f.field = v++;
    // The seven short fields receive 100 to 106. All fields are filled before the first read, so a
    // get that takes the wrong one finds another number there.
    int16_t s = 100;
    for (const ShortField& f : kShortFields)
        hwAccount.*f.field = s++;

    // The counters restart and the tables are walked in the same order, which gives each field its
    // expected value again without storing it.
    v = 0x10000;
    for (const LongField& f : kLongFields) {
        // No field holds -7, so an output that was never written is noticed.
        int32_t out = -7;
        void* args[] = {&out};
        EXPECT_EQ(0, f.get(1, args)) << f.name;
        EXPECT_EQ(v++, out) << f.name;
    }
    s = 100;
    for (const ShortField& f : kShortFields) {
        // The neighbouring bytes stay: a short output is two bytes wide.
        int16_t out[2] = {-7, -7};
        void* args[] = {out};
        EXPECT_EQ(0, f.get(1, args)) << f.name;
        EXPECT_EQ(s++, out[0]) << f.name;
        // The second element lies directly behind the output, so a four-byte write would replace
        // its -7.
        EXPECT_EQ(-7, out[1]) << f.name;
    }
}

TEST_F(HwAccountPseudo, EthernetAddressReadsFromTheLastStoredByte)
{
    const uint8_t stored[6] = {0x00, 0x0A, 0x1B, 0x2C, 0x3D, 0x4E};
    std::memcpy(hwAccount.Cpu_ethernetAddr, stored, sizeof stored);
    EXPECT_EQ("4e:3d:2c:1b:0a:00", text(hwAccountCpu_ethernetAddrGet));

    // Bytes from 0x80 up must print as two digits, without sign extension to ffffffa5, and 0x01
    // must keep its leading zero.
    const uint8_t high[6] = {0xFF, 0x80, 0x7F, 0x01, 0x10, 0xA5};
    std::memcpy(hwAccount.Cpu_ethernetAddr, high, sizeof high);
    EXPECT_EQ("a5:10:01:7f:80:ff", text(hwAccountCpu_ethernetAddrGet));
}

TEST_F(HwAccountPseudo, TextsWithTheirLengths)
{
    // A short text ends at its own terminator, and what lies behind it in the field must not
    // appear.
    std::snprintf(hwAccount.Scope_config, sizeof hwAccount.Scope_config, "Qrs5110");
    EXPECT_EQ("Qrs5110", text(hwAccountScope_config));
    // A full field has no terminator: 63 characters are all the string holds.
    std::memset(hwAccount.Scope_config, 'x', sizeof hwAccount.Scope_config);
    // The expected length is the size of the field itself: no character is lost to a terminator
    // and none is added from beyond the field.
    EXPECT_EQ(std::string(sizeof hwAccount.Scope_config, 'x'), text(hwAccountScope_config));

    EXPECT_EQ(std::string(build_version), text(hwAccountBuildVersion));
    // The stamp is spelled out here, so a change to the one in the get function has to be made in
    // this test as well.
    EXPECT_EQ(std::string(embedded_version) + " 06/06/2003 20:32:34 GMT", text(hwAccountEmbeddedVersGetPsd));
}

TEST_F(HwAccountPseudo, GetWithoutOutputFails)
{
    // One numeric and one text get, since each kind has its own helper with its own guard. With a
    // null args array, the count has to be tested before the array is read.
    EXPECT_EQ(1, hwAccountAcq_boardIDGet(0, nullptr));
    EXPECT_EQ(1, hwAccountCpu_ethernetAddrGet(0, nullptr));
}

TEST_F(HwAccountPseudo, InitVertLUTSetsItsFourFlags)
{
    int32_t count = 1;
    int32_t notice[2] = {0, -1};
    // One flag more than the constraint gets: the fifth lies right behind the fourth and must stay
    // 0.
    int32_t flags[5] = {0, 0, 0, 0, 0};
    // The count and the notice come first, so the flags sit at positions 2 to 5, where the
    // constraint looks for them.
    void* args[] = {&count, notice, &flags[0], &flags[1], &flags[2], &flags[3]};
    EXPECT_EQ(0, initVertLUT(6, args));
    EXPECT_EQ(1, flags[0]);
    EXPECT_EQ(1, flags[1]);
    EXPECT_EQ(1, flags[2]);
    EXPECT_EQ(1, flags[3]);
    EXPECT_EQ(0, flags[4]);
    // The trigger count in the first argument is not an output and keeps its value.
    EXPECT_EQ(1, count);
}
