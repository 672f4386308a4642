// The reference waveform file (".wfm"), byte for byte: a 78-byte information
// block, the 742-byte reference header, 54 bytes of frame records per extra
// frame of a segmented set, the curve buffer and the 8-byte byte sum of all
// that. Numbers and curve samples are big-endian under the flag F0 F0 (what is
// written); a 0F 0F file holds little-endian numbers; texts are never swapped.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

class WfmFacade;

constexpr uint16_t kWfmFlagBigEndian = 0xF0F0;
constexpr uint16_t kWfmFlagLittleEndian = 0x0F0F;
constexpr uint32_t kWfmFileInfoBytes = 78;
constexpr uint32_t kWfmRefHeaderBytes = 742;
constexpr uint32_t kWfmFrameSpecBytes = 24;
constexpr uint32_t kWfmFrameCurveBytes = 30;
constexpr uint32_t kWfmChecksumBytes = 8;

// In memory the horizontal position precedes the horizontal scale and the
// vertical position the vertical scale; the file holds each scale first.
struct wfmStaticFileHdrInfo {
    uint16_t byteOrder = kWfmFlagBigEndian;
    char version[8] = {':', 'W', 'F', 'M', '#', '0', '0', '1'};
    uint8_t numDigitsInByteCount = 0;
    uint32_t byteCount = 0;
    uint8_t bytesPerPoint = 0;
    uint32_t curveBufferOffset = 0;
    float zoomHorzPosition = 0.0f;
    int32_t zoomHorzScale = 0;
    double zoomVertPosition = 0.0;
    float zoomVertScale = 0.0f;
    char label[32] = {};
    uint32_t numExtraFrames = 0;
    uint16_t refHeaderSize = kWfmRefHeaderBytes;
};

struct RefWfmExplicitDim {
    double scale, offset;
    uint32_t size;
    char units[20];
    double minExtent, maxExtent, resolution, referencePoint;
    uint32_t format, storageType;
    int32_t nValue, overRange, underRange, highRange, lowRange;
    double userViewScale;
    char userViewUnits[20];
    double userViewOffset;
    uint32_t userViewPointDensity;
    double horizontalReference, triggerDelay;
};

struct RefWfmImplicitDim {
    double scale, offset;
    uint32_t size;
    char units[20];
    double minExtent, maxExtent, resolution, referencePoint;
    uint32_t dataSpacing;
    double userViewScale;
    char userViewUnits[20];
    double userViewOffset;
    uint32_t userViewPointDensity;
    double horizontalReference, triggerDelay;
};

struct RefWfmBase {
    uint32_t realPointSpacing, sweepMode, baseType;
};

// The 108 header fields in file order.
struct referenceWaveformHeader {
    uint32_t setType, numberOfWaveforms;
    uint64_t acquisitionCounter, transactionStamp;
    uint32_t slotId, staticFlag, updateSpecCount, implicitDimCount, explicitDimCount, dataType;
    uint64_t generalPurposeCounter;
    uint32_t accumulatedCount, targetAccumulationCount, explicitDimCount2, numberOfFrames,
        numberOfAcquiredFrames, pixMapDisplayFormat;
    uint64_t pixMapMaxValue;
    RefWfmExplicitDim exp[2];
    RefWfmImplicitDim imp[2];
    RefWfmBase base[2];
    uint32_t realPointOffset;
    double ttOffset, fractionalSeconds;
    uint32_t gmtSeconds, curveState, curveCheckSumType;
    uint16_t curveCheckSumValue;
    uint32_t preChargeStart, dataStart, postChargeStart, postChargeStop, endOfCurveBuffer;
};

uint32_t srWfmNumBytesInFileInfoStruct();
uint32_t srWfmGetSizeOfReferenceHeaderInBytes();

// Builds the information block of a set; saveIndex picks the zoom and label
// elements of the saved source. The set must hold a valid curve format.
wfmStaticFileHdrInfo* srWfmBuildFileInfoStruct(wfmStaticFileHdrInfo* info, const WfmFacade* set, int32_t saveIndex);
// Builds the reference header of a set (derived user views for a never-accumulated
// waveform, curve offsets rebased to the saved block unless segmented).
referenceWaveformHeader* saveWfmBuildFileReferenceHdr(referenceWaveformHeader* hdr, const WfmFacade* set);

// Writers: big-endian field by field; each returns the byte sum of what it wrote
// and sets *ok false on a short write (ok may be null).
uint64_t srWfmWriteRefFileInfoToDisk(const wfmStaticFileHdrInfo* info, FILE* stream, bool* ok = nullptr);
uint64_t srWfmWriteRefHdrInfoToDisk(const referenceWaveformHeader* hdr, FILE* stream, bool* ok = nullptr);
uint64_t srWfmWriteTrevanishDataToDisk(const WfmFacade* set, uint32_t n, FILE* stream, bool* ok = nullptr);
// Writes the whole file; the checksum written, or 0 (error 49: no path or the
// file cannot be made; error 44: the disk took not all of it, no file is left).
uint64_t srWfmSaveWaveformInBinaryFormat(const wfmStaticFileHdrInfo* info, const referenceWaveformHeader* hdr,
                                         const WfmFacade* set, const char* path);

// 1 when bytes 2-9 are ":WFM#001", else 0; the stream is left after them.
int32_t srWfmCheckFileVersion(FILE* stream);
// The flag at the start of the stream: 1 F0 F0, 0 0F 0F, -1 any other or unreadable.
int32_t srWfmFileIsBigEndian(FILE* stream);

// Readers. Each returns the byte sum of what it read and sets *ok false on a
// short read, an unknown byte-order flag or (frames) records that do not fit the
// set; a failed read must not be used.
uint64_t srWfmRecallFileHdrInfo(wfmStaticFileHdrInfo* info, FILE* stream, bool* ok = nullptr);
uint64_t srWfmRecallReferenceHeader(referenceWaveformHeader* hdr, FILE* stream, bool* ok = nullptr);
// Hands frames 1..n to the set only when every record was read, the set has
// those frames, each frame's offsets are ordered and frames 0..n fill the file's
// curve block exactly; a refused read leaves the set unchanged.
uint64_t srWfmRecallTrevanishDataToWfmHdr(WfmFacade* set, uint32_t n, FILE* stream, bool* ok = nullptr);

// Checks a read information block against the file's size: the flag, the
// version, the header size, N and the curve offset. 0 when consistent, else -1.
int32_t srWfmCheckFileLayout(const wfmStaticFileHdrInfo& info, long fileSize);

// Checks a read header's curve offsets against the curve bytes the file holds:
// ordered offsets, a sample width that fits the format, and a curve block (a
// single record's, or a segmented set's frame 0) within the file. 0 or -1.
int32_t srWfmCheckCurveBytes(const wfmStaticFileHdrInfo& info, const referenceWaveformHeader& hdr, long fileSize);

// Makes the set a reference header describes: 0 with *out a new set (the
// caller's), 1 when the header describes no set that can be recalled. Frame counts
// are bounded by maxFrames, the frames the file holds.
int32_t srWfmCreateExpectedHdrFromFile(WfmFacade** out, const referenceWaveformHeader& hdr,
                                       uint32_t maxFrames = UINT32_MAX);
