// Knob steps and list-index sets: step sizes of numbers (coarse factor, decade
// steps, stepping off zero, landing on zero), enumeration steps over the enabled
// positions with wrap-around, list steps from entry to entry and by interval
// resolution, and the refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_relative_set.h"
#include "store_test_support.h"

namespace {

constexpr uint32_t id(uint32_t key, uint32_t type) { return (key << 14) | (type << 2); }

constexpr uint32_t kA = id(1, 1), kB = id(2, 1), kC = id(3, 1), kD = id(4, 1), kE = id(5, 1),
                   kF = id(6, 1), kStray = id(7, 1);

constexpr uint32_t kL1000 = id(1, 21);
constexpr uint32_t kL50 = id(2, 21);
constexpr uint32_t kLMega = id(3, 21);
constexpr uint32_t kLFull = id(4, 21);     // whole range, resolution 0
constexpr uint32_t kShort = id(5, 20);
constexpr uint32_t kLLong = id(6, 22);
constexpr uint32_t kFloatZero = id(7, 23); // -1..1, resolution 0
constexpr uint32_t kFloatNarrow = id(8, 23);
constexpr uint32_t kDouble = id(9, 24);
constexpr uint32_t kEnum = id(10, 28);     // A..E, gray bit of D clear
constexpr uint32_t kEnumHoles = id(11, 28);
constexpr uint32_t kPerInterval = id(12, 29);
constexpr uint32_t kDecades = id(13, 29);
constexpr uint32_t kPartRange = id(14, 29);
constexpr uint32_t kFloatList = id(15, 30);
constexpr uint32_t kSnapFloats = id(16, 30);
constexpr uint32_t kPseudoLong = id(17, 21);
constexpr uint32_t kPseudoEnum = id(18, 28);
constexpr uint32_t kText = id(19, 26);
constexpr uint32_t kBytes = id(20, 27);
constexpr uint32_t kGroup = id(21, 25);
constexpr uint32_t kPseudoText = id(22, 26);
constexpr uint32_t kSixEnum = id(23, 28);
constexpr uint32_t kDoubleNeg = id(24, 24);
constexpr uint32_t kL50At500 = id(25, 21);
constexpr uint32_t kL60 = id(26, 21);

const char* kSource =
    "enum A 0x00004004\n"
    "enum B 0x00008004\n"
    "enum C 0x0000C004\n"
    "enum D 0x00010004\n"
    "enum E 0x00014004\n"
    "enum F 0x00018004\n"
    "enum STRAY 0x0001C004\n"
    "param k_l1000 0x00004054 long min=0 max=1000 res=1 value=500\n"
    "param k_l50 0x00008054 long min=0 max=50 res=1 value=0\n"
    "param k_lmega 0x0000C054 long min=0 max=1000000 res=1 value=0\n"
    "param k_lfull 0x00010054 long value=0\n"
    "param k_short 0x00014050 short min=-100 max=100 res=2 value=0\n"
    "param k_llong 0x00018058 longlong min=0 max=1000 res=1 value=0\n"
    "param k_fzero 0x0001C05C float min=-1 max=1 value=0\n"
    "param k_fnarrow 0x0002005C float min=0 max=10 res=0.5 value=1\n"
    "param k_double 0x00024060 double min=-10 max=10 res=0.001 value=0.0005\n"
    "param k_enum 0x00028070 enum list=A,B,C,D,E value=C gray=A,B,C,E\n"
    "param k_holes 0x0002C070 enum list=A,B,C,D,E value=A disable=B,E\n"
    "param k_perint 0x00030074 longlist list=1,2,5,10 reslist=0,1,1,5 value=2\n"
    "param k_decades 0x00034074 longlist list=0,10,100 reslist=0,1,10 value=8\n"
    "param k_part 0x00038074 longlist list=0,10,100,1000,5000,9000 from=2 to=5 reslist=0,1,1,1,1,1"
    " value=100\n"
    "param k_flist 0x0003C078 floatlist list=1,2,5,10 reslist=0,1,1,1 value=2\n"
    "param k_fsnap 0x00040078 floatlist list=1,2,5,10 reslist=-1 value=2\n"
    "param k_plong 0x00044054 long min=0 max=100 res=1 value=7 attr=0x10000000\n"
    "param k_penum 0x00048070 enum list=A,B,C value=A attr=0x10000000\n"
    "param k_text 0x0004C068 string value=\"abc\" maxlen=8\n"
    "param k_bytes 0x0005006C block value=0102 maxlen=4\n"
    "param k_group 0x00054064 aggregate members=k_l50,k_short\n"
    "param k_ptext 0x00058068 string maxlen=8 attr=0x10000000\n"
    "param k_six 0x0005C070 enum list=A,B,C,D,E,F value=B disable=D\n"
    "param k_dneg 0x00060060 double min=-10 max=10 res=0.001 value=-0.0005\n"
    "param k_l500 0x00064054 long min=480 max=530 res=1 value=500\n"
    "param k_l60 0x00068054 long min=0 max=60 res=1 value=0\n";

class RelativeSet : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(kSource));
        restart();
        bad_set_Relative = 0;
        DbmsAssertOnBadSetRel = 1;
    }

    // A new store on the same definition: every value back at its factory value.
    void restart()
    {
        storetest::dropStore(store);
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    // The working value of any numeric, enumeration or list parameter as a double.
    double current(uint32_t paramId)
    {
        dbmsInOutCurrValueDataType v;
        EXPECT_EQ(store->dbmsGet(kWorking, paramId, &v, -1), 0);
        switch (DBMS_GET_ID_TYPE(paramId)) {
        case 20: return v.shortValue;
        case 21: case 29: return v.longValue;
        case 22: return static_cast<double>(v.llongValue);
        case 23: case 30: return v.floatValue;
        case 28: return v.enumValue;
        default: return v.doubleValue;
        }
    }

    void setStart(uint32_t paramId, double value)
    {
        dbmsInOutCurrValueDataType v;
        std::memset(&v, 0, sizeof v);
        switch (DBMS_GET_ID_TYPE(paramId)) {
        case 20: v.shortValue = static_cast<int16_t>(value); break;
        case 21: case 29: v.longValue = static_cast<int32_t>(value); break;
        case 22: v.llongValue = static_cast<int64_t>(value); break;
        case 23: case 30: v.floatValue = static_cast<float>(value); break;
        case 28: v.enumValue = static_cast<uint32_t>(value); break;
        default: v.doubleValue = value; break;
        }
        ASSERT_EQ(store->dbmsSet(0, paramId, &v, -1), 0);
    }

    // Writes a value into the working area as it is, past the absolute set's checks.
    void writeRaw(uint32_t paramId, dbmsInOutAllDataType rec)
    {
        int32_t position;
        dbmsDbIdType native = paramId;
        ASSERT_EQ(store->dbmsGetHdrRecLocation(&native, -1, &position), 0);
        int offset = DBMS_GET_ID_TYPE(paramId) == 28 ? 20 : DBMS_GET_ID_TYPE(paramId) >= 29 ? 52 : 28;
        uint32_t loc = dbmsGetBE32(store->workingArea + position + offset);
        store->dbmsSetInternal(DBMS_LOC_TABLE(loc), DBMS_LOC_INDEX(loc), &rec);
    }

    static constexpr uint32_t kWorking = 10u << 2;
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

struct StepCase {
    uint32_t param;
    bool setStart;
    double start;
    int32_t clicks;
    DbmsSetCmdType type;
    double expected;
    const char* why;
};

}  // namespace

