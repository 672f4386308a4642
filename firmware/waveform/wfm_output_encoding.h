// The waveform output preamble's consistency rules: the combined data encoding,
// output encoding, binary format, byte order and bytes per point of a transfer,
// kept in step whenever one of them or the data source changes. Each function
// writes only the outputs it is given; the values are enumerator identifiers of
// the database and the byte count a number.
#pragma once
#include <cstdint>

// The curve class of a transfer source (the caller works it out from the source,
// the acquisition mode and type, and a reference's stored data format).
enum WfmCurveClass : int32_t {
    wfmCurveInt = 0,      // 16-bit integer curves
    wfmCurvePixmap = 3,   // 8-byte pixel-map counts
    wfmCurveFloat = 4,    // floating point
};

namespace wfmenc {
constexpr uint32_t kAscii = 0x0094C004, kFastest = 0x00950004;
constexpr uint32_t kFp = 0x00954004, kRi = 0x00958004, kRp = 0x0095C004;
constexpr uint32_t kSfp = 0x00960004, kSri = 0x00964004, kSrp = 0x00968004;
constexpr uint32_t kBinary = 0x009F4004, kLsb = 0x009F8004, kMsb = 0x009FC004;
}  // namespace wfmenc

// Data encoding changed: in/out encoding, out binary format, in/out byte count,
// out byte order, out output encoding.
int32_t setSaveRecallWfmDataEncoding_cFunc(uint32_t* encoding, uint32_t* binFmt, int32_t* byteNr,
                                           uint32_t* byteOrder, uint32_t* outEncoding, int32_t curveClass);
// Byte count changed: out encoding, in/out byte count.
int32_t saveRecallWfmSetWfmOutPreByteNr_cFunc(uint32_t* encoding, int32_t* byteNr, uint32_t byteOrder,
                                              uint32_t outEncoding, uint32_t binFmt, int32_t curveClass);
// Binary format changed: in/out encoding.
int32_t saveRecallWfmSetWfmOutPreBnFmt_cFunc(uint32_t* encoding, uint32_t binFmt, uint32_t byteOrder,
                                             int32_t curveClass);
// Byte order changed: in/out encoding.
int32_t saveRecallWfmSetWfmOutPreBytOr_cFunc(uint32_t* encoding, uint32_t byteOrder, uint32_t binFmt);
// Output encoding changed: out encoding.
int32_t saveRecallWfmSetWfmOutPreEncdg_cFunc(uint32_t* encoding, uint32_t outEncoding, uint32_t byteOrder,
                                             uint32_t binFmt);
// Source changed: in/out encoding, in/out byte count.
int32_t saveRecallWfmSetWfmOutPreSource_cFunc(uint32_t* encoding, int32_t* byteNr, int32_t curveClass,
                                              uint32_t binFmt, uint32_t byteOrder);
