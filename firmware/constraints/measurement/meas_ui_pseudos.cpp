// The user interface's view of the measurement slots, and one value for a
// setting of all nine slots.
#include "constraints/measurement/meas_constraints.h"

#include <algorithm>
#include <cmath>

#include "constraints/constraint_support.h"
#include "constraints/pseudo_set_relative.h"
#include "mathmeas/compiler/meas_settings.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_interface_lib_ptr.h"
#include "paramdb/dbms_records.h"

namespace {

constexpr uint32_t kOn = 0x00268004u, kOff = 0x00264004u;
constexpr uint32_t kAnnotate[MEAS_SLOTS] = {kOff,        0x001C4004u, 0x001C8004u, 0x001CC004u, 0x001D0004u,
                                           0x01694004u, 0x01698004u, 0x0169C004u, 0x016A0004u};
constexpr int kUiStrings = 8;

template <typename T>
T* ptr(void** args, int i)
{
    return static_cast<T*>(args[i]);
}

// The element being evaluated, -1 outside 0..count-1.
int32_t element(int32_t count)
{
    const int32_t e = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsElem();
    return e >= 0 && e < count ? e : -1;
}

// Output: the pseudo element. Input: the slot array (9).
int32_t getSlot(void** args)
{
    const int32_t e = element(MEAS_SLOTS);
    if (e < 0)
        return 1;
    *ptr<uint32_t>(args, 0) = ptr<const uint32_t>(args, 1)[e];
    return 0;
}

// Outputs: the slot array (9), measMgr_measIdxToAnnotate. Input: the written
// value. A source is chosen, never stepped to.
int32_t setSource(void** args)
{
    const int32_t e = element(MEAS_SLOTS);
    if (e < 0 || cfRefuseRelativeStep() != 0)
        return 1;
    ptr<uint32_t>(args, 0)[e] = *ptr<const uint32_t>(args, 2);
    int32_t* selected = ptr<int32_t>(args, 1);
    if (*selected != 0)
        *selected = e;
    return 0;
}

enum class RefKind { absolute, percent, enumeration };
struct RefTarget {
    uint32_t pseudoId;
    RefKind kind;
};
constexpr RefTarget kRefTargets[] = {
    {0x01C4C0E0u, RefKind::absolute},      // measMgr_highRefAbsoluteAll
    {0x01C540E0u, RefKind::absolute},      // measMgr_lowRefAbsoluteAll
    {0x01C640E0u, RefKind::absolute},      // measMgr_midRefAbsoluteAll
    {0x01C5C0E0u, RefKind::absolute},      // measMgr_mid2RefAbsoluteAll
    {0x01C500E0u, RefKind::percent},       // measMgr_highRefPercentAll
    {0x01C580E0u, RefKind::percent},       // measMgr_lowRefPercentAll
    {0x01C680E0u, RefKind::percent},       // measMgr_midRefPercentAll
    {0x01C600E0u, RefKind::percent},       // measMgr_mid2RefPercentAll
    {0x01C6C0F0u, RefKind::enumeration},   // measMgr_refLevelMethodAll
    {0x01D2C070u, RefKind::enumeration},   // measMgr_highLowMethodAll
    {0x01C780F0u, RefKind::enumeration},   // measMgr_noiseLocationAll
    {0x01C7C0F0u, RefKind::enumeration},   // zizIR_signalTypeAll
    {0x01C800F0u, RefKind::enumeration},   // zizIR_signalTypeSource2All
};

bool bothMasks(const dbmsEnumList& list, int32_t position)
{
    const uint64_t bit = uint64_t{1} << (position % 64);
    const int word = 2 - position / 64;
    return (list.enableMask.word[word] & bit) != 0 && (list.grayMask.word[word] & bit) != 0;
}

// n entries along the list from the current value, over the entries a knob
// reaches, wrapping past either end.
uint32_t stepEnum(const dbmsRWEnumListType& record, int32_t n)
{
    const dbmsEnumList& list = record.list;
    const int32_t count = std::clamp(list.numValues, 0, DBMS_MAX_ENUM_VALUES);
    int32_t at = -1;
    for (int32_t i = 0; i < count; ++i) {
        if (list.values[i] == record.currentValue)
            at = i;
    }
    bool reachable = false;
    for (int32_t i = 0; i < count; ++i)
        reachable |= bothMasks(list, i);
    if (at < 0 || !reachable)
        return record.currentValue;
    const int32_t direction = n < 0 ? -1 : 1;
    for (int32_t moved = 0; moved != n; moved += direction) {
        do {
            at = (at + direction + count) % count;
        } while (!bothMasks(list, at));
    }
    return list.values[at];
}

// Knob steps on a level: the step record's resolution, raised to the value's
// decade when the range holds too many steps.
double stepLevel(double v, double minimum, double maximum, double resolution, int32_t steps)
{
    if (resolution == 0.0 && v == 0.0)
        return steps > 0 ? 1e-9 : steps < 0 ? -1e-9 : 0.0;
    if (resolution == 0.0 || (maximum - minimum) / resolution > 10000.0) {
        const dbmsRWDoubleType record{v, minimum, maximum, resolution, {}};
        if (DbmsInterfaceLibPtr->atPrecisionBoundary(record, resolution * steps))
            return 0.0;
        const double decade = std::pow(10.0, std::floor(std::log10(std::fabs(v != 0.0 ? v : resolution))) - 2);
        if (resolution < decade)
            resolution = decade;
    }
    double moved = v + resolution * steps;
    DbmsInterfaceLibPtr->dbmsRoundToRange(&moved, minimum, maximum);
    return moved;
}

}  // namespace

