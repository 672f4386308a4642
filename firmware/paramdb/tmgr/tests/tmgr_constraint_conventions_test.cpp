// What constraint functions may rely on, seen from the client's side: a definition
// built by the generator, test functions at chosen table indexes, batches sent
// through a client queue to "tmgr", and what then reaches the store, the
// notification clients, the mapper and the error receivers.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "constraints/cfunction_jump_table.h"
#include "constraints/constraint_support.h"
#include "paramdb/constraint_manager.h"
#include "tmgr_test_support.h"

using namespace tmgrtest;

namespace {

// Builds the identifier of a long parameter: the key from bit 14 up, type 21 in bits 2-6.
// longId(1) is 0x4000 + 0x54 = 0x4054, the number cv_writer has in definition(). The constants
// below must agree with that text, because the tests address parameters by these numbers alone.
constexpr uint32_t longId(uint32_t key) { return (key << 14) | (21u << 2); }
// The same layout with type 26 for strings: 17 << 14 is 0x44000, plus 0x68 gives 0x44068, the
// number of cv_labels.
constexpr uint32_t kStringArrayId = (17u << 14) | (26u << 2);

constexpr uint32_t kWriter = longId(1);
constexpr uint32_t kHeld = longId(2);      // mapped
constexpr uint32_t kMoved = longId(3);     // mapped
constexpr uint32_t kFirst = longId(4);
constexpr uint32_t kSecond = longId(5);
constexpr uint32_t kAgain = longId(6);
constexpr uint32_t kForce = longId(7);
constexpr uint32_t kFlags = longId(8);     // 3 elements
constexpr uint32_t kRefuse = longId(9);
constexpr uint32_t kErrors = longId(10);
constexpr uint32_t kRecall = longId(11);
constexpr uint32_t kPassA = longId(12);    // re-evaluation list
constexpr uint32_t kPassB = longId(13);
constexpr uint32_t kKinds = longId(14);    // re-evaluation list, first and second kind
constexpr uint32_t kFill = longId(15);
constexpr uint32_t kRow = longId(16);      // 4 elements
constexpr uint32_t kLabels = kStringArrayId;
constexpr uint32_t kMany = longId(18);
constexpr uint32_t kStateChange = 0x016F0070u;

// Table indexes of the test functions.
enum : int32_t {
    // Counts up from 391 without gaps, so kFnMany is 408. The order is fixed by the fn= numbers in
    // definition(): inserting a name in the middle shifts the later ones, and the constraints
    // would then run the wrong test functions.
    kFnWriteBack = 391, kFnHeld, kFnMoved, kFnTwoNotices, kFnAgain, kFnForce, kFnFlags,
    kFnWriteAndError, kFnRefuse, kFnElevenErrors, kFnRecall, kFnPassA, kFnPassB,
    kFnFirstKind, kFnSecondKind, kFnFill, kFnRow, kFnMany,
};

// The definition all these tests run on. A parameter's constraint= number picks the constraint
// lines with that number: 0x200 is shared by cv_first and cv_second, while 0x400 and 0x680 have
// two functions each. A lower priority runs earlier, so 398 (10) comes before 399 (20). The order
// of the sets= and inputs= items is the order in which the functions find them from args[2] on.
std::string definition()
{
    // 72 times cv_held and one constant give 73 inputs. The constant comes last, so finding its
    // 4242 in the last argument proves that the whole list was passed.
    std::string many;
    for (int k = 0; k < 72; ++k)
        many += "1:cv_held,";
    many += "const:cv_last";
    return "database signature=CONV id=ConvTest\n"
           "enum OFF 0x00264004\n"
           "enum ON 0x00268004\n"
           "param meta_inProgress 0x00494070 enum list=OFF,ON value=OFF\n"
           "param setupMgr_stateChange 0x016F0070 enum list=OFF,ON value=OFF\n"
           "param hwAccount_Scope_serial 0x0107C068 string maxlen=16 persist=only\n"
           "const cv_last long 4242\n"
           "param cv_writer 0x00004054 long constraint=0x80\n"
           "param cv_held 0x00008054 long value=5 max=1000 constraint=0x100\n"
           "param cv_moved 0x0000C054 long value=6 max=1000 constraint=0x180\n"
           "param cv_first 0x00010054 long constraint=0x200\n"
           "param cv_second 0x00014054 long max=1000 constraint=0x200\n"
           "param cv_again 0x00018054 long constraint=0x280\n"
           "param cv_force 0x0001C054 long constraint=0x300\n"
           "param cv_flags 0x00020054 long elems=3 constraint=0x380\n"
           "param cv_refuse 0x00024054 long constraint=0x400\n"
           "param cv_errors 0x00028054 long max=1000 constraint=0x480\n"
           "param cv_recall 0x0002C054 long max=100000 constraint=0x500\n"
           "param cv_pass_a 0x00030054 long constraint=0x580\n"
           "param cv_pass_b 0x00034054 long max=100000 constraint=0x600\n"
           "param cv_kinds 0x00038054 long constraint=0x680\n"
           "param cv_fill 0x0003C054 long constraint=0x700\n"
           "param cv_row 0x00040054 long elems=4 value=1,2,3,4 max=1000 constraint=0x780\n"
           "param cv_labels 0x00044068 string elems=3 value=\"a\",\"b\",\"c\" maxlen=16\n"
           "param cv_many 0x00048054 long constraint=0x800\n"
           "constraint 0x80 fn=391 priority=20 sets=1:cv_held,1:cv_moved\n"
           "constraint 0x100 fn=392 priority=30\n"
           "constraint 0x180 fn=393 priority=30\n"
           "constraint 0x200 fn=394 priority=90\n"
           "constraint 0x280 fn=395 priority=10 sets=1:cv_second\n"
           "constraint 0x300 fn=396 priority=20 force=cv_flags\n"
           "constraint 0x380 fn=397 priority=30\n"
           "constraint 0x400 fn=398 priority=10 sets=1:cv_moved\n"
           "constraint 0x400 fn=399 priority=20\n"
           "constraint 0x480 fn=400 priority=20\n"
           "constraint 0x500 fn=401 priority=20\n"
           "constraint 0x580 fn=402 priority=20 sets=1:cv_pass_b\n"
           "constraint 0x600 fn=403 priority=30\n"
           "constraint 0x680 fn=404 priority=20\n"
           "constraint 0x680 fn=405 priority=20 class=1\n"
           "constraint 0x700 fn=406 priority=20 sets=73:cv_row,73:cv_labels\n"
           "constraint 0x780 fn=407 priority=30\n"
           "constraint 0x800 fn=408 priority=20 inputs=" + many + "\n"
           "queue cv_pass_a\n"
           "queue cv_kinds\n";
}

using Notices = std::vector<std::pair<uint32_t, int32_t>>;

// What the functions saw, written in "tmgr", read by the test after the client's
// completion (which orders the two).
struct Seen {
    // Table indexes in call order. The entries at the same position in the next two vectors belong
    // to the same call; addErrorResults has one entry per addError instead.
    std::vector<int32_t> calls;
    std::vector<unsigned char> recallInProgress;   // per call, in call order
    std::vector<Notices> notices;                  // per call
    std::vector<int32_t> addErrorResults;
    // -1 means that manyFn has not run.
    int32_t argCount = -1;
    int32_t firstInput = -1;
    int32_t lastInput = -1;
};
// Global because the jump table holds plain functions, which have no way to reach the fixture.
Seen seen;
// What recallFn returns; a test changes it before sending its batch.
int32_t recallResult = 0x1000;
// Makes passBFn refuse during a re-evaluation pass. It is set after startTmgr(), since the
// power-up pass also runs with RecallInProgress 1 and would be refused too.
bool failInPass = false;

// The test functions call this before they touch their outputs. The notices are copied out as
// values, so the tests can compare them after the call has ended.
void record(int32_t index, void** args)
{
    seen.calls.push_back(index);
    seen.recallInProgress.push_back(RecallInProgress);
    Notices n;
    for (int32_t k = 0; k < cfNoticeCount(args); ++k)
        n.push_back({cfNotices(args)[k].paramId, cfNotices(args)[k].elem});
    seen.notices.push_back(n);
}

// The table index is a template argument because a table entry gets no data of its own: each
// instantiation is a separate function that knows its index.
template <int32_t Index>
int32_t recordFn(int32_t, void** args)
{
    record(Index, args);
    return 0;
}

// args[0] and args[1] hold the count and the notices; parameters start at args[2]. Here args[2] is
// cv_held and args[3] cv_moved, as in sets=. The first is stored with the value it had, 5, the
// second goes from 6 to 7, so one run shows both an unchanged and a changed output.
int32_t writeBackFn(int32_t, void** args)
{
    record(kFnWriteBack, args);
    *static_cast<int32_t*>(args[2]) = *static_cast<int32_t*>(args[2]);   // the held value
    *static_cast<int32_t*>(args[3]) += 1;
    return 0;
}

// Adds to cv_second what the batch has already set: with 1 sent, it becomes 2 before the shared
// function at priority 90 sees it.
int32_t againFn(int32_t, void** args)
{
    record(kFnAgain, args);
    *static_cast<int32_t*>(args[2]) += 1;
    return 0;
}

// The elements written here are requests, not values for cv_flags: 1 in element 0 queues its
// constraint and notifies, -9 in element 1 notifies without queuing, and element 2 is left alone.
// The stored values stay 0.
int32_t forceFn(int32_t, void** args)
{
    record(kFnForce, args);
    int32_t* flags = static_cast<int32_t*>(args[2]);
    flags[0] = 1;
    flags[1] = -9;
    return 0;
}

// Runs at priority 10, before refuseFn at 20, so an output (99 in cv_moved) and an error already
// exist when the batch is refused.
int32_t writeAndErrorFn(int32_t, void** args)
{
    record(kFnWriteAndError, args);
    *static_cast<int32_t*>(args[2]) = 99;
    seen.addErrorResults.push_back(ErrorReporterPtr->addError(44));
    return 0;
}

// The result 1 refuses the batch: it rolls back, and constraints still waiting, such as that of
// cv_held at priority 30, do not run.
int32_t refuseFn(int32_t, void** args)
{
    record(kFnRefuse, args);
    return 1;
}

// Ids 28-36, 38, 39 reach the requesting client (category 2).
int32_t elevenErrorsFn(int32_t, void** args)
{
    // Twelve calls with eleven distinct ids: 28-36 and 38 make ten, the second 30 is a repeat and
    // still returns 0, and 39 is the eleventh and returns 1.
    record(kFnElevenErrors, args);
    for (uint32_t id : {28u, 29u, 30u, 31u, 32u, 33u, 34u, 35u, 36u, 38u, 30u, 39u})
        seen.addErrorResults.push_back(ErrorReporterPtr->addError(id));
    return 0;
}

int32_t recallFn(int32_t, void** args)
{
    record(kFnRecall, args);
    return recallResult;
}

// Each pass raises cv_pass_b by one, so its value tells how many passes were committed. The change
// also queues passBFn at priority 30.
int32_t passAFn(int32_t, void** args)
{
    record(kFnPassA, args);
    *static_cast<int32_t*>(args[2]) += 1;
    return 0;
}

// Refuses only when a test asks for it and a re-evaluation is running.
int32_t passBFn(int32_t, void** args)
{
    record(kFnPassB, args);
    return failInPass && RecallInProgress == 1 ? 1 : 0;
}

// Both outputs are whole arrays. Elements 1 and 3 of the row and element 2 of the labels are
// written; the others keep the values they came in with, which must not count as changes.
int32_t fillFn(int32_t, void** args)
{
    record(kFnFill, args);
    int32_t* row = static_cast<int32_t*>(args[2]);
    row[1] = 20;
    row[3] = 40;
    static_cast<dbmsNString*>(args[3])[2].fillWith("User");
    return 0;
}

// The last parameter is at argCount - 1 because argCount includes the two leading arguments: 75
// means args[2] to args[74].
int32_t manyFn(int32_t argCount, void** args)
{
    record(kFnMany, args);
    seen.argCount = argCount;
    seen.firstInput = *static_cast<int32_t*>(args[2]);
    seen.lastInput = *static_cast<int32_t*>(args[argCount - 1]);
    return 0;
}

// The real transaction manager, with the constraint manager's result of every
// evaluation kept for the test.
class RecordingTmgr : public TransactionManager {
public:
    // The results are added in the "tmgr" task and read and cleared by the test, so both sides
    // take this lock.
    std::mutex lock;
    std::vector<int32_t> results;

protected:
    // The lock is taken after the base call has returned, so it is not held while constraint
    // functions run. The result is passed on unchanged.
    int32_t evaluateConstraints(int32_t mode, int32_t count, ParamIdAndDataType* entries) override
    {
        int32_t r = TransactionManager::evaluateConstraints(mode, count, entries);
        std::lock_guard<std::mutex> hold(lock);
        results.push_back(r);
        return r;
    }
};

class Conventions : public ::testing::Test {
protected:
    void SetUp() override
    {
        // These globals outlive a fixture, so a value left by an earlier test must be cleared
        // here.
        seen = Seen{};
        recallResult = 0x1000;
        failInPass = false;
        install(kFnWriteBack, writeBackFn);
        install(kFnHeld, recordFn<kFnHeld>);
        install(kFnMoved, recordFn<kFnMoved>);
        install(kFnTwoNotices, recordFn<kFnTwoNotices>);
        install(kFnAgain, againFn);
        install(kFnForce, forceFn);
        install(kFnFlags, recordFn<kFnFlags>);
        install(kFnWriteAndError, writeAndErrorFn);
        install(kFnRefuse, refuseFn);
        install(kFnElevenErrors, elevenErrorsFn);
        install(kFnRecall, recallFn);
        install(kFnPassA, passAFn);
        install(kFnPassB, passBFn);
        install(kFnFirstKind, recordFn<kFnFirstKind>);
        install(kFnSecondKind, recordFn<kFnSecondKind>);
        install(kFnFill, fillFn);
        install(kFnRow, recordFn<kFnRow>);
        install(kFnMany, manyFn);

        writeFile(root.startupDir() + "/MvlScope.DBF", compile(definition()));
        {
            // The current-value files of an earlier start.
            std::string dir = root.startupDir();
            // An empty transaction committed with save flag 1. The block ends this store before
            // TmgrInit() starts on the same directory.
            dbmsDbObject first(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
            ASSERT_EQ(first.dbmsStart(DBMS_CLIENT_TMGR), 0);
            int32_t transId = 0;
            first.dbmsBegin(DBMS_CLIENT_TMGR, &transId);
            first.dbmsCommit(DBMS_CLIENT_TMGR, transId, 1);
        }
        dlLibInit();
        ASSERT_EQ(TmgrInit(root.startupDir().c_str()), 0);
        tmgr = new RecordingTmgr();
        // The change list is taken from the manager TmgrInit() made, so this must come before
        // TmgrPtr is replaced. The mapper is initialized after that, or its queues would belong to
        // the earlier manager.
        tmgr->setChangeList(TmgrPtr->getChangeList());
        TmgrPtr = tmgr;
        dlLibInit();
        ASSERT_EQ(mapperInitialize(), 0);   // its queues on the manager in place
        TmgrChangeNotifierPtr->registerFcnForChangeNotification(
            DBMS_CLIENT_MAPPER, MapperControlPtr, mapperControlChangeNotification, "mapperNotifier");
        TmgrChangeNotifierPtr->registerFcnForChangeNotification(DBMS_CLIENT_UI, &ui,
                                                                &NotifySpy::notify, "uiSpy");
        for (auto [id, elem] : uiRegistered())
            DbmsInterfaceLibPtr->uiRegistry->registerParameter(id, elem);
        // The mapping function is a plain function without a user argument and finds the fixture
        // through this pointer, so it must be set before a mapping can run.
        current() = this;
        auto* list = new MapperRtlDataList();   // never freed, as in the firmware
        MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{kHeld, -1}, *list, &mapped));
        MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{kMoved, -1}, *list, &mapped));
        ErrorReporterPtr->registerAsInternalReceiver(DBMS_CLIENT_GPIB, &recordError, this);
        DbmsSetPowerupStatus(DBMS_LAST_POWERUP_SUCCEEDED);
        // The flag is shared by the whole process: left true by an earlier test, it would let
        // startTmgr() go on before this test's power-up transaction is done.
        tmgrPowerupTransactionDone.store(false);
    }

    void TearDown() override
    {
        // "tmgr" is ended before the table is restored, because it calls the functions through
        // that table. tid is 0 when the test did not start it.
        if (tid != 0) {
            taskDelete(tid);
            vxsimTaskWait(tid, 5000);
        }
        for (auto [id, elem] : uiRegistered())
            DbmsInterfaceLibPtr->uiRegistry->unregisterParameter(id, elem);
        // Backwards, so that an index installed twice would end with its first entry.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            dbmsCFunctionJumpTable[it->first] = it->second;
    }

    // The pairs the UI is registered for. Inputs such as kForce and kFill are left out, so they do
    // not appear in the expected deliveries. kRecall and kPassB are in, which lets the recall test
    // show that their changes are replaced by the single kStateChange.
    static Notices uiRegistered()
    {
        return {{kWriter, -1}, {kHeld, -1}, {kMoved, -1}, {kFlags, 0}, {kFlags, 1}, {kFlags, 2},
                {kRefuse, -1}, {kRecall, -1}, {kPassB, -1}, {kRow, 0}, {kRow, 1}, {kRow, 2},
                {kRow, 3}, {kLabels, 0}, {kLabels, 1}, {kLabels, 2}, {kStateChange, -1}};
    }

    void install(int32_t index, dbmsCFunctionType fn)
    {
        saved.push_back({index, dbmsCFunctionJumpTable[index]});
        dbmsCFunctionJumpTable[index] = fn;
    }

    // Boots "tmgr": its power-up transaction, then the main loop; a client queue.
    void startTmgr()
    {
        tid = taskSpawn("tmgr", 100, VX_FP_TASK, 256 * 1024, &runTmgr);
        ASSERT_NE(tid, ERROR);
        // Waits up to 1000 ticks. What the power-up pass recorded stays in seen until the first
        // send(), and PowerupPassQueuesBothKindsOfTriggers reads it from there.
        for (int k = 0; k < 1000 && !tmgrPowerupTransactionDone.load(); ++k)
            taskDelay(1);
        ASSERT_TRUE(tmgrPowerupTransactionDone.load());
        client.create(DBMS_CLIENT_GPIB, 500);
    }

    // One batch of direct long sets, waited for; what the functions saw and what
    // the clients were told start empty.
    void send(std::initializer_list<std::tuple<uint32_t, int32_t, int32_t>> sets)
    {
        // Cleared before the batch is sent: the previous one has been completed by then, so "tmgr"
        // is not writing these.
        seen = Seen{};
        ui.deliveries.clear();
        errorsSeen.clear();
        mappedIds.clear();
        {
            std::lock_guard<std::mutex> hold(tmgr->lock);
            tmgr->results.clear();
        }
        client.send(sets);
        ASSERT_TRUE(client.waitDone());
    }

    // -1 when nothing was evaluated since the last send().
    int32_t lastResult()
    {
        std::lock_guard<std::mutex> hold(tmgr->lock);
        return tmgr->results.empty() ? -1 : tmgr->results.back();
    }

    // The pairs of the one delivery the UI got, sorted.
    Notices uiPairs()
    {
        EXPECT_EQ(ui.count(), 1u);
        Notices pairs;
        for (const auto& d : ui.deliveries)
            for (const CNotifyParamRecordType& r : d)
                pairs.push_back({r.paramId, r.elem});
        // Sorted by identifier, then element, so expected lists are written in key order whatever
        // the order of the changes.
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

    // The default element -1 addresses a scalar; arrays need an index from 0.
    int32_t committed(uint32_t id, int32_t elem = -1)
    {
        dbmsInOutCurrValueDataType v = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGet(DBMS_CLIENT_TMGR, id, &v, elem), 0);
        return v.longValue;
    }

    std::string committedText(uint32_t id, int32_t elem)
    {
        dbmsNString s = {};
        EXPECT_EQ(DbmsInterfaceLibPtr->dbmsGetCurrentValue(ISDB_CHECKPOINT_ACCESS_WORD, id, &s, elem), 0);
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }

    int callsOf(int32_t index) const
    {
        return static_cast<int>(std::count(seen.calls.begin(), seen.calls.end(), index));
    }

    static Conventions*& current()
    {
        static Conventions* fixture = nullptr;
        return fixture;
    }
    static void mapped(MapperRtlDataList&, CNotifyParamRecordType record)
    {
        // Runs in "tmgr"; the test reads the list after the client's completion.
        current()->mappedIds.push_back(record.paramId);
    }
    static void recordError(void* argument, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<Conventions*>(argument)->errorsSeen.push_back(errorId);
    }

    DataRoot root;
    RecordingTmgr* tmgr = nullptr;
    TASK_ID tid = 0;
    Client client;
    NotifySpy ui;
    std::vector<uint32_t> mappedIds;   // runs of the mapping functions, in "tmgr"
    std::vector<uint32_t> errorsSeen;

