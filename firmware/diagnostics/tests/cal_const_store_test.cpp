// The calibration-constant store by name: typed reads and writes, clipping to the
// limits, names of another type or none, blocks copied whole, and the commit's
// date stamp.
#include "diagnostics/cal_const_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <vector>

#include "cal_store_test_root.h"
#include "run_in_task.h"

namespace {

class CalConstStore : public ::testing::Test {
protected:
    void SetUp() override { root = useFreshCalStoreRoot("ccstore"); }
    void TearDown() override
    {
        useFreshCalStoreRoot("ccstore");
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root;
};

}  // namespace

TEST_F(CalConstStore, ReadsFactoryValuesOfEveryType)
{
    uint16_t uword = 0;
    EXPECT_EQ(1, cc_getUWord("CC_CVRCALSTAT", &uword));
    EXPECT_EQ(1, uword);
    EXPECT_EQ(1, cc_getUWord("CC_ACQADG_1WAY_ATOD1A", &uword));
    EXPECT_EQ(3072, uword);
    int16_t word = 0;
    EXPECT_EQ(1, cc_getWord("CC_SPCTEMP", &word));
    EXPECT_EQ(20, word);
    int32_t longValue = 0;
    EXPECT_EQ(1, cc_getLong("CC_VERT_VP100MVDAC_CH1", &longValue));
    EXPECT_EQ(151126016, longValue);
    float floatValue = 0;
    EXPECT_EQ(1, cc_getFloat("CC_CVR_100mVFULLSCALE", &floatValue));
    EXPECT_FLOAT_EQ(0.1f, floatValue);

    EXPECT_EQ(2, cc_getSizeByString("CC_CVRCALSTAT"));
    EXPECT_EQ(2, cc_getSizeByString("CC_SPCTEMP"));
    EXPECT_EQ(4, cc_getSizeByString("CC_SPCDATE"));
    EXPECT_EQ(4, cc_getSizeByString("CC_ACQSKEW_CH1"));
    EXPECT_EQ(256, cc_getSizeByString("CC_PROBECATALOG"));
    EXPECT_EQ(236, cc_getSizeByString("CC_PROBESLOT0"));
    EXPECT_EQ(0, cc_getSizeByString("CC_NO_SUCH_CONSTANT"));
}

// Within the limits a value is stored as given (1); outside it the nearer limit
// is stored, the clip logged with the requested value, and the result is 0.
TEST_F(CalConstStore, SetsClipToTheLimitsAndSayTheyDid)
{
    fwtest::LogCapture log;
    EXPECT_EQ(1, cc_setUWord("CC_CVRCALSTAT", 2));
    EXPECT_EQ(0, cc_setUWord("CC_CVRCALSTAT", 7));
    uint16_t status = 0;
    cc_getUWord("CC_CVRCALSTAT", &status);
    EXPECT_EQ(3, status);
    EXPECT_EQ(1, log.count("cc_loadV: CC_CVRCALSTAT was 7; clipped"));

    EXPECT_EQ(0, cc_setWord("CC_SPCTEMP", -80));
    int16_t temp = 0;
    cc_getWord("CC_SPCTEMP", &temp);
    EXPECT_EQ(-50, temp);

    EXPECT_EQ(0, cc_setLong("CC_ACQTI_MAIN_ET_RANGE", 1000));
    int32_t range = 0;
    cc_getLong("CC_ACQTI_MAIN_ET_RANGE", &range);
    EXPECT_EQ(900, range);

    EXPECT_EQ(1, cc_setFloat("CC_ACQSKEW_CH2", -1.5e-9f));
    EXPECT_EQ(0, cc_setFloat("CC_ACQSKEW_CH3", 3e-9f));
    float skew2 = 0, skew3 = 0;
    cc_getFloat("CC_ACQSKEW_CH2", &skew2);
    cc_getFloat("CC_ACQSKEW_CH3", &skew3);
    EXPECT_FLOAT_EQ(-1.5e-9f, skew2);
    EXPECT_FLOAT_EQ(2e-9f, skew3);
    EXPECT_EQ(1, log.count("cc_loadV: CC_ACQSKEW_CH3 was 3e-09; clipped"));
}

// The trigger comparators' dc gains take 0.0036 to 0.0684 of full scale a division;
// a calibration that measures more or less is clipped, and so fails.
TEST_F(CalConstStore, ComparatorDcGainsAreHeldToTheirLimits)
{
    for (const char* name : {"CC_TRIGalpha1dcGain", "CC_TRIGalpha2dcGain", "CC_TRIGbeta1dcGain", "CC_TRIGbeta2dcGain",
                             "CC_TRIGgamma3dcGain", "CC_TRIGgamma4dcGain", "CC_TRIGdelta3dcGain",
                             "CC_TRIGdelta4dcGain"}) {
        SCOPED_TRACE(name);
        float gain = 0;
        EXPECT_EQ(1, cc_setFloat(name, 0.0684f));
        EXPECT_EQ(1, cc_setFloat(name, 0.0036f));
        EXPECT_EQ(0, cc_setFloat(name, 0.0690f));
        cc_getFloat(name, &gain);
        EXPECT_FLOAT_EQ(0.0684f, gain);
        EXPECT_EQ(0, cc_setFloat(name, 0.0030f));
        cc_getFloat(name, &gain);
        EXPECT_FLOAT_EQ(0.0036f, gain);
    }
}

// An unknown name and a name of another type both fail and touch nothing; only
// the unknown name is logged.
TEST_F(CalConstStore, UnknownNamesAndOtherTypesFailWithoutStoring)
{
    fwtest::LogCapture log;
    float f = 42.0f;
    EXPECT_EQ(0, cc_getFloat("CC_NO_SUCH_CONSTANT", &f));
    EXPECT_EQ(42.0f, f);
    EXPECT_EQ(1, log.count("cc_atString: no cal constant named CC_NO_SUCH_CONSTANT"));
    EXPECT_EQ(0, cc_setLong("CC_NO_SUCH_CONSTANT", 1));
    EXPECT_EQ(1, log.count("cc_atStringPut: no cal constant named CC_NO_SUCH_CONSTANT"));

    EXPECT_EQ(0, cc_setFloat("CC_CVRCALSTAT", 2.0f));
    EXPECT_EQ(0, cc_getFloat("CC_CVRCALSTAT", &f));
    EXPECT_EQ(0, cc_getLong("CC_CVR_100mVFULLSCALE", nullptr));
    int16_t w = 7;
    EXPECT_EQ(0, cc_getWord("CC_CVRCALSTAT", &w));   // unsigned, not signed
    EXPECT_EQ(7, w);
    uint8_t buffer[8] = {};
    EXPECT_EQ(0, cc_getBlock("CC_SPCDATE", buffer));
    EXPECT_EQ(0, cc_setBlock("CC_NO_SUCH_CONSTANT", buffer));
    uint16_t status = 0;
    cc_getUWord("CC_CVRCALSTAT", &status);
    EXPECT_EQ(1, status);
    EXPECT_EQ(0, log.count("CC_CVRCALSTAT"));
}

// A block is copied whole both ways; the neighbouring blocks keep their bytes.
TEST_F(CalConstStore, BlocksAreCopiedWhole)
{
    std::vector<uint8_t> slot(236);
    for (size_t i = 0; i < slot.size(); ++i)
        slot[i] = static_cast<uint8_t>(i + 1);
    EXPECT_EQ(1, cc_setBlock("CC_PROBESLOT0", slot.data()));

    std::vector<uint8_t> back(300, 0xEE);
    EXPECT_EQ(1, cc_getBlock("CC_PROBESLOT0", back.data()));
    EXPECT_TRUE(std::equal(slot.begin(), slot.end(), back.begin()));
    EXPECT_EQ(0xEE, back[236]) << "no byte past the block";

    std::vector<uint8_t> catalog(256, 0xEE);
    EXPECT_EQ(1, cc_getBlock("CC_PROBECATALOG", catalog.data()));
    EXPECT_EQ(std::vector<uint8_t>(256, 0), catalog);

    cc_toFactory();
    EXPECT_EQ(1, cc_getBlock("CC_PROBESLOT0", back.data()));
    EXPECT_EQ(0, back[0]);
    EXPECT_EQ(0, back[235]);
}

TEST_F(CalConstStore, ExtendedCommitStampsTheFactoryCalibrationDate)
{
    const int32_t before = static_cast<int32_t>(std::time(nullptr));
    EXPECT_EQ(0, cc_extendedCommit());
    int32_t date = 0;
    ASSERT_EQ(1, cc_getLong("CC_FACTORYCALDATE", &date));
    EXPECT_GE(date, before);
    EXPECT_LE(date, static_cast<int32_t>(std::time(nullptr)));
}
