/*
 * Moves waveform sets between memory, reference files and the reference settings. A save works out
 * the gate, builds two header blocks from the set and passes them to a writer chosen by the
 * format, while a histogram source goes straight to text. A recall either turns a file's header
 * into range-checked settings or reads its curves into a slot whose layout must already match.
 * Reference files end in an 8-byte sum of the bytes before it, so a block that is added to the
 * null writer or the reload must also be added to their running sums.
 */
#include "waveform/sr_wfm_save_recall.h"

#include <fcntl.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "diagnostics/error_reporter.h"
#include "mapper/util_map.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"
#include "vxfs.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/ref_wfm_header.h"
#include "waveform/sr_file_io.h"
#include "waveform/sr_wfm_exec.h"
#include "waveform/sr_wfm_flags.h"
#include "waveform/wfm_export.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

void (*srWfmZoomWindow)(int32_t, int32_t, float*, double*) = nullptr;
const char* const srWfmDefaultWfmDir = "C:\\MvlScope\\Waveforms\\";
int32_t srWfmLastCopyChunks[3] = {};

namespace {

// Numbers 44 and 49 are passed to the error reporter or returned, depending on the function; 77 is
// only returned here, leaving the caller to report it.
constexpr uint32_t kErrMediaFull = 44;
constexpr uint32_t kErrFileNotFound = 49;
constexpr uint32_t kErrNotARefFile = 77;

constexpr uint32_t cursorMgr_cursor1VBarPos = 0x00F7C0E0;
constexpr uint32_t cursorMgr_cursor2VBarPos = 0x00F8C0E0;
constexpr uint32_t refMgr_impDimCnt = 0x00FEC054;
constexpr uint32_t refMgr_recordLength = 0x00B14054;
constexpr uint32_t refMgr_vertDataFormat = 0x00B8C070;
constexpr uint32_t refMgr_vertStorageType = 0x00B90070;
constexpr uint32_t refMgr_extraDimDataFormat = 0x010F4070;

constexpr uint32_t WFMgatingCursor = 0x00ED0004;
constexpr uint32_t WFMgatingOff = 0x00ED4004;
// The four zoom codes lie kZoomStep apart, so the window number comes from arithmetic: 0x0170C004
// - ZOOM1 is 0x8000, divided by 0x4000 is 2, plus 1 gives window 3.
constexpr uint32_t ZOOM1 = 0x01704004;
constexpr uint32_t ZOOM4 = 0x01710004;
constexpr uint32_t kZoomStep = 0x4000;
constexpr uint32_t FILEinternal = 0x00110004;
constexpr uint32_t MEAShistogram = 0x004F0004;
// Reference codes are also 0x4000 apart. The recall loop builds them as WFMref1 + r * 0x4000, so r
// = 2 gives 0x004A8004.
constexpr uint32_t WFMref1 = 0x004A0004;
constexpr uint32_t WFMref4 = 0x004AC004;
constexpr uint32_t WFMfile = 0x0091C004;
constexpr uint32_t WFMactivation = 0x00AD4004;
constexpr uint32_t WFMwriteDone = 0x00B90004;
constexpr uint32_t WFMwriteCancel = 0x00B8C004;
constexpr uint32_t WFMexplicitInt16 = 0x00754004;
constexpr uint32_t WFMexplicitInt32 = 0x00758004;
constexpr uint32_t WFMexplicitUInt32 = 0x00768004;
constexpr uint32_t WFMexplicitUInt64 = 0x0076C004;
constexpr uint32_t WFMexplicitFP32 = 0x00748004;
constexpr uint32_t WFMexplicitFP64 = 0x0074C004;
constexpr uint32_t WFMexplicitSample = 0x00764004;
constexpr uint32_t WFMexplicitMinMax = 0x0075C004;
constexpr uint32_t WFMexplicitVertHist = 0x00770004;
constexpr uint32_t WFMexplicitHorzHist = 0x00750004;
constexpr uint32_t WFMexplicitRowOrder = 0x00760004;
constexpr uint32_t WFMexplicitColOrder = 0x00744004;
constexpr uint32_t ACQtrevanish = 0x006B4004;
constexpr uint32_t ACQroll = 0x006B8004;
constexpr uint32_t ACQrt = 0x006C0004;
constexpr uint32_t ACQet = 0x006B0004;
constexpr uint32_t ACQzvh = 0x004E4004;
constexpr uint32_t DIGsample = 0x000AC004;
constexpr uint32_t DIGenvelope = 0x000A0004;
constexpr uint32_t DIGwfmDB = 0x010F0004;
constexpr uint32_t BASEtime = 0x00AF0004;
constexpr uint32_t BASEspectralMag = 0x00AF4004;
constexpr uint32_t BASEspectralPhase = 0x00AF8004;

// Limits of the reference settings a recalled file feeds.
constexpr int64_t kMaxRecordLength = 4000000;
// The scale limits are compared with the absolute value, so a negative vertical scale of allowed
// size passes.
constexpr double kMinVertScale = 1e-12;
constexpr double kMaxVertScale = 1e12;
constexpr double kMaxVertPosition = 100.0;
constexpr double kMaxExtraDimOffset = 100.0;

constexpr const char* kRefFileNames[4] = {"CVX_REF1.WFM", "CVX_REF2.WFM", "CVX_REF3.WFM", "CVX_REF4.WFM"};

// Without a reporter the error is dropped silently; callers still have to return their own failure
// code.
void report(uint32_t id)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(id);
}

