/*
 * Keeps one display record in step with twelve acquisition and frame parameters. Hookup creates
 * the record in the given list and subscribes one function per parameter; each function passes its
 * parameter, field offset and change bit to mapWord, which does all the work. The change mask
 * gathers a bit for every word written, so a reader can tell which words are new.
 */
#include "mapper/dsy_acq_mode_map.h"

#include <cstddef>
#include <cstring>

#include "display/records/dsy_acq_mode_record.h"
#include "mapper/dsy_map_layers.h"
#include "paramdb/isdb_facade.h"

using namespace dsyacqmap;

// Null until hookup runs. The mapping functions do not use it; they open the record through the
// list they are handed.
DsyAcqModeRecord* DsyAcqModeRTLPtr = nullptr;

namespace {

// Stores the committed value in the word at offset (every word is 32 bits) and
// ORs the bit in. Word 1 (reserved) and bit 0x0002 belong to no function.
void mapWord(MapperRtlDataList& list, uint32_t paramId, bool isEnum, size_t offset, uint32_t bit)
{
    DsyAcqModeRecord* rec = dsyMapOpen<DsyAcqModeRecord>(list, DSY_ACQ_MODE_ITEM);
    // The store has separate getters for enumerators and longs, so isEnum must match the
    // parameter's type. The cast keeps the bit pattern: a long of -1 is stored as 0xFFFFFFFF.
    const uint32_t value = isEnum ? dbCheckPoint->getEnum(paramId, dbErrorAssert, 0)
                                  : static_cast<uint32_t>(dbCheckPoint->getLong(paramId, dbErrorAssert, 0));
    std::memcpy(reinterpret_cast<uint8_t*>(rec) + offset, &value, sizeof value);
    // ORed rather than assigned, because several parameters can change before the record is sent:
    // after acqType and then selWfm both bits are set, where an assignment would keep only the
    // second.
    rec->changeMask |= bit;
}

}  // namespace

// Generates one mapping function per parameter, with the offset taken from the field's name so
// that it follows the record's layout. A further parameter needs a line here, a row in the hookup
// table and a change bit of its own.
#define DSY_ACQ_MODE_FUNCTION(name, param, isEnum, field, bit)                    \
    void name(MapperRtlDataList& list, CNotifyParamRecordType)                    \
    {                                                                             \
        mapWord(list, param, isEnum, offsetof(DsyAcqModeRecord, field), bit);      \
    }

DSY_ACQ_MODE_FUNCTION(acqTypeFunction, acqMgr_acqType, true, acqType, DSY_ACQ_CHG_ACQ_TYPE)
DSY_ACQ_MODE_FUNCTION(trevanishSelFrameLiveFunction, trevanish_selFrameLiveR, false, selFrameLive,
                      DSY_ACQ_CHG_SEL_FRAME_LIVE)
DSY_ACQ_MODE_FUNCTION(trevanishSelFrameRefFunction, trevanish_selFrameRefR, false, selFrameRef,
                      DSY_ACQ_CHG_SEL_FRAME_REF)
DSY_ACQ_MODE_FUNCTION(lastSelectedWfmFunction, wfmMgr_lastSelectedWFM, true, lastSelectedWfm,
                      DSY_ACQ_CHG_LAST_SELECTED_WFM)
DSY_ACQ_MODE_FUNCTION(trevanishSelWfmFunction, trevanish_selWfm, true, selWfm, DSY_ACQ_CHG_SEL_WFM)
DSY_ACQ_MODE_FUNCTION(trevanishRefWfmFunction, trevanish_refWfmR, true, refWfm, DSY_ACQ_CHG_REF_WFM)
DSY_ACQ_MODE_FUNCTION(trevanishRefFrameFunction, trevanish_refFrameR, false, refFrame, DSY_ACQ_CHG_REF_FRAME)
DSY_ACQ_MODE_FUNCTION(trevanishmultipleFramesStateFunction, trevanish_multipleFrames, true, multipleFrames,
                      DSY_ACQ_CHG_MULTIPLE_FRAMES)
DSY_ACQ_MODE_FUNCTION(trevanishstartFrameLiveFunction, trevanish_startFrameLiveR, false, startFrameLive,
                      DSY_ACQ_CHG_START_FRAME_LIVE)
DSY_ACQ_MODE_FUNCTION(trevanishstartFrameRefFunction, trevanish_startFrameRefR, false, startFrameRef,
                      DSY_ACQ_CHG_START_FRAME_REF)
DSY_ACQ_MODE_FUNCTION(trevanishnumFramesLiveFunction, trevanish_numFramesLiveR, false, numFramesLive,
                      DSY_ACQ_CHG_NUM_FRAMES_LIVE)
DSY_ACQ_MODE_FUNCTION(trevanishnumFramesRefFunction, trevanish_numFramesRefR, false, numFramesRef,
                      DSY_ACQ_CHG_NUM_FRAMES_REF)

#undef DSY_ACQ_MODE_FUNCTION

void dsyAcqModeMapHookup(MapperRtlDataList& list)
{
    // Created before any subscription, since every mapping function opens the record under this
    // same item identifier.
    DsyAcqModeRTLPtr = dsyMapCreateRecord<DsyAcqModeRecord>(list, DSY_ACQ_MODE_ITEM);
    // Pairs each parameter with the function generated for it above. Each function has its own
    // parameter built in and ignores the notification record, so a row with the wrong pairing
    // would refresh a different word and leave the changed one stale.
    const struct {
        uint32_t paramId;
        MapperMappingFunction function;
    } rows[] = {
        {acqMgr_acqType, &acqTypeFunction},
        {trevanish_selFrameLiveR, &trevanishSelFrameLiveFunction},
        {trevanish_selFrameRefR, &trevanishSelFrameRefFunction},
        {wfmMgr_lastSelectedWFM, &lastSelectedWfmFunction},
        {trevanish_selWfm, &trevanishSelWfmFunction},
        {trevanish_refWfmR, &trevanishRefWfmFunction},
        {trevanish_refFrameR, &trevanishRefFrameFunction},
        {trevanish_multipleFrames, &trevanishmultipleFramesStateFunction},
        {trevanish_startFrameLiveR, &trevanishstartFrameLiveFunction},
        {trevanish_startFrameRefR, &trevanishstartFrameRefFunction},
        {trevanish_numFramesLiveR, &trevanishnumFramesLiveFunction},
        {trevanish_numFramesRefR, &trevanishnumFramesRefFunction},
    };
    for (const auto& row : rows)
        dsyMapSubscribe(list, row.paramId, -1, row.function);
}
