#include "vertical/vert_agent.h"

#include "platform/sys_assert.h"
#include "shellSym.h"
#include "vertical/probe_monitor.h"
#include "vertical/vert_channel_context.h"

VertAbstractAgent* theVertAgent = nullptr;

VertAbstractAgent::VertAbstractAgent() : semaphore(semBCreate(SEM_Q_PRIORITY, SEM_FULL))
{
    SYS_ASSERT(semaphore != nullptr);
}

VertAbstractAgent::~VertAbstractAgent() { semDelete(semaphore); }

void VertAbstractAgent::installChannelLUT(int32_t channel)
{
    semTake(semaphore, WAIT_FOREVER);
    buildAndUploadLUT(channel);
    semGive(semaphore);
}

void buildAndUploadLUT(int32_t channel)
{
    SYS_ASSERT(0 <= channel && channel < 4);
    VertChannelContext* context = contexts[channel];
    SYS_ASSERT(context != nullptr);
    context->upmapEmptyTable();
    context->initialize();
    context->buildAvailablePaths();
    monopolizeProbeCharacteristics();
    context->allocateProbeConfigBehaviors();
    context->prepareTables();
    context->buildRuntimeTables();
    context->integrateProbeCalConstants();
    relinquishProbeCharacteristics();
    context->buildDatabaseTables();
}

void vertUploadTables()
{
    SYS_ASSERT(theProbeMonitor);
    for (int32_t channel = 3; channel >= 0; --channel)
        theProbeMonitor->pushNewLUT(channel);
}

SHELL_FUNC(vertUploadTables);
