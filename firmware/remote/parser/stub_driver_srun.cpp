#include "remote/parser/stub_driver_srun.h"

#include "platform/sys_assert.h"

void StubDriverSrun::getMsgSrun(DriverMsgSrun&) { SYS_ASSERT(!"StubDriverSrun has no input"); }

void StubDriverSrun::getHighPriorityEventSrun(DriverMsgSrun& msg, int wait)
{
    SYS_ASSERT(wait == 0);   // nothing would ever come
    msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
}

void StubDriverSrun::getBufSrun(char*, int32_t, int32_t&, const uint8_t*, int, int, DriverMsgSrun&)
{
    SYS_ASSERT(!"StubDriverSrun has no input");
}

int StubDriverSrun::putBackMsgSrun(const DriverMsgSrun&)
{
    SYS_ASSERT(!"StubDriverSrun has no input");
    return 0;
}

void StubDriverSrun::putBufSrun(const char*, int32_t) { SYS_ASSERT(!"StubDriverSrun has no output"); }

void StubDriverSrun::putBufCopySrun(const char*, int32_t) { SYS_ASSERT(!"StubDriverSrun has no output"); }

void StubDriverSrun::sendMsgSrun(const DriverMsgSrun&) { SYS_ASSERT(!"StubDriverSrun has no output"); }

StubDriverSrun::StubDriverSrun() : GenericDriverSrun(nullptr), opcEvent(semBCreate(SEM_Q_FIFO, SEM_EMPTY))
{
    SYS_ASSERT(opcEvent != nullptr);
}

StubDriverSrun::~StubDriverSrun() { semDelete(opcEvent); }

void StubDriverSrun::signalOPCSrun() { semGive(opcEvent); }

void StubDriverSrun::waitOnOPCSrun() { semTake(opcEvent, WAIT_FOREVER); }
