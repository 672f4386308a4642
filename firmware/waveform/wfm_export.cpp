/*
 * Saves a waveform as text for spreadsheets, MathCad or MATLAB. srWfmSaveWaveformInSpecialFormat
 * opens the file, turns the requested points into a zero-based range and picks a writer by file
 * format and by whether the data is a vector or a two-dimensional count matrix. The writers get
 * their values, axes and frame range from FormatSupportWfm, which reads the header and the curve
 * storage. Write failures are gathered in a flag and acted on at the end, where an incomplete file
 * is closed, removed and reported. The MathCad and MATLAB writers also produce a second file with
 * the settings.
 */
#include "waveform/wfm_export.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstring>

#include "acquisition/null_values.h"
#include "diagnostics/error_reporter.h"
#include "paramdb/isdb_facade.h"
#include "platform/sys_assert.h"
#include "vxfs.h"
#include "waveform/ref_wfm_format.h"
#include "waveform/sr_file_io.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_slot_interface.h"

namespace {

// Reported when a write or flush fails.
constexpr uint32_t kErrMediaFull = 44;
// Reported when an output file cannot be opened, including when its path is missing or too long.
constexpr uint32_t kErrNoSuchFile = 49;

constexpr uint32_t saveRecallWfm_dataFrameStart = 0x019F8054;
constexpr uint32_t saveRecallWfm_dataFrameStop = 0x019FC0D4;
constexpr uint32_t trevanish_selFrame = 0x011A0054;

// The functions that fill a caller's text with one info row write up to this many bytes, so the
// caller's buffer must be at least this large.
constexpr size_t kText = 256;
// Includes the ending zero, unlike kLabel, whose buffers need one byte more.
constexpr size_t kUnits = 20;
constexpr size_t kLabel = 32;

// With no reporter installed the error is dropped, and the caller learns of the failure only from
// the return value.
void reportError(uint32_t id)
{
    if (ErrorReporterPtr != nullptr)
        ErrorReporterPtr->addError(id);
}

// The text goes out whole or the write counts as failed.
bool put(FILE* stream, const char* text)
{
    // An empty text counts as success, which the writers rely on for rows that carry no setting.
    const size_t n = std::strlen(text);
    return std::fwrite(text, 1, n, stream) == n;
}

template <typename... A>
bool putf(FILE* stream, const char* format, A... args)
{
    char text[kText];
    // snprintf returns the length the full text would have had, so 256 or more means it was cut.
    // Such a text is not written at all and counts as a failed write.
    const int n = std::snprintf(text, sizeof text, format, args...);
    return n >= 0 && static_cast<size_t>(n) < sizeof text && put(stream, text);
}

// A value cell: "%12.9g" or "#N/A", then the separator or line end.
bool putValue(FILE* stream, double v, const char* after)
{
    return IsNAN(v) ? putf(stream, "#N/A%s", after) : putf(stream, "%12.9g%s", v, after);
}

int32_t dirtyLong(uint32_t id, int32_t dflt)
{
    return dbDirty != nullptr ? dbDirty->getLong(id, static_cast<dbErrorBehavior>(0), dflt) : dflt;
}

// Frames first..last in order, whichever way round they were given.
void orderedFrames(const FormatSupportWfm& support, int32_t* first, int32_t* count)
{
    // Both ends are zero-based and inclusive: a start of 7 and a stop of 3 give first 3 and count
    // 5. The count is therefore at least 1.
    int32_t a = support.GetFrameStartIndex();
    int32_t b = support.GetFrameStopIndex();
    if (a > b)
        std::swap(a, b);
    *first = a;
    *count = b - a + 1;
}

// Reads a value at an address that need not be aligned for T, in the processor's own byte order.
template <typename T>
T readAt(const uint8_t* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

void removeFile(FILE* stream, void** buffer, const char* path)
{
    // The stream is closed before its file is removed.
    srfclose(stream, buffer);
    vxfsRemove(path);
}

}   // namespace

bool IsNAN(double x) { return isDoubleNAN(x) != 0; }
bool IsNAN(float x) { return isNAN(x) != 0; }

// ---- FormatSupportWfm

FormatSupportWfm::FormatSupportWfm(const WfmFacade& set, const referenceWaveformHeader& header,
                                   const wfmStaticFileHdrInfo& info)
    : set(set), header(header), info(info)
{
}

// True for a single two-dimensional matrix: imp[0] is then the horizontal axis and imp[1] the
// vertical one. The exporters use this to choose between the matrix and the vector writers.
bool FormatSupportWfm::IsZvhWfm() const
{
    return header.setType == 0 && header.explicitDimCount == 1 && header.implicitDimCount == 2 &&
           (header.dataType == WFMDATA_PIXMAP || header.dataType == WFMDATA_ZIZIR);
}

bool FormatSupportWfm::isVector() const
{
    return (header.setType == 0 || header.setType == 1) && header.explicitDimCount == 1 &&
           header.implicitDimCount == 1 && header.dataType == WFMDATA_VECTOR;
}

bool FormatSupportWfm::isSegmented() const { return header.setType == 1; }

uint32_t FormatSupportWfm::bytesPerPoint() const { return info.bytesPerPoint; }

double FormatSupportWfm::GetVSampleValue(int32_t i, int32_t frame) const
{
    if (!isVector())
        return 0.0;
    const uint32_t format = header.exp[0].format;
    if (format != EXPLICIT_INT16 && format != EXPLICIT_INT32 && format != EXPLICIT_FP32 && format != EXPLICIT_FP64)
        return 0.0;
    const uint32_t bpp = bytesPerPoint();
    // The address advances by bpp while the read takes the width of the format; if the two
    // disagreed, values would be picked from the wrong bytes.
    SYS_ASSERT(bpp == WfmFacade::bytesPerSample(static_cast<ExpFormatType>(format)));
    const auto c = static_cast<uint32_t>(frame);
    const auto* storage = static_cast<const uint8_t*>(set.getBegOfCurveStorage(c, 0));
    SYS_ASSERT(storage != nullptr);
    // i is widened first because a 32-bit signed by unsigned product would be unsigned and could
    // wrap.
    const uint8_t* p = storage + set.getCurveDataOffsetInBytes(c, 0) + static_cast<int64_t>(i) * bpp;
    double x = 0.0;
    switch (format) {
    case EXPLICIT_INT16: x = readAt<int16_t>(p); break;
    case EXPLICIT_INT32: x = readAt<int32_t>(p); break;
    case EXPLICIT_FP32: x = readAt<float>(p); break;
    default: x = readAt<double>(p); break;
    }
    return x * header.exp[0].scale + header.exp[0].offset;
}

uint64_t FormatSupportWfm::GetZvhValue(int32_t i, int32_t j) const
{
    SYS_ASSERT(IsZvhWfm());
    SYS_ASSERT(bytesPerPoint() == 8);
    const auto* storage = static_cast<const uint8_t*>(set.getBegOfCurveStorage(0, 0));
    SYS_ASSERT(storage != nullptr);
    const uint8_t* data = storage + set.getCurveDataOffsetInBytes(0, 0);
    // Row order keeps the horizontal neighbours together, column order the vertical ones. For a
    // matrix 500 wide and 200 high, i = 3 and j = 2 give index 1003 in row order and 602 in column
    // order.
    int64_t index;
    if (header.exp[0].storageType == EXPLICIT_ROW_ORDER)
        index = i + static_cast<int64_t>(j) * GetHSize();
    else if (header.exp[0].storageType == EXPLICIT_COLUMN_ORDER)
        index = j + static_cast<int64_t>(i) * GetVSize();
    else
        return 0;
    return readAt<uint64_t>(data + 8 * index);
}

uint32_t FormatSupportWfm::GetHSize() const
{
    if (IsZvhWfm())
        return header.imp[0].size;
    const uint32_t bpp = bytesPerPoint();
    if (bpp == 0)
        return 0;
    // Both positions are in bytes: data from 32 to 20032 at 2 bytes per point makes 10000 points.
    // postChargeStart must not lie before dataStart, since the subtraction is unsigned.
    return (header.postChargeStart - header.dataStart) / bpp;
}

uint32_t FormatSupportWfm::GetVSize() const { return IsZvhWfm() ? header.imp[1].size : 0; }

double FormatSupportWfm::GetHIncrement() const { return header.imp[0].scale; }

double FormatSupportWfm::GetVIncrement() const { return header.imp[1].scale; }

int32_t FormatSupportWfm::GetTriggerPoint() const
{
    const double inc = GetHIncrement();
    if (inc == 0.0)
        return 0;
    // The sample index at which the axis crosses zero, cut towards zero: offset -5 with increment
    // 2 gives 2.5 and so 2. An offset of +5 gives -2, a point before the record.
    return static_cast<int32_t>(std::trunc(-(header.imp[0].offset / inc)));
}

double FormatSupportWfm::GetTriggerTime() const { return set.getTTOffset(0, 0) * GetHIncrement(); }

double FormatSupportWfm::GetHIndexValue(int32_t i) const
{
    // Time relative to the whole-numbered trigger point: with trigger point 2 and increment 2,
    // index 0 lies at -4 and index 2 at 0.
    return static_cast<double>(i - GetTriggerPoint()) * GetHIncrement();
}

double FormatSupportWfm::GetVIndexValue(int32_t i) const
{
    return (i - GetVOffset()) * GetVIncrement() + GetVZero();
}

double FormatSupportWfm::GetVOffset() const { return header.imp[0].userViewOffset; }

double FormatSupportWfm::GetVZero() const { return header.imp[1].offset; }

// Fills values with the samples of frame 0 and returns 1. The array must hold GetHSize() doubles.
// For matrix data it returns 0 and leaves the array untouched.
int32_t FormatSupportWfm::GetVSamples(double* values) const
{
    if (IsZvhWfm())
        return 0;
    const uint32_t n = GetHSize();
    for (uint32_t i = 0; i < n; ++i)
        values[i] = GetVSampleValue(static_cast<int32_t>(i), 0);
    return 1;
}

void FormatSupportWfm::GetHUnits(char* text) const
{
    std::memcpy(text, header.imp[0].units, kUnits);
    // text must hold 20 bytes. The last one is overwritten so that units filling the whole field
    // still end, at the cost of their last character.
    text[kUnits - 1] = '\0';
}

void FormatSupportWfm::GetVUnits(char* text) const
{
    std::memcpy(text, header.imp[1].units, kUnits);
    text[kUnits - 1] = '\0';
}

// text must hold 33 bytes, the 32 of the stored label and an ending zero.
const char* FormatSupportWfm::GetLabel(char* text) const
{
    std::memcpy(text, info.label, kLabel);
    text[kLabel] = '\0';
    return text;
}

// A frame setting of 0 (the database's default) names the first frame, as 1 does:
// the index never falls before frame 0.
int32_t FormatSupportWfm::frameIndex(int32_t wanted) const
{
    if (!isSegmented())
        return 0;
    // Treating no acquired frames as one keeps the upper limit at index 0.
    const int32_t acquired = std::max<int32_t>(static_cast<int32_t>(header.numberOfAcquiredFrames), 1);
    // Turns a one-based setting into an index within the acquired frames. With 10 acquired,
    // settings 0, 1, 4 and 25 give 0, 0, 3 and 9.
    return std::max(std::min(acquired, wanted) - 1, 0);
}

int32_t FormatSupportWfm::GetFrameStartIndex() const
{
    return frameIndex(dirtyLong(saveRecallWfm_dataFrameStart, 0));
}

int32_t FormatSupportWfm::GetFrameStopIndex() const { return frameIndex(dirtyLong(saveRecallWfm_dataFrameStop, 0)); }

int32_t FormatSupportWfm::GetFrameSelIndex() const
{
    if (!isSegmented())
        return 0;
    const int32_t index = slotIdToWaveformIndex(set.getWfmSetSlotID());
    // Stays 0, and so selects the first frame, when the slot has no waveform index or there is no
    // database.
    int32_t wanted = 0;
    if (index >= 0 && dbDirty != nullptr)
        wanted = dbDirty->getLongAt(trevanish_selFrame, static_cast<uint32_t>(index),
                                    static_cast<dbErrorBehavior>(0), 0);
    return frameIndex(wanted);
}

// ---- Spreadsheet

void saveSpreadSheetFormatInfo(int32_t row, char* text, const FormatSupportWfm& support, const char* separator,
                               int32_t start, int32_t stop, bool withInfo, int32_t frameCount)
{
    text[0] = '\0';
    if (!withInfo)
        return;
    const char* s = separator;
    char units[kUnits];
    char label[kLabel + 1];
    // A setting takes three cells (name, value, unit) to the left of a data line. Each case writes
    // exactly three separators, filled or not, because otherwise the time and value columns would
    // shift from line to line.
    switch (row) {
    case 0:
        std::snprintf(text, kText, "\"Record Length\"%s%ld%s\"Points\"%s", s, static_cast<long>(stop - start + 1), s,
                      s);
        break;
    case 1:
        support.GetHUnits(units);
        std::snprintf(text, kText, "\"Sample Interval\"%s%12.9g%s%s%s", s, support.GetHIncrement(), s, units, s);
        break;
    case 2:
        // Counted from the first exported point: trigger point 500 with start 100 gives 400. It is
        // negative when the trigger lies before the range.
        std::snprintf(text, kText, "\"Trigger Point\"%s%ld%s\"%s\"%s", s,
                      static_cast<long>(support.GetTriggerPoint() - start), s, "Samples", s);
        break;
    case 3:
        support.GetHUnits(units);
        std::snprintf(text, kText, "\"Trigger Time\"%s%12.9g%s%s%s", s, support.GetTriggerTime(), s, units, s);
        break;
    case 4: std::snprintf(text, kText, "\"%s\"%s%s%s", support.GetLabel(label), s, s, s); break;
    case 5:
        // A single frame needs no count and falls through to the blank cells.
        if (frameCount != 1) {
            std::snprintf(text, kText, "\"Trevanish Count\"%s%ld%s\"Frames\"%s", s, static_cast<long>(frameCount), s,
                          s);
            break;
        }
        [[fallthrough]];
    default: std::snprintf(text, kText, "%s%s%s", s, s, s); break;
    }
}

int32_t saveSpreadSheetFormat(FILE* stream, const FormatSupportWfm& support, int32_t start, int32_t stop,
                              const char* separator, bool withInfo)
{
    int32_t firstFrame, frameCount;
    orderedFrames(support, &firstFrame, &frameCount);
    bool ok = true;
    int32_t row = 0;
    char text[kText];
    for (int32_t frame = firstFrame; frame < firstFrame + frameCount; ++frame) {
        // row runs on across frames, so the settings appear once at the top of the file and not
        // again for each frame. Frames follow one another without a gap. With fewer than six data
        // lines in all, the later settings have no line to stand on.
        for (int32_t i = start; i <= stop; ++i, ++row) {
            const double v = support.GetVSampleValue(i, frame);
            if (withInfo) {
                saveSpreadSheetFormatInfo(row, text, support, separator, start, stop, withInfo, frameCount);
                // The write comes before "&& ok", here and in the other writers, so it is still
                // attempted after an earlier failure while ok stays false.
                ok = put(stream, text) && ok;
                const double t = support.GetHIndexValue(i);
                ok = (IsNAN(t) ? putf(stream, "#N/A%s", separator) : putf(stream, "%12.9g%s", t, separator)) && ok;
            }
            ok = putValue(stream, v, NL) && ok;
        }
    }
    return ok ? 1 : 0;
}

// ---- Count matrix

void saveSpreadSheetFormatZvhSpecialInfo(int32_t orientation, int32_t row, char* text,
                                         const FormatSupportWfm& support, const char* separator, int32_t start,
                                         int32_t stop, uint32_t verticalSize, bool withInfo)
{
    text[0] = '\0';
    if (!withInfo)
        return;
    const char* s = separator;
    // Orientations 0 and 1 run one line per vertical index: rows and columns swap.
    const bool byVertical = orientation == 0 || orientation == 1;
    const auto points = static_cast<long>(stop - start + 1);
    const long rows = byVertical ? static_cast<long>(verticalSize) : points;
    const long columns = byVertical ? points : static_cast<long>(verticalSize);
    double top, rowIncrement, left, columnIncrement;
    if (byVertical) {
        const bool descending = orientation == 1;
        // With 200 vertical indices, orientation 1 starts at index 199 and steps by the negative
        // increment, matching the line order in saveSpreadSheetFormatZvh.
        top = support.GetVIndexValue(descending ? static_cast<int32_t>(verticalSize) - 1 : 0);
        rowIncrement = descending ? -support.GetVIncrement() : support.GetVIncrement();
        left = support.GetHIndexValue(start);
        columnIncrement = support.GetHIncrement();
    } else {
        top = support.GetHIndexValue(start);
        rowIncrement = support.GetHIncrement();
        left = support.GetVIndexValue(0);
        columnIncrement = support.GetVIncrement();
    }
    // A setting takes two cells here, name and value, with two separators in each case, so the
    // counts start in the third column on every line.
    switch (row) {
    case 0: std::snprintf(text, kText, "Total Rows%s%ld%s", s, rows, s); break;
    case 1: std::snprintf(text, kText, "Top Row %s%f%s", s, top, s); break;
    case 2: std::snprintf(text, kText, "Row Increment%s%g%s", s, rowIncrement, s); break;
    case 3: std::snprintf(text, kText, "Total Columns%s%ld%s", s, columns, s); break;
    case 4: std::snprintf(text, kText, "Left Column %s%f%s", s, left, s); break;
    case 5: std::snprintf(text, kText, "Column Increment%s%g%s", s, columnIncrement, s); break;
    case 6: std::snprintf(text, kText, "Trigger Point%s%ld%s", s, static_cast<long>(support.GetTriggerPoint()), s); break;
    case 7: std::snprintf(text, kText, "Trigger Time%s%12.9g%s", s, support.GetTriggerTime(), s); break;
    case 8: std::snprintf(text, kText, "Sample Interval%s%12.9g%s", s, support.GetHIncrement(), s); break;
    default: std::snprintf(text, kText, "%s%s", s, s); break;
    }
}

int32_t saveSpreadSheetFormatZvh(FILE* stream, const FormatSupportWfm& support, int32_t start, int32_t stop,
                                 const char* separator, int32_t orientation, bool withInfo)
{
    const uint32_t vsize = support.GetVSize();
    const auto vcount = static_cast<int32_t>(vsize);
    bool ok = true;
    char text[kText];
    int32_t row = 0;
    // Writes one line of the matrix: the info cells for this row, then the given number of counts.
    // count(k) supplies the k-th one, so the two loops below differ only in how they map k to
    // matrix indices.
    auto line = [&](auto&& count, int32_t cells) {
        saveSpreadSheetFormatZvhSpecialInfo(orientation, row, text, support, separator, start, stop, vsize, withInfo);
        ok = put(stream, text) && ok;
        // The last count is followed by the line end in place of a separator, so no empty column
        // trails.
        for (int32_t k = 0; k < cells; ++k)
            ok = putf(stream, "%" PRIu64 "%s", count(k), k + 1 < cells ? separator : NL) && ok;
        // Without counts the loop writes no line end, so it is added here.
        if (cells == 0)
            ok = put(stream, NL) && ok;
        ++row;
    };
    if (orientation == 0 || orientation == 1) {
        for (int32_t n = 0; n < vcount; ++n) {
            // Orientation 0 goes up through the vertical indices and 1 goes down, from 199 to 0
            // for 200 of them. Other orientations take the branch below, with one line per
            // horizontal index.
            const int32_t v = orientation == 0 ? n : vcount - 1 - n;
            line([&](int32_t k) { return support.GetZvhValue(start + k, v); }, stop - start + 1);
        }
    } else {
        for (int32_t h = start; h <= stop; ++h)
            line([&](int32_t k) { return support.GetZvhValue(h, k); }, vcount);
    }
    return ok ? 1 : 0;
}

// ---- MathCad and MATLAB

bool srWfmMathCadHeaderPath(const char* path, char* out, size_t outSize)
{
    // The suffix replaces the extension: "C:/wfm.v2/ch1.dat" becomes "C:/wfm.v2/ch1_hdr.dat".
    static constexpr char kSuffix[] = "_hdr.dat";
    const size_t length = std::strlen(path);
    size_t nameStart = 0;
    for (size_t k = 0; k < length; ++k)
        if (path[k] == '\\' || path[k] == '/' || path[k] == ':')
            nameStart = k + 1;
    // The search begins at the file name, so the dot in "wfm.v2" is not taken for the start of an
    // extension when the name itself has none.
    const char* dot = std::strrchr(path + nameStart, '.');
    const size_t keep = dot != nullptr ? static_cast<size_t>(dot - path) : length;
    // sizeof counts the suffix's ending zero, 9 bytes in all. A 512-byte out thus takes up to 503
    // characters of path; a longer one is refused and out is left as it was.
    if (keep + sizeof kSuffix > outSize)
        return false;
    std::memcpy(out, path, keep);
    std::memcpy(out + keep, kSuffix, sizeof kSuffix);
    return true;
}

namespace {

// Keeps together what closing needs, the stream and its buffer, and the path needed to remove the
// file after a failure.
struct HeaderFile {
    FILE* stream = nullptr;
    void* buffer = nullptr;
    char path[512] = {};
};

// Opens the header file beside path; reports 49 when it cannot.
bool openHeader(const char* path, HeaderFile* header)
{
    // The path must be built before the open; if it does not fit, the open is skipped.
    if (!srWfmMathCadHeaderPath(path, header->path, sizeof header->path) ||
        (header->stream = srfopen(header->path, "wb", &header->buffer)) == nullptr) {
        reportError(kErrNoSuchFile);
        return false;
    }
    return true;
}

// Flushes and closes the header file when everything went out; otherwise reports
// 44 and removes it. 1 or 0.
int32_t finishHeader(HeaderFile* header, bool ok)
{
    // Flushing before the close makes an error in writing buffered bytes visible while the file
    // can still be reported and removed. ok also covers the data file, so a failure there removes
    // the header too.
    if (ok && std::fflush(header->stream) == 0) {
        srfclose(header->stream, &header->buffer);
        return 1;
    }
    reportError(kErrMediaFull);
    removeFile(header->stream, &header->buffer, header->path);
    return 0;
}

}   // namespace

void saveMathCadFormatInfo(char* text, const char* lineEnd, const FormatSupportWfm& support, int32_t row,
                           int32_t start, int32_t stop, bool withHeader, int32_t frameCount)
{
    text[0] = '\0';
    if (!withHeader)
        return;
    // The lines carry bare numbers without names, so a reader tells them apart by their order
    // alone. The rows beyond the last case leave the text empty and add nothing to the header
    // file.
    switch (row) {
    case 0: std::snprintf(text, kText, "%ld%s", static_cast<long>(stop - start + 1), lineEnd); break;
    case 1: std::snprintf(text, kText, "%5.3g%s", support.GetHIncrement(), lineEnd); break;
    case 2: std::snprintf(text, kText, "%ld%s", static_cast<long>(support.GetTriggerPoint() - start), lineEnd); break;
    case 3: std::snprintf(text, kText, "%12.9g%s", support.GetTriggerTime(), lineEnd); break;
    case 4:
        // The fifth line exists only when more than one frame is written.
        if (frameCount != 1)
            std::snprintf(text, kText, "%ld%s", static_cast<long>(frameCount), lineEnd);
        break;
    default: break;
    }
}

int32_t saveMathCadFormat(FILE* stream, const char* path, const FormatSupportWfm& support, int32_t start,
                          int32_t stop, const char* lineEnd, bool withHeader)
{
    HeaderFile header;
    // -1 tells the dispatcher that the error has already been reported; 0 means a failed write.
    if (withHeader && !openHeader(path, &header))
        return -1;
    int32_t firstFrame, frameCount;
    orderedFrames(support, &firstFrame, &frameCount);
    bool ok = true;
    int32_t row = 0;
    char text[kText];
    for (int32_t frame = firstFrame; frame < firstFrame + frameCount; ++frame) {
        for (int32_t i = start; i <= stop; ++i, ++row) {
            ok = putValue(stream, support.GetVSampleValue(i, frame), lineEnd) && ok;
            // The header file is filled alongside the data, one setting per data line, so a range
            // with fewer lines than settings writes only the first of them.
            if (withHeader) {
                saveMathCadFormatInfo(text, lineEnd, support, row, start, stop, withHeader, frameCount);
                ok = put(header.stream, text) && ok;
            }
        }
    }
    // finishHeader stands first so that it runs, and closes the header file, even when ok is
    // already false.
    if (withHeader)
        ok = finishHeader(&header, ok) == 1 && ok;
    return ok ? 1 : 0;
}

void saveMathCadFormatZvhInfo(char* text, const char* lineEnd, const FormatSupportWfm& support, int32_t row)
{
    text[0] = '\0';
    switch (row) {
    case 0: std::snprintf(text, kText, "%ld%s", static_cast<long>(support.GetHSize()), lineEnd); break;
    case 1: std::snprintf(text, kText, "%12.9g%s", support.GetHIncrement(), lineEnd); break;
    case 2: std::snprintf(text, kText, "%ld%s", static_cast<long>(support.GetVSize()), lineEnd); break;
    case 3: std::snprintf(text, kText, "%12.9g%s", support.GetVIncrement(), lineEnd); break;
    case 4: std::snprintf(text, kText, "%ld%s", static_cast<long>(support.GetTriggerPoint()), lineEnd); break;
    case 5: std::snprintf(text, kText, "%12.9g%s", support.GetTriggerTime(), lineEnd); break;
    default: break;
    }
}

int32_t saveMathCadFormatZvh(FILE* stream, const char* path, const FormatSupportWfm& support, int32_t start,
                             int32_t stop, int32_t orientation, const char* separator, bool withHeader)
{
    HeaderFile header;
    if (withHeader && !openHeader(path, &header))
        return -1;
    // The info cells are switched off, which leaves pure numbers in the data file; the settings go
    // to the header file below.
    bool ok = saveSpreadSheetFormatZvh(stream, support, start, stop, separator, orientation, false) == 1;
    if (withHeader) {
        char text[kText];
        // The limit must match the cases of saveMathCadFormatZvhInfo; adding a setting there needs
        // a change here.
        for (int32_t row = 0; row < 6; ++row) {
            saveMathCadFormatZvhInfo(text, NL, support, row);
            ok = put(header.stream, text) && ok;
        }
        ok = finishHeader(&header, ok) == 1 && ok;
    }
    return ok ? 1 : 0;
}

// ---- Dispatch

int32_t srWfmSaveWaveformInSpecialFormat(uint32_t format, const referenceWaveformHeader* header,
                                         const wfmStaticFileHdrInfo* info, const WfmFacade* set,
                                         const char* path, int32_t firstPoint, int32_t lastPoint)
{
    SYS_ASSERT(header != nullptr && info != nullptr && set != nullptr);
    SYS_ASSERT(format == FILEspreadCSV || format == FILEspreadTXT || format == FILEmathcad || format == FILEmatlab);
    void* buffer = nullptr;
    // A null or empty path is treated like a file that cannot be opened.
    FILE* stream = (path != nullptr && path[0] != '\0') ? srfopen(path, "wb", &buffer) : nullptr;
    if (stream == nullptr) {
        reportError(kErrNoSuchFile);
        return 0;
    }

    const FormatSupportWfm support(*set, *header, *info);
    const auto size = static_cast<int32_t>(support.GetHSize());
    // The points arrive counted from 1, in either order, and are limited to the record: 1200 and 1
    // with size 1000 become 1 and 1000, then 0 and 999 after the steps below. They are not raised
    // at the lower end, so the caller must pass at least 1.
    int32_t first = std::min(firstPoint, size);
    int32_t last = std::min(lastPoint, size);
    if (first > last)
        std::swap(first, last);
    --first;
    --last;

    int32_t result;
    const bool zvh = support.IsZvhWfm();
    if (format == FILEspreadCSV || format == FILEspreadTXT) {
        const char* separator = format == FILEspreadCSV ? "," : "\t";
        // Orientation 2 gives one line per horizontal index, with the vertical counts across.
        result = zvh ? saveSpreadSheetFormatZvh(stream, support, first, last, separator, 2, true)
                     : saveSpreadSheetFormat(stream, support, first, last, separator, true);
    } else {
        result = zvh ? saveMathCadFormatZvh(stream, path, support, first, last, 2, "\t", true)
                     : saveMathCadFormat(stream, path, support, first, last, NL, true);
    }

    // Success also needs the flush, since buffered data may fail to reach the file only now.
    if (result == 1 && std::fflush(stream) == 0) {
        srfclose(stream, &buffer);
        return 1;
    }
    // -1 means openHeader has already reported its own error. The data file is still removed
    // below, as it is useless without its header.
    if (result != -1)
        reportError(kErrMediaFull);
    removeFile(stream, &buffer, path);
    return 0;
}
