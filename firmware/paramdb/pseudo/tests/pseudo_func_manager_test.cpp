// Pseudo parameters: get, set and before-set functions reached through the function
// table, nesting, the pseudo change list and the delegated relative step. The test
// functions are installed at table indexes that the definition's records name.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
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
constexpr uint32_t kUnbuiltP = longId(47);   // computed by a function not built
constexpr uint32_t kChain0 = longId(1);      // chain: kChain0 .. kChain0 + 10 keys 1..11
// String and block parameters whose get functions fail when told to.
constexpr uint32_t kTextP = (48u << 14) | 0x68u;    // computed string
constexpr uint32_t kBlockP = (49u << 14) | 0x6Cu;   // computed block
constexpr uint32_t kUnitsP = (50u << 14) | 0x6Cu;   // block with stored value, computed units

constexpr int32_t kFnChain = 400;
constexpr int32_t kFnChainEnd = 401;
constexpr int32_t kFnSetXY = 402;
constexpr int32_t kFnGetWritesX = 403;
constexpr int32_t kFnStep = 404;
constexpr int32_t kFnGetMin = 405;
constexpr int32_t kFnGetMax = 406;
constexpr int32_t kFnNotBuilt = 407;
constexpr int32_t kFnText = 408;
constexpr int32_t kFnBlock = 409;
constexpr int32_t kFnUnits = 410;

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

// args: the own output (a string, a block, the units text).
int32_t getsFail = 0;
int32_t textFn(int32_t n, void** args)
{
    if (n != 1)
        return 1;
    static_cast<dbmsNString*>(args[0])->fillWith("ok");
    return getsFail;
}

int32_t blockFn(int32_t n, void** args)
{
    if (n != 1)
        return 1;
    auto* block = static_cast<dbmsBlock*>(args[0]);
    block->length = 2;
    block->data[0] = 0xAB;
    block->data[1] = 0xCD;
    return getsFail;
}

int32_t unitsFn(int32_t n, void**)
{
    return n != 1 ? 1 : getsFail;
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
                                   Installed{kFnGetMax, getMaxFn}, Installed{kFnNotBuilt, nullptr},
                                   Installed{kFnText, textFn}, Installed{kFnBlock, blockFn},
                                   Installed{kFnUnits, unitsFn}}) {
            saved_.push_back({i.index, dbmsCFunctionJumpTable[i.index]});
            dbmsCFunctionJumpTable[i.index] = i.fn;
        }
        setXYResult = 0;
        getsFail = 0;
        seenSetType = seenClicks = -1;

        // Function identifier n is n << 7; chain element k (key k+1) uses identifier k+1,
        // and reads element k+1 (the last one the constant 7).
        std::string source = "database signature=TESTSIG id=PseudoDb version=1.0.1\n"
                             "const seven long 7\n";
        for (uint32_t k = 0; k <= 10; ++k) {
            std::string name = "chain" + std::to_string(k);
            source += "param " + name + " " + hex(longId(k + 1)) + " long function=" + hex((k + 1) << 7) + "\n";
            source += "function " + hex((k + 1) << 7) + " kind=get fn=" +
                      std::to_string(k == 10 ? kFnChainEnd : kFnChain) + " sets=1:" + name +
                      " inputs=" + (k == 10 ? std::string("const:seven") : "1:chain" + std::to_string(k + 1)) + "\n";
        }
        uint32_t nextFunction = 12;
        auto addFn = [&](const std::string& name, uint32_t id, const std::string& extra,
                         std::vector<std::string> records) {
            uint32_t fn = nextFunction++ << 7;
            source += "param " + name + " " + hex(id) + " long function=" + hex(fn) + " " + extra + "\n";
            for (const std::string& r : records)
                source += "function " + hex(fn) + " " + r + "\n";
        };
        source += "param x " + hex(kX) + " long value=1 min=-1000 max=1000\n";
        source += "param y " + hex(kY) + " long value=2 min=-1000 max=1000\n";
        auto fn = [](int32_t index) { return " fn=" + std::to_string(index); };
        addFn("setp", kSetP, "min=-1000 max=1000", {"kind=set" + fn(kFnSetXY) + " sets=1:x,1:y inputs=1:setp"});
        addFn("getp", kGetP, "", {"kind=get" + fn(kFnGetWritesX) + " sets=1:getp,1:x"});
        addFn("stepp", kStepP, "attr=0x10000000 min=-1000 max=1000 res=1",
              {"kind=set" + fn(kFnStep) + " inputs=1:stepp"});
        addFn("nofcn", kNoFcnP, "", {"kind=set" + fn(kFnSetXY) + " sets=1:x,1:y inputs=1:nofcn"});
        addFn("rangep", kRangeP, "",
              {"kind=get" + fn(kFnChainEnd) + " sets=1:rangep inputs=const:seven",
               "kind=get attr=4" + fn(kFnGetMin) + " sets=4:rangep",
               "kind=get attr=7" + fn(kFnGetMax) + " sets=7:rangep"});
        addFn("unbuilt", kUnbuiltP, "", {"kind=get" + fn(kFnNotBuilt) + " sets=1:unbuilt"});
        auto addTyped = [&](const std::string& name, uint32_t id, const std::string& type,
                            const std::string& record) {
            uint32_t f = nextFunction++ << 7;
            source += "param " + name + " " + hex(id) + " " + type + " function=" + hex(f) + "\n";
            source += "function " + hex(f) + " " + record + "\n";
        };
        addTyped("textp", kTextP, "string maxlen=32", "kind=get" + fn(kFnText) + " sets=1:textp");
        addTyped("blockp", kBlockP, "block maxlen=8", "kind=get" + fn(kFnBlock) + " sets=1:blockp");
        addTyped("unitsp", kUnitsP, "block maxlen=8 value=0102",
                 "kind=get attr=45" + fn(kFnUnits) + " sets=45:unitsp");

        Bytes image = compile(source);
        ASSERT_FALSE(image.empty());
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

