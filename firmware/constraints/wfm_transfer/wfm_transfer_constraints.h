// The waveform transfer preamble: pseudo parameters computed from the selected
// data source on every read, and the constraints that keep the output format, the
// data range and the ordered source list consistent.
#pragma once
#include <cstdint>

// Pseudo get and set functions (all arguments).
int32_t saveRecallWfmPreInBitNrGetPsd(int32_t argCount, void** args);
int32_t saveRecallWfmPreOutBitNrGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreInBitNrSetPsd(int32_t argCount, void** args);
int32_t saveRecallWfmPreOutBitNrSet(int32_t argCount, void** args);
int32_t saveRecallWfmPreOutNrFramesGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreOutNrPtGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreXIncGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreXUnitGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreXZeroGetPsd(int32_t argCount, void** args);
int32_t saveRecallWfmPreYMultGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreYOffGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreYUnitGet(int32_t argCount, void** args);
int32_t saveRecallWfmPreYZeroGet(int32_t argCount, void** args);
int32_t saveRecallWfmOutPrePtOffGetPsd(int32_t argCount, void** args);

// Constraints.
int32_t saveRecallWfmSetDataEncoding(int32_t argCount, void** args);
int32_t saveRecallWfmSetOutPreBinFmt(int32_t argCount, void** args);
int32_t saveRecallWfmSetOutPreBytOr(int32_t argCount, void** args);
int32_t saveRecallWfmSetOutPreByteNr(int32_t argCount, void** args);
int32_t saveRecallWfmSetOutPreEncdg(int32_t argCount, void** args);
int32_t saveRecallWfmSetOutPrePtFmt(int32_t argCount, void** args);
int32_t saveRecallWfmSetOutPreSource(int32_t argCount, void** args);
int32_t saveRecallWfmSetPtOrder(int32_t argCount, void** args);
int32_t saveRecallWfmDataInitSnap(int32_t argCount, void** args);
int32_t saveRecallWfmDataSources(int32_t argCount, void** args);

// The curve class of a transfer source (wfm_output_encoding.h) from the working
// acquisition mode and type, or a reference's type, mode and stored data format;
// -1 for a source that is no transfer source.
int32_t wfmTransferCurveClass(uint32_t source, uint32_t refDataFormat);
