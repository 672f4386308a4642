// Pseudo parameters: get, set and before-set functions reached through the function
// table, nesting, the pseudo change list and the delegated relative step.
//
// The definition generator has no function records yet: the tests compile a small
// definition and then patch it: the value location word of each computed parameter
// is set to 0, and tables 52 (function index), 53 (function records), 54 (set
// descriptors), 55 (input descriptors) and 57 (long constants) are appended.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "constraints/cfunction_jump_table.h"
#include "constraints/pseudo_set_relative.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_file_format.h"
#include "paramdb/dbms_typed_access.h"
#include "semLib.h"
#include "store_test_support.h"

using namespace storetest;

namespace {

// Long parameters: key k gives identifier (k << 14) | 0x54.
constexpr uint32_t longId(uint32_t key) { return (key << 14) | 0x54u; }
constexpr uint32_t kX = longId(40);          // stored
constexpr uint32_t kY = longId(41);          // stored
constexpr uint32_t kSetP = longId(42);       // computed, set function writes X and Y
constexpr uint32_t kGetP = longId(43);       // computed, get function also writes X
constexpr uint32_t kStepP = longId(44);      // computed, pseudo bit: relative steps delegated
constexpr uint32_t kNoFcnP = longId(45);     // computed, function has only a set record
constexpr uint32_t kRangeP = longId(46);     // computed value and range, one get per end
constexpr uint32_t kChain0 = longId(1);      // chain: kChain0 .. kChain0 + 10 keys 1..11

constexpr int32_t kFnChain = 400;
constexpr int32_t kFnChainEnd = 401;
constexpr int32_t kFnSetXY = 402;
constexpr int32_t kFnGetWritesX = 403;
constexpr int32_t kFnStep = 404;
constexpr int32_t kFnGetMin = 405;
constexpr int32_t kFnGetMax = 406;

struct Desc {
    int32_t attribute;
    uint32_t paramId;
    int32_t elem;
};

struct Record {
    int16_t kind;
    int16_t attribute;
    int32_t functionIndex;
    std::vector<Desc> sets;
    std::vector<Desc> inputs;
};

// Function identifier n (n >= 1) holds records[n-1].
struct PseudoTables {
    std::vector<std::vector<Record>> functions;
    std::vector<int32_t> longConstants;
};

void put16(Bytes& b, int16_t v)
{
    b.push_back(uint8_t(uint16_t(v) >> 8));
    b.push_back(uint8_t(v));
}

void put32(Bytes& b, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8)
        b.push_back(uint8_t(v >> s));
}

void setToc(Bytes& image, int table, uint16_t elementSize, uint32_t offset, uint32_t count)
{
    dbmsTocEntryType e{};
    e.flags = DBMS_TBL_PRESENT;
    e.elementSize = elementSize;
    e.offset = offset;
    e.numElements = count;
    e.encode(image.data() + DBMS_TOC_OFFSET + (table - 1) * DBMS_TOC_ENTRY_SIZE);
}

void appendTable(Bytes& image, int table, uint16_t elementSize, const Bytes& data, uint32_t count)
{
    while (image.size() % 4)
        image.push_back(0);
    setToc(image, table, elementSize, uint32_t(image.size()), count);
    image.insert(image.end(), data.begin(), data.end());
}

void appendPseudoTables(Bytes& image, const PseudoTables& t)
{
    Bytes index, records, sets, inputs, longs;
    uint32_t recordCount = 0, setCount = 0, inputCount = 0;
    put32(index, 0);   // identifier index 0: none
    put32(index, 0);
    for (const auto& fn : t.functions) {
        put32(index, uint32_t(fn.size()));
        put32(index, (recordCount * 24) << 7);
        for (const Record& r : fn) {
            put16(records, r.kind);
            put16(records, r.attribute);
            put32(records, uint32_t(r.functionIndex));
            put32(records, uint32_t(r.sets.size()));
            put32(records, setCount << 7);
            put32(records, uint32_t(r.inputs.size()));
            put32(records, inputCount << 7);
            ++recordCount;
            for (const Desc& d : r.sets) {
                put32(sets, uint32_t(d.attribute));
                put32(sets, d.paramId);
                put32(sets, uint32_t(d.elem));
                ++setCount;
            }
            for (const Desc& d : r.inputs) {
                put32(inputs, uint32_t(d.attribute));
                put32(inputs, d.paramId);
                put32(inputs, uint32_t(d.elem));
                ++inputCount;
            }
        }
    }
    for (int32_t v : t.longConstants)
        put32(longs, uint32_t(v));
    appendTable(image, 52, 8, index, uint32_t(t.functions.size() + 1));
    appendTable(image, 53, 24, records, recordCount);
    appendTable(image, 54, 12, sets, setCount);
    appendTable(image, 55, 12, inputs, inputCount);
    appendTable(image, 57, 4, longs, uint32_t(t.longConstants.size()));
    putBe32(image, DBMS_HDR_SIZE, uint32_t(image.size()));
    restamp(image);
}

