// The command groups of the remote command set: each loader adds its group's
// headers to a keyword tree under the package number it is given and leaves the
// first failure in the error object. The GPIB system loads them in a fixed
// order into the one tree every channel shares; a command-file task loads the
// mask recall group alone into a tree of its own.
#pragma once
#include <cstdint>

class ParseTreeSrun;
class PTErrorSrun;

void gpibAcquireCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibAppMenuCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibMiscCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibAliasCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibDisplayCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibFileSystemCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibHardcopyCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibCaliDiagCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibSaveRecallCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibTriggerCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibTriggerSerialCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibTriggerVideoCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibCommCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibMeasurementCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibMathCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibHistogramCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibVerticalCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibMaskCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibMaskRecallCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibCursorCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibHorizontalCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibZoomCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibStatusErrorCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibBackdoorCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);
void gpibWaveformCmds(ParseTreeSrun* tree, int32_t package, PTErrorSrun* error);

// Set by the diagnostics-execute command just before its terminating set.
extern uint8_t GpibDiagsStarting;

