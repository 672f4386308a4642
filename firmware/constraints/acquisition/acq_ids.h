// Identifiers the acquisition constraints compare notices and values against.
#pragma once
#include <cstdint>

namespace acqcons {

// Enumerators.
constexpr uint32_t kOn = 0x00268004u;
// On and off are both nonzero, so a state has to be compared with one of them and never tested as
// a plain boolean.
constexpr uint32_t kOff = 0x00264004u;
constexpr uint32_t kStart = 0x002B4004u;
// The run state holds one of these two; the indicator readouts assert it.
constexpr uint32_t kAcqRun = 0x00660004u;
constexpr uint32_t kAcqStop = 0x00664004u;
// Stop-after modes: a front-panel Run/Stop request writes this one, a single-sequence request
// writes kAcqSingleSeq.
constexpr uint32_t kAcqButtonStop = 0x00004004u;
constexpr uint32_t kAcqSingleSeq = 0x00014004u;
// Used as acquisition type, as sampling method and as repetitive-sampling mode, like kAcqEt, so a
// changed value reaches all three.
constexpr uint32_t kAcqRt = 0x006C0004u;
constexpr uint32_t kAcqEt = 0x006B0004u;
constexpr uint32_t kAcqIt = 0x016DC004u;
constexpr uint32_t kAcqRoll = 0x006B8004u;
constexpr uint32_t kAcqTrevanish = 0x006B4004u;
constexpr uint32_t kAcqZvh = 0x004E4004u;
// A sampling method only; the acquisition type stored beside it is kAcqRt, unless segmented or
// fast-raster mode takes precedence.
constexpr uint32_t kAcqInterp = 0x0158C004u;
constexpr uint32_t kDigSample = 0x000AC004u;
constexpr uint32_t kDigPkDetect = 0x000A8004u;
constexpr uint32_t kDigHiRes = 0x000A4004u;
constexpr uint32_t kDigEnvelope = 0x000A0004u;
constexpr uint32_t kDigWfmDB = 0x010F0004u;
constexpr uint32_t kYtFormat = 0x000E0004u;   // DSYytFormat
// Neither value is 0 or 1, so a C++ bool cannot stand in for them.
constexpr uint32_t kTrue = 0x008B4004u;       // DBMStrue
constexpr uint32_t kFalse = 0x008B0004u;      // DBMSfalse
constexpr uint32_t kInhibited = 0x00BF0004u;
constexpr uint32_t kTrigAuto = 0x002DC004u;

// Parameters.
constexpr uint32_t kStopAfter = 0x00014070u;          // acqMgr_stopAfter
// Parameter ids serve as case labels and as keys of the force-notify table. A duplicate within one
// switch does not compile, but in the table the later row would silently win.
constexpr uint32_t kRunStop = 0x00938070u;            // acqMgr_runStop
constexpr uint32_t kSequenceComplete = 0x0114C070u;   // acqMgr_sequenceComplete
// A request parameter: the run-state constraint sets it back to off once served, and ignores a
// notice that finds it off.
constexpr uint32_t kFPrunStop = 0x00060070u;          // acqMgr_FPrunStop
constexpr uint32_t kDoSingleSequence = 0x00848070u;   // acqMgr_doSingleSequence
constexpr uint32_t kAcqType = 0x009AC070u;            // acqMgr_acqType
constexpr uint32_t kRepet = 0x0000C270u;              // acqMgr_repet
constexpr uint32_t kAcqMode = 0x00194170u;            // horzCmdr_acqMode
constexpr uint32_t kZoomState = 0x00BA8070u;          // zoomMgr_state
constexpr uint32_t kAcqCount = 0x00004058u;           // acqMgr_acqCount
constexpr uint32_t kDsyFormat = 0x00124070u;          // dsyMgr_format
constexpr uint32_t kMainRLen = 0x009D8054u;           // horzCmdr_mainRLen
constexpr uint32_t kDelayHRef = 0x00D0C160u;          // tposMgr_mainDelayHRef
constexpr uint32_t kHRef = 0x00D141E0u;               // tposMgr_mainHRef
constexpr uint32_t kDelayMode = 0x00D10070u;          // tposMgr_mainDelayMode
constexpr uint32_t kMainDTPos = 0x009D0060u;          // horzCmdr_mainDTPos
constexpr uint32_t kMainTPos = 0x009E8060u;           // horzCmdr_mainTPos
constexpr uint32_t kTimeOffset = 0x009F8060u;         // horzCmdr_timeOffset
constexpr uint32_t kMaxPossibleRecordLength = 0x00AA8054u;
constexpr uint32_t kMainTBnode = 0x009E0058u;         // horzCmdr_mainTBnode
constexpr uint32_t kZvhState = 0x01118070u;           // acqMgr_zvhState
constexpr uint32_t kTimeMultiplier = 0x009F4060u;     // horzCmdr_timeMultiplier
constexpr uint32_t kTimeUnits = 0x009FC068u;          // horzCmdr_timeUnits
// Compared with the parameter that started the transaction, to exempt a mask recall from the
// optical-filtering error.
constexpr uint32_t kMaskRecall = 0x01790070u;         // mask_recall

// Errors.
constexpr uint32_t kErrOpticalFiltering = 59;

}  // namespace acqcons
