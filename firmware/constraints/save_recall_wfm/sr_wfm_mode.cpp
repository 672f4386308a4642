// The save/recall mode constraint: checks and prepares each operation inside the
// transaction; the executor moves the data once it is committed.
#include <cstdio>
#include <cstring>

#include "constraints/constraint_support.h"
#include "constraints/conversions/wfm_enum.h"
#include "constraints/save_recall_wfm/save_recall_wfm_constraints.h"
#include "constraints/save_recall_wfm/sr_wfm_files.h"
#include "constraints/save_recall_wfm/sr_wfm_ids.h"
#include "diagnostics/error_reporter.h"
#include "mathmeas/compiler/ref_in_math.h"
#include "paramdb/constraint_manager.h"
#include "paramdb/dbms_mem_cleanup.h"
#include "platform/sys_assert.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/sr_wfm_save_recall.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_wfm_flags.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_curve_transfer.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_id.h"

using namespace srwfm;

namespace {

constexpr int kArgs = 52;
constexpr int kHeaderFirst = 10;

struct ModeArgs {
    uint32_t* mode;
    uint32_t* activationList;
    uint32_t* deletionList;
    uint32_t* readRequest;
    uint32_t* inProgress;
    uint32_t* writeKinds;
    uint32_t* firstWrite;
    uint32_t* refStates;
    RefHeaderArgs header;
    int16_t* activation;
    dbmsBlock* permissions;
    int32_t* expectedHdr;
    uint32_t* display;
    int32_t* staticRedraw;
    RefExtraArgs extra;
    uint32_t saveDestination;
    uint32_t saveSource;
    const dbmsNString* fileName;
    uint32_t destination;
    const dbmsBlock* resourceTable;
    uint32_t displayFormat;
    const int32_t* dataPtr;
    int32_t* forceFirst;
    int32_t* forceSecond;

    explicit ModeArgs(void** a)
        : mode(static_cast<uint32_t*>(a[2])),
          activationList(static_cast<uint32_t*>(a[3])),
          deletionList(static_cast<uint32_t*>(a[4])),
          readRequest(static_cast<uint32_t*>(a[5])),
          inProgress(static_cast<uint32_t*>(a[6])),
          writeKinds(static_cast<uint32_t*>(a[7])),
          firstWrite(static_cast<uint32_t*>(a[8])),
          refStates(static_cast<uint32_t*>(a[9])),
          header(RefHeaderArgs::fromArgs(a, kHeaderFirst)),
          activation(static_cast<int16_t*>(a[33])),
          permissions(static_cast<dbmsBlock*>(a[34])),
          expectedHdr(static_cast<int32_t*>(a[35])),
          display(static_cast<uint32_t*>(a[36])),
          staticRedraw(static_cast<int32_t*>(a[37])),
          extra(RefExtraArgs::fromArgs(a, 38)),
          saveDestination(*static_cast<const uint32_t*>(a[43])),
          saveSource(*static_cast<const uint32_t*>(a[44])),
          fileName(static_cast<const dbmsNString*>(a[45])),
          destination(*static_cast<const uint32_t*>(a[46])),
          resourceTable(static_cast<const dbmsBlock*>(a[47])),
          displayFormat(*static_cast<const uint32_t*>(a[48])),
          dataPtr(static_cast<const int32_t*>(a[49])),
          forceFirst(static_cast<int32_t*>(a[50])),
          forceSecond(static_cast<int32_t*>(a[51]))
    {
    }
};

void reportError(uint32_t id)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(id);
}

int32_t refIndexOf(uint32_t wfm)
{
    if (wfm == WFMref1) return 0;
    if (wfm == WFMref2) return 1;
    if (wfm == WFMref3) return 2;
    if (wfm == WFMref4) return 3;
    return -1;
}

int32_t slotOf(uint32_t wfm) { return static_cast<int32_t>(convertWfmEnumToIndex(wfm)) + 1; }

void* handleAsPointer(int32_t handle)
{
    return reinterpret_cast<void*>(static_cast<uintptr_t>(static_cast<uint32_t>(handle)));
}
void deleteHeader(void* handle) { wfmHdrDelete(static_cast<int32_t>(reinterpret_cast<uintptr_t>(handle))); }

