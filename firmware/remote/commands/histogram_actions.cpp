#include "remote/commands/histogram_actions.h"

#include <cstdint>

#include "hostlink/gpib/gpib_actions.h"
#include "paramdb/isdb_facade.h"
#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "platform/tasks/sys_task.h"
#include "remote/commands/gpib_ship.h"
#include "remote/commands/histogram_ids.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

using namespace histogramIds;

constexpr int32_t kEventSourceNotActive = 2244;
// Element of wfmMgr_activationState that is non-zero while the histogram exists.
constexpr uint32_t kHistogramActivation = 20;
// How long the data query waits for the histogram to be read and sent.
constexpr int32_t kDataQueryWaitTicks = 1800;

using Corners = uint32_t[4];
constexpr Corners kBox = {histogram_boxX1, histogram_boxY1, histogram_boxX2, histogram_boxY2};
constexpr Corners kBoxPcnt = {histogram_boxX1Pcnt, histogram_boxY1Pcnt, histogram_boxX2Pcnt, histogram_boxY2Pcnt};

void setCorners(const Corners& corners, CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    for (int i = 0; i < 4; ++i) {
        DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
        NrfDTO* value = argument != nullptr ? argument->asNrfDTO() : nullptr;
        SYS_ASSERT(value != nullptr);
        // Only the last corner may end the batch, so all four travel together.
        gpibSet(corners[i], value, driver, -1, GpibAddToBatch, i < 3 ? GpibNeverEndBatch : GpibLookAhead);
    }
    status.setSuccess();
}

void getCorners(const Corners& corners, CPSrun* processor, DTOListSrun* responses, GenericDriverSrun* driver,
                ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    for (uint32_t corner : corners) {
        auto* value = new NrfDTO();
        gpibGet(corner, value, -1);
        value->setOutputFormat(EngineeringOutputSrun);
        value->makeDynamic();
        responses->add(value, status);
    }
}

}  // namespace

void histogramSetBox(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status)
{
    setCorners(kBox, processor, arguments, driver, status);
}

void histogramGetBox(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                     HeaderSrun*, ParseStatusSrun& status)
{
    getCorners(kBox, processor, responses, driver, status);
}

void histogramSetBoxPcnt(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                         ParseStatusSrun& status)
{
    setCorners(kBoxPcnt, processor, arguments, driver, status);
}

void histogramGetBoxPcnt(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                         HeaderSrun*, ParseStatusSrun& status)
{
    getCorners(kBoxPcnt, processor, responses, driver, status);
}

void histDataQuery(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (dbCheckPoint->getShortAt(wfmMgr_activationState, kHistogramActivation, dbErrorLog, 0) == 0) {
        status.setError(kEventSourceNotActive, nullptr, nullptr);
        return;
    }
    const uint32_t source = dbCheckPoint->getEnum(saveRecallWfm_source, dbErrorLog, 0);
    lastWfm_source = source;
    gpibSetNumber(saveRecallWfm_source, MEAShistogram, driver, -1, GpibTerminatingSet, GpibLookAhead);
    gpibWfmTransferBegin(GpibWfmOutContext{processor, driver, header, arguments, responses});
    gpibSetNumber(saveRecallWfm_IOdevice, WFMgpib, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSetNumber(saveRecallWfm_modeWrapper, WFMcurveQuery, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSendRequest();
    // The save/recall executor reads the histogram's slot; its write signal ships
    // the set in a later transaction, and the wrapper leaves the query once the
    // read is given back. Until then the context stays this query's.
    int32_t waited = 0;
    while (waited < kDataQueryWaitTicks &&
           static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_modeWrapper, -1)) == WFMcurveQuery) {
        SYS_taskDelay(1);
        ++waited;
    }
    if (waited == kDataQueryWaitTicks) {
        // Nothing was read in time: the query ends here, and a late histogram
        // finds no query waiting and is not sent.
        SYS_logMsg("histDataQuery: the histogram was not sent in time\n");
        gpibSetNumber(saveRecallWfm_modeWrapper, DONE, driver, -1, GpibTerminatingSet, GpibLookAhead);
    }
    gpibWfmTransferEnd();
    // The transfer leaves the histogram as the data source: the source the query
    // found goes back, alone, so the curve queries that follow read what they did.
    gpibSetNumber(saveRecallWfm_source, source, driver, -1, GpibTerminatingSet, GpibLookAhead);
    // The response went out during the transaction, or not at all.
    processor->answerSent = 1;
    status.setSuccess();
}
