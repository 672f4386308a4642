/*
 * Owns the waveform records of one set and keeps that ownership right through construction,
 * copying, assignment and release. A mixed set holds its records in an array, wfmList.multiple,
 * while the other kinds hold one record in wfmList.single. Two counts are kept apart: wfmCnt is
 * the set's stated number of records, and listPlaces is the real length of the array. Assignment
 * overwrites setType and wfmCnt before the old records are gone, so the release code goes by the
 * pointers and listPlaces alone. Records are copied through their virtual clone, or assigned in
 * place when each side has at most one and the classes match.
 */
#include "waveform/wfm_set.h"

#include <algorithm>
#include <cstdio>
#include <typeinfo>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "waveform/wfm_dump_lines.h"
#include "waveform/wfm_records.h"
#include "waveform/wfm_slot_interface.h"

namespace {

bool tracing() { return WFM_HDR_DEBUG != 0; }

const char* setTypeName(int32_t type)
{
    switch (type) {
    case WFMSET_SINGLE: return "WFMSET_SINGLE";
    case WFMSET_TREVANISH: return "WFMSET_TREVANISH";
    case WFMSET_MIXED: return "WFMSET_MIXED";
    case WFMSET_INVALID: return "WFMSET_INVALID";
    default: return "NOT IN ENUMERATION";
    }
}

// dumpSlot indexes this table by WfmSlotType and lets values up to WFM_SLOT_MAX through, so the
// names must follow the order of the enumeration and a new kind needs its name at the matching
// place.
const char* const kSlotTypeNames[] = {
    "WFM_SLOT_NONE",      "WFM_SLOT_CH",        "WFM_SLOT_MATH",      "WFM_SLOT_REF",      "WFM_SLOT_MEAS",
    "WFM_SLOT_MASK",      "WFM_SLOT_HISTO",     "WFM_SLOT_MAG1_CH",   "WFM_SLOT_MAG2_CH",  "WFM_SLOT_MAG1_MATH",
    "WFM_SLOT_MAG2_MATH", "WFM_SLOT_MAG1_REF",  "WFM_SLOT_MAG2_REF",  "WFM_SLOT_ZIZIR",    "WFM_SLOT_MAX",
};

// Relies on WFMSET_SINGLE being the lowest and WFMSET_INVALID the highest value of the
// enumeration.
bool knownSetType(int32_t type) { return type >= WFMSET_SINGLE && type <= WFMSET_INVALID; }

// The record assignment of the source's class; false when the two records are not
// of one class (the caller then takes a copy instead).
bool assignRecord(ScopeData& target, const ScopeData& source)
{
    // Compares the exact classes, so a PixMap and a ZizIrPixMap do not match although one derives
    // from the other. Since both records are then of one class, testing the target alone is enough
    // for the static_casts of the source below.
    if (typeid(target) != typeid(source))
        return false;
    if (auto* v = dynamic_cast<VList*>(&target))
        *v = static_cast<const VList&>(source);
    else if (auto* p = dynamic_cast<PixMap*>(&target))   // a ZizIrPixMap adds nothing to it
        *p = static_cast<const PixMap&>(source);
    else if (auto* m = dynamic_cast<Measurement*>(&target))
        *m = static_cast<const Measurement&>(source);
    else if (auto* c = dynamic_cast<ManifestConstant*>(&target))
        *c = static_cast<const ManifestConstant&>(source);
    else
        return false;
    return true;
}

// "slotID" and "sourceSlot": the slot's kind by name and its number.
void dumpSlot(const char* name, WfmSlotIdType slot)
{
    // The unsigned comparison also catches negative values: -1 becomes 4294967295 and lies above
    // the last slot.
    if (static_cast<uint32_t>(slot) > static_cast<uint32_t>(WFM_SLOT_ID_LAST)) {
        // Not a slot: the dump reports it rather than stopping the caller.
        wfmdump::line("***** ERROR: Value not in enumeration\n");
        return;
    }
    WfmSlotType type = WFM_SLOT_NONE;
    int32_t number = 0;
    slotIdToIdAndNumber(slot, &type, &number);
    // Keeps the index into kSlotTypeNames within the table.
    if (type < WFM_SLOT_NONE || type > WFM_SLOT_MAX)
        wfmdump::line("***** ERROR: Value not in enumeration\n");
    else if (type == WFM_SLOT_NONE)
        wfmdump::line("%15s %20s == %15s\n", "WFM_FACADE", name, kSlotTypeNames[type]);
    else
        wfmdump::line("%15s %20s == %15s%lu\n", "WFM_FACADE", name, kSlotTypeNames[type],
                      static_cast<unsigned long>(number));
}

unsigned long addressOf(const void* p) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

WfmSet::WfmSet() = default;

WfmSet::WfmSet(WfmSetType type) : setType(type) {}

// Builds a single set with one record and its parts. count matters for a vector only, where it is
// the number of both explicit dimensions and curve descriptions; a pixel map gets two implicit
// dimensions and one explicit dimension whatever count says.
WfmSet::WfmSet(WfmDataType dataType, unsigned short count) : setType(WFMSET_SINGLE)
{
    if (tracing())
        SYS_syncLogMsg("WfmSet 2 param constructor entered\n");
    wfmListCreate(dataType);
    ScopeData* record = wfmList.single;
    if (!record)
        __assert("Assertion failed: 0, file ../src/WFM_Set, line 138\n");
    switch (dataType) {
    case WFMDATA_VECTOR: {
        VList* v = static_cast<VList*>(record);
        v->setNumberOfUpdateSpecs(1);
        v->setNumberOfImplicitDimensions(1);
        v->expDimCntSet(count);
        v->setCurveRefCnt(count);
        break;
    }
    case WFMDATA_PIXMAP:
    case WFMDATA_ZIZIR:
        record->setNumberOfUpdateSpecs(1);
        record->setNumberOfImplicitDimensions(2);
        record->createExplicitDimension();
        break;
    default:   // the scalar records have no parts
        break;
    }
    if (tracing())
        SYS_syncLogMsg("WfmSet 2 param constructor returning %8lx \n", reinterpret_cast<_Vx_usr_arg_t>(this));
}

// The list starts with count null places. wfmCnt is already count at that point, so readers of a
// mixed set must expect null records.
WfmSet::WfmSet(WfmSetType type, uint32_t count)
{
    if (type != WFMSET_MIXED)
        __assert("Assertion failed: type == WFMSET_MIXED, file ../src/WFM_Set, line 163\n");
    setType = type;
    wfmCnt = count;
    newList(count);
}

// Builds one vector record for all frames, which is why wfmCnt is 1. With 5 frames the record has
// 5 update records and 5 curve descriptions but a single implicit and a single explicit dimension.
WfmSet::WfmSet(uint32_t frames) : setType(WFMSET_TREVANISH), wfmCnt(1)
{
    VList* v = new VList(WFMDATA_VECTOR);
    wfmList.single = v;
    if (tracing())
        SYS_syncLogMsg("Trevanish const: Setting number of frames to %lu.\n", frames);
    v->setNumberOfFrames(frames);
    if (tracing())
        SYS_syncLogMsg("Trevanish const: Setting number of ImplicitDimension objects to %lu.\n", 1);
    v->setNumberOfImplicitDimensions(1);
    if (tracing())
        SYS_syncLogMsg("Trevanish const: Setting number of ExplicitDimension objects to %lu.\n", 1);
    v->expDimCntSet(1);
    // With 0 frames the record keeps its dimensions but gets no update records and no curves.
    if (frames != 0) {
        if (tracing())
            SYS_syncLogMsg("Trevanish const: Setting number of WfmUpdateSpec objects to %lu.\n", frames);
        v->setNumberOfUpdateSpecs(frames);
        if (tracing())
            SYS_syncLogMsg("Trevanish const: Setting curveRefCnt to %lu.\n", frames);
        v->setCurveRefCnt(frames);
    }
}

WfmSet::WfmSet(const WfmSet& src)
{
    copyFieldsFrom(src);
    switch (setType) {
    case WFMSET_MIXED:
        newList(wfmCnt);
        // heldRecord checks the index against the source's real list length, so a wfmCnt larger
        // than that list gives null places instead of a read past its end.
        for (uint32_t k = 0; k < wfmCnt; ++k)
            if (const ScopeData* record = src.heldRecord(k))
                wfmList.multiple[k] = record->clone();
        break;
    case WFMSET_SINGLE:
    case WFMSET_TREVANISH:
        // A set emptied by wfmListDelete has count 0 and no record, and its copy is just as empty.
        if (wfmCnt != 0 && src.wfmList.single)
            wfmList.single = src.wfmList.single->clone();
        break;
    case WFMSET_INVALID:
        break;
    default:
        std::printf("Assertion in WfmSet copy constructor: unknown set type.\n");
        __assert("Assertion failed: 0, file ../src/WFM_Set, line 279\n");
    }
    if (tracing()) {
        SYS_syncLogMsg("WMF_SET cp const: will return %lx\n", reinterpret_cast<_Vx_usr_arg_t>(this));
        SYS_syncLogMsg("WMF_SET cp const: finished\n");
    }
}

WfmSet& WfmSet::operator=(const WfmSet& src)
{
    if (this == &src)
        return *this;
    if (tracing())
        SYS_syncLogMsg("Running WfmSet assignment operator.\n");
    // Taken before copyFieldsFrom overwrites wfmCnt. The larger count selects the path: 1 allows
    // the record here to be reused, while more on either side means releasing everything and
    // cloning.
    const uint32_t n = std::max(wfmCnt, src.wfmCnt);
    copyFieldsFrom(src);
    if (n == 0)
        return *this;

    if (n == 1) {
        // One record on each side at most, held directly whatever the set kind.
        ScopeData* mine = detachOne();
        const ScopeData* theirs = src.heldRecord(0);
        // After this test a remaining record implies that theirs is not null, which the assignment
        // below depends on.
        if (mine && (!theirs || mine->typeGet() != theirs->typeGet())) {
            delete mine;
            mine = nullptr;
        }
        // An assignment in place keeps the record's address. Records with the same data type but
        // different classes are refused by assignRecord, and the old one is replaced by a clone.
        if (mine && !assignRecord(*mine, *theirs)) {
            delete mine;
            mine = nullptr;
        }
        if (!mine && theirs)
            mine = theirs->clone();
        // setType is already the source's, so the record may change its place: a Measurement from
        // a single set moves into a one-place list when the source is mixed.
        holdOne(mine);
        return *this;
    }

    // src is another set, as self-assignment returned above, so its records are untouched by this
    // release.
    releaseRecords();
    if (setType == WFMSET_MIXED && wfmCnt > 1) {
        newList(wfmCnt);
        for (uint32_t k = 0; k < wfmCnt; ++k) {
            const ScopeData* record = src.heldRecord(k);
            if (!record) {
                SYS_syncLogMsg("*** ERROR: No rhs data!\n");
                continue;
            }
            if (tracing())
                SYS_syncLogMsg("WfmSet op = : assigning value %lu\n", k);
            wfmList.multiple[k] = record->clone();
        }
        if (tracing())
            SYS_syncLogMsg("WfmSet op = : %lu ptrs created\n", wfmCnt);
    } else if (const ScopeData* record = src.heldRecord(0)) {
        holdOne(record->clone());
    }
    return *this;
}

WfmSet::~WfmSet()
{
    // Deletes the records one by one only to trace each of them. Setting the places to null keeps
    // releaseRecords below from deleting them a second time.
    if (wfmList.multiple) {
        for (uint32_t k = 0; k < listPlaces; ++k)
            if (wfmList.multiple[k]) {
                if (tracing())
                    SYS_syncLogMsg("removing wfmList.multiple[%lu]...\n", k);
                delete wfmList.multiple[k];
                wfmList.multiple[k] = nullptr;
            }
        if (tracing())
            SYS_syncLogMsg("removing wfmList pointers...\n");
    }
    if (wfmList.single && tracing())
        SYS_syncLogMsg("removing wfmList.single...\n");
    releaseRecords();
    if (tracing())
        SYS_syncLogMsg("WfmSet destructor has been run...\n");
}

void WfmSet::wfmListCreate(WfmDataType dataType)
{
    ScopeData* record = nullptr;
    switch (dataType) {
    case WFMDATA_SCALAR_MEAS: record = new Measurement(); break;
    case WFMDATA_SCALAR_CONST: record = new ManifestConstant(); break;
    case WFMDATA_VECTOR: record = new VList(dataType); break;
    case WFMDATA_PIXMAP: record = new PixMap(); break;
    case WFMDATA_ZIZIR: record = new ZizIrPixMap(); break;
    // The record is made before the old ones are released, so an unknown data type stops here with
    // the set unchanged.
    default: __assert("Assertion failed: 0, file ../src/WFM_Set, line 514\n");
    }
    // Called on a set without records; one held anyway is released, not lost.
    releaseRecords();
    wfmCnt = 1;
    wfmList.single = record;
}

// The set takes ownership of the record and deletes it later.
void WfmSet::wfmListSet(ScopeData* record)
{
    // Setting the record that is already held must not go through releaseRecords, which would
    // delete it and leave a dangling pointer.
    if (record && record == heldRecord(0) && !wfmList.multiple) {
        wfmCnt = 1;
        return;
    }
    releaseRecords();
    wfmList.single = record;
    wfmCnt = 1;
}

void WfmSet::wfmListDelete()
{
    if (!knownSetType(setType) || setType == WFMSET_INVALID)
        __assert("Assertion failed: 0, file ../src/WFM_Set, line 582\n");
    // setType stays as it was, so the set keeps its kind and can be given records again.
    releaseRecords();
    wfmCnt = 0;
}

ScopeData* WfmSet::wfmListPtrGet(uint32_t index) const
{
    // Only a mixed set uses the index; for the other kinds any index returns the one record.
    if (setType == WFMSET_MIXED)
        return index < listPlaces ? wfmList.multiple[index] : nullptr;
    return wfmList.single;
}

void WfmSet::dataDump() const
{
    // The dump lines are written only while WFM_HDR_DEBUG is non-zero, so it is turned on for the
    // length of the dump. It is global, so records used elsewhere trace as well during that time.
    // switched makes sure that a switch which was already on stays on.
    const bool switched = WFM_HDR_DEBUG == 0;
    if (switched)
        WFM_HDR_DEBUG = 1;

    wfmdump::line("%15s %20s == %15s\n", "WFM_FACADE", "setType", setTypeName(setType));
    wfmdump::line("%15s %20s == %15lu\n", "WFM_FACADE", "wfmCnt", static_cast<unsigned long>(wfmCnt));
    // The 64-bit value is printed as two 32-bit halves, padded with blanks and not zeros:
    // 0x100000002 appears as 1 and 2, each right-aligned in eight columns.
    wfmdump::line("%15s %20s == %8lx%8lx\n", "WFM_FACADE", "acquisitionCounter",
                  static_cast<unsigned long>(acquisitionCounter >> 32),
                  static_cast<unsigned long>(acquisitionCounter & 0xFFFFFFFFu));
    wfmdump::line("%15s %20s == %8lx%8lx\n", "WFM_FACADE", "transactionStamp",
                  static_cast<unsigned long>(transactionStamp >> 32),
                  static_cast<unsigned long>(transactionStamp & 0xFFFFFFFFu));
    dumpSlot("slotID", slotID);
    dumpSlot("sourceSlot", sourceSlot);
    wfmdump::line("%15s %20s == %15s\n", "WfmSet", "isStatic", isStatic ? "STATIC" : "LIVE");
    wfmdump::line("%15s %20s == %15s\n", "WfmSet", "isPersistent", isPersistent ? "PERSISTENT" : "NON-PERSISTENT");

    switch (setType) {
    case WFMSET_SINGLE:
    case WFMSET_TREVANISH:
        if (wfmList.single) {
            wfmdump::line("%15s %20s == %15lx\n", "WfmSet", "wfmList", addressOf(wfmList.single));
            wfmList.single->dataDump();
        } else {
            wfmdump::line("%15s %20s == %15s\n", "WfmSet", "wfmList", "NULL");
        }
        break;
    case WFMSET_MIXED:
        if (!wfmList.multiple) {
            wfmdump::line("%15s %20s == %15s\n", "WfmSet", "wfmList", "NULL");
            break;
        }
        for (uint32_t k = 0; k < wfmCnt; ++k) {
            const ScopeData* record = heldRecord(k);
            const unsigned long place = k;
            if (!record) {
                wfmdump::line("%15s %17s[%lu] == %15s\n", "WfmSet", "wfmList.multiple", place, "NULL");
                continue;
            }
            wfmdump::line("%15s %17s[%lu] == %15lx\n", "WfmSet", "wfmList.multiple", place, addressOf(record));
            wfmdump::line("\n\t*****\n\t*****\n\t\tBEGIN: PRINTING DATA FOR wfmList.multiple[%lu]\n\t*****\n\t*****\n",
                          place);
            record->dataDump();
            wfmdump::line("\n\t*****\n\t*****\n\t\tEND: PRINTING DATA FOR wfmList.multiple[%lu]\n\t*****\n\t*****\n",
                          place);
        }
        break;
    case WFMSET_INVALID:
        wfmdump::line("%15s %20s == %15s\n", "WfmSet", "wfmList", "WFMSET_INVALID");
        break;
    default:
        // The switch is given back before the caller is stopped.
        if (switched)
            WFM_HDR_DEBUG = 0;
        // Writes out buffered lines before the assertion stops the caller.
        std::fflush(stdout);
        __assert("Assertion failed: 0, file ../src/WFM_Set, line 791\n");
    }
    if (switched)
        WFM_HDR_DEBUG = 0;
}

// Leaves wfmList and listPlaces alone, because they describe what this set really holds and are
// needed to release it.
void WfmSet::copyFieldsFrom(const WfmSet& src)
{
    setType = src.setType;
    wfmCnt = src.wfmCnt;
    acquisitionCounter = src.acquisitionCounter;
    transactionStamp = src.transactionStamp;
    slotID = src.slotID;
    isStatic = src.isStatic;
    isPersistent = src.isPersistent;
    sourceSlot = src.sourceSlot;
}

ScopeData* WfmSet::heldRecord(uint32_t index) const
{
    // Goes by the pointer that is filled and not by setType. Unlike wfmListPtrGet, it returns null
    // for any index but 0 when one record is held directly.
    if (wfmList.multiple)
        return index < listPlaces ? wfmList.multiple[index] : nullptr;
    return index == 0 ? wfmList.single : nullptr;
}

// Takes the first record out of the set, releases the rest and passes ownership to the caller. It
// looks at both kinds of storage, because setType may already be the one taken from the source.
ScopeData* WfmSet::detachOne()
{
    ScopeData* record = wfmList.single;
    wfmList.single = nullptr;
    if (wfmList.multiple && listPlaces != 0) {
        if (!record) {
            record = wfmList.multiple[0];
            // Emptying the place keeps releaseRecords from deleting the record that is handed out.
            wfmList.multiple[0] = nullptr;
        }
    }
    releaseRecords();
    return record;
}

// Stores a record in the form setType asks for. The set must be empty by now, since the direct
// branch overwrites wfmList.single without deleting it.
void WfmSet::holdOne(ScopeData* record)
{
    if (setType == WFMSET_MIXED) {
        // Makes room for at least one place when there is a record, even if wfmCnt is 0.
        newList(std::max<uint32_t>(wfmCnt, record ? 1u : 0u));
        if (record)
            wfmList.multiple[0] = record;
    } else {
        wfmList.single = record;
    }
}

// Leaves wfmCnt alone, so callers that empty or refill the set adjust it themselves. Deleting a
// null pointer has no effect, so empty places need no test.
void WfmSet::releaseRecords()
{
    delete wfmList.single;
    wfmList.single = nullptr;
    if (wfmList.multiple) {
        for (uint32_t k = 0; k < listPlaces; ++k)
            delete wfmList.multiple[k];
        delete[] wfmList.multiple;
        wfmList.multiple = nullptr;
    }
    listPlaces = 0;
}

void WfmSet::newList(uint32_t count)
{
    releaseRecords();
    // The parentheses make every place null. A count of 0 still gives a non-null array, so readers
    // must compare with listPlaces before touching a place.
    wfmList.multiple = new ScopeData*[count]();
    listPlaces = count;
}
