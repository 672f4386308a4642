/*
 * Moves a reference waveform's settings and samples between RefWfmHeader, caller-owned arrays
 * indexed by reference, and .wfm files. Saving goes through a WfmFacade: a set with its own curve
 * is written as it is, while bare points are first wrapped in a temporary set, and writeSet then
 * builds both file headers and writes the file. Reading checks the file's fields, turns them into
 * a RefWfmHeader and only then fills the caller's outputs, so a refused file leaves them as they
 * were. forEachField fixes the field order that binding, storing and loading share.
 */
#include "waveform/ref_wfm_header.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <type_traits>

#include "platform/sys_assert.h"
#include "vxfs.h"
#include "waveform/ref_wfm_file.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/sr_wfm_save_recall.h"
#include "diagnostics/error_reporter.h"
#include "waveform/wfm_facade.h"

namespace {

constexpr uint32_t WFMref1 = 0x004A0004u;
constexpr uint32_t WFMref4 = 0x004AC004u;
// Limits the size of file srWfmReadReferenceFile will load: 8 bytes for each of these points on
// top of the fixed blocks.
constexpr int32_t kMaxPoints = 16000000;

// Every header field in binding order: the header's member and the
// argument array it is bound to.
template <typename F>
void forEachField(F&& f)
{
    // The position in this list is the position in the argument array: acqType is taken from
    // args[first], acqVertScale from args[first + 22]. The arguments arrive as void*, so a line
    // moved or inserted here rebinds the later fields without a compile error unless the callers'
    // argument order changes with it.
    f(&RefWfmHeader::acqType, &RefHeaderArgs::acqType);
    f(&RefWfmHeader::baseType, &RefHeaderArgs::baseType);
    f(&RefWfmHeader::trevanishCount, &RefHeaderArgs::trevanishCount);
    f(&RefWfmHeader::impDimCnt, &RefHeaderArgs::impDimCnt);
    f(&RefWfmHeader::horzPosition, &RefHeaderArgs::horzPosition);
    f(&RefWfmHeader::horzTDiv, &RefHeaderArgs::horzTDiv);
    f(&RefWfmHeader::trigPositionDelay, &RefHeaderArgs::trigPositionDelay);
    f(&RefWfmHeader::horzScale, &RefHeaderArgs::horzScale);
    f(&RefWfmHeader::horzUnits, &RefHeaderArgs::horzUnits);
    f(&RefWfmHeader::expDimCnt, &RefHeaderArgs::expDimCnt);
    f(&RefWfmHeader::preCharge, &RefHeaderArgs::preCharge);
    f(&RefWfmHeader::postCharge, &RefHeaderArgs::postCharge);
    f(&RefWfmHeader::recordLength, &RefHeaderArgs::recordLength);
    f(&RefWfmHeader::horzOffset, &RefHeaderArgs::horzOffset);
    f(&RefWfmHeader::vertDataFormat, &RefHeaderArgs::vertDataFormat);
    f(&RefWfmHeader::vertOffset, &RefHeaderArgs::vertOffset);
    f(&RefWfmHeader::vertPosition, &RefHeaderArgs::vertPosition);
    f(&RefWfmHeader::vertScale, &RefHeaderArgs::vertScale);
    f(&RefWfmHeader::vertStorageType, &RefHeaderArgs::vertStorageType);
    f(&RefWfmHeader::vertUnits, &RefHeaderArgs::vertUnits);
    f(&RefWfmHeader::acqVertOffset, &RefHeaderArgs::acqVertOffset);
    f(&RefWfmHeader::acqVertPosition, &RefHeaderArgs::acqVertPosition);
    f(&RefWfmHeader::acqVertScale, &RefHeaderArgs::acqVertScale);
}

template <typename T>
void storeField(T& to, const T& from)
{
    to = from;
}
// Units are a char array in the header but a dbmsNString in the argument arrays, so the one-type
// template cannot match and this overload is chosen. The target is replaced by a fresh string
// before it is filled.
void storeField(dbmsNString& to, const char (&from)[kRefUnitsChars + 1])
{
    to = dbmsNString{};
    to.fillWith(from);
}

template <typename T>
void loadField(T& to, const T& from)
{
    to = from;
}
void loadField(char (&to)[kRefUnitsChars + 1], const dbmsNString& from)
{
    // The stored length is clamped before the copy: a negative numChars gives an empty text, and
    // one above kRefUnitsChars is cut there, which leaves room for the terminator in the extra
    // element.
    const size_t n = static_cast<size_t>(std::clamp<int32_t>(from.numChars, 0, kRefUnitsChars));
    std::memcpy(to, from.chars, n);
    to[n] = '\0';
}

}  // namespace

