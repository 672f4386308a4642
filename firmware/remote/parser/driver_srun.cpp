#include "driver_srun.h"

#include <deque>

#include "platform/sys_assert.h"
#include "remote/parser/ee_info_srun.h"

void DriverMsgSrun::setFreeObjMsg(int32_t id)
{
    kind = FreeObjMsgSrun;
    style = PMTNotSetSrun;
    value = id;
}

int32_t DriverMsgSrun::getId() const
{
    SYS_ASSERT(kind == FreeObjMsgSrun);
    return value;
}

bool DriverMsgSrun::isPMT() const
{
    if (kind == EOIMsgSrun || kind == EOFMsgSrun)
        return true;
    if (kind != CharMsgSrun)
        return false;
    const int c = value & 0x7F;
    return c == '\n' || (c == '\r' && style == PMTWithCRSrun);
}

void GenericDriverSrun::nextMsg(DriverMsgSrun& msg)
{
    if (!ahead.empty()) {
        msg = ahead.back();
        ahead.pop_back();
        return;
    }
    getMsgSrun(msg);
}

void GenericDriverSrun::skipWhiteSpace()
{
    for (;;) {
        DriverMsgSrun msg;
        nextMsg(msg);
        if (msg.kind == CharMsgSrun && !msg.isPMT()) {
            const int c = msg.value & 0x7F;
            if (c == ' ' || c == '\t' || c == '\r' || (c < ' ' && c != '\n'))
                continue;
        }
        unGetMsg(msg);
        return;
    }
}

void GenericDriverSrun::peek(DriverMsgSrun& msg)
{
    nextMsg(msg);
    unGetMsg(msg);
}

void GenericDriverSrun::consumeMsg()
{
    DriverMsgSrun msg;
    nextMsg(msg);
}

// The event queue: oldest first, at most kQueueCapacity records.
struct EventQueue {
    std::deque<EEInfoSrun> records;
};

namespace {

constexpr int kEventSummaryBit = 5;     // ESB
constexpr int kMasterSummaryBit = 6;    // MSS

}  // namespace

StatusHandlerSrun::StatusHandlerSrun() : lock(vx_sem_open(1u)), queue(new EventQueue)
{
    SYS_ASSERT(lock != nullptr);
}

StatusHandlerSrun::~StatusHandlerSrun()
{
    delete queue;
    vx_sem_close(lock);
}

int StatusHandlerSrun::getStandardEventBit(int32_t code)
{
    if (code >= 100 && code <= 199) return 5;
    if (code >= 200 && code <= 299) return 4;
    if (code == 350) return kNoStandardBit;
    if (code >= 300 && code <= 399) return 3;
    if (code == 401) return 7;
    if (code == 402) return 0;
    if (code == 403) return 6;
    if (code == 404) return 3;
    if (code == 405) return 1;
    if (code >= 400 && code <= 449) return 2;
    if (code >= 450 && code <= 499) return 6;
    if (code >= 500 && code <= 599) return 4;
    if (code >= 600 && code <= 699) return 3;
    if (code == 2600 || code == 2601) return 0;
    if (code >= 2000 && code <= 2999) return 4;
    if (code >= 3000 && code <= 3999) return 3;
    return kNoStandardBit;
}

void StatusHandlerSrun::summarise()
{
    uint8_t& statusByte = registers[kStatusByte];
    if ((registers[kStandardEvent] & standardEventEnable) != 0)
        statusByte = static_cast<uint8_t>(statusByte | (1u << kEventSummaryBit));
    else
        statusByte = static_cast<uint8_t>(statusByte & ~(1u << kEventSummaryBit));
    if ((statusByte & serviceRequestEnable & ~(1u << kMasterSummaryBit)) != 0)
        statusByte = static_cast<uint8_t>(statusByte | (1u << kMasterSummaryBit));
    else
        statusByte = static_cast<uint8_t>(statusByte & ~(1u << kMasterSummaryBit));
}

void StatusHandlerSrun::report(uint8_t statusBefore, uint8_t enableBefore, GenericDriverSrun* driver)
{
    summarise();
    bool changed = registers[kStatusByte] != statusBefore || serviceRequestEnable != enableBefore;
    if (changed && driver != nullptr)
        driver->setRegisters(registers[kStatusByte], serviceRequestEnable);
}

