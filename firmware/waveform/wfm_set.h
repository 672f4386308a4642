// The waveform set: the unit a waveform slot holds. It owns the set's records and
// carries the bookkeeping of the whole set (kind, slot, source slot, acquisition
// counter, transaction stamp, static or live and persistent). Code outside the
// waveform data model reaches it only through the waveform facade.
#pragma once
#include <cstdint>

#include "waveform/wfm_record_types.h"
#include "waveform/wfm_slot_id.h"

class ScopeData;

enum WfmSetType : int32_t {
    WFMSET_SINGLE = 0,      // exactly one record
    WFMSET_TREVANISH = 1,   // one vector record of a segmented acquisition
    WFMSET_MIXED = 2,       // a list of wfmCnt records, places may be empty
    WFMSET_INVALID = 3,     // no records
};

class WfmSet {
public:
    WfmSet();
    explicit WfmSet(WfmSetType type);
    // A single set of one record of the kind with its parts; a vector record gets
    // count explicit dimensions and curves.
    WfmSet(WfmDataType dataType, unsigned short count);
    // A mixed set of count empty places; type must be WFMSET_MIXED.
    WfmSet(WfmSetType type, uint32_t count);
    // A segmented-acquisition set: one vector record with one curve description and
    // one update record per frame (frames are counted in 32 bits).
    explicit WfmSet(uint32_t frames);
    WfmSet(const WfmSet& src);
    WfmSet& operator=(const WfmSet& src);
    virtual ~WfmSet();

    // The set's single record of the kind, wfmCnt 1.
    void wfmListCreate(WfmDataType dataType);
    // Makes record the set's only record, owned by the set; an earlier one is released.
    void wfmListSet(ScopeData* record);
    // Releases every record (and a mixed set's list); wfmCnt becomes 0.
    void wfmListDelete();
    // A mixed set's place index (null when empty or beyond the list); any other
    // set's single record, whatever the index.
    ScopeData* wfmListPtrGet(uint32_t index) const;

    WfmSlotIdType slotIDGet() const { return slotID; }
    void slotIDSet(WfmSlotIdType id) { slotID = id; }
    uint64_t acquisitionCounterGet() const { return acquisitionCounter; }
    void acquisitionCounterSet(uint64_t v) { acquisitionCounter = v; }
    uint64_t transStampGet() const { return transactionStamp; }
    void transStampSet(uint64_t v) { transactionStamp = v; }
    uint32_t wfmCntGet() const { return wfmCnt; }
    void wfmCntSet(uint32_t v) { wfmCnt = v; }
    WfmSetType wfmSetTypeGet() const { return setType; }

    // Prints the set and every record, all lines (the debug switch is on for its
    // duration and left as it was).
    void dataDump() const;

    // The records: single and segmented sets hold one, a mixed set a list; the
    // waveform facade fills a mixed set's places directly.
    struct WfmList {
        ScopeData* single = nullptr;
        ScopeData** multiple = nullptr;
    } wfmList;
    WfmSetType setType = WFMSET_INVALID;
    uint32_t wfmCnt = 0;
    uint64_t acquisitionCounter = 0;
    uint64_t transactionStamp = 0;
    WfmSlotIdType slotID = 0;
    uint32_t isStatic = 0;       // 1 static, 0 live
    uint32_t isPersistent = 0;
    WfmSlotIdType sourceSlot = 0;

private:
    void copyFieldsFrom(const WfmSet& src);
    // The record at a place as the set holds it (null when it holds none there).
    ScopeData* heldRecord(uint32_t index) const;
    // Takes the one record the set holds out of it (null when none), leaving it empty.
    ScopeData* detachOne();
    // Stores the set's one record as its kind holds it.
    void holdOne(ScopeData* record);
    void releaseRecords();
    void newList(uint32_t count);

    // Places of the list as allocated: wfmCnt may be changed by the set's users,
    // the list's size is not.
    uint32_t listPlaces = 0;
};
