// The time-interpolator constants of bank 5: writes by id clip to each constant's
// limits at its own width, queries copy that width, and the bank's save and restore
// move all 32 constants together.
#include "diagnostics/cal_ti_consts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "diagnostics/cal_const_store.h"
#include "cal_store_test_root.h"
#include "diagnostics/cal_statuses.h"
#include "run_in_task.h"

namespace {

class CalTiConsts : public ::testing::Test {
protected:
    void SetUp() override { root = useFreshCalStoreRoot("ccti"); }
    void TearDown() override
    {
        useFreshCalStoreRoot("ccti");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

TEST_F(CalTiConsts, TheMainEquivalentTimeSetStartsAtItsDefaultsUnderItsKnownIds)
{
    const TiCalEntry& e = cc_acqTICons[0][0];
    EXPECT_EQ(800, e.fullScale);
    EXPECT_EQ(170, e.zeroOffset);
    EXPECT_EQ(1750, e.slowRamp);
    EXPECT_EQ(32767, e.gain);
    EXPECT_EQ(970.0f, e.maxAvg);
    EXPECT_EQ(970, e.maxSeen);
    EXPECT_EQ(170.0f, e.minAvg);
    EXPECT_EQ(170, e.minSeen);
    int32_t range = 0, scale = 0;
    int16_t offset = 0;
    uint16_t dac = 0;
    EXPECT_EQ(0, cc_query(&range, CC_ACQTI_MAIN_ET_RANGE));
    EXPECT_EQ(0, cc_query(&scale, CC_ACQTI_MAIN_ET_SCALE));
    EXPECT_EQ(0, cc_query(&offset, CC_ACQTI_MAIN_ET_OFFSET));
    EXPECT_EQ(0, cc_query(&dac, CC_ACQTI_MAIN_ET_DAC));
    EXPECT_EQ(800, range);
    EXPECT_EQ(32767, scale);
    EXPECT_EQ(170, offset);
    EXPECT_EQ(1750, dac);
    EXPECT_STREQ("CC_ACQTI_MAIN_ET_DAC", cc_tiName(CC_ACQTI_MAIN_ET_DAC));
    EXPECT_STREQ("CC_ACQTI_DLY_ZVH_MN", cc_tiName(cc_tiId(CC_TI_DLY_ZVH, CC_TI_MN)));

    // 32 constants, 32 ids.
    std::set<int32_t> ids;
    for (int32_t s = 0; s < CC_TI_SETS; ++s)
        for (int32_t f = 0; f < CC_TI_FIELDS; ++f)
            ids.insert(cc_tiId(s, f));
    EXPECT_EQ(32u, ids.size());
}

TEST_F(CalTiConsts, WritesByIdClipToTheLimitsAtTheConstantsOwnWidth)
{
    fwtest::LogCapture log;
    struct Case {
        int32_t set, field;
        double value;
        int32_t result;
        double stored;
    };
    const Case cases[] = {
        {CC_TI_MAIN_ET, CC_TI_RANGE, 820, 1, 820},      {CC_TI_MAIN_ET, CC_TI_RANGE, 1000, 0, 900},
        {CC_TI_DLY_ET, CC_TI_SCALE, 70000, 0, 65534},   {CC_TI_DLY_ET, CC_TI_OFFSET, 5, 0, 10},
        {CC_TI_MAIN_ET, CC_TI_DAC, 4000, 1, 4000},      {CC_TI_MAIN_ZVH, CC_TI_RANGE, 160, 1, 160},
        {CC_TI_DLY_ZVH, CC_TI_MX, 311.5, 1, 311.5},     {CC_TI_MAIN_ET, CC_TI_MN, 400, 0, 370},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(cc_tiName(cc_tiId(c.set, c.field)));
        const int32_t id = cc_tiId(c.set, c.field);
        union {
            int32_t l;
            int16_t s;
            uint16_t u;
            float f;
        } in{}, out{};
        double got = 0;
        switch (c.field) {
        case CC_TI_RANGE:
        case CC_TI_SCALE: in.l = static_cast<int32_t>(c.value); break;
        case CC_TI_OFFSET: in.s = static_cast<int16_t>(c.value); break;
        case CC_TI_MX:
        case CC_TI_MN: in.f = static_cast<float>(c.value); break;
        default: in.u = static_cast<uint16_t>(c.value); break;
        }
        EXPECT_EQ(c.result, cc_atIdPut(id, &in));
        out.l = 0x7E7E7E7E;
        ASSERT_EQ(0, cc_query(&out, id));
        switch (c.field) {
        case CC_TI_RANGE:
        case CC_TI_SCALE: got = out.l; break;
        case CC_TI_OFFSET: got = out.s; EXPECT_EQ(0x7E7E, static_cast<uint16_t>(out.l >> 16)); break;
        case CC_TI_MX:
        case CC_TI_MN: got = out.f; break;
        default: got = out.u; EXPECT_EQ(0x7E7E, static_cast<uint16_t>(out.l >> 16)); break;
        }
        EXPECT_EQ(c.stored, got);
    }
    EXPECT_EQ(1, log.count("cc_loadV: CC_ACQTI_MAIN_ET_RANGE was 1000; clipped"));
    EXPECT_EQ(1, log.count("cc_loadV: CC_ACQTI_DLY_ET_SCALE was 70000; clipped"));

    int32_t v = 1;
    EXPECT_EQ(0, cc_atIdPut(2000, &v));
    EXPECT_EQ(-1, cc_query(&v, 2000));
    EXPECT_EQ(1, v);
}

TEST_F(CalTiConsts, BankFiveSavesAndRestoresEveryConstantTogether)
{
    const uint32_t saves = cc_bankSaves(CC_TI_BANK);
    cc_acqTICons[0][1].gain = 30000;
    cc_acqTICons[1][0].slowRamp = 560;
    cc_acqTICons[1][1].minAvg = 151.0f;
    EXPECT_EQ(0, cc_saveIDBank(CC_TI_BANK));
    EXPECT_EQ(saves + 1, cc_bankSaves(CC_TI_BANK));

    cc_acqTICons[0][1].gain = 1;
    cc_acqTICons[1][0].slowRamp = 2;
    cc_acqTICons[1][1].minAvg = 3.0f;
    cc_acqTICons[0][0].fullScale = 750;
    cc_acqTICons[1][1].sampleCount = 99;   // tracking state: not a constant of the bank
    EXPECT_EQ(0, cc_restoreIDBank(CC_TI_BANK));
    EXPECT_EQ(30000, cc_acqTICons[0][1].gain);
    EXPECT_EQ(560, cc_acqTICons[1][0].slowRamp);
    EXPECT_EQ(151.0f, cc_acqTICons[1][1].minAvg);
    EXPECT_EQ(800, cc_acqTICons[0][0].fullScale);
    EXPECT_EQ(99, cc_acqTICons[1][1].sampleCount);
}

TEST_F(CalTiConsts, TheStoresNamesReachTheSameConstants)
{
    EXPECT_EQ(1, cc_setLong("CC_ACQTI_MAIN_ET_RANGE", 810));
    EXPECT_EQ(810, cc_acqTICons[0][0].fullScale);
    EXPECT_EQ(0, cc_setLong("CC_ACQTI_MAIN_ET_RANGE", 1000));
    EXPECT_EQ(900, cc_acqTICons[0][0].fullScale);
    cc_acqTICons[1][1].slowRamp = 612;
    uint16_t dac = 0;
    EXPECT_EQ(1, cc_getUWord("CC_ACQTI_DLY_ZVH_DAC", &dac));
    EXPECT_EQ(612, dac);
    int32_t wrongType = 5;
    EXPECT_EQ(0, cc_getLong("CC_ACQTI_DLY_ZVH_DAC", &wrongType));
    EXPECT_EQ(5, wrongType);
    EXPECT_EQ(0, cc_setUWord("CC_ACQTI_MAIN_ET_SCALE", 1));
    EXPECT_EQ(32767, cc_acqTICons[0][0].gain);
    EXPECT_EQ(CC_TYPE_WORD, cc_typeByString("CC_ACQTI_DLY_ET_OFFSET"));
    EXPECT_EQ(4, cc_getSizeByString("CC_ACQTI_MAIN_ZVH_MX"));
    EXPECT_EQ(2, cc_getSizeByString("CC_ACQTI_MAIN_ZVH_MIN"));
    cc_toFactory();
    EXPECT_EQ(800, cc_acqTICons[0][0].fullScale);
}

}  // namespace