void StatusHandlerSrun::change(int reg, int bit, bool set, GenericDriverSrun* driver)
{
    SYS_ASSERT(reg >= 0 && reg < kNumRegisters && bit >= 0 && bit < 8);
    vx_sem_wait(lock);
    const uint8_t statusBefore = registers[kStatusByte];
    registers[reg] = set ? static_cast<uint8_t>(registers[reg] | (1u << bit))
                         : static_cast<uint8_t>(registers[reg] & ~(1u << bit));
    report(statusBefore, serviceRequestEnable, driver);
    vx_sem_post(lock);
}

void StatusHandlerSrun::setBit(int reg, int bit, GenericDriverSrun* driver)
{
    change(reg, bit, true, driver);
}

void StatusHandlerSrun::clearBit(int reg, int bit, GenericDriverSrun* driver)
{
    change(reg, bit, false, driver);
}

void StatusHandlerSrun::setRegisterEnableMask(int reg, uint8_t mask, GenericDriverSrun* driver)
{
    SYS_ASSERT(reg == kStandardEvent || reg == kServiceRequestEnable);
    vx_sem_wait(lock);
    const uint8_t statusBefore = registers[kStatusByte];
    const uint8_t enableBefore = serviceRequestEnable;
    if (reg == kStandardEvent)
        standardEventEnable = mask;
    else   // the master summary never enables itself
        serviceRequestEnable = static_cast<uint8_t>(mask & ~(1u << kMasterSummaryBit));
    report(statusBefore, enableBefore, driver);
    vx_sem_post(lock);
}

uint8_t StatusHandlerSrun::getRegister(int reg)
{
    SYS_ASSERT(reg >= 0 && reg < kNumRegisters);
    vx_sem_wait(lock);
    uint8_t value = registers[reg];
    vx_sem_post(lock);
    return value;
}

uint8_t StatusHandlerSrun::getEnableMask(int reg)
{
    SYS_ASSERT(reg == kStandardEvent || reg == kServiceRequestEnable);
    vx_sem_wait(lock);
    uint8_t value = reg == kStandardEvent ? standardEventEnable : serviceRequestEnable;
    vx_sem_post(lock);
    return value;
}

void StatusHandlerSrun::addEvent(const EEInfoSrun& info, GenericDriverSrun* driver)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(info.type() == EEI_ERROR_SRUN);
    const int bit = getStandardEventBit(info.errorCode());
    vx_sem_wait(lock);
    if (bit != kNoStandardBit && (deviceEventEnable & (1u << bit)) == 0) {
        vx_sem_post(lock);
        return;   // filtered out: neither latched nor queued
    }
    const uint8_t statusBefore = registers[kStatusByte];
    if (bit != kNoStandardBit)
        registers[kStandardEvent] = static_cast<uint8_t>(registers[kStandardEvent] | (1u << bit));
    std::deque<EEInfoSrun>& records = queue->records;
    if (static_cast<int>(records.size()) < kQueueCapacity) {
        records.push_back(info);
    } else {
        // Full: the newest entry says that events were lost.
        records.back().setErrorInfo(kEventQueueOverflow, nullptr, nullptr, 0);
    }
    report(statusBefore, serviceRequestEnable, driver);
    vx_sem_post(lock);
}

void StatusHandlerSrun::getEvent(EEInfoSrun& info, GenericDriverSrun*)
{
    vx_sem_wait(lock);
    if (queue->records.empty()) {
        info.setErrorInfo(kEventQueueEmpty, nullptr, nullptr, 0);
    } else {
        info = queue->records.front();
        queue->records.pop_front();
    }
    vx_sem_post(lock);
}

int StatusHandlerSrun::numEvents()
{
    vx_sem_wait(lock);
    int n = static_cast<int>(queue->records.size());
    vx_sem_post(lock);
    return n;
}

void GenericDriverSrun::parserIsReady() { sendMsgSrun(DriverMsgSrun(ParserIsReadyMsgSrun, PMTNormalSrun)); }

void GenericDriverSrun::putRMT() { sendMsgSrun(DriverMsgSrun(RMTMsgSrun, PMTNormalSrun)); }

void GenericDriverSrun::putFreeReq(int32_t id)
{
    DriverMsgSrun msg;
    msg.setFreeObjMsg(id);
    sendMsgSrun(msg);
}
