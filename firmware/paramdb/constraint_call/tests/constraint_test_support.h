// A small definition with constraints, a started store in a transaction, a
// constraint manager on it, and test functions installed in the function table
// (the old entries are put back afterwards).
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "constraints/cfunction_jump_table.h"
#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "store_test_support.h"

namespace cmgrtest {

constexpr uint32_t longId(uint32_t key) { return (key << 14) | (21u << 2); }

constexpr uint32_t kIn1 = longId(1);
constexpr uint32_t kIn2 = longId(2);
constexpr uint32_t kIn3 = longId(3);
constexpr uint32_t kOut1 = longId(4);
constexpr uint32_t kOut2 = longId(5);
constexpr uint32_t kForce = longId(6);      // array of 3
constexpr uint32_t kLow = longId(7);        // triggers priority 90
constexpr uint32_t kHigh = longId(8);       // triggers priority 10
constexpr uint32_t kMid = longId(9);        // two records at priority 20
constexpr uint32_t kChained = longId(10);   // written at 20, triggers priority 10
constexpr uint32_t kRecall = longId(11);    // 0x1001, then a node left queued
constexpr uint32_t kLoop = longId(12);      // retriggers itself
constexpr uint32_t kFail = longId(13);      // one record writes, the next fails
constexpr uint32_t kEmpty = longId(14);     // names a function not built
constexpr uint32_t kBlockTrigger = longId(15);
constexpr uint32_t kPlain = longId(16);     // no constraint
constexpr uint32_t kBlock = (17u << 14) | (27u << 2);
constexpr uint32_t kUnknown = longId(0x1FFF);
constexpr uint32_t kSetupState = 0x016F0070u;

// Function indexes of the test functions.
enum : int32_t {
    kFnEight = 401, kFnPrioLow, kFnPrioHigh, kFnMidA, kFnMidB, kFnChained,
    kFn1001, kFnLeftOver, kFnLoop, kFnWriteOut, kFnFail, kFnBlock, kFnNotBuilt,
};

inline std::string definition()
{
    return "database signature=CMGR id=CmgrTest\n"
           "enum S_IDLE 0x00004004\n"
           "param setupMgr_stateChange 0x016F0070 enum list=S_IDLE\n"
           "param in1 0x00004054 long value=1 max=1000 constraint=0x80\n"
           "param in2 0x00008054 long value=2 max=1000 constraint=0x80\n"
           "param in3 0x0000C054 long value=3 max=1000 constraint=0x80\n"
           "param out1 0x00010054 long value=10 max=1000\n"
           "param out2 0x00014054 long value=20 max=1000\n"
           "param force 0x00018054 long elems=3\n"
           "param low 0x0001C054 long constraint=0x100\n"
           "param high 0x00020054 long constraint=0x180\n"
           "param mid 0x00024054 long constraint=0x200\n"
           "param chained 0x00028054 long constraint=0x280\n"
           "param recall 0x0002C054 long constraint=0x300\n"
           "param loop 0x00030054 long max=100000 constraint=0x380\n"
           "param fail 0x00034054 long constraint=0x400\n"
           "param empty 0x00038054 long constraint=0x480\n"
           "param blocktrig 0x0003C054 long constraint=0x500\n"
           "param plain 0x00040054 long max=1000\n"
           "param blk 0x0004406C block maxlen=8192 value=0102\n"
           "constraint 0x80 fn=401 priority=20 sets=1:out1,1:out2 inputs=1:in1,1:in2,1:in3 force=force\n"
           "constraint 0x100 fn=402 priority=90\n"
           "constraint 0x180 fn=403 priority=10\n"
           "constraint 0x200 fn=404 priority=20 sets=1:chained\n"
           "constraint 0x200 fn=405 priority=20\n"
           "constraint 0x280 fn=406 priority=10\n"
           "constraint 0x300 fn=407 priority=10\n"
           "constraint 0x300 fn=408 priority=20\n"
           "constraint 0x380 fn=409 priority=30 sets=1:loop\n"
           "constraint 0x400 fn=410 priority=10 sets=1:out1\n"
           "constraint 0x400 fn=411 priority=20\n"
           "constraint 0x480 fn=413 priority=10\n"
           "constraint 0x500 fn=412 priority=10 sets=1:blk\n"
           "queue plain\n";
}

// Calls of the test functions, in order.
inline std::vector<int32_t>& calls()
{
    static std::vector<int32_t> c;
    return c;
}

// What the functions read or write, set per test.
struct Seen {
    int32_t argCount = -1;
    std::vector<ConstraintTriggerType> triggers;
    std::vector<dbmsParameterChangeNoticeType> pairs;
    int32_t inputs[3] = {0, 0, 0};
    int32_t blockLength = 0;
};

inline Seen& seen()
{
    static Seen s;
    return s;
}

class ConstraintFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(definition()));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
        ASSERT_EQ(store->dbmsBegin(0x14000, &transId), 0);
        mgr = std::make_unique<TmgrConstraintMgr>(0x14000, store.get(), &changes);
        calls().clear();
        seen() = Seen{};
        CmgrLastFailedConstraint = -1;
    }

    void TearDown() override
    {
        mgr.reset();
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            dbmsCFunctionJumpTable[it->first] = it->second;
    }

    void install(int32_t index, dbmsCFunctionType fn)
    {
        saved_.push_back({index, dbmsCFunctionJumpTable[index]});
        dbmsCFunctionJumpTable[index] = fn;
    }

    int32_t working(uint32_t id, int32_t elem = -1)
    {
        int32_t v = -12345;
        EXPECT_EQ(store->dbmsGetCurrentValue(40, id, &v, elem), 0) << std::hex << id;
        return v;
    }

    // A direct set of one long.
    struct Entry {
        uint32_t id;
        int32_t value;
        int32_t elem = -1;
        uint32_t size = 4;
        DbmsSetCmdType setInfo = directSet;
    };

    int32_t runSetList(std::vector<Entry> entries)
    {
        values_.clear();
        for (const Entry& e : entries)
            values_.push_back(e.value);
        std::vector<ParamIdAndDataType> list;
        for (size_t i = 0; i < entries.size(); ++i)
            list.push_back({entries[i].id, entries[i].elem, entries[i].size, &values_[i], entries[i].setInfo});
        return mgr->evaluateConstraints(0, 0, 255, int32_t(list.size()), list.data());
    }

    std::vector<std::pair<uint32_t, int32_t>> changeList()
    {
        std::vector<dbmsParameterChangeNoticeType> out(size_t(changes.getListSize()));
        changes.getEntries(out.data());
        std::vector<std::pair<uint32_t, int32_t>> pairs;
        for (const auto& e : out)
            pairs.push_back({e.paramId, e.elem});
        std::sort(pairs.begin(), pairs.end());
        return pairs;
    }

    static bool hasLine(const std::vector<std::string>& lines, const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    TmgrParameterChangeList changes;
    std::unique_ptr<TmgrConstraintMgr> mgr;
    int32_t transId = 0;

private:
    std::vector<std::pair<int32_t, dbmsCFunctionType>> saved_;
    std::vector<int32_t> values_;
};

}  // namespace cmgrtest
