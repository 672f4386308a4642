/*
 * Carries an autoset through several separate calls, each deciding by the request value what to do
 * next. autosetBegin turns the key into an ON request; autosetExecute then files the preparatory
 * changes, waits while the real-time half works, and on its report restores the temporary settings
 * and starts the acquisition. Settings are reached through a slot table that is pointed at the
 * argument buffers on entry and cleared on exit. What has to outlast a call lives in the module
 * state, the mask-autoset flag and the two change lists, so the finishing step depends on what the
 * preparing step left there.
 */
#include <bit>
#include <cstring>

#include "constraints/autoset/autoset_constraints.h"
#include "constraints/conversions/wfm_enum.h"
#include "diagnostics/error_reporter.h"
#include "masks/mask_autoset_flags.h"
#include "masks/mask_selection.h"
#include "masks/standard_masks.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

// Indexed by slot, giving an output number; slot 10 (sAcqMode) maps to output 22, found at
// args[23]. Outputs 38, 43 and 44 have no slot: the request and the mask state are written
// directly and never enter a change list.
const int32_t kAutosetSlotOutput[AUTOSET_NUM_PPARAMS] = {
    40, 41, 6,  24, 33, 23, 27, 25, 26, 35, 22, 4,  5,  2,  52, 1,  37, 29, 31, 30, 34, 3,  18,
    20, 21, 19, 15, 16, 17, 39, 8,  9,  12, 14, 13, 36, 10, 11, 7,  32, 28, 42, 46, 45, 53, 47,
};

const float autoset_vpos_list_array[4][4] = {
    {0.0f, 0.0f, 0.0f, 0.0f},
    {2.0f, -2.0f, 0.0f, 0.0f},
    {2.0f, 0.0f, -2.0f, 0.0f},
    {3.0f, 1.0f, -1.0f, -3.0f},
};

