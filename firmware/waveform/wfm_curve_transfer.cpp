/*
 * Takes a curve sent by a remote client into one of four references, either into a set in memory
 * or straight into a new reference file. Both routes read the input preamble from the check-point
 * settings, check it and derive the set's header from it with the same function. The memory route
 * reads the points first and changes header and settings only once they have arrived. The file
 * route writes information block, header, points and checksum in that order, and removes the file
 * if a step fails.
 */
#include "waveform/wfm_curve_transfer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <fcntl.h>

#include "platform/fuzzy_compare.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/dbms_records.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "vxfs.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_facade.h"

namespace {

// Parameters of the input preamble.
constexpr uint32_t kPreInNrPt = 0x00D20054, kDataStart = 0x00C58054, kPreInByteNr = 0x0156C074;
constexpr uint32_t kPreInBinFmt = 0x01564070, kPreInByteOrder = 0x01570070, kPreInEncdg = 0x01574070;
constexpr uint32_t kPreInPtFmt = 0x01578070, kPreInXIncr = 0x01594060, kPreInXZero = 0x01BD8060;
constexpr uint32_t kPreInPtOff = 0x016A0058, kPreInYMult = 0x01584060, kPreInYOff = 0x01588060;
constexpr uint32_t kPreInYZero = 0x01590060, kPreInXUnit = 0x01580068, kPreInYUnit = 0x0158C068;
constexpr uint32_t kRefRecordLength = 0x00B14054;   // refMgr_recordLength

// Enumerators.
constexpr uint32_t kRpBinary = 0x0095C004;
constexpr uint32_t kPtFmtY = 0x00A04004, kPtFmtEnv = 0x00A00004;
constexpr uint32_t kWFMcurveSet = 0x00948004, kWFMwriteDone = 0x00B90004;
constexpr uint32_t kWFMref1 = 0x004A0004, kRefStep = 0x4000;
constexpr uint32_t kWFMexplicitSample = 0x00764004, kWFMexplicitMinMax = 0x0075C004;

// A preamble or curve a reference cannot take.
constexpr uint32_t kErrReference = 77;
constexpr uint32_t kErrMediaFull = 44;
constexpr uint32_t kErrFileNotFound = 49;

constexpr uint32_t kCurveGuardPoints = 16;

// Without a reporter the error is dropped silently; the callers' return values still tell of the
// failure.
void reportError(uint32_t id)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(id);
}

// Turns a destination into an index 0-3, or -1 for anything else: 0x004A8004 lies 0x8000 past the
// first reference and gives 2. The lower bound is tested first because the unsigned subtraction
// would wrap.
int32_t refIndexOf(uint32_t destination)
{
    if (destination < kWFMref1 || (destination - kWFMref1) % kRefStep != 0)
        return -1;
    const uint32_t r = (destination - kWFMref1) / kRefStep;
    return r < 4 ? static_cast<int32_t>(r) : -1;
}

// A negative length asks for the reference's check-point setting. A given 0 is kept, and
// srWfmCheckCurveInPreamble refuses it.
int32_t recordLengthOf(int32_t r, int32_t given)
{
    if (given >= 0)
        return given;
    SYS_ASSERT(dbCheckPoint != nullptr);
    return dbCheckPoint->getLongAt(kRefRecordLength, static_cast<uint32_t>(r), dbErrorLog, 0);
}

// A refused command's curve block is read and dropped: the next command must not
// take it for its own.
void dropCurveBlock(const WfmCurveInPreamble& pre)
{
    // The null set makes the reader discard the data, so no points are asked for, but the
    // announced count is still passed on. Byte counts outside 1-8 never reach the reader.
    if (pre.byteNr >= 1 && pre.byteNr <= 8)
        gpibReadCurveData(nullptr, nullptr, pre.encoding, pre.binFmt, pre.byteOrder, pre.byteNr, 0,
                          pre.numPoints, 1, nullptr);
}

void copyUnits(char* to, const char* from)
{
    // strncpy writes no terminator when the source has 16 or more characters, so the next line
    // adds it; the target must hold 17.
    std::strncpy(to, from, kWfmCurveUnitsChars);
    to[kWfmCurveUnitsChars] = '\0';
}

}  // namespace