RefHeaderArgs RefHeaderArgs::fromArgs(void** args, int first)
{
    RefHeaderArgs out{};
    void** a = args + first;
    forEachField([&](auto, auto array) {
        // Each pointer is cast to the type of the member it lands in, so nothing verifies that the
        // caller's array really has that element type.
        out.*array = static_cast<std::remove_reference_t<decltype(out.*array)>>(*a++);
    });
    return out;
}

// Writes element ref of every bound array. Unlike RefExtraArgs::store there is no null test, so
// all 23 pointers must be bound first.
void RefHeaderArgs::store(int32_t ref, const RefWfmHeader& h) const
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    forEachField([&](auto field, auto array) { storeField((this->*array)[ref], h.*field); });
}

// Fills just the fields listed in forEachField; acqMode and the extra-dimension fields stay as
// RefWfmHeader initializes them.
RefWfmHeader RefHeaderArgs::load(int32_t ref) const
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    RefWfmHeader h;
    forEachField([&](auto field, auto array) { loadField(h.*field, (this->*array)[ref]); });
    return h;
}

RefExtraArgs RefExtraArgs::fromArgs(void** args, int first)
{
    RefExtraArgs out;
    void** a = args + first;
    out.acqMode = static_cast<uint32_t*>(a[0]);
    out.extraDimOffset = static_cast<double*>(a[1]);
    out.extraDimPosition = static_cast<float*>(a[2]);
    out.extraDimScale = static_cast<double*>(a[3]);
    out.extraDimUnits = static_cast<dbmsNString*>(a[4]);
    return out;
}

// Each array is optional, and a null pointer skips that setting.
void RefExtraArgs::store(int32_t ref, const RefWfmHeader& h) const
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    if (acqMode != nullptr)
        acqMode[ref] = h.acqMode;
    // A header without an extra dimension leaves the reference's earlier extra-dimension values in
    // place; acqMode has already been stored by then.
    if (!h.hasExtraDim)
        return;
    if (extraDimOffset != nullptr)
        extraDimOffset[ref] = h.extraDimOffset;
    if (extraDimPosition != nullptr)
        extraDimPosition[ref] = h.extraDimPosition;
    if (extraDimScale != nullptr)
        extraDimScale[ref] = h.extraDimScale;
    if (extraDimUnits != nullptr)
        storeField(extraDimUnits[ref], h.extraDimUnits);
}

// Describes a plain one-record time waveform: 500 INT16 points at 1e-05 s each, 5 ms in all, with
// 0.1 V as vertical scale.
RefWfmHeader srWfmPlaceholderHeader()
{
    RefWfmHeader h;
    h.acqType = 0x006C0004u;           // ACQrt
    h.baseType = 0x00AF0004u;          // BASEtime
    h.trevanishCount = 1;
    h.impDimCnt = 0;
    h.horzPosition = 50.0;
    h.horzTDiv = 0.0025;
    h.trigPositionDelay = 50.0;
    h.horzScale = 1e-05;
    std::strcpy(h.horzUnits, "s");
    h.expDimCnt = 1;
    h.preCharge = 16;
    h.postCharge = 16;
    h.recordLength = 500;
    h.horzOffset = 0.0;
    h.vertDataFormat = 0x00754004u;    // WFMexplicitInt16
    h.vertOffset = 0.0;
    h.vertPosition = 0.0;
    h.vertScale = 0.1;
    h.vertStorageType = 0x00764004u;   // WFMexplicitSample
    std::strcpy(h.vertUnits, "V");
    h.acqVertOffset = 0.0f;
    h.acqVertPosition = 0.0f;
    h.acqVertScale = 0.1f;
    return h;
}

