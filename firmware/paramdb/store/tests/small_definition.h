// A small definition source covering every kind of record the store resolves.
#pragma once
#include <string>

namespace storetest {

// Hash identifiers of the small definition.
constexpr uint32_t kCount = 0x00004058;      // long long scalar, set-up
constexpr uint32_t kLevel = 0x00008054;      // long scalar, persistent only, saved
constexpr uint32_t kArray = 0x0000C054;      // long array of 4, set-up
constexpr uint32_t kName = 0x00010068;       // string, persistent only
constexpr uint32_t kGain = 0x0001405C;       // float scalar, volatile
constexpr uint32_t kGroup = 0x00018064;      // aggregate
constexpr uint32_t kBlob = 0x0001C06C;       // block
constexpr uint32_t kState = 0x016F0070;      // enumeration
constexpr uint32_t kEnumOff = 0x00264004;
constexpr uint32_t kEnumOn = 0x00268004;

inline std::string smallDefinition(const std::string& databaseLine =
                                       "database signature=TESTSIG id=TestDb version=1.0.1")
{
    return databaseLine + "\n"
           "enum OFF 0x00264004\n"
           "enum ON 0x00268004\n"
           "param test_count 0x00004058 longlong value=7 min=0 max=100 persist=setup\n"
           "param test_level 0x00008054 long value=3 min=-10 max=10 units=\"V\" persist=only attr=0x40000000\n"
           "param test_array 0x0000C054 long elems=4 value=1,2,3,4 persist=setup\n"
           "param test_name 0x00010068 string value=\"abc\" maxlen=16 persist=only\n"
           "param test_gain 0x0001405C float value=1.5\n"
           "param test_group 0x00018064 aggregate members=test_level,test_array[2] constraint=5 word3=9\n"
           "param test_blob 0x0001C06C block maxlen=32\n"
           "param setupMgr_stateChange 0x016F0070 enum list=OFF,ON value=OFF\n";
}

}  // namespace storetest
