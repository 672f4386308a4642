// The store on the instrument's own generated definition, with what its constraints
// read beside it: the views, an error reporter, the constraint manager and a board's
// waveform memory (the time base, which recalls re-evaluate, needs it). A fixture
// opens it in SetUp and closes it last in TearDown; the globals are set only between.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "diagnostics/error_reporter.h"
#include "paramdb/change_list.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "platform/hw_account.h"
#include "store_test_support.h"

namespace deftest {

class DefinitionStoreTest : public ::testing::Test {
protected:
    static constexpr uint32_t kAccess = 0x14000;

    void openDefinition()
    {
        savedAccount = hwAccount;
        hwAccount.systemWfmMemSize = 85983232;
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

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
    std::unique_ptr<IsdbFacade> dirty, checkPoint, factory;
    std::unique_ptr<ErrorReporter> reporter;
    TmgrParameterChangeList changes;
    std::unique_ptr<TmgrConstraintMgr> mgr;
    HwAccountType savedAccount;
};

}  // namespace deftest
