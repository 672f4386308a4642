/*
 * Translates between a waveform set in memory and the binary reference file: an information block,
 * a reference header, records for the extra frames, the curve bytes and a checksum. Field tables
 * fix the order and width of what is stored, and the same tables drive writing and reading. Saving
 * builds the two blocks from the set first and then writes them with the set's curves. Recalling
 * checks the layout, creates a set from the header and then adds the extra frames, which need that
 * set. Files are written big-endian; the flag in the first two bytes tells a reader which order to
 * expect.
 */
#include "waveform/ref_wfm_format.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "diagnostics/error_reporter.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_access.h"
#include "waveform/wfm_facade.h"

#include <fcntl.h>

namespace {

constexpr uint32_t kErrMediaFull = 44;
constexpr uint32_t kErrFileNotFound = 49;

constexpr uint32_t zoomMgr_horzScale = 0x00E940F4;
constexpr uint32_t zoomMgr_horzPos = 0x006500DC;
constexpr uint32_t zoomMgr_vertPos = 0x00BAC0E0;
constexpr uint32_t zoomMgr_vertScale = 0x00EA40F8;
constexpr uint32_t wfmMgr_wfmLabels = 0x00E8C068;

constexpr char kVersion[8] = {':', 'W', 'F', 'M', '#', '0', '0', '1'};
constexpr bool kHostLittleEndian = std::endian::native == std::endian::little;

void reportError(uint32_t id)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(id);
}

// One field of a record: where it lies in the record, its width, and whether it
// is a text (moved byte by byte, never swapped).
struct Field {
    // Offset in the memory record, not in the file. The file position follows from the order of
    // the table, so struct padding does not reach the file.
    size_t at;
    uint32_t size;
    bool text;
};

// The width is taken from the member's declared type, so changing a type changes the file format.
// The byte-total assertions catch a changed sum but not two fields that trade places.
#define NUM(rec, m) Field{offsetof(rec, m), static_cast<uint32_t>(sizeof(rec::m)), false}
#define TXT(rec, m) Field{offsetof(rec, m), static_cast<uint32_t>(sizeof(rec::m)), true}

// Sums the stored widths without padding, so the result is the size in the file and can be smaller
// than sizeof the record.
uint32_t bytesOf(const std::vector<Field>& fields)
{
    uint32_t n = 0;
    for (const Field& f : fields)
        n += f.size;
    return n;
}

const std::vector<Field>& infoFields()
{
    using R = wfmStaticFileHdrInfo;
    // File order: each zoom scale comes before its position.
    static const std::vector<Field> fields{
        NUM(R, byteOrder), TXT(R, version), NUM(R, numDigitsInByteCount), NUM(R, byteCount),
        NUM(R, bytesPerPoint), NUM(R, curveBufferOffset), NUM(R, zoomHorzScale), NUM(R, zoomHorzPosition),
        NUM(R, zoomVertScale), NUM(R, zoomVertPosition), TXT(R, label), NUM(R, numExtraFrames),
        NUM(R, refHeaderSize)};
    // Together the fields take 78 bytes, with the label at offset 40. The layout check and the
    // byte count depend on that total.
    SYS_ASSERT(bytesOf(fields) == kWfmFileInfoBytes);
    return fields;
}

// Appends the fields of one explicit dimension, with their offsets shifted by base so they count
// from the start of the whole header. The order of this list is the file order; moving an entry
// makes existing files unreadable.
void addExplicit(std::vector<Field>& f, size_t base)
{
    using D = RefWfmExplicitDim;
    for (Field x : {NUM(D, scale), NUM(D, offset), NUM(D, size), TXT(D, units), NUM(D, minExtent),
                    NUM(D, maxExtent), NUM(D, resolution), NUM(D, referencePoint), NUM(D, format),
                    NUM(D, storageType), NUM(D, nValue), NUM(D, overRange), NUM(D, underRange),
                    NUM(D, highRange), NUM(D, lowRange), NUM(D, userViewScale), TXT(D, userViewUnits),
                    NUM(D, userViewOffset), NUM(D, userViewPointDensity), NUM(D, horizontalReference),
                    NUM(D, triggerDelay)})
        f.push_back({base + x.at, x.size, x.text});
}

// Works like addExplicit but with 15 fields instead of 21: an implicit dimension has a data
// spacing, and no format, storage type or range values.
void addImplicit(std::vector<Field>& f, size_t base)
{
    using D = RefWfmImplicitDim;
    for (Field x : {NUM(D, scale), NUM(D, offset), NUM(D, size), TXT(D, units), NUM(D, minExtent),
                    NUM(D, maxExtent), NUM(D, resolution), NUM(D, referencePoint), NUM(D, dataSpacing),
                    NUM(D, userViewScale), TXT(D, userViewUnits), NUM(D, userViewOffset),
                    NUM(D, userViewPointDensity), NUM(D, horizontalReference), NUM(D, triggerDelay)})
        f.push_back({base + x.at, x.size, x.text});
}

const std::vector<Field>& headerFields()
{
    using R = referenceWaveformHeader;
    // The lambda runs on the first call, so the table is built and its assertion checked once.
    static const std::vector<Field> fields = [] {
        std::vector<Field> f{NUM(R, setType), NUM(R, numberOfWaveforms), NUM(R, acquisitionCounter),
                             NUM(R, transactionStamp), NUM(R, slotId), NUM(R, staticFlag),
                             NUM(R, updateSpecCount), NUM(R, implicitDimCount), NUM(R, explicitDimCount),
                             NUM(R, dataType), NUM(R, generalPurposeCounter), NUM(R, accumulatedCount),
                             NUM(R, targetAccumulationCount), NUM(R, explicitDimCount2),
                             NUM(R, numberOfFrames), NUM(R, numberOfAcquiredFrames),
                             NUM(R, pixMapDisplayFormat), NUM(R, pixMapMaxValue)};
        // The file holds both explicit dimensions first and then both implicit ones; the second of
        // each pair starts one struct size further on.
        addExplicit(f, offsetof(R, exp));
        addExplicit(f, offsetof(R, exp) + sizeof(RefWfmExplicitDim));
        addImplicit(f, offsetof(R, imp));
        addImplicit(f, offsetof(R, imp) + sizeof(RefWfmImplicitDim));
        for (size_t b = 0; b < 2; ++b) {
            const size_t base = offsetof(R, base) + b * sizeof(RefWfmBase);
            f.push_back({base + offsetof(RefWfmBase, realPointSpacing), 4, false});
            f.push_back({base + offsetof(RefWfmBase, sweepMode), 4, false});
            f.push_back({base + offsetof(RefWfmBase, baseType), 4, false});
        }
        for (Field x : {NUM(R, realPointOffset), NUM(R, ttOffset), NUM(R, fractionalSeconds), NUM(R, gmtSeconds),
                        NUM(R, curveState), NUM(R, curveCheckSumType), NUM(R, curveCheckSumValue),
                        NUM(R, preChargeStart), NUM(R, dataStart), NUM(R, postChargeStart),
                        NUM(R, postChargeStop), NUM(R, endOfCurveBuffer)})
            f.push_back(x);
        // The count is 18 leading fields, 2 x 21 explicit, 2 x 15 implicit, 2 x 3 base and 12
        // trailing ones, 108 together. A forgotten or doubled entry fails here before it can shift
        // the rest of a file.
        SYS_ASSERT(f.size() == 108 && bytesOf(f) == kWfmRefHeaderBytes);
        return f;
    }();
    return fields;
}

