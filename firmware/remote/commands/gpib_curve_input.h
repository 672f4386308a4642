// The incoming curve transfer: the curve command whose data gpibReadCurveData
// (declared with the curve transfer, waveform/wfm_curve_transfer.h) reads while
// that command's transaction runs. The data is the command's own argument object
// (a binary block, or numbers) over the command's driver; it is read a step at a
// time and stored point by point.
#pragma once
#include <cstdint>
#include <cstdio>

class BlockWfmInDTO;
class CPSrun;
class GenericDriverSrun;
class NrfWfmInDTO;

// The curve command a curve is read for: its processor and driver, and its data
// as a block or as numbers (one of the two).
struct GpibWfmInContext {
    CPSrun* cp = nullptr;                 // GpibWfmCp
    GenericDriverSrun* driver = nullptr;  // GpibWfmCurveDriver
    BlockWfmInDTO* block = nullptr;       // GpibWfmCurveDataBlock
    NrfWfmInDTO* numbers = nullptr;       // GpibWfmCurveDataAscii
};
// Filled by the curve command before its transaction, emptied after it; the
// contexts are held as one (gpibWfmTransferBegin). Begin starts the curve's parse
// status afresh (the command's argument parsed without fault).
void gpibCurveInTransferBegin(const GpibWfmInContext& in);
void gpibCurveInTransferEnd();

// Points of a file curve: the null point of 1- and 2-byte data (0x8000) or of
// 4-byte data (the float 0xFFC00000), count times, big-endian through the
// checksum. False when the file did not take them.
bool nullFillRemainingPoints(FILE* file, int32_t byteCount, int64_t count, uint32_t checksum[2]);

// After a step of numbers: true while the curve's parse status holds no fault;
// else the rest of the data is dropped and 121 raised on the command's processor.
bool checkAsciiParseSuccessStatus();
