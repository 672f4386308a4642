// The utility block's mapper area.
#include <cstdlib>
#include <new>

#include "mapper/cpp_net_mgr.h"
#include "mapper/mapper_assert.h"
#include "mapper/util_map.h"
#include "platform/dl_lib.h"
#include "shellSym.h"

namespace {
constexpr _Vx_usr_arg_t kMapDllMode = 3;
}  // namespace

void utilMapInit()
{
    SYMTAB_ID map_Dll = dlopen("Map_Dll", kMapDllMode);
    MAPPER_ASSERT(NULL != map_Dll, "../src/utilMapper.cpp, line 69");
    // Publishes the list's address, which is why the hookup rebuilds the object in place.
    int returnVal = dlAdd(map_Dll, "UtilMapperRtlDataList", &UtilMapperRtlDataList);
    MAPPER_ASSERT(EXIT_SUCCESS == returnVal, "../src/utilMapper.cpp, line 74");
    caldiagMapInit();
}

// Needs utilMapInit first, because the cal/diag items added here are created there. A repeated
// call starts from an empty list, so items do not pile up.
void utilMapHookup()
{
    // In place: the utility net manager and "Map_Dll" keep the list's address.
    new (&UtilMapperRtlDataList) MapperRtlDataList();
    // Must follow the reconstruction, which would discard an earlier binding.
    UtilMapperRtlDataList.registerCppNetMgr(&TheUtilCppNetMgr);
    saveRecallWfmMapHookup();
    caldiagMapHookup();
}

// Only the cal/diag layer has a startup step.
void utilMapStartup() { caldiagMapStartup(); }

SHELL_FUNC(utilMapInit);
SHELL_FUNC(utilMapHookup);
SHELL_FUNC(utilMapStartup);