// Reference r's expected header becomes newHandle (0: none); the one the committed
// database does not keep goes once the transaction ends.
void replaceExpectedHeader(ModeArgs& a, int32_t r, int32_t newHandle)
{
    const int32_t old = a.expectedHdr[r];
    if (old == newHandle)
        return;
    a.expectedHdr[r] = newHandle;
    registerForAllocatedMemoryCleanup(deleteHeader, old != 0 ? handleAsPointer(old) : nullptr, deleteHeader,
                                      newHandle != 0 ? handleAsPointer(newHandle) : nullptr);
}

// The expected set of handle laid out as the record of the file at path (format,
// guard points, length), so that the reference's slot gets the storage the
// file's curve needs; the handle of that set, or handle when the file cannot
// give one.
int32_t laidOutAsFile(const char* path, int32_t handle)
{
    const WfmFacade* least = wfmHandleLookup(handle);
    FILE* file = least != nullptr ? vxfsFopen(path, "rb") : nullptr;
    if (file == nullptr)
        return handle;
    bool ok = srWfmFileIsBigEndian(file) >= 0 && std::fseek(file, 0, SEEK_SET) == 0;
    wfmStaticFileHdrInfo info;
    referenceWaveformHeader hdr{};
    if (ok)
        srWfmRecallFileHdrInfo(&info, file, &ok);
    if (ok)
        srWfmRecallReferenceHeader(&hdr, file, &ok);
    std::fclose(file);
    WfmFacade* full = nullptr;
    if (!ok || srWfmCreateExpectedHdrFromFile(&full, hdr, 0) != 0 || full == nullptr)
        return handle;
    full->setSrHeader(least->getSrHeader());
    full->setSrSlot(least->getSrSlot());
    full->setSrSource(least->getSrSource());
    const int32_t fullHandle = wfmHandleRegister(full);
    if (fullHandle == 0)
        return handle;
    wfmHdrDelete(handle);
    return fullHandle;
}

// Reference r's file holds a 500-point placeholder with that header; 0 when written.
int32_t writePlaceholderFile(int32_t r, const RefWfmHeader& header)
{
    if (keepRefForUndo(r) != 0)
        return -1;
    WfmFacade placeholder;
    placeholder.setSrHeader(header);
    placeholder.setSrPoints(std::vector<int16_t>(static_cast<size_t>(header.recordLength), 0));
    char path[64];
    refPath(r, path);
    return saveWaveformToDisk(&placeholder, path, wfmID[8 + r], kFILEinternal, 1, header.recordLength);
}

// Activation of reference waveform w (8-11). 0, 1 (refuse) or another result to
// return at once.
int32_t activateReference(ModeArgs& a, int32_t w)
{
    const int32_t r = w - 8;
    const bool active = a.activation[w] == 1;
    const bool recall = RecallInProgress != 0;
    char path[64];
    refPath(r, path);
    bool headerRead = false;
    if (active) {
        if (a.refStates[r] == kWFMdefined) {
            FILE* file = vxfsFopen(path, "rb");
            RefWfmHeader fromFile;
            if (file != nullptr) {
                headerRead = srWfmRecallReferenceHeader(&fromFile, file) == 0;
                std::fclose(file);
            }
            if (file == nullptr && !recall) {
                reportError(kErrCannotActivate);
                return 1;
            }
            if (headerRead) {
                int32_t handle = 0;
                if (srWfmCreateExpectedHdrFromFile(&handle, fromFile, 9 + r) != 0) {
                    reportError(kErrCannotActivate);
                    return 1;
                }
                replaceExpectedHeader(a, r, laidOutAsFile(path, handle));
            } else if (!recall) {
                reportError(kErrCannotActivate);
                return 1;
            }
        } else if (!recall) {
            reportError(kErrCannotActivate);
            return 1;
        }
    } else {
        a.display[w] = kOFF;
    }
    if (recall && headerRead &&
        saveRecallWfmSetDbParamsFromFile(a.header, nullptr, wfmID[w], path, &a.extra) != 0) {
        // An unreadable file is the user's: it is set aside, never removed.
        if (keepRefForUndo(r) == 0)
            srWfmSetAsideUnreadableRefFile(r + 1);
        headerRead = false;
    }
    if (recall && active && !headerRead) {
        // What the reference held is gone: it becomes a defined placeholder.
        const RefWfmHeader placeholder = srWfmPlaceholderHeader();
        a.activationList[r] = kDBMStrue;
        a.refStates[r] = kWFMdefined;
        a.header.store(r, placeholder);
        a.extra.store(r, placeholder);
        writePlaceholderFile(r, placeholder);
        int32_t handle = 0;
        if (srWfmCreateExpectedHdrFromFile(&handle, placeholder, 9 + r) == 0)
            replaceExpectedHeader(a, r, handle);
        *a.mode = kWFMactivation;
    } else if (active) {
        if (WfmFacade* expected = wfmHandleLookup(a.expectedHdr[r])) {
            RefWfmHeader refreshed = expected->getSrHeader();
            const RefWfmHeader now = a.header.load(r);
            refreshed.vertScale = now.vertScale;
            refreshed.vertOffset = now.vertOffset;
            refreshed.vertPosition = now.vertScale != 0.0 ? now.vertPosition - now.vertOffset / now.vertScale
                                                           : now.vertPosition;
            refreshed.horzPosition = now.horzPosition;
            refreshed.horzScale = now.horzScale;
            refreshed.horzOffset = now.horzOffset;
            expected->setSrHeader(refreshed);
            expected->setSrSlot(9 + r);
            expected->setExplicitDimensionReferencePoint(refreshed.vertPosition);
        }
        a.activationList[r] = kDBMStrue;
        *a.mode = kWFMactivation;
    }
    return 0;
}