// The file stores a small index and the settings store a code. No code in these tables is 0, so 0
// can mean "unknown index" here and in the three functions below, and the recall refuses the file
// on it.
uint32_t formatCode(uint32_t format)
{
    static constexpr uint32_t codes[6] = {WFMexplicitInt16, WFMexplicitInt32, WFMexplicitUInt32,
                                          WFMexplicitUInt64, WFMexplicitFP32,  WFMexplicitFP64};
    return format < 6 ? codes[format] : 0;
}

uint32_t storageCode(uint32_t storage)
{
    static constexpr uint32_t codes[6] = {WFMexplicitSample,   WFMexplicitMinMax,   WFMexplicitVertHist,
                                          WFMexplicitHorzHist, WFMexplicitRowOrder, WFMexplicitColOrder};
    return storage < 6 ? codes[storage] : 0;
}

uint32_t baseCode(uint32_t base)
{
    static constexpr uint32_t codes[3] = {BASEtime, BASEspectralMag, BASEspectralPhase};
    return base < 3 ? codes[base] : 0;
}

// Sweep modes 1 and 3 both become ACQrt, so the original number cannot be recovered from the
// settings.
uint32_t sweepCode(uint32_t sweep)
{
    switch (sweep) {
    case 0: return ACQroll;
    case 1:
    case 3: return ACQrt;
    case 2: return ACQet;
    default: return 0;
    }
}

// The source may fill its whole array without a terminator, hence strnlen with the array size. The
// target needs kRefUnitsChars + 1 bytes; longer units are cut.
void copyUnits(char* to, const char* from, size_t fromChars)
{
    const size_t n = std::min(kRefUnitsChars, strnlen(from, fromChars));
    std::memcpy(to, from, n);
    to[n] = '\0';
}

// Bytes of the null point of a format, in file order (big-endian).
bool nullPoint(ExpFormatType format, std::vector<uint8_t>* bytes)
{
    // INT16 uses the lowest value, -32768, and FP32 a quiet NaN, while UINT64 uses a plain 0.
    // Formats without an entry here cannot get a null file.
    switch (format) {
    case EXPLICIT_INT16: *bytes = {0x80, 0x00}; return true;
    case EXPLICIT_FP32: *bytes = {0xFF, 0xC0, 0x00, 0x00}; return true;
    case EXPLICIT_UINT64: *bytes = std::vector<uint8_t>(8, 0); return true;
    default: return false;
    }
}

// Owns one open file and the buffer that srfopen hands out with it. A failed open leaves file
// null, which users must test before reading or writing. Keep it a local and do not copy it, since
// two copies would close the same file.
struct Stream {
    FILE* file = nullptr;
    void* buffer = nullptr;
    Stream(const char* path, const char* mode) { file = srfopen(path, mode, &buffer); }
    // Clearing file makes a second call harmless, so the destructor can follow an explicit close.
    // Writers close explicitly because the destructor discards the result, and a late write error
    // may show up only here.
    int close()
    {
        if (file == nullptr)
            return 0;
        const int rc = srfclose(file, &buffer);
        file = nullptr;
        return rc;
    }
    ~Stream() { close(); }
};

// The header describes one curve, so the set's curve c must place its charges, data and buffer end
// at exactly the same byte offsets as the file.
bool sameOffsets(const WfmFacade* set, uint32_t c, const referenceWaveformHeader& hdr)
{
    return set->getCurvePreChargeOffsetInBytes(c, 0) == hdr.preChargeStart &&
           set->getCurveDataOffsetInBytes(c, 0) == hdr.dataStart &&
           set->getPostChargeStartOffsetInBytes(c, 0) == hdr.postChargeStart &&
           set->getPostChargeStopOffsetInBytes(c, 0) == hdr.postChargeStop &&
           set->getEndOfCurveBufferOffsetInBytes(c, 0) == hdr.endOfCurveBuffer;
}

bool sameFrameOffsets(const WfmFacade* a, const WfmFacade* b, uint32_t c)
{
    return a->getCurvePreChargeOffsetInBytes(c, 0) == b->getCurvePreChargeOffsetInBytes(c, 0) &&
           a->getCurveDataOffsetInBytes(c, 0) == b->getCurveDataOffsetInBytes(c, 0) &&
           a->getPostChargeStartOffsetInBytes(c, 0) == b->getPostChargeStartOffsetInBytes(c, 0) &&
           a->getPostChargeStopOffsetInBytes(c, 0) == b->getPostChargeStopOffsetInBytes(c, 0) &&
           a->getEndOfCurveBufferOffsetInBytes(c, 0) == b->getEndOfCurveBufferOffsetInBytes(c, 0);
}

// Storage bytes of curve c of the set.
uint64_t storageBytes(const WfmFacade* set, uint32_t c)
{
    const auto* beg = static_cast<const char*>(set->getBegOfCurveStorage(c, 0));
    const auto* end = static_cast<const char*>(set->getEndOfCurveStorage(c, 0));
    // Missing or reversed storage counts as 0 bytes, which makes the reload refuse any curve that
    // has data.
    return beg != nullptr && end != nullptr && end >= beg ? static_cast<uint64_t>(end - beg) : 0;
}

}  // namespace

const char* srWfmRefFileName(int32_t ref)
{
    SYS_ASSERT(ref >= 0 && ref < 4);
    return kRefFileNames[ref];
}

