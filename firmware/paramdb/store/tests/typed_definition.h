// A definition with one parameter of every value type, ranges, resolutions, lists
// and names, and a started store on it, for the typed reads, sets and facade.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "paramdb/dbms_db_object.h"
#include "store_test_support.h"

namespace typedtest {

constexpr uint32_t id(uint32_t key, uint32_t type) { return (key << 14) | (type << 2); }

constexpr uint32_t kLow = id(1, 1);
constexpr uint32_t kMid = id(2, 1);
constexpr uint32_t kHigh = id(3, 1);
constexpr uint32_t kOther = id(4, 1);   // an enumerator of no parameter's list

constexpr uint32_t kShort = id(1, 20);
constexpr uint32_t kLong = id(2, 21);
constexpr uint32_t kLLong = id(3, 22);
constexpr uint32_t kFloat = id(4, 23);
constexpr uint32_t kDouble = id(5, 24);
constexpr uint32_t kArray = id(6, 21);
constexpr uint32_t kString = id(7, 26);
constexpr uint32_t kBlock = id(8, 27);
constexpr uint32_t kEnum = id(9, 28);
constexpr uint32_t kSnapList = id(10, 29);     // long list, snap
constexpr uint32_t kPerIntList = id(11, 29);   // long list, one resolution per interval
constexpr uint32_t kOneResList = id(12, 29);   // long list, one resolution for all
constexpr uint32_t kFloatList = id(13, 30);
constexpr uint32_t kDownList = id(14, 31);     // double list, descending
constexpr uint32_t kGroup = id(15, 25);
constexpr uint32_t kBigBlock = id(16, 27);
constexpr uint32_t kLongString = id(17, 26);
constexpr uint32_t kWide = id(18, 21);         // long without a resolution

// Area codes in the access word (bits 2-6).
constexpr uint32_t kCheckpointWord = 9u << 2;
constexpr uint32_t kWorkingWord = 10u << 2;
constexpr uint32_t kFactoryWord = 11u << 2;

inline std::string hexBytes(int n)
{
    std::string s;
    const char* digits = "0123456789abcdef";
    for (int i = 0; i < n; ++i) {
        s += digits[(i >> 4) & 0xF];
        s += digits[i & 0xF];
    }
    return s;
}

inline std::string typedDefinition()
{
    return "database signature=TYPED id=TypedDb version=1.0.1\n"
           "enum LOW 0x00004004\n"
           "enum MID 0x00008004\n"
           "enum HIGH 0x0000C004\n"
           "enum OTHER 0x00010004\n"
           "param t_short 0x00004050 short value=0 min=0 max=10 res=4 units=\"Sh\"\n"
           "param t_long 0x00008054 long value=5 min=-100 max=100 res=1 units=\"VOLTSxyz\""
           " full=\"Long value\" abbr=\"LV\" icon=\"L\"\n"
           "param t_llong 0x0000C058 longlong value=0 min=-1000000 max=1000000 res=1000\n"
           "param t_float 0x0001005C float value=1.5 min=-10 max=10 res=0.5 units=\"s\"\n"
           "param t_double 0x00014060 double value=0 min=-1 max=1 res=0.001 units=\"Hz\"\n"
           "param t_array 0x00018054 long elems=3 value=1,2,3 min=0 max=50\n"
           "param t_string 0x0001C068 string value=\"hello\" maxlen=32\n"
           "param t_block 0x0002006C block value=0102030405 maxlen=5 units=\"raw\"\n"
           "param t_enum 0x00024070 enum list=LOW,MID,HIGH value=MID disable=HIGH gray=LOW,MID\n"
           "param t_snap 0x00028074 longlist list=1,2,5,10 reslist=-1 value=2 units=\"pts\"\n"
           "param t_perint 0x0002C074 longlist list=1,2,5,10 reslist=0,1,1,5 value=1\n"
           "param t_oneres 0x00030074 longlist list=1,2,5,10 reslist=3 value=1\n"
           "param t_flist 0x00034078 floatlist list=1,2,5,10 reslist=-1 value=1\n"
           "param t_down 0x0003807C doublelist list=10,5,2,1 reslist=-1 value=10\n"
           "param t_group 0x0003C064 aggregate members=t_short,t_array[1]\n"
           "param t_big 0x0004006C block maxlen=100 value=" + hexBytes(100) + "\n"
           "param t_text 0x00044068 string maxlen=40\n"
           "param t_wide 0x00048054 long value=0\n";
}

// A started store on the typed definition.
class TypedStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        storetest::writeFile(root.startupDir() + "/MvlScope.DBF",
                             storetest::compile(typedDefinition()));
        std::string dir = root.startupDir();
        store = std::make_unique<dbmsDbObject>(dir.c_str(), dir.c_str(), "/nvram", dir.c_str(), 0);
        ASSERT_EQ(store->dbmsStart(0x14000), 0);
    }

    // What a commit does to the areas: the working values become the committed ones.
    void commitWorkingArea()
    {
        std::memcpy(store->checkpointArea, store->workingArea, store->sizeOfRamDB);
    }

    static bool hasLine(const std::vector<std::string>& lines, const std::string& part)
    {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }

    storetest::DataRoot root;
    std::unique_ptr<dbmsDbObject> store;
};

}  // namespace typedtest
