// The function table: its names, their order, and how functions reach their entries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "constraints/cfunction_jump_table.h"

// Defined here, in the test program's own object: the table must pick it up.
// A placeholder name, so that no firmware object will ever define it too.
int32_t zzUnnamedCFunction10(int32_t argCount, void**)
{
    return argCount + 1000;
}

namespace {

TEST(CFunctionTable, NamesFillEveryEntryInStrictByteOrder)
{
    ASSERT_EQ(DBMS_NUM_CFUNCTIONS, 424);
    EXPECT_STREQ(DbCFunctionStrings[0], "NULL");
    EXPECT_EQ(dbmsCFunctionJumpTable[0], nullptr);
    for (int i = 1; i < DBMS_NUM_CFUNCTIONS; ++i) {
        ASSERT_NE(DbCFunctionStrings[i], nullptr) << i;
        if (i > 1) {
            EXPECT_LT(std::strcmp(DbCFunctionStrings[i - 1], DbCFunctionStrings[i]), 0)
                << i << ": " << DbCFunctionStrings[i - 1] << " before " << DbCFunctionStrings[i];
        }
    }
}

TEST(CFunctionTable, FixedIndexes)
{
    // The definition file binds by index: these must never move.
    const struct {
        int index;
        const char* name;
    } cases[] = {
        {1, "AcqMgrSetRunStopOpcInfo"},   // upper case sorts first
        {6, "TrevanishStartFrameConstraint"},
        {7, "acqMgrAcqCountGet"},
        {145, "hwAccountSystemWfmMemSizeGet"},
        {208, "measMgrUItypeSetPsd"},      // named in shorthand only
        {268, "setupSave"},
        {413, "zvhOnlyFeature"},           // the last named function
        {414, "zzUnnamedCFunction01"},     // then the ten placeholders
        {423, "zzUnnamedCFunction10"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(DbCFunctionStrings[c.index], c.name) << c.index;
}

TEST(CFunctionTable, ShorthandNamesAreListed)
{
    for (const char* name : {"measMgrUItypeSetPsd", "measMgrUIsource1SetPsd", "measMgrUIsource2SetPsd",
                             "measMgrUImeasIdxToAnnotateSet"}) {
        bool found = false;
        for (int i = 1; i < DBMS_NUM_CFUNCTIONS; ++i)
            found = found || std::strcmp(DbCFunctionStrings[i], name) == 0;
        EXPECT_TRUE(found) << name;
    }
}

TEST(CFunctionTable, DefinedFunctionsFillTheirEntriesOthersStayNull)
{
    ASSERT_EQ(dbmsCFunctionJumpTable[423], &zzUnnamedCFunction10);
    EXPECT_EQ(dbmsCFunctionJumpTable[423](2, nullptr), 1002);
    for (int i = 414; i < 423; ++i)
        EXPECT_EQ(dbmsCFunctionJumpTable[i], nullptr) << DbCFunctionStrings[i];
}

TEST(CFunctionTable, TestProgramsLinkEveryFirmwareObject)
{
    // A weak reference never pulls an object out of an archive: unless the test
    // programs take the firmware whole, functions that only the table names would
    // be missing here while libinstfw.so has them.
    // hwAccountBuildVersion is named by the table alone.
    int index = 0;
    for (int i = 1; i < DBMS_NUM_CFUNCTIONS; ++i)
        if (std::strcmp(DbCFunctionStrings[i], "hwAccountBuildVersion") == 0)
            index = i;
    ASSERT_NE(0, index);
    EXPECT_NE(dbmsCFunctionJumpTable[index], nullptr);
}

}  // namespace

namespace {

// Every named function of the table is built: the definition may bind any of them,
// and a null entry would stop "tmgr" the first time one is called.
TEST(CFunctionTable, EveryNamedEntryIsBuilt)
{
    std::string missing;
    for (int i = 1; i < DBMS_NUM_CFUNCTIONS; ++i)
        if (std::strncmp(DbCFunctionStrings[i], "zzUnnamed", 9) != 0 && dbmsCFunctionJumpTable[i] == nullptr)
            missing += std::to_string(i) + " " + DbCFunctionStrings[i] + "\n";
    EXPECT_EQ(missing, "");
}

}  // namespace
