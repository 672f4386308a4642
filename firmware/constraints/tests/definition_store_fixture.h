// The store on the instrument's own generated definition, with what its constraints
// read beside it: the views, an error reporter, the constraint manager and a board's
// waveform memory (the time base, which recalls re-evaluate, needs it). A fixture
// opens it in SetUp and closes it last in TearDown; the globals are set only between.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "constraints/timebase/timebase_constraints.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/mathmeas_libraries.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_set_cmd_type.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/tmgr_request_message.h"
#include "platform/hw_account.h"
#include "store_test_support.h"
#include "mvl_test_paths.h"

namespace deftest {

class DefinitionStoreTest : public ::testing::Test {
protected:
    static constexpr uint32_t kAccess = 0x14000;

    void openDefinition()
    {
        // The compiler's libraries, as the start-up script builds them, unless
        // the program built them already.
        if (pitelmMathMeasIteratorLibRoot == nullptr)
            MathMeasCreateTheMathandMeasurementLibraries();
        savedAccount = hwAccount;
        hwAccount.systemWfmMemSize = 85983232;
        // A store opened here is a new start: the time base's pending requests are
        // those of a loaded program, not what an earlier test's transactions left.
        rlTrigger = tdTrigger = chTrigger = 1;
        storetest::Bytes dbf = storetest::readFile(MVL_DBF_PATH);
        ASSERT_GT(dbf.size(), 1984u) << MVL_DBF_PATH;
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", dbf);
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(0, store->dbmsStart(kAccess));
        DbmsInterfaceLibPtr = store.get();
        dirty.reset(IsdbFacade::createDirtyFacade(store.get()));
        checkPoint.reset(IsdbFacade::createCheckPointFacade(store.get()));
        factory.reset(IsdbFacade::createFactoryFacade(store.get()));
        dbDirty = dirty.get();
        dbCheckPoint = checkPoint.get();
        dbFactory = factory.get();
        reporter = std::make_unique<ErrorReporter>();
        ErrorReporterPtr = reporter.get();
        mgr = std::make_unique<TmgrConstraintMgr>(kAccess, store.get(), &changes);
    }

    void closeDefinition()
    {
        mgr.reset();
        ErrorReporterPtr = nullptr;
        reporter.reset();
        dbDirty = dbCheckPoint = dbFactory = nullptr;
        dirty.reset();
        checkPoint.reset();
        factory.reset();
        DbmsInterfaceLibPtr = nullptr;
        storetest::dropStore(store);
        hwAccount = savedAccount;
    }

    // One set-list entry; the value is copied. `owned` is a heap buffer the value
    // points at (a block or string a client hands over), freed after the transaction.
    struct Set {
        uint32_t paramId;
        int32_t elem;
        std::vector<uint8_t> bytes;
        DbmsSetCmdType setInfo;
        void* owned = nullptr;
    };
    template <typename T>
    static Set set(uint32_t paramId, T value, int32_t elem = -1)
    {
        Set s{paramId, elem, std::vector<uint8_t>(sizeof(T)), directSet};
        std::memcpy(s.bytes.data(), &value, sizeof(T));
        return s;
    }
    static Set text(uint32_t paramId, const char* value, int32_t elem = -1)
    {
        dbmsNString s = {};
        s.fillWith(value);
        return set(paramId, s, elem);
    }
    // A knob turn of clicks steps.
    static Set step(uint32_t paramId, int32_t clicks, DbmsSetCmdType kind, int32_t elem = -1)
    {
        Set s = set(paramId, clicks, elem);
        s.setInfo = kind;
        return s;
    }

    // Whether the last transaction changed or force-set the parameter.
    bool changed(uint32_t id)
    {
        std::vector<dbmsParameterChangeNoticeType> out(static_cast<size_t>(changes.getListSize()));
        changes.getEntries(out.data());
        for (const auto& e : out)
            if (e.paramId == id)
                return true;
        return false;
    }

    // One transaction as "tmgr" runs it (mode 1: the power-up pass). The
    // evaluation's result; -1 when the task stopped.
    int32_t run(int32_t mode, std::vector<Set> sets)
    {
        changes.clearList();
        errors.clear();
        int32_t transId = 0;
        EXPECT_EQ(store->dbmsBegin(kAccess, &transId), 0);
        std::vector<ParamIdAndDataType> entries;
        for (Set& s : sets)
            entries.push_back({s.paramId, s.elem, static_cast<uint32_t>(s.bytes.size()), s.bytes.data(),
                               s.setInfo});
        int32_t result = -1;
        int ended = storetest::runInTask([&] {
            result = mgr->evaluateConstraints(mode, 0, mode == 0 ? 255 : 0,
                                              static_cast<int32_t>(entries.size()),
                                              entries.empty() ? nullptr : entries.data());
        });
        for (Set& s : sets)
            std::free(s.owned);
        if (ended != 0)
            return -1;
        if (beforeCommit)
            beforeCommit();
        if (result == 1 || result == 0x1002)
            EXPECT_EQ(store->dbmsRollback(kAccess, transId), 0);
        else
            EXPECT_EQ(store->dbmsCommit(kAccess, transId, 0), 0);
        reporter->distributeErrors(kAccess);
        return result;
    }
    // Looks at the state between the evaluation and its commit or rollback.
    std::function<void()> beforeCommit;
    int32_t transaction(std::vector<Set> sets) { return run(0, std::move(sets)); }
    template <typename T>
    int32_t transaction(uint32_t paramId, T value, int32_t elem = -1)
    {
        return run(0, {set(paramId, value, elem)});
    }

    template <typename T>
    T value(uint32_t paramId, int32_t elem = -1)
    {
        T v{};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &v, elem), 0) << std::hex << paramId;
        return v;
    }
    std::string string(uint32_t paramId, int32_t elem = -1)
    {
        dbmsNString s = {};
        EXPECT_EQ(store->dbmsGetCurrentValue(36, paramId, &s, elem), 0) << std::hex << paramId;
        return std::string(s.chars, static_cast<size_t>(s.numChars));
    }

    // The reported error identifiers go into `errors` (cleared by each transaction);
    // external ones too when asked.
    void collectErrors(bool external = false)
    {
        reporter->registerAsInternalReceiver(kAccess, collect, this);
        if (external)
            reporter->registerAsExternalReceiver(kAccess, collect, this);
    }
    static void collect(void* self, uint32_t errorId, int32_t, int32_t, int32_t)
    {
        static_cast<DefinitionStoreTest*>(self)->errors.insert(errorId);
    }
    std::set<uint32_t> errors;

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> dirty, checkPoint, factory;
    std::unique_ptr<ErrorReporter> reporter;
    TmgrParameterChangeList changes;
    std::unique_ptr<TmgrConstraintMgr> mgr;
    HwAccountType savedAccount;
};

}  // namespace deftest
