// Drivers of the framework's own that sit on another driver (the primary) and
// hand it most of the work: the alias driver and the pseudo drivers build on this.
// Every operation of DriverSrun is taken over here; the concrete driver's
// primitives of GenericDriverSrun only lead back to these operations.
#pragma once
#include <cstdint>

#include "remote/parser/driver_srun.h"

class SecondaryDriverSrun : public GenericDriverSrun {
public:
    SecondaryDriverSrun(DriverSrun* primary, void* dataHandle);

    DriverSrun* getPrimaryDriver() override { return driver; }
    void setPrimaryDriver(DriverSrun* primary);

    // Response objects and free requests belong to the primary.
    void queueDTO(DTO* dto) override;
    void outputCompleted() override;
    void handleFree(int32_t id, DTO* keep) override;

    void terminateFlushMode() override;
    void parserIsReady() override;
    PMTStyleSrun pmtStyle() const override;
    void setRegisters(uint16_t statusByte, uint16_t enableMask) override;
    void signalMEPL(MEPLSignalSrun signal) override;
    BoolSrun isICONFmode() const override;
    void* asRegDriverSrun() const override;
    void waitForEvent(DriverMsgSrun& msg) override;
    int32_t getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                      BoolSrun takeAll, DriverMsgSrun& stop) override;
    void nextMsg(DriverMsgSrun& msg) override;
    BoolSrun pushBack(const DriverMsgSrun& msg) override;

    // This driver's termination bookkeeping and output checks, then the primary.
    void putRMT() override;
    void putChr(char c) override;
    void putBuf(const char* bytes, int32_t length) override;
    void putBufCopy(const char* bytes, int32_t length) override;
    using DriverSrun::putBuf;
    using DriverSrun::putBufCopy;

    // An event in this driver's own lookahead first, else the primary's.
    BoolSrun getHighPriorityEvent(DriverMsgSrun& msg) override;
    void selfCheck() const override;
    // Free requests are posted by the driver that owns the objects, never here.
    void putFreeReq(int32_t id) override;

    // Operation-complete waiting is the primary's, so *OPC? and *WAI read through
    // an alias, the terminal or a command file wait as on the primary's channel.
    void signalOPCSrun() override;
    void waitOnOPCSrun() override;

protected:
    // A run of bytes read through this driver's nextMsg: while fewer than len are
    // stored, a character is taken when takeAll or classTable[byte] & mask; the
    // message that stopped the run is left in msg (empty when len was reached).
    int32_t getBufferHelper(char* buf, int32_t len, const uint8_t* classTable, uint8_t mask,
                            BoolSrun takeAll, DriverMsgSrun& msg);

    // The primitives lead back to the operations above (nothing here calls them).
    void getMsgSrun(DriverMsgSrun& msg) final { nextMsg(msg); }
    void getHighPriorityEventSrun(DriverMsgSrun& msg, int wait) final;
    void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable, int mask,
                    int takeAll, DriverMsgSrun& status) final;
    void terminateFlushModeSrun() final { terminateFlushMode(); }
    int putBackMsgSrun(const DriverMsgSrun& msg) final { return pushBack(msg) == TrueSrun ? 1 : 0; }
    void putBufSrun(const char* bytes, int32_t length) final { putBuf(bytes, length); }
    void putBufCopySrun(const char* bytes, int32_t length) final { putBufCopy(bytes, length); }
    void sendMsgSrun(const DriverMsgSrun& msg) final;
    void signalMEPLSrun(MEPLSignalSrun signal) final { signalMEPL(signal); }
    void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) final { setRegisters(statusByte, enableMask); }
    int isICONFmodeSrun() const final { return isICONFmode() == TrueSrun ? 1 : 0; }
    PMTStyleSrun pmtStyleSrun() const final { return pmtStyle(); }

    DriverSrun* driver;
};