#undef NUM
#undef TXT

// Writes the fields of a record big-endian; sets *ok false on a short write.
uint64_t writeFields(const void* record, const std::vector<Field>& fields, FILE* stream, bool* ok)
{
    uint32_t sum[2] = {};
    const auto* base = static_cast<const uint8_t*>(record);
    for (const Field& f : fields) {
        // Holds the widest field, the 32-byte label; a wider field would need a larger buffer.
        // Swapping in this copy leaves the caller's record unchanged.
        uint8_t bytes[32];
        std::memcpy(bytes, base + f.at, f.size);
        // On a little-endian host 258 lies in memory as 02 01 00 00 and goes out as 00 00 01 02.
        // Texts keep their byte order.
        if (!f.text && kHostLittleEndian)
            std::reverse(bytes, bytes + f.size);
        // A short write clears the flag and the loop goes on, so the caller must look at *ok and
        // not at the returned sum. The flag is not set to true here, which lets one flag collect
        // the failures of several calls.
        if (fwriteCsumByte(bytes, 1, f.size, stream, sum, 0) != f.size && ok != nullptr)
            *ok = false;
    }
    return srCsumValue(sum);
}

// Reads the fields of a record whose numbers are little-endian or not.
uint64_t readFields(void* record, const std::vector<Field>& fields, FILE* stream, bool fileLittleEndian,
                    bool* ok)
{
    uint32_t sum[2] = {};
    // Swapping depends on whether the file and the host differ, so files of either order can be
    // read on either kind of host.
    const int swap = fileLittleEndian != kHostLittleEndian ? 1 : 0;
    auto* base = static_cast<uint8_t*>(record);
    for (const Field& f : fields) {
        // A text is read as single bytes, while a number is read as one item of its full width so
        // that a swap turns the whole number around.
        const bool whole = f.text ? freadCsumByte(base + f.at, 1, f.size, stream, sum, 0) == f.size
                                  : freadCsumByte(base + f.at, f.size, 1, stream, sum, swap) == 1;
        // Unlike writeFields, this needs a non-null ok that starts out true. After a failure the
        // record may be partly filled, which is why the recall functions read into scratch copies.
        if (!whole)
            *ok = false;
    }
    return srCsumValue(sum);
}

void toBigEndianSamples(uint8_t* bytes, size_t count, uint32_t width)
{
    // Single-byte samples have no order to change, and on a big-endian host the bytes already
    // stand as the file wants them.
    if (!kHostLittleEndian || width < 2)
        return;
    for (size_t i = 0; i + width <= count; i += width)
        std::reverse(bytes + i, bytes + i + width);
}

// Reads the flag and tells the numbers' order; false for any flag but the two.
bool readFlag(FILE* stream, bool* fileLittleEndian)
{
    // Both flag bytes are equal, so they read the same in either order and can be tested before
    // the order is known. Afterwards the stream stands behind the flag, and callers must seek
    // before reading a block.
    uint8_t flag[2];
    if (std::fseek(stream, 0, SEEK_SET) != 0 || std::fread(flag, 1, 2, stream) != 2)
        return false;
    if (flag[0] == 0xF0 && flag[1] == 0xF0)
        *fileLittleEndian = false;
    else if (flag[0] == 0x0F && flag[1] == 0x0F)
        *fileLittleEndian = true;
    else
        return false;
    return true;
}

void copyText(char* out, size_t outSize, const char* in)
{
    // Clearing the whole field first keeps leftover bytes out of the file and its checksum. The
    // last byte stays zero, so a 20-byte units field keeps at most 19 characters.
    std::memset(out, 0, outSize);
    std::strncpy(out, in, outSize - 1);
}

bool isPixMapType(uint32_t dataType) { return dataType == WFMDATA_PIXMAP || dataType == WFMDATA_ZIZIR; }

uint32_t extraFrames(const WfmFacade* set)
{
    if (set->getWaveformSetType() != WFMSET_TREVANISH)
        return 0;
    // Frame 0 is described by the reference header itself, so 4 acquired frames give 3 extra ones,
    // and both 0 and 1 give none.
    const uint32_t acquired = set->getNumberOfAcquiredTrevanishs(0);
    return acquired > 0 ? acquired - 1 : 0;
}

}  // namespace

uint32_t srWfmNumBytesInFileInfoStruct() { return kWfmFileInfoBytes; }
uint32_t srWfmGetSizeOfReferenceHeaderInBytes() { return kWfmRefHeaderBytes; }

