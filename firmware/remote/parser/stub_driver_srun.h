// A driver without I/O: no input (end of file at once), output and status reports
// go nowhere. Internal channels put it beneath the driver they really read from.
#pragma once
#include "remote/parser/driver_srun.h"

class StubDriverSrun : public GenericDriverSrun {
public:
    StubDriverSrun() : GenericDriverSrun(nullptr) {}

    void getMsgSrun(DriverMsgSrun& msg) override { msg = DriverMsgSrun(EOFMsgSrun); }
    void getHighPriorityEventSrun(DriverMsgSrun& msg, int) override { msg = DriverMsgSrun(NoMsgSrun); }
    void getBufSrun(char*, int32_t, int32_t& count, const uint8_t*, uint8_t, int,
                    DriverMsgSrun& status) override
    {
        count = 0;
        status = DriverMsgSrun(EOFMsgSrun);
    }
    void terminateFlushModeSrun() override {}
    int putBackMsgSrun(const DriverMsgSrun&) override { return 0; }
    void putBufSrun(const char*, int32_t) override {}
    void putBufCopySrun(const char*, int32_t) override {}
    void sendMsgSrun(const DriverMsgSrun&) override {}
    void signalMEPLSrun(MEPLSignalSrun) override {}
    void setRegistersSrun(uint8_t, uint8_t) override {}
    int isICONFmodeSrun() override { return 0; }
    PMTStyleSrun pmtStyleSrun() override { return PMTNormalSrun; }
};
