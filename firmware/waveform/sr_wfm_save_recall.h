// Saving waveform sets to reference waveform files and histogram text files, the
// empty ("null") reference file, the reference settings recalled from a file,
// reloading the reference slots' curves at activation, file copies and the check
// of a recalled set against its reference's settings.
#pragma once
#include <cstddef>
#include <cstdint>

class WfmFacade;
struct referenceWaveformHeader;
struct wfmStaticFileHdrInfo;
struct RefWfmHeader;

// Whole paths, terminator included, fit this buffer; longer ones are refused.
constexpr size_t SR_WFM_PATH_CHARS = 128;
// The default waveform folder and the four reference files in it.
extern const char* const srWfmDefaultWfmDir;
const char* srWfmRefFileName(int32_t ref);   // ref 0-3
// dir followed by name into path (SR_WFM_PATH_CHARS bytes): 0, or -1 when the
// whole would not fit (path is then empty).
int32_t srWfmBuildPath(char* path, const char* dir, const char* name);

// Gate positions of a save, in percent of the record.
// position = (position - 50) * 10 / divisions + 50; 0 divisions count as 10.
double* compensate8Divs(double* position, float divisions);
// The zoom window z (1-4) of waveform index w: centre in percent, magnification;
// set by the display's transform table (null: centre 50, magnification 1).
extern void (*srWfmZoomWindow)(int32_t zoom, int32_t wfmIndex, float* centre, double* magnification);
// The gate of a save by the gating mode (WFMgatingCursor, WFMgatingOff, ZOOM1-4),
// compensated to the record's divisions; the mode becomes WFMgatingOff.
void srWfmSaveGate(const WfmFacade* set, int32_t wfmIndex, uint32_t* gatingMode, double* start, double* end);

// Saves a set: a histogram source as text, FILEinternal as a reference file, any
// other format through the export writer. The binary checksum's high word, the
// export writer's result, or 0 (the error was reported).
uint32_t saveWaveformToDisk(const WfmFacade* set, const char* path, uint32_t source, double* gateStart,
                            double* gateEnd, uint32_t* gatingMode, uint32_t fileFormat, int32_t extra1,
                            int32_t extra2);
// The bin counts as decimal text separated by commas. Error 49 when the file
// cannot be created, 44 when the disk takes not all of it.
void srWfmSaveHistogram(const WfmFacade* set, const char* path);
// An empty reference file for the current request's destination reference from
// the source's header; srWfmWriteNullDataToPath writes it to a given path. 0 when
// written; a failed write reports error 44 and leaves no file (-1).
void srWfmWriteNullDataToFile(const WfmFacade* set);
int32_t srWfmWriteNullDataToPath(const WfmFacade* set, const char* path);

// Copies a file in chunks of up to 128 bytes: 0, or -1 after error 49 (a file
// cannot be opened) or 44 (a short write, a read error or a failed flush: the
// copy is removed).
int32_t binFileCopy(const char* from, const char* to);
// The size of the last chunks binFileCopy moved (tests).
extern int32_t srWfmLastCopyChunks[3];

// The reference settings of a reference waveform file (read, checked against the
// settings' limits). 0; else the error to report: 49 the file cannot be opened,
// 77 not a reference file or values the settings cannot take.
uint32_t srWfmRefHeaderFromWfmFile(const char* path, RefWfmHeader* out, wfmStaticFileHdrInfo* info = nullptr);
// The same from a read information block and header; minLength is the shortest
// record taken (the reference settings' 500; a file read back for its points
// alone may hold fewer).
constexpr int64_t SR_WFM_MIN_REF_RECORD = 500;
uint32_t srWfmRefHeaderFromFileFields(const wfmStaticFileHdrInfo& info, const referenceWaveformHeader& hdr,
                                      RefWfmHeader* out, int64_t minLength = SR_WFM_MIN_REF_RECORD);

// Reloads the reference slots' curves at activation (mode WFMactivation): for
// each reference r whose slot set sets[9 + r] exists, its file's curve into the
// set; writeState[r] WFMwriteDone or WFMwriteCancel, writeDone[r] 1. A missing
// file during a recall's set-up is written from the slot. 0, or 1 when a path
// could not be built (error 49).
int32_t srWfmRecallCurveDataToSlot_cFunc(const uint32_t* mode, uint32_t* writeState, uint32_t* writeDone,
                                         WfmFacade* const* sets, double* gateStart, double* gateEnd,
                                         uint32_t* gatingMode);
// One reference's file into its slot set: WFMwriteDone or WFMwriteCancel.
uint32_t srWfmReloadRefFile(const char* path, WfmFacade* set);

// 0 when a recalled set fits its destination reference's check-point settings.
int32_t refHdrSanityCheck(const WfmFacade* set);