// Fills in the sizes and offsets that srWfmCheckFileLayout later tests, then the zoom settings and
// label. Byte order and version keep what the struct's initialiser gives, since nothing below
// assigns them.
wfmStaticFileHdrInfo* srWfmBuildFileInfoStruct(wfmStaticFileHdrInfo* info, const WfmFacade* set, int32_t saveIndex)
{
    *info = wfmStaticFileHdrInfo{};
    const uint32_t n = extraFrames(set);
    // A segmented set writes frames 0..N only: the count covers just those, so it
    // stays true when fewer frames were acquired than the set holds.
    uint32_t curveBytes = 0;
    // This must count the same bytes that srWfmSaveWaveformInBinaryFormat writes: whole frame
    // buffers from byte 0 for a segmented set, otherwise the stretch from the pre-charge start to
    // the post-charge stop.
    if (set->getWaveformSetType() == WFMSET_TREVANISH) {
        for (uint32_t f = 0; f <= n; ++f)
            curveBytes += set->getEndOfCurveBufferOffsetInBytes(f, 0);
    } else {
        curveBytes = wfmGetPostChargeStopOffsetInBytes(set) - wfmGetCurvePreChargeOffsetInBytes(set);
    }
    // Counts the bytes behind the byteCount field itself. That field ends at byte 15, so 63 of the
    // 78 information bytes remain; 54 is the size of one extra frame's two records.
    info->byteCount = kWfmRefHeaderBytes + 63 + 54 * n + curveBytes + kWfmChecksumBytes;
    uint8_t digits = 1;
    // Counts decimal digits: 1234 leaves 123, 12 and 1 in turn, which gives 4. A count of 0 would
    // still give 1.
    for (uint32_t v = info->byteCount / 10; v != 0; v /= 10)
        ++digits;
    info->numDigitsInByteCount = digits;
    const ExpFormatType format = set->getExplicitDimensionFormat(0, 0);
    if (format == EXPLICIT_INVALID_FORMAT)
        SYS_logMsg("ERROR: EXPLICIT_INVALID_FORMAT \n\t\t\t\treceived in srWfmBuildFileInfoStruct.\n");
    // The sample width below is derived from the format, so a format outside the numeric range
    // stops here.
    SYS_ASSERT(format >= EXPLICIT_INT16 && format <= EXPLICIT_FP64);
    info->bytesPerPoint = static_cast<uint8_t>(WfmFacade::bytesPerSample(format));
    // The curve begins behind the extra frames' records. With n = 2 that is 108 bytes past the
    // reference header.
    info->curveBufferOffset = kWfmFileInfoBytes + kWfmRefHeaderBytes + 54 * n;
    info->numExtraFrames = n;
    info->refHeaderSize = kWfmRefHeaderBytes;
    // Without a database the zoom settings and the label keep their initial values, and the file
    // can still be written.
    if (dbDirty != nullptr) {
        // The saved waveform's index selects the vertical zoom and the label; the horizontal zoom
        // is read from element 0 whichever waveform is saved.
        const auto elem = static_cast<uint32_t>(saveIndex);
        info->zoomHorzScale = dbDirty->getLongAt(zoomMgr_horzScale, 0, dbErrorSilent, 0);
        info->zoomHorzPosition = dbDirty->getFloatAt(zoomMgr_horzPos, 0, dbErrorSilent, 0.0f);
        info->zoomVertPosition = dbDirty->getDoubleAt(zoomMgr_vertPos, elem, dbErrorSilent, 0.0);
        info->zoomVertScale = dbDirty->getFloatAt(zoomMgr_vertScale, elem, dbErrorSilent, 0.0f);
        char label[64] = {};
        dbDirty->getStringAt(wfmMgr_wfmLabels, elem, label, sizeof label, dbErrorSilent, "");
        // A label of 32 or more characters fills the field and leaves no terminator, so readers
        // must limit themselves to the field's size.
        std::memcpy(info->label, label, std::min(std::strlen(label), sizeof info->label));
    }
    return info;
}

