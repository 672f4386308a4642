/*
 * Maps committed mask, mask-editor and autoset parameters into the display's mask definition
 * record, a set of boundary block items and an autoset record. dsyMaskDrawMapHookup creates all of
 * these and then subscribes the functions. Most functions copy one parameter into one field of the
 * definition record through maskDefine, which marks that item changed. The boundary function
 * handles one segment per call and owns the copying and freeing of its block, while the autoset
 * function rewrites its whole group of fields at once.
 */
#include "mapper/dsy_mask_draw_mapper.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "display/records/dsy_autoset_record.h"
#include "display/records/dsy_mask_boundary_record.h"
#include "display/records/dsy_mask_define_record.h"
#include "mapper/dsy_map_layers.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"

using namespace dsymask;

// Null until the hookup runs; they then refer to the areas held by the list items. The mapping
// functions open items through the list and do not use these pointers.
DsyMaskDefineRecord* DsyMaskDefineRTLPtr = nullptr;
DsyMaskBoundaryBlock* DsyMaskBndBlkRTLPtr[DSY_MASK_BND_BLK_ITEMS] = {};
DsyAutosetRecord* DsyAutosetRTLPtr = nullptr;

namespace {

// Nearly every function here shares this one item, so a change of any single field marks the whole
// definition record changed.
DsyMaskDefineRecord& maskDefine(MapperRtlDataList& list)
{
    return *dsyMapOpen<DsyMaskDefineRecord>(list, DSY_MASK_DEFINE_ITEM);
}

// Reads a whole parameter, not an element, with error behaviour 0; floatOf does the same for
// floats.
uint32_t enumOf(uint32_t paramId)
{
    return dbCheckPoint->getEnum(paramId, dbErrorAssert, 0);
}

float floatOf(uint32_t paramId)
{
    return dbCheckPoint->getFloat(paramId, dbErrorAssert, 0);
}

}  // namespace

void maskSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).source = enumOf(maskCount_source);
}

void maskSelectionFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).selection = enumOf(mask_selection);
}

void maskDisplayMaskFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).displayMask = enumOf(mask_displayMask);
}

void maskMarginModeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).marginMode = enumOf(mask_marginMode);
}

void maskMarginPctFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).marginPercentage = floatOf(mask_marginPercentage);
}

void maskInvertFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).invertMask = enumOf(mask_invertMask);
}

void maskInvertAllowedFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).invertAllowed = enumOf(mask_invertAllowed);
}

void maskLockToWfmFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).lockToWfm = enumOf(mask_lockToWfm);
}

void maskAutoFitModeFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).autoFitMode = enumOf(mask_maskAutoFitMode);
}

void maskAutoFitHorzFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // The parameter is a short while the record field is a float. Every short is exactly
    // representable as a float, so nothing is lost.
    maskDefine(list).autoFitHorz = static_cast<float>(dbCheckPoint->getShort(mask_maskAutoFitHorz, dbErrorAssert, 0));
}

void maskAutoFitVertFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).autoFitVert = static_cast<float>(dbCheckPoint->getShort(mask_maskAutoFitVert, dbErrorAssert, 0));
}

void maskPreHorzScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Read as a double, unlike the other pre-scaling values, which go through floatOf.
    maskDefine(list).preHorzScale = dbCheckPoint->getDouble(maskPre_horzScale, dbErrorAssert, 0);
}

void maskPreHorzPositionFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).preHorzPosition = floatOf(maskPre_horzPosition);
}

// Follows the horizontal main scale in use, so that the record holds it alongside the preHorzScale
// the mask was defined at.
void maskActHorzScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).actHorzScale = dbCheckPoint->getDouble(horzCmdr_mainTDiv, dbErrorAssert, 0);
}

void maskPreVertScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).preVertScale = floatOf(maskPre_vertScale);
}

void maskPreVertOffsetFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).preVertOffset = floatOf(maskPre_vertOffset);
}

void maskPreVertPositionFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).preVertPosition = floatOf(maskPre_vertPosition);
}

// Segment blocks are stored as long as their vertices need (4 bytes when empty) and
// clients may write short ones: the stored bytes are copied, the rest of the item
// zeroed, so a short block never stops the mapping run.
void maskPreBoundPntsFunction(MapperRtlDataList& list, CNotifyParamRecordType record)
{
    const int32_t s = record.elem;
    // The element is both the index into the parameter and the offset from the first item
    // identifier, so an element out of range would open an item that belongs to something else or
    // to nothing. Element 2 goes to DSY_MASK_BND_BLK_FIRST_ITEM + 2.
    SYS_ASSERT(0 <= s && s < DSY_MASK_BND_BLK_ITEMS);
    DsyMaskBoundaryBlock& item = *dsyMapOpen<DsyMaskBoundaryBlock>(list, DSY_MASK_BND_BLK_FIRST_ITEM + s);
    // Starts empty with a null pointer, so the length test and the free below have defined values
    // to work on.
    dbmsBlock block = {0, nullptr};
    dbCheckPoint->getBlockAt(maskPre_boundaryPoints, static_cast<uint32_t>(s), &block, dbErrorAssert);
    // A negative length counts as 0 and one above DSY_MASK_BOUNDARY_BLOCK_BYTES is cut to that
    // limit. A length of 4 copies 4 bytes and zeroes everything after them. Clamping before the
    // cast matters, as a negative int would turn into a huge size_t.
    const size_t stored = static_cast<size_t>(std::clamp(block.length, 0, DSY_MASK_BOUNDARY_BLOCK_BYTES));
    // With nothing stored, block.data may be null, and memcpy must not be given a null pointer
    // even for 0 bytes.
    if (stored > 0)
        std::memcpy(item.bytes, block.data, stored);
    // Clears what an earlier, longer block left behind. The subtraction is unsigned, so item.bytes
    // must be no smaller than DSY_MASK_BOUNDARY_BLOCK_BYTES.
    std::memset(item.bytes + stored, 0, sizeof item.bytes - stored);
    // The block's memory belongs to this function after the read and is released on every call;
    // freeing null does nothing.
    std::free(block.data);
}

// Only autoset-in-progress is registered: the mask-autoset choices go down when an
// autoset starts or ends.
void autosetStatusFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    DsyAutosetRecord& autoset = *dsyMapOpen<DsyAutosetRecord>(list, DSY_AUTOSET_ITEM);
    // All six fields are read in the same call, so the choices are as current as the progress
    // state sent with them.
    autoset.autosetInProgress = enumOf(autosetMgr_autosetInProgress);
    autoset.horzScale = enumOf(maskAutoset_horzScale);
    autoset.horzPosition = enumOf(maskAutoset_horzPosition);
    autoset.vertScale = enumOf(maskAutoset_vertScale);
    autoset.vertPosition = enumOf(maskAutoset_vertPosition);
    autoset.oneAutofit = enumOf(maskAutoset_oneAutofit);
}

void maskSelectedSegmentFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // The selected segment and vertex are shorts stored without the float conversion the autofit
    // limits get.
    maskDefine(list).selectedSegment = dbCheckPoint->getShort(maskEdit_selectedSegment, dbErrorAssert, 0);
}

void maskSelectedVertexFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).selectedVertex = dbCheckPoint->getShort(maskEdit_selectedVertex, dbErrorAssert, 0);
}

void maskHighlightHitsFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).highlightHits = enumOf(mask_highlightHits);
}

void maskDsyFilterFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    maskDefine(list).filterOption = enumOf(mask_filterOption);
}

void maskUIWinStateFunction(MapperRtlDataList& list, CNotifyParamRecordType)
{
    // Read once, so both comparisons below see the same window.
    const uint32_t window = enumOf(extAppMgr_UIctrlWin);
    // Two windows count as an open editor. 0x011B4004 stores ON (0x00268004), and a window other
    // than these two stores OFF (0x00264004); the field holds these enum values, not 1 and 0.
    maskDefine(list).editorWindowOpen = window == EXTAPPmaskEditHSCW || window == EXTAPPcrisvelt ? ON : OFF;
}

