// A store started in a fresh data root from the instrument's own generated
// definition (MVL_DBF_PATH), for tests that read the definition as the
// instrument loads it.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "paramdb/dbms_db_object.h"
#include "store_test_support.h"
#include "mvl_test_paths.h"

class InstrumentDefinitionStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::Bytes dbf = storetest::readFile(MVL_DBF_PATH);
        ASSERT_GT(dbf.size(), 1984u) << MVL_DBF_PATH;
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", dbf);
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};