namespace {

constexpr uint32_t ACQet = 0x006B0004u;
constexpr uint32_t ACQroll = 0x006B8004u;
constexpr uint32_t BASEtime = 0x00AF0004u;
constexpr uint32_t kBaseStep = 0x4000u;
constexpr uint32_t WFMexplicitMinMax = 0x0075C004u;
// Channels, math and references, by zero-based save index.
constexpr uint32_t kSourceCodes[12] = {0x00448004, 0x0044C004, 0x00450004, 0x00454004, 0x00484004, 0x00488004,
                                       0x0048C004, 0x006AC004, 0x004A0004, 0x004A4004, 0x004A8004, 0x004AC004};

// A one-record INT16 vector set over points that a reference header describes.
std::unique_ptr<WfmFacade> setOfHeader(const RefWfmHeader& h, std::vector<int16_t>& points)
{
    auto set = std::make_unique<WfmFacade>(WFMDATA_VECTOR, 1);
    const auto count = static_cast<uint32_t>(points.size());
    // Size and format come from points and the fixed INT16 choice; the header's recordLength,
    // vertDataFormat, preCharge and postCharge are not consulted.
    set->setWaveformSizeAndOffsets(EXPLICIT_INT16, 0, count, 0, 0, 0, 0, 0);
    // The set is given pointers into points, the end being one past the last sample, so the vector
    // must outlive the set and must not be resized meanwhile.
    set->setBegOfCurveStorage(points.data(), 0, 0);
    set->setEndOfCurveStorage(points.data() + points.size(), 0, 0);
    set->setAccumulatedWfmCnt(1, 0);
    // One vertical scale unit spans 6400 counts: a vertScale of 0.1 gives 0.000015625 per count.
    const double scale = h.vertScale / 6400.0;
    set->setExplicitDimensionScale(scale, 0, 0);
    set->setExplicitDimensionReferencePoint(h.vertOffset, 0, 0);
    // The offset is turned into scale units before it is taken from the position: position 1,
    // offset 0.2 and scale 0.1 give 1 - 2 = -1. A zero scale gives 0 instead of a division by
    // zero.
    set->setExplicitDimensionUserViewOffset(h.vertScale != 0.0 ? h.vertPosition - h.vertOffset / h.vertScale : 0.0,
                                           0, 0);
    set->setExplicitDimensionUnits(h.vertUnits, 0, 0);
    set->setExplicitDimensionStorageType(h.vertStorageType == WFMexplicitMinMax ? EXPLICIT_MIN_MAX : EXPLICIT_SAMPLE,
                                         0, 0);
    set->setImplicitDimensionScale(h.horzScale, 0, 0);
    set->setImplicitDimensionOffset(h.horzOffset, 0, 0);
    set->setImplicitDimensionUserViewScale(h.horzTDiv, 0, 0);
    set->setTriggerDelay(h.trigPositionDelay, 0, 0);
    set->setImplicitDimensionUnits(h.horzUnits, 0, 0);
    // Base codes lie 0x4000 apart, so 0x00AF4004 gives 1. A code below BASEtime is caught before
    // the unsigned subtraction could wrap, and a result of 3 or more falls back to 0.
    const uint32_t base = h.baseType >= BASEtime ? (h.baseType - BASEtime) / kBaseStep : 0;
    set->setBaseType(static_cast<BaseType>(base < 3 ? base : 0), 0, 0);
    // Any acquisition type other than roll or ET, the placeholder's ACQrt included, becomes
    // SWEEP_SAMPLE.
    set->setSweepMode(h.acqType == ACQroll ? SWEEP_ROLL : h.acqType == ACQet ? SWEEP_ET : SWEEP_SAMPLE, 0, 0);
    return set;
}

// Whether a set lays out real samples the file writer can take.
bool holdsLaidOutCurve(const WfmFacade* set)
{
    // The waveform count is tested first because the later calls ask about waveform 0.
    if (set->getNumberOfWaveformsInSet() == 0 || set->getWaveformDataType(0) != WFMDATA_VECTOR ||
        set->getExplicitDimensionCount(0) == 0 || set->getCurveBufferStartPtr() == nullptr)
        return false;
    const uint64_t storage = static_cast<const char*>(set->getCurveBufferEndPtr()) -
                             static_cast<const char*>(set->getCurveBufferStartPtr());
    // The curve's last offset must lie within the storage, and the format must have a known sample
    // width, since srWfmBuildFileInfoStruct requires a valid curve format.
    return set->getPostChargeStopOffsetInBytes(0, 0) <= storage &&
           WfmFacade::bytesPerSample(set->getExplicitDimensionFormat(0, 0)) != 0;
}

int32_t writeSet(const WfmFacade* set, const char* path, uint32_t source)
{
    // A source that is not in the table keeps index 0, the first channel; reference 1 (0x004A0004)
    // gives 8.
    uint32_t index = 0;
    for (uint32_t k = 0; k < 12; ++k)
        if (kSourceCodes[k] == source)
            index = k;
    wfmStaticFileHdrInfo info;
    srWfmBuildFileInfoStruct(&info, set, static_cast<int32_t>(index));
    referenceWaveformHeader hdr{};
    saveWfmBuildFileReferenceHdr(&hdr, set);
    // The writer returns the checksum, with 0 meaning failure. A written file cannot sum to 0,
    // because its flag and version bytes are already nonzero.
    return srWfmSaveWaveformInBinaryFormat(&info, &hdr, set, path) != 0 ? 0 : -1;
}

}  // namespace

