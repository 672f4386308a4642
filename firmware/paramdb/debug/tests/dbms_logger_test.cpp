// The set logger: its lines for each value type, the switches, the line limit, block
// dumps, enumeration lists, the decoded resource tables and masked secrets.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_debug.h"
#include "paramdb/dbms_logger.h"
#include "paramdb/isdb_facade.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

// Parameters of the instrument's dictionary, so the compiled name tables know them.
constexpr uint32_t kAddress = 0x00158054;      // gpibMgr_address, long
constexpr uint32_t kWord = 0x00C10050;         // calConst_wordConstant, short
constexpr uint32_t kLongConst = 0x00C00054;    // calConst_longConstant, long, pseudo here
constexpr uint32_t kCount = 0x00004058;        // acqMgr_acqCount, long long
constexpr uint32_t kFloat = 0x00BFC05C;        // calConst_floatConstant
constexpr uint32_t kDuration = 0x00684060;     // acqMgr_mainDuration, double
constexpr uint32_t kRecLength = 0x009DC0F4;    // horzCmdr_mainRecLength, long list
constexpr uint32_t kVertScale = 0x00EA40F8;    // zoomMgr_vertScale, float list
constexpr uint32_t kTimePerDiv = 0x009EC07C;   // horzCmdr_mainTimePerDiv, double list
constexpr uint32_t kSerial = 0x0107C068;       // hwAccount_Scope_serial, string
constexpr uint32_t kPassword = 0x00670068;     // utilityMgr_password, string
constexpr uint32_t kRepet = 0x0000C270;        // acqMgr_repet, enumeration
constexpr uint32_t kBlockConst = 0x00BE406C;   // calConst_blockConstant
constexpr uint32_t kRunAgg = 0x0200C064;       // acqMgr_runAgg, aggregate
constexpr uint32_t kResources = 0x00BEC06C;    // wfmMgr_resourceTable
constexpr uint32_t kCounters = 0x00BE806C;     // wfmMgr_activationCounters
constexpr uint32_t kUnnamed = 0x7FFFC054;      // not in the dictionary

constexpr uint32_t kACQtrevanish = 0x006B4004;
constexpr uint32_t kACQzvh = 0x004E4004;

const char* kDefinition = R"(
enum ACQzvh 0x004E4004
enum ACQet 0x006B0004
enum ACQtrevanish 0x006B4004
enum ACQrt 0x006C0004
enum ACQinterp 0x0158C004
enum ACQit 0x016DC004
enum DIGaverage 0x0009C004
enum DIGenvelope 0x000A0004
enum DIGhiRes 0x000A4004
enum DIGpkDetect 0x000A8004
enum DIGsample 0x000AC004
enum DIGwfmDB 0x010F0004
param acqMgr_acqCount 0x00004058 longlong
param acqMgr_repet 0x0000C270 enum list=ACQtrevanish,ACQzvh,ACQrt,ACQet,ACQit,ACQinterp,DIGsample,DIGaverage,DIGenvelope,DIGhiRes,DIGpkDetect,DIGwfmDB
param gpibMgr_address 0x00158054 long
param utilityMgr_password 0x00670068 string maxlen=16
param acqMgr_mainDuration 0x00684060 double
param horzCmdr_mainRecLength 0x009DC0F4 longlist list=500,1000,5000
param horzCmdr_mainTimePerDiv 0x009EC07C doublelist list=1e-9,2e-9
param calConst_blockConstant 0x00BE406C block maxlen=256
param wfmMgr_activationCounters 0x00BE806C block maxlen=32 value=0200000000000000000000000000000000000000000000000000
param wfmMgr_resourceTable 0x00BEC06C block maxlen=600 value=01000000
param calConst_floatConstant 0x00BFC05C float
param calConst_longConstant 0x00C00054 long attr=0x10000000
param calConst_wordConstant 0x00C10050 short
param wfmMgr_activationState 0x00C14050 short elems=12 value=1,0,0,0,0,0,0,0,0,0,0,0
param zoomMgr_vertScale 0x00EA40F8 floatlist list=1.0,2.0
param hwAccount_Scope_serial 0x0107C068 string maxlen=16
param acqMgr_runAgg 0x0200C064 aggregate members=gpibMgr_address
param test_unnamed 0x7FFFC054 long
)";

