#include "remote/commands/cali_diag_actions.h"

#include <cstring>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_service_actions.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "remote/commands/caliDiag_ids.h"
#include "remote/commands/gpib_cmd_groups.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "shellSym.h"
#include "vertical/calibration/chan_cal.h"
#include "vertical/calibration/cvr_driver.h"

// Set by :DIAg:EXECUTE just before its request: that send waits until the
// diagnostics run, and the next send waits for the request's transaction.
uint8_t GpibDiagsStarting = 0;

namespace {

using namespace caliDiagIds;

constexpr int32_t kEventItemRange = 120;
constexpr const char* kItemRangeText = "Item arg must be between 0 and 15";
// Keyword index of CH in the :CALibrate:...:CH<x> headers.
constexpr int32_t kChannelKeyword = 2;

DTO* argumentAt(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(argument != nullptr);
    return argument;
}

void answerNumber(DTOListSrun* responses, double value, NumericOutputTypesSrun format, ParseStatusSrun& status)
{
    auto* answer = new NrfDTO(value, format);
    answer->makeDynamic();
    responses->add(answer, status);
}

// Sends the request alone, waits for it, then answers the status it left.
void requestThenAnswer(uint32_t request, uint32_t requestValue, uint32_t statusParameter, int32_t element,
                       CPSrun* processor, DTOListSrun* responses, GenericDriverSrun* driver,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    gpibSetNumber(request, requestValue, driver, element, GpibTerminatingSet);
    answerNumber(responses, calEnumToIndex(gpibGetEnumerator(statusParameter, element)), IntegerOutputSrun, status);
}

bool serviceAccess(HeaderSrun* header, ParseStatusSrun& status)
{
    gpibVerifyBackdoorAccess(header, status, 1);
    return status.isSuccess();
}

// The status parameter a :CALibrate:RESults:<kind> header names.
uint32_t resultsParameter(const HeaderSrun* header)
{
    const int n = header != nullptr ? header->numKeywords() : 0;
    const char* kind = n > 0 ? header->keyword(n - 1)->text() : "";
    if (strncasecmp(kind, "VOL", 3) == 0)
        return calMgr_cvrCalStatus;
    if (strncasecmp(kind, "FREQ", 4) == 0)
        return calMgr_freqCalStatus;
    if (strncasecmp(kind, "TRIG", 4) == 0)
        return calMgr_triggerPulseCalStatus;
    return calMgr_internalCalStatus;
}

// The item number of a :DIAg:ITEM query, or -1 with event 120.
int32_t itemNumber(DTOListSrun* arguments, ParseStatusSrun& status)
{
    NrfDTO* number = argumentAt(arguments, 0)->asNrfDTO();
    SYS_ASSERT(number != nullptr);
    const int32_t item = number->convertToLong();
    if (item < 0 || item >= kDiagItemCount) {
        status.setError(kEventItemRange, kItemRangeText, nullptr);
        return -1;
    }
    return item;
}

void itemPart(uint32_t parameterId, CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
              GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const int32_t item = itemNumber(arguments, status);
    if (item < 0)
        return;
    gpibSimpleGet(processor, nullptr, responses, driver, header, status, parameterId, item, GpibIndexIsElement);
}

void readAbort()
{
    // Reading the pseudo-parameter raises the abort flag; nothing is sent.
    dbCheckPoint->getShort(diag_abort, dbErrorLog, 0);
}

}  // namespace

int32_t calEnumToIndex(uint32_t calStatus)
{
    if (calStatus == CALpass)
        return 0;
    if (calStatus == CALinitialized)
        return 1;
    if (calStatus == CALrunning)
        return 2;
    if (calStatus == CALwarmUp)
        return 3;
    return -1;
}

void calQA(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
           ParseStatusSrun& status)
{
    requestThenAnswer(calMgr_calibrate, START, calMgr_internalCalStatus, -1, processor, responses, driver, status);
}

void calHFstep(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
               ParseStatusSrun& status)
{
    requestThenAnswer(calMgr_adjustSkew, STARTgpib, calMgr_internalCalStatus, -1, processor, responses, driver,
                      status);
}

void calProbeRun(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status)
{
    const int32_t channel = gpibComputeElement(header, kChannelKeyword, GpibSuffixMinusOne);
    requestThenAnswer(signalPathMgr_probeCalCmd, START, signalPathMgr_probeCalStatus, channel, processor,
                      responses, driver, status);
}

void calProbeQA(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const int32_t channel = gpibComputeElement(header, kChannelKeyword, GpibSuffixMinusOne);
    answerNumber(responses, calEnumToIndex(gpibGetEnumerator(signalPathMgr_probeCalStatus, channel)),
                 IntegerOutputSrun, status);
}

void gpibCalibrate(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                   ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (!serviceAccess(header, status))
        return;
    EnumDTO* kind = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(kind != nullptr);
    if (kind->isMatch("INTERNAL"))
        gpibSetNumber(calMgr_calibrate, CALrun, driver, -1, GpibAddToBatch);
    else
        SYS_logMsg("sorry, CVRsetup is currently out of service, try again soon.\n");
    status.setSuccess();
}

void gpibCalResultsSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (!serviceAccess(header, status))
        return;
    gpibSetEnum(processor, arguments, driver, header, status, resultsParameter(header), -1, GpibSuffixMinusOne,
                GpibAddToBatch, GpibLookAhead);
}