TEST_F(RelativeSet, NumbersStepByResolutionDecadeAndCoarseFactor)
{
    const StepCase cases[] = {
        {kL1000, false, 0, 3, setRelative, 530, "range above 60: clicks x10, 1000 resolutions: step 1"},
        {kL50, true, 5, 3, setRelative, 8, "range 0..50: no coarse factor"},
        {kL60, false, 0, 3, setRelative, 3, "range of exactly 60: no coarse factor yet"},
        {kL50At500, false, 0, 3, setRelative, 503, "range 480..530 at 500: no coarse factor"},
        {kL50At500, false, 0, 3, setRelativeFine, 503, "fine"},
        {kLMega, true, 345678, 1, setRelativeFine, 346678, "decade step of 345678 is 1000"},
        {kLMega, true, 345678, -2, setRelativeFine, 343678, "downward"},
        {kLFull, false, 0, 1, setRelativeFine, 1, "resolution 0 at 0: 0.01 truncates, step 1"},
        {kLFull, true, 5000, 1, setRelativeFine, 5010, "resolution 0 takes the decade step"},
        {kL1000, true, 995, 1, setRelative, 1000, "clipped at the top"},
        {kL1000, true, 5, -1, setRelativeNoWrap, 4, "no-wrap steps like fine on numbers"},
        {kL1000, true, 5, -1, setRelative, 0, "clipped at the bottom"},
        {kShort, true, 10, 3, setRelative, 70, "short, range 200: x10, step 2"},
        {kLLong, true, 10, -2, setRelative, 0, "long long clipped at 0"},
        {kFloatNarrow, false, 0, 1, setRelative, 6, "float coarse always x10, even on a range of 10"},
        {kFloatNarrow, false, 0, 1, setRelativeFine, 1.5, "float fine: one resolution"},
        {kFloatZero, false, 0, 1, setRelativeFine, 1e-9f, "off zero with resolution 0 starts at 1e-9"},
        {kFloatZero, false, 0, -1, setRelativeFine, -1e-9f, "and downward at -1e-9"},
        {kFloatZero, true, 0.5, 1, setRelativeFine, 0.501f, "decade step of 0.5 is 0.001"},
        {kDouble, false, 0, -1, setRelativeFine, 0.0, "0.0005 toward zero lands exactly on 0"},
        {kDoubleNeg, false, 0, 1, setRelativeFine, 0.0, "-0.0005 toward zero as well"},
        {kDouble, true, 0.004, 1, setRelativeFine, 0.005, "20000 resolutions, but 0.001 > decade step"},
    };
    for (const StepCase& c : cases) {
        restart();
        if (c.setStart)
            setStart(c.param, c.start);
        EXPECT_EQ(store->dbmsSetRelative(0, c.param, c.clicks, c.type, -1), 0) << c.why;
        EXPECT_DOUBLE_EQ(current(c.param), c.expected) << c.why;
    }
}

