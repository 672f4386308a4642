// The reference waveform file reader and the waveform text export.
#include "draveline.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "files/directory.h"
#include "mfc/exceptions.h"

namespace {

// The file's layout: a 78-byte information block, the 742-byte header, 24 + 30
// bytes of records per extra frame, the curve block and an 8-byte byte sum.
constexpr uint64_t kInfoBytes = 78;
constexpr uint64_t kHeaderBytes = 742;
constexpr uint64_t kFixedBytes = kInfoBytes + kHeaderBytes;
constexpr uint64_t kFrameStampBytes = 24;
constexpr uint64_t kCurveRecordBytes = 30;
constexpr uint64_t kSumBytes = 8;
// Larger files than this are no waveform the instrument saves.
constexpr uint64_t kLargestFile = 512ull << 20;

constexpr int kSampleWidth[] = {2, 4, 4, 8, 4, 8};

// Fields read in the file's byte order; every offset was checked against the size.
struct Bytes {
    const std::vector<uint8_t>& b;
    bool little;
    uint64_t u(size_t at, int n) const
    {
        uint64_t v = 0;
        for (int k = 0; k < n; ++k) {
            const uint64_t byte = b[at + static_cast<size_t>(k)];
            v |= little ? byte << (8 * k) : byte << (8 * (n - 1 - k));
        }
        return v;
    }
    uint32_t u32(size_t at) const { return static_cast<uint32_t>(u(at, 4)); }
    double f64(size_t at) const
    {
        const uint64_t v = u(at, 8);
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    CString text(size_t at, size_t n) const
    {
        std::string s(reinterpret_cast<const char*>(b.data() + at), n);
        s.resize(std::strlen(s.c_str()));
        return CString(s.c_str());
    }
};

struct CurveOffsets {
    uint32_t pre, data, postStart, postStop, end;
    bool ordered() const { return pre <= data && data <= postStart && postStart <= postStop && postStop <= end; }
};

double decode(const uint8_t* p, int format, bool little)
{
    const int n = kSampleWidth[format];
    uint64_t v = 0;
    for (int k = 0; k < n; ++k) v |= static_cast<uint64_t>(p[k]) << (8 * (little ? k : n - 1 - k));
    switch (format) {
    case 0:
        return static_cast<int16_t>(v);
    case 1:
        return static_cast<int32_t>(v);
    case 2:
        return static_cast<uint32_t>(v);
    case 3:
        return static_cast<double>(v);
    case 4: {
        const uint32_t w = static_cast<uint32_t>(v);
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    default: {
        double d;
        std::memcpy(&d, &v, sizeof d);
        return d;
    }
    }
}

}  // namespace

bool CCvxRefMem::refuse(const char* why)
{
    m_error = why;
    m_valid = false;
    m_frames.clear();
    return false;
}

bool CCvxRefMem::AttachFile(CFile* file)
{
    m_file = file;
    m_error.Empty();
    m_valid = false;
    m_frames.clear();
    if (!file) return refuse("no file");
    std::vector<uint8_t> data;
    try {
        const ULONGLONG length = file->GetLength();
        if (length < kFixedBytes + kSumBytes) return refuse("shorter than the headers");
        if (length > kLargestFile) return refuse("larger than any waveform file");
        data.resize(static_cast<size_t>(length));
        file->SeekToBegin();
        size_t got = 0;
        while (got < data.size()) {
            const UINT n = file->Read(data.data() + got, static_cast<UINT>(data.size() - got));
            if (n == 0) break;
            got += n;
        }
        if (got != data.size()) return refuse("short read");
    } catch (CException* e) {
        e->Delete();
        return refuse("the file cannot be read");
    }
    const uint64_t size = data.size();
    if (data[0] == 0xF0 && data[1] == 0xF0)
        m_little = false;
    else if (data[0] == 0x0F && data[1] == 0x0F)
        m_little = true;
    else
        return refuse("no byte-order flag");
    const Bytes f{data, m_little};
    if (std::memcmp(data.data() + 2, ":WFM#001", 8) != 0) return refuse("not a waveform file version");
    if (f.u(11, 4) != size - 15) return refuse("byte count does not match the file");
    if (f.u(76, 2) != kHeaderBytes) return refuse("header size");
    const uint64_t extra = f.u32(72);
    if (extra > (size - kFixedBytes - kSumBytes) / (kFrameStampBytes + kCurveRecordBytes))
        return refuse("more frame records than the file holds");
    const uint64_t curveOffset = f.u32(16);
    if (curveOffset != kFixedBytes + extra * (kFrameStampBytes + kCurveRecordBytes)) return refuse("curve offset");
    uint64_t sum = 0;
    for (uint64_t k = 0; k < size - kSumBytes; ++k) sum += data[k];
    if (f.u(size - kSumBytes, 8) != sum) return refuse("checksum");

    const uint32_t format = f.u32(238);
    if (format > 5) return refuse("sample format");
    m_format = static_cast<int>(format);
    m_width = kSampleWidth[format];
    if (data[15] != m_width) return refuse("bytes per point do not fit the format");
    const uint32_t implicitDims = f.u32(114);
    m_pixelMap = implicitDims == 2;

    const uint64_t curveBytes = size - kSumBytes - curveOffset;
    std::vector<CurveOffsets> frames;
    frames.push_back(CurveOffsets{f.u32(800), f.u32(804), f.u32(808), f.u32(812), f.u32(816)});
    for (uint64_t k = 0; k < extra; ++k) {
        const size_t at = static_cast<size_t>(kFixedBytes + extra * kFrameStampBytes + k * kCurveRecordBytes);
        frames.push_back(CurveOffsets{f.u32(at + 10), f.u32(at + 14), f.u32(at + 18), f.u32(at + 22),
                                      f.u32(at + 26)});
    }
    // The frames follow each other in the curve block and fill it exactly.
    uint64_t total = 0;
    for (const CurveOffsets& c : frames) {
        if (!c.ordered()) return refuse("curve offsets out of order");
        total += c.end;
    }
    if (total != curveBytes) return refuse("curve block does not match the file");
    uint64_t at = curveOffset;
    long samples = -1;
    for (const CurveOffsets& c : frames) {
        const uint64_t bytes = c.postStart - c.data;
        if (bytes % static_cast<uint64_t>(m_width) != 0) return refuse("partial sample");
        const long count = static_cast<long>(bytes / static_cast<uint64_t>(m_width));
        if (samples >= 0 && count != samples) return refuse("frames of different lengths");
        samples = count;
        const uint8_t* begin = data.data() + at + c.data;
        m_frames.emplace_back(begin, begin + bytes);
        at += c.end;
    }
    m_vertIncrement = f.f64(166);
    m_vertOffset = f.f64(174);
    m_vertUnits = f.text(186, 20);
    m_horzIncrement = f.f64(478);
    m_horzOffset = f.f64(486);
    m_horzUnits = f.text(498, 20);
    m_triggerPoint = f.f64(542);
    m_label = f.text(40, 32);
    if (m_pixelMap) {
        const uint64_t columns = f.u32(494), rows = f.u32(626);
        if (columns == 0 || rows == 0 || columns * rows != static_cast<uint64_t>(samples))
            return refuse("pixel map size does not match its samples");
        m_horzSize = static_cast<long>(columns);
        m_vertSize = static_cast<long>(rows);
    } else {
        m_horzSize = samples;
        m_vertSize = 1;
    }
    m_valid = true;
    return true;
}

bool CCvxRefMem::GetRawSample(long frame, long index, double& raw) const
{
    if (!m_valid || frame < 1 || frame > GetFrameCount() || index < 0) return false;
    const std::vector<uint8_t>& bytes = m_frames[static_cast<size_t>(frame - 1)];
    if (static_cast<uint64_t>(index) >= bytes.size() / static_cast<uint64_t>(m_width)) return false;
    raw = decode(bytes.data() + static_cast<size_t>(index) * static_cast<size_t>(m_width), m_format, m_little);
    return true;
}

bool CCvxRefMem::GetSample(long frame, long index, double& value) const
{
    double raw = 0;
    if (!GetRawSample(frame, index, raw)) return false;
    // A pixel map's samples are counts, not scaled values.
    value = m_pixelMap ? raw : raw * m_vertIncrement + m_vertOffset;
    return true;
}

namespace {

std::string number(double v)
{
    if (std::isnan(v)) return "NaN";
    char text[40];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

std::string quoteUnits(const CString& units) { return units.IsEmpty() ? std::string() : " (" + std::string(units) + ")"; }

// The text of a record or a segmented set: a time column and one value column per frame.
bool recordText(std::string& out, CCvxWfmBase& w, int format, long start, long stop, bool header, long first,
                long last)
{
    const char separator = format == 1 ? ',' : '\t';
    const bool timeColumn = format != 2;
    if (header) {
        std::string line = timeColumn ? "Time" + quoteUnits(w.GetHorzUnits()) : std::string();
        for (long frame = first; frame <= last; ++frame) {
            if (!line.empty()) line += separator;
            std::string name = w.GetLabel().IsEmpty() ? std::string("Value") : std::string(w.GetLabel());
            if (last > first) name += " frame " + std::to_string(frame);
            line += name + quoteUnits(w.GetVertUnits());
        }
        out += line + "\n";
    }
    for (long i = start; i <= stop; ++i) {
        std::string line = timeColumn ? number(w.GetHorzOffset() + static_cast<double>(i) * w.GetHorzIncrement())
                                      : std::string();
        for (long frame = first; frame <= last; ++frame) {
            double v = 0;
            if (!w.GetSample(frame, i, v)) return false;
            if (timeColumn || frame > first) line += separator;
            line += number(v);
        }
        out += line + "\n";
    }
    return true;
}

// A pixel map's counts row by row (orders 1, 2) or column by column (3, 4), of
// the columns start to stop.
bool pixelMapText(std::string& out, CCvxWfmBase& w, int format, int order, long frame, long start, long stop)
{
    const char separator = format == 1 ? ',' : '\t';
    const long columns = w.GetHorzSize(), rows = w.GetVertSize();
    const bool byColumn = order == 3 || order == 4;
    const bool reversed = order == 2 || order == 4;
    const long lines = byColumn ? stop - start + 1 : rows, cells = byColumn ? rows : stop - start + 1;
    for (long a = 0; a < lines; ++a) {
        std::string line;
        for (long b = 0; b < cells; ++b) {
            long row = byColumn ? b : a, column = start + (byColumn ? a : b);
            if (reversed) row = rows - 1 - row;
            double v = 0;
            if (!w.GetSample(frame, row * columns + column, v)) return false;
            if (b > 0) line += separator;
            line += number(v);
        }
        out += line + "\n";
    }
    return true;
}

bool writeText(LPCSTR path, const std::string& text)
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return false;
    try {
        if (!text.empty()) file.Write(text.data(), static_cast<UINT>(text.size()));
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        file.Abort();
        return false;
    }
    return true;
}

}  // namespace

namespace {

// The text of samples start to stop of frames first to last; false when the
// range or the frames do not fit the reader.
bool waveformText(std::string& text, int format, CCvxWfmBase* reader, long start, long stop, int order, BOOL header,
                  long& firstFrame, long& lastFrame)
{
    if (!reader || !reader->IsValid()) return false;
    const long frames = reader->GetFrameCount();
    if (firstFrame < 1) firstFrame = 1;
    if (lastFrame < firstFrame) lastFrame = firstFrame;
    if (lastFrame > frames) return false;
    // A pixel map's range counts its columns.
    if (start < 0 || stop < start || stop >= reader->GetHorzSize()) return false;
    if (reader->IsPixelMap()) return pixelMapText(text, *reader, format, order, firstFrame, start, stop);
    return recordText(text, *reader, format, start, stop, header != FALSE && format < 2, firstFrame, lastFrame);
}

// What a MathCad sheet needs to place the values: their count and spacing.
bool writeHeaderFile(LPCSTR headerFile, CCvxWfmBase* reader, long start, long stop, long firstFrame, long lastFrame)
{
    const long count = (stop - start + 1) * reader->GetVertSize();
    std::string h;
    h += "Label\t" + std::string(reader->GetLabel()) + "\n";
    h += "Points\t" + std::to_string(count) + "\n";
    h += "Frames\t" + std::to_string(lastFrame - firstFrame + 1) + "\n";
    h += "XIncrement\t" + number(reader->GetHorzIncrement()) + "\n";
    h += "XOrigin\t" + number(reader->GetHorzOffset() + static_cast<double>(start) * reader->GetHorzIncrement()) + "\n";
    h += "XUnits\t" + std::string(reader->GetHorzUnits()) + "\n";
    h += "YUnits\t" + std::string(reader->GetVertUnits()) + "\n";
    if (writeText(headerFile, h)) return true;
    ::DeleteFileA(headerFile);
    return false;
}

}  // namespace

int ExportWaveform(int format, LPCSTR outputFile, CCvxWfmBase* reader, long start, long stop, int order,
                   BOOL header, LPCSTR headerFile, long firstFrame, long lastFrame)
{
    if (format < 0 || format > 3) return 1;
    auto failed = [outputFile] {
        if (outputFile) ::DeleteFileA(outputFile);
        return 0;
    };
    std::string text;
    if (!outputFile || !waveformText(text, format, reader, start, stop, order, header, firstFrame, lastFrame))
        return failed();
    if (!writeText(outputFile, text)) return failed();
    if (format >= 2 && headerFile && *headerFile &&
        !writeHeaderFile(headerFile, reader, start, stop, firstFrame, lastFrame))
        return failed();
    return 1;
}

int ExportWaveform(int format, CFile* output, CCvxWfmBase* reader, long start, long stop, int order, BOOL header,
                   LPCSTR headerFile, long firstFrame, long lastFrame)
{
    if (format < 0 || format > 3) return 1;
    std::string text;
    if (!output || !waveformText(text, format, reader, start, stop, order, header, firstFrame, lastFrame)) return 0;
    try {
        // A file that takes not all of the text fails the export.
        if (!text.empty()) output->Write(text.data(), static_cast<UINT>(text.size()));
    } catch (CException* e) {
        e->Delete();
        return 0;
    }
    if (format >= 2 && headerFile && *headerFile &&
        !writeHeaderFile(headerFile, reader, start, stop, firstFrame, lastFrame))
        return 0;
    return 1;
}
