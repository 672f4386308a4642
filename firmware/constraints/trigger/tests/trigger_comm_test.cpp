// Communication and serial trigger settings, the standard lists by line code and
// the standard-mask fields they read, on the instrument's definition.
#include <cstring>
#include <set>
#include <vector>

#include "masks/standard_masks.h"
#include "platform/hw_account.h"
#include "trigger_fixture.h"

using namespace trigtest;

namespace {

constexpr uint32_t MASKDS1 = 0x00CC4084u, MASKE1 = 0x00CA0084u, MASKOC3 = 0x00810104u;
constexpr uint32_t MASKE4 = 0x00E10084u, MASKDS3 = 0x00CC8084u;

class TriggerComm : public TriggerTest {
protected:
    void SetUp() override
    {
        TriggerTest::SetUp();
        if (HasFatalFailure())
            return;
        hwAccount.Trig_hasClockRecovery = 1;
        ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeAMI), 0);
        ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeNRZ), 0);
    }
};

}  // namespace

TEST(StandardMasks, FieldsOfAStandard)
{
    const int32_t ds1 = stanMaskIdtoEnum(MASKDS1);
    ASSERT_GT(ds1, 0);
    EXPECT_EQ(stanMaskIdtoEnum(0x00824084u /*MASKnone*/), 0);
    double rate = 0;
    uint32_t code = 0;
    uint16_t presample = 0, pulse = 0;
    rd_stan_mask_field(ds1, stanFieldBitRate, &rate);
    rd_stan_mask_field(ds1, stanFieldLineCode, &code);
    rd_stan_mask_field(ds1, stanFieldPresample, &presample);
    rd_stan_mask_field(ds1, stanFieldPulseBits, &pulse);
    EXPECT_EQ(rate, 1.544e6);
    EXPECT_EQ(code, MASKcodeB8ZS);
    EXPECT_EQ(presample, 4);
    EXPECT_EQ(pulse, 1);
    // A field the table does not hold stops the caller; an enumerator it does not
    // hold is the user mask, whose bit rate is 0.
    EXPECT_NE(storetest::runInTask([&] { rd_stan_mask_field(ds1, 26, &rate); }), 0);
    EXPECT_EQ(stanMaskIdtoEnum(TRIGedge), 0);
    rd_stan_mask_field(0, stanFieldBitRate, &rate);
    EXPECT_EQ(rate, 0.0);
}

TEST_F(TriggerComm, StandardUnderItsLineCode)
{
    // Under AMI a B8ZS standard keeps AMI and goes to the AMI setting only.
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeAMI), 0);
    ASSERT_EQ(transaction(trigMgr_commStandard, MASKDS1), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commCode), MASKcodeAMI);
    EXPECT_EQ(value<uint32_t>(trigMgr_commAmiStandard), MASKDS1);
    EXPECT_EQ(value<uint32_t>(trigMgr_commB8zsStandard), TRIGcustom);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_commBitRate), 1.544e6);
    EXPECT_EQ(value<int16_t>(maskPre_presampleAMIbits), 4);
    EXPECT_EQ(value<int16_t>(maskPre_totalAMIbits), 6);

    // Under NRZ the code becomes B8ZS and both settings take the standard.
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeNRZ), 0);
    ASSERT_EQ(transaction(trigMgr_commAmiStandard, TRIGcustom), 0);
    ASSERT_EQ(transaction(trigMgr_commStandard, MASKDS1), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commCode), MASKcodeB8ZS);
    EXPECT_EQ(value<uint32_t>(trigMgr_commB8zsStandard), MASKDS1);
    EXPECT_EQ(value<uint32_t>(trigMgr_commAmiStandard), MASKDS1);
}

