#include "gpib_port_init.h"

#include "hostlink/gpib/mvl_gpib_driver.h"
#include "hostlink/gpib/variable_dictionary.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "shellSym.h"

TASK_ID gpibReader_taskId = 0;
StatusHandlerSrun* gpibPortStatusHandler = nullptr;

namespace {

constexpr uint32_t gpibMgr_address = 0x00158054;
constexpr uint32_t gpibMgr_mode = 0x0015C070;
constexpr uint32_t GPIBtalkListen = 0x00130004;

}  // namespace

int GpibInit()
{
    gpibHistoryRecorder = new historyRecorder;
    SYS_ASSERT(gpibHistoryRecorder);
    gpibPortStatusHandler = new StatusHandlerSrun;
    driver = new MvlGpibDriver(nullptr, gpibPortStatusHandler, nullptr);
    SYS_ASSERT(driver);
    // The application variables, for every command channel.
    AppsVarValueDictPtr = new VariableDictionary;

    SYS_ASSERT(dbDirty != nullptr);
    int32_t address = dbDirty->getLong(gpibMgr_address, dbErrorAssert, 0);
    int retStatus = driver->setGPIBprimaryAddress(static_cast<uint32_t>(address));
    SYS_ASSERT(retStatus == 0);
    driver->setGpibDMA(1);
    if (dbDirty->getEnum(gpibMgr_mode, dbErrorAssert, 0) == GPIBtalkListen) {
        retStatus = driver->placeGPIBonOrOffLine(1);
        SYS_ASSERT(retStatus == 0);
    } else if (driver->isGPIBonLine()) {
        retStatus = driver->placeGPIBonOrOffLine(0);
        SYS_ASSERT(retStatus == 0);
    }

    TASK_ID writer = -1;
    gpibReader_taskId = driver->spawnTasks(&writer);
    SYS_ASSERT(writer != ERROR);
    SYS_ASSERT(gpibReader_taskId != ERROR);
    return 0;
}

SHELL_FUNC(GpibInit);
