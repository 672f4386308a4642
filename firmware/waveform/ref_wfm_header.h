// The reference header that travels between a reference file, the reference
// parameters and a waveform set, and the reference files in the save/recall
// code's terms: each file is a saved waveform file (see ref_wfm_format.h): a
// 16-bit vector record described by the header, its points and the byte sum.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "paramdb/dbms_records.h"

class WfmFacade;

constexpr size_t kRefUnitsChars = 16;

// What a reference keeps of its waveform; the order of the first kRefHeaderFields
// fields is the binding order of the reference header parameters.
struct RefWfmHeader {
    uint32_t acqType = 0;
    uint32_t baseType = 0;
    int32_t trevanishCount = 1;
    int32_t impDimCnt = 0;
    double horzPosition = 50.0;
    double horzTDiv = 0.0;
    double trigPositionDelay = 50.0;
    double horzScale = 0.0;
    char horzUnits[kRefUnitsChars + 1] = {};
    int32_t expDimCnt = 1;
    int16_t preCharge = 0;
    int16_t postCharge = 0;
    int32_t recordLength = 0;
    double horzOffset = 0.0;
    uint32_t vertDataFormat = 0;
    double vertOffset = 0.0;
    double vertPosition = 0.0;
    double vertScale = 1.0;
    uint32_t vertStorageType = 0;
    char vertUnits[kRefUnitsChars + 1] = {};
    float acqVertOffset = 0.0f;
    float acqVertPosition = 0.0f;
    float acqVertScale = 1.0f;

    // Set by a recall beside the header parameters (RefExtraArgs).
    uint32_t acqMode = 0x000AC004u;   // digitizer mode: DIGsample, DIGenvelope or DIGwfmDB
    bool hasExtraDim = false;         // a pixel map: its second implicit dimension below
    double extraDimOffset = 0.0;
    float extraDimPosition = 0.0f;    // user-view offset + reference point / scale
    double extraDimScale = 1.0;
    char extraDimUnits[kRefUnitsChars + 1] = {};
};

constexpr int32_t kRefHeaderFields = 23;

// The reference header parameters as a constraint receives them: one pointer per
// field of RefWfmHeader, each to the whole four-element array of its parameter.
struct RefHeaderArgs {
    uint32_t* acqType;
    uint32_t* baseType;
    int32_t* trevanishCount;
    int32_t* impDimCnt;
    double* horzPosition;
    double* horzTDiv;
    double* trigPositionDelay;
    double* horzScale;
    dbmsNString* horzUnits;
    int32_t* expDimCnt;
    int16_t* preCharge;
    int16_t* postCharge;
    int32_t* recordLength;
    double* horzOffset;
    uint32_t* vertDataFormat;
    double* vertOffset;
    double* vertPosition;
    double* vertScale;
    uint32_t* vertStorageType;
    dbmsNString* vertUnits;
    float* acqVertOffset;
    float* acqVertPosition;
    float* acqVertScale;

    // The kRefHeaderFields arguments args[first] on.
    static RefHeaderArgs fromArgs(void** args, int first);
    void store(int32_t ref, const RefWfmHeader& header) const;   // ref 0-3
    RefWfmHeader load(int32_t ref) const;
};

// The reference settings a recall sets beside the header parameters, each the
// whole four-element array of its parameter; null ones are not set.
struct RefExtraArgs {
    uint32_t* acqMode = nullptr;            // refMgr_acqMode
    double* extraDimOffset = nullptr;       // refMgr_extraDimOffset
    float* extraDimPosition = nullptr;      // refMgr_extraDimPosition
    double* extraDimScale = nullptr;        // refMgr_extraDimScale
    dbmsNString* extraDimUnits = nullptr;   // refMgr_extraDimUnits

    // The kRefExtraFields arguments args[first] on, in the order above.
    static RefExtraArgs fromArgs(void** args, int first);
    // The digitizer mode always; the extra dimension only for a pixel map.
    void store(int32_t ref, const RefWfmHeader& header) const;   // ref 0-3
};
constexpr int32_t kRefExtraFields = 5;

// The placeholder of a reference whose file is gone during a recall: 500 points.
RefWfmHeader srWfmPlaceholderHeader();

// File information before the label.
struct RefWfmFileInfo {
    uint32_t source = 0;
    uint32_t timeStamp[4] = {};
    int32_t points = 0;
};

// Writes a reference file of the points as the header describes them. 0 when
// done, -1 on any write fault (no file is left).
int32_t srWfmWriteReferenceFile(const char* path, const RefWfmFileInfo& info, const RefWfmHeader& header,
                                const int16_t* points, int32_t count);
// Reads the header of an open reference file (after checking its version); 0 or -1.
int32_t srWfmRecallReferenceHeader(RefWfmHeader* header, FILE* file);
// Reads a whole reference file and checks its version, layout and checksum; the
// points of a 16-bit record. 0 or -1.
int32_t srWfmReadReferenceFile(const char* path, RefWfmFileInfo* info, RefWfmHeader* header,
                               std::vector<int16_t>* points);

// Reads the file's information and header into the reference's header parameters
// (the reference from the source enumerator WFMref1-4), the further settings of
// extra and the four time-stamp words (both may be null). 1 when the file cannot
// be used, then nothing is written.
int32_t saveRecallWfmSetDbParamsFromFile(const RefHeaderArgs& out, uint32_t* timeStamp, uint32_t source,
                                         const char* path, const RefExtraArgs* extra = nullptr);
// The reference's header parameters from a waveform set's header.
void saveRecallWfmSetDbParamsFromWfmHeader(const WfmFacade* waveform, const RefHeaderArgs& out, int32_t ref);

// Writes a waveform set's points first..last (1-based, clipped to the set) to a
// reference file. Every format is written as the internal binary one here.
// 0 when done, else -1.
int32_t saveWaveformToDisk(const WfmFacade* waveform, const char* path, uint32_t source, uint32_t format,
                           int32_t firstPoint, int32_t lastPoint);
