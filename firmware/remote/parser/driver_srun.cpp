#include "driver_srun.h"

#include "platform/sys_assert.h"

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

StatusHandlerSrun::StatusHandlerSrun() : lock(vx_sem_open(1u))
{
    SYS_ASSERT(lock != nullptr);
}

StatusHandlerSrun::~StatusHandlerSrun() { vx_sem_close(lock); }

void StatusHandlerSrun::change(int reg, int bit, bool set, GenericDriverSrun* driver)
{
    SYS_ASSERT(reg >= 0 && reg < kNumRegisters && bit >= 0 && bit < 8);
    vx_sem_wait(lock);
    uint8_t value = set ? static_cast<uint8_t>(registers[reg] | (1u << bit))
                        : static_cast<uint8_t>(registers[reg] & ~(1u << bit));
    bool report = reg == kStatusByte && registers[reg] != value;
    registers[reg] = value;
    if (report && driver != nullptr)
        driver->setRegisters(registers[kStatusByte], serviceRequestEnable);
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
    SYS_ASSERT(reg == kServiceRequestEnable);
    vx_sem_wait(lock);
    bool report = serviceRequestEnable != mask;
    serviceRequestEnable = mask;
    if (report && driver != nullptr)
        driver->setRegisters(registers[kStatusByte], serviceRequestEnable);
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

void GenericDriverSrun::parserIsReady() { sendMsgSrun(DriverMsgSrun(ParserIsReadyMsgSrun, PMTNormalSrun)); }

void GenericDriverSrun::putRMT() { sendMsgSrun(DriverMsgSrun(RMTMsgSrun, PMTNormalSrun)); }

void GenericDriverSrun::putFreeReq(int32_t id)
{
    DriverMsgSrun msg;
    msg.setFreeObjMsg(id);
    sendMsgSrun(msg);
}