int32_t srWfmWriteReferenceFile(const char* path, const RefWfmFileInfo& info, const RefWfmHeader& header,
                                const int16_t* points, int32_t count)
{
    // The set needs writable storage, hence the copy. It is declared before the set so that it is
    // destroyed after it. A negative count is taken as 0, which also permits a null points.
    std::vector<int16_t> copy(points, points + std::max(count, 0));
    const std::unique_ptr<WfmFacade> set = setOfHeader(header, copy);
    return writeSet(set.get(), path, info.source);
}

// Reads the settings alone: the curve and the checksum are not looked at. *header is assigned only
// after every step has succeeded.
int32_t srWfmRecallReferenceHeader(RefWfmHeader* header, FILE* file)
{
    if (std::fseek(file, 0, SEEK_SET) != 0 || srWfmCheckFileVersion(file) != 1)
        return -1;
    wfmStaticFileHdrInfo info;
    referenceWaveformHeader hdr{};
    bool ok = true;
    srWfmRecallFileHdrInfo(&info, file, &ok);
    // This resolves to the overload that takes a referenceWaveformHeader, not to this function. It
    // continues from where the information block ended, so it runs only if that read succeeded.
    if (ok)
        srWfmRecallReferenceHeader(&hdr, file, &ok);
    RefWfmHeader out;
    if (!ok || srWfmRefHeaderFromFileFields(info, hdr, &out, 1) != 0)
        return -1;
    *header = out;
    return 0;
}

// Returns 0, or -1 with info, header and points untouched. Each of the three may be null when the
// caller does not want it.
int32_t srWfmReadReferenceFile(const char* path, RefWfmFileInfo* info, RefWfmHeader* header,
                               std::vector<int16_t>* points)
{
    const long size = vxfsFileSize(path);
    constexpr long kFixed = static_cast<long>(kWfmFileInfoBytes + kWfmRefHeaderBytes + kWfmChecksumBytes);
    // The size is bounded before the buffer is allocated: at least 78 + 742 + 8 = 828 bytes and at
    // most 128,000,828.
    if (size < kFixed || size > kFixed + 8L * kMaxPoints)
        return -1;
    FILE* file = vxfsFopen(path, "rb");
    if (file == nullptr)
        return -1;
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    wfmStaticFileHdrInfo fileInfo;
    referenceWaveformHeader hdr{};
    bool ok = read && srWfmCheckFileVersion(file) == 1;
    if (ok) {
        std::fseek(file, 0, SEEK_SET);
        srWfmRecallFileHdrInfo(&fileInfo, file, &ok);
        ok = ok && srWfmCheckFileLayout(fileInfo, size) == 0;
        if (ok)
            srWfmRecallReferenceHeader(&hdr, file, &ok);
    }
    std::fclose(file);
    RefWfmHeader out;
    if (!ok || srWfmCheckCurveBytes(fileInfo, hdr, size) != 0 || srWfmRefHeaderFromFileFields(fileInfo, hdr, &out, 1) != 0)
        return -1;
    uint64_t sum = 0;
    // The sum covers everything except the last 8 bytes, which hold the checksum itself.
    for (size_t i = 0; i + 8 < bytes.size(); ++i)
        sum += bytes[i];
    uint64_t stored = 0;
    const bool little = fileInfo.byteOrder == kWfmFlagLittleEndian;
    // Bytes are shifted in from the most significant down, so a little-endian file is read from
    // its last byte backwards. A sum of 0x1234 ends in 12 34 in a big-endian file and begins with
    // 34 12 in a little-endian one.
    for (size_t i = 0; i < 8; ++i)
        stored = stored << 8 | bytes[bytes.size() - 8 + (little ? 7 - i : i)];
    if (stored != sum)
        return -1;
    if (points != nullptr) {
        // The record's own points: from the data start to the post-charge start,
        // 16-bit samples only.
        if (hdr.exp[0].format != EXPLICIT_INT16)
            return -1;
        // Curve offsets count from the same origin as preChargeStart, while the saved block begins
        // at preChargeStart, so that is subtracted. With a curve at 820 and offsets 0, 32 and 1032
        // for pre-charge, data and post-charge start, the points occupy bytes 852 to 1852, which
        // is 500 samples.
        const uint64_t first = fileInfo.curveBufferOffset + hdr.dataStart - hdr.preChargeStart;
        const uint64_t last = fileInfo.curveBufferOffset + hdr.postChargeStart - hdr.preChargeStart;
        if (last > bytes.size() - 8 || first > last)
            return -1;
        points->resize(static_cast<size_t>((last - first) / 2));
        for (size_t k = 0; k < points->size(); ++k) {
            const uint8_t* p = bytes.data() + first + 2 * k;
            (*points)[k] = static_cast<int16_t>(little ? p[1] << 8 | p[0] : p[0] << 8 | p[1]);
        }
    }
    if (info != nullptr) {
        *info = RefWfmFileInfo{};
        // The other members, source among them, keep their defaults, as the caller already knows
        // which file it asked for.
        info->points = out.recordLength;
    }
    if (header != nullptr)
        *header = out;
    return 0;
}