TEST_F(RelativeSet, DoubleLandingOnZeroIsExact)
{
    ASSERT_EQ(store->dbmsSetRelative(0, kDouble, -1, setRelativeFine, -1), 0);
    dbmsInOutCurrValueDataType v;
    ASSERT_EQ(store->dbmsGet(kWorking, kDouble, &v, -1), 0);
    EXPECT_EQ(v.doubleValue, 0.0);
    EXPECT_EQ(store->exitStatus, 201);
}

TEST_F(RelativeSet, EnumerationsCountPositionsSetInBothMasksAndWrap)
{
    // k_enum: A..E all enabled, gray bits of A, B, C and E set (D does not count).
    // k_holes: B and E disabled, every gray bit set.
    const StepCase cases[] = {
        {kEnum, true, kC, 1, setRelative, kE, "D is passed over"},
        {kEnum, true, kE, 1, setRelative, kA, "wraps to the first position"},
        {kEnum, true, kE, 1, setRelativeNoWrap, kE, "stays at the top"},
        {kEnum, true, kA, -1, setRelativeFine, kE, "wraps down to the last position"},
        {kEnum, true, kA, -1, setRelativeNoWrap, kA, "stays at the bottom"},
        {kEnum, true, kB, 3, setRelative, kA, "C, E, then A"},
        {kEnum, true, kA, 9, setRelative, kB, "nine clicks over four counting positions: two rounds and one"},
        {kEnum, true, kE, -2, setRelative, kB, "C, then B"},
        {kEnumHoles, true, kA, 1, setRelative, kC, "disabled B is passed over"},
        {kEnumHoles, true, kD, 1, setRelative, kA, "nothing enabled above D: wrap"},
        {kEnumHoles, true, kD, 1, setRelativeNoWrap, kD, "nothing enabled above D: stay"},
        {kEnumHoles, true, kA, -1, setRelative, kD, "wrap down to E, which does not count, then D"},
    };
    for (const StepCase& c : cases) {
        restart();
        setStart(c.param, c.start);
        EXPECT_EQ(store->dbmsSetRelative(0, c.param, c.clicks, c.type, -1), 0) << c.why;
        EXPECT_EQ(static_cast<uint32_t>(current(c.param)), static_cast<uint32_t>(c.expected)) << c.why;
    }
}

TEST_F(RelativeSet, EnumerationValueOutsideItsListStepsFromTheFirstPosition)
{
    dbmsInOutAllDataType rec;
    std::memset(&rec, 0, sizeof rec);
    rec.enumData.currentValue = kStray;
    writeRaw(kEnum, rec);
    ASSERT_EQ(store->dbmsSetRelative(0, kEnum, 1, setRelative, -1), 0);
    EXPECT_EQ(static_cast<uint32_t>(current(kEnum)), kB);
}

