#include "remote/commands/gpib_cmd_groups.h"

// The groups not yet built from tables load nothing.
void gpibSaveRecallCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}

void gpibMeasurementCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
void gpibMathCmds(ParseTreeSrun*, int32_t, PTErrorSrun*) {}
