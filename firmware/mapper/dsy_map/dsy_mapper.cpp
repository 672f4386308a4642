// The display block's mapper area, and the registration of the math area's list.
#include <cstdlib>
#include <new>

#include "display/dsy_net_mgr.h"
#include "display/dsy_tx.h"
#include "mapper/dsy_map_layers.h"
#include "mapper/mapper_assert.h"
#include "platform/dl_lib.h"
#include "shellSym.h"

// Never destroyed (a list's destructor asserts).
MapperRtlDataList& DsyMapperRtlDataList = *new MapperRtlDataList();

namespace {
constexpr _Vx_usr_arg_t kMapDllMode = 3;
}  // namespace

// Makes the display list reachable by name for code that looks it up in "Map_Dll", then sets up
// the transmit fields.
void dsyMapInit()
{
    SYMTAB_ID map_Dll = dlopen("Map_Dll", kMapDllMode);
    MAPPER_ASSERT(NULL != map_Dll, "../src/dsyMapper.cpp, line 74");
    // DsyMapperRtlDataList is a reference, so this publishes the address of the heap object
    // itself. That address stays valid because dsyMapHookup rebuilds the list in place.
    int returnVal = dlAdd(map_Dll, "DsyMapperRtlDataList", &DsyMapperRtlDataList);
    MAPPER_ASSERT(EXIT_SUCCESS == returnVal, "../src/dsyMapper.cpp, line 79");
    dsyInitDsyTxFields();
}

void dsyMapHookup()
{
    // In place: the display net manager and "Map_Dll" keep the list's address.
    new (&DsyMapperRtlDataList) MapperRtlDataList();
    // Comes after the construction, which starts the list afresh, and before the layers add their
    // items.
    DsyMapperRtlDataList.registerCppNetMgr(&TheDsyCppNetMgr);
    dsyAcqModeMapHookup(DsyMapperRtlDataList);
    dsyCursorMapHookup(DsyMapperRtlDataList);
    dsyHistoMapHookup(DsyMapperRtlDataList);
    dsyMaskDrawMapHookup(DsyMapperRtlDataList);
    dsyTraceMapHookup(DsyMapperRtlDataList);
    dsyTrigMapHookup(DsyMapperRtlDataList);
    dsyZoomMapHookup(DsyMapperRtlDataList);
    maskTestMapHookup(DsyMapperRtlDataList);
    dsyTraceVLimitMapHookup(DsyMapperRtlDataList);
    dsyMeasAnnoMapHookup(DsyMapperRtlDataList);
}

// Publishes the list's address only; it neither constructs the list nor adds items to it.
void mathMapperInit()
{
    SYMTAB_ID map_Dll = dlopen("Map_Dll", kMapDllMode);
    MAPPER_ASSERT(NULL != map_Dll, "../src/mathmeas_Mapper.cpp, line 424");
    int returnVal = dlAdd(map_Dll, "TheMathMeasRtlDataList", &TheMathMeasRtlDataList);
    MAPPER_ASSERT(EXIT_SUCCESS == returnVal, "../src/mathmeas_Mapper.cpp, line 429");
}

// Hands the three entries to the shell, where the start-up script calls them.
SHELL_FUNC(dsyMapInit);
SHELL_FUNC(dsyMapHookup);
SHELL_FUNC(mathMapperInit);
