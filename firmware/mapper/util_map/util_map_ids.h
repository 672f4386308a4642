// Parameter and enumerator identifiers the utility area's map layers read
// (mvlscope.dbdef).
#pragma once
#include <cstdint>

#include "diagnostics/diag_param_ids.h"

namespace utilmap {

// Diagnostics.
using namespace diagparams;

// Waveform save/recall and references.
constexpr uint32_t saveRecallWfm_mode = 0x00E68070;
// Parameter identifiers and the enumerators further down are all plain uint32_t, so the compiler
// will not catch one passed in place of another.
constexpr uint32_t saveRecallWfm_modeWrapper = 0x01828070;
// This and saveRecallWfm_saveSource are separate parameters with different identifiers, as are the
// two destinations below.
constexpr uint32_t saveRecallWfm_source = 0x00E6C0F0;
constexpr uint32_t saveRecallWfm_saveSource = 0x00FF40F0;
constexpr uint32_t saveRecallWfm_saveDestination = 0x00FF0070;
constexpr uint32_t saveRecallWfm_destination = 0x00E60070;
constexpr uint32_t saveRecallWfm_expectedHdr = 0x014E8054;
constexpr uint32_t saveRecallWfm_activationList = 0x014E0070;
constexpr uint32_t saveRecallWfm_sendReadDone = 0x00F3C070;
constexpr uint32_t saveRecallWfm_sendWriteDone = 0x01514070;
constexpr uint32_t trevanish_tsQuerySrc = 0x01460070;
// Struct_SaveWfmData keeps tsQueryStart, tsQueryStop, selFrame and refFrame as signed words, but
// tsQuerySrc and tsQueryType as unsigned ones.
constexpr uint32_t trevanish_tsQueryStart = 0x01464054;
constexpr uint32_t trevanish_tsQueryStop = 0x01468054;
constexpr uint32_t trevanish_tsQueryType = 0x0146C070;
constexpr uint32_t trevanish_selFrame = 0x011A0054;
constexpr uint32_t trevanish_refFrame = 0x00B40054;
constexpr uint32_t trevanish_refWfm = 0x00B48070;
// Struct_refUpdateData holds the position and scale values as doubles, where the other save/recall
// records use 32-bit words.
constexpr uint32_t refMgr_vertPosition = 0x00B20060;
constexpr uint32_t refMgr_vertScale = 0x00B24160;
constexpr uint32_t refMgr_horzPosition = 0x00B00060;
constexpr uint32_t wfmMgr_activationState = 0x00C14050;

// Enumerators.
constexpr uint32_t OFF = 0x00264004;
// Neither ON nor OFF is zero (OFF is 0x00264004), so compare a value with the enumerator; a plain
// truth test would take OFF for true.
constexpr uint32_t ON = 0x00268004;
constexpr uint32_t ALL = 0x00018004;
constexpr uint32_t DBMStrue = 0x008B4004;
// Nonzero too, so it also passes a plain truth test.
constexpr uint32_t DBMSfalse = 0x008B0004;
constexpr uint32_t DIAGnoRequest = 0x00888004;
constexpr uint32_t DIAGpowerupRequest = 0x00890004;
constexpr uint32_t DIAGtestRequest = 0x008A0004;
constexpr uint32_t DIAGcalRequest = 0x00880004;
constexpr uint32_t DIAGrequest = 0x00894004;
constexpr uint32_t DIAGrequestFromUI = 0x00BF8004;
constexpr uint32_t DIAGsubsystem = 0x00898004;
constexpr uint32_t DIAGarea = 0x0087C004;
constexpr uint32_t DIAGtest = 0x0089C004;
constexpr uint32_t DIAGuserMode = 0x00BFC004;
constexpr uint32_t DIAGfactoryMode = 0x00BF4004;
constexpr uint32_t DIAGfieldSvcMode = 0x01590004;
constexpr uint32_t WFMch1 = 0x00448004;
constexpr uint32_t WFMch2 = 0x0044C004;
constexpr uint32_t WFMch3 = 0x00450004;
constexpr uint32_t WFMch4 = 0x00454004;
// The channels do not run on evenly: WFMch4 + 0x4000 is 0x00458004, but WFMch5 is 0x002B8004, and
// WFMch8 jumps again after WFMch7. Select a channel by name, not by an offset from WFMch1.
constexpr uint32_t WFMch5 = 0x002B8004;
constexpr uint32_t WFMch6 = 0x002BC004;
constexpr uint32_t WFMch7 = 0x002C0004;
constexpr uint32_t WFMch8 = 0x00518004;
constexpr uint32_t WFMsave = 0x00924004;
constexpr uint32_t WFMrecall = 0x00920004;
constexpr uint32_t WFMcopy = 0x00B0C004;
constexpr uint32_t WFMdelete = 0x00BB8004;
constexpr uint32_t WFMcurveSet = 0x00948004;
constexpr uint32_t WFMcurveQuery = 0x00944004;
constexpr uint32_t WFMactivation = 0x00AD4004;
constexpr uint32_t TREVANISHTSquery = 0x00AD0004;
// Distinct from WFMwriteNone, so a test for one misses the other.
constexpr uint32_t WFMnone = 0x00B80004;
constexpr uint32_t WFMwriteNone = 0x00B94004;
constexpr uint32_t WFMref1 = 0x004A0004;
constexpr uint32_t WFMref2 = 0x004A4004;
constexpr uint32_t WFMref3 = 0x004A8004;
constexpr uint32_t WFMref4 = 0x004AC004;

}  // namespace utilmap
