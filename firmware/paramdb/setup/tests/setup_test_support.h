// Test support for set-up files: a definition with a set-up parameter in each of
// the eleven value tables and persistent-only ones in front of them, a store on it,
// two sets of user values, and a text dump of values to compare whole set-ups.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "store_test_support.h"

namespace setuptest {

using storetest::Bytes;

// Puts the key from bit 14 up and the type from bit 2 up: id(0x11, 21) is 0x44000 | 0x54 =
// 0x44054, the number s_long has in setupLines(). The definition text spells these numbers out, so
// a change here must be made there too.
constexpr uint32_t id(uint32_t key, uint32_t type) { return (key << 14) | (type << 2); }

constexpr uint32_t kOff = id(0x40, 1);
constexpr uint32_t kOn = id(0x41, 1);
constexpr uint32_t kAuto = id(0x42, 1);
// Written out as in the definition text; it splits into key 0x2E and type 1 like the other enum
// values.
constexpr uint32_t kDone = 0x000B8004;
constexpr uint32_t kBusy = id(0x43, 1);

constexpr uint32_t kRecall = 0x00500070;   // setupMgr_recall
// The second argument is the value type that value() switches on to choose which member to print.
constexpr uint32_t kShort = id(0x10, 20);
constexpr uint32_t kLong = id(0x11, 21);
constexpr uint32_t kArray = id(0x12, 21);
constexpr uint32_t kEnum = id(0x13, 28);
constexpr uint32_t kFloat = id(0x14, 23);
constexpr uint32_t kString = id(0x15, 26);
constexpr uint32_t kDouble = id(0x16, 24);
constexpr uint32_t kLLong = id(0x17, 22);
constexpr uint32_t kBlock = id(0x18, 27);
constexpr uint32_t kLongList = id(0x19, 29);
constexpr uint32_t kFloatList = id(0x1A, 30);
constexpr uint32_t kDoubleList = id(0x1B, 31);
constexpr uint32_t kOwnLong = id(0x20, 21);
constexpr uint32_t kOwnString = id(0x21, 26);
constexpr uint32_t kOwnEnum = id(0x22, 28);
constexpr uint32_t kOwnDouble = id(0x23, 24);
constexpr uint32_t kOwnBlock = id(0x24, 27);
constexpr uint32_t kOwnShort = id(0x25, 20);
// Its definition line has no persist setting, and it is in neither parameter list below, so the
// dumps do not cover it.
constexpr uint32_t kVolatile = id(0x30, 21);

// Header line and parameter lines; the set-up parameters come as a list so that
// other definitions can drop or change single lines.
inline std::string header(const std::string& database = "database signature=SETUPSIG id=SetupDb version=1.0.1")
{
    // The enum lines come ahead of the parameters whose lists use their names. The factory values
    // here must stay different from those in applyOwnValues().
    return database + "\n"
           "enum DONE 0x000B8004\n"
           "enum OFF 0x00100004\n"
           "enum ON 0x00104004\n"
           "enum AUTO 0x00108004\n"
           "enum BUSY 0x0010C004\n"
           "param setupMgr_recall 0x00500070 enum list=DONE,BUSY value=BUSY\n"
           "param p_long 0x00080054 long value=3 min=-100 max=100 persist=only\n"
           "param p_string 0x00084068 string value=\"own\" maxlen=12 persist=only\n"
           "param p_enum 0x00088070 enum list=OFF,ON,AUTO value=OFF persist=only\n"
           "param p_double 0x0008C060 double value=1 persist=only\n"
           "param p_block 0x0009006C block value=AA maxlen=4 persist=only\n"
           "param p_short 0x00094050 short value=0 persist=only\n"
           "param v_long 0x000C0054 long value=9\n";
}

// Each number must equal the matching constant above. The limits and lists also bound what
// applySetupValues() may write: s_array allows 0 to 100, and variant 2 reaches 60.
inline std::vector<std::string> setupLines()
{
    return {
        "param s_short 0x00040050 short value=1 min=-100 max=100 persist=setup",
        "param s_long 0x00044054 long value=2 min=-1000 max=1000 persist=setup",
        "param s_array 0x00048054 long elems=3 value=1,2,3 min=0 max=100 persist=setup",
        "param s_enum 0x0004C070 enum list=OFF,ON,AUTO value=OFF persist=setup",
        "param s_float 0x0005005C float value=1.5 min=-10 max=10 persist=setup",
        "param s_string 0x00054068 string value=\"abc\" maxlen=16 persist=setup",
        "param s_double 0x00058060 double value=0.25 persist=setup",
        "param s_llong 0x0005C058 longlong value=5 persist=setup",
        "param s_block 0x0006006C block value=0102 maxlen=8 persist=setup",
        "param s_llist 0x00064074 longlist list=1,2,5,10 value=2 persist=setup",
        "param s_flist 0x00068078 floatlist list=1,2,5 value=1 persist=setup",
        "param s_dlist 0x0006C07C doublelist list=10,20,40 value=10 persist=setup",
    };
}

inline std::string definition(const std::string& database = "database signature=SETUPSIG id=SetupDb version=1.0.1",
                              const std::vector<std::string>& setup = setupLines())
{
    // The header part stays the same whatever set-up lines the caller passes, so a test can vary
    // one group without touching the other.
    std::string text = header(database);
    for (const std::string& line : setup)
        text += line + "\n";
    return text;
}

// The parameters of one kind with their element counts (-1 for a scalar).
struct Param {
    uint32_t id;
    // Must agree with elems= in the definition line, since dump() reads exactly this many
    // elements.
    int elems;
};

inline const std::vector<Param>& setupParams()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<Param> params = {
        {kShort, -1}, {kLong, -1},   {kArray, 3},  {kEnum, -1},     {kFloat, -1},     {kString, -1},
        {kDouble, -1}, {kLLong, -1}, {kBlock, -1}, {kLongList, -1}, {kFloatList, -1}, {kDoubleList, -1},
    };
    return params;
}

