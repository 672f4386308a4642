// Draveline, the export library: screen images as BMP, JPEG and PNG files, the
// reader of the instrument's reference waveform files and the waveform text
// export on any reader.
#pragma once

#include <cstdint>
#include <vector>

#include "mfc/file.h"
#include "mfc/gdi.h"
#include "mfc/string.h"

// The bitmap at its own depth (16, 24 or 32 bits; any other as 24) as a Windows BMP
// file. 0 only when the bitmap cannot be converted; 1 otherwise, also after a file
// that could not be made or written (reported, and a partly written file removed).
int WriteCBitmapToDIB(LPCSTR path, CBitmap* bitmap);
// The bitmap as a JPEG file of that quality (0 to 100). 0 when it cannot be
// converted, else 1, also after a reported writer failure.
int WriteCBitmapToJPEG(LPCSTR path, CBitmap* bitmap, int quality);
// width x height pixels of the context, top row first, as an 8-bit RGB PNG file.
// Failures are reported and leave no file; always 0.
int WriteCBitmapToPNG(LPCSTR path, CDC* dc, int width, int height);

// The IEEE 754 default quiet NaN: the "no value" of double settings.
double NaN();

// What the waveform export reads of a waveform.
class CCvxWfmBase {
public:
    virtual ~CCvxWfmBase() = default;
    // False when the reader holds no usable waveform.
    virtual bool IsValid() const = 0;
    // Samples per frame (columns of a pixel map) and rows (1 for a record).
    virtual long GetHorzSize() const = 0;
    virtual long GetVertSize() const = 0;
    virtual double GetHorzIncrement() const = 0;
    virtual double GetVertIncrement() const = 0;
    virtual double GetHorzOffset() const = 0;
    virtual double GetVertOffset() const = 0;
    virtual CString GetHorzUnits() const = 0;
    virtual CString GetVertUnits() const = 0;
    virtual CString GetLabel() const = 0;
    virtual double GetTriggerPoint() const = 0;
    // Frames of a segmented waveform (1 for a single record).
    virtual long GetFrameCount() const = 0;
    // The value of sample index of frame (1-based) in vertical units; for a pixel
    // map, index = row * horizontal size + column and the value is the count. False
    // outside the waveform.
    virtual bool GetSample(long frame, long index, double& value) const = 0;
    virtual bool IsPixelMap() const = 0;
};

// A reference waveform file as the instrument saves it (".wfm"), read through a
// file the caller opened and keeps open; the reader neither owns nor closes it.
// Everything the file claims is checked against its size: a damaged file leaves
// the reader invalid.
class CCvxRefMem : public CCvxWfmBase {
public:
    CCvxRefMem() = default;
    explicit CCvxRefMem(CFile* file) { AttachFile(file); }
    // Reads the file's header and samples; true when the file is a whole waveform.
    bool AttachFile(CFile* file);
    // Why the last attach refused the file (empty when it was taken).
    const CString& Error() const { return m_error; }

    bool IsValid() const override { return m_valid; }
    long GetHorzSize() const override { return m_horzSize; }
    long GetVertSize() const override { return m_vertSize; }
    double GetHorzIncrement() const override { return m_horzIncrement; }
    double GetVertIncrement() const override { return m_vertIncrement; }
    double GetHorzOffset() const override { return m_horzOffset; }
    double GetVertOffset() const override { return m_vertOffset; }
    CString GetHorzUnits() const override { return m_horzUnits; }
    CString GetVertUnits() const override { return m_vertUnits; }
    CString GetLabel() const override { return m_label; }
    double GetTriggerPoint() const override { return m_triggerPoint; }
    long GetFrameCount() const override { return static_cast<long>(m_frames.size()); }
    bool GetSample(long frame, long index, double& value) const override;
    bool IsPixelMap() const override { return m_pixelMap; }
    // The stored sample as the file holds it (before scale and offset).
    bool GetRawSample(long frame, long index, double& raw) const;
    // The file's sample format (0 int16, 1 int32, 2 uint32, 3 uint64, 4 float, 5 double).
    int SampleFormat() const { return m_format; }

private:
    bool refuse(const char* why);
    CFile* m_file = nullptr;
    bool m_valid = false;
    CString m_error;
    long m_horzSize = 0, m_vertSize = 0;
    double m_horzIncrement = 0, m_vertIncrement = 0, m_horzOffset = 0, m_vertOffset = 0, m_triggerPoint = 0;
    CString m_horzUnits, m_vertUnits, m_label;
    bool m_pixelMap = false;
    int m_format = 0;
    int m_width = 0;
    bool m_little = false;
    // Each frame's samples, raw bytes as in the file.
    std::vector<std::vector<uint8_t>> m_frames;
};

// Writes samples start to stop (inclusive) of frames first to last (1-based; a
// single record has frame 1) of the reader. Format 0: tab-separated text; 1:
// comma-separated; 2 and 3: the MathCad text (tab-separated values: 2 the values
// alone, 3 time and value), its header written to headerFile when one is given.
// A pixel map is written as its rows in order (1 top row first, 2 bottom row
// first, 3 columns top to bottom, 4 bottom to top), of its columns start to stop.
// With header set the text starts with a line naming its columns. Non-zero on
// success (also for an unknown format, which writes nothing); on failure the
// output file is removed and 0 returned.
int ExportWaveform(int format, LPCSTR outputFile, CCvxWfmBase* reader, long start, long stop, int order,
                   BOOL header, LPCSTR headerFile, long firstFrame, long lastFrame);
// The same text written at the position of an open file (a memory file for the
// clipboard): 0, with nothing written, when the range does not fit or the file
// takes not all of it.
int ExportWaveform(int format, CFile* output, CCvxWfmBase* reader, long start, long stop, int order, BOOL header,
                   LPCSTR headerFile, long firstFrame, long lastFrame);