TEST_F(TriggerComm, BitRateLimitsAndCustomRate)
{
    // A channel clock: 100 b/s at least.
    ASSERT_EQ(transaction(trigMgr_commSourceType, TRIGdata), 0);
    ASSERT_EQ(transaction(trigMgr_commBitRate, 50.0), 0);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_commBitRate), 100.0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commStandard), TRIGcustom);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_lastCustomBitRate), 100.0);

    // The recovered clock (NRZ only): 2.5 Gb/s at most, and a warning.
    ASSERT_EQ(transaction(trigMgr_commSourceType, TRIGrecovered), 0);
    EXPECT_EQ(errors, std::set<uint32_t>{73});
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_commBitRate), 1e6);
    ASSERT_EQ(transaction(trigMgr_commBitRate, 3e9), 0);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_commBitRate), 2.5e9);

    // A named standard's rate edited: the standard becomes custom.
    ASSERT_EQ(transaction(trigMgr_commStandard, MASKOC3), 0);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_commBitRate), 155.52e6);
    ASSERT_EQ(transaction(trigMgr_commBitRate, 100e6), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commStandard), TRIGcustom);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_lastCustomBitRate), 100e6);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_commBitRate), 100e6);

    // The serial trigger's own limits.
    ASSERT_EQ(transaction(trigMgr_serialClockSource, TRIGrecoveredClock), 0);
    ASSERT_EQ(transaction(trigMgr_serialBitRate, 3e9), 0);
    EXPECT_DOUBLE_EQ(value<double>(trigMgr_serialBitRate), 1.25e9);
    EXPECT_EQ(value<uint32_t>(0x01C0C070u /*trigMgr_serialClockActive*/), DBMSfalse);
}

TEST_F(TriggerComm, LineCodesOfferTheirOwnStandards)
{
    ASSERT_EQ(transaction(trigMgr_commStandard, MASKOC3), 0);
    ASSERT_EQ(transaction(trigMgr_commSourceType, TRIGrecovered), 0);
    dbmsRWEnumListType nrz = enumRecord(trigMgr_commStandard);
    EXPECT_TRUE(nrz.getEnable(MASKOC3));
    EXPECT_FALSE(nrz.getEnable(MASKE1));
    EXPECT_TRUE(enumRecord(trigMgr_commSourceType).getEnable(TRIGrecovered));

    // AMI: its own standard back, its menu, the AMI pulse forms; no recovered clock.
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeAMI), 0);
    ASSERT_EQ(transaction(trigMgr_commStandard, MASKE1), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commCode), MASKcodeAMI);
    dbmsRWEnumListType ami = enumRecord(trigMgr_commStandard);
    EXPECT_TRUE(ami.getEnable(MASKE1));
    EXPECT_TRUE(ami.getEnable(MASKDS3));
    EXPECT_FALSE(ami.getEnable(MASKOC3));
    EXPECT_FALSE(ami.getEnable(MASKE4));
    dbmsRWEnumListType forms = enumRecord(0x019480F0u /*trigMgr_UIcommPulseForm*/);
    EXPECT_EQ(forms.list.enableMask.word[2], 0xDu);
    dbmsRWEnumListType clock = enumRecord(trigMgr_commSourceType);
    EXPECT_EQ(clock.currentValue, TRIGdata);
    EXPECT_FALSE(clock.getEnable(TRIGrecovered));

    // Back to NRZ: its standard and its cached menu, exactly.
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeNRZ), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commStandard), MASKOC3);
    const dbmsRWEnumListType again = enumRecord(trigMgr_commStandard);
    EXPECT_EQ(std::memcmp(&again.list.enableMask, &nrz.list.enableMask, sizeof nrz.list.enableMask), 0);
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeAMI), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commStandard), MASKE1);

    // CMI: its own menu and all four pulse forms.
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeCMI), 0);
    EXPECT_TRUE(enumRecord(trigMgr_commStandard).getEnable(MASKE4));
    EXPECT_FALSE(enumRecord(trigMgr_commStandard).getEnable(MASKE1));
    EXPECT_EQ(enumRecord(0x019480F0u).list.enableMask.word[2], 0xFu);
}

