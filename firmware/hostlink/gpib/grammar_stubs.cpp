#include "hostlink/gpib/grammar_stubs.h"

#include <cstdio>
#include <cstring>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/semaphore_srun.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "remote/commands/gpib_misc.h"
#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/status_handler_srun.h"

namespace {

// Channel tasks register and unregister while any task reports events, so the
// list has a lock; both are made on first use (static objects of other modules
// may report before this file's statics exist).
struct Registry {
    LIST list;
    SemaphoreSrun lock;
    Registry() { lstInit(&list); }
};

Registry& registry()
{
    static Registry* r = new Registry;   // never freed: tasks may report until the end
    return *r;
}

CPSrun* CPpointerArray[kNumCPpointers] = {};

SemaphoreSrun& appsLock()
{
    static SemaphoreSrun* s = new SemaphoreSrun;
    return *s;
}

SemaphoreSrun& appsCmdLock()
{
    static SemaphoreSrun* s = new SemaphoreSrun;
    return *s;
}

}  // namespace

SemaphoreSrun* const appsSemaphore = &appsLock();
SemaphoreSrun* const AppsCmdSemaphore = &appsCmdLock();

void gpibLockParserRegistry() { registry().lock.lock(); }

void gpibUnlockParserRegistry() { registry().lock.unlock(); }

GpibParser* gpibRegisterParser(CPSrun* processor, GenericDriverSrun* driver)
{
    auto* node = new GpibParser{};
    node->processor = processor;
    node->driver = driver;
    gpibLockParserRegistry();
    lstAdd(&registry().list, &node->node);
    gpibUnlockParserRegistry();
    return node;
}

void gpibUnregisterParser(GpibParser* node)
{
    if (node == nullptr)
        return;
    gpibLockParserRegistry();
    lstDelete(&registry().list, &node->node);
    gpibUnlockParserRegistry();
    delete node;
}

GpibParser* gpibGetNextParser(GpibParser* node)
{
    gpibLockParserRegistry();
    NODE* next = node == nullptr ? lstFirst(&registry().list) : lstNext(&node->node);
    gpibUnlockParserRegistry();
    return reinterpret_cast<GpibParser*>(next);
}

CPSrun* getCPpointer(int index)
{
    if (index < 0 || index >= kNumCPpointers)
        return nullptr;
    return __atomic_load_n(&CPpointerArray[index], __ATOMIC_ACQUIRE);
}

int setCPpointer(int index, CPSrun* processor)
{
    SYS_ASSERT(index >= 0 && index < kNumCPpointers);
    __atomic_store_n(&CPpointerArray[index], processor, __ATOMIC_RELEASE);
    return index;
}

void gpibReportEvent(CPSrun* processor, GenericDriverSrun* driver, int32_t code, const char* text)
{
    SYS_ASSERT(processor != nullptr);
    EEInfoSrun info;
    info.setErrorInfo(code, text, nullptr, text != nullptr ? TrueSrun : FalseSrun);
    appsSemaphore->lock();
    processor->getStatusHandler()->addEvent(info, driver);
    appsSemaphore->unlock();
}

void gpibReportPowerOnEvent()
{
    gpibLockParserRegistry();
    for (GpibParser* p = gpibGetNextParser(nullptr); p != nullptr; p = gpibGetNextParser(p))
        gpibReportEvent(p->processor, p->driver, kEventPowerOn, nullptr);
    gpibUnlockParserRegistry();
}

void gpibStartAsynchXfer(GenericDriverSrun* driver)
{
    gpibLockParserRegistry();
    for (GpibParser* p = gpibGetNextParser(nullptr); p != nullptr; p = gpibGetNextParser(p))
        if (p->driver == driver) {
            // The unit's tail is data still waiting, not yet to be checked.
            p->processor->suppressFlag = TrueSrun;
            break;
        }
    gpibUnlockParserRegistry();
}

void EndOfMessageSrun(CPSrun*)
{
    ParseStatusSrun status;
    gpibTerminateBatch(nullptr, status);
}

TASK_ID getTaskIdSrun() { return taskIdSelf(); }

void abortSrun(const char* expression, const char* file, int line)
{
    std::fputs("assert failed: ", stderr);
    if (expression != nullptr)
        std::fprintf(stderr, "%s, ", expression);
    std::fprintf(stderr, "file %s, line %d\n", file != nullptr ? file : "", line);
    std::fflush(stderr);
    // The kernel's exit for a task: the rest of the instrument goes on.
    taskExit(1);
}

void GETActionSrun(CPSrun* processor, GenericDriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(processor != nullptr && driver != nullptr);
    // A copy: *DDT in another channel may change the text while this one runs.
    char text[kDdtCmdSize];
    const int32_t length = gpibDdtCopy(text);
    auto* alias = new AliasDriverSrun(driver, text, length, nullptr);
    processor->startupUntilErrorEvent(alias, status, 1);
    if (status.isError()) {
        EEInfoSrun info;
        info.setErrorInfo(status.errorCode(), nullptr, nullptr, FalseSrun);
        processor->getStatusHandler()->addEvent(info, driver);
    } else {
        status.setSuccess();
    }
    delete alias;
}

void RSTActionSrun(CPSrun* processor)
{
    SYS_ASSERT(processor != nullptr);
    SYS_logMsg("RST ACTION CALLED!!!\n");
    gpibDdtClear();
}
