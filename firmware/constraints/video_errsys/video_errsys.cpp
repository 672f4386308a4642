/*
 * Turns parameter changes into derived values, error reports and remote events. Each function gets
 * an array of untyped pointers whose positions fix their meaning, writes its outputs through them
 * and returns 0, or 1 to refuse. The two holdoff functions convert in opposite directions with the
 * same field duration, so a change of scale in one needs the same in the other. The trigger-on
 * function only narrows or widens the choices. Events for the external application go out to each
 * registered parser, and only while the application runs.
 */
#include "constraints/video_errsys/video_errsys.h"

#include <cmath>

#include "constraints/constraint_support.h"
#include "constraints/conversions/video_format.h"
#include "constraints/pseudo_set_relative.h"
#include "diagnostics/error_reporter.h"
#include "hostlink/gpib/grammar_stubs.h"
#include "mathmeas/compiler/math_syntax_error.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/error_id_table.h"
#include "paramdb/isdb_facade.h"
#include "paramdb/pseudo_func_manager.h"

namespace {

// Enumerators.
constexpr uint32_t kDone = 0x000B8004u;
constexpr uint32_t kOn = 0x00268004u;
constexpr uint32_t kScanProgressive = 0x00F30004u;
constexpr uint32_t kAppNotRunning = 0x00A14004u;
constexpr uint32_t kAppHalfScreen = 0x00A0C004u;
constexpr uint32_t kAppMinimized = 0x00A10004u;
constexpr uint32_t kAppHide = 0x01718004u;

constexpr uint32_t kInterlacedFormats[] = {TRIGvideoFormat1080sf24, TRIGvideoFormat1080i50,
                                           TRIGvideoFormat1080i60,  TRIGvideoFormatNTSC,
                                           TRIGvideoFormatPAL,      TRIGvideoFormatSECAM};
constexpr uint32_t kProgressiveFormats[] = {TRIGvideoFormat1080p24, TRIGvideoFormat1080p25, TRIGvideoFormat480p,
                                            TRIGvideoFormat720p};

// Parameters.
constexpr uint32_t trigMgr_UIvideoHoldoffFields = 0x000CC0DCu;
constexpr uint32_t extAppMgr_extensionAppState = 0x01120070u;
constexpr uint32_t extAppMgr_windowAppFullScreen = 0x0112C070u;
constexpr uint32_t extAppMgr_appButtonState = 0x01EFC070u;

// Used for coarse and fine clicks alike.
constexpr float kFieldsPerClick = 0.5f;
constexpr uint64_t kInterlacedChoices = 0x7;   // trigger-on positions 0-2
constexpr uint64_t kProgressiveChoices = 0x1;  // position 0

// Nothing checks the type or the pointer: T must match what the caller put at index i. Pseudo
// functions count their arguments from 0, while functions run on change notices find their own
// from index 2.
template <typename T>
T& arg(void** args, int i)
{
    return *static_cast<T*>(args[i]);
}

// The array length is deduced, so a format can be added to a table without a count to update.
template <size_t N>
bool among(uint32_t format, const uint32_t (&formats)[N])
{
    for (uint32_t f : formats)
        if (f == format)
            return true;
    return false;
}

void reportToEveryParser(int32_t event)
{
    // The lock is held for the whole walk, because each step looks up the successor of the entry
    // just used; releasing it in between would let the registry change under p.
    gpibLockParserRegistry();
    for (GpibParser* p = gpibGetNextParser(nullptr); p != nullptr; p = gpibGetNextParser(p))
        gpibReportEvent(p->processor, p->driver, event, nullptr);
    gpibUnlockParserRegistry();
}

}  // namespace

// Output: holdoff in fields. Inputs: video format, holdoff time (s), own record.
int32_t HDtrigMgrVidHoldoffGetPsd(int32_t, void** args)
{
    const double field = GetVideoHoldTimeForFormat(arg<uint32_t>(args, 1));
    const dbmsRWFloatType& own = arg<dbmsRWFloatType>(args, 3);
    // A format without a field duration reads as 0 fields instead of dividing by zero. Otherwise a
    // holdoff of three field durations gives 3.0.
    float fields = field > 0.0 ? static_cast<float>(arg<double>(args, 2) / field) : 0.0f;
    DbmsInterfaceLibPtr->dbmsRoundToRes(&fields, own.resolution);
    // The range comes last, so the result ends within the limits even when rounding to the
    // resolution has moved it past one.
    DbmsInterfaceLibPtr->dbmsRoundToRange(&fields, own.minValue, own.maxValue);
    arg<float>(args, 0) = fields;
    return 0;
}