int32_t srWfmBuildPath(char* path, const char* dir, const char* name)
{
    // Emptying the path first means a refused name leaves a valid empty string and not stale text.
    path[0] = '\0';
    const size_t d = dir == nullptr ? 0 : std::strlen(dir);
    const size_t n = name == nullptr ? 0 : std::strlen(name);
    // The 1 is the terminator: 127 characters fit and 128 are refused.
    if (d + n + 1 > SR_WFM_PATH_CHARS)
        return -1;
    std::memcpy(path, dir, d);
    std::memcpy(path + d, name, n);
    path[d + n] = '\0';
    return 0;
}

double* compensate8Divs(double* position, float divisions)
{
    // Stretches the position about the centre at 50, in place. With 8 divisions 100 becomes 50 *
    // 10 / 8 + 50 = 112.5 and 0 becomes -12.5, so results may lie outside 0-100; with 10 divisions
    // nothing changes.
    const double divs = divisions == 0.0f ? 10.0 : static_cast<double>(divisions);
    *position = (*position - 50.0) * 10.0 / divs + 50.0;
    return position;
}

// gatingMode is read as the request and overwritten with WFMgatingOff at the end, so a second save
// through the same variable covers 0-100 unless the caller sets the mode again.
void srWfmSaveGate(const WfmFacade* set, int32_t wfmIndex, uint32_t* gatingMode, double* start, double* end)
{
    double s = 0.0;
    double e = 100.0;
    const uint32_t mode = *gatingMode;
    if (mode == WFMgatingCursor) {
        if (dbCheckPoint != nullptr) {
            s = dbCheckPoint->getDouble(cursorMgr_cursor1VBarPos, dbErrorSilent, 0.0);
            e = dbCheckPoint->getDouble(cursorMgr_cursor2VBarPos, dbErrorSilent, 100.0);
        }
        // The cursors may stand in either order on the record; the gate needs its start first.
        if (s > e)
            std::swap(s, e);
    } else if (mode >= ZOOM1 && mode <= ZOOM4 && (mode - ZOOM1) % kZoomStep == 0) {
        // These defaults give 0-100 when no zoom hook is installed.
        float centre = 50.0f;
        double magnification = 1.0;
        if (srWfmZoomWindow != nullptr)
            srWfmZoomWindow(static_cast<int32_t>((mode - ZOOM1) / kZoomStep) + 1, wfmIndex, &centre, &magnification);
        // A hook may report 0, which would divide by zero below; it is taken as no magnification.
        if (magnification == 0.0)
            magnification = 1.0;
        // The window is 100 / magnification wide around its centre: centre 50 at magnification 4
        // gives 37.5 to 62.5.
        s = centre - 50.0 / magnification;
        e = centre + 50.0 / magnification;
    } else {
        SYS_ASSERT(mode == WFMgatingOff);
    }
    // Pixel maps keep their gate as it is; the division count is worked out for other data only.
    const WfmDataType kind = set->getWaveformDataType(0);
    if (kind != WFMDATA_PIXMAP && kind != WFMDATA_ZIZIR) {
        // Integer division drops any remainder: 400 points at density 1 make 400 / 50 = 8
        // divisions. Fewer than 50 points per unit of density make 0, which compensate8Divs then
        // treats as 10, leaving the gate unchanged.
        const uint32_t density = set->getImplicitDimensionUserViewPointDensity(0, 0);
        // A density of 0 has no divisions to count: the record counts as 10.
        const uint32_t divisions = density == 0 ? 10 : set->getRecordLength(0, 0) / density / 50;
        if (std::fabs(static_cast<double>(divisions) - 10.0) > 1e-9) {
            compensate8Divs(&s, static_cast<float>(divisions));
            compensate8Divs(&e, static_cast<float>(divisions));
        }
    }
    *start = s;
    *end = e;
    *gatingMode = WFMgatingOff;
}

// The histogram source returns before the gate is worked out, so gateStart, gateEnd and gatingMode
// stay untouched for it. The other sources overwrite all three.
uint32_t saveWaveformToDisk(const WfmFacade* set, const char* path, uint32_t source, double* gateStart,
                            double* gateEnd, uint32_t* gatingMode, uint32_t fileFormat, int32_t extra1,
                            int32_t extra2)
{
    if (source == MEAShistogram) {
        srWfmSaveHistogram(set, path);
        return 0;
    }
    const int32_t index = srWfmConvertDbWfmEnumToZeroBasedIndex(source);
    wfmStaticFileHdrInfo info;
    srWfmBuildFileInfoStruct(&info, set, index);
    referenceWaveformHeader hdr{};
    saveWfmBuildFileReferenceHdr(&hdr, set);
    srWfmSaveGate(set, index, gatingMode, gateStart, gateEnd);
    // The binary writer's 64-bit result is cut to its upper 32 bits, so any result below 2^32
    // comes back as 0.
    if (fileFormat == FILEinternal)
        return static_cast<uint32_t>(srWfmSaveWaveformInBinaryFormat(&info, &hdr, set, path) >> 32);
    return static_cast<uint32_t>(
        srWfmSaveWaveformInSpecialFormat(fileFormat, &hdr, &info, set, path, extra1, extra2));
}