int32_t onSave(ModeArgs& a)
{
    srWfmForceStaticRedraw = 1;
    const uint16_t sourceIndex = convertWfmEnumToIndex(a.saveSource);
    if (a.activation[sourceIndex] != 1) {
        reportError(kErrSourceNotActive);
        return 1;
    }
    if (a.saveSource == a.saveDestination) {
        *a.inProgress = kOFF;
        *a.mode = kOFF;
        return 0;
    }
    *a.inProgress = kON;
    if (a.saveDestination == kWFMfile) {
        char path[DBMS_NSTRING_MAX_CHARS + 1];
        if (const uint32_t error = checkSaveName(*a.fileName, path)) {
            reportError(error);
            return 1;
        }
        return 0;
    }
    const int32_t r = refIndexOf(a.saveDestination);
    if (r < 0)
        return 1;
    const int32_t sourceRef = refIndexOf(a.saveSource);
    if (sourceRef >= 0 && a.header.expDimCnt[sourceRef] > 1) {
        for (int32_t mathSlot = 5; mathSlot <= 8; ++mathSlot) {
            if (isRefInMathExpression(mathSlot, 9 + r, a.resourceTable)) {
                reportError(kErrPixelMapInMath);
                return 1;
            }
        }
    }
    if (sourceIndex >= 4 && sourceIndex <= 7 && isRefInMathExpression(slotOf(a.saveSource), 9 + r, a.resourceTable)) {
        reportError(kErrRefInOwnExpression);
        return 1;
    }
    return 0;
}

int32_t onRecall(ModeArgs& a)
{
    if (a.fileName->numChars > kMaxFileNameChars) {
        reportError(kErrNameTooLong);
        return 1;
    }
    if (a.displayFormat == kDSYxyzFormat) {
        reportError(kErrCannotActivate);
        return 1;
    }
    const int32_t r = refIndexOf(a.destination);
    if (r < 0)
        return 1;
    char path[DBMS_NSTRING_MAX_CHARS + 1];
    if (const uint32_t error = checkRecallName(*a.fileName, r, path)) {
        reportError(error);
        return 1;
    }
    if (saveRecallWfmSetDbParamsFromFile(a.header, nullptr, a.destination, path, &a.extra) != 0) {
        reportError(kErrNotFound);
        return 1;
    }
    if (copyIntoRef(path, r) != 0) {
        reportError(kErrMediaProtected);
        return 1;
    }
    a.refStates[r] = kWFMdefined;
    *a.mode = kWFMactivation;
    *a.inProgress = kON;
    a.forceSecond[r] = 1;
    if (a.display[8 + r] == kOFF) {
        a.display[8 + r] = kON;   // activated through its activation state
        return 0;
    }
    return activateReference(a, 8 + r);
}

