// The init phase on a data root: the database object on the start-up directory
// and "/nvram", started, the current values recalled, the three views made.
#include <gtest/gtest.h>

#include <string>

#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/tmgr_init.h"
#include "shellSym.h"
#include "value_test_support.h"

using namespace storetest;

namespace {
using TmgrInitPhase = ValueStore;
}

TEST_F(TmgrInitPhase, StartsTheStoreRecallsTheCurrentValuesAndMakesTheViews)
{
    commitWith(0, [&] { setLong(kLevel, 7); });   // persistent only: saved at commit
    dropStore(store);

    ASSERT_EQ(TmgrInit(root.startupDir().c_str()), 0);
    dbmsDbObject* db = DbmsInterfaceLibPtr;
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db->dbStarted);
    EXPECT_STREQ(db->sramPath, "/nvram");
    EXPECT_EQ(db->flashPath, root.startupDir());
    EXPECT_EQ(db->ownAccessWord, 0u);

    int32_t position = 0;
    dbmsDbIdType id = kLevel;
    ASSERT_EQ(db->dbmsGetHdrRecLocation(&id, -1, &position), 0);
    uint32_t loc = dbmsGetBE32(db->definitionImage + position + 28);
    dbmsInOutAllDataType r = {};
    db->dbmsGetInternal(dbmsWorkingArea, DBMS_LOC_TABLE(loc), DBMS_LOC_INDEX(loc), &r);
    EXPECT_EQ(r.longData.currentValue, 7);

    ASSERT_NE(dbCheckPoint, nullptr);
    ASSERT_NE(dbDirty, nullptr);
    ASSERT_NE(dbFactory, nullptr);
    EXPECT_EQ(dbCheckPoint->getclientId(), 36u);
    EXPECT_EQ(dbDirty->getclientId(), 40u);
    EXPECT_EQ(dbFactory->getclientId(), 44u);
    EXPECT_EQ(dbDirty->getLong(kLevel, dbErrorAssert, 0), 7);
    EXPECT_EQ(dbCheckPoint->getLong(kLevel, dbErrorAssert, 0), 3);

    const ShellSym* sym = shellSymFind("TmgrInit");
    ASSERT_NE(sym, nullptr);
    EXPECT_EQ(sym->address, reinterpret_cast<void*>(&TmgrInit));
}