constexpr Desc value(uint32_t id) { return {1, id, -1}; }
constexpr Desc longConstant(uint32_t entry) { return {-1, (entry << 7) | (21u << 2), -1}; }

// ---- the test functions ----
int32_t chainFn(int32_t n, void** args)
{
    if (n != 2)
        return 1;
    *static_cast<int32_t*>(args[0]) = *static_cast<int32_t*>(args[1]) + 1;
    return 0;
}

int32_t chainEndFn(int32_t n, void** args)
{
    if (n != 2)
        return 1;
    *static_cast<int32_t*>(args[0]) = *static_cast<int32_t*>(args[1]);
    return 0;
}

int32_t setXYResult = 0;
int32_t setXYFn(int32_t n, void** args)
{
    if (n != 3)
        return 1;
    // args: X, Y (outputs), the record being set (input).
    int32_t v = static_cast<dbmsInOutAllDataType*>(args[2])->longData.currentValue;
    *static_cast<int32_t*>(args[0]) = v * 2;
    *static_cast<int32_t*>(args[1]) = v + 1;
    return setXYResult;
}

int32_t getWritesXFn(int32_t n, void** args)
{
    if (n != 2)
        return 1;
    *static_cast<int32_t*>(args[0]) = 42;   // own value
    *static_cast<int32_t*>(args[1]) = 99;   // X: not allowed from a get
    return 0;
}

int32_t seenSetType = -1;
int32_t seenClicks = -1;
int32_t stepFn(int32_t n, void**)
{
    if (n != 1)
        return 1;
    seenSetType = DBMS_PSEUDO_SETREL_IN_PROGRESS;
    seenClicks = DBMS_PSEUDO_SETREL_CLICKS;
    return 0;
}

// args: the end of the range the function computes.
int32_t getMinFn(int32_t n, void** args)
{
    if (n != 1)
        return 1;
    *static_cast<int32_t*>(args[0]) = -50;
    return 0;
}

int32_t getMaxFn(int32_t n, void** args)
{
    if (n != 1)
        return 1;
    *static_cast<int32_t*>(args[0]) = 75;
    return 0;
}

SEM_ID blockingStarted = nullptr;
SEM_ID blockingRelease = nullptr;
int32_t blockingFn(int32_t n, void** args)
{
    semGive(blockingStarted);
    semTake(blockingRelease, WAIT_FOREVER);
    return chainEndFn(n, args);
}

struct Installed {
    int32_t index;
    dbmsCFunctionType fn;
};

class PseudoFcnTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const Installed& i : {Installed{kFnChain, chainFn}, Installed{kFnChainEnd, chainEndFn},
                                   Installed{kFnSetXY, setXYFn}, Installed{kFnGetWritesX, getWritesXFn},
                                   Installed{kFnStep, stepFn}, Installed{kFnGetMin, getMinFn},
                                   Installed{kFnGetMax, getMaxFn}}) {
            saved_.push_back({i.index, dbmsCFunctionJumpTable[i.index]});
            dbmsCFunctionJumpTable[i.index] = i.fn;
        }
        setXYResult = 0;
        seenSetType = seenClicks = -1;

        // Function identifier n is n << 7; chain element k (key k+1) uses identifier k+1.
        std::string source = "database signature=TESTSIG id=PseudoDb version=1.0.1\n";
        PseudoTables tables;
        for (uint32_t k = 0; k <= 10; ++k) {
            uint32_t id = longId(k + 1);
            source += "param chain" + std::to_string(k) + " " + hex(id) + " long function=" +
                      hex((k + 1) << 7) + "\n";
            Record r{dbmsGetFcn, 1, k == 10 ? kFnChainEnd : kFnChain, {value(id)},
                     {k == 10 ? longConstant(0) : value(longId(k + 2))}};
            tables.functions.push_back({r});
            computed_.push_back(id);
        }
        tables.longConstants = {7};
        auto addFn = [&](const std::string& name, uint32_t id, const std::string& extra,
                         std::vector<Record> records) {
            tables.functions.push_back(records);
            source += "param " + name + " " + hex(id) + " long function=" +
                      hex(uint32_t(tables.functions.size()) << 7) + " " + extra + "\n";
            computed_.push_back(id);
        };
        source += "param x " + hex(kX) + " long value=1 min=-1000 max=1000\n";
        source += "param y " + hex(kY) + " long value=2 min=-1000 max=1000\n";
        addFn("setp", kSetP, "min=-1000 max=1000",
              {{dbmsSetFcn, 1, kFnSetXY, {value(kX), value(kY)}, {value(kSetP)}}});
        addFn("getp", kGetP, "", {{dbmsGetFcn, 1, kFnGetWritesX, {value(kGetP), value(kX)}, {}}});
        addFn("stepp", kStepP, "attr=0x10000000 min=-1000 max=1000 res=1",
              {{dbmsSetFcn, 1, kFnStep, {}, {value(kStepP)}}});
        addFn("nofcn", kNoFcnP, "", {{dbmsSetFcn, 1, kFnSetXY, {value(kX), value(kY)}, {value(kNoFcnP)}}});
        addFn("rangep", kRangeP, "",
              {{dbmsGetFcn, 1, kFnChainEnd, {value(kRangeP)}, {longConstant(0)}},
               {dbmsGetFcn, DBMS_ATTR_CODE_MIN, kFnGetMin, {{DBMS_ATTR_CODE_MIN, kRangeP, -1}}, {}},
               {dbmsGetFcn, DBMS_ATTR_CODE_MAX, kFnGetMax, {{DBMS_ATTR_CODE_MAX, kRangeP, -1}}, {}}});

        Bytes image = compile(source);
        ASSERT_FALSE(image.empty());
        // Header positions from a store on the plain image.
        writeFile(root.startupDir() + "/MvlScope.DBF", image);
        startStore();
        for (uint32_t id : computed_) {
            int32_t position = 0;
            dbmsDbIdType native = id;
            ASSERT_EQ(store->dbmsGetHdrRecLocation(&native, -1, &position), 0);
            putBe32(image, size_t(position) + DBMS_NUM_VALUE_LOC, 0);
            if (id == kRangeP)
                putBe32(image, size_t(position) + DBMS_NUM_RANGE_LOC, 0);
        }
        dropStore(store);
        appendPseudoTables(image, tables);
        writeFile(root.startupDir() + "/MvlScope.DBF", image);
        startStore();
        DbmsInterfaceLibPtr = store.get();
    }

    void TearDown() override
    {
        DbmsInterfaceLibPtr = nullptr;
        dropStore(store);
        for (const Installed& i : saved_)
            dbmsCFunctionJumpTable[i.index] = i.fn;
    }

    void startStore()
    {
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    static std::string hex(uint32_t v)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08X", v);
        return text;
    }

    int32_t workingLong(uint32_t id)
    {
        int32_t v = 0;
        EXPECT_EQ(store->dbmsGetCurrentValue(kWorking, id, &v, -1), 0);
        return v;
    }

    std::vector<dbmsPseudoChangeListType> takeChangeList()
    {
        int32_t count = -1;
        dbmsPseudoChangeListType* list = nullptr;
        EXPECT_EQ(store->dbmsGetPseudoChangeList(&count, &list), 0);
        std::vector<dbmsPseudoChangeListType> out(list, list + count);
        std::free(list);
        return out;
    }

    static constexpr uint32_t kWorking = 10u << 2;
    DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::vector<uint32_t> computed_;
    std::vector<Installed> saved_;
};

// Ten nested evaluations are allowed; the eleventh stops the task.
TEST_F(PseudoFcnTest, NestedGetsRunTenDeepAndTheEleventhAsserts)
{
    int32_t v = 0;
    int r = runInTask([&] { EXPECT_EQ(store->dbmsGetCurrentValue(kWorking, longId(2), &v, -1), 0); });
    ASSERT_EQ(r, 0);
    EXPECT_EQ(v, 7 + 9) << "chain1 .. chain10: nine increments over the constant";

    LogCapture log;
    r = runInTask([&] {
        int32_t w = 0;
        store->dbmsGetCurrentValue(kWorking, kChain0, &w, -1);
    });
    EXPECT_EQ(r, 1) << "the evaluating task is suspended";
    bool reported = false;
    for (const std::string& line : log.lines())
        reported |= line.find("tooManyRecursivePseudos") != std::string::npos;
    EXPECT_TRUE(reported);
}

// A set function writing two other parameters: 202 and one change entry each;
// writing the same values again changes nothing.
TEST_F(PseudoFcnTest, SetFunctionWritingTwoParametersReports202AndTwoChanges)
{
    int32_t transId = 0;
    store->dbmsBegin(0, &transId);
    int32_t five = 5;
    EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, kSetP, &five, -1), 0);
    EXPECT_EQ(store->exitStatus, 202);
    EXPECT_EQ(workingLong(kX), 10);
    EXPECT_EQ(workingLong(kY), 6);
    std::vector<dbmsPseudoChangeListType> changes = takeChangeList();
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].paramId, kX);
    EXPECT_EQ(changes[0].elem, -1);
    EXPECT_EQ(changes[0].attribute, 1);
    EXPECT_EQ(changes[1].paramId, kY);
    EXPECT_TRUE(takeChangeList().empty()) << "taking the list empties it";

    EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, kSetP, &five, -1), 0);
    EXPECT_NE(store->exitStatus, 202) << "unchanged outputs write nothing";
    EXPECT_TRUE(takeChangeList().empty());
    store->dbmsRollback(0, transId);
}