class SetLogger : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(root.startupDir() + "/MvlScope.DBF", compile(kDefinition));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        DbmsLogger = 1;
        DbmsShowAllSets = 0;
        DbmsWfmDump = 0;
        std::memset(&record, 0, sizeof record);
    }
    void TearDown() override
    {
        DbmsLogger = 0;
        DbmsShowAllSets = 0;
        DbmsWfmDump = 0;
        delete dbDirty;
        dbDirty = nullptr;
    }

    // Logs a set of the record that changed something (or not) and returns the lines.
    std::vector<std::string> logSet(uint32_t hashId, int32_t elem = -1, bool changed = true)
    {
        dbmsDbIdType native = hashId;
        EXPECT_EQ(store->dbmsHashLookup(hashId, &native), 0);
        store->exitStatus = changed ? DBMS_VALUE_CHANGED : DBMS_OP_BEGUN;
        store->currentCmdInProgress = dbmsSetCmd;
        LogCapture log;
        dbmsLoggerDataSet(store.get(), 0x14028, dbmsSetCmd, native, &record, elem);
        EXPECT_EQ(store->exitStatus, changed ? DBMS_VALUE_CHANGED : DBMS_OP_BEGUN);
        EXPECT_EQ(store->currentCmdInProgress, dbmsSetCmd);
        return log.lines();
    }

    static std::string head(const std::string& name, const char* elem = "[-1]")
    {
        return ">> DBMS SET: " + std::string(32 - name.size(), ' ') + name + elem;
    }

    DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    dbmsInOutAllDataType record;
    dbmsNString text;   // strings and blocks the record points to
    dbmsBlock block;
};

TEST_F(SetLogger, LongSetToTenLogsNameRightAlignedAndValueInDecimalAndHex)
{
    record.longData.currentValue = 10;
    std::vector<std::string> lines = logSet(kAddress);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], head("gpibMgr_address") + " LONG currVal 10 (0xa)\n");
}

TEST_F(SetLogger, SetThatChangedNothingIsLoggedOnlyWhenAllSetsAreShown)
{
    record.longData.currentValue = 3;
    EXPECT_TRUE(logSet(kAddress, -1, false).empty());
    DbmsShowAllSets = 1;
    std::vector<std::string> lines = logSet(kAddress, -1, false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], head("gpibMgr_address") + " LONG currVal 3 (0x3)\n");
}