// Output: holdoff time (s). Inputs: video format, own record (written value,
// resolution). A knob click moves half a field.
int32_t HDtrigMgrVidHoldoffSetPsd(int32_t, void** args)
{
    const uint32_t format = arg<uint32_t>(args, 1);
    // Success without an output: the stored holdoff time stays as it was, because a custom format
    // has no field duration to convert with.
    if (format == TRIGvideoFormatCustom)
        return 0;
    const double field = GetVideoHoldTimeForFormat(format);
    const dbmsRWFloatType& own = arg<dbmsRWFloatType>(args, 2);
    float v = 0.0f;
    switch (cfPendingStep()) {
    case cfStepDirect:
        v = own.currentValue;
        break;
    case cfStepCoarse:
    case cfStepFine:
        // A click starts from the holdoff in the dirty database, not from the own record. From 3.0
        // fields, one click gives 3.5 and two clicks back give 2.0.
        v = static_cast<float>(dbDirty->getFloat(trigMgr_UIvideoHoldoffFields, dbErrorAssert, 0.0f) +
                               kFieldsPerClick * DBMS_PSEUDO_SETREL_CLICKS);
        break;
    case cfStepUnhandled:
        // Returns before the output is written, so a refused step leaves the time untouched.
        return 1;
    }
    // Rounds half up to a multiple of the resolution: at 0.1, 4.04 becomes floor(40.4 + 0.5) = 40
    // steps, or 4.0 fields. A resolution of 0 skips this and avoids the division.
    float steps = v;
    if (own.resolution > 0.0f)
        steps = own.resolution * static_cast<float>(std::floor(v / own.resolution + 0.5f));
    arg<double>(args, 0) = field * static_cast<double>(steps);
    return 0;
}

// Force flag: the holdoff in fields, which clients read again.
int32_t HDtrigMgrVideoHoldoffTime(int32_t, void** args)
{
    // Set on each call without comparing anything.
    arg<int32_t>(args, 2) = -9;
    return 0;
}

// Output: trigger-on record (its choices). Inputs: scan type, video format, trigger on. Force flag.
int32_t HDtrigMgrVideoScanType(int32_t, void** args)
{
    dbmsRWEnumListType& triggerOn = arg<dbmsRWEnumListType>(args, 2);
    const uint32_t scan = arg<uint32_t>(args, 3);
    const uint32_t format = arg<uint32_t>(args, 4);
    int32_t& force = arg<int32_t>(args, 6);
    uint64_t mask = kProgressiveChoices;
    // The scan type counts only for a custom format; a named format is decided by the two tables
    // alone.
    if (format == TRIGvideoFormatCustom) {
        mask = scan == kScanProgressive ? kProgressiveChoices : kInterlacedChoices;
    } else if (among(format, kInterlacedFormats)) {
        mask = kInterlacedChoices;
    } else if (!among(format, kProgressiveFormats)) {
        // A format in neither table keeps the choices it finds, but the flag is still set.
        force = -9;
        return 0;
    }
    // The value is left alone: trigger-on holds a field, a numbered line or every
    // line, and on a progressive format a field trigger stays one.
    triggerOn.list.enableMask.word[0] = 0;
    // All three words are written, so no choice from an earlier format survives.
    triggerOn.list.enableMask.word[1] = 0;
    triggerOn.list.enableMask.word[2] = mask;
    force = -9;
    return 0;
}

// Input: the identifier a client wrote. An identifier the error table lacks fails
// the write: the table would stop the reporting task on it.
int32_t errorSysReportError(int32_t, void** args)
{
    // A negative number becomes a large unsigned identifier and goes through the same table lookup
    // as any other.
    const auto errorId = static_cast<uint32_t>(arg<int32_t>(args, 0));
    if (errSysGetErrorMessage(errorId) == nullptr)
        return 1;
    ErrorReporterPtr->addError(errorId);
    return 0;
}

int32_t errSysMathSyntaxErrIdxGetPsd(int32_t, void** args)
{
    arg<int32_t>(args, 0) = mathmeas_mathSyntaxErrorIndex;
    return 0;
}

// Outputs: the two states.
int32_t errSysResetErrorState(int32_t, void** args)
{
    arg<uint32_t>(args, 2) = kDone;
    arg<uint32_t>(args, 3) = kDone;
    return 0;
}

// Inputs: knob state per element, application button state, window state.
int32_t extAppMgrKnobChange(int32_t, void** args)
{
    // Any state other than not running lets events through. The state comes from the checkpoint
    // database, while the knob, button and window values come in as arguments.
    if (dbCheckPoint->getEnum(extAppMgr_extensionAppState, dbErrorAssert, kAppNotRunning) == kAppNotRunning)
        return 0;
    const auto* knobs = static_cast<const uint32_t*>(args[2]);
    const uint32_t button = arg<uint32_t>(args, 3);
    const uint32_t window = arg<uint32_t>(args, 4);
    const dbmsParameterChangeNoticeType* notices = cfNotices(args);
    // One transaction can carry several changes; their events go out in the order of the notices.
    for (int32_t n = 0; n < cfNoticeCount(args); ++n) {
        switch (notices[n].paramId) {
        case extAppMgr_windowAppFullScreen:
            // Window states other than these two are passed over without an event.
            if (window == kAppHalfScreen)
                reportToEveryParser(EXTAPP_EVENT_RESTORED);
            else if (window == kAppMinimized)
                reportToEveryParser(EXTAPP_EVENT_MINIMIZED);
            break;
        case extAppMgr_appButtonState:
            if (button == kAppHide)
                reportToEveryParser(EXTAPP_EVENT_APP_BUTTON);
            break;
        default:
            // Any other parameter is taken for a knob, with its element as the index into the
            // states. A negative element names no single knob and must not be used as an index.
            if (notices[n].elem >= 0 && knobs[notices[n].elem] == kOn) {
                reportToEveryParser(EXTAPP_EVENT_KNOB);
                // One knob event ends the pass, however many active knobs changed.
                return 0;
            }
        }
    }
    return 0;
}
