// Text exports of a saved waveform: a spreadsheet file (comma- or tab-separated)
// and a MathCad/MATLAB pair (values plus a "_hdr.dat" header file). Pixel maps of
// the fast-raster kind go out as a matrix of counts. Errors are reported by id
// through the error reporter: 49 when a file cannot be created, 44 when a write or
// the final flush fails (the export is then removed).
#pragma once
#include <cstdint>
#include <cstdio>

class WfmFacade;
struct referenceWaveformHeader;
struct wfmStaticFileHdrInfo;

// Export formats: the database codes of the file-format enumerators.
constexpr uint32_t FILEmathcad = 0x00114004;
constexpr uint32_t FILEmatlab = 0x00D08004;
constexpr uint32_t FILEspreadCSV = 0x00D0C004;
constexpr uint32_t FILEspreadTXT = 0x00D10004;

// The line end of every export.
constexpr const char* NL = "\n";

// True for NaN and the infinities (exports write them as "#N/A").
bool IsNAN(double x);
bool IsNAN(float x);

// What the exports read of a waveform: the set with the reference header and the
// file-information block built for its save. Holds references only; owns nothing.
class FormatSupportWfm {
public:
    FormatSupportWfm(const WfmFacade& set, const referenceWaveformHeader& header,
                     const wfmStaticFileHdrInfo& info);

    // A single pixel map of the fast-raster kind (explicit 1, implicit 2).
    bool IsZvhWfm() const;
    // Sample i of frame as x * scale + offset; 0.0 for formats and kinds not read.
    double GetVSampleValue(int32_t i, int32_t frame) const;
    // The count at horizontal i, vertical j of a fast-raster map.
    uint64_t GetZvhValue(int32_t i, int32_t j) const;
    uint32_t GetHSize() const;
    uint32_t GetVSize() const;
    double GetHIncrement() const;
    double GetVIncrement() const;
    int32_t GetTriggerPoint() const;
    double GetTriggerTime() const;
    double GetHIndexValue(int32_t i) const;
    double GetVIndexValue(int32_t i) const;
    double GetVOffset() const;
    double GetVZero() const;
    // Fills GetHSize() values of frame 0; 1, or 0 for a fast-raster map.
    int32_t GetVSamples(double* values) const;
    void GetHUnits(char* text) const;   // text holds 20
    void GetVUnits(char* text) const;   // text holds 20
    const char* GetLabel(char* text) const;   // text holds 33
    // Zero-based frames of a segmented set (0 for any other set).
    int32_t GetFrameStartIndex() const;
    int32_t GetFrameStopIndex() const;
    int32_t GetFrameSelIndex() const;

private:
    bool isVector() const;
    uint32_t bytesPerPoint() const;
    bool isSegmented() const;
    int32_t frameIndex(int32_t wanted) const;

    const WfmFacade& set;
    const referenceWaveformHeader& header;
    const wfmStaticFileHdrInfo& info;
};

// Writes the waveform's points first..last (1-based, cut to the record, a reversed
// range swapped) to path in format. 1 when written, 0 on failure.
int32_t srWfmSaveWaveformInSpecialFormat(uint32_t format, const referenceWaveformHeader* header,
                                         const wfmStaticFileHdrInfo* info, const WfmFacade* set,
                                         const char* path, int32_t firstPoint, int32_t lastPoint);

// The writers: 1 when every write wrote its text, -1 when the MathCad header file
// could not be created, else 0. start and stop are zero-based sample indexes.
int32_t saveSpreadSheetFormat(FILE* stream, const FormatSupportWfm& support, int32_t start, int32_t stop,
                              const char* separator, bool withInfo);
// The three info cells of a spreadsheet row; text holds 256.
void saveSpreadSheetFormatInfo(int32_t row, char* text, const FormatSupportWfm& support, const char* separator,
                               int32_t start, int32_t stop, bool withInfo, int32_t frameCount);
int32_t saveSpreadSheetFormatZvh(FILE* stream, const FormatSupportWfm& support, int32_t start, int32_t stop,
                                 const char* separator, int32_t orientation, bool withInfo);
// The two info cells of a count-matrix row; text holds 256.
void saveSpreadSheetFormatZvhSpecialInfo(int32_t orientation, int32_t row, char* text,
                                         const FormatSupportWfm& support, const char* separator, int32_t start,
                                         int32_t stop, uint32_t verticalSize, bool withInfo);
int32_t saveMathCadFormat(FILE* stream, const char* path, const FormatSupportWfm& support, int32_t start,
                          int32_t stop, const char* lineEnd, bool withHeader);
// The header line of a row (rows 0-4); text holds 256, empty when the row has none.
void saveMathCadFormatInfo(char* text, const char* lineEnd, const FormatSupportWfm& support, int32_t row,
                           int32_t start, int32_t stop, bool withHeader, int32_t frameCount);
int32_t saveMathCadFormatZvh(FILE* stream, const char* path, const FormatSupportWfm& support, int32_t start,
                             int32_t stop, int32_t orientation, const char* separator, bool withHeader);
// The header line of a count matrix's row (rows 0-5); text holds 256.
void saveMathCadFormatZvhInfo(char* text, const char* lineEnd, const FormatSupportWfm& support, int32_t row);

// The MathCad header file's name: the file name's extension (not a dot of a
// folder) replaced by "_hdr.dat", or "_hdr.dat" appended when it has none.
// False when out (of outSize bytes) cannot hold it.
bool srWfmMathCadHeaderPath(const char* path, char* out, size_t outSize);