TEST_F(SetLogger, ValuePartsOfEachTypeWithAndWithoutAttributes)
{
    struct Case {
        const char* what;
        uint32_t id;
        int32_t logger;
        void (*fill)(dbmsInOutAllDataType&);
        std::string expected;   // after the head
    };
    const Case cases[] = {
        {"short", kWord, 3,
         [](dbmsInOutAllDataType& r) { r.shortData = {-5, -10, 10, 1, "div"}; },
         " SHORT currVal -5, min/max -10/10, res 1, units \"div\"\n"},
        {"negative long", kAddress, 1, [](dbmsInOutAllDataType& r) { r.longData.currentValue = -1; },
         " LONG currVal -1 (0xffffffff)\n"},
        {"long with attributes", kAddress, 3,
         [](dbmsInOutAllDataType& r) { r.longData = {7, 0, 30, 1, "V"}; },
         " LONG currVal 7 (0x7), min/max 0/30, res 1, units \"V\"\n"},
        {"pseudo long", kLongConst, 3,
         [](dbmsInOutAllDataType& r) { r.longData = {7, 0, 30, 1, ""}; },
         " LONG currVal <pseudo>, min/max 0/30, res 1, units \"\"\n"},
        {"long long", kCount, 3,
         [](dbmsInOutAllDataType& r) { r.llongData = {0x100000002LL, 0, 0x7FFFFFFFFFFFFFFFLL, 1, ""}; },
         " LONG LONG currVal 0x00000100000002, min/max 0000000000000000/0x7fffffffffffffff, "
         "res 0000000000000001, units \"\"\n"},
        {"float", kFloat, 1, [](dbmsInOutAllDataType& r) { r.floatData.currentValue = 1.5f; },
         " FLOAT currVal 1.5000000e+00\n"},
        {"double with attributes", kDuration, 3,
         [](dbmsInOutAllDataType& r) { r.doubleData = {2.5e-9, 0.0, 1000.0, 0.0, "s"}; },
         " DOUBLE currVal 2.5000000e-09, min/max 0.0000000e+00/1.0000000e+03, res 0.0000000e+00, "
         "units \"s\"\n"},
        {"long list", kRecLength, 3,
         [](dbmsInOutAllDataType& r) {
             r.longListData.currentValue = 1000;
             r.longListData.numValues = 3;
             r.longListData.valueRangeStart = 0;
             r.longListData.valueRangeEnd = 2;
         },
         " LONG LIST currVal 1000, numVals 3, range start/end 0/2, list\n"},
        {"float list", kVertScale, 1, [](dbmsInOutAllDataType& r) { r.floatListData.currentValue = 2.0f; },
         " FLOAT LIST currVal 2.0000000e+00\n"},
        {"double list", kTimePerDiv, 1,
         [](dbmsInOutAllDataType& r) { r.doubleListData.currentValue = 1e-9; },
         " DOUBLE LIST currVal 1.0000000e-09\n"},
        {"enumeration", kRepet, 1, [](dbmsInOutAllDataType& r) { r.enumData.currentValue = kACQzvh; },
         " ENUM currVal ACQzvh\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(&record, 0, sizeof record);
        c.fill(record);
        DbmsLogger = c.logger;
        std::vector<std::string> lines = logSet(c.id);
        ASSERT_EQ(lines.size(), 1u);
        std::string name = lines[0].substr(13, 32);
        name.erase(0, name.find_first_not_of(' '));
        EXPECT_EQ(lines[0], head(name) + c.expected);
    }
}

TEST_F(SetLogger, StringsAreLoggedByTheirCountAndBadOnesSaidSo)
{
    dbmsNString& s = text;
    std::memset(s.chars, 'x', sizeof s.chars);   // counted, not terminated
    std::memcpy(s.chars, "C012345", 7);
    s.numChars = 7;
    record.stringData.value = &s;
    std::vector<std::string> lines = logSet(kSerial);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], head("hwAccount_Scope_serial") + " STRING length 7, currVal \"C012345\"\n");

    s.numChars = 127;
    lines = logSet(kSerial);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("STRING length 127, currVal \"C012345" + std::string(120, 'x') + "\"\n"),
              std::string::npos);

    for (int32_t bad : {128, -1}) {
        s.numChars = bad;
        lines = logSet(kSerial);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], head("hwAccount_Scope_serial") + " STRING UNITITIALIZED/BAD STRING!!!\n");
    }
    record.stringData.value = nullptr;
    lines = logSet(kSerial);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], head("hwAccount_Scope_serial") + " STRING UNITITIALIZED/BAD STRING!!!\n");
}

TEST_F(SetLogger, PasswordIsLoggedByNameWithAMaskOnly)
{
    dbmsNString& s = text;
    s.fillWith("hunter2");
    record.stringData.value = &s;
    for (int32_t bits : {1, 3}) {
        DbmsLogger = bits;
        std::vector<std::string> lines = logSet(kPassword);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], head("utilityMgr_password") + " STRING currVal ********\n");
    }

    const struct {
        const char* name;
        bool secret;
    } names[] = {{"utilityMgr_password", true}, {"x_PassWord2", true}, {"PASSWORD", true},
                 {"utilityMgr_passwor", false}, {"MASKpass", false}, {"", false}};
    for (const auto& n : names)
        EXPECT_EQ(dbmsLoggerIsSecret(n.name), n.secret) << n.name;
}

TEST_F(SetLogger, EnumerationWithAttributesListsItsEnumeratorsTenToALine)
{
    DbmsLogger = 3;
    dbmsRWEnumListType& e = record.enumData;
    e.currentValue = kACQtrevanish;
    const uint32_t list[] = {0x006B4004, 0x004E4004, 0x006C0004, 0x006B0004, 0x016DC004, 0x0158C004,
                             0x000AC004, 0x0009C004, 0x000A0004, 0x000A4004, 0x000A8004, 0x010F0004};
    e.list.numValues = 12;
    std::memcpy(e.list.values, list, sizeof list);
    e.list.enableMask.word[2] = 0xFFF;
    e.list.enableMask.word[0] = 0x8000000000000001ULL;
    e.list.grayMask.word[1] = 0x0000000200000003ULL;
    std::vector<std::string> lines = logSet(kRepet);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], head("acqMgr_repet") +
                            " ENUM currVal ACQtrevanish, numVals 12, mask 0x8000000000000001 "
                            "0x0000000000000000 0000000000000fff, grayMask 0000000000000000 "
                            "0000000200000003 0000000000000000, list below\n");
    EXPECT_EQ(lines[1], ">> ACQtrevanish ACQzvh ACQrt ACQet ACQit ACQinterp DIGsample DIGaverage "
                        "DIGenvelope DIGhiRes \n");
    EXPECT_EQ(lines[2], ">> DIGpkDetect DIGwfmDB \n");

    // A name missing from the tables ends the log there.
    e.list.values[1] = 0x7FFFC004;
    lines = logSet(kRepet);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], ">> lkup for enumId index 0x7fffc004 failed\n");
    e.currentValue = 0x7FFF8004;
    lines = logSet(kRepet);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ">> lkup for enumId index 0x7fff8004 failed\n");
}

