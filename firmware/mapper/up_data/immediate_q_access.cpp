#include "mapper/immediate_q_access.h"

#include <atomic>

#include "mapper/mapper_assert.h"
#include "mapper/up_data_sender.h"
#include "platform/crit_section.h"
#include "shellSym.h"

namespace {

std::atomic<CritSection*> qAccess{nullptr};

// Made once even when several tasks open the queue for the first time together.
CritSection* accessOnce()
{
    static CritSection* section = new CritSection();
    return section;
}

}  // namespace

void openImmediateQ()
{
    if (qAccess.load() == nullptr)
        qAccess.store(accessOnce());
    if (qAccess.load()->enter())
        upQueueLock(UPQ_IMMEDIATE);
}

void closeImmediateQ()
{
    CritSection* access = qAccess.load();
    MAPPER_ASSERT_AS(NULL != access, "NULL != qAccess", "../src/accessImmedQ.cpp, line 73");
    if (access->leave()) {
        // The queue stays locked until the batch is handed over.
        UpMapperQueues[UPQ_IMMEDIATE]->sendEot();
        upQueueUnlock(UPQ_IMMEDIATE);
    }
}

bool immedQ_isOpen()
{
    CritSection* access = qAccess.load();
    return access != nullptr && access->entered();
}

void immediateQSettle()
{
    // An empty batch: its close waits until the batch handed over before it has been
    // through "tmgr" (applied, mapped and completed), and sends nothing itself.
    openImmediateQ();
    closeImmediateQ();
}

SHELL_FUNC(immediateQSettle);
