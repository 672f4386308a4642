// The registry of named symbol tables, and its coexistence with the host's
// dynamic loader of the same function names.
#include "platform/dl_lib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shellSym.h"

namespace {

int tmgrFunction() { return 1; }
int dbmsFunction() { return 2; }
int tmgrObject = 7;

class DlLibTest : public ::testing::Test {
protected:
    // Every test starts as a fresh boot: no directory yet.
    void SetUp() override { dllTable = nullptr; }
};

TEST_F(DlLibTest, NothingIsFoundBeforeAnyTableExists)
{
    EXPECT_EQ(nullptr, dlopen("Tmgr_Dll", _Vx_usr_arg_t{0}));
    EXPECT_EQ(nullptr, dllTable);
}

TEST_F(DlLibTest, FindsValuesByTableAndExactName)
{
    SYMTAB_ID tmgr = dlReg("Tmgr_Dll", 5);
    SYMTAB_ID map = dlReg("Map_Dll", 4);
    ASSERT_NE(nullptr, tmgr);
    ASSERT_NE(nullptr, map);
    ASSERT_NE(tmgr, map);
    int added = 0;
    added |= dlAdd(tmgr, "TmgrPtr", &tmgrObject);
    added |= dlAdd(tmgr, "tmgrCreateInputQueue", reinterpret_cast<void*>(&tmgrFunction));
    added |= dlAdd(tmgr, "dbmsDbObjectDbmsGetArrayNumElems ", reinterpret_cast<void*>(&dbmsFunction));
    added |= dlAdd(tmgr, "EventLoggerPtr", nullptr);   // registered before the object exists
    added |= dlAdd(map, "MapperUpReceiverSlowPtr", &tmgrObject);
    ASSERT_EQ(0, added);

    EXPECT_EQ(tmgr, dlopen("Tmgr_Dll", _Vx_usr_arg_t{3}));
    EXPECT_EQ(map, dlopen("Map_Dll", _Vx_usr_arg_t{0}));

    struct Lookup {
        SYMTAB_ID table;
        const char* name;
        void* expected;
    } lookups[] = {
        {tmgr, "TmgrPtr", &tmgrObject},
        {tmgr, "tmgrCreateInputQueue", reinterpret_cast<void*>(&tmgrFunction)},
        {tmgr, "dbmsDbObjectDbmsGetArrayNumElems ", reinterpret_cast<void*>(&dbmsFunction)},
        {tmgr, "dbmsDbObjectDbmsGetArrayNumElems", nullptr},
        {tmgr, "tmgrptr", nullptr},
        {tmgr, "EventLoggerPtr", nullptr},
        {tmgr, "MapperUpReceiverSlowPtr", nullptr},
        {map, "TmgrPtr", nullptr},
        {map, "MapperUpReceiverSlowPtr", &tmgrObject},
    };
    for (const Lookup& l : lookups)
        EXPECT_EQ(l.expected, dlsym(l.table, l.name)) << l.name;

    EXPECT_EQ(nullptr, dlopen("Rtl_Dll", _Vx_usr_arg_t{0}));
    EXPECT_EQ(nullptr, dlopen("Tmgr_Dll ", _Vx_usr_arg_t{0}));
}

TEST_F(DlLibTest, RefusesSecondTableAndDuplicateName)
{
    SYMTAB_ID first = dlReg("Map_Dll", 4);
    ASSERT_NE(nullptr, first);
    ASSERT_EQ(0, dlAdd(first, "AcqMapperRtlDataList", &tmgrObject));

    EXPECT_EQ(nullptr, dlReg("Map_Dll", 4));
    EXPECT_EQ(first, dlopen("Map_Dll", _Vx_usr_arg_t{0}));
    EXPECT_EQ(1, dlAdd(first, "AcqMapperRtlDataList", reinterpret_cast<void*>(&tmgrFunction)));
    EXPECT_EQ(&tmgrObject, dlsym(first, "AcqMapperRtlDataList"));
}

TEST_F(DlLibTest, LibInitStartsANewDirectory)
{
    ASSERT_NE(nullptr, dlReg("Tmgr_Dll", 5));
    EXPECT_EQ(0, dlLibInit());
    EXPECT_NE(nullptr, dllTable);
    EXPECT_EQ(nullptr, dlopen("Tmgr_Dll", _Vx_usr_arg_t{0}));
}

// The firmware's dlopen/dlsym are overloads of their own: the host loader keeps
// working in the same process, and the shell reaches the firmware's by name.
TEST_F(DlLibTest, HostLoaderAndRegistryBothWork)
{
    void* self = ::dlopen(nullptr, RTLD_NOW);
    ASSERT_NE(nullptr, self);
    EXPECT_EQ(reinterpret_cast<void*>(&std::strlen), ::dlsym(self, "strlen"));
    void* hostDlopen = ::dlsym(RTLD_DEFAULT, "dlopen");
    ASSERT_NE(nullptr, hostDlopen);
    EXPECT_NE(reinterpret_cast<void*>(
                  static_cast<SYMTAB_ID (*)(const char*, _Vx_usr_arg_t)>(&dlopen)),
              hostDlopen);
    ::dlclose(self);

    SYMTAB_ID rtl = dlReg("Rtl_Dll", 4);
    ASSERT_NE(nullptr, rtl);
    ASSERT_EQ(0, dlAdd(rtl, "cc_getFloat", reinterpret_cast<void*>(&tmgrFunction)));

    const ShellSym* shellDlopen = shellSymFind("dlopen");
    const ShellSym* shellDlsym = shellSymFind("dlsym");
    ASSERT_NE(nullptr, shellDlopen);
    ASSERT_NE(nullptr, shellDlsym);
    ShellValue name{ShellValue::Str, reinterpret_cast<intptr_t>("Rtl_Dll"), 0.0};
    ShellValue mode{ShellValue::Int, 0, 0.0};
    ShellValue table;
    shellDlopen->invoke(shellDlopen->address, {name, mode}, &table);
    EXPECT_EQ(reinterpret_cast<intptr_t>(rtl), table.i);

    ShellValue symbol{ShellValue::Str, reinterpret_cast<intptr_t>("cc_getFloat"), 0.0};
    ShellValue value;
    shellDlsym->invoke(shellDlsym->address, {table, symbol}, &value);
    EXPECT_EQ(reinterpret_cast<intptr_t>(&tmgrFunction), value.i);
}

}  // namespace