// The curve is read as one 8-byte count per bin, starting at the curve's data offset so that any
// precharge is skipped.
void srWfmSaveHistogram(const WfmFacade* set, const char* path)
{
    Stream out(path, "wb");
    if (out.file == nullptr) {
        // Like a binary save: the user learns the file was not written.
        report(kErrFileNotFound);
        return;
    }
    const uint32_t bins = set->getRecordLength(0, 0);
    const auto* counts = static_cast<const char*>(set->getBegOfCurveStorage(0, 0));
    const uint32_t first = set->getCurveDataOffsetInBytes(0, 0);
    // A set without bins gives an empty file and no error; bins without storage count as a failed
    // write.
    bool ok = counts != nullptr || bins == 0;
    for (uint32_t b = 0; b < bins && ok; ++b) {
        uint64_t count = 0;
        // Copying the bytes avoids relying on the storage being aligned for a 64-bit read.
        std::memcpy(&count, counts + first + b * sizeof count, sizeof count);
        char text[32];
        // The last bin gets no comma, so counts 3, 0, 7 become "3,0,7". A 64-bit count has at most
        // 20 digits, which with comma and terminator needs 22 of the 32 bytes.
        const int n = std::snprintf(text, sizeof text, b + 1 < bins ? "%llu," : "%llu",
                                    static_cast<unsigned long long>(count));
        ok = std::fwrite(text, 1, static_cast<size_t>(n), out.file) == static_cast<size_t>(n);
    }
    // The call stands before "&& ok" here and in the close, so both run even after an earlier
    // failure, and a failure is never turned back into success.
    ok = std::fflush(out.file) == 0 && ok;
    ok = out.close() == 0 && ok;
    if (!ok)
        report(kErrMediaFull);
}

void srWfmWriteNullDataToFile(const WfmFacade* set)
{
    const uint32_t destination = srWfmModeRecord().destinations[0];
    SYS_ASSERT(destination >= WFMref1 && destination <= WFMref4);
    char path[SR_WFM_PATH_CHARS];
    // The result needs no check: 22 characters of folder, 12 of file name and the terminator take
    // 35 of the 128 bytes.
    srWfmBuildPath(path, srWfmDefaultWfmDir, srWfmRefFileName(srWfmCnvrtDbWfmEnumToZeroIndexByType(destination)));
    srWfmWriteNullDataToPath(set, path);
}

// Writes the same blocks in the order the reload reads them: file information, reference header,
// extra frame records, curves and the sum. The set supplies layout and header values, but its
// curve points are not read.
int32_t srWfmWriteNullDataToPath(const WfmFacade* set, const char* path)
{
    std::vector<uint8_t> point;
    const ExpFormatType format = set->getExplicitDimensionFormat(0, 0);
    // The format is checked before the file is opened, because "w+b" would already have emptied an
    // existing reference file.
    if (!nullPoint(format, &point)) {
        SYS_logMsg("ERROR: Unsupported data type\n");
        SYS_ASSERT(format == EXPLICIT_INT16);
        return -1;
    }
    Stream out(path, "w+b");
    if (out.file == nullptr) {
        SYS_logMsg("ERROR: Couldn't open file %s\n", reinterpret_cast<_Vx_usr_arg_t>(path));
        return -1;
    }
    // A set with no recorded source takes the index of the slot it lives in.
    const int32_t index = srWfmConvertDbWfmEnumToZeroBasedIndex(set->getSrSource() != 0
                                                                    ? set->getSrSource()
                                                                    : slotIdToDbWfmEnum(set->getWfmSetSlotID()));
    wfmStaticFileHdrInfo info;
    srWfmBuildFileInfoStruct(&info, set, index);
    referenceWaveformHeader hdr{};
    saveWfmBuildFileReferenceHdr(&hdr, set);
    bool ok = true;
    // The header writers return the byte sum of what they wrote, which seeds the running sum for
    // the curves below.
    uint64_t sum = srWfmWriteRefFileInfoToDisk(&info, out.file, &ok);
    sum += srWfmWriteRefHdrInfoToDisk(&hdr, out.file, &ok);
    const uint32_t n = info.numExtraFrames;
    if (n != 0)
        sum += srWfmWriteTrevanishDataToDisk(set, n, out.file, &ok);
    // Curve 0 is the set's main curve and 1 to n are the extra frames, so n + 1 buffers are
    // written, each filled to its full length including the charges.
    for (uint32_t f = 0; f <= n && ok; ++f) {
        const uint32_t bytes = set->getEndOfCurveBufferOffsetInBytes(f, 0);
        // Only whole points are written. Each byte also goes into the sum: an INT16 point adds
        // 0x80, so 1000 of them add 128000.
        for (uint32_t k = 0; k + point.size() <= bytes && ok; k += static_cast<uint32_t>(point.size())) {
            ok = std::fwrite(point.data(), 1, point.size(), out.file) == point.size();
            for (uint8_t b : point)
                sum += b;
        }
    }
    uint8_t raw[8];
    // The sum is stored with its highest byte first, whatever the processor's order: 0x0102 ends
    // in the bytes 01 02 after six zeros.
    for (int i = 0; i < 8; ++i)
        raw[i] = static_cast<uint8_t>(sum >> (56 - 8 * i));
    ok = ok && std::fwrite(raw, 1, sizeof raw, out.file) == sizeof raw;
    ok = std::fflush(out.file) == 0 && ok;
    // Closing comes before the removal below, so the file is no longer open when it is deleted.
    ok = out.close() == 0 && ok;
    if (!ok) {
        // A truncated reference file would be read as a reference later.
        report(kErrMediaFull);
        vxfsRemove(path);
        return -1;
    }
    return 0;
}