// Copies the description of frame 0 and its dimensions out of the set, derives a user view where
// none exists, and rebases the curve offsets to what the file will hold. The caller owns hdr and
// gets the same pointer back.
referenceWaveformHeader* saveWfmBuildFileReferenceHdr(referenceWaveformHeader* hdr, const WfmFacade* set)
{
    // Parts that are not filled below, such as the second implicit dimension of a vector waveform,
    // are stored as zeros.
    std::memset(hdr, 0, sizeof *hdr);
    const bool trevanish = set->getWaveformSetType() == WFMSET_TREVANISH;
    const uint32_t dataType = static_cast<uint32_t>(set->getWaveformDataType(0));
    const bool pixMap = isPixMapType(dataType);
    hdr->setType = static_cast<uint32_t>(set->getWaveformSetType());
    hdr->numberOfWaveforms = set->getNumberOfWaveformsInSet();
    hdr->acquisitionCounter = set->getAcquisitionCounter();
    hdr->transactionStamp = set->getTransactionStamp();
    hdr->slotId = static_cast<uint32_t>(set->getWfmSetSlotID());
    hdr->staticFlag = set->isWfmSetStatic();
    // Keeps the low 16 bits, so a count of 65537 would be stored as 1.
    hdr->updateSpecCount = set->getWfmUpdateSpecCnt(0) & 0xFFFFu;
    hdr->implicitDimCount = set->getImplicitDimensionCnt(0);
    hdr->explicitDimCount = set->getExplicitDimensionCount(0);
    hdr->dataType = dataType;
    hdr->generalPurposeCounter = set->getGeneralPurposeCounter(0);
    hdr->accumulatedCount = set->getAccumulatedWfmCnt(0);
    hdr->targetAccumulationCount = set->getTargetAccumulationCnt(0);
    hdr->explicitDimCount2 = set->getExplicitDimensionCount(0);
    // Both frame counts take the acquired number, not the number the set has room for, and stay 0
    // for data other than vectors.
    const uint32_t frames = dataType == WFMDATA_VECTOR ? set->getNumberOfAcquiredTrevanishs(0) : 0;
    hdr->numberOfFrames = frames;
    hdr->numberOfAcquiredFrames = frames;
    if (pixMap) {
        hdr->pixMapDisplayFormat = static_cast<uint32_t>(set->getPixMapDisplayFormat(0));
        hdr->pixMapMaxValue = set->getPixMapMaxValue(0);
    }

    char text[64];
    RefWfmExplicitDim& e = hdr->exp[0];
    e.scale = set->getExplicitDimensionScale(0, 0);
    e.offset = set->getExplicitDimensionOffset(0, 0);
    e.size = set->getExplicitDimensionSize(0, 0);
    // Starts from an empty string, so the text of an earlier call cannot show up if the getter
    // writes nothing.
    text[0] = 0;
    set->getExplicitDimensionUnits(text, 0, 0);
    copyText(e.units, sizeof e.units, text);
    e.minExtent = set->wfmExplicitDimensionMinExtentGet(0, 0);
    e.maxExtent = set->wfmExplicitDimensionMaxExtentGet(0, 0);
    e.resolution = set->getExplicitDimensionResolution(0, 0);
    e.referencePoint = set->getExplicitDimensionReferencePoint(0, 0);
    e.format = static_cast<uint32_t>(set->getExplicitDimensionFormat(0, 0));
    e.storageType = static_cast<uint32_t>(set->getExplicitDimensionStorageType(0, 0));
    e.nValue = set->getNValueINT32(0, 0);
    e.overRange = set->getOverRangeINT32(0, 0);
    e.underRange = set->getUnderRangeINT32(0, 0);
    e.highRange = set->getHighRangeINT32(0, 0);
    e.lowRange = set->getLowRangeINT32(0, 0);
    e.userViewScale = set->getExplicitDimensionUserViewScale(0, 0);
    text[0] = 0;
    set->getExplicitDimensionUserViewUnits(text, 0, 0);
    copyText(e.userViewUnits, sizeof e.userViewUnits, text);
    e.userViewOffset = set->getExplicitDimensionUserViewOffset(0, 0);
    e.userViewPointDensity = set->getExplicitDimensionUserViewPointDensity(0, 0);
    e.horizontalReference = set->getHorizontalReference(0, 0);
    e.triggerDelay = set->getTriggerDelay(0, 0);
    // The second explicit dimension is a placeholder: no format, no storage.
    hdr->exp[1].format = EXPLICIT_INVALID_FORMAT;
    // The recall path tests the enumerations of exp[0] and not of this entry, so the placeholder
    // values do not make a file unreadable.
    hdr->exp[1].storageType = 6;

    // A pixel map has two implicit dimensions and a vector one; the loop in
    // srWfmCreateExpectedHdrFromFile uses the same bound.
    for (unsigned short d = 0; d < (pixMap ? 2 : 1); ++d) {
        RefWfmImplicitDim& m = hdr->imp[d];
        m.scale = set->getImplicitDimensionScale(d, 0);
        m.offset = set->getImplicitDimensionOffset(d, 0);
        m.size = set->getImplicitDimensionSize(d, 0);
        text[0] = 0;
        set->getImplicitDimensionUnits(text, d, 0);
        copyText(m.units, sizeof m.units, text);
        m.minExtent = set->getImplicitDimensionMinExtent(d, 0);
        m.maxExtent = set->getImplicitDimensionMaxExtent(d, 0);
        m.resolution = set->getImplicitDimensionResolution(d, 0);
        m.referencePoint = set->getImplicitDimensionReferencePoint(d, 0);
        m.dataSpacing = set->getDataSpacing(d, 0);
        m.userViewScale = set->getImplicitDimensionUserViewScale(d, 0);
        text[0] = 0;
        set->getImplicitDimensionUserViewUnits(text, d, 0);
        copyText(m.userViewUnits, sizeof m.userViewUnits, text);
        m.userViewOffset = set->getImplicitDimensionUserViewOffset(d, 0);
        m.userViewPointDensity = set->getImplicitDimensionUserViewPointDensity(d, 0);
        m.horizontalReference = set->getHorizontalReference(d, 0);
        m.triggerDelay = set->getTriggerDelay(d, 0);
    }
    hdr->base[0] = {set->getRealPointSpacing(0, 0), static_cast<uint32_t>(set->getSweepMode(0, 0)),
                    static_cast<uint32_t>(set->getBaseType(0, 0))};
    // For a vector the second base gets fixed placeholder values, which the recall leaves alone
    // because it applies one base per implicit dimension in use.
    hdr->base[1] = pixMap ? RefWfmBase{set->getRealPointSpacing(0, 1), static_cast<uint32_t>(set->getSweepMode(0, 1)),
                                       static_cast<uint32_t>(set->getBaseType(0, 1))}
                          : RefWfmBase{0, 3, 3};
    hdr->realPointOffset = set->getRealPointOffset(0, 0);
    hdr->ttOffset = set->getTTOffset(0, 0);
    hdr->fractionalSeconds = set->getTimeStampFractionalSeconds(0, 0);
    hdr->gmtSeconds = static_cast<uint32_t>(set->getTimeStampGmtSeconds(0, 0));
    hdr->curveState = set->getCurveState(0, 0).word;
    hdr->curveCheckSumType = static_cast<uint32_t>(set->getCurveCheckSumType(0, 0));
    hdr->curveCheckSumValue = static_cast<uint16_t>(set->getCurveCheckSumValue(0, 0));

    // A never-accumulated waveform carries no user view of its own: derive it.
    if (hdr->accumulatedCount == 0) {
        // The stored count becomes 1, so the recalled set reports one accumulation. The set being
        // saved keeps its 0.
        hdr->accumulatedCount = 1;
        const double s = set->getImplicitDimensionScale(0, 0);
        // The scale is a divisor below. When it is zero the whole derivation is skipped, the
        // vertical view included, and the values copied from the set stand.
        if (s != 0.0) {
            const double l = pixMap ? set->getImplicitDimensionSize(0, 0) : set->getRecordLength(0, 0);
            const double d = set->getImplicitDimensionUserViewPointDensity(0, 0);
            const double r = set->getImplicitDimensionReferencePoint(0, 0);
            const double o = set->getImplicitDimensionOffset(0, 0);
            // Scale per division comes from 50 points times the point density. With s = 1e-9 and d
            // = 10, u is 5e-7.
            const double u = d * 50.0 * s;
            // Position of the reference point in percent of the record. With l = 1000, s = 1e-9, r
            // = 0 and o = -2e-7, p is 20.
            const double p = (r - o) * 100.0 / (l * s);
            hdr->imp[0].userViewScale = u;
            hdr->imp[0].horizontalReference = p;
            // Ten percent counts as one division from the centre. With p = 20, u = 5e-7 and r = 0,
            // the offset is -3 divisions, or -1.5e-6.
            hdr->imp[0].userViewOffset = (p - 50.0) * u / 10.0 - r;
            hdr->imp[0].triggerDelay = r;
            // The vertical view spans 6400 sample steps per division: a scale of 1.5625e-5 gives
            // 0.1. An offset of 0.05 then becomes a view offset of -0.5, because it is expressed
            // in units of v.
            const double v = set->getExplicitDimensionScale(0, 0) * 6400.0;
            if (v != 0.0) {
                e.userViewScale = v;
                e.userViewOffset = -(set->getExplicitDimensionOffset(0, 0) / v);
                e.referencePoint = 0.0;
            }
        }
    }

    const uint32_t pre = set->getCurvePreChargeOffsetInBytes(0, 0);
    // A segmented set is written from byte 0 of each frame's buffer, so its offsets already fit
    // the file and stay as they are.
    if (trevanish) {
        hdr->preChargeStart = pre;
        hdr->dataStart = set->getCurveDataOffsetInBytes(0, 0);
        hdr->postChargeStart = set->getPostChargeStartOffsetInBytes(0, 0);
        hdr->postChargeStop = set->getPostChargeStopOffsetInBytes(0, 0);
        hdr->endOfCurveBuffer = set->getEndOfCurveBufferOffsetInBytes(0, 0);
    } else {
        // Here the file starts at the pre-charge, so offsets are moved down by it. With pre = 32,
        // a data start of 64 and a stop of 1096 become 32 and 1064. srWfmCheckCurveBytes insists
        // on this zero start.
        hdr->preChargeStart = 0;
        hdr->dataStart = set->getCurveDataOffsetInBytes(0, 0) - pre;
        hdr->postChargeStart = set->getPostChargeStartOffsetInBytes(0, 0) - pre;
        hdr->postChargeStop = set->getPostChargeStopOffsetInBytes(0, 0) - pre;
        // Bytes behind the post-charge stop are not saved, so the stored buffer ends at the stop.
        hdr->endOfCurveBuffer = hdr->postChargeStop;
    }
    return hdr;
}

