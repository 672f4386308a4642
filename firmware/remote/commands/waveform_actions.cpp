/*
 * Carries out the remote commands that move waveform curves and describe waveforms. The curve
 * query and the curve command do not transfer data themselves: they publish a context, set a mode
 * parameter, and poll in one-tick delays until the mode changes or a wait limit runs out. The list
 * of data sources, ended by WFMnone when it holds fewer than twelve, is shared state: the set and
 * get actions edit and report it, the activity check walks it, and the combined waveform query
 * rewrites it while running and then restores it. Actions whose output has already been written
 * elsewhere set answerSent.
 */
#include "remote/commands/waveform_actions.h"

#include <cstdio>
#include <cstring>

#include "constraints/conversions/wfm_enum.h"
#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_enums.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "platform/log/sys_log.h"
#include "platform/sys_assert.h"
#include "platform/tasks/sys_task.h"
#include "remote/commands/gpib_curve_input.h"
#include "remote/commands/gpib_ship.h"
#include "remote/commands/waveform_ids.h"
#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

using namespace waveformIds;

// Rows are picked by a waveform's wfmClass, and columns follow the field order of
// WaveformParamIds, so a reordering on either side must be matched on the other. The channel row
// takes its horizontal entries from horzCmdr, which wfmGetWfmId reads with element -1 instead of a
// channel number.
const WaveformParamIds waveformParamIDlookupTable[3] = {
    {"Ch", signalPathMgr_gain, signalPathMgr_units, horzCmdr_mainTimePerDiv, horzCmdr_timeUnits,
     horzCmdr_mainRecLength},
    {"Math", mathMgr_vertScale, mathMgr_userVertUnits, mathMgr_horzTDiv, mathMgr_userHorzUnits, mathMgr_recordLength},
    {"Ref", refMgr_vertScale, refMgr_vertUnits, refMgr_horzTDiv, refMgr_horzUnits, refMgr_recordLength},
};

namespace {

constexpr int32_t kErrMissingParameter = 109;
constexpr int32_t kErrWaveformInvalid = 2241;
constexpr int32_t kErrSourceNotActive = 2244;
constexpr int32_t kErrTooManyPoints = 2253;
constexpr int32_t kErrTooFewPoints = 2254;
constexpr int32_t kErrAliasSyntax = 2271;
// Both the length of the data-source list and the size of the copy gpibWavfrm keeps of it.
constexpr int32_t kSources = 12;
// Waveform index of the first reference: references 0 to 3 sit at indexes 8 to 11, so code
// converts between the two by adding or subtracting 8.
constexpr int32_t kFirstRefIndex = 8;
// How long a curve command waits for the reference's set to take its data.
constexpr int32_t kCurveSetWaitTicks = 1000;
// How long a curve query waits for its sources to be read and sent.
constexpr int32_t kCurveQueryWaitTicks = 1800;

double readReal(uint32_t parameterId, int32_t element)
{
    NrfDTO value;
    gpibGet(parameterId, &value, element);
    return value.fetchValue();
}

// The text is copied by its reported length, not up to a terminator. A null text gives an empty
// string, and a text longer than the buffer is cut and still terminated.
void readText(uint32_t parameterId, int32_t element, char* out, size_t size)
{
    StringBufDTO value(kGpibStringMaxChars);
    gpibGet(parameterId, &value, element);
    int length = 0;
    const char* text = value.value(length);
    std::snprintf(out, size, "%.*s", text != nullptr ? length : 0, text != nullptr ? text : "");
}

// Takes a waveform index (0 to 11), whereas refDefined takes a reference number counted from 0.
// REF2 is isOn(9) but refDefined(1).
bool isOn(uint16_t index) { return gpibGetNumber(wfmMgr_activationState, index) != 0; }

bool refDefined(int32_t ref) { return static_cast<uint32_t>(gpibGetNumber(refMgr_defined, ref)) == WFMdefined; }

// Expects an object fresh from new. Callers finish setting its value first and do not touch it
// after this call.
void addResponse(DTOListSrun* responses, DTO* response, ParseStatusSrun& status)
{
    response->makeDynamic();
    responses->add(response, status);
}

}  // namespace

// Stops at the first WFMnone or at the first source that fails, so only the earliest failure is
// reported. An empty list passes.
bool gpibAreAllDataSourcesActive(ParseStatusSrun& status)
{
    for (int32_t i = 0; i < kSources; ++i) {
        const auto source = static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_dataSources, i));
        if (source == WFMnone)
            break;
        const uint16_t index = convertWfmEnumToIndex(source);
        // An index of MAXWFMS or more has no activation state to look up, so such a source does
        // not fail the check.
        if (index >= MAXWFMS || isOn(index))
            continue;
        // Only references can be empty. For index 9 the test is refDefined(1), and an undefined
        // one gives 2241; a source that is merely off gives 2244.
        const bool emptyRef = index >= kFirstRefIndex && !refDefined(index - kFirstRefIndex);
        status.setError(emptyRef ? kErrWaveformInvalid : kErrSourceNotActive, nullptr, nullptr);
        return false;
    }
    return true;
}

