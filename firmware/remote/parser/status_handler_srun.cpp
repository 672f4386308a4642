#include "remote/parser/status_handler_srun.h"

#include <initializer_list>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"

namespace {

// Status byte bits the other registers report into.
constexpr int kQuesSummaryBit = 3;
constexpr int kEventSummaryBit = 5;   // ESB
constexpr int kOperSummaryBit = 7;

constexpr int kMessageAvailableBit = 4;   // MAV, kept by the drivers

constexpr int kDDEBit = 3;
constexpr int kEXEBit = 4;

// Holds the handler's lock for one operation.
class Hold {
public:
    explicit Hold(SemaphoreSrun* lock) : lock(lock) { lock->lock(); }
    ~Hold() { lock->unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SemaphoreSrun* lock;
};

// Contracts are checked before the lock is taken, so that a task stopped by a
// failed check does not stop the other users of the handler with it.
uint16_t checkedMask(int32_t mask)
{
    SYS_ASSERT(mask >= 0 && (mask & ~0x7FFF) == 0);
    return static_cast<uint16_t>(mask);
}

void checkName(RegisterNameSrun name)
{
    SYS_ASSERT(name >= QuesRegSrun && name <= SBRegSrun);
}

void checkBit(int bitno)
{
    SYS_ASSERT(bitno >= 0 && bitno <= StatusRegisterSrun::MAX_BITNO);
}

}  // namespace

StatusHandlerSrun::StatusHandlerSrun()
    : queue(new EEInfoQueueSrun(EVENT_QUEUE_SIZE_SRUN)), quesReg(nullptr), operReg(nullptr),
      sesrReg(nullptr), sbReg(new SBRegisterSrun), lock(new SemaphoreSrun)
{
    sbReg->setEnableMask(0);
    quesReg = new StatusRegisterSrun(sbReg, kQuesSummaryBit);
    operReg = new StatusRegisterSrun(sbReg, kOperSummaryBit);
    sesrReg = new StatusRegisterSrun(sbReg, kEventSummaryBit);
    sbReg->clearChangeFlags();
    selfCheck();
}

StatusHandlerSrun::~StatusHandlerSrun()
{
    delete queue;
    delete quesReg;
    delete operReg;
    delete sesrReg;
    delete sbReg;
    delete lock;
}

StatusRegisterSrun* StatusHandlerSrun::getRegister(RegisterNameSrun name) const
{
    switch (name) {
    case QuesRegSrun:
        return quesReg;
    case OperRegSrun:
        return operReg;
    case SESRRegSrun:
        return sesrReg;
    case SBRegSrun:
        return sbReg;
    }
    SYS_ASSERT(!"register name outside 0 to 3");
    return nullptr;
}

void StatusHandlerSrun::clear(DriverSrun* driver)
{
    Hold hold(lock);
    // Message available mirrors the driver's output queue, which a clear does not
    // empty: answers queued before it in the same message still wait to be read, and
    // a controller that no longer sees the bit would never read them.
    const bool messageAvailable = sbReg->testBit(kMessageAvailableBit) == TrueSrun;
    queue->clear();
    quesReg->clear();
    operReg->clear();
    sbReg->clear();
    sesrReg->clear();
    if (messageAvailable)
        sbReg->setBit(kMessageAvailableBit);
    reportEventQueueChange(driver);
    reportRegisterChange(driver);
}

void StatusHandlerSrun::setBit(RegisterNameSrun name, int bitno, DriverSrun* driver)
{
    checkName(name);
    checkBit(bitno);
    Hold hold(lock);
    getRegister(name)->setBit(bitno);
    reportRegisterChange(driver);
}

void StatusHandlerSrun::clearBit(RegisterNameSrun name, int bitno, DriverSrun* driver)
{
    checkName(name);
    checkBit(bitno);
    Hold hold(lock);
    getRegister(name)->clearBit(bitno);
    reportRegisterChange(driver);
}

void StatusHandlerSrun::preset(DriverSrun* driver)
{
    Hold hold(lock);
    for (StatusRegisterSrun* reg : {operReg, quesReg}) {
        reg->setEnableMask(0);
        reg->setPositiveMask(0x7FFF);
        reg->setNegativeMask(0);
    }
    reportRegisterChange(driver);
}

int32_t StatusHandlerSrun::registerCondition(RegisterNameSrun name, DriverSrun* driver)
{
    Hold hold(lock);
    StatusRegisterSrun* reg = getRegister(name);
    const int32_t condition = reg->value();
    if (name == SESRRegSrun)
        reg->clear();
    reportRegisterChange(driver);
    return condition;
}

int32_t StatusHandlerSrun::registerEventMask(RegisterNameSrun name, DriverSrun* driver)
{
    Hold hold(lock);
    const int32_t latched = getRegister(name)->getEventMask();
    reportRegisterChange(driver);
    return latched;
}

int32_t StatusHandlerSrun::registerEnableMask(RegisterNameSrun name)
{
    Hold hold(lock);
    return getRegister(name)->getEnableMask();
}

void StatusHandlerSrun::setRegisterEnableMask(RegisterNameSrun name, int32_t mask, DriverSrun* driver)
{
    checkName(name);
    const uint16_t checked = checkedMask(mask);
    Hold hold(lock);
    getRegister(name)->setEnableMask(checked);
    reportRegisterChange(driver);
}

int32_t StatusHandlerSrun::registerPTR(RegisterNameSrun name)
{
    Hold hold(lock);
    return getRegister(name)->getPositiveMask();
}

void StatusHandlerSrun::setRegisterPTR(RegisterNameSrun name, int32_t mask)
{
    checkName(name);
    const uint16_t checked = checkedMask(mask);
    Hold hold(lock);
    getRegister(name)->setPositiveMask(checked);
}

int32_t StatusHandlerSrun::registerNTR(RegisterNameSrun name)
{
    Hold hold(lock);
    return getRegister(name)->getNegativeMask();
}

void StatusHandlerSrun::setRegisterNTR(RegisterNameSrun name, int32_t mask)
{
    checkName(name);
    const uint16_t checked = checkedMask(mask);
    Hold hold(lock);
    getRegister(name)->setNegativeMask(checked);
}

void StatusHandlerSrun::addEvent(const EEInfoSrun& info, DriverSrun* driver)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(info.type() == EEI_ERROR_SRUN);
    Hold hold(lock);
    SYS_ASSERT(sbReg->hasChanged() == FalseSrun);
    const int bitno = getStandardEventBit(info.errorCode());
    if (bitno != NO_STANDARD_EVENT_BIT_SRUN) {
        if ((deviceEventEnable & (1u << bitno)) == 0)
            return;   // filtered out: neither latched nor queued
        sesrReg->setBit(bitno);
        reportRegisterChange(driver);
    }
    queue->addEvent(info);
    reportEventQueueChange(driver);
    reportRegisterChange(driver);
}

