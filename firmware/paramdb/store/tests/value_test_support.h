// Test support for transactions and persistent values: a store on the small
// definition (with the serial-number parameter and a set-up string), element
// values read and written through the table-level primitives, and restarts.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_db_object.h"
#include "small_definition.h"
#include "store_test_support.h"

namespace storetest {

constexpr uint32_t kSerial = 0x0107C068;   // hwAccount_Scope_serial, persistent only
constexpr uint32_t kLabel = 0x00020068;    // string, set-up

inline std::string valueDefinition()
{
    return smallDefinition() +
           "param hwAccount_Scope_serial 0x0107C068 string maxlen=16 persist=only\n"
           "param test_label 0x00020068 string value=\"x\" maxlen=8 persist=setup\n";
}

// The store of one test: started on the installed definition; restart() drops it
// and starts a new one on the same disks.
class ValueStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeFile(root.startupDir() + "/MvlScope.DBF", compile(valueDefinition()));
        restart();
    }

    void TearDown() override { dropStore(store); }

    void restart()
    {
        dropStore(store);
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    // Location word of the element's value, from its header record.
    uint32_t valueLocation(dbmsDbIdType id, int32_t elem)
    {
        int32_t position = 0;
        EXPECT_EQ(store->dbmsGetHdrRecLocation(&id, elem, &position), 0);
        int offset = 28;   // numeric types
        switch (DBMS_GET_ID_TYPE(id)) {
        case 26: offset = 24; break;
        case 27: offset = 28; break;
        case 28: offset = 20; break;
        }
        return dbmsGetBE32(store->definitionImage + position + offset);
    }

    dbmsInOutAllDataType read(dbmsDbFileType area, dbmsDbIdType id, int32_t elem)
    {
        uint32_t loc = valueLocation(id, elem);
        dbmsInOutAllDataType r;
        std::memset(&r, 0, sizeof r);
        store->dbmsGetInternal(area, DBMS_LOC_TABLE(loc), DBMS_LOC_INDEX(loc), &r);
        return r;
    }

    void write(dbmsDbIdType id, int32_t elem, dbmsInOutAllDataType r)
    {
        uint32_t loc = valueLocation(id, elem);
        store->dbmsSetInternal(DBMS_LOC_TABLE(loc), DBMS_LOC_INDEX(loc), &r);
    }

    int32_t getLong(dbmsDbFileType area, dbmsDbIdType id, int32_t elem = -1)
    {
        return read(area, id, elem).longData.currentValue;
    }
    int64_t getLLong(dbmsDbFileType area, dbmsDbIdType id)
    {
        return read(area, id, -1).llongData.currentValue;
    }
    std::string getString(dbmsDbFileType area, dbmsDbIdType id)
    {
        dbmsNString* s = read(area, id, -1).stringData.value;
        std::string text(s->chars, static_cast<size_t>(s->numChars));
        EXPECT_EQ(s->chars[s->numChars], '\0');
        std::free(s);
        return text;
    }

    void setLong(dbmsDbIdType id, int32_t value, int32_t elem = -1)
    {
        dbmsInOutAllDataType r;
        std::memset(&r, 0, sizeof r);
        r.longData.currentValue = value;
        write(id, elem, r);
    }
    void setLLong(dbmsDbIdType id, int64_t value)
    {
        dbmsInOutAllDataType r;
        std::memset(&r, 0, sizeof r);
        r.llongData.currentValue = value;
        write(id, -1, r);
    }
    void setString(dbmsDbIdType id, const char* text)
    {
        dbmsNString s = {};
        s.fillWith(text);
        dbmsInOutAllDataType r;
        std::memset(&r, 0, sizeof r);
        r.stringData.value = &s;
        write(id, -1, r);
    }

    // One transaction around fn, committed with the save flag given.
    void commitWith(unsigned char saveFlag, const std::function<void()>& fn)
    {
        int32_t id = 0;
        ASSERT_EQ(store->dbmsBegin(0x14000, &id), 0);
        fn();
        ASSERT_EQ(store->dbmsCommit(0x14000, id, saveFlag), 0);
    }

    Bytes cvn() { return readFile(root.host("/nvram/Qrs5100.CVN")); }
    Bytes cvo() { return readFile(root.host("/nvram/Qrs5100.CVO")); }

    // A value file whose CRC and stamp are right for this definition.
    bool valid(const Bytes& file)
    {
        if (file.size() < 256 || be32(file, 16) != file.size() ||
            be32(file, 24) != store->databaseStamp)
            return false;
        Bytes copy = file;
        restamp(copy);
        return copy == file;
    }

    DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

}  // namespace storetest
