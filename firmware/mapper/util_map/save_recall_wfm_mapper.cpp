// The save/recall waveform map layer: the requested reference-waveform operation
// with its operands, the read and write acknowledgements, the references to delete
// and the placement of each reference, for the utility block's save/recall executor.
#include <cstdlib>

#include "constraints/conversions/wfm_enum.h"
#include "mapper/mapper_assert.h"
#include "mapper/util_map.h"
#include "mapper/util_map_ids.h"
#include "mapper/util_map_assert.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "waveform/sr_wfm_flags.h"

namespace um = utilmap;

// These point at the same memory as the items in UtilMapperRtlDataList and are null until
// saveRecallWfmMapHookup has run. The last one has an entry for each reference, Ref 1 at index 0.
Struct_SaveWfmData* saveWfmDataRTLPtr = nullptr;
Struct_srReadDoneData* srReadDoneRTLPtr = nullptr;
Struct_srWriteDoneData* srWriteDoneRTLPtr = nullptr;
Struct_srDeleteRef* srDeleteRefRTLPtr = nullptr;
Struct_refUpdateData* refUpdateDataRTLPtr[4] = {};

namespace {

// The utility block registers its receivers under the same numbers. The placement records take
// four in a row, 0x300000 to 0x300003, by adding the reference index.
constexpr int32_t kSaveWfmItem = 0x200000;
constexpr int32_t kReadDoneItem = 0x200001;
constexpr int32_t kWriteDoneItem = 0x200002;
constexpr int32_t kDeleteRefItem = 0x200003;
constexpr int32_t kRefUpdateItem = 0x300000;
constexpr int32_t kReferences = 4;
constexpr int32_t kFirstRefWaveform = 8;   // wfmMgr_activationState element of Ref 1
// Indexed by reference from 0, so no code here relies on the spacing of the enumerators.
constexpr uint32_t kRefEnum[kReferences] = {um::WFMref1, um::WFMref2, um::WFMref3, um::WFMref4};

// The zeroed memory gives each field a defined value before its first mapping. No constructor
// runs, so Record must be a plain structure. The item and its memory are never freed.
template <class Record>
Record* createItem(int32_t identifier)
{
    void* area = std::calloc(1, sizeof(Record));
    SYS_ASSERT(area != nullptr);
    UtilMapperRtlDataList.addRtlData(*new MapperRtlData(identifier, area, sizeof(Record)));
    return static_cast<Record*>(area);
}

// Element -1 is for a parameter without elements; otherwise the function is bound to that one
// element and receives its number in the record.
void subscribe(uint32_t paramId, int32_t elem, MapperMappingFunction function)
{
    SYS_ASSERT(MapperControlPtr != nullptr);
    MapperControlPtr->addTransformer(
        *new MapperTransformer(CNotifyParamRecordType{paramId, elem}, UtilMapperRtlDataList, function));
}

// The cast is unchecked: Record must be the type that createItem was given for the same
// identifier.
template <class Record>
Record* openItem(MapperRtlDataList& list, int32_t identifier)
{
    return static_cast<Record*>(list.openDataForWrite(identifier)->getDataPtr());
}

uint32_t committedEnum(uint32_t paramId) { return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0); }

// A curve query wrapped around another mode is still a curve query for the executor.
uint32_t effectiveMode()
{
    // The wrapper is looked at first and wins: with WFMcurveQuery around WFMsave the result is
    // WFMcurveQuery.
    if (committedEnum(um::saveRecallWfm_modeWrapper) == um::WFMcurveQuery)
        return um::WFMcurveQuery;
    return committedEnum(um::saveRecallWfm_mode);
}