// Fills every field, so the caller need not prepare the structure. Nothing is judged here;
// srWfmCheckCurveInPreamble has to pass the result before it is used.
void srWfmReadCurveInPreamble(WfmCurveInPreamble* out)
{
    IsdbFacade* db = dbCheckPoint;
    SYS_ASSERT(db != nullptr);
    out->numPoints = db->getLong(kPreInNrPt, dbErrorLog, 0);
    out->start = db->getLong(kDataStart, dbErrorLog, 1);
    out->byteNr = db->getLong(kPreInByteNr, dbErrorLog, 1);
    out->binFmt = db->getEnum(kPreInBinFmt, dbErrorLog, 0);
    out->byteOrder = db->getEnum(kPreInByteOrder, dbErrorLog, 0);
    out->encoding = db->getEnum(kPreInEncdg, dbErrorLog, 0);
    out->ptFmt = db->getEnum(kPreInPtFmt, dbErrorLog, 0);
    out->xIncr = db->getDouble(kPreInXIncr, dbErrorLog, 0.0);
    out->xZero = db->getDouble(kPreInXZero, dbErrorLog, 0.0);
    out->ptOff = db->getLongLong(kPreInPtOff, dbErrorLog, 0);
    out->yMult = db->getDouble(kPreInYMult, dbErrorLog, 0.0);
    out->yOff = db->getDouble(kPreInYOff, dbErrorLog, 0.0);
    out->yZero = db->getDouble(kPreInYZero, dbErrorLog, 0.0);
    // Sized for the longest database string, not for the 16 characters kept; copyUnits cuts the
    // text down.
    char units[DBMS_NSTRING_MAX_CHARS + 1] = {};
    db->getString(kPreInXUnit, units, sizeof units, dbErrorLog, "");
    copyUnits(out->xUnits, units);
    // Cleared so that no X units can remain in the buffer when the Y units are read.
    std::memset(units, 0, sizeof units);
    db->getString(kPreInYUnit, units, sizeof units, dbErrorLog, "");
    copyUnits(out->yUnits, units);
}

// The number of points may exceed the record: that is no error here, as both routes clip the count
// afterwards. A start equal to the record length is accepted and leaves room for one point.
uint32_t srWfmCheckCurveInPreamble(const WfmCurveInPreamble& pre, int32_t recordLength)
{
    // Every value here comes from a client: what would divide by zero, assert or
    // write outside the record is refused rather than trusted.
    if (recordLength <= 0 || pre.start < 1 || pre.start > recordLength || pre.numPoints < 1)
        return kErrReference;
    if (pre.byteNr != 1 && pre.byteNr != 2 && pre.byteNr != 4)
        return kErrReference;
    if (pre.ptFmt != kPtFmtY && pre.ptFmt != kPtFmtEnv)
        return kErrReference;
    // Four-byte data carries its values itself and its multiplier is replaced by 1 later, so a 0
    // matters only for integer data.
    if (pre.byteNr != 4 && pre.yMult == 0.0)
        return kErrReference;
    // The X increment is a divisor in the header setup, and a NaN or infinity would spread through
    // the scales and offsets derived there.
    if (pre.xIncr == 0.0 || !std::isfinite(pre.xIncr) || !std::isfinite(pre.xZero) || !std::isfinite(pre.yMult) ||
        !std::isfinite(pre.yOff) || !std::isfinite(pre.yZero))
        return kErrReference;
    return 0;
}

// The two integer results differ by 256, since a 1-byte point becomes the high byte of a 16-bit
// one: 25 * 256 = 6400. The result 1 also tells the header setup that the data is floating point.
int32_t srWfmCurveLevelsPerDiv(int32_t byteNr)
{
    switch (byteNr) {
    case 1:
        return 25;
    case 2:
        return 6400;
    default:
        return 1;
    }
}