void gpibCalBackdoorGetEnum(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                            GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (!serviceAccess(header, status))
        return;
    gpibGetEnum(processor, arguments, responses, driver, header, status, resultsParameter(header), -1,
                GpibSuffixMinusOne);
}

void gpibCalBackdoorGet(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                        GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (!serviceAccess(header, status))
        return;
    // Reading the store commits the calibration constants and answers the result.
    gpibSimpleGet(processor, arguments, responses, driver, header, status, calMgr_store, -1, GpibSuffixMinusOne);
}

void calMarginsQA(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    if (!serviceAccess(header, status))
        return;
    const int32_t channel = gpibComputeElement(header, kChannelKeyword, GpibSuffixMinusOne);
    SYS_ASSERT(channel >= 0 && channel < 4);
    const VertRangeStress* table = vertRangeStresses[channel];
    for (int i = 0; table != nullptr && i < VERT_RANGE_STRESS_RECORDS && table[i].mVperDiv != 0.0f; ++i) {
        answerNumber(responses, table[i].mVperDiv, FixedOutputSrun, status);
        answerNumber(responses, table[i].gainTap, FixedOutputSrun, status);
        answerNumber(responses, table[i].balanceTap, FixedOutputSrun, status);
    }
    status.setSuccess();
}

void gpibSetCVR(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO* volts = argumentAt(arguments, 0)->asNrfDTO();
    SYS_ASSERT(volts != nullptr);
    setCVR(static_cast<float>(volts->fetchValue()));
    status.setSuccess();
}

void gpibGetCVR(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    NrfDTO* volts = argumentAt(arguments, 0)->asNrfDTO();
    SYS_ASSERT(volts != nullptr);
    answerNumber(responses, setCVR(static_cast<float>(volts->fetchValue())), EngineeringOutputSrun, status);
}

void gpibSetProbeComp(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                      ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* form = argumentAt(arguments, 0)->asEnumDTO();
    SYS_ASSERT(form != nullptr);
    // AC is the 1 kHz square wave, DC the calibration voltage reference.
    selectProbeComp(form->isMatch("AC") ? 1 : 0);
    status.setSuccess();
}

void gpibTest(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
              ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    StringBufDTO empty("", 0);
    StringBufDTO* key = &empty;
    if (arguments != nullptr && arguments->size() > 0) {
        key = argumentAt(arguments, 0)->asStringBufDTO();
        SYS_ASSERT(key != nullptr);
    }
    gpibSet(diag_testKey, key, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    // The key goes in one transaction, the request in a second.
    gpibSetNumber(diag_calDiagRequest, DIAGtestRequest, driver, -1, GpibTerminatingSet);
    status.setSuccess();
}

void gpibTestStop(CPSrun* processor, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    readAbort();
    status.setSuccess();
}

void gpibDiagStop(CPSrun* processor, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    readAbort();
    status.setSuccess();
}

void gpibDiagExecute(CPSrun* processor, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*,
                     ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    // Pending sets go first, so that the mark applies to the request's own send.
    gpibSendRequest();
    GpibDiagsStarting = 1;
    gpibSetNumber(diag_calDiagRequest, DIAGrequest, driver, -1, GpibTerminatingSet);
    status.setSuccess();
}

void gpibDiagStateExecute(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun*,
                          ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    DTO* argument = argumentAt(arguments, 0);
    bool on = false;
    if (EnumDTO* keyword = argument->asEnumDTO())
        on = !keyword->isMatch("OFF");
    else if (NrfDTO* number = argument->asNrfDTO())
        on = number->convertToLong() != 0;
    else
        SYS_ASSERT(!"gpibDiagStateExecute: neither a keyword nor a number");
    gpibSetNumber(diag_mode, on ? ON : OFF, driver, -1, GpibAddToBatch);
    status.setSuccess();
}

void gpibDiagSelectAll(CPSrun* processor, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*,
                       ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    gpibSetNumber(diag_level, DIAGsubsystem, driver, -1, GpibAddToBatch);
    NrfDTO first(1.0, IntegerOutputSrun);
    gpibSet(diag_selectSubsystem, &first, driver, -1, GpibAddToBatch, GpibLookAhead);
    // The read sends both and waits, so the count is that of the subsystem level.
    NrfDTO items;
    gpibGet(diagResp_numItems, &items, -1);
    gpibSet(diag_selectLast, &items, driver, -1, GpibTerminatingSet, GpibLookAhead);
    status.setSuccess();
}

void gpibDiagPowerupExec(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    status.setSuccess();
}

void gpibDiagItem(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                  HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    const int32_t item = itemNumber(arguments, status);
    if (item < 0)
        return;
    for (uint32_t part : {diagResp_itemName, diagResp_itemResult, diagResp_itemFailures, diagResp_itemSubItems}) {
        gpibSimpleGet(processor, nullptr, responses, driver, header, status, part, item, GpibIndexIsElement);
        if (!status.isSuccess())
            return;
    }
}

void gpibDiagItemName(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                      HeaderSrun* header, ParseStatusSrun& status)
{
    itemPart(diagResp_itemName, processor, arguments, responses, driver, header, status);
}

void gpibDiagItemResult(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                        GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    itemPart(diagResp_itemResult, processor, arguments, responses, driver, header, status);
}

void gpibDiagItemFailures(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                          GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    itemPart(diagResp_itemFailures, processor, arguments, responses, driver, header, status);
}

void gpibDiagItemSubitems(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                          GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    itemPart(diagResp_itemSubItems, processor, arguments, responses, driver, header, status);
}

SHELL_VAR(GpibDiagsStarting);