// Output: measMgr_UItype element. Input: measMgr_type (9).
int32_t measMgrUItypeGetPsd(int32_t, void** args) { return getSlot(args); }
// Output: measMgr_UIsource1 element. Input: measMgr_source1 (9).
int32_t measMgrUIsource1GetPsd(int32_t, void** args) { return getSlot(args); }
// Output: measMgr_UIsource2 element. Input: measMgr_source2 (9).
int32_t measMgrUIsource2GetPsd(int32_t, void** args) { return getSlot(args); }
// Outputs: measMgr_source1 (9), measMgr_measIdxToAnnotate. Input: the written value.
int32_t measMgrUIsource1SetPsd(int32_t, void** args) { return setSource(args); }
// Outputs: measMgr_source2 (9), measMgr_measIdxToAnnotate. Input: the written value.
int32_t measMgrUIsource2SetPsd(int32_t, void** args) { return setSource(args); }

// Outputs: measMgr_type (9), measMgr_displayState (9), measMgr_allDisplayState,
// measMgr_measIdxToAnnotate. Input: the written type.
int32_t measMgrUItypeSetPsd(int32_t, void** args)
{
    const int32_t e = element(MEAS_SLOTS);
    if (e < 0 || cfRefuseRelativeStep() != 0)
        return 1;
    uint32_t* types = ptr<uint32_t>(args, 0);
    uint32_t* display = ptr<uint32_t>(args, 1);
    uint32_t* all = ptr<uint32_t>(args, 2);
    int32_t* selected = ptr<int32_t>(args, 3);
    const uint32_t type = *ptr<const uint32_t>(args, 4);
    types[e] = type;
    if (type != MEAS_TYPE_NONE) {
        display[e] = kOn;
        *all = kOn;
        if (*selected != 0)
            *selected = e;
        return 0;
    }
    display[e] = kOff;
    bool anyDisplayed = false;
    for (int k = 1; k < MEAS_SLOTS; ++k)
        anyDisplayed |= display[k] == kOn;
    if (*all == kOn && !anyDisplayed)
        *all = kOff;
    if (*selected != 0 && *selected == e) {
        int32_t highest = 0;
        for (int k = 1; k < MEAS_SLOTS; ++k) {
            if (types[k] != MEAS_TYPE_NONE)
                highest = k;
        }
        *selected = highest;
    }
    return 0;
}