// A string or block whose get function fails answers the failure, as a number
// does, instead of stopping the reader (the PC's gets come here); the caller's
// holder keeps what it held.
TEST_F(PseudoFcnTest, FailingGetOfAStringOrBlockAnswers0x1003AndLeavesTheHolder)
{
    store->dbmsSetValueEnable(kWorking, 0xFFFFFFFFu);
    dbmsNString held = {};
    dbmsBlock heldBlock = {};
    struct Case {
        const char* what;
        std::function<int32_t()> read;
        std::function<bool()> holderUnchanged;
    };
    dbmsInOutCurrValueDataType value;
    dbmsRWStringType text;
    dbmsRWBlockType block;
    auto freshValue = [&](uint32_t id) {
        std::memset(&value, 0, sizeof value);
        if (id == kTextP)
            value.stringValue = &held;
        else
            value.blockValue = &heldBlock;
        return store->dbmsGet(kWorking, id, &value, -1);
    };
    const Case cases[] = {
        {"value of a string", [&] { return freshValue(kTextP); },
         [&] { return value.stringValue == &held; }},
        {"value of a block", [&] { return freshValue(kBlockP); },
         [&] { return value.blockValue == &heldBlock; }},
        {"read-all of a string",
         [&] {
             text.value = &held;
             return store->dbmsGetAll(kWorking, kTextP, &text, -1, 0);
         },
         [&] { return text.value == &held; }},
        {"read-all of a block's computed units",
         [&] {
             block.value = &heldBlock;
             std::strcpy(block.units, "held");
             return store->dbmsGetAll(kWorking, kUnitsP, &block, -1, 0);
         },
         [&] { return block.value == &heldBlock && std::strcmp(block.units, "held") == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        getsFail = 1;
        int32_t status = -1;
        ASSERT_EQ(runInTask([&] { status = c.read(); }), 0) << "the reader stopped";
        EXPECT_EQ(status, 0x1003);
        EXPECT_TRUE(c.holderUnchanged());
    }

    // The same reads succeed once the functions do.
    getsFail = 0;
    ASSERT_EQ(freshValue(kTextP), 0);
    ASSERT_NE(value.stringValue, &held);
    EXPECT_STREQ(value.stringValue->chars, "ok");
    std::free(value.stringValue);
    ASSERT_EQ(freshValue(kBlockP), 0);
    ASSERT_EQ(value.blockValue->length, 2);
    EXPECT_EQ(value.blockValue->data[1], 0xCD);
    std::free(value.blockValue->data);
    std::free(value.blockValue);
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

// A record naming a function that is not built stops the reading task with a
// fault line that names the function, never a call through null.
TEST_F(PseudoFcnTest, FunctionNotBuiltIsAnAssertionNamingIt)
{
    LogCapture log;
    int r = runInTask([&] {
        int32_t v = 0;
        store->dbmsGetCurrentValue(kWorking, kUnbuiltP, &v, -1);
    });
    EXPECT_EQ(r, 1);
    const std::string named = "pseudo function " + std::to_string(kFnNotBuilt) + " (" +
                              DbCFunctionStrings[kFnNotBuilt] + ") is not built";
    bool reported = false, asserted = false;
    for (const std::string& line : log.lines()) {
        reported |= line.find(named) != std::string::npos;
        asserted |= line.find("Assertion failed: emptyCFunctionEntry") != std::string::npos;
    }
    EXPECT_TRUE(reported) << named;
    EXPECT_TRUE(asserted);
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