// Works out all positions and scales first, then writes them to the settings arrays and to record
// 0 of the set. The preamble must have passed its check. Each settings pointer may be null and is
// then skipped, which lets buildExpectedSet fill a header alone.
void srWfmSetupWfmHeaderForCurveSet(WfmFacade* set, int32_t ref, int32_t recordLength, int32_t levels,
                                    int32_t start, const CurveSetRefSettings& s, const WfmCurveInPreamble& pre)
{
    SYS_ASSERT(set != nullptr && ref >= 0 && ref < 4 && recordLength > 0 && pre.xIncr != 0.0);
    const double xi = pre.xIncr;
    const double rl = recordLength;
    // Positive-integer data is centred on zero; floating data carries its values.
    double yOff = pre.yOff;
    // An unsigned byte has its middle at 128, so a client's offset of 153 becomes 25, which is one
    // division at 25 levels.
    if (pre.binFmt == kRpBinary) {
        if (pre.byteNr == 1)
            yOff -= 128.0;
        else if (pre.byteNr == 2)
            yOff -= 32767.0;
    }
    const double yMult = levels == 1 ? 1.0 : pre.yMult;

    // The distance from the reference point to the written start, in X increments. With xi 1e-9
    // and 10000 points, a = 5000 gives position 50 and trigger delay 0. An a of -2000 lies before
    // the record and gives position 0 and delay 2e-6; 12000 lies past it and gives 100 and
    // -1.2e-5.
    const double a = static_cast<double>(pre.ptOff) + start - 1;
    const double delay = -xi * a;
    const double horzPosition = delay >= 0.0 ? 0.0 : (a > rl ? 100.0 : a * 100.0 / rl);
    const double trigDelay = delay >= 0.0 || a > rl ? delay : 0.0;
    const bool envelope = pre.ptFmt == kPtFmtEnv;
    // Per division, not per level: a multiplier of 0.04 with 25 levels gives 1.0.
    const double vertScale = yMult * levels;
    const double vertPosition = yOff / levels;

    if (s.horzScale) s.horzScale[ref] = xi;
    if (s.horzTDiv) s.horzTDiv[ref] = xi * rl / 10.0;
    if (s.horzUnits) s.horzUnits[ref].fillWith(pre.xUnits);
    if (s.ttOffset) s.ttOffset[ref] = pre.xZero / xi;
    if (s.vertStorageType) s.vertStorageType[ref] = envelope ? kWFMexplicitMinMax : kWFMexplicitSample;
    if (s.vertOffset) s.vertOffset[ref] = pre.yZero;
    if (s.vertPosition) s.vertPosition[ref] = vertPosition;
    if (s.vertScale) s.vertScale[ref] = vertScale;
    if (s.vertUnits) s.vertUnits[ref].fillWith(pre.yUnits);
    if (s.vertUnitsShort) {
        // Ten zeroed characters with at most nine copied leave the terminator in place.
        char shortUnits[10] = {};
        std::strncpy(shortUnits, pre.yUnits, 9);
        s.vertUnitsShort[ref].fillWith(shortUnits);
    }
    if (s.horzPosition) s.horzPosition[ref] = horzPosition;
    if (s.trigPositionDelay) s.trigPositionDelay[ref] = trigDelay;

    set->setImplicitDimensionScale(xi, 0, 0);
    set->setImplicitDimensionResolution(xi, 0, 0);
    set->setImplicitDimensionOffset(delay, 0, 0);
    set->setDataSpacing(1, 0, 0);
    // Integer division: 10000 points give a density of 20, and a record under 500 points gives 0.
    set->setImpDimUserViewPointDensity(static_cast<uint32_t>(recordLength / 500), 0, 0);
    set->setImplicitDimensionReferencePoint(horzPosition, 0, 0);
    set->setHorizontalReference(horzPosition, 0, 0);
    set->setImplicitDimensionUnits(pre.xUnits, 0, 0);
    set->setImplicitDimensionUserViewScale(rl / 10.0 * xi, 0, 0);
    set->setTriggerDelay(trigDelay, 0, 0);
    // Back to one level of the stored 16-bit data: 1-byte points with a multiplier of 0.04 give
    // 1.0 / 6400 = 0.00015625, which is 0.04 / 256. Floating data keeps its scale of 1.
    set->setExplicitDimensionScale(levels == 1 ? vertScale : vertScale / 6400.0, 0, 0);
    // The levels cancel out, leaving Y zero minus offset times multiplier: 0 - 25 * 0.04 = -1.0.
    set->setExplicitDimensionOffset(pre.yZero - vertPosition * vertScale, 0, 0);
    set->setExplicitDimensionReferencePoint(pre.yZero, 0, 0);
    set->setExplicitDimensionUnits(pre.yUnits, 0, 0);
    set->setExplicitDimensionStorageType(envelope ? EXPLICIT_MIN_MAX : EXPLICIT_SAMPLE, 0, 0);
    set->setAccumulatedWfmCnt(1, 0);
    if (set->getWfmUpdateSpecCnt(0) > 0)
        set->setTTOffset(pre.xZero / xi, 0, 0);
}

