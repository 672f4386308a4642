// A driver over two stdio streams carrying plain command text (terminal, pipe,
// command files): characters in, responses out with "\n" as terminator. Status
// reports go to the primary driver beneath it.
#pragma once
#include <cstdio>
#include <string>

#include "remote/parser/driver_srun.h"

class StreamDriverSrun : public GenericDriverSrun {
public:
    // Translation mode 1 drops every CR of the input (files written with CR LF);
    // mode 0 keeps it. interactive: flush the output after every response. The
    // streams stay the caller's; output may be null (responses dropped).
    StreamDriverSrun(GenericDriverSrun* primary, FILE* input, FILE* output, int translationMode,
                     bool interactive);

    DriverSrun* getPrimaryDriver() override { return primary; }

    void getMsgSrun(DriverMsgSrun& msg) override;
    void getHighPriorityEventSrun(DriverMsgSrun& msg, int block) override;
    void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                    int classMask, int raw, DriverMsgSrun& status) override;
    void terminateFlushModeSrun() override {}
    int putBackMsgSrun(const DriverMsgSrun& msg) override;
    void putBufSrun(const char* bytes, int32_t length) override;
    void putBufCopySrun(const char* bytes, int32_t length) override;
    void sendMsgSrun(const DriverMsgSrun& msg) override;
    void signalMEPLSrun(MEPLSignalSrun) override {}
    void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) override;
    int isICONFmodeSrun() const override { return 0; }
    PMTStyleSrun pmtStyleSrun() const override { return NLOnlyPMTSrun; }

protected:
    GenericDriverSrun* primary;
    FILE* input;
    FILE* output;
    int translationMode;
    bool interactive;
    DriverMsgSrun held;    // put back, read next
};