void dsyMaskDrawMapHookup(MapperRtlDataList& list)
{
    // Every item is created before the first subscription, since the functions open items by
    // identifier and need them on the list.
    DsyMaskDefineRTLPtr = dsyMapCreateRecord<DsyMaskDefineRecord>(list, DSY_MASK_DEFINE_ITEM);
    // The items have consecutive identifiers, and the array index, the identifier offset and the
    // parameter element are all the same number s.
    for (int32_t s = 0; s < DSY_MASK_BND_BLK_ITEMS; ++s)
        DsyMaskBndBlkRTLPtr[s] = dsyMapCreateRecord<DsyMaskBoundaryBlock>(list, DSY_MASK_BND_BLK_FIRST_ITEM + s);
    DsyAutosetRTLPtr = dsyMapCreateRecord<DsyAutosetRecord>(list, DSY_AUTOSET_ITEM);

    dsyMapSubscribe(list, maskCount_source, -1, &maskSourceFunction);
    dsyMapSubscribe(list, mask_selection, -1, &maskSelectionFunction);
    dsyMapSubscribe(list, mask_displayMask, -1, &maskDisplayMaskFunction);
    dsyMapSubscribe(list, mask_marginMode, -1, &maskMarginModeFunction);
    dsyMapSubscribe(list, mask_marginPercentage, -1, &maskMarginPctFunction);
    dsyMapSubscribe(list, mask_invertMask, -1, &maskInvertFunction);
    dsyMapSubscribe(list, mask_invertAllowed, -1, &maskInvertAllowedFunction);
    dsyMapSubscribe(list, mask_lockToWfm, -1, &maskLockToWfmFunction);
    dsyMapSubscribe(list, mask_maskAutoFitMode, -1, &maskAutoFitModeFunction);
    dsyMapSubscribe(list, mask_maskAutoFitHorz, -1, &maskAutoFitHorzFunction);
    dsyMapSubscribe(list, mask_maskAutoFitVert, -1, &maskAutoFitVertFunction);
    dsyMapSubscribe(list, maskPre_horzScale, -1, &maskPreHorzScaleFunction);
    dsyMapSubscribe(list, maskPre_horzPosition, -1, &maskPreHorzPositionFunction);
    dsyMapSubscribe(list, horzCmdr_mainTDiv, -1, &maskActHorzScaleFunction);
    dsyMapSubscribe(list, maskPre_vertScale, -1, &maskPreVertScaleFunction);
    dsyMapSubscribe(list, maskPre_vertOffset, -1, &maskPreVertOffsetFunction);
    dsyMapSubscribe(list, maskPre_vertPosition, -1, &maskPreVertPositionFunction);
    // One subscription per segment, because maskPreBoundPntsFunction takes the segment from
    // record.elem and asserts on -1.
    for (int32_t s = 0; s < DSY_MASK_BND_BLK_ITEMS; ++s)
        dsyMapSubscribe(list, maskPre_boundaryPoints, s, &maskPreBoundPntsFunction);
    // The five maskAutoset parameters get no subscription; their values travel with this one.
    dsyMapSubscribe(list, autosetMgr_autosetInProgress, -1, &autosetStatusFunction);
    dsyMapSubscribe(list, maskEdit_selectedSegment, -1, &maskSelectedSegmentFunction);
    dsyMapSubscribe(list, maskEdit_selectedVertex, -1, &maskSelectedVertexFunction);
    dsyMapSubscribe(list, mask_highlightHits, -1, &maskHighlightHitsFunction);
    dsyMapSubscribe(list, mask_filterOption, -1, &maskDsyFilterFunction);
    dsyMapSubscribe(list, extAppMgr_UIctrlWin, -1, &maskUIWinStateFunction);
}