private:
    std::vector<std::pair<int32_t, dbmsCFunctionType>> saved;
};

}  // namespace

// The function of cv_held is not called, and neither the UI nor the mapper hears of it: an output
// counts as changed when its value differs, not because it was written.
TEST_F(Conventions, WritingBackTheHeldValueNotifiesAndQueuesNothing)
{
    startTmgr();
    send({{kWriter, -1, 1}});
    EXPECT_EQ(lastResult(), 0);
    EXPECT_EQ(seen.calls, (std::vector<int32_t>{kFnWriteBack, kFnMoved}));
    EXPECT_EQ(committed(kHeld), 5);
    EXPECT_EQ(committed(kMoved), 7);
    EXPECT_EQ(uiPairs(), (Notices{{kWriter, -1}, {kMoved, -1}}));
    EXPECT_EQ(mappedIds, std::vector<uint32_t>{kMoved});
}

TEST_F(Conventions, PendingTriggersComeInOneCallInChangeOrderEachOnce)
{
    startTmgr();
    // cv_again (priority 10) changes cv_second once more before the shared record
    // (priority 90) runs.
    send({{kSecond, -1, 1}, {kFirst, -1, 1}, {kAgain, -1, 1}});
    // Three changes hit the shared constraint (cv_second, cv_first, cv_second again), yet it runs
    // once. cv_second keeps its first place in the notices and is listed once, though its value is
    // the later 2.
    ASSERT_EQ(callsOf(kFnTwoNotices), 1);
    auto at = std::find(seen.calls.begin(), seen.calls.end(), kFnTwoNotices) - seen.calls.begin();
    EXPECT_EQ(seen.notices[size_t(at)], (Notices{{kSecond, -1}, {kFirst, -1}}));
    EXPECT_EQ(committed(kSecond), 2);
}