int32_t onCurveSet(ModeArgs& a)
{
    srWfmForceStaticRedraw = 1;
    *a.inProgress = kON;
    const int32_t r = refIndexOf(a.destination);
    if (r < 0)
        return 1;
    if (a.refStates[r] != kWFMdefined) {
        a.refStates[r] = kWFMdefined;
        *a.mode = kOFF;
        // The curve goes straight into a new reference file; its header then
        // gives the reference's settings. Any failure refuses: a result the
        // manager does not know must not reach it.
        char path[64];
        refPath(r, path);
        if (keepRefForUndo(r) != 0) {
            reportError(kErrMediaProtected);
            return 1;
        }
        if (const uint32_t error = srWfmCreateCurveReference(path, a.destination, a.header.recordLength[r])) {
            reportError(error);
            return 1;
        }
        if (saveRecallWfmSetDbParamsFromFile(a.header, nullptr, a.destination, path, &a.extra) != 0)
            return 1;
    }
    a.forceSecond[r] = 1;
    return 0;
}

int32_t onMode(ModeArgs& a, bool* finished)
{
    switch (*a.mode) {
    case kOFF:
        if (srWfmForceStaticRedraw)
            *a.staticRedraw = 1;
        srWfmInRecallSetup = RecallInProgress;
        *a.inProgress = kOFF;
        *a.firstWrite = kDBMSfalse;
        for (int32_t r = 0; r < 4; ++r) {
            a.activationList[r] = kDBMSfalse;
            replaceExpectedHeader(a, r, 0);
            a.writeKinds[r] = kWFMwriteNone;
        }
        return 0;
    case kWFMsave: {
        const int32_t result = onSave(a);
        if (result == 0 && *a.mode == kOFF)
            *finished = false;   // a save onto itself returns at once
        return result;
    }
    case kWFMrecall:
        return onRecall(a);
    case kWFMcurveSet:
        return onCurveSet(a);
    case kWFMactivation:
        srWfmForceStaticRedraw = 1;
        *a.inProgress = kON;
        return 0;
    case kWFMcopy:
    case kTREVANISHTSquery:
        *a.inProgress = kON;
        return 0;
    case kWFMdelete:
        return 0;
    default:
        // A curve query belongs to the wrapper; a client can still set it here.
        return 1;
    }
}

// The curve set into reference r could not be stored: the reference keeps its file,
// its settings go back to before the curve, and the write ends cancelled, which
// hands the executor's grant back (a refusal would keep the slot locked).
int32_t curveNotStored(ModeArgs& a, int32_t r, const RefWfmHeader& before, const dbmsNString& horzUnits,
                       const dbmsNString& vertUnits)
{
    reportError(kErrMediaProtected);
    takeBackRefNow(r);
    a.header.store(r, before);
    a.header.horzUnits[r] = horzUnits;
    a.header.vertUnits[r] = vertUnits;
    a.writeKinds[r] = kWFMwriteCancel;
    *a.readRequest = kDBMSfalse;
    return 0;
}

// The records the executor holds the write grants of for the activated
// references take their files' curves, checked; each write ends done or
// cancelled by what the check found.
int32_t reloadActivated(ModeArgs& a)
{
    WfmFacade* sets[WFM_SLOT_ID_LAST + 1] = {};
    for (int32_t r = 0; r < 4; ++r)
        if (a.activationList[r] == kDBMStrue)
            sets[9 + r] = wfmHandleLookup(a.dataPtr[8 + r]);
    uint32_t state[4] = {}, done[4] = {};
    double gateStart = 0.0, gateEnd = 100.0;
    uint32_t gating = kWFMgatingOff;
    if (srWfmRecallCurveDataToSlot_cFunc(a.mode, state, done, sets, &gateStart, &gateEnd, &gating) != 0)
        return 1;
    for (int32_t r = 0; r < 4; ++r)
        if (done[r] == 1)
            a.writeKinds[r] = state[r];
    return 0;
}

