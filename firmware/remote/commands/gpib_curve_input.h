// The remote-control input of curve-set commands, in its least form: the bytes a
// client sent after the command, fed by tests or the shell, and read by
// gpibReadCurveData (declared with the curve transfer, waveform/wfm_curve_transfer.h).
//
// A block is either a binary block "#<d><length><bytes>" (d digits of length;
// "#0" runs to the end of the input) or, for ASCII curves, numbers separated by
// commas or blanks up to a line end, a ';' or the end of the input.
//
// While a curve command's transaction runs, the reader takes the curve from that
// command's argument object (the incoming transfer context) instead.
#pragma once
#include <cstddef>
#include <cstdint>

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
// contexts are held as one (gpibWfmTransferBegin).
void gpibCurveInTransferBegin(const GpibWfmInContext& in);
void gpibCurveInTransferEnd();

// Appends bytes to the input.
void gpibCurveInputFeed(const void* bytes, size_t count);
// Drops whatever the input holds.
void gpibCurveInputClear();
// Bytes waiting to be read.
size_t gpibCurveInputPending();

// Shell forms: a text as it stands (ASCII curves; binary blocks of printable
// bytes), and a binary block of count points of byteNr bytes (1, 2 or 4,
// most significant byte first when msbFirst) counting up from first by step.
intptr_t gpibCurveInputFeedText(const char* text);
intptr_t gpibCurveInputFeedRamp(intptr_t count, intptr_t first, intptr_t step, intptr_t byteNr, intptr_t msbFirst);
