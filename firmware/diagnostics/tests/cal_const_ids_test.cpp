// The calibration-constant ids: counts per bank and type, the names at telling ids,
// banks of ids at the edges, sizes, the bank-id map and the checksum.
#include "diagnostics/cal_const_ids.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "diagnostics/cal_const_store.h"
#include "run_in_task.h"

// Checks the id numbering as one running sum over the banks: a bank's first id is the count of all
// constants in the banks before it. Adding or removing one constant therefore shifts the ids of
// every later bank.
TEST(CalConstIds, EveryBankHoldsItsCountsOfEachType)
{
    // unsigned 16 / signed 16 / 32-bit / float / block
    const int32_t counts[CC_BANKS][CC_TYPE_COUNT] = {
        {0, 0, 0, 0, 1},   {0, 0, 0, 0, 1},  {0, 0, 0, 0, 1},   {0, 0, 0, 0, 1},   {59, 1, 0, 39, 0},
        {0, 0, 0, 0, 1},   {0, 0, 0, 0, 1},  {0, 0, 0, 0, 1},   {0, 0, 0, 0, 1},   {0, 0, 0, 72, 0},
        {152, 0, 2, 51, 0}, {152, 0, 2, 50, 0}, {1, 1, 1, 0, 1}, {152, 0, 2, 52, 0}, {152, 0, 2, 51, 0},
        {0, 0, 5, 2, 0},   {12, 4, 8, 12, 0}, {1, 0, 12, 3, 0},
    };
    // The last id of each bank, kept apart from the counts so that the two tables check each
    // other. Bank 4 starts at id 4 and holds 59 + 1 + 39 = 99 constants, so it ends at 102.
    const int32_t highest[CC_BANKS] = {0, 1, 2, 3, 102, 103, 104, 105, 106, 178, 383, 587, 591, 797, 1002, 1009, 1045, 1061};
    int32_t total = 0;
    for (int32_t b = 0; b < CC_BANKS; ++b) {
        int32_t inBank = 0;
        // Types are numbered from 1, while the columns of the table start at 0.
        for (int32_t t = 1; t <= CC_TYPE_COUNT; ++t) {
            EXPECT_EQ(counts[b][t - 1], cc_bankTypeCount(b, t)) << "bank " << b << " type " << t;
            inBank += counts[b][t - 1];
        }
        // This must come before the bank's own count is added, while the total still covers just
        // the banks below it.
        EXPECT_EQ(total, cc_bankFirstId(b)) << b;
        total += inBank;
        EXPECT_EQ(highest[b], total - 1) << b;
        // Both ends of the bank are looked up, since an off-by-one in the range search shows there
        // first.
        EXPECT_EQ(b, cc_getBank(total - 1));
        EXPECT_EQ(b, cc_getBank(cc_bankFirstId(b)));
    }
    EXPECT_EQ(CC_CONSTANT_COUNT, total);

    std::set<std::string> names;
    for (int32_t id = 0; id < CC_CONSTANT_COUNT; ++id) {
        // Fatal on purpose: the next line builds a std::string from the pointer, which is
        // undefined for null.
        ASSERT_NE(nullptr, cc_nameOf(id));
        names.insert(cc_nameOf(id));
        // The lookup has to return this very id. If two ids shared a name, one of them would fail
        // here.
        EXPECT_EQ(id, cc_idForString(cc_nameOf(id)));
    }
    EXPECT_EQ(size_t(CC_CONSTANT_COUNT), names.size()) << "names are unique";
}

