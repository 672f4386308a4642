#include "vertical/vert_install.h"

#include "diagnostics/diag_repairs.h"
#include "shellSym.h"
#include "vertical/spc_sequence.h"
#include "vertical/vert_agent.h"
#include "vertical/vert_channel_context.h"
#include "vertical/vert_signal_path.h"

void vertInstall()
{
    if (theVertAgent == nullptr)
        theVertAgent = new VertAgent;
    installPaths();
    // Until a compensation has run, every channel reads its nominal constants and
    // starts from the state a finished compensation leaves.
    for (int channel = CHANNELMAX - 1; channel >= 0; --channel) {
        if (contexts[channel] == nullptr)
            contexts[channel] = new VertChannelContext(static_cast<uint32_t>(channel));
        resetChannelCalconstants(channel);
        loadOperatingState(channel);
    }
    vertPostCalRestoreInstall();
    registerDiagnosticRepair(&vertInvalidateChannelCaches, "vertInvalidateChannelCaches");
    registerDiagnosticRepair(&vertRefreshAccessories, "vertRefreshAccessories");
    registerDiagnosticRepair(&vertPostCalRestoreInstall, "vertPostCalRestoreInstall");
}

SHELL_FUNC(vertInstall);