int32_t onReadRequest(ModeArgs& a)
{
    if (*a.readRequest != kDBMStrue)
        return 0;
    const int32_t r = refIndexOf(a.destination);
    if (*a.mode == kWFMcurveSet && r >= 0) {
        // The executor hands up the reference's set it holds the write grant of.
        WfmFacade* set = wfmHandleLookup(a.dataPtr[0]);
        if (set == nullptr) {
            reportError(kErrReference);
            return 1;
        }
        const RefWfmHeader before = a.header.load(r);
        const dbmsNString horzUnits = a.header.horzUnits[r], vertUnits = a.header.vertUnits[r];
        if (srWfmDoCurveSet_cFunc(kWFMcurveSet, a.destination, srWfmCurveSetSettingsOf(a.header), a.writeKinds,
                                  set) != 0) {
            // Refused (reported) with the set untouched: the executor still holds its
            // write grant and waits for the write to end, so the set goes back as it
            // was rather than keep the reference's slot locked.
            a.writeKinds[r] = kWFMwriteDone;
            *a.readRequest = kDBMSfalse;
            return 0;
        }
        char path[64];
        refPath(r, path);
        if (keepRefForUndo(r) != 0 ||
            saveWaveformToDisk(set, path, a.destination, kFILEinternal, 0, 500) != 0)
            return curveNotStored(a, r, before, horzUnits, vertUnits);
        a.forceFirst[r] = 1;
        *a.staticRedraw = 1;
    } else if (*a.mode == kWFMactivation) {
        if (reloadActivated(a) != 0)
            return 1;
    }
    *a.readRequest = kDBMSfalse;
    return 0;
}

int32_t onDeletion(ModeArgs& a, int32_t r)
{
    if (r < 0 || r > 3 || a.deletionList[r] != kDBMStrue)
        return 0;
    const int32_t w = 8 + r;
    const bool active = a.activation[w] == 1;
    if (active) {
        const bool shared = a.permissions == nullptr || a.permissions->data == nullptr ||
                            a.permissions->length <= w || a.permissions->data[w] != 1;
        if (shared || a.display[w] != kON) {
            reportError(kErrRefInUse);
            return 1;
        }
        a.display[w] = kOFF;
        a.refStates[r] = kWFMundefined;
    } else if (a.refStates[r] != kWFMdefined) {
        a.deletionList[r] = kDBMSfalse;
        return 0;
    } else {
        a.refStates[r] = kWFMundefined;
    }
    if (removeRef(r) != 0) {
        reportError(kErrMediaProtected);
        return 1;
    }
    return 0;
}

}  // namespace

// args: notices; out mode, activation list (4), deletion list (4), read request,
// operation in progress, write kinds (4), first-write flag, reference states (4),
// the 23 reference header arrays (RefWfmHeader order), activation states (26),
// activation counters (block), expected headers (4), display states (12),
// static-redraw request, the further recalled settings (RefExtraArgs order); in
// save destination, save source, file name, curve destination, resource table,
// display format, data handles per slot (saveRecallWfm_dataPtr); force-set flags
// per reference (first array, second array).
int32_t saveRecallWfmModeConstraint(int32_t argCount, void** args)
{
    SYS_ASSERT(argCount == kArgs);
    ModeArgs a(args);
    for (int32_t i = 0; i < cfNoticeCount(args); ++i) {
        const dbmsParameterChangeNoticeType& notice = cfNotices(args)[i];
        int32_t result = 0;
        switch (notice.paramId) {
        case saveRecallWfm_mode: {
            bool finished = true;
            result = onMode(a, &finished);
            if (result == 0 && !finished)
                return 0;
            break;
        }
        case saveRecallWfm_readWfmFromIO:
            result = onReadRequest(a);
            break;
        case saveRecallWfm_deletionList:
            result = onDeletion(a, notice.elem);
            break;
        case wfmMgr_activationState:
            if (notice.elem >= 8 && notice.elem <= 11)
                result = activateReference(a, notice.elem);
            break;
        default:
            CF_UNEXPECTED_NOTICE();
        }
        if (result != 0)
            return result;
    }
    srWfmInRecallSetup = RecallInProgress;
    for (int32_t r = 0; r < 4; ++r)
        if (a.activationList[r] == kDBMStrue)
            a.deletionList[r] = kDBMSfalse;
    return 0;
}