TEST_F(Conventions, ForceSetQueuesAndNotifiesForceNotifyOnlyNotifies)
{
    startTmgr();
    send({{kForce, -1, 1}});
    EXPECT_EQ(seen.calls, (std::vector<int32_t>{kFnForce, kFnFlags}));
    EXPECT_EQ(seen.notices[1], (Notices{{kFlags, 0}}));
    EXPECT_EQ(uiPairs(), (Notices{{kFlags, 0}, {kFlags, 1}}));
    for (int32_t e = 0; e < 3; ++e)
        EXPECT_EQ(committed(kFlags, e), 0) << "no value changed";
}

// cv_held is sent as 9 to show that a value of the same batch unrelated to the refusal goes back
// too, to 5. Unlike values, errors are not undone: 44 still reaches the client.
TEST_F(Conventions, RefusalRestoresEveryValueAndStillReportsItsErrors)
{
    startTmgr();
    send({{kRefuse, -1, 1}, {kHeld, -1, 9}});
    EXPECT_EQ(lastResult(), 1);
    EXPECT_EQ(seen.calls, (std::vector<int32_t>{kFnWriteAndError, kFnRefuse}));
    EXPECT_EQ(committed(kRefuse), 0);
    EXPECT_EQ(committed(kHeld), 5);
    EXPECT_EQ(committed(kMoved), 6) << "a constraint's output goes back too";
    EXPECT_EQ(errorsSeen, std::vector<uint32_t>{44});
    EXPECT_EQ(uiPairs(), (Notices{{kHeld, -1}, {kMoved, -1}, {kRefuse, -1}}))
        << "the UI hears of the restored values";
    EXPECT_TRUE(mappedIds.empty());

    send({{kHeld, -1, 8}});
    EXPECT_EQ(committed(kHeld), 8) << "the next batch is served";
}

