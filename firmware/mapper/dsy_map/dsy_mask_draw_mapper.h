// The mask drawing layer of the display area: mask selection and display, autofit,
// the pre-scaling the mask was defined at, the segments' boundary blocks, the mask
// editor's state and the autoset record. It keeps no change mask.
#pragma once
#include <cstdint>

#include "mapper/mapper_control.h"

namespace dsymask {
// Database identifiers of the parameters this layer reads. The mapping functions read them with
// different getters, so a changed identifier needs a getter that suits the new parameter's type.
constexpr uint32_t maskCount_source = 0x018800F0;
constexpr uint32_t mask_selection = 0x0179C2F0;
constexpr uint32_t mask_displayMask = 0x017D4070;
constexpr uint32_t mask_marginMode = 0x017E0070;
constexpr uint32_t mask_marginPercentage = 0x017E405C;
constexpr uint32_t mask_invertMask = 0x01918070;
constexpr uint32_t mask_invertAllowed = 0x0177C070;
constexpr uint32_t mask_lockToWfm = 0x017D8070;
constexpr uint32_t mask_maskAutoFitMode = 0x017EC070;
// The two autofit limits are read as shorts and stored as floats.
constexpr uint32_t mask_maskAutoFitHorz = 0x01CE8150;
constexpr uint32_t mask_maskAutoFitVert = 0x01CEC150;
constexpr uint32_t maskPre_horzScale = 0x018D0060;
constexpr uint32_t maskPre_horzPosition = 0x018CC0DC;
// The one horzCmdr parameter here; it supplies actHorzScale, while the maskPre values supply the
// pre-scaling fields.
constexpr uint32_t horzCmdr_mainTDiv = 0x009E4260;
constexpr uint32_t maskPre_vertScale = 0x018E805C;
constexpr uint32_t maskPre_vertOffset = 0x018E00DC;
constexpr uint32_t maskPre_vertPosition = 0x018E405C;
// Holds a variable-length block per element, one element for each boundary item.
constexpr uint32_t maskPre_boundaryPoints = 0x018C006C;
constexpr uint32_t autosetMgr_autosetInProgress = 0x009001F0;
// The five maskAutoset parameters are read together by autosetStatusFunction and are not
// subscribed.
constexpr uint32_t maskAutoset_oneAutofit = 0x01808070;
constexpr uint32_t maskAutoset_horzScale = 0x017B0070;
constexpr uint32_t maskAutoset_horzPosition = 0x017AC070;
constexpr uint32_t maskAutoset_vertScale = 0x017C4070;
constexpr uint32_t maskAutoset_vertPosition = 0x017C0070;
// The editor's selection, read as shorts.
constexpr uint32_t maskEdit_selectedSegment = 0x01B14050;
constexpr uint32_t maskEdit_selectedVertex = 0x01B180D0;
constexpr uint32_t mask_highlightHits = 0x01B3C070;
constexpr uint32_t mask_filterOption = 0x01BC80F0;
constexpr uint32_t extAppMgr_UIctrlWin = 0x01B44070;

// Enum values written to editorWindowOpen; the display gets these numbers rather than 0 and 1.
constexpr uint32_t OFF = 0x00264004;
constexpr uint32_t ON = 0x00268004;
// Either of these values in extAppMgr_UIctrlWin means the mask editor is open.
constexpr uint32_t EXTAPPmaskEditHSCW = 0x011B0004;   // editor in the horizontal-strip window
constexpr uint32_t EXTAPPcrisvelt = 0x011B4004;       // editor in the lower-right window
}  // namespace dsymask

// The hookup dsyMaskDrawMapHookup: mapper/dsy_map_layers.h.

void maskSourceFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Like its neighbours, it must keep the MapperMappingFunction signature, because the hookup
// registers it by address. Apart from maskPreBoundPntsFunction, the functions ignore the record
// argument and reread their parameters.
void maskSelectionFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskDisplayMaskFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskMarginModeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskMarginPctFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskInvertFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskInvertAllowedFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskLockToWfmFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskAutoFitModeFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskAutoFitHorzFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskAutoFitVertFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskPreHorzScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskPreHorzPositionFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Driven by the horizontal main scale, so it runs on changes made outside the mask parameters.
void maskActHorzScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskPreVertScaleFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskPreVertOffsetFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskPreVertPositionFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Needs record.elem from 0 to DSY_MASK_BND_BLK_ITEMS - 1 and rewrites that segment's entire item,
// zero-filling whatever the stored block does not cover.
void maskPreBoundPntsFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Writes the autoset record, not the mask definition record the other single-value functions
// share.
void autosetStatusFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskSelectedSegmentFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskSelectedVertexFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskHighlightHitsFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
void maskDsyFilterFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
// Reduces the current control window to ON or OFF, so switching between the two editor windows
// leaves the stored value at ON, though the item is still marked changed.
void maskUIWinStateFunction(MapperRtlDataList& list, CNotifyParamRecordType record);