// Returns 0, or 1 with neither the settings nor the time stamp changed.
int32_t saveRecallWfmSetDbParamsFromFile(const RefHeaderArgs& out, uint32_t* timeStamp, uint32_t source,
                                         const char* path, const RefExtraArgs* extra)
{
    SYS_ASSERT(source >= WFMref1 && source <= WFMref4);
    RefWfmHeader header;
    // A recalled file is outside input: refused (with its error) unless every
    // value fits the reference's settings.
    if (const uint32_t error = srWfmRefHeaderFromWfmFile(path, &header)) {
        if (ErrorReporterPtr != nullptr)
            ErrorReporterPtr->addError(error);
        return 1;
    }
    // Reference codes are 0x4000 apart: 0x004A8004 is 0x8000 above WFMref1 and gives index 2.
    const auto ref = static_cast<int32_t>((source - WFMref1) / (0x004A4004u - WFMref1));
    out.store(ref, header);
    if (extra != nullptr)
        extra->store(ref, header);
    // A non-null timeStamp must point to at least four 32-bit words.
    if (timeStamp != nullptr)
        std::memset(timeStamp, 0, 4 * sizeof(uint32_t));
    return 0;
}

void saveRecallWfmSetDbParamsFromWfmHeader(const WfmFacade* waveform, const RefHeaderArgs& out, int32_t ref)
{
    SYS_ASSERT(waveform != nullptr);
    // A set with its own samples gives the settings its file will give when recalled.
    if (holdsLaidOutCurve(waveform)) {
        wfmStaticFileHdrInfo info;
        srWfmBuildFileInfoStruct(&info, waveform, 0);
        referenceWaveformHeader hdr{};
        saveWfmBuildFileReferenceHdr(&hdr, waveform);
        RefWfmHeader header;
        if (srWfmRefHeaderFromFileFields(info, hdr, &header, 1) == 0) {
            out.store(ref, header);
            return;
        }
    }
    out.store(ref, waveform->getSrHeader());
}

// A laid-out curve is written whole; firstPoint and lastPoint select only from the set's stored
// points. Returns 0 on success and -1 on failure or a null waveform.
int32_t saveWaveformToDisk(const WfmFacade* waveform, const char* path, uint32_t source, uint32_t /*format*/,
                           int32_t firstPoint, int32_t lastPoint)
{
    if (waveform == nullptr)
        return -1;
    if (holdsLaidOutCurve(waveform))
        return writeSet(waveform, path, source);
    const std::vector<int16_t>& all = waveform->getSrPoints();
    const int32_t total = static_cast<int32_t>(all.size());
    // The range is 1-based and inclusive. Of 500 points, 101 to 200 gives 100 points from element
    // 100, and 0 to 1000 is cut to 1 to 500. A last point before the first, or an empty set, gives
    // a count of 0.
    const int32_t first = std::clamp(firstPoint, 1, std::max(total, 1));
    const int32_t last = std::clamp(lastPoint, first - 1, total);
    const int32_t count = std::max(last - first + 1, 0);
    RefWfmHeader header = waveform->getSrHeader();
    // The header must give the length of the selected part, not that of the whole record.
    header.recordLength = count;
    RefWfmFileInfo info;
    info.source = source;
    info.points = count;
    return srWfmWriteReferenceFile(path, info, header, count > 0 ? all.data() + first - 1 : nullptr, count);
}