// Output: measMgr_UImeasIdxToAnnotate. Input: measMgr_measIdxToAnnotate.
int32_t measMgrUImeasIdxToAnnotateGet(int32_t, void** args)
{
    const int32_t index = *ptr<const int32_t>(args, 1);
    SYS_ASSERT(index >= 0 && index < MEAS_SLOTS);
    if (index < 0 || index >= MEAS_SLOTS)
        return 1;
    *ptr<uint32_t>(args, 0) = kAnnotate[index];
    return 0;
}

// Output: measMgr_measIdxToAnnotate. Input: the written value.
int32_t measMgrUImeasIdxToAnnotateSet(int32_t, void** args)
{
    if (cfRefuseRelativeStep() != 0)
        return 1;
    const uint32_t value = *ptr<const uint32_t>(args, 1);
    for (int32_t index = 0; index < MEAS_SLOTS; ++index) {
        if (kAnnotate[index] == value) {
            *ptr<int32_t>(args, 0) = index;
            return 0;
        }
    }
    SYS_ASSERT(0);
    return 1;
}

// Output: measMgr_UIMeasString element e (slot e + 1). Inputs: measMgr_type,
// measMgr_source1, measMgr_source2 (9 each).
int32_t measMgrUIStringGetPseudo(int32_t, void** args)
{
    const int32_t e = element(kUiStrings);
    if (e < 0)
        return 1;
    measMgrBuildStringExpr(ptr<dbmsNString>(args, 0), ptr<const uint32_t>(args, 1)[e + 1],
                           ptr<const uint32_t>(args, 2)[e + 1], ptr<const uint32_t>(args, 3)[e + 1]);
    return 0;
}

// Output: measMgr_SnapMeasString element.
int32_t measMgrSnapshotStrGetPseudo(int32_t, void** args)
{
    const int32_t e = element(MEAS_SNAPSHOT_ENTRIES);
    if (e < 0)
        return 1;
    measMgrBuildStringForSnapshot(ptr<dbmsNString>(args, 0), e);
    return 0;
}

// Output: the target slot array (9). Inputs: the written value, then for an
// enumeration the target's slot 0 record (its list and masks).
int32_t measMgrRefAllSetPsd(int32_t, void** args)
{
    const uint32_t id = DbmsInterfaceLibPtr->pseudoFcnMgr->getThisPseudoParamsId();
    const RefTarget* target = nullptr;
    for (const RefTarget& t : kRefTargets) {
        if (t.pseudoId == id)
            target = &t;
    }
    if (target == nullptr) {
        SYS_ASSERT(0);
        return 1;
    }
    const CfStepKind kind = cfPendingStep();
    if (kind == cfStepUnhandled)
        return 1;
    const int32_t clicks = DBMS_PSEUDO_SETREL_CLICKS;
    if (target->kind == RefKind::enumeration) {
        uint32_t* slots = ptr<uint32_t>(args, 0);
        const uint32_t value = kind == cfStepDirect ? *ptr<const uint32_t>(args, 1)
                                                    : stepEnum(*ptr<const dbmsRWEnumListType>(args, 2), clicks);
        std::fill(slots, slots + MEAS_SLOTS, value);
        return 0;
    }
    double* slots = ptr<double>(args, 0);
    double value = *ptr<const double>(args, 1);
    if (kind != cfStepDirect) {
        const bool percent = target->kind == RefKind::percent;
        const int32_t steps = kind == cfStepCoarse ? clicks * 10 : clicks;
        value = percent ? stepLevel(slots[0], 0.0, 100.0, 1.0, steps)
                        : stepLevel(slots[0], -1e6, 1e6, 0.0, steps);
    }
    std::fill(slots, slots + MEAS_SLOTS, value);
    return 0;
}