void StatusHandlerSrun::getEvent(EEInfoSrun& info, DriverSrun* driver)
{
    Hold hold(lock);
    queue->nextEvent(info);
    reportEventQueueChange(driver);
}

int StatusHandlerSrun::numEvents() const
{
    return queue->numEvents();
}

void StatusHandlerSrun::syncQueueSESR(DriverSrun* driver)
{
    Hold hold(lock);
    queue->syncQueueSESR();
    reportEventQueueChange(driver);
}

BoolSrun StatusHandlerSrun::shouldResyncOnError(const EEInfoSrun& info) const
{
    const int bitno = getStandardEventBit(info.errorCode());
    return bitno == kDDEBit || bitno == kEXEBit ? FalseSrun : TrueSrun;
}

int StatusHandlerSrun::getStandardEventBit(ErrorCodeSrun code) const
{
    if (code >= 100 && code <= 199) return 5;   // CME
    if (code >= 200 && code <= 299) return 4;   // EXE
    if (code == 350) return NO_STANDARD_EVENT_BIT_SRUN;   // queue overflow is never filtered
    if (code >= 300 && code <= 399) return 3;   // DDE
    if (code == 401) return 7;                  // PON
    if (code == 402) return 0;                  // OPC
    if (code == 403) return 6;                  // URQ
    if (code == 404) return 3;                  // DDE
    if (code == 405) return 1;                  // RQC
    if (code >= 400 && code <= 449) return 2;   // QYE
    if (code >= 450 && code <= 499) return 6;   // URQ
    if (code >= 500 && code <= 599) return 4;   // EXE
    if (code >= 600 && code <= 699) return 3;   // DDE
    if (code == 2600 || code == 2601) return 0; // OPC
    if (code >= 2000 && code <= 2999) return 4; // EXE
    if (code >= 3000 && code <= 3999) return 3; // DDE
    return NO_STANDARD_EVENT_BIT_SRUN;
}

void StatusHandlerSrun::reportRegisterChange(DriverSrun* driver)
{
    if (sbReg->hasChanged() == FalseSrun)
        return;
    // The condition carries MSS in bit 6.
    if (driver != nullptr)
        driver->setRegisters(sbReg->value(), sbReg->getEnableMask());
    sbReg->clearChangeFlags();
}

void StatusHandlerSrun::reportEventQueueChange(DriverSrun*) {}

void StatusHandlerSrun::selfCheck() const
{
    SYS_ASSERT(queue != nullptr && lock != nullptr);
    SYS_ASSERT(quesReg != nullptr && operReg != nullptr && sesrReg != nullptr && sbReg != nullptr);
    quesReg->selfCheck();
    operReg->selfCheck();
    sesrReg->selfCheck();
    sbReg->selfCheck();
    SYS_ASSERT((sbReg->getEnableMask() & (1u << SBRegisterSrun::MSS_BITNO)) == 0);
    queue->selfCheck();
}