void wfmCurveQuery(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                   HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    if (!gpibAreAllDataSourcesActive(status))
        return;
    // The context has to be in place before the request goes out, because the transactions that
    // request sets off are the ones that send the curves.
    gpibWfmTransferBegin(GpibWfmOutContext{cp, driver, header, args, responses});
    // Device and mode travel in one batch, so the executor does not see the curve query mode with
    // an older device setting.
    gpibSetNumber(saveRecallWfm_IOdevice, WFMgpib, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSetNumber(saveRecallWfm_modeWrapper, WFMcurveQuery, driver, -1, GpibAddToBatch, GpibNeverEndBatch);
    gpibSendRequest();
    // Each source goes out in a later transaction, once the executor has read it;
    // the wrapper leaves the curve query after the last one. Until then the
    // context stays this query's.
    int32_t waited = 0;
    // The limit is tested before the mode is read, so waited reaches 1800 only if 1800 checks in a
    // row still found WFMcurveQuery.
    while (waited < kCurveQueryWaitTicks &&
           static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_modeWrapper, -1)) == WFMcurveQuery) {
        SYS_taskDelay(1);
        ++waited;
    }
    if (waited == kCurveQueryWaitTicks) {
        // Nothing served the query: it ends here, so that the next one starts
        // afresh; a late curve finds no query waiting and is not sent.
        SYS_logMsg("wfmCurveQuery: the sources were not sent in time\n");
        gpibSetNumber(saveRecallWfm_modeWrapper, DONE, driver, -1, GpibTerminatingSet, GpibLookAhead);
    }
    // Runs after a timeout as well. The context refers to this call's arguments and responses, so
    // it must not outlive the call.
    gpibWfmTransferEnd();
    // The response went out during the transaction, or not at all.
    cp->answerSent = 1;
    status.setSuccess();
}

// Produces no response of its own; it only marks the answer as sent and succeeds.
void wfmCurveQuery2(CPSrun* cp, DTOListSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*,
                    ParseStatusSrun& status)
{
    cp->answerSent = 1;
    status.setSuccess();
}

// Checks the argument, the destination and the reference's state before any transfer begins, then
// hands the data over through a context and waits for the mode to change. Success is reported even
// when the wait runs out.
void wfmCurveSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    DTO* argument = args != nullptr && args->size() > 0 ? args->fetch(0) : nullptr;
    // The curve arrives either as a binary block or as a list of numbers. From here on, a null
    // block means that numbers is set.
    BlockWfmInDTO* block = argument != nullptr ? argument->asBlockWfmInDTO() : nullptr;
    NrfWfmInDTO* numbers = argument != nullptr ? argument->asNrfWfmInDTO() : nullptr;
    if (block == nullptr && numbers == nullptr) {
        status.setError(kErrMissingParameter, nullptr, nullptr);
        return;
    }
    // A refused curve must still be consumed, or its remaining data would be left in the driver's
    // input. flushData also receives status, so callers set their own error after discarding.
    auto discard = [&] {
        if (block != nullptr)
            block->flushData(driver, status);
        else
            numbers->eatRestOfData(driver);
    };
    const auto destination = static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_destination, -1));
    const uint32_t refs[4] = {::WFMref1, ::WFMref2, ::WFMref3, ::WFMref4};
    int32_t ref = -1;
    for (int32_t r = 0; r < 4; ++r)
        if (destination == refs[r])
            ref = r;
    if (ref < 0) {
        // A file destination takes no curve from here.
        SYS_ASSERT(destination == WFMfile);
        discard();
        status.setError(kErrSourceNotActive, nullptr, nullptr);
        return;
    }
    // A reference that holds nothing may be written while it is off; one that already holds a
    // waveform must be on.
    if (refDefined(ref) && !isOn(static_cast<uint16_t>(kFirstRefIndex + ref))) {
        discard();
        status.setError(kErrSourceNotActive, nullptr, nullptr);
        return;
    }
    if (block != nullptr) {
        // A block that is too large only queues event 2253 and the transfer goes ahead, while a
        // failed block ends the command with 2254.
        const BlockWfmInStateSrun state = block->parseState();
        if (state == BlockWfmTooLargeSrun)
            gpibReportEvent(cp, driver, kErrTooManyPoints, nullptr);
        if (state == BlockWfmFailedSrun) {
            status.setError(kErrTooFewPoints, nullptr, nullptr);
            return;
        }
    }
    // As with the curve query, the context comes first: the mode set that follows starts the
    // operation that uses it.
    gpibCurveInTransferBegin(GpibWfmInContext{cp, driver, block, numbers});
    gpibSetNumber(saveRecallWfm_mode, WFMcurveSet, driver, -1, GpibTerminatingSet, GpibLookAhead);
    // A defined reference takes the curve in a later transaction of its own, once
    // the executor has handed the reference's set up: the data stays this
    // command's until that operation has ended (the mode leaves WFMcurveSet).
    for (int32_t waited = 0;
         waited < kCurveSetWaitTicks && static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_mode, -1)) == WFMcurveSet;
         ++waited)
        SYS_taskDelay(1);
    gpibCurveInTransferEnd();
    // Whatever the transfer left of a block is read to its end.
    ParseStatusSrun drain;
    // Uses a status of its own, so trouble while draining does not change this command's result.
    // The loop ends once the block leaves the BlockWfmRead state.
    while (block != nullptr && block->parseState() == BlockWfmReadSrun)
        block->readNextBlockChunk(driver, drain);
    status.setSuccess();
}

