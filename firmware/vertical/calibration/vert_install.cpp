#include "vertical/vert_install.h"

#include "shellSym.h"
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
}

SHELL_FUNC(vertInstall);
