// The measurement display strings on a small definition of their own (the
// measurement types' display names are its texts), the gating translation, the
// optical filter test and the measurement-rate rules over rate arrays and
// resource tables built here.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mathmeas/compiler/definition_bridge.h"
#include "mathmeas/compiler/meas_rate.h"
#include "mathmeas/compiler/meas_settings.h"
#include "mathmeas/compiler/optical_filter.h"
#include "mathmeas/compiler/resource_table_dump.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "store_test_support.h"

namespace {

// Exercises the text builders for measurements and snapshots, the gating translation, and the
// rules that rewrite a nine-element rate array. The string tests share a fixture that compiles a
// tiny definition, starts a store on it and publishes that store through a global pointer, because
// the builders take no store argument. Calls that may fault run in a task, where 0 means the body
// ended and 1 that it was stopped. The rate tests need no store: they pass a resource table,
// activation states and rates built in memory and compare the whole array afterwards.
constexpr uint32_t kCh1 = 0x00448004u, kCh2 = 0x0044C004u, kCh4 = 0x00454004u, kMath3 = 0x0048C004u,
                   kRef4 = 0x004AC004u, kHistogram = 0x004F0004u;
constexpr uint32_t kRise = 0x0025C084u, kDelay = 0x004EC084u, kPhase = 0x00514084u, kGain = 0x006F0084u,
                   kLongName = 0x0070C084u, kLongestName = 0x00710084u;
constexpr uint32_t kStart = 0x002B4004u, kStartComm = 0x011BC004u;
constexpr uint32_t kOff = 0x00264004u, kMeasAll = 0x001D4004u;

// Entries without text= still have a name to show: the tests expect Rise, Gain, Period and Eye
// Height for them. Two texts differ by one character, 31 against 32, to sit on both sides of the
// accepted name length.
const char* kSource = R"(
database signature=TESTSIG id=MeasStrings version=1.0.0
enum WFMch1 0x00448004
enum WFMch2 0x0044C004
enum WFMch4 0x00454004
enum WFMmath3 0x0048C004
enum WFMref4 0x004AC004
enum MEAShistogram 0x004F0004
enum MEASrise 0x0025C084
enum MEASperiod 0x00250084
enum MEASgain 0x006F0084
enum MEASeyeHeight 0x006E8084
enum Tavishel 0x004EC084 text="Delay"
enum Corbinth 0x00514084 text="Phase"
enum MEASspectralFreq 0x0070C084 text="A name of thirty-one characters"
enum MEASspectralMagnitude 0x00710084 text="A name of thirty-two characters!"
param t_long 0x00004054 long value=1
)";

class MeasStrings : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The compiled definition has to be on disk before dbmsStart.
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(kSource));
        const std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(0, store->dbmsStart(0x14000));
        DbmsInterfaceLibPtr = store.get();
        // The snapshot kind is a global that one test overwrites, so it is kept here and put back
        // in TearDown.
        savedKind = measSnapshotType;
    }
    void TearDown() override
    {
        measSnapshotType = savedKind;
        // The pointer is cleared before the store goes, so nothing can reach a destroyed store
        // through it.
        DbmsInterfaceLibPtr = nullptr;
        storetest::dropStore(store);
    }
    // Cuts by numChars and not at a zero byte, so a stored terminating zero shows up in the
    // compared text.
    static std::string stored(const dbmsNString& s) { return std::string(s.chars, static_cast<size_t>(s.numChars)); }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    uint32_t savedKind = 0;
};

