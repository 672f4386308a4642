// A driver without a device: the primary beneath the terminal and command-file
// drivers. It keeps the last status byte and service request enable mask it was
// given and refuses every input and output primitive (nothing above it reaches
// them). Its operation-complete event lets *OPC? and *WAI read through the
// drivers above it wait until another task signals completion.
#pragma once
#include "semLib.h"

#include "remote/parser/driver_srun.h"

class StubDriverSrun : public GenericDriverSrun {
public:
    StubDriverSrun();
    ~StubDriverSrun() override;

    void getMsgSrun(DriverMsgSrun& msg) override;
    void getHighPriorityEventSrun(DriverMsgSrun& msg, int wait) override;
    void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable, int mask,
                    int takeAll, DriverMsgSrun& status) override;
    void terminateFlushModeSrun() override {}
    int putBackMsgSrun(const DriverMsgSrun& msg) override;
    void putBufSrun(const char* bytes, int32_t length) override;
    void putBufCopySrun(const char* bytes, int32_t length) override;
    void sendMsgSrun(const DriverMsgSrun& msg) override;
    void signalMEPLSrun(MEPLSignalSrun) override {}
    void setRegistersSrun(uint16_t stb, uint16_t sre) override
    {
        statusByte = stb;
        serviceRequestEnable = sre;
    }
    int isICONFmodeSrun() const override { return 0; }
    PMTStyleSrun pmtStyleSrun() const override { return NLOnlyPMTSrun; }

    // Sets the event; waitOnOPCSrun blocks until it is set, then clears it.
    void signalOPCSrun() override;
    void waitOnOPCSrun() override;

    virtual uint16_t statusByteRegSrun() const { return statusByte; }
    virtual uint16_t serviceRequestEnableRegSrun() const { return serviceRequestEnable; }

private:
    uint16_t statusByte = 0;
    uint16_t serviceRequestEnable = 0;
    SEM_ID opcEvent;   // binary: set by a signal, cleared by the wait it ends
};