uint64_t srWfmWriteRefFileInfoToDisk(const wfmStaticFileHdrInfo* info, FILE* stream, bool* ok)
{
    return writeFields(info, infoFields(), stream, ok);
}

// Writes at the stream's current position without seeking, so it has to follow the information
// block directly.
uint64_t srWfmWriteRefHdrInfoToDisk(const referenceWaveformHeader* hdr, FILE* stream, bool* ok)
{
    return writeFields(hdr, headerFields(), stream, ok);
}

namespace {

// What differs between extra frames in time and position. It takes 4 + 8 + 8 + 4 = 24 bytes in the
// file, whatever padding the struct has in memory.
struct FrameSpec {
    uint32_t realPointOffset;
    double ttOffset, fractionalSeconds;
    uint32_t gmtSeconds;
};

// State, checksum and buffer offsets of one extra frame, stored in 4 + 4 + 2 + 5 x 4 = 30 bytes.
// With the 24 of a FrameSpec this makes the 54 used in the size formulas.
struct FrameCurve {
    uint32_t state, checkSumType;
    uint16_t checkSumValue;
    uint32_t preCharge, data, postStart, postStop, end;
};

#define NUM(rec, m) Field{offsetof(rec, m), static_cast<uint32_t>(sizeof(rec::m)), false}
const std::vector<Field>& specFields()
{
    static const std::vector<Field> f{NUM(FrameSpec, realPointOffset), NUM(FrameSpec, ttOffset),
                                      NUM(FrameSpec, fractionalSeconds), NUM(FrameSpec, gmtSeconds)};
    return f;
}
const std::vector<Field>& curveFields()
{
    static const std::vector<Field> f{NUM(FrameCurve, state), NUM(FrameCurve, checkSumType),
                                      NUM(FrameCurve, checkSumValue), NUM(FrameCurve, preCharge),
                                      NUM(FrameCurve, data), NUM(FrameCurve, postStart),
                                      NUM(FrameCurve, postStop), NUM(FrameCurve, end)};
    return f;
}
#undef NUM

// Frames 1..n exist in the set: a curve and an update record each.
bool setHoldsFrames(const WfmFacade* set, uint32_t n)
{
    // The counts include frame 0, so n = 3 needs at least 4 buffers and 4 update records. With n =
    // 0 nothing is asked of the set.
    return n == 0 || (set->getWaveformDataType(0) == WFMDATA_VECTOR && n < set->getNumberOfWaveformBuffers(0) &&
                      n < set->getWfmUpdateSpecCnt(0));
}

}  // namespace

uint64_t srWfmWriteTrevanishDataToDisk(const WfmFacade* set, uint32_t n, FILE* stream, bool* ok)
{
    // The getters below are called with frame numbers up to n, so a set without those frames must
    // stop here.
    SYS_ASSERT(setHoldsFrames(set, n));
    uint64_t sum = 0;
    // The file groups records by type and not by frame: for n = 2 the order is spec 1, spec 2,
    // curve 1, curve 2. Reading depends on the same two passes.
    for (uint32_t f = 1; f <= n; ++f) {
        const FrameSpec s{set->getRealPointOffset(f, 0), set->getTTOffset(f, 0),
                          set->getTimeStampFractionalSeconds(f, 0),
                          static_cast<uint32_t>(set->getTimeStampGmtSeconds(f, 0))};
        sum += writeFields(&s, specFields(), stream, ok);
    }
    for (uint32_t f = 1; f <= n; ++f) {
        const FrameCurve c{set->getCurveState(f, 0).word,
                           static_cast<uint32_t>(set->getCurveCheckSumType(f, 0)),
                           static_cast<uint16_t>(set->getCurveCheckSumValue(f, 0)),
                           set->getCurvePreChargeOffsetInBytes(f, 0),
                           set->getCurveDataOffsetInBytes(f, 0),
                           set->getPostChargeStartOffsetInBytes(f, 0),
                           set->getPostChargeStopOffsetInBytes(f, 0),
                           set->getEndOfCurveBufferOffsetInBytes(f, 0)};
        sum += writeFields(&c, curveFields(), stream, ok);
    }
    return sum;
}

namespace {

// Writes bytes [from, to) of curve c's storage, samples big-endian; false when the
// storage does not hold them or the write fell short.
bool writeCurveBlock(const WfmFacade* set, uint32_t c, uint32_t from, uint32_t to, uint32_t width, FILE* stream,
                     uint32_t sum[2])
{
    const auto* begin = static_cast<const uint8_t*>(set->getBegOfCurveStorage(c, 0));
    const auto* end = static_cast<const uint8_t*>(set->getEndOfCurveStorage(c, 0));
    // The range is tested before any pointer is formed from it, since the copy below would
    // otherwise run past the storage.
    if (to < from || (to > from && (begin == nullptr || end == nullptr || end < begin ||
                                    static_cast<size_t>(end - begin) < to)))
        return false;
    // Works on a copy, because swapping in place would damage the waveform still in use. It needs
    // extra memory for one whole block.
    std::vector<uint8_t> block(begin + from, begin + to);
    toBigEndianSamples(block.data(), block.size(), width);
    return fwriteCsumByte(block.data(), 1, block.size(), stream, sum, 0) == block.size();
}

}  // namespace