namespace {

// Enumerators.
constexpr uint32_t OFF = 0x00264004, ON = 0x00268004;
constexpr uint32_t START = 0x002B4004, DONE = 0x000B8004;
constexpr uint32_t AUTOSETrtlStart = 0x00BA8004, AUTOSETrtlDone = 0x00BA4004, AUTOSETrtlUndo = 0x01594004;
constexpr uint32_t AUTOSETvideoFields = 0x00F64004, AUTOSETvideoLines = 0x00F68004;
constexpr uint32_t ORLISSEN = 0x00BAC004;   // the undo request
constexpr uint32_t TRIGauto = 0x002DC004, TRIGholdoffByDefault = 0x00328004, TRIGedge = 0x008C0004;
constexpr uint32_t TRIGdc = 0x002EC004, TRIGslopePositive = 0x003B0004, TRIGdelayByEvents = 0x002F8004;
constexpr uint32_t DIGsample = 0x000AC004, DIGpkDetect = 0x000A8004, DIGwfmDB = 0x010F0004, DIGaverage = 0x0009C004;
constexpr uint32_t ACQbuttonStop = 0x00004004, ACQit = 0x016DC004, ACQet = 0x006B0004;
constexpr uint32_t ACQrun = 0x00660004, ACQstop = 0x00664004;
constexpr uint32_t DSYytFormat = 0x000E0004, DSYvectorStyle = 0x000D8004, DSYinfinite = 0x000C4004;
constexpr uint32_t VERTgnd = 0x00430004, VERTdc = 0x00428004, VERTbwFull = 0x00424004;
constexpr uint32_t DBMStrue = 0x008B4004, MASKpolarityNegative = 0x00CDC004;

// Parameters read through the working values.
constexpr uint32_t mask_displayMask = 0x017D4070;
constexpr uint32_t maskCount_source = 0x018800F0;
constexpr uint32_t maskAutoset_offsetAdjust = 0x017B8070;
constexpr uint32_t mask_invertMask = 0x01918070;
constexpr uint32_t mask_invertAllowed = 0x0177C070;
constexpr uint32_t maskAutoset_vertScale = 0x017C4070;
constexpr uint32_t maskAutoset_vertPosition = 0x017C0070;
constexpr uint32_t maskAutoset_horzScale = 0x017B0070;
constexpr uint32_t maskAutoset_horzPosition = 0x017AC070;
constexpr uint32_t signalPathMgr_bandwidthLimited = 0x01CD8070;

constexpr uint32_t kMaskOnMathOrRef = 54;   // "Autoset for a Mask is not allowed for Math or Ref Waveforms."

// Slots.
enum Slot : int32_t {
    // Values index both kAutosetSlotOutput and Autoset_pparam_table, so renumbering one means
    // reordering the table. Slots without a name here, such as 38, are addressed by number in the
    // fixed tables below.
    sTempOff = 0, sUndoOff = 1, sOff2 = 2, sRepet = 3, sRunState = 4, sStopAfter = 5, sOn6 = 6,
    sFormat = 7, sStyle = 8, sIntensity = 9, sAcqMode = 10, sDouble11 = 11, sLong12 = 12, sTimeDiv = 13,
    sRecLenColumn = 14, sDouble15 = 15, sBandwidth = 16, sCoupling = 17, sScale = 18, sOffset = 19,
    sPosition = 20, sDelaySelector = 21, sSourceB = 23, sSourceA = 33, sDisplay = 39, sAverages = 41,
    sPosDelayOn = 42, sPosDelayOff = 43, sKeep44 = 44, sPersistence = 45,
};

constexpr uint32_t AUTOSET_WFM_ENUMS[4] = {WFMch1, WFMch2, WFMch3, WFMch4};

struct FixedEnum {
    int32_t slot;
    uint32_t value;
};
// Applied for an ordinary autoset only, in this order, and filed for undo where the value differs.
// A mask autoset leaves most of these settings to the user.
constexpr FixedEnum Autoset_fixed_enum_params[19] = {
    {21, OFF}, {2, OFF}, {38, TRIGauto}, {30, TRIGholdoffByDefault}, {37, TRIGedge}, {32, TRIGdc},
    {34, TRIGslopePositive}, {24, TRIGdelayByEvents}, {28, TRIGedge}, {29, OFF}, {22, TRIGdc},
    {25, TRIGslopePositive}, {10, DIGsample}, {5, ACQbuttonStop}, {3, ACQit}, {7, DSYytFormat},
    {8, DSYvectorStyle}, {6, ON}, {40, OFF},
};
struct FixedFloat {
    int32_t slot;
    float value;
};
constexpr FixedFloat Autoset_fixed_float_params[2] = {{36, 0.0f}, {27, 0.0f}};
struct FixedDouble {
    int32_t slot;
    double value;
};
constexpr FixedDouble Autoset_fixed_dbl_params[2] = {{13, 0.01}, {11, 0.0}};

// Standard-mask fields read here.
constexpr int32_t kFieldVertScale = 5;    // float, volts per division
constexpr int32_t kFieldVertOffset = 6;   // float, volts
constexpr int32_t kFieldFlags = 7;        // byte: the mask wants equivalent time and averaging

// Module state kept between the calls of one autoset.
struct {
    // The mask members are written only when a mask autoset starts and read only while
    // doing_mask_autoset is set, so values left from an earlier one do no harm. The channel count
    // and the used flags are reset by each start.
    int32_t maskSlotId;
    int32_t maskChanIdx;
    bool maskOffsetAdjust;
    uint32_t invertY;
    int32_t numChannels;
    bool used[4];
    uint32_t savedMaskState;
} state;

template <typename T>
T& out(void** args, int32_t output)
{
    // Outputs count from 1 after two trigger arguments, so output 38 is args[39]. The cast is
    // unchecked: T has to be the type the definition binds there.
    return *static_cast<T*>(args[1 + output]);
}

void refreshTable(void** args)
{
    for (int32_t slot = 0; slot < AUTOSET_NUM_PPARAMS; ++slot)
        Autoset_pparam_table[slot] = args[1 + kAutosetSlotOutput[slot]];
    // The requested record-length column: byte 6 of the node block, counted from
    // the most significant byte.
    auto* node = static_cast<uint8_t*>(args[1 + kAutosetSlotOutput[sRecLenColumn]]);
    // Counting from 0, byte 6 is bits 8 to 15 of the 64-bit value, which lie at offset 7 - 6 = 1
    // on a little-endian machine. This replaces the pointer the loop stored for the slot and so
    // has to follow it.
    Autoset_pparam_table[sRecLenColumn] = node + (std::endian::native == std::endian::little ? 1 : 6);
}

template <typename T>
T current(int32_t slot, int32_t element = -1)
{
    T v;
    const auto* p = static_cast<const uint8_t*>(Autoset_pparam_table[slot]);
    SYS_ASSERT(p != nullptr);
    // The copy avoids any demand on alignment, which matters as the table holds byte pointers too.
    // Element -1 (no element) and element 0 both read the first value; element 2 of a float
    // setting reads at offset 8.
    std::memcpy(&v, p + (element > 0 ? element * static_cast<int32_t>(sizeof(T)) : 0), sizeof v);
    return v;
}

int32_t change(int32_t slot, int32_t element, int32_t type, const void* value, size_t size, int32_t mode)
{
    // Zero-initialised, so the bytes a short value does not fill are defined. The size must fit
    // the record's value, and the type must agree with it.
    AutosetChangeRecord r{};
    r.slot = slot;
    r.element = element;
    r.type = type;
    std::memcpy(r.value.bytes, value, size);
    return autoset_change_setting(&r, mode);
}
void setEnum(int32_t slot, uint32_t v, int32_t mode, int32_t element = -1)
{
    change(slot, element, autosetTypeEnum, &v, sizeof v, mode);
}
void setFloat(int32_t slot, float v, int32_t mode, int32_t element = -1)
{
    change(slot, element, autosetTypeFloat, &v, sizeof v, mode);
}
void setDouble(int32_t slot, double v, int32_t mode) { change(slot, -1, autosetTypeDouble, &v, sizeof v, mode); }
void setLong(int32_t slot, int32_t v, int32_t mode) { change(slot, -1, autosetTypeLong, &v, sizeof v, mode); }
void setByte(int32_t slot, uint8_t v, int32_t mode) { change(slot, -1, autosetTypeByte, &v, sizeof v, mode); }

// Re-applies records from the last to the first, recording nothing.
void replay(const AutosetChangeRecord* records, int32_t lastIndex)
{
    // Going backwards matters when a setting was changed twice: with old values 1 and then 2 on
    // the list, 2 is applied first and 1 last, which is the value before the autoset. A negative
    // last index means an empty list and does nothing.
    for (int32_t i = lastIndex; i >= 0; --i) {
        // A copy is passed because autoset_change_setting takes a pointer it may write through,
        // and the records are const.
        AutosetChangeRecord r = records[i];
        autoset_change_setting(&r, autosetRecordNothing);
    }
}

uint32_t dirtyEnum(uint32_t paramId) { return dbDirty->getEnum(paramId, dbErrorAssert, 0); }

template <typename T>
T maskField(int32_t field)
{
    // Starts at zero, so a field that is not filled in reads as 0, which the scale test in start
    // treats as "none given". T must match the field's type: float for scale and offset, a byte
    // for the flags.
    T v{};
    rd_stan_mask_field(maskEnumIdForAutoset, field, &v);
    return v;
}

int32_t start(void** args)
{
    doing_mask_autoset = 0;
    state.numChannels = 0;
    for (bool& u : state.used)
        u = false;
    // Both lists begin empty, so an undo reaches back over one autoset and no further.
    autosetClearUndoList();
    autosetClearTempList();

    uint8_t maskFlags = 0;
    if (maskEnumIdForAutoset != 0 && dirtyEnum(mask_displayMask) == ON) {
        const uint32_t source = dirtyEnum(maskCount_source);
        const uint16_t index = convertWfmEnumToIndex(source);
        // Refused before any setting is filed, so there is nothing to put back. The request is
        // dropped and the call itself succeeds, leaving the message as the only trace.
        if (WfmParticulars[index].wfmClass != wfmClassChannel) {
            ErrorReporterPtr->addError(kMaskOnMathOrRef);
            out<uint32_t>(args, AUTOSET_REQUEST_OUTPUT) = OFF;
            return 0;
        }
        maskFlags = maskField<uint8_t>(kFieldFlags);
        doing_mask_autoset = 1;
        state.maskSlotId = index + 1;
        state.maskChanIdx = WfmParticulars[index].number;
        uint32_t& maskState = out<uint32_t>(args, AUTOSET_MASK_STATE_IN_OUTPUT);
        // The state is switched off for the duration and remembered as the value done writes to
        // the other output: START if it was ON, otherwise DONE.
        if (maskState == ON) {
            state.savedMaskState = START;
            maskState = OFF;
        } else {
            state.savedMaskState = DONE;
        }
        state.maskOffsetAdjust = dirtyEnum(maskAutoset_offsetAdjust) == ON;
        state.invertY = dirtyEnum(mask_invertMask) == MASKpolarityNegative && dirtyEnum(mask_invertAllowed) == DBMStrue
                            ? ON
                            : OFF;
        // The real-time half reads them from the masks' globals.
        invertY = state.invertY;
        doingMaskOffsetAdjust = state.maskOffsetAdjust ? 1 : 0;
    }
    const bool mask = doing_mask_autoset != 0;

    if (!mask) {
        for (int32_t ch = 0; ch < 4; ++ch)
            state.numChannels += current<uint32_t>(sDisplay, ch) == ON;
        // With no channel displayed the first one is switched on. The change has to show in the
        // table at once, since the loop below rereads the display setting and the assertion after
        // it needs a channel found.
        if (state.numChannels == 0) {
            setEnum(sDisplay, ON, autosetUndoIfChanged, 0);
            state.numChannels = 1;
        }
    } else {
        state.numChannels = 1;
        setEnum(sDisplay, ON, autosetUndoIfChanged, state.maskChanIdx);
    }
    setEnum(sUndoOff, OFF, autosetUndoIfChanged);

    int32_t first = -1;
    const float scaleField = mask ? maskField<float>(kFieldVertScale) : 0.0f;
    for (int32_t ch = 0; ch < 4; ++ch) {
        // A mask autoset handles its own channel alone, displayed or not; an ordinary one handles
        // each displayed channel.
        if (mask ? ch != state.maskChanIdx : current<uint32_t>(sDisplay, ch) != ON)
            continue;
        state.used[ch] = true;
        if (first < 0)
            first = ch;
        // A grounded input shows no signal to set up on. Other couplings are left as the user
        // chose them.
        if (current<uint32_t>(sCoupling, ch) == VERTgnd)
            setEnum(sCoupling, VERTdc, autosetUndoIfChanged, ch);
        if (!mask && dbDirty->getEnumAt(signalPathMgr_bandwidthLimited, static_cast<uint32_t>(ch), dbErrorAssert, 0) ==
                         DBMStrue)
            setEnum(sBandwidth, VERTbwFull, autosetUndoIfChanged, ch);
        if (!mask) {
            // The real-time half sets the trigger level; its value before
            // goes on the undo list, as for a mask autoset.
            setFloat(sKeep44, current<float>(sKeep44), autosetUndoAlways);
            setFloat(sScale, 9e20f, autosetUndoAlways, ch);
            setFloat(sOffset, 0.0f, autosetUndoIfChanged, ch);
            // Zero serves the real-time half only; done later spreads the channels over the
            // screen.
            setFloat(sPosition, 0.0f, autosetUndoIfChanged, ch);
            continue;
        }
        // The user's adjust options choose the list: an allowed adjustment stays and can be
        // undone, any other is temporary and goes back when the autoset is done.
        const int32_t scaleMode = dirtyEnum(maskAutoset_vertScale) == ON ? autosetUndoAlways : autosetTempAlways;
        const int32_t posMode = dirtyEnum(maskAutoset_vertPosition) == ON ? autosetUndoAlways : autosetTempAlways;
        // Without a scale in the mask the current value is written again; the "always" modes
        // record it even though it is unchanged, so a later change by the real-time half can be
        // reversed.
        setFloat(sScale, scaleField > 0.0f ? scaleField : current<float>(sScale, ch), scaleMode, ch);
        setFloat(sOffset, current<float>(sOffset, ch), posMode, ch);
        setFloat(sKeep44, current<float>(sKeep44), autosetUndoAlways);
        // Converts volts to divisions and moves the trace the opposite way: an offset of 0.5 V at
        // 0.25 V per division gives -2 divisions. The test for a positive scale also prevents a
        // division by zero.
        const float position = scaleField > 0.0f ? -(maskField<float>(kFieldVertOffset) / scaleField)
                                                 : current<float>(sPosition, ch);
        setFloat(sPosition, position, posMode, ch);
    }
    SYS_ASSERT(first >= 0);

    if (!mask) {
        for (const FixedEnum& f : Autoset_fixed_enum_params)
            setEnum(f.slot, f.value, autosetUndoIfChanged);
        for (const FixedFloat& f : Autoset_fixed_float_params)
            setFloat(f.slot, f.value, autosetUndoAlways);
        for (const FixedDouble& f : Autoset_fixed_dbl_params)
            setDouble(f.slot, f.value, autosetUndoAlways);
    } else {
        setEnum(sOff2, OFF, autosetTempIfChanged);
        setDouble(sTimeDiv, getStanMaskTimePerDiv(maskEnumIdForAutoset),
                  dirtyEnum(maskAutoset_horzScale) == ON ? autosetUndoAlways : autosetTempAlways);
        // The horizontal position has two slots, and the delay selector tells which one is in
        // force; only that one is filed.
        const int32_t slot = current<uint32_t>(sDelaySelector) == ON ? sPosDelayOn : sPosDelayOff;
        setDouble(slot, current<double>(slot),
                  dirtyEnum(maskAutoset_horzPosition) == ON ? autosetUndoAlways : autosetTempAlways);
    }
    // A dim trace is raised, for example 20 to 75, while 25 and above stay as they are.
    if (current<float>(sIntensity) < 25.0f)
        setFloat(sIntensity, 75.0f, autosetUndoIfChanged);
    // Skipped for a mask without flags, which keeps its record length.
    if (!mask || maskFlags != 0) {
        setLong(sLong12, 501, autosetTempIfChanged);
        // Writes back the same byte just to get it on the temporary list, so that a column chosen
        // later is reversed.
        setByte(sRecLenColumn, current<uint8_t>(sRecLenColumn), autosetTempAlways);
    }
    setDouble(sDouble15, 1.0, autosetTempIfChanged);
    setEnum(sRunState, ACQstop, autosetUndoAlways);
    setEnum(sTempOff, OFF, autosetTempIfChanged);

    if (!mask) {
        // The fixed table has already set DIGsample, undoably. Peak detect is temporary on top of
        // it, so done returns to sample mode and undo to the user's own mode.
        setEnum(sAcqMode, DIGpkDetect, autosetTempIfChanged);
    } else {
        setEnum(sStopAfter, ACQbuttonStop, autosetUndoIfChanged);
        if (maskFlags == 0) {
            setEnum(sPersistence, DSYinfinite, autosetTempIfChanged);
            setEnum(sAcqMode, DIGwfmDB, autosetTempIfChanged);
        } else {
            setEnum(sRepet, ACQet, autosetTempIfChanged);
            setLong(sAverages, 16, autosetTempIfChanged);
            setEnum(sAcqMode, DIGaverage, autosetTempIfChanged);
        }
    }
    // Both sources follow the lowest-numbered channel in use.
    setEnum(sSourceA, AUTOSET_WFM_ENUMS[first], autosetUndoIfChanged);
    setEnum(sSourceB, AUTOSET_WFM_ENUMS[first], autosetUndoIfChanged);
    // Hands over. Further calls with this value return at once until the real-time half reports
    // AUTOSETrtlDone.
    out<uint32_t>(args, AUTOSET_REQUEST_OUTPUT) = AUTOSETrtlStart;
    return 0;
}

void done(void** args)
{
    // Comes first, since restoring old values later would overwrite the final settings made below.
    // Nothing is recorded, so the undo list keeps its contents.
    replay(AUTOSET_TEMPORARY_CHANGES, Autoset_temp_changes_index);
    autosetClearTempList();
    // The replay may have brought back a value of 500 or less, which is raised to 501 here.
    if (current<int32_t>(sLong12) <= 500)
        setLong(sLong12, 501, autosetRecordNothing);
    if (doing_mask_autoset == 0) {
        int32_t position = 0;
        // Clamped because it selects a row of the position table; a count of 0 would otherwise
        // index before it.
        const int32_t count = state.numChannels < 1 ? 1 : (state.numChannels > 4 ? 4 : state.numChannels);
        for (int32_t ch = 0; ch < 4; ++ch) {
            if (!state.used[ch])
                continue;
            // With channels 1 and 3 in use the count is 2, so channel 1 goes to 2 divisions and
            // channel 3 to -2. The column is the rank among the used channels, not the channel
            // number.
            setFloat(sPosition, autoset_vpos_list_array[count - 1][position < 4 ? position : 3], autosetUndoIfChanged,
                     ch);
            ++position;
        }
    }
    // Not recorded: the state before the autoset is already on the undo list from start, and undo
    // returns to that.
    setEnum(sRunState, ACQrun, autosetRecordNothing);
    out<uint32_t>(args, AUTOSET_REQUEST_OUTPUT) = OFF;
    if (doing_mask_autoset != 0)
        out<uint32_t>(args, AUTOSET_MASK_STATE_OUT_OUTPUT) = state.savedMaskState;
}

void undo(void** args)
{
    doing_mask_autoset = 0;
    AutosetChangeRecord copy[AUTOSET_UNDO_ARRAY_SIZE];
    const int32_t last = Autoset_undo_array_index;
    // The list is emptied before the replay, which therefore works from a copy and an index saved
    // beforehand. A second undo finds nothing to apply.
    std::memcpy(copy, AUTOSET_UNDO_ARRAY, sizeof copy);
    autosetClearUndoList();
    replay(copy, last);
    out<uint32_t>(args, AUTOSET_REQUEST_OUTPUT) = AUTOSETrtlUndo;
}

int32_t execute(void** args)
{
    // A reference into the argument buffer, so assigning to it is what changes the request.
    uint32_t& request = out<uint32_t>(args, AUTOSET_REQUEST_OUTPUT);
    switch (request) {
    case AUTOSETrtlStart:
        return 0;
    case ON:
        return start(args);
    case AUTOSETrtlDone:
        done(args);
        return 0;
    case ORLISSEN:
        undo(args);
        return 0;
    case OFF:
    case AUTOSETrtlUndo:
        return 0;
    // The video requests are dropped without an error, whereas an unknown value is dropped and
    // also fails the call.
    case AUTOSETvideoFields:
    case AUTOSETvideoLines:
        request = OFF;
        return 0;
    default:
        request = OFF;
        return 1;
    }
}

}  // namespace

int32_t autosetExecute(int32_t, void** args)
{
    refreshTable(args);
    // The result is held back so that the table is cleared whichever branch was taken, failures
    // included.
    const int32_t result = execute(args);
    // The manager frees the argument buffers once the call returns.
    autosetClearParamTable();
    return result;
}

int32_t autosetBegin(int32_t, void** args)
{
    const uint32_t key = *static_cast<const uint32_t*>(args[2]);
    uint32_t& request = *static_cast<uint32_t*>(args[3]);
    const uint32_t maskState = *static_cast<const uint32_t*>(args[4]);
    // Any value other than OFF counts as a key press and takes priority over a mask autoset still
    // being wound up.
    if (key != OFF) {
        request = ON;
        return 0;
    }
    // The first call without a key after a mask autoset consumes the flag. It clears the request
    // only if the mask state is OFF and otherwise leaves it alone; the next such call finds the
    // flag down and clears the request regardless.
    if (doing_mask_autoset != 0) {
        doing_mask_autoset = 0;
        if (maskState == OFF)
            request = OFF;
        return 0;
    }
    request = OFF;
    return 0;
}
