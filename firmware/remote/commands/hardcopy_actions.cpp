#include "remote/commands/hardcopy_actions.h"

#include <cstring>
#include <string>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "remote/commands/hardcopy_ids.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "shellSym.h"
#include "taskLib.h"

namespace {

using namespace hardcopyIds;

constexpr int32_t kEventTimedOut = 245;
constexpr int32_t kEventFileNameError = 257;

int sleepTicks(int ticks)
{
    return taskDelay(ticks);
}

void startAndWait(uint32_t request, CPSrun* processor, GenericDriverSrun* driver, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO value;
    value.setLongLongValue(static_cast<int64_t>(request));
    // Settings given before the start in the message are applied first.
    gpibSet(hardcopyMgr_toggle, &value, driver, -1, GpibTerminatingSet, GpibLookAhead);
    hardcopyExportWaitForCompletion(status);
}

}  // namespace

int (*gpibHardcopySleep)(int ticks) = sleepTicks;

void hardcopyExportWaitForCompletion(ParseStatusSrun& status)
{
    int32_t waited = 0;
    for (;;) {
        if (dbCheckPoint->getEnum(hardcopyMgr_toggle, dbErrorLog, 0) == DONE) {
            status.setSuccess();
            return;
        }
        gpibHardcopySleep(GpibHardcopyDelayInterval);
        waited += GpibHardcopyDelayInterval;
        if (waited > GpibHardcopyTimeout)
            break;
    }
    status.setError(kEventTimedOut, nullptr, nullptr);
}

void exportStart(CPSrun* processor, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    startAndWait(HARDCOPYexportStart, processor, driver, status);
}

void hardcopyStart(CPSrun* processor, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*,
                   ParseStatusSrun& status)
{
    startAndWait(START, processor, driver, status);
}

void gpibHardcopyFilenameSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                             ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = arguments != nullptr ? arguments->fetch(0) : nullptr;
    StringBufDTO* text = argument != nullptr ? argument->asStringBufDTO() : nullptr;
    SYS_ASSERT(text != nullptr);
    int length = 0;
    const char* bytes = text->value(length);
    const std::string name(bytes != nullptr ? bytes : "", bytes != nullptr ? static_cast<size_t>(length) : 0);
    // The setting holds 127 characters: a longer name is refused, never cut.
    char path[kGpibStringMaxChars + 1];
    if (gpibFormatFilePath(name.c_str(), kGpibImagesDirectory, path, sizeof path) != 0) {
        status.setError(kEventFileNameError, nullptr, nullptr);
        return;
    }
    StringBufDTO formatted(path, static_cast<int>(std::strlen(path)));
    gpibSet(hardcopyMgr_filename, &formatted, driver, -1, GpibAddToBatch, GpibLookAhead);
    status.setSuccess();
}