TEST_F(Conventions, TenDistinctErrorsPerTransactionARepeatOnce)
{
    startTmgr();
    // The second batch sends 2, a new value, so the constraint runs again. The same results in
    // both rounds show that the count of ten starts over with each transaction.
    for (int32_t batch = 1; batch <= 2; ++batch) {
        SCOPED_TRACE(batch);
        send({{kErrors, -1, batch}});
        EXPECT_EQ(seen.addErrorResults, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
        EXPECT_EQ(errorsSeen, (std::vector<uint32_t>{28, 29, 30, 31, 32, 33, 34, 35, 36, 38}));
    }
}

// A recall ends its run with 0x1000, or 0x1001 (stop here); then the stored list
// is re-evaluated with RecallInProgress 1, where second-kind triggers are not queued.
TEST_F(Conventions, RecallPassRunsWithRecallInProgressAndLeavesOneChange)
{
    startTmgr();
    for (int32_t result : {0x1000, 0x1001}) {
        SCOPED_TRACE(result);
        recallResult = result;
        // Read before the batch because the counter carries over: 1 after power-up, 2 after the
        // first round.
        const int32_t b = committed(kPassB);
        // The result doubles as the value sent, 4096 and then 4097, so cv_recall changes in both
        // rounds.
        send({{kRecall, -1, result}});
        // 0x1001 affects the function's own run; the result of the whole evaluation is 0x1000 in
        // both cases.
        EXPECT_EQ(lastResult(), 0x1000);
        EXPECT_EQ(seen.calls, (std::vector<int32_t>{kFnRecall, kFnPassA, kFnFirstKind, kFnPassB}));
        EXPECT_EQ(seen.recallInProgress, (std::vector<unsigned char>{0, 1, 1, 1}));
        EXPECT_EQ(RecallInProgress, 0);
        EXPECT_EQ(committed(kRecall), result);
        EXPECT_EQ(committed(kPassB), b + 1);
        EXPECT_EQ(uiPairs(), (Notices{{kStateChange, -1}}));
        std::sort(mappedIds.begin(), mappedIds.end());
        EXPECT_EQ(mappedIds, (std::vector<uint32_t>{kHeld, kMoved})) << "every mapping function";
    }
}

// RecallInProgress is 1 here as in a recall, but kFnSecondKind runs as well. The three functions
// at priority 20 come first, then kFnPassB at 30, queued by the change passAFn made.
TEST_F(Conventions, PowerupPassQueuesBothKindsOfTriggers)
{
    startTmgr();
    EXPECT_EQ(seen.calls, (std::vector<int32_t>{kFnPassA, kFnFirstKind, kFnSecondKind, kFnPassB}));
    EXPECT_EQ(seen.recallInProgress, (std::vector<unsigned char>{1, 1, 1, 1}));
    EXPECT_EQ(RecallInProgress, 0);
    EXPECT_EQ(committed(kPassB), 1);
}

TEST_F(Conventions, RefusedRecallPassRollsBackAndRunsEveryMappingFunction)
{
    startTmgr();
    failInPass = true;
    send({{kRecall, -1, 1}, {kHeld, -1, 9}});
    // 0x1002 tells a refused re-evaluation from a plain refusal, which gives 1. The mapper also
    // differs: here both mapping functions run, after a plain refusal none does.
    EXPECT_EQ(lastResult(), 0x1002);
    EXPECT_EQ(seen.calls.back(), kFnPassB);
    EXPECT_EQ(RecallInProgress, 0);
    EXPECT_EQ(committed(kRecall), 0);
    EXPECT_EQ(committed(kHeld), 5);
    // passAFn had raised it to 2 before the refusal; 1 is the value from power-up.
    EXPECT_EQ(committed(kPassB), 1);
    std::sort(mappedIds.begin(), mappedIds.end());
    EXPECT_EQ(mappedIds, (std::vector<uint32_t>{kHeld, kMoved}));

    failInPass = false;
    send({{kHeld, -1, 8}});
    EXPECT_EQ(committed(kHeld), 8);
}

TEST_F(Conventions, WholeArrayOutputsWriteBackTheChangedElements)
{
    startTmgr();
    send({{kFill, -1, 1}});
    EXPECT_EQ(lastResult(), 0);
    const int32_t row[] = {1, 20, 3, 40};
    for (int32_t e = 0; e < 4; ++e)
        EXPECT_EQ(committed(kRow, e), row[e]) << e;
    EXPECT_EQ(committedText(kLabels, 0), "a");
    EXPECT_EQ(committedText(kLabels, 2), "User");
    // Two changed elements lead to one call with two notices, not to a call per element.
    ASSERT_EQ(callsOf(kFnRow), 1);
    EXPECT_EQ(seen.notices.back(), (Notices{{kRow, 1}, {kRow, 3}}));
    EXPECT_EQ(uiPairs(), (Notices{{kRow, 1}, {kRow, 3}, {kLabels, 2}}));
}

// 73 descriptors are the generator's limit: with the count and the notices they
// make the 75 arguments a constraint can have.
TEST_F(Conventions, ConstraintWithSeventyFiveArguments)
{
    startTmgr();
    send({{kMany, -1, 1}});
    EXPECT_EQ(lastResult(), 0);
    // 2 leading arguments and 73 inputs. The first input is cv_held with its value 5, the last the
    // constant cv_last.
    EXPECT_EQ(seen.argCount, 75);
    EXPECT_EQ(seen.firstInput, 5);
    EXPECT_EQ(seen.lastInput, 4242);
}
