// A driver that feeds a text held in memory to a command processor and writes its
// responses into the output of the driver beneath it (the primary): alias
// expansions and the defined-device-trigger text run through it.
#pragma once
#include <cstdint>

#include "remote/parser/driver_srun.h"

class AliasDriverSrun : public GenericDriverSrun {
public:
    // The text belongs to the caller and must outlive the driver.
    AliasDriverSrun(GenericDriverSrun* primary, const char* text, int32_t length, void* dataHandle);

    DriverSrun* getPrimaryDriver() override { return primary; }

    // Input: the text's characters in the primary's terminator style, a
    // high-priority event of the primary first when one waits; end of file after
    // the last character or once flushing.
    void getMsgSrun(DriverMsgSrun& msg) override;
    int putBackMsgSrun(const DriverMsgSrun& msg) override;
    void terminateFlushModeSrun() override;
    void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                    int classMask, int raw, DriverMsgSrun& status) override;

    // Everything else is the primary's.
    void getHighPriorityEventSrun(DriverMsgSrun& msg, int block) override;
    void putBufSrun(const char* bytes, int32_t length) override;
    void putBufCopySrun(const char* bytes, int32_t length) override;
    void sendMsgSrun(const DriverMsgSrun& msg) override;
    void signalMEPLSrun(MEPLSignalSrun signal) override;
    void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) override;
    int isICONFmodeSrun() const override;
    PMTStyleSrun pmtStyleSrun() const override { return style; }

private:
    GenericDriverSrun* primary;
    const char* text;
    int32_t length;
    int32_t position = 0;
    bool flushing = false;
    PMTStyleSrun style;
};
