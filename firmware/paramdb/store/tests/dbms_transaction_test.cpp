// Transactions of the store and the table-level primitives under them: sets reach
// the working area only, commit publishes them, rollback restores the working area
// exactly; persistent-only changes are saved at commit, set-up changes wait for the
// save flag; protocol violations are assertions.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <vector>

#include "value_test_support.h"

using namespace storetest;

namespace {

using StoreTransaction = ValueStore;

bool logged(LogCapture& log, const std::string& text)
{
    for (const std::string& line : log.lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// A store whose value areas are large enough that copying one takes a while, with a
// double that each test transaction sets together with element 0 of test_array; both
// start at 1, so the state before the first commit is whole too.
constexpr uint32_t kMirror = 0x00028060;   // double scalar

class CommitWhileRead : public ValueStore {
protected:
    void SetUp() override
    {
        std::string text = valueDefinition() + "param test_mirror 0x00028060 double value=1\n";
        for (uint32_t k = 0; k < 660; ++k) {
            char line[96];
            const uint32_t id = (0x1000u + k) << 14;
            if (k < 60)
                std::snprintf(line, sizeof line, "param test_pad%u 0x%08X block maxlen=2048\n", k, id | 0x6Cu);
            else
                std::snprintf(line, sizeof line, "param test_pad%u 0x%08X long elems=48\n", k, id | 0x54u);
            text += line;
        }
        writeFile(root.startupDir() + "/MvlScope.DBF", compile(text));
        restart();
    }
};

}  // namespace

// Other tasks read the check-point area while the transaction manager's commit copies
// the working area over it: what a reader sees must be whole commits. Each commit
// sets element 0 of test_array and test_mirror to the same rising number; a value
// read after the other is never older than it, in either order.
TEST_F(CommitWhileRead, AReaderNeverSeesPartOfACommit)
{
    constexpr int32_t kCommits = 4000;
    std::atomic<bool> done{false};
    std::atomic<int32_t> torn{0}, reads{0};
    std::thread reader([&] {
        dbmsInOutCurrValueDataType level = {}, mirror = {};
        for (bool levelFirst = true; !done.load(); levelFirst = !levelFirst) {
            if (levelFirst) {
                store->dbmsGet(0, kArray, &level, 0);
                store->dbmsGet(0, kMirror, &mirror, -1);
                if (mirror.doubleValue < level.longValue)
                    ++torn;
            } else {
                store->dbmsGet(0, kMirror, &mirror, -1);
                store->dbmsGet(0, kArray, &level, 0);
                if (level.longValue < mirror.doubleValue)
                    ++torn;
            }
            ++reads;
        }
    });
    for (int32_t n = 1; n <= kCommits; ++n)
        commitWith(0, [&] {
            setLong(kArray, n, 0);
            dbmsInOutAllDataType r;
            std::memset(&r, 0, sizeof r);
            r.doubleData.currentValue = n;
            write(kMirror, -1, r);
        });
    done = true;
    reader.join();
    EXPECT_EQ(torn.load(), 0) << "in " << reads.load() << " reads";
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(getLong(dbmsCheckpointArea, kArray, 0), kCommits);
}

TEST_F(StoreTransaction, SetIsSeenInTheWorkingAreaOnlyUntilCommit)
{
    int32_t id = 0;
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    EXPECT_EQ(id, 1);
    EXPECT_EQ(store->exitStatus, 200);
    EXPECT_EQ(store->currentCmdInProgress, dbmsBeginCmd);

    setLong(kLevel, 5);
    setLong(kArray, -9, 2);
    EXPECT_EQ(store->exitStatus, 201);
    EXPECT_EQ(getLong(dbmsWorkingArea, kLevel), 5);
    EXPECT_EQ(getLong(dbmsCheckpointArea, kLevel), 3);
    EXPECT_EQ(getLong(dbmsCheckpointArea, kArray, 2), 3);

    ASSERT_EQ(store->dbmsCommit(0x14000, id, 0), 0);
    EXPECT_FALSE(store->dbmsTransactionInProgress);
    EXPECT_EQ(getLong(dbmsCheckpointArea, kLevel), 5);
    EXPECT_EQ(getLong(dbmsCheckpointArea, kArray, 2), -9);
    EXPECT_EQ(getLong(dbmsFactoryArea, kLevel), 3);
    EXPECT_EQ(std::memcmp(store->workingArea, store->checkpointArea, store->sizeOfRamDB), 0);

    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    EXPECT_EQ(id, 2);
    ASSERT_EQ(store->dbmsRollback(0x14000, id), 0);
}

TEST_F(StoreTransaction, RollbackRestoresTheWorkingAreaAndLeavesTheFiles)
{
    std::vector<uint8_t> before(store->workingArea, store->workingArea + store->sizeOfRamDB);
    Bytes newFile = cvn(), oldFile = cvo();

    int32_t id = 0;
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    setLong(kLevel, -4);
    setString(kName, "changed");
    setLLong(kCount, 99);
    EXPECT_EQ(store->pendingNvChanges, 3);
    ASSERT_EQ(store->dbmsRollback(0x14000, id), 0);

    EXPECT_EQ(store->pendingNvChanges, 0);
    EXPECT_FALSE(store->dbmsTransactionInProgress);
    EXPECT_TRUE(std::equal(before.begin(), before.end(), store->workingArea));
    EXPECT_EQ(cvn(), newFile);
    EXPECT_EQ(cvo(), oldFile);
}

// What waits for the commit sees the committed values; a rollback drops it.
TEST_F(StoreTransaction, AfterCommitWorkRunsOnceTheValuesArePublished)
{
    struct Seen {
        std::function<int32_t()> publishedLevel;
        std::vector<int32_t> levels;   // the published level, as each action ran
    } seen{[this] { return getLong(dbmsCheckpointArea, kLevel); }, {}};
    static Seen* current;
    current = &seen;
    auto note = [](intptr_t tag) {
        current->levels.push_back(static_cast<int32_t>(tag) * 100 + current->publishedLevel());
    };

    int32_t id = 0;
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    setLong(kLevel, 5);
    store->dbmsAfterCommit(note, 1);
    store->dbmsAfterCommit(note, 2);
    EXPECT_TRUE(seen.levels.empty()) << "nothing runs inside the transaction";
    ASSERT_EQ(store->dbmsCommit(0x14000, id, 0), 0);
    EXPECT_EQ(seen.levels, (std::vector<int32_t>{105, 205})) << "in order, after the copy";

    seen.levels.clear();
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    setLong(kLevel, 6);
    store->dbmsAfterCommit(note, 3);
    ASSERT_EQ(store->dbmsRollback(0x14000, id), 0);
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    ASSERT_EQ(store->dbmsCommit(0x14000, id, 0), 0);
    EXPECT_TRUE(seen.levels.empty()) << "the rolled-back work is gone, not kept for the next commit";

    store->dbmsAfterCommit(note, 4);
    EXPECT_EQ(seen.levels, std::vector<int32_t>{405}) << "outside a transaction: at once";
}

TEST_F(StoreTransaction, PersistentOnlyChangesSaveAtCommitSetupChangesWaitForTheSaveFlag)
{
    Bytes factoryFile = cvn();

    // A set-up change alone: committed, not saved.
    commitWith(0, [&] { setLLong(kCount, 42); });
    EXPECT_EQ(cvn(), factoryFile);
    EXPECT_EQ(cvo(), factoryFile);

    // The save flag writes both files from the committed values.
    commitWith(1, [] {});
    Bytes saved = cvn();
    EXPECT_NE(saved, factoryFile);
    EXPECT_TRUE(valid(saved));
    EXPECT_EQ(cvo(), saved);

    // A persistent-only change saves at once.
    commitWith(0, [&] { setLong(kLevel, 8); });
    EXPECT_EQ(store->pendingNvChanges, 0);
    EXPECT_NE(cvn(), saved);
    EXPECT_TRUE(valid(cvn()));
    EXPECT_EQ(cvo(), cvn());
}

TEST_F(StoreTransaction, UnchangedWritesCountNothing)
{
    int32_t id = 0;
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    setLong(kLevel, 3);                 // the stored value
    setString(kName, "abc");
    EXPECT_EQ(store->exitStatus, 200);
    EXPECT_EQ(store->pendingNvChanges, 0);

    store->exitStatus = 202;            // a pseudo function wrote: kept
    setLong(kLevel, 4);
    EXPECT_EQ(store->exitStatus, 202);
    EXPECT_EQ(store->pendingNvChanges, 1);
    ASSERT_EQ(store->dbmsRollback(0x14000, id), 0);
}

TEST_F(StoreTransaction, StringWritesCountChangesOnlyInThePersistentOnlyPart)
{
    struct Case {
        dbmsDbIdType id;
        const char* text;
        int32_t pending;
    } cases[] = {
        {kName, "hello", 2},    // persistent only: the length word and the characters
        {kName, "abcde", 2},    // length differs too ("abc" before)
        {kName, "abd", 1},      // same length: the characters only
        {kLabel, "hello", 0},   // a set-up string
    };
    for (const Case& c : cases) {
        int32_t id = 0;
        ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
        setString(c.id, c.text);
        EXPECT_EQ(store->pendingNvChanges, c.pending) << c.text;
        EXPECT_EQ(store->exitStatus, 201);
        EXPECT_EQ(getString(dbmsWorkingArea, c.id), c.text);
        ASSERT_EQ(store->dbmsRollback(0x14000, id), 0);
    }
}

TEST_F(StoreTransaction, ProtocolViolationsAreAssertions)
{
    struct Case {
        const char* expression;
        std::function<void(dbmsDbObject&)> misuse;
    } cases[] = {
        {"dbmsTransactionInProgress == FALSE",
         [](dbmsDbObject& db) { int32_t id; db.dbmsBegin(0, &id); db.dbmsBegin(0, &id); }},
        {"transId == currentTransactionId",
         [](dbmsDbObject& db) { int32_t id; db.dbmsBegin(0, &id); db.dbmsCommit(0, id + 1, 0); }},
        {"transId == currentTransactionId",
         [](dbmsDbObject& db) { int32_t id; db.dbmsBegin(0, &id); db.dbmsRollback(0, id - 1); }},
        {"dbmsTransactionInProgress == TRUE",
         [](dbmsDbObject& db) { db.dbmsCommit(0, db.currentTransactionId, 1); }},
        {"dbmsTransactionInProgress == TRUE",
         [](dbmsDbObject& db) { db.dbmsRollback(0, db.currentTransactionId); }},
    };
    for (const Case& c : cases) {
        restart();
        LogCapture log;
        EXPECT_EQ(runInTask([&] { c.misuse(*store); }), 1) << c.expression;
        EXPECT_TRUE(logged(log, c.expression)) << c.expression;
    }

    std::string dir = root.startupDir();
    dbmsDbObject unstarted(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
    LogCapture log;
    EXPECT_EQ(runInTask([&] { int32_t id; unstarted.dbmsBegin(0, &id); }), 1);
    EXPECT_TRUE(logged(log, "dbStarted == TRUE"));
}

TEST_F(StoreTransaction, ElementTransfersKeepTheAreasBigEndian)
{
    int32_t id = 0;
    ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
    setLong(kLevel, 0x01020304);
    uint32_t loc = valueLocation(kLevel, -1);
    uint8_t raw[4];
    store->Get(dbmsWorkingArea, store->tablePosition(DBMS_LOC_TABLE(loc), DBMS_LOC_INDEX(loc)), 4, raw);
    EXPECT_EQ(raw[0], 1);
    EXPECT_EQ(raw[3], 4);

    // Attributes of test_level (long): units "V", range -10..10.
    dbmsInOutAllDataType r;
    std::memset(&r, 0, sizeof r);
    int32_t header = 0;
    dbmsDbIdType level = kLevel;
    ASSERT_EQ(store->dbmsGetHdrRecLocation(&level, -1, &header), 0);
    uint32_t unitsLoc = dbmsGetBE32(store->definitionImage + header + 20);
    uint32_t rangeLoc = dbmsGetBE32(store->definitionImage + header + 24);
    store->dbmsGetInternal(dbmsFactoryArea, DBMS_LOC_TABLE(unitsLoc), DBMS_LOC_INDEX(unitsLoc), &r);
    store->dbmsGetInternal(dbmsFactoryArea, DBMS_LOC_TABLE(rangeLoc), DBMS_LOC_INDEX(rangeLoc), &r);
    EXPECT_STREQ(r.longData.units, "V");
    EXPECT_EQ(r.longData.minValue, -10);
    EXPECT_EQ(r.longData.maxValue, 10);

    // Attribute writes go to the working area and count no persistent change.
    int32_t pending = store->pendingNvChanges;
    r.longData.minValue = -20;
    std::memcpy(r.longData.units, "mV\0\0\0\0\0\0", 9);
    store->dbmsSetInternal(DBMS_LOC_TABLE(rangeLoc), DBMS_LOC_INDEX(rangeLoc), &r);
    store->dbmsSetInternal(DBMS_LOC_TABLE(unitsLoc), DBMS_LOC_INDEX(unitsLoc), &r);
    EXPECT_EQ(store->pendingNvChanges, pending);
    dbmsInOutAllDataType back;
    std::memset(&back, 0, sizeof back);
    store->dbmsGetInternal(dbmsWorkingArea, DBMS_LOC_TABLE(rangeLoc), DBMS_LOC_INDEX(rangeLoc), &back);
    store->dbmsGetInternal(dbmsWorkingArea, DBMS_LOC_TABLE(unitsLoc), DBMS_LOC_INDEX(unitsLoc), &back);
    EXPECT_EQ(back.longData.minValue, -20);
    EXPECT_EQ(back.longData.maxValue, 10);
    EXPECT_STREQ(back.longData.units, "mV");

    // An enumeration value is stored as the table's own identifier (bits 7-13 and 31
    // of the caller's word do not survive).
    dbmsInOutAllDataType e;
    std::memset(&e, 0, sizeof e);
    e.enumData.currentValue = kEnumOn | 0x80000100u;
    write(kState, -1, e);
    EXPECT_EQ(read(dbmsWorkingArea, kState, -1).enumData.currentValue, kEnumOn);

    // The enumeration list of setupMgr_stateChange: OFF, ON.
    ASSERT_EQ(store->dbmsGetHdrRecLocation(&(level = kState), -1, &header), 0);
    uint32_t listLoc = dbmsGetBE32(store->definitionImage + header + 28);
    std::memset(&e, 0, sizeof e);
    e.enumData.list.numValues = 2;
    store->dbmsGetInternal(dbmsCheckpointArea, DBMS_LOC_TABLE(listLoc), DBMS_LOC_INDEX(listLoc), &e);
    EXPECT_EQ(e.enumData.list.values[0], kEnumOff);
    EXPECT_EQ(e.enumData.list.values[1], kEnumOn);

    // Aggregate members are read only.
    ASSERT_EQ(store->dbmsGetHdrRecLocation(&(level = kGroup), -1, &header), 0);
    uint32_t memberLoc = dbmsGetBE32(store->definitionImage + header + 12);
    dbmsInOutAllDataType g;
    std::memset(&g, 0, sizeof g);
    g.aggData.memberCount = 2;
    store->dbmsGetInternal(dbmsFactoryArea, DBMS_LOC_TABLE(memberLoc), DBMS_LOC_INDEX(memberLoc), &g);
    EXPECT_EQ(g.aggData.members[0].paramId, kLevel);
    EXPECT_EQ(g.aggData.members[0].elem, -1);
    EXPECT_EQ(g.aggData.members[1].paramId, kArray);
    EXPECT_EQ(g.aggData.members[1].elem, 2);
    ASSERT_EQ(store->dbmsRollback(0x14000, id), 0);

    LogCapture log;
    EXPECT_EQ(runInTask([&] { store->dbmsSetInternal(36, 0, &g); }), 1);
    EXPECT_TRUE(logged(log, "Set request for info to table 36, position"));
    EXPECT_EQ(runInTask([&] { store->dbmsGetInternal(dbmsFactoryArea, 62, 0, &g); }), 1);
    uint8_t byte;
    EXPECT_EQ(runInTask([&] { store->Get(static_cast<dbmsDbFileType>(12), 0, 1, &byte); }), 1);
}