TEST_F(PseudoFcnTest, FailingSetFunctionGives0x1003)
{
    int32_t transId = 0;
    store->dbmsBegin(0, &transId);
    setXYResult = 1;
    int32_t three = 3;
    EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, kSetP, &three, -1), 0x1003);
    store->dbmsRollback(0, transId);
}

// A get function that also writes another parameter: the alert, the other
// parameter unchanged, the own value delivered.
TEST_F(PseudoFcnTest, GetFunctionWritingOthersIsIgnoredWithAnAlert)
{
    LogCapture log;
    int32_t v = 0;
    EXPECT_EQ(store->dbmsGetCurrentValue(kWorking, kGetP, &v, -1), 0);
    EXPECT_EQ(v, 42);
    EXPECT_EQ(workingLong(kX), 1);
    std::vector<std::string> lines = log.lines();
    bool alert = false, detail = false;
    for (const std::string& line : lines) {
        alert |= line.find("Pseudo Alert!  This get function should NOT be setting params other "
                           "than its own param") != std::string::npos;
        // The descriptor's identifier in native form, as the get converted it.
        detail |= line.find(" Pseudo Param 0x") == 0 &&
                  line.find(", Element -1, Function Index 403") != std::string::npos;
    }
    EXPECT_TRUE(alert);
    EXPECT_TRUE(detail);
}

TEST_F(PseudoFcnTest, NoRecordForTheKindGives180)
{
    int32_t v = -5;
    EXPECT_EQ(store->dbmsGetCurrentValue(kWorking, kNoFcnP, &v, -1), 0);
    EXPECT_EQ(store->exitStatus, 180);
}

// A computed range is read end by end: the read-all asks the minimum's and the
// maximum's function.
TEST_F(PseudoFcnTest, ReadAllOfAComputedRangeAsksBothEndsFunctions)
{
    for (uint32_t mask : {uint32_t(DBMS_VE_MIN), uint32_t(DBMS_VE_MAX), uint32_t(DBMS_VE_ALL)}) {
        store->dbmsSetValueEnable(kWorking, mask);
        dbmsRWLongType r = {-1, -1, -1, -1, "unset"};
        ASSERT_EQ(store->dbmsGetAll(kWorking, kRangeP, &r, -1, 0), 0) << mask;
        EXPECT_EQ(r.minValue, -50) << mask;
        EXPECT_EQ(r.maxValue, 75) << mask;
        if (mask == DBMS_VE_ALL) {
            EXPECT_EQ(r.currentValue, 7);
        }
    }
}

// A knob step on a pseudo parameter reaches its set function as set type and clicks.
TEST_F(PseudoFcnTest, RelativeStepReachesTheSetFunction)
{
    int32_t transId = 0;
    store->dbmsBegin(0, &transId);
    EXPECT_EQ(store->dbmsSetRelative(kWorking, kStepP, 3, setRelativeFine, -1), 0);
    EXPECT_EQ(seenSetType, setRelativeFine);
    EXPECT_EQ(seenClicks, 3);
    EXPECT_EQ(store->pseudoFcnMgr->pendingSetType, 0);
    EXPECT_EQ(store->pseudoFcnMgr->pendingClicks, 0);

    int32_t ten = 10;
    EXPECT_EQ(store->dbmsSetCurrentValue(kWorking, kStepP, &ten, -1), 0);
    EXPECT_EQ(seenSetType, directSet) << "an absolute set has no step pending";
    store->dbmsRollback(0, transId);
}

// Evaluations of two tasks never share the nesting levels: the second waits until
// the first has finished.
TEST_F(PseudoFcnTest, EvaluationsOfTwoTasksRunOneAfterTheOther)
{
    blockingStarted = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    blockingRelease = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    dbmsCFunctionJumpTable[kFnChainEnd] = blockingFn;

    int32_t first = 0, second = 0;
    std::atomic<bool> secondDone{false};
    std::thread a([&] { runInTask([&] { store->dbmsGetCurrentValue(kWorking, longId(11), &first, -1); }); });
    EXPECT_EQ(semTake(blockingStarted, 300), OK);
    std::thread b([&] {
        runInTask([&] { store->dbmsGetCurrentValue(kWorking, kGetP, &second, -1); });
        secondDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(secondDone) << "the second task waits for the first evaluation";
    semGive(blockingRelease);
    a.join();
    b.join();
    EXPECT_EQ(first, 7);
    EXPECT_EQ(second, 42);
    semDelete(blockingStarted);
    semDelete(blockingRelease);
}

}  // namespace
