// Parameter, enumerator and error identifiers the save/recall constraints use
// (mvlscope.dbdef, the error table).
#pragma once
#include <cstdint>

namespace srwfm {

// Parameters.
constexpr uint32_t saveRecallWfm_mode = 0x00E68070;
constexpr uint32_t saveRecallWfm_readWfmFromIO = 0x014C4070;
constexpr uint32_t saveRecallWfm_deletionList = 0x014E4070;
constexpr uint32_t saveRecallWfm_writeWfmToIO = 0x00EB4070;
constexpr uint32_t saveRecallWfm_modeWrapper = 0x01828070;
constexpr uint32_t saveRecallWfm_writeWfmToGPIB = 0x01E6C070;
constexpr uint32_t saveRecallWfm_source = 0x00E6C0F0;
constexpr uint32_t saveRecallWfm_IOdevice = 0x00EB0070;
constexpr uint32_t saveRecallWfm_filename = 0x00E64068;
constexpr uint32_t saveRecallWfm_saveDestination = 0x00FF0070;
constexpr uint32_t saveRecallWfm_saveSource = 0x00FF40F0;
constexpr uint32_t saveRecallWfm_fileFormat = 0x01820070;
constexpr uint32_t saveRecallWfm_dataStart = 0x00C58054;
constexpr uint32_t saveRecallWfm_dataStop = 0x00F040D4;
constexpr uint32_t saveRecallWfm_dataSources = 0x01E70070;
constexpr uint32_t saveRecallWfm_dataEncoding = 0x00C24070;
constexpr uint32_t saveRecallWfm_preOutByteNr = 0x010C80F4;
// Indexed by waveform, not by reference: elements 8 to 11 are the references, so element 9 is
// reference index 1, slot 10 and file number 2.
constexpr uint32_t wfmMgr_activationState = 0x00C14050;
constexpr uint32_t horzCmdr_mainRLen = 0x009D8054;
constexpr uint32_t mathMgr_recordLength = 0x00BF8054;
constexpr uint32_t refMgr_recordLength = 0x00B14054;
constexpr uint32_t refMgr_defined = 0x00B80070;
constexpr uint32_t refMgr_vertPosition = 0x00B20060;
constexpr uint32_t refMgr_vertScale = 0x00B24160;
constexpr uint32_t refMgr_horzPosition = 0x00B00060;

// Enumerators.
constexpr uint32_t kOFF = 0x00264004;
constexpr uint32_t kON = 0x00268004;
constexpr uint32_t kDONE = 0x000B8004;
constexpr uint32_t kDBMStrue = 0x008B4004;
constexpr uint32_t kDBMSfalse = 0x008B0004;
constexpr uint32_t kWFMdefined = 0x00670004;
constexpr uint32_t kWFMundefined = 0x00774004;
// Saving a waveform onto itself turns the mode to kOFF and returns at once, leaving later notices
// of that run unhandled.
constexpr uint32_t kWFMsave = 0x00924004;
// Becomes kWFMactivation once the file is copied into the reference, so later notices in the same
// run see an activation.
constexpr uint32_t kWFMrecall = 0x00920004;
// Stays the mode for a defined reference; for an undefined one the mode goes to kOFF while its new
// file is created.
constexpr uint32_t kWFMcurveSet = 0x00948004;
constexpr uint32_t kWFMcurveQuery = 0x00944004;
constexpr uint32_t kWFMactivation = 0x00AD4004;
constexpr uint32_t kWFMcopy = 0x00B0C004;
constexpr uint32_t kTREVANISHTSquery = 0x00AD0004;
constexpr uint32_t kWFMdelete = 0x00BB8004;
constexpr uint32_t kWFMfile = 0x0091C004;
constexpr uint32_t kWFMgpib = 0x0092C004;
constexpr uint32_t kWFMwriteNone = 0x00B94004;
// Also set for a refused curve that left the set untouched, so it does not prove that new data was
// stored.
constexpr uint32_t kWFMwriteDone = 0x00B90004;
constexpr uint32_t kWFMwriteCancel = 0x00B8C004;
constexpr uint32_t kWFMgatingOff = 0x00ED4004;
constexpr uint32_t kFILEinternal = 0x00110004;
constexpr uint32_t kDSYxyzFormat = 0x0058C004;
constexpr uint32_t kWFMDATAascii = 0x0094C004;

// Errors.
constexpr uint32_t kErrPixelMapInMath = 65;
constexpr uint32_t kErrCannotActivate = 74;
// Deleting an active reference needs its activation count to be exactly 1 and its display on;
// otherwise this is reported.
constexpr uint32_t kErrRefInUse = 75;
constexpr uint32_t kErrPixelMapRescale = 76;
constexpr uint32_t kErrReference = 77;   // a curve or file a reference cannot take
constexpr uint32_t kErrRefInOwnExpression = 78;
// Tested before the save-onto-itself shortcut, so an inactive source is refused even when it is
// also the destination.
constexpr uint32_t kErrSourceNotActive = 102;

}  // namespace srwfm
