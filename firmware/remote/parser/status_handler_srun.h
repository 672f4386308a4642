// The status structure of one remote channel: status byte and service request
// enable, standard event status register (SESR) and its enable, questionable and
// operation registers, the device event status enable (DESER) and the event queue.
// Every change of the status byte or of its enable mask is reported to the driver
// (setRegisters) under the handler's lock, so that status frames never interleave.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/host_services_srun.h"
#include "remote/parser/status_register_srun.h"

class DriverSrun;

enum RegisterNameSrun : int32_t {
    QuesRegSrun = 0,   // questionable: status byte bit 3
    OperRegSrun = 1,   // operation: status byte bit 7
    SESRRegSrun = 2,   // standard event status: status byte bit 5 (ESB)
    SBRegSrun = 3,     // the status byte; its enable mask is the SRE
};

class StatusHandlerSrun {
public:
    static constexpr int EVENT_QUEUE_SIZE_SRUN = 128;
    static constexpr int NO_STANDARD_EVENT_BIT_SRUN = 8;
    static constexpr uint16_t DEFAULT_DESER_SRUN = 255;

    StatusHandlerSrun();
    ~StatusHandlerSrun();
    StatusHandlerSrun(const StatusHandlerSrun&) = delete;
    StatusHandlerSrun& operator=(const StatusHandlerSrun&) = delete;

    // Not locked: for the handler's own use, tests and the shell.
    StatusRegisterSrun* getRegister(RegisterNameSrun name) const;

    // Empties the queue and clears every condition and event register; masks stay.
    void clear(DriverSrun* driver);
    void setBit(RegisterNameSrun name, int bitno, DriverSrun* driver);
    void clearBit(RegisterNameSrun name, int bitno, DriverSrun* driver);
    // Operation and questionable registers: enable 0, positive 0x7FFF, negative 0.
    void preset(DriverSrun* driver);

    // The condition; reading the SESR clears it.
    int32_t registerCondition(RegisterNameSrun name, DriverSrun* driver);
    // Read-and-clear of the event register.
    int32_t registerEventMask(RegisterNameSrun name, DriverSrun* driver);
    int32_t registerEnableMask(RegisterNameSrun name);
    void setRegisterEnableMask(RegisterNameSrun name, int32_t mask, DriverSrun* driver);
    int32_t registerPTR(RegisterNameSrun name);
    void setRegisterPTR(RegisterNameSrun name, int32_t mask);
    int32_t registerNTR(RegisterNameSrun name);
    void setRegisterNTR(RegisterNameSrun name, int32_t mask);

    // Latches the error's SESR bit and queues it, unless the DESER filters it out.
    void addEvent(const EEInfoSrun& info, DriverSrun* driver);
    // The next readable event: code 0 when none, 1 when events wait for *ESR?.
    void getEvent(EEInfoSrun& info, DriverSrun* driver);
    // Readable events; not locked.
    int numEvents() const;
    // Makes the queued events readable (before *ESR? and in *CLS).
    void syncQueueSESR(DriverSrun* driver);

    // Whether the rest of the program message is skipped after this error:
    // not for device-dependent and execution errors.
    BoolSrun shouldResyncOnError(const EEInfoSrun& info) const;
    // The SESR bit of an event code, NO_STANDARD_EVENT_BIT_SRUN for none.
    int getStandardEventBit(ErrorCodeSrun code) const;

    // setRegisters(status byte, SRE) when the status byte or the SRE changed.
    void reportRegisterChange(DriverSrun* driver);
    void reportEventQueueChange(DriverSrun* driver);

    void selfCheck() const;

private:
    EEInfoQueueSrun* queue;
    StatusRegisterSrun* quesReg;
    StatusRegisterSrun* operReg;
    StatusRegisterSrun* sesrReg;
    SBRegisterSrun* sbReg;

public:
    // Written directly by the DESE command (0 to 255).
    uint16_t deviceEventEnable = DEFAULT_DESER_SRUN;

private:
    SemaphoreSrun* lock;
};