TEST_F(TriggerComm, ManchesterChangesOnlyTheClockRule)
{
    ASSERT_EQ(transaction(trigMgr_commSourceType, TRIGrecovered), 0);
    const dbmsRWEnumListType before = enumRecord(trigMgr_commStandard);
    testing::internal::CaptureStdout();
    ASSERT_EQ(transaction(trigMgr_commCode, MASKcodeManch), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "trigMgrSetStdMasksToMaskGroupCode, MASKcodeManch (10baseT) not supported\n");
    const dbmsRWEnumListType after = enumRecord(trigMgr_commStandard);
    EXPECT_EQ(after.currentValue, before.currentValue);
    EXPECT_EQ(std::memcmp(&after.list.enableMask, &before.list.enableMask, sizeof after.list.enableMask), 0);
    EXPECT_EQ(value<uint32_t>(trigMgr_commSourceType), TRIGdata);
}

TEST_F(TriggerComm, SerialPatternText)
{
    const uint32_t pattern = trigMgr_serialPattern, formatted = trigMgr_serialFormattedPattern;
    ASSERT_EQ(transaction(trigMgr_serialPatternFormat, TRIGhex), 0);
    ASSERT_EQ(transaction(formatted, nstring("1f")), 0);
    EXPECT_EQ(text(pattern), "XXXXXXXXXXXXXXXXXXXXXXXX00011111");
    EXPECT_EQ(text(formatted), "XXXXXX1F");

    ASSERT_EQ(transaction(trigMgr_serialPatternFormat, TRIGbinary), 0);
    ASSERT_EQ(transaction(formatted, nstring("xxxx 0000 xxxx 1x11 0101 1111 0000 1001")), 0);
    EXPECT_EQ(text(pattern), "XXXX0000XXXX1X1101011111" "00001001");
    ASSERT_EQ(transaction(trigMgr_serialPatternFormat, TRIGhex), 0);
    EXPECT_EQ(text(formatted), "X0X?5F09");

    // A character the format does not take, or more than 32 bits: nothing changes.
    ASSERT_EQ(transaction(trigMgr_serialPatternFormat, TRIGbinary), 0);
    transaction(formatted, nstring("0120"));
    transaction(formatted, nstring("000000000000000000000000000000000"));
    ASSERT_EQ(transaction(trigMgr_serialPatternFormat, TRIGhex), 0);
    transaction(formatted, nstring("12G4"));
    EXPECT_EQ(text(pattern), "XXXX0000XXXX1X110101111100001001");
}

// A stored threshold or the serial pattern changed: its user-interface pseudo is
// announced to the clients too, so that their readouts refresh.
TEST_F(TriggerComm, StoredSettingsAnnounceTheirPseudos)
{
    auto announced = [&] {
        std::vector<dbmsParameterChangeNoticeType> list(static_cast<size_t>(changes.getListSize()));
        changes.getEntries(list.data());
        std::set<uint32_t> ids;
        for (const dbmsParameterChangeNoticeType& n : list)
            ids.insert(n.paramId);
        return ids;
    };
    ASSERT_EQ(transaction(trigMgr_commAmiHighThreshold, 0.4f), 0);
    std::set<uint32_t> ids = announced();
    EXPECT_TRUE(ids.count(trigMgr_UIcommAmiUpperThreshold));
    EXPECT_FALSE(ids.count(trigMgr_UIcommAmiLowerThreshold));

    ASSERT_EQ(transaction(trigMgr_serialPatternFormat, TRIGhex), 0);
    EXPECT_TRUE(announced().count(trigMgr_serialFormattedPattern));

    ASSERT_EQ(transaction(trigMgr_commSource, ::WFMch2), 0);
    ids = announced();
    for (uint32_t id : {trigMgr_UIcommAmiUpperThreshold, trigMgr_UIcommAmiLowerThreshold,
                        trigMgr_UIcommMLT3UpperThreshold, trigMgr_UIcommMLT3LowerThreshold,
                        trigMgr_UIserialClockLevel})
        EXPECT_TRUE(ids.count(id)) << std::hex << id;
}
