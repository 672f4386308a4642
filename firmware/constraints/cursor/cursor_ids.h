// Identifiers of the definition that the cursor functions compare notices and
// values against.
#pragma once
#include <cstdint>

namespace cursor_ids {

// With this function cursorMgrForceNotifyVertROs force-sets no vertical-bar readout.
constexpr uint32_t CURSORhbar = 0x0005C004;
// With this function cursorMgrForceNotifyHorzROs returns before looking at any notice.
constexpr uint32_t CURSORvbar = 0x0007C004;
constexpr uint32_t CURSORpaired = 0x00070004;
// For this and CURSORscreen, cursorMgrSnap scales the second bar by source 2's record length;
// otherwise source 1's length serves both bars.
constexpr uint32_t CURSORsplit = 0x00864084;    // "Waveform"
constexpr uint32_t CURSORscreen = 0x016A4004;
constexpr uint32_t CURSORtrack = 0x00074004;
constexpr uint32_t ON = 0x00268004;
constexpr uint32_t OFF = 0x00264004;
// cursorMgrSnap acts only on a request holding START and then overwrites it with DONE, so running
// again without a new START moves nothing.
constexpr uint32_t START = 0x002B4004;
constexpr uint32_t DONE = 0x000B8004;
constexpr uint32_t MEASgatingCursor = 0x00C58004;
constexpr uint32_t DSYytFormat = 0x000E0004;

constexpr uint32_t cursorMgr_function = 0x00E700F0;
constexpr uint32_t cursorMgr_state = 0x00E74070;
constexpr uint32_t cursorMgr_source1 = 0x01100070;
constexpr uint32_t cursorMgr_source2 = 0x01104070;
constexpr uint32_t cursorMgr_cursor1HBarPos = 0x00F74060;
constexpr uint32_t cursorMgr_cursor2HBarPos = 0x00F84060;
constexpr uint32_t cursorMgr_cursor1VBarPos = 0x00F7C0E0;
constexpr uint32_t cursorMgr_cursor2VBarPos = 0x00F8C0E0;
constexpr uint32_t cursorMgr_cursor1HBarPosReadOut = 0x00F780E0;
constexpr uint32_t cursorMgr_cursor2HBarPosReadOut = 0x00F880E0;
constexpr uint32_t cursorMgr_cursor1VBarPosReadOut = 0x00F800E0;
constexpr uint32_t cursorMgr_cursor2VBarPosReadOut = 0x00F900E0;
constexpr uint32_t cursorMgr_cursor1AcquiredReadOut = 0x0134C060;
constexpr uint32_t cursorMgr_cursor2AcquiredReadOut = 0x01350060;
constexpr uint32_t zoomMgr_state = 0x00BA8070;
// The notice element for zoom position and scale is an all-waveform index taken modulo 12: element
// 17 becomes 5, WFMmath2, and counts only if that is a source.
constexpr uint32_t zoomMgr_vertPos = 0x00BAC0E0;
constexpr uint32_t zoomMgr_vertScale = 0x00EA40F8;
// Here the element is the number within the channel class: element 2 matters only while WFMch3 is
// a source, and a negative element matches any channel source.
constexpr uint32_t signalPathMgr_gain = 0x0053405C;
constexpr uint32_t signalPathMgr_offset = 0x0054C05C;
constexpr uint32_t signalPathMgr_position = 0x0055805C;
constexpr uint32_t signalPathMgr_units = 0x0066C068;
constexpr uint32_t mathMgr_vertUnits = 0x00C04068;
constexpr uint32_t mathMgr_vertOffset = 0x00B6C060;
constexpr uint32_t mathMgr_vertPosition = 0x00B700E0;
constexpr uint32_t mathMgr_vertScale = 0x00B740E0;
constexpr uint32_t refMgr_vertPosition = 0x00B20060;
constexpr uint32_t refMgr_vertOffset = 0x00B1C060;
constexpr uint32_t refMgr_vertScale = 0x00B24160;
constexpr uint32_t refMgr_vertUnits = 0x00B2C068;
// Notices from this one through acqMgr_mainDuration refresh the shown vertical-bar readouts
// whatever the sources are, whereas the math and reference ones first have to match a source.
constexpr uint32_t tposMgr_mainDelayMode = 0x00D10070;
constexpr uint32_t tposMgr_mainDelayHRef = 0x00D0C160;
constexpr uint32_t tposMgr_mainHRef = 0x00D141E0;
constexpr uint32_t horzCmdr_mainTDiv = 0x009E4260;
constexpr uint32_t horzCmdr_timeUnits = 0x009FC068;
constexpr uint32_t horzCmdr_mainDTrigPosition = 0x009D4060;
constexpr uint32_t acqMgr_mainDuration = 0x00684060;
constexpr uint32_t mathMgr_horzUnits = 0x00BF0068;
constexpr uint32_t mathMgr_recordLength = 0x00BF8054;
constexpr uint32_t mathMgr_horzOffset = 0x00B58060;
constexpr uint32_t mathMgr_horzPosition = 0x00B5C060;
constexpr uint32_t mathMgr_horzScale = 0x00B60060;
constexpr uint32_t refMgr_hRef = 0x01354060;
constexpr uint32_t refMgr_trigPositionDelay = 0x013580E0;
constexpr uint32_t refMgr_horzScale = 0x00B04160;
constexpr uint32_t refMgr_horzUnits = 0x00B08068;
constexpr uint32_t refMgr_horzOffset = 0x00AFC060;
// Besides refreshing the readouts, a notice of this parameter requests its own re-notification,
// even while the vertical bars are not shown.
constexpr uint32_t refMgr_horzPosition = 0x00B00060;
constexpr uint32_t refMgr_recordLength = 0x00B14054;
// cursorMgrStateChange reacts to this and cursorMgr_state and logs other identifiers as
// unexpected.
constexpr uint32_t wfmMgr_state = 0x003C8070;

}  // namespace cursor_ids