// Writes the blocks in file order and returns the 64-bit sum it stored, or 0 after an error has
// been reported. info and hdr must come from the same set, since the frame count and sample width
// are taken from info and the curves from the set.
uint64_t srWfmSaveWaveformInBinaryFormat(const wfmStaticFileHdrInfo* info, const referenceWaveformHeader* hdr,
                                         const WfmFacade* set, const char* path)
{
    if (path == nullptr || *path == '\0') {
        reportError(kErrFileNotFound);
        return 0;
    }
    // O_TRUNC empties an existing file at once, so a save that fails later does not bring the
    // earlier contents back.
    const int fd = vxfsOpen(path, O_RDWR | O_CREAT | O_TRUNC, 0666);
    void* buffer = nullptr;
    FILE* stream = fd < 0 ? nullptr : srfdopen(fd, "w+b", &buffer);
    if (stream == nullptr) {
        // No stream has taken over the descriptor, so it is closed here, and the new empty file is
        // removed.
        if (fd >= 0) {
            vxfsClose(fd);
            vxfsRemove(path);
        }
        reportError(kErrFileNotFound);
        return 0;
    }
    // Every write counts: a short one anywhere fails the file, not only the last.
    bool ok = true;
    uint64_t sum = srWfmWriteRefFileInfoToDisk(info, stream, &ok);
    sum += srWfmWriteRefHdrInfoToDisk(hdr, stream, &ok);
    const uint32_t n = info->numExtraFrames;
    if (n != 0)
        sum += srWfmWriteTrevanishDataToDisk(set, n, stream, &ok);
    uint32_t curveSum[2] = {};
    const uint32_t width = info->bytesPerPoint;
    if (set->getWaveformSetType() == WFMSET_TREVANISH) {
        // Frame 0 is included, unlike in the record blocks. The loop ends at the first failure
        // because the file will be discarded.
        for (uint32_t f = 0; f <= n && ok; ++f)
            ok = writeCurveBlock(set, f, 0, set->getEndOfCurveBufferOffsetInBytes(f, 0), width, stream, curveSum);
    } else {
        ok = ok && writeCurveBlock(set, 0, set->getCurvePreChargeOffsetInBytes(0, 0),
                                   set->getPostChargeStopOffsetInBytes(0, 0), width, stream, curveSum);
    }
    // The curve sum builds up over the frames in one accumulator, so it is added once, after the
    // last block.
    sum += srCsumValue(curveSum);
    uint8_t raw[8];
    // Most significant byte first: the shift runs from 56 down to 0, on either kind of host. These
    // 8 bytes are written without being added to the sum.
    for (int i = 0; i < 8; ++i)
        raw[i] = static_cast<uint8_t>(sum >> (56 - 8 * i));
    ok = ok && std::fwrite(raw, 1, sizeof raw, stream) == sizeof raw;
    // The call stands to the left of && so that it runs even when ok is already false. The same
    // holds for the close below, without which the stream would stay open.
    ok = std::fflush(stream) == 0 && ok;
    ok = srfclose(stream, &buffer) == 0 && ok;
    // Space can run out as late as the flush or the close, so the verdict waits until both are
    // done. The partial file is removed after the stream is closed.
    if (!ok) {
        reportError(kErrMediaFull);
        vxfsRemove(path);
        return 0;
    }
    return sum;
}

int32_t srWfmFileIsBigEndian(FILE* stream)
{
    bool little = false;
    // Gives 1 for big-endian, 0 for little-endian and -1 when the flag is unknown or unreadable,
    // so the result must not be used as a plain truth value.
    return readFlag(stream, &little) ? (little ? 0 : 1) : -1;
}

int32_t srWfmCheckFileVersion(FILE* stream)
{
    char version[8];
    // The version text follows the two flag bytes. Being text, it can be compared before the
    // file's number order is known. A failed read counts as a wrong version.
    if (std::fseek(stream, 2, SEEK_SET) != 0 || std::fread(version, 1, sizeof version, stream) != sizeof version)
        return 0;
    return std::memcmp(version, kVersion, sizeof version) == 0 ? 1 : 0;
}

// Reads into a scratch record and copies it out after a full read, so info is unchanged on
// failure. The sum is returned either way, and ok, which may be null, is what tells success.
uint64_t srWfmRecallFileHdrInfo(wfmStaticFileHdrInfo* info, FILE* stream, bool* ok)
{
    bool good = true;
    bool little = false;
    uint64_t sum = 0;
    wfmStaticFileHdrInfo scratch;
    // Reading the flag moved the stream on. Going back to 0 makes the flag part of the record and
    // of the checksum, as it was when written.
    if (!readFlag(stream, &little) || std::fseek(stream, 0, SEEK_SET) != 0)
        good = false;
    else
        sum = readFields(&scratch, infoFields(), stream, little, &good);
    if (good)
        *info = scratch;
    if (ok != nullptr)
        *ok = good;
    return sum;
}

uint64_t srWfmRecallReferenceHeader(referenceWaveformHeader* hdr, FILE* stream, bool* ok)
{
    bool good = true;
    bool little = false;
    uint64_t sum = 0;
    referenceWaveformHeader scratch{};
    // Seeks to its own block, so it can be called without reading the information block first. As
    // there, hdr changes after a complete read and not before.
    if (!readFlag(stream, &little) || std::fseek(stream, kWfmFileInfoBytes, SEEK_SET) != 0)
        good = false;
    else
        sum = readFields(&scratch, headerFields(), stream, little, &good);
    if (good)
        *hdr = scratch;
    if (ok != nullptr)
        *ok = good;
    return sum;
}