// The placement record of reference r; the vertical or the horizontal values.
void updateRef(MapperRtlDataList& list, int32_t ref, bool vertical, const char* place)
{
    // The check must come before ref is used, as it selects the item, the parameter element and
    // the bit of the mask.
    if (ref < 0 || ref >= kReferences)
        assertFailedAt(place);
    auto* rec = openItem<Struct_refUpdateData>(list, kRefUpdateItem + ref);
    const auto elem = static_cast<uint32_t>(ref);
    // A change of either vertical value refreshes both, so position and scale in the record belong
    // to the same commit. The other axis keeps what its last mapping wrote.
    if (vertical) {
        rec->vertPosition = dbCheckPoint->getDoubleAt(um::refMgr_vertPosition, elem, dbErrorAssert, 0.0);
        rec->vertScale = dbCheckPoint->getDoubleAt(um::refMgr_vertScale, elem, dbErrorAssert, 0.0);
    } else {
        rec->horzPosition = dbCheckPoint->getDoubleAt(um::refMgr_horzPosition, elem, dbErrorAssert, 0.0);
    }
    // The activation state counts all waveforms, with the references from element 8: reference
    // index 2 is element 10.
    const bool shown =
        dbCheckPoint->getShortAt(um::wfmMgr_activationState, static_cast<uint32_t>(kFirstRefWaveform + ref),
                                 dbErrorAssert, 0) != 0;
    // The values above are written in any case; the mask tells whether they apply now. Index 2
    // gives 1 << 2 = 4 when the reference is shown and no save/recall operation is set, otherwise
    // 0. The mask is worked out only on a placement change, not when the mode or the activation
    // state changes alone.
    rec->updateMask = committedEnum(um::saveRecallWfm_mode) == um::OFF && shown ? (1u << ref) : 0u;
}

}  // namespace

// Every record is created before the parameters that write to it are subscribed. The result is 8
// items and 22 transformers: one for the mode, one for the read acknowledgement, and five groups
// of four, one per reference. A second call would add them all again.
void saveRecallWfmMapHookup()
{
    saveWfmDataRTLPtr = createItem<Struct_SaveWfmData>(kSaveWfmItem);
    subscribe(um::saveRecallWfm_mode, -1, &saveWfmModeFunction);
    srReadDoneRTLPtr = createItem<Struct_srReadDoneData>(kReadDoneItem);
    subscribe(um::saveRecallWfm_sendReadDone, -1, &saveWfmReadDoneFunction);
    srWriteDoneRTLPtr = createItem<Struct_srWriteDoneData>(kWriteDoneItem);
    for (int32_t r = 0; r < kReferences; ++r)
        subscribe(um::saveRecallWfm_sendWriteDone, r, &saveWfmWriteDoneFunction);
    // All four placement records exist before the first placement parameter is subscribed, since
    // three parameters share each record.
    for (int32_t r = 0; r < kReferences; ++r)
        refUpdateDataRTLPtr[r] = createItem<Struct_refUpdateData>(kRefUpdateItem + r);
    for (int32_t r = 0; r < kReferences; ++r)
        subscribe(um::refMgr_vertPosition, r, &updateRefVertPosFunction);
    for (int32_t r = 0; r < kReferences; ++r)
        subscribe(um::refMgr_vertScale, r, &updateRefVertScaleFunction);
    for (int32_t r = 0; r < kReferences; ++r)
        subscribe(um::refMgr_horzPosition, r, &updateRefHorzPosFunction);
    srDeleteRefRTLPtr = createItem<Struct_srDeleteRef>(kDeleteRefItem);
    // Subscribes elements 8 to 11 only; the activation of other waveforms does not concern the
    // delete record.
    for (int32_t r = 0; r < kReferences; ++r)
        subscribe(um::wfmMgr_activationState, kFirstRefWaveform + r, &deleteRef_ActiveMapper);
}

