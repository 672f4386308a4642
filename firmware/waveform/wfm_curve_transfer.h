// Remote curve transfer into a reference: the input preamble a client sends
// before a curve set, the header it gives the reference's set and settings, the
// set a new reference expects, and a curve written straight into a reference
// file. The output preamble's consistency rules are in wfm_output_encoding.h.
#pragma once
#include <cstdint>
#include <cstdio>

class WfmFacade;
struct dbmsNString;
struct RefHeaderArgs;

constexpr int32_t kWfmCurveUnitsChars = 16;

// The input preamble (the saveRecallWfm_preIn… settings and the start point).
struct WfmCurveInPreamble {
    int32_t numPoints = 0;    // announced by the client
    int32_t start = 1;        // first point of the reference written, from 1
    int32_t byteNr = 1;       // bytes per point: 1, 2 or 4 can be taken
    uint32_t binFmt = 0;      // WFMDATAriBinary, WFMDATArpBinary, WFMDATAfpBinary
    uint32_t byteOrder = 0;   // WFMDATAmsb, WFMDATAlsb
    uint32_t encoding = 0;    // WFMDATAascii, WFMDATAbinary
    uint32_t ptFmt = 0;       // WFMDATAptFmtY, WFMDATAptFmtEnv
    double xIncr = 0.0;
    double xZero = 0.0;
    int64_t ptOff = 0;
    double yMult = 0.0;
    double yOff = 0.0;
    double yZero = 0.0;
    char xUnits[kWfmCurveUnitsChars + 1] = {};
    char yUnits[kWfmCurveUnitsChars + 1] = {};
};

// The preamble from the check-point settings.
void srWfmReadCurveInPreamble(WfmCurveInPreamble* out);

// 0 when a curve set may use the preamble on a reference of that record length;
// else the error to report (start below 1 or past the record, no points, 8 bytes
// per point, a pixel-map or unknown point format, an X increment or record
// length of 0, a Y multiplier of 0 on integer data: a vertical scale of 0).
// Nothing is reported here.
uint32_t srWfmCheckCurveInPreamble(const WfmCurveInPreamble& pre, int32_t recordLength);

// The reference settings a curve set writes: each pointer is the whole
// four-element array of its parameter, indexed by reference 0-3. ttOffset and
// vertUnitsShort may be null (not kept).
struct CurveSetRefSettings {
    int32_t* recordLength = nullptr;         // refMgr_recordLength (read)
    double* horzScale = nullptr;             // refMgr_horzScale: X increment
    double* horzTDiv = nullptr;              // refMgr_horzTDiv: horizontal user-view scale
    dbmsNString* horzUnits = nullptr;        // refMgr_horzUnits
    double* horzPosition = nullptr;          // refMgr_horzPosition
    double* trigPositionDelay = nullptr;     // refMgr_trigPositionDelay
    uint32_t* vertStorageType = nullptr;     // refMgr_vertStorageType
    double* vertOffset = nullptr;            // refMgr_vertOffset: vertical reference point
    double* vertPosition = nullptr;          // refMgr_vertPosition
    double* vertScale = nullptr;             // refMgr_vertScale
    dbmsNString* vertUnits = nullptr;        // refMgr_vertUnits
    dbmsNString* vertUnitsShort = nullptr;   // first 9 characters of the vertical units
    double* ttOffset = nullptr;              // the reference's TT offset (X zero / X increment)
};

// The curve set's settings among the reference header parameters a constraint
// binds (no TT offset, no short units).
CurveSetRefSettings srWfmCurveSetSettingsOf(const RefHeaderArgs& header);

// A curve set into reference destination (WFMref1-4) of the set granted for it:
// header and settings from the preamble, then the curve from the remote input;
// writeState[r] = WFMwriteDone. 0 when done; 1 when refused (the preamble does
// not fit, see srWfmCheckCurveInPreamble, or no curve block came; the error is
// reported, nothing is changed; the client's curve block is dropped). mode must
// be WFMcurveSet.
int32_t srWfmDoCurveSet_cFunc(uint32_t mode, uint32_t destination, const CurveSetRefSettings& ref,
                              uint32_t* writeState, WfmFacade* set);

// The set's header and reference r's settings from a checked preamble. levels:
// levels per division (25 for 1 byte, 6400 for 2, else 1).
void srWfmSetupWfmHeaderForCurveSet(WfmFacade* set, int32_t ref, int32_t recordLength, int32_t levels,
                                    int32_t start, const CurveSetRefSettings& settings,
                                    const WfmCurveInPreamble& pre);

// Levels per division of a byte count.
int32_t srWfmCurveLevelsPerDiv(int32_t byteNr);

// The set a new reference (destination WFMref1-4) expects from the check-point
// preamble, with the reference's record length (-1: its check-point
// refMgr_recordLength): a one-waveform vector set, INT16 for 1 or 2 bytes per
// point, FP32 for 4. 0 with *out a new set (the caller's), or the error of a
// preamble that cannot be taken (*out null).
uint32_t srWfmBuildExpectedCrvSetHdr(WfmFacade** out, uint32_t destination, int32_t recordLength = -1);

// A curve set straight into a reference file: the expected set's information
// block and header, then the curve from the remote input, then the checksum.
// recordLength -1: the reference's check-point refMgr_recordLength. 0 when
// written; else the error (the file is removed).
uint32_t srWfmCreateCurveReference(const char* path, uint32_t destination, int32_t recordLength = -1);

// The curve reader of the remote commands: reads the data of the curve command
// whose transaction runs, a step at a time, converting each point by the
// preamble (1-byte data becomes the high byte of a 16-bit point, RPBinary is
// offset to signed, LSB data is byte-reversed). With no file, at most
// pointsToRead points go into the set's curve from point start (1-based) on,
// never outside the set's curve storage, and the charge points repeat the
// record's end points when the data reaches them. With a file (pointsToRead
// equal to announced) end + 32 points go to the file big-endian through the
// checksum, end being the last point rounded up to 500 and never short of the
// set's record length. With a null set the data is dropped. Too many or too few
// points, a curve past the record and a bad number raise their events on the
// command's processor. 0 when the data was read; 1 when it was refused (8 bytes
// a point, an encoding or byte count the data or set cannot take: 533 raised,
// the rest of the message dropped); -1 when no curve command is being served
// (nothing read); -2 when the file did not take the curve.
int32_t gpibReadCurveData(WfmFacade* set, FILE* file, uint32_t encoding, uint32_t binFmt, uint32_t byteOrder,
                          int32_t byteNr, int32_t pointsToRead, int32_t announced, int32_t start,
                          uint32_t checksum[2]);