// Copies bytes without looking at them, so it does not check that the source is a waveform file.
int32_t binFileCopy(const char* from, const char* to)
{
    // Cleared on each call, so entries beyond the number of chunks read 0. A 300-byte file leaves
    // 128, 128, 44.
    std::fill(std::begin(srWfmLastCopyChunks), std::end(srWfmLastCopyChunks), 0);
    // The source is opened first: if it is missing, the target has not yet been created or
    // truncated.
    Stream in(from, "rb");
    if (in.file == nullptr) {
        report(kErrFileNotFound);
        return -1;
    }
    const int fd = vxfsOpen(to, O_RDWR | O_CREAT | O_TRUNC, 0666);
    void* buffer = nullptr;
    FILE* out = fd < 0 ? nullptr : srfdopen(fd, "w+b", &buffer);
    if (out == nullptr) {
        // The descriptor belongs to the stream only once srfdopen succeeds; before that it must be
        // closed by hand or it would leak.
        if (fd >= 0)
            vxfsClose(fd);
        report(kErrFileNotFound);
        return -1;
    }
    char chunk[128];
    bool ok = true;
    int32_t chunks = 0;
    for (;;) {
        const size_t got = std::fread(chunk, 1, sizeof chunk, in.file);
        // fread gives 0 both at the end of the file and on an error, and only ferror tells them
        // apart. Without the test a read error would leave a short copy that counts as complete.
        if (got == 0) {
            ok = std::ferror(in.file) == 0;
            break;
        }
        if (chunks < 3)
            srWfmLastCopyChunks[chunks] = static_cast<int32_t>(got);
        ++chunks;
        if (std::fwrite(chunk, 1, got, out) != got) {
            ok = false;
            break;
        }
    }
    ok = std::fflush(out) == 0 && ok;
    const bool closedOut = srfclose(out, &buffer) == 0;
    const bool closedIn = in.close() == 0;
    if (!ok || !closedOut) {
        // A short copy must not pass for the file.
        report(kErrMediaFull);
        vxfsRemove(to);
        return -1;
    }
    return closedIn ? 0 : -1;
}