// Adds frames 1 to n to a set that must already describe frame 0 and have room for the others. The
// records are read and checked completely before the first setter runs, so a bad file leaves the
// set as it was.
uint64_t srWfmRecallTrevanishDataToWfmHdr(WfmFacade* set, uint32_t n, FILE* stream, bool* ok)
{
    // Here n may stem from a file, so a set without enough frames is refused through ok and not
    // asserted on as in the writer. It also bounds n before the vectors are sized.
    bool good = setHoldsFrames(set, n);
    bool little = false;
    uint64_t sum = 0;
    std::vector<FrameSpec> specs;
    std::vector<FrameCurve> curves;
    if (good && (!readFlag(stream, &little) ||
                 std::fseek(stream, kWfmFileInfoBytes + kWfmRefHeaderBytes, SEEK_SET) != 0))
        good = false;
    if (good) {
        specs.resize(n);
        curves.resize(n);
        for (uint32_t f = 0; f < n && good; ++f)
            sum += readFields(&specs[f], specFields(), stream, little, &good);
        for (uint32_t f = 0; f < n && good; ++f)
            sum += readFields(&curves[f], curveFields(), stream, little, &good);
    }
    if (good && n > 0) {
        // Frames 0..n must fill the curve block between the records and the checksum.
        uint64_t frameBytes = set->getEndOfCurveBufferOffsetInBytes(0, 0);
        for (const FrameCurve& c : curves) {
            // The offsets must rise in buffer order, so that no part of a frame has a negative
            // length.
            good = good && c.preCharge <= c.data && c.data <= c.postStart && c.postStart <= c.postStop &&
                   c.postStop <= c.end;
            frameBytes += c.end;
        }
        // The stream now stands behind the last frame record, which is where the curve block
        // starts.
        const long here = std::ftell(stream);
        // Stays -1 if the end cannot be found; converted to unsigned it becomes the largest value
        // and does not match a real total.
        long size = -1;
        if (here >= 0 && std::fseek(stream, 0, SEEK_END) == 0)
            size = std::ftell(stream);
        // If frame 0 ends at 2000 and two more frames at 1500, 5000 curve bytes and the 8 checksum
        // bytes must remain. The seek also takes the stream back to the first curve byte.
        good = good && here >= 0 && std::fseek(stream, here, SEEK_SET) == 0 &&
               static_cast<uint64_t>(here) + frameBytes + kWfmChecksumBytes == static_cast<uint64_t>(size);
    }
    if (good) {
        for (uint32_t f = 1; f <= n; ++f) {
            // The vectors count from 0 and the extra frames from 1, so frame 1 takes element 0.
            const FrameSpec& s = specs[f - 1];
            const FrameCurve& c = curves[f - 1];
            set->setRealPointOffset(s.realPointOffset, f, 0);
            set->setTTOffset(s.ttOffset, f, 0);
            set->setTimeStampFractionalSeconds(s.fractionalSeconds, f, 0);
            set->setTimeStampGmtSeconds(static_cast<int32_t>(s.gmtSeconds), f, 0);
            set->setCurveState(WfmCurveStateFlags::fromWord(c.state), f, 0);
            set->setCurveCheckSumType(static_cast<CurveCheckType>(c.checkSumType), f, 0);
            set->setCurveCheckSumValue(static_cast<short>(c.checkSumValue), f, 0);
            set->setCurvePreChargeOffsetInBytes(c.preCharge, f, 0);
            set->setCurveDataOffsetInBytes(c.data, f, 0);
            set->setPostChargeStartOffsetInBytes(c.postStart, f, 0);
            set->setPostChargeStopOffsetInBytes(c.postStop, 0, f, 0);
            set->setEndOfCurveBufferOffsetInBytes(c.end, f, 0);
        }
    }
    if (ok != nullptr)
        *ok = good;
    return sum;
}

// Tests the information block against the file's real size; 0 means the layout fits and -1 that it
// does not. It reads nothing itself, so info must have been recalled successfully.
int32_t srWfmCheckFileLayout(const wfmStaticFileHdrInfo& info, long fileSize)
{
    if ((info.byteOrder != kWfmFlagBigEndian && info.byteOrder != kWfmFlagLittleEndian) ||
        std::memcmp(info.version, kVersion, sizeof kVersion) != 0 || info.refHeaderSize != kWfmRefHeaderBytes)
        return -1;
    if (info.bytesPerPoint != 2 && info.bytesPerPoint != 4 && info.bytesPerPoint != 8)
        return -1;
    // A failed size query, given as a negative number, turns into 0 and is refused by the offset
    // test below.
    const uint64_t size = fileSize < 0 ? 0 : static_cast<uint64_t>(fileSize);
    // Computed in 64 bits: 100,000,000 extra frames would need 5,400,000,000 bytes, which would
    // wrap in 32 bits and might then look plausible.
    const uint64_t curveOffset = uint64_t{kWfmFileInfoBytes} + kWfmRefHeaderBytes + 54ull * info.numExtraFrames;
    if (info.curveBufferOffset != curveOffset || curveOffset + kWfmChecksumBytes > size)
        return -1;
    // byteCount leaves out the flag, version, digit count and itself: 2 + 8 + 1 + 4 = 15 bytes. An
    // exact match refuses files that were cut short or have bytes appended.
    return static_cast<uint64_t>(info.byteCount) + 15 == size ? 0 : -1;
}

int32_t srWfmCheckCurveBytes(const wfmStaticFileHdrInfo& info, const referenceWaveformHeader& hdr, long fileSize)
{
    // Offsets in rising order keep the lengths taken between them from becoming negative.
    if (!(hdr.preChargeStart <= hdr.dataStart && hdr.dataStart <= hdr.postChargeStart &&
          hdr.postChargeStart <= hdr.postChargeStop && hdr.postChargeStop <= hdr.endOfCurveBuffer))
        return -1;
    // The range test has to come first, because the number from the file is cast to the
    // enumeration for the width lookup. The width must then agree with the information block.
    if (hdr.exp[0].format > EXPLICIT_FP64 ||
        WfmFacade::bytesPerSample(static_cast<ExpFormatType>(hdr.exp[0].format)) != info.bytesPerPoint)
        return -1;
    // Signed 64-bit arithmetic lets a file that is too short show up as a negative count. A
    // 5008-byte file with its curve at 1000 has 4000 curve bytes.
    const int64_t curveBytes = static_cast<int64_t>(fileSize) - info.curveBufferOffset - kWfmChecksumBytes;
    if (curveBytes < 0)
        return -1;
    // A single record's block is exactly the rebased curve; a segmented set's frame 0
    // comes first and the frame records account for the rest.
    if (hdr.setType == WFMSET_TREVANISH && info.numExtraFrames > 0)
        return hdr.endOfCurveBuffer <= curveBytes ? 0 : -1;
    // A single record must start at 0, as the writer rebased it, and fill the block exactly. A
    // segmented set without extra frames must fill it too, but may have a pre-charge offset.
    return hdr.preChargeStart == 0 || hdr.setType == WFMSET_TREVANISH
               ? (hdr.endOfCurveBuffer == curveBytes ? 0 : -1)
               : -1;
}

