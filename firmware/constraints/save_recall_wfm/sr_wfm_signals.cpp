// The executor's write signal, the curve query's steps through the source list,
// the curve transfer and the placement guard of pixel-map references.
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/save_recall_wfm/save_recall_wfm_constraints.h"
#include "constraints/save_recall_wfm/sr_wfm_files.h"
#include "constraints/save_recall_wfm/sr_wfm_ids.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "remote/commands/gpib_ship.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

using namespace srwfm;

namespace {

constexpr uint32_t kErrMediaFull = 44;   // "Media full"
constexpr int32_t kHistogramSlot = 22;

// Set while a curve query of the histogram runs, from its wrapper's start to its
// end (constraints run in the transaction manager's task alone).
bool histogramQuery = false;

void reportError(uint32_t id)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(id);
}

int32_t refIndexOf(uint32_t wfm)
{
    const uint32_t refs[4] = {WFMref1, WFMref2, WFMref3, WFMref4};
    for (int32_t r = 0; r < 4; ++r)
        if (wfm == refs[r])
            return r;
    return -1;
}

// The slot of a waveform source (1-12), 22 for the histogram.
int32_t slotOf(uint32_t wfm)
{
    return wfm == MEAShistogram ? kHistogramSlot : static_cast<int32_t>(convertWfmEnumToIndex(wfm)) + 1;
}

// The set the executor prepared for a slot (dataPtr holds a handle per slot).
const WfmFacade* preparedSet(const int32_t* dataPtr, int32_t slot)
{
    return slot >= 0 && slot < 26 ? wfmHandleLookup(dataPtr[slot]) : nullptr;
}

}  // namespace

// args: notices; out write signal, first-write flag, done flag, the 23 reference
// header arrays (RefWfmHeader order), trigger-time offset per waveform (12),
// last source, reference states (4); in data handles per slot (26); force-set
// flag (done flag), force-set flags per reference.
int32_t saveRecallWfmWriteSignalRcvd(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 34);
    uint32_t* writeSignal = static_cast<uint32_t*>(args[2]);
    uint32_t* firstWrite = static_cast<uint32_t*>(args[3]);
    uint32_t* done = static_cast<uint32_t*>(args[4]);
    const RefHeaderArgs header = RefHeaderArgs::fromArgs(args, 5);
    float* timeOffsets = static_cast<float*>(args[28]);
    uint32_t* lastSource = static_cast<uint32_t*>(args[29]);
    uint32_t* refStates = static_cast<uint32_t*>(args[30]);
    const int32_t* dataPtr = static_cast<const int32_t*>(args[31]);
    int32_t* forceDone = static_cast<int32_t*>(args[32]);
    int32_t* forceRefs = static_cast<int32_t*>(args[33]);
    if (*writeSignal != kDBMStrue)
        return 0;

    if (dbDirty->getEnum(saveRecallWfm_source, dbErrorAssert, 0) == MEAShistogram) {
        // The executor read the histogram's slot and handed its set up as the
        // curve query's (slot 0 of the handles). With no set nothing goes out,
        // but the read is still given back below. The source the query found
        // goes back: the ship itself notes the shipped set's source as the last.
        const uint32_t queried = lastWfm_source;
        if (const WfmFacade* histogram = preparedSet(dataPtr, 0)) {
            const auto length = static_cast<int32_t>(histogram->getRecordLength(0, 0));
            gpibShipData(histogram, kWFMDATAascii, 8, length, 1, length, 0);
        }
        *lastSource = queried;
        lastWfm_source = queried;
    } else {
        // The remote device's curves go through the curve query, never through here;
        // a client can still ask for it, so the request is refused.
        if (dbDirty->getEnum(saveRecallWfm_IOdevice, dbErrorAssert, 0) == kWFMgpib)
            return 1;
        const uint32_t source = dbDirty->getEnum(saveRecallWfm_saveSource, dbErrorAssert, 0);
        const uint32_t destination = dbDirty->getEnum(saveRecallWfm_saveDestination, dbErrorAssert, 0);
        const WfmFacade* written = preparedSet(dataPtr, slotOf(source));
        if (written == nullptr)
            return 1;
        char path[DBMS_NSTRING_MAX_CHARS + 1];
        // A file that cannot be written ends the save with its error: refused, the
        // executor would never hear the write's end and the mode would stay in
        // the save for good.
        const auto fileNotWritten = [&](uint32_t error) {
            reportError(error);
            *forceDone = 1;
            *done = kDBMStrue;
            *writeSignal = kDBMSfalse;
            return 0;
        };
        const int32_t r = refIndexOf(destination);
        if (r >= 0) {
            saveRecallWfmSetDbParamsFromWfmHeader(written, header, r);
            forceRefs[r] = 1;
            timeOffsets[8 + r] = static_cast<float>(written->getSrHeader().horzOffset);
            refPath(r, path);
            if (keepRefForUndo(r) != 0) {
                reportError(kErrMediaFull);
                return 1;
            }
        } else if (destination == kWFMfile) {
            dbmsNString name = {};
            char text[DBMS_NSTRING_MAX_CHARS + 1] = {};
            dbDirty->getString(saveRecallWfm_filename, text, sizeof text, dbErrorAssert, "");
            name.fillWith(text);
            if (const uint32_t error = checkSaveName(name, path))
                return fileNotWritten(error);
        } else {
            return 1;
        }
        int32_t result;
        if (*firstWrite == kDBMStrue) {
            result = saveWaveformToDisk(written, path, source, kFILEinternal, 0, 500);
        } else {
            result = saveWaveformToDisk(written, path, source,
                                        dbDirty->getEnum(saveRecallWfm_fileFormat, dbErrorAssert, 0),
                                        dbDirty->getLong(saveRecallWfm_dataStart, dbErrorAssert, 1),
                                        dbDirty->getLong(saveRecallWfm_dataStop, dbErrorAssert, 1));
            *firstWrite = kDBMStrue;
        }
        if (result != 0) {
            if (r < 0)
                return fileNotWritten(kErrMediaFull);
            reportError(kErrMediaFull);
            return 1;
        }
        // The reference now holds the waveform its file was written with, so it
        // can be switched on.
        if (r >= 0)
            refStates[r] = kWFMdefined;
    }
    *forceDone = 1;
    *done = kDBMStrue;
    *writeSignal = kDBMSfalse;
    return 0;
}