// Translates indices into setting codes, derives lengths, scale and position, and refuses anything
// outside the limits before the settings see it. The caller must have read and checked the file
// already; only header values are examined here.
uint32_t srWfmRefHeaderFromFileFields(const wfmStaticFileHdrInfo& info, const referenceWaveformHeader& hdr,
                                      RefWfmHeader* out, int64_t minLength)
{
    (void)info;
    // Values are collected in a local and copied to out at the very end, so a refused file leaves
    // the caller's structure unchanged.
    RefWfmHeader r;
    const uint32_t base = baseCode(hdr.base[0].baseType);
    const uint32_t format = formatCode(hdr.exp[0].format);
    const uint32_t storage = storageCode(hdr.exp[0].storageType);
    if (base == 0 || format == 0 || storage == 0) {
        SYS_logMsg("recall: unknown base %u, format %u or storage %u\n", hdr.base[0].baseType, hdr.exp[0].format,
                   hdr.exp[0].storageType);
        return kErrNotARefFile;
    }
    const bool trevanish = hdr.setType == WFMSET_TREVANISH;
    if (hdr.implicitDimCount == 1) {
        // A trevanish set has its own acquisition code, so its sweep mode is not examined and an
        // unknown one does not refuse the file.
        const uint32_t acq = trevanish ? ACQtrevanish : sweepCode(hdr.base[0].sweepMode);
        if (acq == 0) {
            SYS_logMsg("recall: unknown sweep mode %u\n", hdr.base[0].sweepMode);
            return kErrNotARefFile;
        }
        r.acqType = acq;
        r.trevanishCount = trevanish ? static_cast<int32_t>(hdr.numberOfFrames) : 1;
        const uint32_t width = WfmFacade::bytesPerSample(static_cast<ExpFormatType>(hdr.exp[0].format));
        // These checks must precede the divisions below: they keep both differences from going
        // below zero and the divisor from being 0.
        if (hdr.dataStart < hdr.preChargeStart || hdr.postChargeStop < hdr.postChargeStart || width == 0) {
            SYS_logMsg("recall: curve offsets out of order\n");
            return kErrNotARefFile;
        }
        const int64_t pre = (hdr.dataStart - hdr.preChargeStart) / width;
        const int64_t post = (hdr.postChargeStop - hdr.postChargeStart) / width;
        // The stored size includes both charges. With 2-byte samples, 32 bytes before the data and
        // 32 after it make 16 points each, so a size of 1032 leaves a record of 1000.
        const int64_t length = static_cast<int64_t>(hdr.imp[0].size) - pre - post;
        // The charges must fit the 16-bit fields they are cast to; the length test also catches
        // charges larger than the size, which give a negative length.
        if (pre > INT16_MAX || post > INT16_MAX || length < minLength || length > kMaxRecordLength) {
            SYS_logMsg("recall: record length %lld (charges %lld, %lld) out of range\n",
                       static_cast<long long>(length), static_cast<long long>(pre), static_cast<long long>(post));
            return kErrNotARefFile;
        }
        r.preCharge = static_cast<int16_t>(pre);
        r.postCharge = static_cast<int16_t>(post);
        r.recordLength = static_cast<int32_t>(length);
    } else if (hdr.implicitDimCount == 2) {
        const bool zizir = hdr.dataType == WFMDATA_ZIZIR;
        // Only a ZIZIR map depends on the sweep mode here; other pixel maps get ACQzvh whatever
        // the file says.
        const uint32_t acq = zizir ? sweepCode(hdr.base[0].sweepMode) : ACQzvh;
        // Widening first keeps the product from wrapping at 32 bits: 70000 by 70000 is 4.9
        // billion, which is then refused, while 500 by 200 gives 100000 points and passes.
        const uint64_t length = static_cast<uint64_t>(hdr.imp[0].size) * hdr.imp[1].size;
        // The minimum is raised to at least 1, so an empty map is refused even when the caller
        // passes a minLength of 0.
        if (acq == 0 || length < static_cast<uint64_t>(std::max<int64_t>(minLength, 1)) ||
            length > static_cast<uint64_t>(kMaxRecordLength)) {
            SYS_logMsg("recall: pixel map of %llu points or sweep mode %u refused\n",
                       static_cast<unsigned long long>(length), hdr.base[0].sweepMode);
            return kErrNotARefFile;
        }
        r.acqType = acq;
        r.trevanishCount = 1;
        r.recordLength = static_cast<int32_t>(length);
    } else {
        SYS_logMsg("recall: %u implicit dimensions\n", hdr.implicitDimCount);
        return kErrNotARefFile;
    }
    const double scale = hdr.exp[0].scale * 6400.0;
    // A scale of 0 would divide by zero, so the position becomes NaN and is refused below.
    // Otherwise a file scale of 0.0001 gives 0.64, and a reference point of 1.28 with a view
    // offset of 0.5 gives position 2.5.
    const double position = scale == 0.0 ? NAN : hdr.exp[0].userViewOffset + hdr.exp[0].referencePoint / scale;
    // The comparisons are negated on purpose: NaN fails every comparison, so a NaN scale is
    // refused too, which a plain "too small or too large" test would let through.
    if (!(std::fabs(scale) >= kMinVertScale && std::fabs(scale) <= kMaxVertScale) || !std::isfinite(position) ||
        std::fabs(position) > kMaxVertPosition) {
        SYS_logMsg("recall: vertical scale %g or position %g out of range\n", scale, position);
        return kErrNotARefFile;
    }
    r.baseType = base;
    r.impDimCnt = static_cast<int32_t>(hdr.implicitDimCount);
    r.expDimCnt = static_cast<int32_t>(hdr.explicitDimCount);
    r.horzPosition = 50.0;
    r.horzTDiv = hdr.imp[0].userViewScale;
    r.trigPositionDelay = hdr.imp[0].triggerDelay;
    r.horzScale = hdr.imp[0].scale;
    r.horzOffset = hdr.imp[0].offset;
    copyUnits(r.horzUnits, hdr.imp[0].units, sizeof hdr.imp[0].units);
    r.vertDataFormat = format;
    r.vertStorageType = storage;
    r.vertOffset = hdr.exp[0].referencePoint;
    r.vertScale = scale;
    r.vertPosition = position;
    copyUnits(r.vertUnits, hdr.exp[0].units, sizeof hdr.exp[0].units);
    r.acqVertOffset = static_cast<float>(r.vertOffset);
    r.acqVertPosition = static_cast<float>(position);
    r.acqVertScale = static_cast<float>(scale);
    // Digitizer mode: a wfmDB map is DIGwfmDB, other pixel maps and sampled
    // vectors DIGsample, min/max pairs DIGenvelope.
    if (hdr.implicitDimCount == 2)
        r.acqMode = hdr.dataType == WFMDATA_ZIZIR ? DIGwfmDB : DIGsample;
    else
        r.acqMode = storage == WFMexplicitMinMax ? DIGenvelope : DIGsample;
    if (hdr.implicitDimCount == 2) {
        // The map's second implicit dimension: its numbers reach the settings only
        // within their limits.
        // Its rows run from the top: the instrument's own maps go down by a
        // negative scale, which the settings hold as its size.
        const RefWfmImplicitDim& d = hdr.imp[1];
        const double rowScale = std::fabs(d.scale);
        // The position uses the size of the scale, not its sign: scale -0.04, reference point 0.1
        // and view offset 1 give 1 + 2.5 = 3.5.
        const double extraPosition = d.scale == 0.0 ? NAN : d.userViewOffset + d.referencePoint / rowScale;
        if (!(rowScale >= kMinVertScale && rowScale <= kMaxVertScale) || !std::isfinite(extraPosition) ||
            std::fabs(extraPosition) > kMaxVertPosition || !(std::fabs(d.offset) <= kMaxExtraDimOffset)) {
            SYS_logMsg("recall: extra dimension scale %g, position %g or offset %g out of range\n", d.scale,
                       extraPosition, d.offset);
            return kErrNotARefFile;
        }
        r.hasExtraDim = true;
        r.extraDimScale = rowScale;
        r.extraDimPosition = static_cast<float>(extraPosition);
        r.extraDimOffset = d.offset;
        copyUnits(r.extraDimUnits, d.units, sizeof d.units);
    }
    *out = r;
    return 0;
}

