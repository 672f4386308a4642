/*
 * Builds the acquisition block's list of mapped data and the helper working on it, publishes the
 * list by name, and binds it to the block's net manager in a separate, later step.
 */
#include "mapper/acq_mapper.h"

#include <cstdlib>
#include <new>

#include "mapper/block_mapper_lists.h"
#include "mapper/cpp_net_mgr.h"
#include "mapper/downmap_helper.h"
#include "mapper/mapper_assert.h"
#include "platform/dl_lib.h"
#include "platform/sys_log.h"
#include "shellSym.h"

void initAcqMapper()
{
    // In place: the list keeps the address the block's net manager already holds.
    new (&AcqMapperRtlDataList) MapperRtlDataList();
    downmapHelper = new DownmapHelper(AcqMapperRtlDataList);
    SYS_logMsg("initAcqMapper: Enter\n");
    SYMTAB_ID map_Dll = dlopen("Map_Dll", 0);
    MAPPER_ASSERT(NULL != map_Dll, "../src/acqMapper.cpp, line 56");
    // Adding a name that is already there fails, so a second init on the same "Map_Dll" asserts.
    int returnVal = dlAdd(map_Dll, "AcqMapperRtlDataList", &AcqMapperRtlDataList);
    MAPPER_ASSERT(EXIT_SUCCESS == returnVal, "../src/acqMapper.cpp, line 61");
}

// Must follow initAcqMapper, whose fresh list has no net manager.
void hookupAcqMapper() { AcqMapperRtlDataList.registerCppNetMgr(&TheAcqCppNetMgr); }

void startupAcqMapper() {}

SHELL_FUNC(initAcqMapper);
SHELL_FUNC(hookupAcqMapper);
SHELL_FUNC(startupAcqMapper);