// Ids the calibrations already use by number, and names at the ends of each
// expanded list: a wrong order of the lists moves them.
TEST(CalConstIds, TellingNamesSitAtTheirIds)
{
    // Within a bank the ids run by type: unsigned 16-bit, signed 16-bit, 32-bit, float, block. In
    // bank 16, which starts at 1010, the 12 unsigned values put the first signed one at 1022, and
    // 4 signed ones put the first 32-bit one at 1026.
    const struct {
        int32_t id;
        const char* name;
        int32_t type;
    } rows[] = {
        {0, "CC_PROBESLOT0", CC_TYPE_BLOCK},
        {4, "CC_ACQ_A2D1_HFTRIM_4WAY", CC_TYPE_UWORD},
        {7, "CC_ACQ_A2D2_HFTRIM_OTHER", CC_TYPE_UWORD},
        {8, "CC_VERT_HFCAL_1mV_CH1", CC_TYPE_UWORD},
        {9, "CC_VERT_HFCAL_1mV_CH2", CC_TYPE_UWORD},
        {59, "CC_VERT_HFCAL_5V_CH4", CC_TYPE_UWORD},
        {60, "CC_CVRCALSTAT", CC_TYPE_UWORD},
        {62, "CC_PULSECALSTAT", CC_TYPE_UWORD},
        {63, "CC_VERT_HFCAL_TEMP", CC_TYPE_WORD},
        {64, "CC_CVR_100mVFULLSCALE", CC_TYPE_FLOAT},
        {68, "CC_TRIGabsGlitchFilterSkew", CC_TYPE_FLOAT},
        {72, "CC_TRIGtimer1CountOffsetSlow", CC_TYPE_FLOAT},
        {86, "CC_TRIGextlClockToDataDelay", CC_TYPE_FLOAT},
        {102, "CC_ACQSKEW_CH24_CH4", CC_TYPE_FLOAT},
        {103, "CC_PROBESLOT4", CC_TYPE_BLOCK},
        {107, "CC_TRIGalpha1dcGain", CC_TYPE_FLOAT},
        {116, "CC_TRIGtrigLineOffset", CC_TYPE_FLOAT},
        {119, "CC_TRIGalpha1dcOffset", CC_TYPE_FLOAT},
        {178, "CC_TRIGhystDeltaCurOffset", CC_TYPE_FLOAT},
        {179, "CC_ACQILV_1WAY_ATOD1A", CC_TYPE_UWORD},
        {181, "CC_ACQILV_2WAYCH12_ATOD1A", CC_TYPE_UWORD},
        {229, "CC_ACQADG_1WAY_ATOD1A", CC_TYPE_UWORD},
        {331, "CC_VERT_VP100MVDAC_CH1", CC_TYPE_LONG},
        {333, "CC_VERT_ATTENGAIN_100X_CH1", CC_TYPE_FLOAT},
        {379, "CC_VERT_MINUS100MV_CH1", CC_TYPE_FLOAT},
        {380, "CC_ACQSKEW_CH1_SPC", CC_TYPE_FLOAT},
        {383, "CC_ACQSKEW_CH14_CH1_SPC", CC_TYPE_FLOAT},
        {588, "CC_SPCSTAT", CC_TYPE_UWORD},
        {591, "CC_PROBECATALOG", CC_TYPE_BLOCK},
        {797, "CC_ACQSKEW_CH24_CH2_SPC", CC_TYPE_FLOAT},
        {1003, "CC_ACQ_PHSDEBUGCONST", CC_TYPE_LONG},
        {1007, "CC_PhsCalCenterSkew", CC_TYPE_LONG},
        {1010, "CC_ACQTI_MAIN_ET_DAC", CC_TYPE_UWORD},
        {1022, "CC_ACQTI_MAIN_ET_OFFSET", CC_TYPE_WORD},
        {1026, "CC_ACQTI_MAIN_ET_RANGE", CC_TYPE_LONG},
        {1027, "CC_ACQTI_MAIN_ET_SCALE", CC_TYPE_LONG},
        {1036, "CC_ACQTI_MAIN_ET_TC", CC_TYPE_FLOAT},
        {1046, "CC_SERVICEBANK2CALSTAT", CC_TYPE_UWORD},
        {1058, "CC_FACTORYCALDATE", CC_TYPE_LONG},
        {1060, "CC_TRIGtrigAuxGain", CC_TYPE_FLOAT},
        {1061, "CC_TRIGtrigAuxOffset", CC_TYPE_FLOAT},
    };
    for (const auto& r : rows) {
        EXPECT_STREQ(r.name, cc_nameOf(r.id)) << r.id;
        EXPECT_EQ(r.type, cc_type(r.id)) << r.id;
        EXPECT_EQ(1, cc_isValidConstant(r.name, r.type)) << r.name;
        // A known name with the wrong type must be refused. Float is the wrong type for each row
        // except the float rows, which are tried as 32-bit.
        EXPECT_EQ(0, cc_isValidConstant(r.name, r.type == CC_TYPE_FLOAT ? CC_TYPE_LONG : CC_TYPE_FLOAT)) << r.name;
    }
    // The balance tables of a channel bank follow its 50 interleave trims and 50 gains.
    EXPECT_STREQ("CC_ACQADB_1WAY_ATOD1A", cc_nameOf(279));
    EXPECT_STREQ("CC_VERT_NORMINVBAL_CH1", cc_nameOf(329));
    // Bank 13 starts at 592, and its 152 + 2 integer constants put the first float at 746. This is
    // float 47 counted from 0, the same place as CC_ACQSKEW_CH1_SPC at 380 in bank 10, whose
    // floats start at 333.
    EXPECT_STREQ("CC_ACQSKEW_CH3_SPC", cc_nameOf(793));
    EXPECT_EQ(-1, cc_idForString("CC_NO_SUCH_CONSTANT"));
    EXPECT_EQ(-1, cc_idForString(nullptr));
}