inline const std::vector<Param>& ownParams()
{
    static const std::vector<Param> params = {{kOwnLong, -1},   {kOwnString, -1}, {kOwnEnum, -1},
                                              {kOwnDouble, -1}, {kOwnBlock, -1},  {kOwnShort, -1}};
    return params;
}

// These words have key 0 and the area number in the type position: 9 << 2 is 0x24. They go to
// dbmsGet as its first argument and choose the area that is read.
constexpr uint32_t kCheckpointWord = 9u << 2;
constexpr uint32_t kWorkingWord = 10u << 2;
constexpr uint32_t kFactoryWord = 11u << 2;

// Fixture that gives each test its own data root and a started store. Helpers that use ASSERT
// macros return early on failure but do not end the test, so the lines after such a call still
// run.
class SetupStore : public ::testing::Test {
protected:
    void SetUp() override { install(definition()); }
    void TearDown() override { storetest::dropStore(store); }

    // A new definition file and a store started on it.
    void install(const std::string& source)
    {
        // The old store goes before its definition file is replaced. On the first SetUp there is
        // no store yet, so dropStore is also called with an empty pointer.
        storetest::dropStore(store);
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF", storetest::compile(source));
        restart();
    }

    // Keeps the data root, so the new store starts on the files the old one left. That is how
    // tests see what survives a restart.
    void restart()
    {
        storetest::dropStore(store);
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    // If the begin fails, fn does not run, and results the caller captured keep their preset
    // values. Value changes, saves and recalls of the tests go through here.
    void transaction(const std::function<void()>& fn)
    {
        int32_t tid = 0;
        ASSERT_EQ(store->dbmsBegin(0x14000, &tid), 0);
        fn();
        ASSERT_EQ(store->dbmsCommit(0x14000, tid, 0), 0);
    }

    // Returns the raw status, so a test can also expect a refusal; the typed setters below expect
    // 0. Element -1 addresses a scalar.
    int32_t set(uint32_t paramId, dbmsInOutCurrValueDataType v, int32_t elem = -1)
    {
        return store->dbmsSet(0, paramId, &v, elem);
    }
    // Serves the long list parameter as well, because both types use longValue.
    void setLong(uint32_t paramId, int32_t value, int32_t elem = -1)
    {
        dbmsInOutCurrValueDataType v;
        v.longValue = value;
        EXPECT_EQ(set(paramId, v, elem), 0) << std::hex << paramId;
    }
    void setEnum(uint32_t paramId, uint32_t value)
    {
        dbmsInOutCurrValueDataType v;
        v.enumValue = value;
        EXPECT_EQ(set(paramId, v), 0) << std::hex << paramId;
    }
    void setString(uint32_t paramId, const char* text)
    {
        // The string lives on the stack, so the pointer placed in v is good just for the duration
        // of the set call.
        dbmsNString s = {};
        s.fillWith(text);
        dbmsInOutCurrValueDataType v;
        v.stringValue = &s;
        EXPECT_EQ(set(paramId, v), 0) << std::hex << paramId;
    }
    // Taken by value because the block needs a non-const pointer. The block merely borrows the
    // vector's memory, which goes away on return.
    void setBlock(uint32_t paramId, std::vector<uint8_t> bytes)
    {
        dbmsBlock b = {static_cast<int32_t>(bytes.size()), bytes.data()};
        dbmsInOutCurrValueDataType v;
        v.blockValue = &b;
        EXPECT_EQ(set(paramId, v), 0) << std::hex << paramId;
    }

    // User values, variant 1 or 2, all different from the factory values.
    void applySetupValues(int variant)
    {
        dbmsInOutCurrValueDataType v;
        v.shortValue = static_cast<int16_t>(10 * variant);
        EXPECT_EQ(set(kShort, v), 0);
        setLong(kLong, -100 * variant);
        // Variant 1 writes 10, 20, 30 and variant 2 writes 20, 40, 60; the factory values are 1,
        // 2, 3.
        for (int k = 0; k < 3; ++k)
            setLong(kArray, (k + 1) * 10 * variant, k);
        setEnum(kEnum, variant == 1 ? kOn : kAuto);
        v.floatValue = 2.5f * static_cast<float>(variant);
        EXPECT_EQ(set(kFloat, v), 0);
        setString(kString, variant == 1 ? "first" : "second one");
        v.doubleValue = 1.0 + 0.125 * variant;
        EXPECT_EQ(set(kDouble, v), 0);
        // Needs more than 32 bits, so a value cut to its low half would show in the dump.
        v.llongValue = 1000000000000LL * variant;
        EXPECT_EQ(set(kLLong, v), 0);
        setBlock(kBlock, {static_cast<uint8_t>(variant), 0xEE, static_cast<uint8_t>(variant + 1)});
        // List parameters take values from their lists: 5 and 10 are in 1,2,5,10, and neither is
        // the factory value 2.
        setLong(kLongList, variant == 1 ? 5 : 10);
        v.floatValue = variant == 1 ? 2.0f : 5.0f;
        EXPECT_EQ(set(kFloatList, v), 0);
        v.doubleValue = variant == 1 ? 20.0 : 40.0;
        EXPECT_EQ(set(kDoubleList, v), 0);
    }

    // Same rule as for the set-up values: kOwnLong becomes 11 or 12 against a factory 3, kOwnBlock
    // A1 or A2 against AA.
    void applyOwnValues(int variant)
    {
        setLong(kOwnLong, 10 + variant);
        setString(kOwnString, variant == 1 ? "mine" : "mine too");
        setEnum(kOwnEnum, variant == 1 ? kOn : kAuto);
        dbmsInOutCurrValueDataType v;
        v.doubleValue = 2.0 * variant;
        EXPECT_EQ(set(kOwnDouble, v), 0);
        setBlock(kOwnBlock, {static_cast<uint8_t>(0xA0 + variant)});
        v.shortValue = static_cast<int16_t>(variant);
        EXPECT_EQ(set(kOwnShort, v), 0);
    }

    // "id[elem]=value" for every element, read with the typed read of an area.
    std::string dump(const std::vector<Param>& params, uint32_t word = kWorkingWord)
    {
        // A scalar makes one pass with element -1, an array of three runs over 0 to 2. With
        // variant 1, kLong gives "44054[-1]=-100 " and the first array element "48054[0]=10 ".
        std::ostringstream out;
        for (const Param& p : params)
            for (int e = p.elems < 0 ? -1 : 0; e < (p.elems < 0 ? 0 : p.elems); ++e)
                out << std::hex << p.id << "[" << std::dec << e << "]=" << value(word, p.id, e) << " ";
        return out.str();
    }

    std::string value(uint32_t word, uint32_t paramId, int32_t elem = -1)
    {
        dbmsInOutCurrValueDataType v;
        std::memset(&v, 0, sizeof v);
        // A failed read becomes text in the dump instead of a test failure, so it shows as a
        // difference from a dump with real values.
        if (store->dbmsGet(word, paramId, &v, elem) != 0)
            return "<unreadable>";
        std::ostringstream out;
        switch (DBMS_GET_ID_TYPE(paramId)) {
        case 20: out << v.shortValue; break;
        case 21: case 29: out << v.longValue; break;
        case 22: out << v.llongValue; break;
        // Streams print six significant digits by default, so test values must differ within
        // those; 1.125 and 1.25 do.
        case 23: case 30: out << v.floatValue; break;
        case 24: case 31: out << v.doubleValue; break;
        case 28: out << std::hex << v.enumValue; break;
        case 26:
            // The length comes from numChars, not from a terminator. The read hands over the
            // string, and it is freed here after copying.
            out << '"' << std::string(v.stringValue->chars, static_cast<size_t>(v.stringValue->numChars)) << '"';
            std::free(v.stringValue);
            break;
        case 27:
            // The cast to int prints numbers instead of characters; the variant 1 block reads
            // "1.ee.2.".
            for (int32_t i = 0; i < v.blockValue->length; ++i)
                out << std::hex << int(v.blockValue->data[i]) << ".";
            // The data goes first, because its pointer is read from the block that is freed next.
            std::free(v.blockValue->data);
            std::free(v.blockValue);
            break;
        }
        return out.str();
    }

    std::string host(const char* devicePath) { return root.host(devicePath); }
    Bytes fileBytes(const char* devicePath) { return storetest::readFile(host(devicePath)); }

    // Members are destroyed in reverse order, so the root has to stay declared ahead of the store
    // that works on its files.
    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

// Saves and recalls of set-up files, each in a transaction, and the user values
// the tests save.
class SetupFiles : public SetupStore {
protected:
    // The status the save reports is the result, or exitStatus when it failed.
    int32_t save(const char* name)
    {
        // Start at -1, so a call that sets neither cannot pass for a success.
        int32_t status = -1, result = -1;
        transaction([&] { result = store->dbmsSaveSetupFile(name, &status); });
        EXPECT_EQ(status, result == 0 ? 0 : store->exitStatus);
        lastStatus = status;
        return result;
    }
    int32_t recall(const char* name)
    {
        int32_t status = -1, result = -1;
        transaction([&] { result = store->dbmsRecallSetupFile(name, &status); });
        // A recall reports the same number both ways, unlike a save, which can return 256 with
        // -131 as its status.
        EXPECT_EQ(status, result);
        return result;
    }
    void userValues(int variant)
    {
        // Both groups change in one transaction, so a single commit covers them.
        transaction([&] {
            applySetupValues(variant);
            applyOwnValues(variant);
        });
    }

    // Written by save() alone; a recall leaves it as it was.
    int32_t lastStatus = 0;
};

}  // namespace setuptest