TEST_F(RelativeSet, WrappingEnumerationWithoutCountingPositionEnds)
{
    dbmsEnumList list;
    ASSERT_EQ(store->dbmsGetCurrentList(0, kEnum, &list, -1), 0);
    list.grayMask = dbmsEnumMaskType{};
    ASSERT_EQ(store->dbmsSetCurrentList(0, kEnum, &list, -1), 0);
    int32_t result = -1;
    ASSERT_EQ(storetest::runInTask([&] {
        result = store->dbmsSetRelative(0, kEnum, 1, setRelative, -1);
    }), 0) << "the step must end";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(static_cast<uint32_t>(current(kEnum)), kC) << "the value stays";
    EXPECT_EQ(store->exitStatus, 200);
    ASSERT_EQ(storetest::runInTask([&] {
        result = store->dbmsSetRelative(0, kEnum, -1000000, setRelativeFine, -1);
    }), 0);
    EXPECT_EQ(static_cast<uint32_t>(current(kEnum)), kC);
}

TEST_F(RelativeSet, ListsStepFromEntryToEntryOrByIntervalResolution)
{
    const StepCase cases[] = {
        {kPerInterval, false, 0, 1, setRelative, 5, "2 is an entry: next entry"},
        {kPerInterval, false, 0, 5, setRelative, 10, "clamped to the last position"},
        {kPerInterval, false, 0, -5, setRelative, 1, "clamped to the first position"},
        {kPerInterval, true, 3, -1, setRelative, 2, "between 2 and 5, downward from 5"},
        {kPerInterval, true, 3, 1, setRelative, 5, "between 2 and 5, upward from 2"},
        {kDecades, false, 0, 5, setRelativeFine, 40, "2 clicks reach 10, 3 more of 10"},
        {kDecades, true, 40, -5, setRelativeFine, 8, "3 clicks of 10 reach 10, 2 more of 1"},
        {kDecades, false, 0, 1000, setRelativeFine, 100, "stops at the last entry"},
        {kDecades, false, 0, -1000, setRelativeFine, 0, "stops at the first entry"},
        {kFloatList, false, 0, 1, setRelative, 5, "float list, entry to entry"},
        {kFloatList, true, 7, -1, setRelative, 5, "float list between 5 and 10, downward from 10"},
        {kFloatList, true, 7, 1, setRelativeFine, 8, "float fine: resolution 1 of (5, 10)"},
        {kSnapFloats, false, 0, 1, setRelativeFine, 5, "snap list: fine steps are entry steps"},
        {kPartRange, false, 0, 1, setRelative, 1000, "selected range 2..5"},
        {kPartRange, false, 0, -1, setRelative, 100, "start of the selected range"},
    };
    for (const StepCase& c : cases) {
        restart();
        if (c.setStart)
            setStart(c.param, c.start);
        EXPECT_EQ(store->dbmsSetRelative(0, c.param, c.clicks, c.type, -1), 0) << c.why;
        EXPECT_DOUBLE_EQ(current(c.param), c.expected) << c.why;
    }
}

TEST_F(RelativeSet, ListStepFromValueOutsideTheSelectedEntriesStaysInTheList)
{
    // Entries 0 and 10 lie before the selected range 2..5; 100000 beyond every entry.
    struct {
        int32_t raw;
        int32_t clicks;
        DbmsSetCmdType type;
        int32_t expected;
    } cases[] = {
        {10, 1, setRelative, 100},
        {10, 1, setRelativeFine, 100},
        {100000, 1, setRelative, 9000},
        {100000, -1, setRelativeFine, 9000},
    };
    for (const auto& c : cases) {
        restart();
        dbmsInOutAllDataType rec;
        std::memset(&rec, 0, sizeof rec);
        rec.longListData.currentValue = c.raw;
        writeRaw(kPartRange, rec);
        EXPECT_EQ(store->dbmsSetRelative(0, kPartRange, c.clicks, c.type, -1), 0) << c.raw;
        EXPECT_EQ(current(kPartRange), c.expected) << c.raw;
    }
}

TEST_F(RelativeSet, ZeroClicksAndTypesWithoutStepsAreRefused)
{
    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsSetRelative(0, kL1000, 0, setRelative, -1), 0);
    EXPECT_EQ(store->exitStatus, 200);
    EXPECT_EQ(current(kL1000), 500);

    for (uint32_t param : {kText, kBytes, kGroup, kPseudoText}) {
        store->exitStatus = 0;
        EXPECT_EQ(store->dbmsSetRelative(0, param, 1, setRelative, -1), 1) << std::hex << param;
        EXPECT_EQ(store->exitStatus, -107) << std::hex << param;
    }
    EXPECT_EQ(store->dbmsSetRelative(0, kL1000, 1, setRelative, 0), 1) << "element of a scalar";
    EXPECT_EQ(store->exitStatus, -109);
}

