#include "vertical/vert_install.h"

#include "shellSym.h"
#include "vertical/vert_signal_path.h"

void vertInstall()
{
    installPaths();
    // Until a compensation has run, every channel reads its nominal constants and
    // starts from the state a finished compensation leaves.
    for (int channel = CHANNELMAX - 1; channel >= 0; --channel) {
        resetChannelCalconstants(channel);
        loadOperatingState(channel);
    }
}

SHELL_FUNC(vertInstall);