// Proves the whole file intact before any value is used: version, headers, layout against the real
// size, then the byte sum. Error 49 means it could not be opened; later failures give 77.
uint32_t srWfmRefHeaderFromWfmFile(const char* path, RefWfmHeader* out, wfmStaticFileHdrInfo* infoOut)
{
    if (path == nullptr || *path == '\0')
        return kErrFileNotFound;
    Stream in(path, "rb");
    if (in.file == nullptr)
        return kErrFileNotFound;
    if (srWfmCheckFileVersion(in.file) != 1)
        return kErrNotARefFile;
    wfmStaticFileHdrInfo info;
    referenceWaveformHeader hdr{};
    bool ok = true;
    srWfmRecallFileHdrInfo(&info, in.file, &ok);
    if (ok)
        srWfmRecallReferenceHeader(&hdr, in.file, &ok);
    if (!ok)
        return kErrNotARefFile;
    // A damaged file is no reference: the layout must fit the file and the byte
    // sum must be the stored one.
    if (std::fseek(in.file, 0, SEEK_END) != 0)
        return kErrNotARefFile;
    const long size = std::ftell(in.file);
    // The size must hold at least the stored sum, or the count of bytes to add up would go
    // negative. The rewind is needed because the sum covers the file from its first byte, headers
    // included.
    if (size < static_cast<long>(kWfmChecksumBytes) || srWfmCheckFileLayout(info, size) != 0 ||
        srWfmCheckCurveBytes(info, hdr, size) != 0 || std::fseek(in.file, 0, SEEK_SET) != 0)
        return kErrNotARefFile;
    uint64_t sum = 0;
    uint8_t chunk[4096];
    long left = size - static_cast<long>(kWfmChecksumBytes);
    while (left > 0) {
        // The read is capped at the bytes left so that the stored sum is not added to itself. A
        // 10000-byte file sums 9992 bytes in reads of 4096, 4096 and 1800.
        const size_t n = std::fread(chunk, 1, std::min<size_t>(sizeof chunk, static_cast<size_t>(left)), in.file);
        if (n == 0)
            return kErrNotARefFile;
        for (size_t k = 0; k < n; ++k)
            sum += chunk[k];
        left -= static_cast<long>(n);
    }
    uint8_t raw[8];
    if (std::fread(raw, 1, sizeof raw, in.file) != sizeof raw)
        return kErrNotARefFile;
    const bool little = info.byteOrder == kWfmFlagLittleEndian;
    uint64_t stored = 0;
    // The first byte taken ends up highest, so a little-endian file is walked from its last byte:
    // 02 01 followed by six zeros gives 0x0102.
    for (int i = 0; i < 8; ++i)
        stored = stored << 8 | raw[little ? 7 - i : i];
    if (stored != sum)
        return kErrNotARefFile;
    // infoOut is filled once the file has proved intact, even if the settings check that follows
    // refuses its values.
    if (infoOut != nullptr)
        *infoOut = info;
    return srWfmRefHeaderFromFileFields(info, hdr, out);
}

// The file must match the slot's existing layout; the slot is never resized. The sum is gathered
// while reading and compared last.
uint32_t srWfmReloadRefFile(const char* path, WfmFacade* set)
{
    Stream in(path, "rb");
    if (in.file == nullptr)
        return WFMwriteCancel;
    const int32_t big = srWfmFileIsBigEndian(in.file);
    if (big < 0)
        return WFMwriteCancel;
    // Samples need swapping only when the file's byte order differs from the processor's.
    const int swap = big == 1 ? (std::endian::native == std::endian::little) : (std::endian::native == std::endian::big);
    std::fseek(in.file, 0, SEEK_SET);
    wfmStaticFileHdrInfo info;
    referenceWaveformHeader hdr{};
    bool ok = true;
    uint64_t sum = srWfmRecallFileHdrInfo(&info, in.file, &ok);
    if (ok)
        sum += srWfmRecallReferenceHeader(&hdr, in.file, &ok);
    // A file saved from a differently laid out record is refused here, before anything in the set
    // is changed.
    if (!ok || !sameOffsets(set, 0, hdr))
        return WFMwriteCancel;
    const bool trevanish = set->getWaveformSetType() == WFMSET_TREVANISH;
    const uint32_t frames = trevanish ? info.numExtraFrames : 0;
    if (trevanish && frames != 0) {
        // The frame records are read into a copy: a file never changes the slot's
        // layout, and every frame's offsets must be the slot's own.
        WfmFacade scratch(*set);
        sum += srWfmRecallTrevanishDataToWfmHdr(&scratch, frames, in.file, &ok);
        if (!ok)
            return WFMwriteCancel;
        // All frames are compared before any is copied, so a mismatch in a late frame does not
        // leave earlier frames with new time stamps.
        for (uint32_t f = 1; f <= frames; ++f) {
            if (!sameFrameOffsets(&scratch, set, f))
                return WFMwriteCancel;
        }
        // Only the per-frame point offsets and times are taken over; the byte offsets were just
        // shown to be equal.
        for (uint32_t f = 1; f <= frames; ++f) {
            set->setRealPointOffset(scratch.getRealPointOffset(f, 0), f, 0);
            set->setTTOffset(scratch.getTTOffset(f, 0), f, 0);
            set->setTimeStampGmtSeconds(scratch.getTimeStampGmtSeconds(f, 0), f, 0);
            set->setTimeStampFractionalSeconds(scratch.getTimeStampFractionalSeconds(f, 0), f, 0);
        }
    } else if (frames != 0) {
        return WFMwriteCancel;
    }
    const uint32_t width = WfmFacade::bytesPerSample(set->getExplicitDimensionFormat(0, 0));
    if (width == 0 || std::fseek(in.file, static_cast<long>(info.curveBufferOffset), SEEK_SET) != 0)
        return WFMwriteCancel;
    uint32_t curveSum[2] = {};
    for (uint32_t f = 0; f <= frames; ++f) {
        const uint32_t bytes = set->getEndOfCurveBufferOffsetInBytes(f, 0);
        // A buffer must hold whole samples and fit the slot's storage, since freadCsumByte writes
        // straight into it. With 2-byte samples, 2001 bytes are refused.
        if (bytes % width != 0 || bytes > storageBytes(set, f))
            return WFMwriteCancel;
        void* into = set->getBegOfCurveStorage(f, 0);
        // Curves go directly into the slot, so WFMwriteCancel from here on can be returned after
        // the storage has already changed. One curveSum runs across all the frames.
        if (freadCsumByte(into, width, bytes / width, in.file, curveSum, swap) != bytes / width)
            return WFMwriteCancel;
    }
    sum += srCsumValue(curveSum);
    uint8_t raw[8];
    if (std::fread(raw, 1, sizeof raw, in.file) != sizeof raw)
        return WFMwriteCancel;
    uint64_t stored = 0;
    for (int i = 0; i < 8; ++i)
        stored |= static_cast<uint64_t>(raw[big == 1 ? i : 7 - i]) << (56 - 8 * i);
    return stored == sum ? WFMwriteDone : WFMwriteCancel;
}