TEST(CalConstIds, IdsOutsideTheTableAreLoggedNotAsserted)
{
    // The capture has to exist before the first lookup, because the counts below include the
    // messages from the loop.
    fwtest::LogCapture log;
    const struct {
        int32_t id;
        int32_t bank;
    } rows[] = {{0, 0}, {102, 4}, {103, 5}, {1061, 17}, {1062, -1}, {-1, -1}};
    for (const auto& r : rows)
        EXPECT_EQ(r.bank, cc_getBank(r.id)) << r.id;
    EXPECT_EQ(0, cc_type(1062));
    EXPECT_EQ(0, cc_getSize(1062));
    // The message prints the id in hexadecimal: 1062 is 0x426. The lookup of -1 does not add to
    // this count, as its text differs.
    EXPECT_EQ(1, log.count("cc_getBank: cc_id (426) out of range"));
    EXPECT_EQ(1, log.count("cc_type: cc_id (426) out of range"));
    EXPECT_EQ(1, log.count("cc_getSize(1062): bad type"));
}

TEST(CalConstIds, SizesOfConstantsAndBanks)
{
    EXPECT_EQ(236, cc_getSize(0));
    EXPECT_EQ(256, cc_getSize(591));
    EXPECT_EQ(2, cc_getSize(60));
    EXPECT_EQ(2, cc_getSize(63));
    EXPECT_EQ(4, cc_getSize(331));
    EXPECT_EQ(4, cc_getSize(64));
    // Bank sizes hold the constants alone, without tag or checksum. Bank 10 has 152 * 2 + 2 * 4 +
    // 51 * 4 = 516 bytes, and bank 12 has 2 + 2 + 4 + 256 = 264.
    const struct {
        int32_t bank;
        int32_t bytes;
    } rows[] = {{0, 236}, {4, 276}, {9, 288}, {10, 516}, {11, 512}, {12, 264}, {15, 28}, {16, 112}, {17, 62}};
    for (const auto& r : rows)
        EXPECT_EQ(r.bytes, cc_sizeBank(r.bank)) << r.bank;
}

TEST(CalConstIds, BankIdsMapToTheirBanks)
{
    // Indexed by bank id, giving the bank number. The order is not monotonic: ids 1 and 2 map to
    // banks 13 and 11, so an id must not be used as a bank number.
    const int32_t bankOfId[CC_BANKS] = {10, 13, 11, 14, 4, 16, 15, 17, 0, 1, 2, 3, 5, 6, 7, 8, 12, 9};
    std::set<int32_t> seen;
    for (int32_t id = 0; id < CC_BANKS; ++id) {
        EXPECT_EQ(bankOfId[id], cc_bankOfId(id));
        seen.insert(cc_bankOfId(id));
    }
    // As many distinct banks as ids means that no two ids share a bank.
    EXPECT_EQ(size_t(CC_BANKS), seen.size());
    for (int32_t b = 0; b < CC_BANKS; ++b)
        EXPECT_EQ(b == 4 || b == 17, isExtBank(b)) << b;
}

// The checksum's shift with feedback, worked by hand: 0x80000001 shifted gives
// 0x00000002 ^ 0x04C11DB7 = 0x04C11DB5, then the byte 0x0F.
TEST(CalConstIds, ChecksumShiftsWithFeedbackThenAddsEachByte)
{
    const uint8_t one = 0x0F;
    // The register moves one bit per byte, not eight, and the byte is xored in after the feedback:
    // 0xB5 ^ 0x0F = 0xBA in the low byte.
    EXPECT_EQ(0x04C11DBAu, cc_chksum(0x80000001u, &one, 1));
    const uint8_t two[] = {0x01, 0x02};
    // 0x42 -> 0x84 ^ 1 = 0x85 -> 0x10A ^ 2 = 0x108
    EXPECT_EQ(0x108u, cc_chksum(0x42, two, 2));
    // With length 0 the starting value comes back unchanged.
    EXPECT_EQ(0x42u, cc_chksum(0x42, two, 0));
}
