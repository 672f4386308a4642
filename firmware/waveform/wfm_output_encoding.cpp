#include "waveform/wfm_output_encoding.h"

#include "platform/sys_assert.h"

using namespace wfmenc;

namespace {

// Bytes per point a class allows: integer curves 1 or 2, pixel maps 8, floats 4.
int32_t byteCountFor(int32_t curveClass, int32_t current)
{
    switch (curveClass) {
    case wfmCurveInt:
        return current == 1 ? 1 : 2;
    case wfmCurvePixmap:
        return 8;
    case wfmCurveFloat:
        return 4;
    default:
        SYS_ASSERT(0);
        return current;
    }
}

// The binary encoding of a format in a byte order.
uint32_t binaryEncoding(uint32_t binFmt, uint32_t byteOrder)
{
    const bool lsb = byteOrder == kLsb;
    switch (binFmt) {
    case kFp:
        return lsb ? kSfp : kFp;
    case kRi:
        return lsb ? kSri : kRi;
    case kRp:
        return lsb ? kSrp : kRp;
    default:
        SYS_ASSERT(0);
        return kAscii;
    }
}

// The integer encoding of an integer or pixel-map source.
uint32_t integerEncoding(uint32_t binFmt, uint32_t byteOrder)
{
    return binaryEncoding(binFmt == kRp ? kRp : kRi, byteOrder);
}

}  // namespace

int32_t setSaveRecallWfmDataEncoding_cFunc(uint32_t* encoding, uint32_t* binFmt, int32_t* byteNr,
                                           uint32_t* byteOrder, uint32_t* outEncoding, int32_t curveClass)
{
    switch (*encoding) {
    case kAscii:
        *outEncoding = kAscii;
        *byteNr = byteCountFor(curveClass, *byteNr);
        break;
    case kFastest:
        *outEncoding = kBinary;
        *byteOrder = kMsb;
        *binFmt = curveClass == wfmCurveFloat ? kFp : kRi;
        *byteNr = byteCountFor(curveClass, *byteNr);
        break;
    case kFp:
    case kSfp:
        if (curveClass == wfmCurveFloat) {
            *outEncoding = kBinary;
            *byteNr = 4;
            *binFmt = kFp;
            *byteOrder = *encoding == kSfp ? kLsb : kMsb;
        } else {
            *encoding = integerEncoding(*binFmt, *byteOrder);
        }
        break;
    case kRi:
    case kRp:
    case kSri:
    case kSrp: {
        const bool positive = *encoding == kRp || *encoding == kSrp;
        *outEncoding = kBinary;
        *byteOrder = *encoding == kSri || *encoding == kSrp ? kLsb : kMsb;
        if (curveClass == wfmCurveFloat) {
            *encoding = kFp;
            break;
        }
        *byteNr = byteCountFor(curveClass, *byteNr);
        *binFmt = positive ? kRp : kRi;
        break;
    }
    default:
        SYS_ASSERT(0);
    }
    return 0;
}

int32_t saveRecallWfmSetWfmOutPreByteNr_cFunc(uint32_t* encoding, int32_t* byteNr, uint32_t byteOrder,
                                              uint32_t outEncoding, uint32_t binFmt, int32_t curveClass)
{
    *byteNr = byteCountFor(curveClass, *byteNr);
    if (outEncoding != kBinary)
        *encoding = kAscii;
    else if (curveClass == wfmCurveFloat)
        *encoding = binaryEncoding(kFp, byteOrder);
    else
        *encoding = integerEncoding(binFmt, byteOrder);
    return 0;
}

int32_t saveRecallWfmSetWfmOutPreBnFmt_cFunc(uint32_t* encoding, uint32_t binFmt, uint32_t byteOrder,
                                             int32_t curveClass)
{
    if (*encoding == kAscii)
        return 0;
    switch (curveClass) {
    case wfmCurveInt:
    case wfmCurvePixmap:
        *encoding = integerEncoding(binFmt, byteOrder);
        break;
    case wfmCurveFloat:
        *encoding = binaryEncoding(kFp, byteOrder);
        break;
    default:
        SYS_ASSERT(0);
    }
    return 0;
}

int32_t saveRecallWfmSetWfmOutPreBytOr_cFunc(uint32_t* encoding, uint32_t byteOrder, uint32_t binFmt)
{
    if (*encoding != kAscii)
        *encoding = binaryEncoding(binFmt, byteOrder);
    return 0;
}

int32_t saveRecallWfmSetWfmOutPreEncdg_cFunc(uint32_t* encoding, uint32_t outEncoding, uint32_t byteOrder,
                                             uint32_t binFmt)
{
    *encoding = outEncoding == kAscii ? kAscii : binaryEncoding(binFmt, byteOrder);
    return 0;
}

int32_t saveRecallWfmSetWfmOutPreSource_cFunc(uint32_t* encoding, int32_t* byteNr, int32_t curveClass,
                                              uint32_t binFmt, uint32_t byteOrder)
{
    *byteNr = byteCountFor(curveClass, *byteNr);
    if (*encoding == kAscii)
        return 0;
    *encoding = curveClass == wfmCurveFloat ? binaryEncoding(kFp, byteOrder) : integerEncoding(binFmt, byteOrder);
    return 0;
}