// Runs a small command string per source through the parser, so each preamble and curve comes from
// the ordinary commands. A failing source ends the run.
void gpibWavfrm(CPSrun* cp, DTOListSrun*, DTOListSrun*, GenericDriverSrun* driver, HeaderSrun*,
                ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    if (!gpibAreAllDataSourcesActive(status))
        return;
    // Every :DATA:SOURCE below overwrites the list being walked, so the loop works from this copy,
    // which also serves to restore it.
    uint32_t saved[kSources];
    for (int32_t i = 0; i < kSources; ++i)
        saved[i] = static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_dataSources, i));
    // Set before the loop so that an error found in it is what remains.
    status.setSuccess();
    for (int32_t i = 0; i < kSources && saved[i] != WFMnone; ++i) {
        const char* keyword = gpibGetEnumStr(saveRecallWfm_source, saved[i]);
        SYS_ASSERT(keyword != nullptr);
        char text[96];
        // For the keyword CH1 this gives ":DATA:SOURCE CH1;:WFMOUTPRE?;:CURVE?".
        const int length = std::snprintf(text, sizeof text, ":DATA:SOURCE %s;:WFMOUTPRE?;:CURVE?", keyword);
        auto* alias = new AliasDriverSrun(driver, text, length, nullptr);
        ParseStatusSrun run;
        cp->startupUntilErrorEvent(alias, run, 1);
        if (run.isError()) {
            // The error text is built from the alias, so this has to happen before the alias is
            // deleted.
            run.buildTernaryString(alias);
            const ErrorCodeSrun code = run.errorCode();
            // Command errors, 100 to 199, are reported as 2271, since the faulty text was
            // generated here and not sent by the controller. Thus 109 becomes 2271, while 2244
            // passes through unchanged.
            const bool commandError = code >= 100 && code <= 199;
            status.setError(commandError ? kErrAliasSyntax : code, nullptr, run.ternaryString());
            delete alias;
            // Leaves the loop without returning, so the source list is still restored below.
            break;
        }
        delete alias;
    }
    // The list goes back as it was, in one transaction.
    for (int32_t i = 0; i < kSources; ++i)
        gpibSetNumber(saveRecallWfm_dataSources, saved[i], driver, i, GpibAddToBatch, GpibNeverEndBatch);
    gpibSendRequest();
    // Each unit wrote its own response; this one has none.
    cp->answerSent = 1;
}