// Builds a new set that describes frame 0, without its samples. It returns 0 and hands the set to
// the caller, who then owns it, or returns 1 with *out null when the header describes an
// unsupported waveform.
int32_t srWfmCreateExpectedHdrFromFile(WfmFacade** out, const referenceWaveformHeader& hdr, uint32_t maxFrames)
{
    *out = nullptr;
    const bool pixMap = isPixMapType(hdr.dataType);
    // Two forms of single waveform are accepted: a vector with one explicit dimension, or a pixel
    // map with two implicit ones. A segmented set must hold vectors.
    if (hdr.setType == WFMSET_SINGLE) {
        if (!(hdr.dataType == WFMDATA_VECTOR && hdr.explicitDimCount == 1) && !(pixMap && hdr.implicitDimCount == 2))
            return 1;
    } else if (hdr.setType != WFMSET_TREVANISH || hdr.dataType != WFMDATA_VECTOR) {
        return 1;
    }
    // Enumerations the set would assert on refuse the file instead.
    if (hdr.exp[0].format > EXPLICIT_FP64 || hdr.exp[0].storageType > EXPLICIT_COLUMN_ORDER)
        return 1;
    // The refusals above come before this allocation, so none of them has a set to release.
    WfmFacade* set = hdr.setType == WFMSET_TREVANISH ? new WfmFacade(uint32_t{1})
                     : pixMap ? new WfmFacade(static_cast<WfmDataType>(hdr.dataType), 2)
                              : new WfmFacade(WFMDATA_VECTOR, 1);
    char text[MAX_UNITS_LENGTH + 1];
    // A units field from a file may use its 20 bytes without a terminator, so one is added. The
    // result lies in the shared text buffer and is overwritten by the next call; use it before
    // calling again.
    auto units = [&text](const char (&in)[20]) {
        std::memcpy(text, in, sizeof in);
        text[sizeof in] = '\0';
        return text;
    };
    set->setAcquisitionCounter(hdr.acquisitionCounter);
    set->setTransactionStamp(hdr.transactionStamp);
    set->makeWfmSetStatic();
    set->setWaveformSourceSlot(static_cast<WfmSlotIdType>(hdr.slotId));
    set->setGeneralPurposeCounter(hdr.generalPurposeCounter, 0);
    set->setAccumulatedWfmCnt(hdr.accumulatedCount, 0);
    set->setTargetAccumulationCnt(hdr.targetAccumulationCount, 0);

    const RefWfmExplicitDim& e = hdr.exp[0];
    set->setExplicitDimensionFormat(static_cast<ExpFormatType>(e.format), 0, 0);
    set->setExplicitDimensionScale(e.scale, 0, 0);
    set->setExplicitDimensionOffset(e.offset, 0, 0);
    set->setExplicitDimensionSize(e.size, 0, 0);
    set->setExplicitDimensionUnits(units(e.units), 0, 0);
    set->setExplicitDimensionMinExtent(e.minExtent, 0, 0);
    set->setExplicitDimensionMaxExtent(e.maxExtent, 0, 0);
    set->setExplicitDimensionResolution(e.resolution, 0, 0);
    set->setExplicitDimensionReferencePoint(e.referencePoint, 0, 0);
    set->setExplicitDimensionStorageType(static_cast<ExpStorageType>(e.storageType), 0, 0);
    set->setNValueINT32(e.nValue, 0, 0);
    set->setOverRangeINT32(e.overRange, 0, 0);
    set->setUnderRangeINT32(e.underRange, 0, 0);
    set->setHighRangeINT32(e.highRange, 0, 0);
    set->setLowRangeINT32(e.lowRange, 0, 0);
    set->setExplicitDimensionUserViewUnits(units(e.userViewUnits), 0, 0);
    set->setExplicitDimensionUserViewPointDensity(e.userViewPointDensity, 0, 0);
    set->setExplicitDimensionUserViewScale(e.userViewScale, 0, 0);
    set->setExplicitDimensionUserViewOffset(e.userViewOffset, 0, 0);

    // For a vector the second dimension and the second base in the header are placeholders, so
    // they are not applied.
    for (unsigned short d = 0; d < (pixMap ? 2 : 1); ++d) {
        const RefWfmImplicitDim& m = hdr.imp[d];
        set->setImplicitDimensionScale(m.scale, d, 0);
        set->setImplicitDimensionOffset(m.offset, d, 0);
        set->setImplicitDimensionSize(m.size, d, 0);
        set->setImplicitDimensionUnits(units(m.units), d, 0);
        set->setImplicitDimensionMinExtent(m.minExtent, d, 0);
        set->setImplicitDimensionMaxExtent(m.maxExtent, d, 0);
        set->setImplicitDimensionResolution(m.resolution, d, 0);
        set->setImplicitDimensionReferencePoint(m.referencePoint, d, 0);
        set->setDataSpacing(m.dataSpacing, d, 0);
        set->setHorizontalReference(m.horizontalReference, d, 0);
        set->setTriggerDelay(m.triggerDelay, d, 0);
        set->setImplicitDimensionUserViewScale(m.userViewScale, d, 0);
        set->setImplicitDimensionUserViewOffset(m.userViewOffset, d, 0);
        set->setImplicitDimensionUserViewUnits(units(m.userViewUnits), d, 0);
        set->setImpDimUserViewPointDensity(m.userViewPointDensity, d, 0);
        const RefWfmBase& b = hdr.base[d];
        // The base number is the last argument here, whereas the dimension setters above take d
        // before the final 0.
        set->setSweepMode(static_cast<SweepMode>(b.sweepMode), 0, d);
        set->setBaseType(static_cast<BaseType>(b.baseType), 0, d);
        set->setRealPointSpacing(b.realPointSpacing, 0, d);
    }
    set->setRealPointOffset(hdr.realPointOffset, 0, 0);
    set->setTTOffset(hdr.ttOffset, 0, 0);
    set->setTimeStampGmtSeconds(static_cast<int32_t>(hdr.gmtSeconds), 0, 0);
    set->setTimeStampFractionalSeconds(hdr.fractionalSeconds, 0, 0);
    set->setCurveState(WfmCurveStateFlags::fromWord(hdr.curveState), 0, 0);
    set->setCurveCheckSumType(static_cast<CurveCheckType>(hdr.curveCheckSumType), 0, 0);
    set->setCurveCheckSumValue(static_cast<short>(hdr.curveCheckSumValue), 0, 0);
    // Offsets go in as stored. For a single record they count from the first saved byte and not
    // from where the curve lay in the original buffer.
    set->setCurvePreChargeOffsetInBytes(hdr.preChargeStart, 0, 0);
    set->setCurveDataOffsetInBytes(hdr.dataStart, 0, 0);
    set->setPostChargeStartOffsetInBytes(hdr.postChargeStart, 0, 0);
    set->setPostChargeStopOffsetInBytes(hdr.postChargeStop, 0, 0, 0);
    set->setEndOfCurveBufferOffsetInBytes(hdr.endOfCurveBuffer, 0, 0);

    // The caller's limit applies to both counts: a header naming 10 frames with maxFrames 4 gives
    // 4 for each.
    if (hdr.setType == WFMSET_TREVANISH) {
        // Never more frames than the file holds.
        set->setNumberOfTrevanishs(std::min(hdr.numberOfFrames, maxFrames), 0);
        set->setNumberOfAcquiredTrevanishs(std::min(hdr.numberOfAcquiredFrames, maxFrames), 0);
    }
    // The format and maximum were stored as zeros for other data types, so they are applied to
    // pixel maps and nothing else.
    if (pixMap) {
        set->setPixMapDisplayFormat(static_cast<DisplayFormat>(hdr.pixMapDisplayFormat), 0);
        set->setPixMapMaxValue(hdr.pixMapMaxValue, 0);
    }
    *out = set;
    return 0;
}