// Writes the mode and then only the operands which that mode uses. The other fields keep values
// from earlier operations, so a reader must go by the mode before it takes an operand.
void saveWfmModeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    const uint32_t mode = effectiveMode();
    auto* rec = openItem<Struct_SaveWfmData>(list, kSaveWfmItem);
    rec->mode = mode;
    switch (mode) {
    case um::OFF:
    case um::WFMdelete:
        break;
    // The curve source is a parameter of its own, distinct from the save source used by save and
    // copy.
    case um::WFMcurveQuery:
        rec->sources[0] = committedEnum(um::saveRecallWfm_source);
        break;
    case um::WFMsave:
    case um::WFMcopy:
        rec->sources[0] = committedEnum(um::saveRecallWfm_saveSource);
        rec->destinations[0] = committedEnum(um::saveRecallWfm_saveDestination);
        break;
    case um::WFMrecall:
    case um::WFMcurveSet:
        rec->destinations[0] = committedEnum(um::saveRecallWfm_destination);
        break;
    // Destinations are given by position: with entries 0 and 2 listed they become Ref 1, none, Ref
    // 3, none. The expected header value is copied for all four, listed or not.
    case um::WFMactivation:
        for (int32_t r = 0; r < kReferences; ++r) {
            const auto elem = static_cast<uint32_t>(r);
            rec->expectedHdr[r] = dbCheckPoint->getLongAt(um::saveRecallWfm_expectedHdr, elem, dbErrorAssert, 0);
            const bool listed = dbCheckPoint->getEnumAt(um::saveRecallWfm_activationList, elem, dbErrorAssert, 0) ==
                                um::DBMStrue;
            rec->destinations[r] = listed ? kRefEnum[r] : um::WFMnone;
        }
        break;
    case um::TREVANISHTSquery:
        rec->tsQuerySrc = committedEnum(um::trevanish_tsQuerySrc);
        rec->tsQueryStart = dbCheckPoint->getLong(um::trevanish_tsQueryStart, dbErrorAssert, 0);
        rec->tsQueryStop = dbCheckPoint->getLong(um::trevanish_tsQueryStop, dbErrorAssert, 0);
        rec->tsQueryType = committedEnum(um::trevanish_tsQueryType);
        // The selected frame is kept per waveform, so tsQuerySrc must be read first to find the
        // element. Frames count from 1 in the database and from 0 in the record: 5 becomes 4. The
        // reference frame is shifted in the same way.
        rec->selFrame = dbCheckPoint->getLongAt(um::trevanish_selFrame, convertWfmEnumToIndex(rec->tsQuerySrc),
                                                dbErrorAssert, 0) -
                        1;
        rec->refFrame = dbCheckPoint->getLong(um::trevanish_refFrame, dbErrorAssert, 0) - 1;
        rec->refWfm = committedEnum(um::trevanish_refWfm);
        break;
    // A mode without a case above stops here; a new mode needs a case even if it has no operands.
    default:
        MAPPER_ASSERT_AS(false, "0", "../src/saveRecallWfmMapper.cpp, line 366");
    }
}

void saveWfmReadDoneFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    auto* rec = openItem<Struct_srReadDoneData>(list, kReadDoneItem);
    // OFF withdraws the acknowledgement; otherwise the executor is told which operation was read,
    // with a wrapped curve query counted as such.
    rec->mode = committedEnum(um::saveRecallWfm_sendReadDone) == um::DBMSfalse ? um::OFF : effectiveMode();
}

void saveWfmWriteDoneFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t r = record.elem;
    SYS_ASSERT(r >= 0 && r < kReferences);
    auto* rec = openItem<Struct_srWriteDoneData>(list, kWriteDoneItem);
    // Takes the plain mode and ignores the wrapper, unlike the read acknowledgement.
    rec->mode = committedEnum(um::saveRecallWfm_mode);
    // While a setup recall is in progress the acknowledgement is not passed on: the mode goes down
    // as OFF and this reference's entry as WFMwriteNone. The entries of the other references stay
    // as they were.
    if (srWfmInRecallSetup.load() == 0) {
        rec->writeDone[r] =
            dbCheckPoint->getEnumAt(um::saveRecallWfm_sendWriteDone, static_cast<uint32_t>(r), dbErrorAssert, 0);
    } else {
        rec->writeDone[r] = um::WFMwriteNone;
        rec->mode = um::OFF;
    }
}

void updateRefVertPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // Does the same work as the scale function below; only the assertion text tells the two apart.
    updateRef(list, record.elem, true, "../src/saveRecallWfmMapper.cpp, line 541");
}

void updateRefVertScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    updateRef(list, record.elem, true, "../src/saveRecallWfmMapper.cpp, line 602");
}

void updateRefHorzPosFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    updateRef(list, record.elem, false, "../src/saveRecallWfmMapper.cpp, line 660");
}

void deleteRef_ActiveMapper(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    // Turns the waveform element into a reference index: element 9 is index 1, Ref 2.
    const int32_t r = record.elem - kFirstRefWaveform;
    auto* rec = openItem<Struct_srDeleteRef>(list, kDeleteRefItem);
    const bool active = dbCheckPoint->getShortAt(um::wfmMgr_activationState,
                                                 static_cast<uint32_t>(record.elem), dbErrorAssert, 0) == 1;
    // An active reference is taken off the delete record, which withdraws an earlier entry for it.
    if (active) {
        SYS_ASSERT(r >= 0 && r < kReferences);
        rec->ref[r] = um::WFMnone;
        return;
    }
    MAPPER_ASSERT_AS(r >= 0 && r < kReferences, "0", "../src/saveRecallWfmMapper.cpp, line 719");
    // An inactive reference is named by its enumerator. A run of all mapping functions thus lists
    // every reference that is not active, even one that never held a waveform.
    rec->ref[r] = kRefEnum[r];
}
