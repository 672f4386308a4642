// Vertical path commands for the shell (diagnostics): offset, position and volts per
// division of a channel, and refreshing its path.
#include "shellSym.h"
#include "vertical/generator.h"
#include "vertical/vert_gain.h"
#include "vertical/vert_signal_path.h"

SHELL_FUNC(setOffset);
SHELL_FUNC(setPosition);
SHELL_FUNC(requestVoltsPerDiv);
SHELL_FUNC(refreshPath);
SHELL_FUNC(refreshPaths);