// Copies pointers, not values, so what a curve set writes through the result lands in the header
// parameters' own arrays.
CurveSetRefSettings srWfmCurveSetSettingsOf(const RefHeaderArgs& h)
{
    CurveSetRefSettings s;
    s.recordLength = h.recordLength;
    s.horzScale = h.horzScale;
    s.horzTDiv = h.horzTDiv;
    s.horzUnits = h.horzUnits;
    s.horzPosition = h.horzPosition;
    s.trigPositionDelay = h.trigPositionDelay;
    s.vertStorageType = h.vertStorageType;
    s.vertOffset = h.vertOffset;
    s.vertPosition = h.vertPosition;
    s.vertScale = h.vertScale;
    s.vertUnits = h.vertUnits;
    return s;
}

int32_t srWfmDoCurveSet_cFunc(uint32_t mode, uint32_t destination, const CurveSetRefSettings& ref,
                              uint32_t* writeState, WfmFacade* set)
{
    SYS_ASSERT(mode == kWFMcurveSet);
    const int32_t r = refIndexOf(destination);
    SYS_ASSERT(r >= 0);
    SYS_ASSERT(set != nullptr && ref.recordLength != nullptr && writeState != nullptr);
    WfmCurveInPreamble pre;
    srWfmReadCurveInPreamble(&pre);
    const int32_t recordLength = ref.recordLength[r];
    uint32_t error = srWfmCheckCurveInPreamble(pre, recordLength);
    // The set granted may be shorter than the setting says: its own length bounds the write.
    const int32_t setLength = static_cast<int32_t>(set->getRecordLength(0, 0));
    // The check above knew only the setting; this keeps the clipping below from giving zero or
    // fewer points.
    if (error == 0 && pre.start > setLength)
        error = kErrReference;
    if (error != 0) {
        SYS_logMsg("srWfmDoCurveSet_cFunc: curve set into reference %d refused (start %d, points %d, %d bytes, "
                   "record %d, set %d)\n",
                   r + 1, pre.start, pre.numPoints, pre.byteNr, recordLength, setLength);
        // Eight bytes a point: the reader's refusal (533) is the report.
        if (pre.byteNr != 8)
            reportError(error);
        dropCurveBlock(pre);
        return 1;
    }
    const int32_t levels = srWfmCurveLevelsPerDiv(pre.byteNr);
    // Clips the curve to the set: 5000 points from point 9001 of a 10000-point set leave 1000. The
    // announced count goes to the reader unclipped, so it still knows how much the client sends.
    const int32_t pointsToRead = std::min(pre.numPoints, setLength - pre.start + 1);

    // The curve first: a command without its block changes nothing (the header
    // does not depend on the points).
    const int32_t read = gpibReadCurveData(set, nullptr, pre.encoding, pre.binFmt, pre.byteOrder, pre.byteNr,
                                           pointsToRead, pre.numPoints, pre.start, nullptr);
    if (read != 0) {
        // A refusal of the reader (1) is reported by it.
        SYS_logMsg("srWfmDoCurveSet_cFunc: no curve taken for reference %d\n", r + 1);
        if (read < 0)
            reportError(kErrReference);
        return 1;
    }

    // Saved before the header setup, which overwrites these same array elements.
    const double oldScale = ref.vertScale ? ref.vertScale[r] : 0.0;
    const double oldPosition = ref.vertPosition ? ref.vertPosition[r] : 0.0;
    const double oldOffset = ref.vertOffset ? ref.vertOffset[r] : 0.0;
    srWfmSetupWfmHeaderForCurveSet(set, r, recordLength, levels, pre.start, ref, pre);

    // The user view follows the reference's new vertical settings.
    if (ref.vertScale && ref.vertPosition && ref.vertOffset) {
        const double newScale = ref.vertScale[r];
        const double newPosition = ref.vertPosition[r];
        double viewOffset = set->getExplicitDimensionUserViewOffset(0, 0);
        // The view scale follows the ratio of the scales, hence the test for an old scale of 0.
        // From 0.5 to 1.0, a view scale of 2.0 becomes 4.0, and a new position of 1 takes 0.25 off
        // the view offset.
        if (fuzzyDoubleCompare(newScale, oldScale) != 0 && oldScale != 0.0) {
            const double viewScale = set->getExplicitDimensionUserViewScale(0, 0) * newScale / oldScale;
            set->setExplicitDimensionUserViewScale(viewScale, 0, 0);
            if (newPosition != 0.0 && viewScale != 0.0)
                viewOffset -= newPosition / viewScale;
        }
        if (fuzzyDoubleCompare(newPosition, oldPosition) != 0)
            viewOffset += newPosition - oldPosition;
        if (fuzzyDoubleCompare(ref.vertOffset[r], oldOffset) != 0)
            viewOffset += ref.vertOffset[r] - oldOffset;
        set->setExplicitDimensionUserViewOffset(viewOffset, 0, 0);
    }

    // Set last, so a refused command leaves the write state as it was.
    writeState[r] = kWFMwriteDone;
    return 0;
}