// args: notices; out mode, send flag, wrapper command, current source, list index
// (short); in data source list (12); force-set flags: send flag, mode.
int32_t saveRecallWfmModeWrapper(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 10);
    uint32_t* mode = static_cast<uint32_t*>(args[2]);
    uint32_t* send = static_cast<uint32_t*>(args[3]);
    uint32_t* command = static_cast<uint32_t*>(args[4]);
    uint32_t* source = static_cast<uint32_t*>(args[5]);
    int16_t* index = static_cast<int16_t*>(args[6]);
    const uint32_t* list = static_cast<const uint32_t*>(args[7]);
    int32_t* forceSend = static_cast<int32_t*>(args[8]);
    int32_t* forceMode = static_cast<int32_t*>(args[9]);
    // The map layer hands the executor the mode together with the wrapper: the
    // mode is notified (not set) so that the executor reads the curve's source.
    const auto askForRead = [&] { *forceMode = -9; };
    switch (*command) {
    case kOFF:
        if (dbCheckPoint->getEnum(saveRecallWfm_modeWrapper, dbErrorAssert, 0) == kWFMcurveQuery) {
            // The histogram's data query sends the histogram alone: the curve
            // sources listed are not its own, and its source is already back.
            if (histogramQuery) {
                histogramQuery = false;
                *index = 0;
                *send = kOFF;
                *command = kDONE;
                return 0;
            }
            const int32_t next = *index + 1;
            if (next >= 0 && next < 12 && list[next] != WFMnone) {
                *index = static_cast<int16_t>(next);
                *source = list[next];
                *command = kWFMcurveQuery;   // the next curve goes out
                askForRead();
                return 0;
            }
            *source = list[0];
            *index = 0;
            *send = kOFF;
        } else {
            *mode = kOFF;
        }
        *command = kDONE;
        return 0;
    case kDONE:
        return 0;
    case kWFMcurveQuery:
        histogramQuery = *source == MEAShistogram;
        *send = kON;
        // Force set, not only notify: a histogram goes out on the send flag,
        // which may already be ON.
        *forceSend = 1;
        askForRead();
        return 0;
    default:
        return 1;
    }
}