// Describes the current source in one line of text, taking scales and units from the table row for
// its kind.
void wfmGetWfmId(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                 ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    const auto source = static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_source, -1));
    // The histogram's query can leave the source outside the twelve waveforms.
    bool known = false;
    // Must precede the conversion, whose result is used as an index into WfmParticulars without a
    // further check.
    for (uint32_t id : wfmID)
        known = known || id == source;
    if (!known) {
        status.setError(kErrWaveformInvalid, nullptr, nullptr);
        return;
    }
    const uint16_t index = convertWfmEnumToIndex(source);
    const WfmParticularsType& what = WfmParticulars[index];
    if (!isOn(index)) {
        // A defined reference that is off gives 2244; an empty reference, or a channel or math
        // waveform that is off, gives 2241. The data-source check differs here: it gives 2244 for
        // a channel that is off.
        const bool savedRef = what.wfmClass == wfmClassRef && refDefined(what.number);
        status.setError(savedRef ? kErrSourceNotActive : kErrWaveformInvalid, nullptr, nullptr);
        return;
    }
    // References keep "unknown" for both texts, and math waveforms keep it for coupling, because
    // those settings are read only for the kinds below.
    const char* mode = "unknown";
    const char* coupling = "unknown";
    if (what.wfmClass != wfmClassRef) {
        const auto acqMode = static_cast<uint32_t>(gpibGetNumber(horzCmdr_acqMode, -1));
        mode = acqMode == DIGsample     ? "Sample"
               : acqMode == DIGpkDetect ? "Pk Detect"
               : acqMode == DIGhiRes    ? "Hi Res"
               : acqMode == DIGaverage  ? "Average"
               : acqMode == DIGenvelope ? "Envelope"
               : acqMode == DIGwfmDB    ? "ZizIR"
                                        : "unknown";
    }
    if (what.wfmClass == wfmClassChannel) {
        const auto c = static_cast<uint32_t>(gpibGetNumber(signalPathMgr_coupling, index));
        coupling = c == VERTac ? "AC" : c == VERTdc ? "DC" : c == VERTgnd ? "GND" : "unknown";
    }
    const WaveformParamIds& ids = waveformParamIDlookupTable[what.wfmClass];
    const int32_t number = what.number;
    // A channel's horizontal settings are single values.
    const int32_t horzElement = what.wfmClass == wfmClassChannel ? -1 : number;
    char vertUnits[40], horzUnits[40], vert[kGpibEngValueChars], horz[kGpibEngValueChars];
    readText(ids.vertUnits, number, vertUnits, sizeof vertUnits);
    readText(ids.horzUnits, horzElement, horzUnits, sizeof horzUnits);
    gpibFormatEngValue(readReal(ids.vertScale, number), vertUnits, vert);
    gpibFormatEngValue(readReal(ids.horzScale, horzElement), horzUnits, horz);
    const int64_t recordLength = gpibGetNumber(ids.recordLength, horzElement);
    char text[256];
    // Numbers are counted from 0 inside and from 1 in the text, so channel number 0 is printed as
    // "Ch1".
    const int length = std::snprintf(text, sizeof text, "%s%d, %s coupling, %s/div, %s/div, %lld points, %s mode",
                                     ids.prefix, number + 1, coupling, vert, horz,
                                     static_cast<long long>(recordLength), mode);
    addResponse(responses, new StringBufDTO(text, length, TrueSrun, TrueSrun), status);
}

// Writes the keywords to elements 0 onwards in one batch. Arguments beyond the twelfth are
// ignored.
void gpibSetDataSources(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun*,
                        ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    int32_t n = 0;
    for (; args != nullptr && n < args->size() && n < kSources; ++n) {
        EnumDTO* keyword = args->fetch(n)->asEnumDTO();
        SYS_ASSERT(keyword != nullptr);
        char word[32];
        keyword->getLongValue(word, sizeof word);
        const int32_t value = gpibGetEnumVal(saveRecallWfm_source, word);
        SYS_ASSERT(value >= 0);
        gpibSetNumber(saveRecallWfm_dataSources, static_cast<uint32_t>(value), driver, n, GpibAddToBatch,
                        GpibNeverEndBatch);
    }
    // Two sources put WFMnone in element 2. Later elements keep their old values, which does no
    // harm because readers stop at the first WFMnone. A full list of twelve has no end mark.
    if (n < kSources)
        gpibSetNumber(saveRecallWfm_dataSources, WFMnone, driver, n, GpibAddToBatch, GpibNeverEndBatch);
    gpibSendRequest();
    status.setSuccess();
}

void gpibGetDataSources(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver, HeaderSrun*,
                        ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    // Set before the responses are added, because adding one also receives status and may change
    // it.
    status.setSuccess();
    for (int32_t i = 0; i < kSources; ++i) {
        const auto source = static_cast<uint32_t>(gpibGetNumber(saveRecallWfm_dataSources, i));
        if (source == WFMnone)
            break;
        const char* keyword = gpibGetEnumStr(saveRecallWfm_source, source);
        SYS_ASSERT(keyword != nullptr);
        auto* response = new EnumDTO(keyword);
        ParseStatusSrun match;
        response->setValue(keyword, match);
        addResponse(responses, response, status);
    }
}

void gpibAllocateQuery(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                       HeaderSrun* header, ParseStatusSrun& status)
{
    gpibNoteChannel(cp, driver);
    // :ALLOcate:WAVEform:REF<x>
    const int32_t x = header->suffix(2);
    SYS_ASSERT(x >= 1 && x <= 4);
    // Stays 0 for a reference that is not on, so the query still answers. REF1 checks activation
    // index 8 and reads record length element 0; REF4 uses 11 and 3.
    int64_t length = 0;
    if (gpibGetNumber(wfmMgr_activationState, kFirstRefIndex - 1 + x) == 1)
        length = gpibGetNumber(refMgr_recordLength, x - 1);
    status.setSuccess();
    addResponse(responses, new NrfDTO(static_cast<double>(length), IntegerOutputSrun), status);
}