TEST_F(RelativeSet, DelegatedStepSetsTheValueUnchangedAndClearsThePendingWords)
{
    EXPECT_EQ(store->dbmsSetRelative(0, kPseudoLong, 3, setRelative, -1), 0);
    EXPECT_EQ(current(kPseudoLong), 7);
    EXPECT_EQ(store->exitStatus, 200);
    EXPECT_EQ(store->pseudoFcnMgr->pendingSetType, 0);
    EXPECT_EQ(store->pseudoFcnMgr->pendingClicks, 0);

    // An enumeration with the bit steps as usual; the words are cleared afterwards.
    EXPECT_EQ(store->dbmsSetRelative(0, kPseudoEnum, 1, setRelativeFine, -1), 0);
    EXPECT_EQ(static_cast<uint32_t>(current(kPseudoEnum)), kB);
    EXPECT_EQ(store->pseudoFcnMgr->pendingSetType, 0);
    EXPECT_EQ(store->pseudoFcnMgr->pendingClicks, 0);

    // No-wrap steps are not delegated.
    EXPECT_EQ(store->dbmsSetRelative(0, kPseudoLong, 3, setRelativeNoWrap, -1), 0);
    EXPECT_EQ(current(kPseudoLong), 10);
}

TEST_F(RelativeSet, BadSetTypeIsLoggedOnceAndStopsTheTaskWhenAsked)
{
    {
        storetest::LogCapture log;
        EXPECT_EQ(storetest::runInTask([&] {
            store->dbmsSetRelative(0, kL1000, 3, setListIndex, -1);
        }), 1) << "the assertion suspends the task";
        auto lines = log.lines();
        ASSERT_FALSE(lines.empty());
        EXPECT_NE(lines[0].find("Bad Set Relative request!: param 0x4054, elem -1, numClicks 3, "
                                "typeOfSet 4"),
                  std::string::npos)
            << lines[0];
    }
    DbmsAssertOnBadSetRel = 0;
    storetest::LogCapture log;
    EXPECT_EQ(store->dbmsSetRelative(0, kL1000, 3, directSet, -1), 0);
    EXPECT_EQ(store->dbmsSetRelative(0, kL1000, 3, static_cast<DbmsSetCmdType>(9), -1), 0);
    EXPECT_EQ(bad_set_Relative, 2);
    EXPECT_EQ(current(kL1000), 500);
    int requests = 0, notes = 0;
    for (const std::string& l : log.lines()) {
        requests += l.find("Bad Set Relative request!") != std::string::npos;
        notes += l.find("                         : see global int bad_set_Relative for how many of "
                        "these happened") != std::string::npos;
    }
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(notes, 1);
}

TEST_F(RelativeSet, ListIndexSetsClampToTheListAndRefuseDisabledPositions)
{
    EXPECT_EQ(store->dbmsSetListByIndex(0, kPartRange, 9, -1), 0);
    EXPECT_EQ(current(kPartRange), 9000) << "range 2..5: position 5";
    EXPECT_EQ(store->dbmsSetListByIndex(0, kPartRange, 0, -1), 0);
    EXPECT_EQ(current(kPartRange), 100) << "position 2";
    EXPECT_EQ(store->dbmsSetListByIndex(0, kFloatList, 2, -1), 0);
    EXPECT_EQ(current(kFloatList), 5);

    EXPECT_EQ(store->dbmsSetListByIndex(0, kSixEnum, -3, -1), 0);
    EXPECT_EQ(static_cast<uint32_t>(current(kSixEnum)), kA);
    EXPECT_EQ(store->dbmsSetListByIndex(0, kSixEnum, 40, -1), 0);
    EXPECT_EQ(static_cast<uint32_t>(current(kSixEnum)), kF);

    store->exitStatus = 0;
    EXPECT_EQ(store->dbmsSetListByIndex(0, kSixEnum, 3, -1), 256) << "D is disabled";
    EXPECT_EQ(store->exitStatus, 132);
    EXPECT_EQ(static_cast<uint32_t>(current(kSixEnum)), kF);

    for (uint32_t param : {kL1000, kText, kBytes}) {
        store->exitStatus = 0;
        EXPECT_EQ(store->dbmsSetListByIndex(0, param, 1, -1), 1) << std::hex << param;
        EXPECT_EQ(store->exitStatus, -107);
    }
}