// args: notices (the send flag; the executor's toggle of the GPIB write flag
// when it has read the source); out mode, wrapper command, send flag, a long
// (not used), sent flag (the read-done flag the map layer passes on); in source,
// data handles per slot (26), with-header flag (short, not used: the response
// header is the query's); force-set flag (sent flag).
int32_t saveRecallWfmShipToGPIB(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 11);
    const uint32_t* send = static_cast<const uint32_t*>(args[4]);
    uint32_t* sent = static_cast<uint32_t*>(args[6]);
    const uint32_t source = *static_cast<const uint32_t*>(args[7]);
    const int32_t* dataPtr = static_cast<const int32_t*>(args[8]);
    int32_t* forceSent = static_cast<int32_t*>(args[10]);
    bool sourceRead = false;
    for (int32_t i = 0; i < cfNoticeCount(args); ++i)
        sourceRead = sourceRead || cfNotices(args)[i].paramId == saveRecallWfm_writeWfmToGPIB;
    // The send flag's return to OFF at the end of a query triggers this too.
    if (*send != kON)
        return 0;
    // The histogram goes out on the executor's write signal (above), not here.
    if (source == MEAShistogram)
        return 0;
    // A waveform goes out once the executor has read it and handed its set up
    // (slot 0 of the handles); the read is released when the sent flag is seen.
    if (!sourceRead)
        return 0;
    const uint16_t index = convertWfmEnumToIndex(source);
    int32_t length;
    if (index < 4)
        length = dbDirty->getLong(horzCmdr_mainRLen, dbErrorAssert, 0);
    else if (index < 8)
        length = dbDirty->getLongAt(mathMgr_recordLength, index - 4u, dbErrorAssert, 0);
    else if (index < 12)
        length = dbDirty->getLongAt(refMgr_recordLength, index - 8u, dbErrorAssert, 0);
    else
        length = dbDirty->getLong(horzCmdr_mainRLen, dbErrorAssert, 0);
    WfmFacade empty;
    const WfmFacade* set = preparedSet(dataPtr, 0);
    if (set == nullptr) {
        // The executor had nothing for the source: its record goes out empty.
        empty.setSrSource(source);
        set = &empty;
    }
    // A source after the list's first continues the same response.
    const uint8_t continuation = source != dbDirty->getEnumAt(saveRecallWfm_dataSources, 0, dbErrorAssert, 0) ? 1 : 0;
    gpibShipData(set, dbDirty->getEnum(saveRecallWfm_dataEncoding, dbErrorAssert, 0),
                 static_cast<int16_t>(dbDirty->getLong(saveRecallWfm_preOutByteNr, dbErrorAssert, 1)), length,
                 dbDirty->getLong(saveRecallWfm_dataStart, dbErrorAssert, 1),
                 dbDirty->getLong(saveRecallWfm_dataStop, dbErrorAssert, 1), continuation);
    *sent = kDBMStrue;
    *forceSent = -9;
    return 0;
}

// args: notices (reference placement, element = reference); in mode, explicit
// dimension count per reference.
int32_t saveRecallWfmPosScale(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == 4);
    const uint32_t mode = *static_cast<const uint32_t*>(args[2]);
    const int32_t* dimensions = static_cast<const int32_t*>(args[3]);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const int32_t r = cfNotices(args)[i].elem;
        if (r < 0 || r > 3 || dimensions[r] <= 1)
            continue;
        if (mode == kOFF && RecallInProgress == 0 &&
            dbDirty->getEnumAt(refMgr_defined, static_cast<uint32_t>(r), dbErrorAssert, 0) == kWFMdefined) {
            reportError(kErrPixelMapRescale);
            return 1;
        }
    }
    return 0;
}