namespace {

// The expected set of a checked preamble.
WfmFacade* buildExpectedSet(const WfmCurveInPreamble& pre, int32_t r, int32_t recordLength)
{
    auto* set = new WfmFacade(WFMDATA_VECTOR, 1);
    const ExpFormatType format = pre.byteNr == 4 ? EXPLICIT_FP32 : EXPLICIT_INT16;
    // Three codes at the ends of the 16-bit range are set aside for null, over-range and
    // under-range samples. A floating-point set gets none here.
    if (format == EXPLICIT_INT16) {
        set->setNValueINT16(-32768, 0, 0);
        set->setOverRangeINT16(32767, 0, 0);
        set->setUnderRangeINT16(-32767, 0, 0);
    }
    // The 16 guard points on each side that a curve file carries.
    set->setWaveformSizeAndOffsets(format, kCurveGuardPoints, static_cast<uint32_t>(recordLength),
                                   kCurveGuardPoints, 0, 0, 0, 0);
    // All pointers are null, so only the set's header is filled and no reference setting changes.
    const CurveSetRefSettings none;
    srWfmSetupWfmHeaderForCurveSet(set, r, recordLength, srWfmCurveLevelsPerDiv(pre.byteNr), pre.start, none,
                                   pre);
    set->setWfmSetSlotID(static_cast<WfmSlotIdType>(9 + r));
    return set;
}

}  // namespace

// Uses only the settings and reads no curve data. The output is nulled before the first check, so
// a refused preamble cannot leave an old pointer in it.
uint32_t srWfmBuildExpectedCrvSetHdr(WfmFacade** out, uint32_t destination, int32_t recordLength)
{
    SYS_ASSERT(out != nullptr);
    *out = nullptr;
    const int32_t r = refIndexOf(destination);
    SYS_ASSERT(r >= 0);
    recordLength = recordLengthOf(r, recordLength);
    WfmCurveInPreamble pre;
    srWfmReadCurveInPreamble(&pre);
    if (const uint32_t error = srWfmCheckCurveInPreamble(pre, recordLength))
        return error;
    *out = buildExpectedSet(pre, r, recordLength);
    return 0;
}

