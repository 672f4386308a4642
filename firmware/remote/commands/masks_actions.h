// The hand-written actions of the mask and user-mask groups. The shared segment,
// standard and serial-trigger actions take the parameter they act on (and the
// position of the segment keyword in the header) as constants; the tables bind
// each header to a small action that supplies them. The segment block read and
// written here is the one the mask display and the mask files use.
#pragma once
#include <cstddef>
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class ParseStatusSrun;

// A segment's boundary block: a big-endian u32 count N, then 100 big-endian
// single-precision floats x1, y1, x2, y2 ... of which the first 2N count.
constexpr int32_t kMaskSegmentBlockBytes = 404;
constexpr int32_t kMaskSegmentMaxPoints = 50;
// Where the mask files go unless the name says otherwise, and how long a path may be.
constexpr const char* kMaskDefaultDirectory = "C:\\MvlScope\\Masks\\";
constexpr size_t kMaskPathMaxChars = 127;

// The points of a stored block, as many as it holds and no more than fit in its
// length: N, or 0 when N is above (length - 4) / 8 or above 50 (logged), or when
// the block is shorter than its count word. points gets 2N floats (may be null).
int32_t maskSegmentPointsOf(const uint8_t* block, int32_t length, float* points);

// The path a mask file name stands for (out: kMaskPathMaxChars + 1 bytes). False
// when the path would be longer or the name is refused; out is then empty.
bool maskFilePath(const char* name, int32_t length, char* out);

void gpibMaskSegPointsSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                          ParseStatusSrun& status, uint32_t parameter, int32_t keywordPosition);
void gpibMaskSegPointsGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                          HeaderSrun* header, ParseStatusSrun& status, uint32_t parameter,
                          int32_t keywordPosition);
void gpibMaskSegNumPointsGet(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                             HeaderSrun* header, ParseStatusSrun& status, uint32_t parameter,
                             int32_t keywordPosition);
void gpibMaskSegDelete(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                       ParseStatusSrun& status, int32_t keywordPosition);
void gpibMaskStdSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status, uint32_t parameter);
void gpibMaskSerialTrigSet(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status, uint32_t parameter);
void measSetSigtype(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status, bool immediate, bool all);
void measGetSigtype(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status, bool immediate, bool all);