TEST_F(SetLogger, BlockOfHundredBytesDumpsFourLinesInTwoMessages)
{
    static uint8_t bytes[100];
    for (int i = 0; i < 100; ++i)
        bytes[i] = static_cast<uint8_t>(i);
    block = {100, bytes};
    record.blockData.value = &block;
    std::vector<std::string> lines = logSet(kBlockConst);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], head("calConst_blockConstant") + " BLOCK length 100, currVal below.\n");
    EXPECT_EQ(lines[1],
              ">> \n\t00000: 00010203 04050607 08090a0b 0c0d0e0f 10111213 14151617 18191a1b 1c1d1e1f"
              "\n\t0x020: 20212223 24252627 28292a2b 2c2d2e2f 30313233 34353637 38393a3b 3c3d3e3f"
              "\n\t0x040: 40414243 44454647 48494a4b 4c4d4e4f 50515253 54555657 58595a5b 5c5d5e5f");
    EXPECT_EQ(lines[2], ">> \n\t0x060: 60616263\n");

    // The resource-table switch leaves other blocks dumped in hex.
    DbmsWfmDump = 1;
    dbDirty = IsdbFacade::createDirtyFacade(store.get());
    EXPECT_EQ(logSet(kBlockConst).size(), 3u);
}

TEST_F(SetLogger, ResourceTablesAreDecodedFromTheWorkingValuesWhenAsked)
{
    static uint8_t cells[4] = {1, 0, 0, 0};
    block = {4, cells};
    record.blockData.value = &block;
    DbmsWfmDump = 1;
    // Without a working-area view the block is dumped in hex.
    std::vector<std::string> lines = logSet(kResources);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], ">> \n\t00000: 01000000\n");

    dbDirty = IsdbFacade::createDirtyFacade(store.get());
    for (uint32_t id : {kResources, kCounters}) {
        lines = logSet(id);
        ASSERT_EQ(lines.size(), 33u);
        EXPECT_EQ(lines[1], ">> ResourceTable:\n\n");
        // Channel 1: read by math 1 (factory table), count 2, state 1.
        EXPECT_EQ(lines[4], ">>    CH1 1 0 0 0   0 0 0 0 0 0 0 0   0   0 0 0 0 0   2     1\n");
        EXPECT_EQ(lines[5], ">>    CH2 0 0 0 0   0 0 0 0 0 0 0 0   0   0 0 0 0 0   0     0\n");
        EXPECT_EQ(lines[32], ">> TmMath 0 0 0 0   0 0 0 0 0 0 0 0   0   0 0 0 0 0\n");
    }
}

TEST_F(SetLogger, UnknownNamesAndAggregatesAreReported)
{
    std::vector<std::string> lines = logSet(kUnnamed);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ">> string lkup for paramId hash 0x7fffc054 failed\n");

    lines = logSet(kRunAgg);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], ">> Unknown numeric DB parameter type encountered\n");
}

TEST(SetLoggerLine, LinesOf256CharactersOrMoreAreReplacedByTheOverflowNotice)
{
    DataRoot root;   // the synchronous log's lock
    LogCapture log;
    const std::string head(100, 'h');
    dbmsLoggerLogLine(head.c_str(), std::string(154, 'v').c_str());   // 255 with the line feed
    dbmsLoggerLogLine(head.c_str(), std::string(155, 'v').c_str());
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], ">> " + head + std::string(154, 'v') + "\n");
    EXPECT_EQ(lines[1], ">> DB LOGGER buffer overflow!\n");
}

}  // namespace