uint32_t srWfmCreateCurveReference(const char* path, uint32_t destination, int32_t recordLength)
{
    const int32_t r = refIndexOf(destination);
    SYS_ASSERT(r >= 0);
    recordLength = recordLengthOf(r, recordLength);
    WfmCurveInPreamble pre;
    srWfmReadCurveInPreamble(&pre);
    uint32_t error = srWfmCheckCurveInPreamble(pre, recordLength);
    // Tested after the preamble, so a bad preamble's error takes precedence over a null or empty
    // path.
    if (error == 0 && (path == nullptr || *path == '\0'))
        error = kErrFileNotFound;
    if (error != 0) {
        dropCurveBlock(pre);
        return error;
    }
    std::unique_ptr<WfmFacade> set(buildExpectedSet(pre, r, recordLength));
    // The curve buffer in memory, all null, before the received points go in.
    std::vector<uint8_t> storage(set->getEndOfCurveBufferOffsetInBytes(0, 0));
    // The set points into storage without owning it, so the vector has to outlive the curve read.
    // Both bounds are set before the null fill.
    set->setBegOfCurveStorage(storage.data(), 0, 0);
    set->setEndOfCurveStorage(storage.data() + storage.size(), 0, 0);
    set->initializeWaveformBufferToNull(0, 0);

    const int fd = vxfsOpen(path, O_RDWR | O_CREAT | O_TRUNC, 0666);
    void* buffer = nullptr;
    FILE* stream = fd < 0 ? nullptr : srfdopen(fd, "w+b", &buffer);
    if (stream == nullptr) {
        // The file was opened but no stream could be made on it: the descriptor is closed by hand
        // and the new file removed.
        if (fd >= 0) {
            vxfsClose(fd);
            vxfsRemove(path);
        }
        dropCurveBlock(pre);
        return kErrFileNotFound;
    }
    wfmStaticFileHdrInfo info;
    referenceWaveformHeader hdr;
    srWfmBuildFileInfoStruct(&info, set.get(), 8 + r);
    saveWfmBuildFileReferenceHdr(&hdr, set.get());
    bool ok = true;
    uint32_t checksum[2] = {};
    // The order of these writes is the layout of the file, and both parts go into the one running
    // checksum that the curve read continues.
    srCsumAdd(checksum, srWfmWriteRefFileInfoToDisk(&info, stream, &ok));
    srCsumAdd(checksum, srWfmWriteRefHdrInfoToDisk(&hdr, stream, &ok));
    // Clipped as in the memory route, but passed as the announced count too, because the reader
    // wants the two equal when it writes to a file.
    const int32_t pointsToRead = std::min(pre.numPoints, recordLength - pre.start + 1);
    // Starts as the reader's code for a failed file write, so a curve that was never attempted
    // counts as not written.
    int32_t read = -2;
    if (ok)
        read = gpibReadCurveData(set.get(), stream, pre.encoding, pre.binFmt, pre.byteOrder, pre.byteNr,
                                 pointsToRead, pointsToRead, pre.start, checksum);
    else
        dropCurveBlock(pre);
    ok = ok && read != -2;
    const uint64_t sum = srCsumValue(checksum);
    // The checksum goes out most significant byte first and is not itself summed.
    uint8_t raw[8];
    for (int i = 0; i < 8; ++i)
        raw[i] = static_cast<uint8_t>(sum >> (56 - 8 * i));
    ok = ok && std::fwrite(raw, 1, sizeof raw, stream) == sizeof raw;
    // The calls stand before ok in these two lines so that they run even after a failure; the
    // stream has to be closed in any case.
    ok = std::fflush(stream) == 0 && ok;
    ok = srfclose(stream, &buffer) == 0 && ok;
    // An incomplete file must not stay behind. If all file steps succeeded, the fault lies with
    // the curve and the reference error is returned; otherwise the media error is.
    if (!ok || read != 0) {
        vxfsRemove(path);
        return ok ? kErrReference : kErrMediaFull;
    }
    return 0;
}

SHELL_FUNC(srWfmCreateCurveReference);