// sets must reach at least index 12, and the two write arrays need four entries. Any mode other
// than WFMactivation does nothing and returns 0.
int32_t srWfmRecallCurveDataToSlot_cFunc(const uint32_t* mode, uint32_t* writeState, uint32_t* writeDone,
                                         WfmFacade* const* sets, double* gateStart, double* gateEnd,
                                         uint32_t* gatingMode)
{
    if (*mode != WFMactivation)
        return 0;
    for (int32_t r = 0; r < 4; ++r) {
        WfmFacade* set = sets[9 + r];
        // An empty slot leaves its writeState and writeDone entries as they were.
        if (set == nullptr)
            continue;
        char path[SR_WFM_PATH_CHARS];
        if (srWfmBuildPath(path, srWfmDefaultWfmDir, srWfmRefFileName(r)) != 0) {
            report(kErrFileNotFound);
            return 1;
        }
        bool present;
        {
            // The inner block closes this probe before the same path is opened again for saving or
            // reloading.
            Stream check(path, "rb");
            present = check.file != nullptr;
        }
        if (!present) {
            // During a recall's set-up the slot is the source and a missing file is created from
            // it; at any other time a missing file cancels the reference.
            if (srWfmInRecallSetup.load() != 0) {
                srWfmProcessWriteCancel(r);
                // The first file written here resets gatingMode, so later references in the same
                // loop are saved with gating off.
                saveWaveformToDisk(set, path, WFMref1 + static_cast<uint32_t>(r) * 0x4000u, gateStart, gateEnd,
                                   gatingMode, FILEinternal, 0, 500);
                writeState[r] = WFMwriteDone;
            } else {
                writeState[r] = WFMwriteCancel;
            }
        } else {
            writeState[r] = srWfmReloadRefFile(path, set);
        }
        writeDone[r] = 1;
    }
    return 0;
}

// Compares the set with the settings stored for the destination of the current request. It returns
// 1 on any mismatch, and also when no reference index or check point is available.
int32_t refHdrSanityCheck(const WfmFacade* set)
{
    const uint32_t destination = srWfmModeRecord().destinations[0];
    // A file destination has no reference settings to disagree with.
    if (destination == WFMfile)
        return 0;
    const int32_t u = srWfmCnvrtDbWfmEnumToZeroIndexByType(destination);
    if (u < 0 || dbCheckPoint == nullptr)
        return 1;
    const uint32_t el = static_cast<uint32_t>(u);
    // A failed silent lookup yields the default 0, which matches neither dimension count and ends
    // in the final return 1.
    const int32_t impCount = dbCheckPoint->getLongAt(refMgr_impDimCnt, el, dbErrorSilent, 0);
    const WfmDataType kind = set->getWaveformDataType(0);
    if (impCount == 1) {
        if (kind != WFMDATA_VECTOR)
            return 1;
        // The record length is compared for single sets only; other set types pass on data kind
        // and format alone.
        if (set->getWaveformSetType() == WFMSET_SINGLE &&
            static_cast<int32_t>(set->getRecordLength(0, 0)) !=
                dbCheckPoint->getLongAt(refMgr_recordLength, el, dbErrorSilent, 0))
            return 1;
        const uint32_t format = dbCheckPoint->getEnumAt(refMgr_vertDataFormat, el, dbErrorSilent, 0);
        const uint32_t storage = dbCheckPoint->getEnumAt(refMgr_vertStorageType, el, dbErrorSilent, 0);
        if (format == WFMexplicitInt16 || format == WFMexplicitFP32)
            return 0;
        // 64-bit counts are accepted in a one-dimensional reference only when it is stored as a
        // vertical or horizontal histogram.
        return format == WFMexplicitUInt64 && (storage == WFMexplicitVertHist || storage == WFMexplicitHorzHist)
                   ? 0
                   : 1;
    }
    // Two dimensions need a pixel map in the set and 64-bit points in the settings; the map's size
    // is not compared.
    if (impCount == 2)
        return (kind == WFMDATA_PIXMAP || kind == WFMDATA_ZIZIR) &&
                       dbCheckPoint->getEnumAt(refMgr_extraDimDataFormat, el, dbErrorSilent, 0) ==
                           WFMexplicitUInt64
                   ? 0
                   : 1;
    return 1;
}

SHELL_FUNC(binFileCopy);
SHELL_FUNC(refHdrSanityCheck);
SHELL_FUNC(srWfmSaveHistogram);
SHELL_FUNC(srWfmWriteNullDataToFile);