TEST_F(MeasStrings, DisplayStringShowsTheTypesNameAndItsSources)
{
    struct Case {
        uint32_t type, source1, source2;
        std::string text;   // the characters, without the stored zero
    } cases[] = {
        {kDelay, kCh1, kCh2, "Delay(Ch1,Ch2)"},
        {kPhase, kMath3, kRef4, "Phase(M3,R4)"},
        {kGain, kCh2, kCh4, "Gain(Ch2)"},   // its statement takes two, the string one
        {kRise, kHistogram, kCh1, "Rise(Hs)"},
        {kLongName, kRef4, kCh1, "A name of thirty-one characters(R4)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dbmsNString out{};
        ASSERT_EQ(storetest::runInTask([&] { measMgrBuildStringExpr(&out, c.type, c.source1, c.source2); }), 0);
        // The builder counts the terminating zero: Delay(Ch1,Ch2) has 14 characters and gives 15.
        EXPECT_EQ(out.numChars, static_cast<int32_t>(c.text.size()) + 1);
        EXPECT_EQ(stored(out), c.text + std::string(1, '\0'));
    }
    dbmsNString delay{};
    measMgrBuildStringExpr(&delay, kDelay, kCh1, kCh2);
    EXPECT_EQ(delay.numChars, 15);

    char name[MAX_FULL_NAME] = {};
    // Starts true so that the one-source answer for Gain has to be written, and Phase then has to
    // turn it back.
    bool two = true;
    measMgrBuildStringForUI(kGain, name, &two);
    EXPECT_STREQ(name, "Gain");
    EXPECT_FALSE(two);
    measMgrBuildStringForUI(kPhase, name, &two);
    EXPECT_TRUE(two);
}

TEST_F(MeasStrings, ANameTooLongOrMissingAndASourceWithoutAShortNameAreFaults)
{
    // 64 bytes would hold 32 characters and a zero, so the fault comes from the name limit and not
    // from the size of this buffer.
    char name[64] = {};
    bool two = false;
    EXPECT_EQ(storetest::runInTask([&] { measMgrBuildStringForUI(kLongestName, name, &two); }), 1)
        << "32 characters";
    EXPECT_EQ(storetest::runInTask([&] { measMgrBuildStringForUI(0x00228084u, name, &two); }), 1)
        << "not in the definition";
    // A measurement type is no source, so it has no short source name.
    EXPECT_EQ(storetest::runInTask([&] { (void)buildShortSourceForWindows(kRise); }), 1);
    const std::vector<std::pair<uint32_t, std::string>> sources = {
        {0x00448004u, "Ch1"}, {0x00454004u, "Ch4"}, {0x00484004u, "M1"}, {0x006AC004u, "M4"},
        {0x004A0004u, "R1"},  {0x004AC004u, "R4"},  {0x004F0004u, "Hs"},
    };
    for (const auto& [source, text] : sources)
        EXPECT_EQ(buildShortSourceForWindows(source), text);
}

TEST_F(MeasStrings, SnapshotNamesComeFromTheLastSnapshotKindsTable)
{
    // Record 0 tells the tables apart: Eye Height for kStartComm, Period for kStart and also for a
    // kind of 0.
    struct Case {
        uint32_t kind;
        std::string first;
    } cases[] = {{kStartComm, "Eye Height"}, {kStart, "Period"}, {0, "Period"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        measSnapshotType = c.kind;
        dbmsNString out{};
        ASSERT_EQ(storetest::runInTask([&] { measMgrBuildStringForSnapshot(&out, 0); }), 0);
        // Unlike in the display string, numChars leaves out a terminating zero here.
        EXPECT_EQ(stored(out), c.first) << "the characters alone";
        // The first index past the end must fault, and so must 0xFFFFFFFF, which would become -1
        // and pass an upper limit if it were taken as signed.
        EXPECT_EQ(storetest::runInTask([&] { measMgrBuildStringForSnapshot(&out, MEAS_SNAPSHOT_RECORDS); }), 1);
        EXPECT_EQ(storetest::runInTask([&] { measMgrBuildStringForSnapshot(&out, 0xFFFFFFFFu); }), 1);
    }
}

TEST(MeasGating, ZoomGatingNamesTheZoomAndTheOthersLeaveTheIndex)
{
    struct Case {
        uint32_t gating;
        bool zoom;
        int32_t index;
    } cases[] = {
        {0x01704004u, true, 0},   // ZOOM1
        {0x01708004u, true, 1},   {0x0170C004u, true, 2}, {0x01710004u, true, 3},
        {0x00C60004u, true, 0},   // MEASgatingZoom
        {0x00C58004u, false, 7},  // MEASgatingCursor
        {0x00C5C004u, false, 7},  // MEASgatingOff
        {0u, false, 7},           // not set yet: follows no zoom
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gating);
        // No zoom case gives 7, so finding it afterwards proves that the call left the index
        // alone.
        int32_t index = 7;
        EXPECT_EQ(measGatingToBoolAndIdx(c.gating, &index), c.zoom);
        EXPECT_EQ(index, c.index);
    }
}

TEST(OpticalFilter, NoStandardAllowsItSoItNeverRuns)
{
    EXPECT_FALSE(isFilterAllowedOnStd());
    EXPECT_FALSE(isORR_OKnow());
}

// The rate arrays are written as 9 values: element 0 the default.
struct Rates {
    std::vector<uint8_t> cells = std::vector<uint8_t>(FIRST_Row_Size * FIRST_Column_Size, 0);
    dbmsBlock table{static_cast<int32_t>(FIRST_Row_Size * FIRST_Column_Size), nullptr};
    // One state per activation row; math column c has its state at element 4 + c.
    int16_t states[26] = {};
    // The block borrows the buffer of cells, so cells must keep its size while the block is in
    // use.
    Rates() { table.data = cells.data(); }
    // Math column c reads measurement m (rows 12-19).
    void mathReads(int c, int m) { cells[(m + 11) * FIRST_Column_Size + c] = 1; }
};

TEST(MeasRates, AnnotationMovesTheFastRate)
{
    // The newly annotated measurement gets 0.1 and the former one returns to the default in
    // element 0. A rate of 0.0 survives in both roles, and number 0 means no annotation, so
    // element 0 keeps its 0.5.
    struct Case {
        int32_t from, to;
        std::vector<double> before, after;
    } cases[] = {
        {2, 5, {0.5, 1, 0.1, 1, 1, 1, 1, 1, 1}, {0.5, 1, 0.5, 1, 1, 0.1, 1, 1, 1}},
        {2, 5, {0.5, 1, 0.0, 1, 1, 0.0, 1, 1, 1}, {0.5, 1, 0.0, 1, 1, 0.0, 1, 1, 1}},
        {0, 3, {0.5, 1, 1, 1, 1, 1, 1, 1, 1}, {0.5, 1, 1, 0.1, 1, 1, 1, 1, 1}},
        {3, 0, {0.5, 1, 1, 0.1, 1, 1, 1, 1, 1}, {0.5, 1, 1, 0.5, 1, 1, 1, 1, 1}},
        {4, 4, {0.5, 1, 1, 1, 0.1, 1, 1, 1, 1}, {0.5, 1, 1, 1, 0.1, 1, 1, 1, 1}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // The new number is passed first and the old one second, the reverse of the case fields;
        // the array is changed in place, so the case itself is not const.
        measAnnotationChangedMeasRate(c.to, c.from, c.before.data());
        EXPECT_EQ(c.before, c.after);
    }
}

TEST(MeasRates, StatisticsRunEveryMeasurementButTheHistogramsOnEachAcquisition)
{
    Rates r;
    uint32_t sources1[9] = {kCh1, kCh1, kHistogram, kCh2, kCh1, kMath3, kRef4, kCh1, kCh1};
    // Measurement 8 starts at 2.0 to show that statistics overwrite the rate that was there;
    // switching them off later gives the default 0.5, not the old 2.0.
    std::vector<double> rates = {0.5, 0.5, 0.5, 0.1, 0.5, 0.5, 0.5, 0.5, 2.0};
    measStatisticModeChangedMeasRate(kMeasAll, sources1, 3, &r.table, r.states, rates.data());
    // Measurement 2 keeps 0.5 because its first source is the histogram; element 0 is the default
    // and no measurement, so it stays too.
    EXPECT_EQ(rates, (std::vector<double>{0.5, 0, 0.5, 0, 0, 0, 0, 0, 0}));

    // Off: the annotated one at 0.1, the rest at the default; one read by an active
    // math stays at 0.0, one read by a math that is off does not.
    r.states[4 + 1] = 1;
    r.mathReads(1, 6);
    r.mathReads(2, 7);
    measStatisticModeChangedMeasRate(kOff, sources1, 3, &r.table, r.states, rates.data());
    EXPECT_EQ(rates, (std::vector<double>{0.5, 0.5, 0.5, 0.1, 0.5, 0.5, 0.0, 0.5, 0.5}));
}

TEST(MeasRates, AMathSwitchedTakesTheMeasurementsItReads)
{
    struct Case {
        const char* what;
        int16_t newState;
        uint32_t statistics;
        std::vector<double> after;
    } cases[] = {
        {"on", 1, kOff, {0.5, 1, 0, 1, 0, 1, 1, 1, 1}},
        {"off", 0, kOff, {0.5, 1, 0.1, 1, 0.5, 1, 1, 1, 1}},
        {"off with statistics on", 0, kMeasAll, {0.5, 1, 0, 1, 0, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rates r;
        r.mathReads(2, 2);
        r.mathReads(2, 4);
        r.mathReads(0, 8);   // another math's
        // The call expects the states to hold the new value already, as well as getting it as an
        // argument.
        r.states[4 + 2] = c.newState;
        std::vector<double> rates = {0.5, 1, 1, 1, 1, 1, 1, 1, 1};
        // A math that goes off was on before, so the two measurements it reads start at 0.0.
        // Measurement 2 is the annotated one and returns to 0.1, measurement 4 to the default 0.5.
        if (c.newState == 0)
            rates[2] = rates[4] = 0.0;
        measMathStateChangedMeasRate(2, c.newState, c.statistics, 2, &r.table, r.states, rates.data());
        EXPECT_EQ(rates, c.after);
    }
    // Another active math that reads the measurement keeps it on every acquisition.
    Rates r;
    r.mathReads(2, 4);
    r.mathReads(3, 4);
    r.states[4 + 3] = 1;
    std::vector<double> rates = {0.5, 1, 1, 1, 0, 1, 1, 1, 1};
    measMathStateChangedMeasRate(2, 0, kOff, 0, &r.table, r.states, rates.data());
    EXPECT_EQ(rates[4], 0.0);
    // With column 3 active the offered 0.7 is ignored; once that math is off it is taken.
    measInActiveMathMeasRate(4, 0, &r.table, r.states, rates.data(), 0.7);
    EXPECT_EQ(rates[4], 0.0);
    r.states[4 + 3] = 0;
    measInActiveMathMeasRate(4, 0, &r.table, r.states, rates.data(), 0.7);
    EXPECT_EQ(rates[4], 0.7);
    // The annotated measurement gets 0.1 whatever rate is offered.
    measInActiveMathMeasRate(4, 4, &r.table, r.states, rates.data(), 0.7);
    EXPECT_EQ(rates[4], 0.1);
}

}  // namespace
