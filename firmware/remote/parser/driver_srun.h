// What the remote command parser and its drivers exchange: driver messages, the
// parser's protocol signals, the status model's register bits, and the generic
// driver that maps the parser-facing operations onto a driver's own ones. Only
// what the remote-channel drivers use so far; the parser brings the rest.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "posixLib.h"

enum MsgTypeSrun : int32_t {
    NoMsgSrun = 0,               // a plain data entry
    CharMsgSrun = 1,             // one character in the value
    EOIMsgSrun = 2,              // END after the last character
    DevClrMsgSrun = 4,
    InterruptedMsgSrun = 5,
    UnterminatedMsgSrun = 6,
    DeadlockMsgSrun = 8,
    TriggerMsgSrun = 9,          // group execute trigger
    EOFMsgSrun = 10,
    FreeObjMsgSrun = 12,         // the value is an object id
    ParserIsReadyMsgSrun = 13,
    RMTMsgSrun = 14,             // response message terminator
};

// Program-message-terminator style: 0 not set, 1 the drivers' own, 2 also CR.
enum PMTStyleSrun : int32_t { PMTNotSetSrun = 0, PMTNormalSrun = 1, PMTWithCRSrun = 2 };

// The parser's signal to its driver.
enum MEPLSignalSrun : int32_t { MEPLEndOfMessageSrun = 0, MEPLValidQuerySrun = 1 };

class DriverMsgSrun {
public:
    DriverMsgSrun(MsgTypeSrun kind = NoMsgSrun, PMTStyleSrun style = PMTNotSetSrun,
                  int32_t value = 0)
        : kind(kind), style(style), value(value)
    {
    }
    // Kind 12, style 0, carrying the id.
    void setFreeObjMsg(int32_t id);
    // The id of a kind-12 message; any other kind is an assertion failure.
    int32_t getId() const;
    // A program message terminator: "\n", END, end of input, and CR in style 2.
    bool isPMT() const;
    // A character message whose character (low 7 bits) is c.
    bool isChar(char c) const { return kind == CharMsgSrun && (value & 0x7F) == c; }

    MsgTypeSrun kind;
    PMTStyleSrun style;
    int32_t value;   // a character (kind 1) or an object id (kind 12)
};

class GenericDriverSrun;
class EEInfoSrun;

// The status model of one command processor: the status byte (register 3) with its
// service-request enable mask, the standard event status register (register 2)
// with its enable mask, the device event status enable mask and the event queue.
// A change of the status byte or of its enable mask is reported to the driver
// (setRegisters) under the handler's lock, so that status frames never interleave.
class StatusHandlerSrun {
public:
    static constexpr int kStandardEvent = 2;
    static constexpr int kStatusByte = 3;
    static constexpr int kServiceRequestEnable = 3;
    static constexpr int kNumRegisters = 4;
    static constexpr int kQueueCapacity = 128;
    static constexpr int kNoStandardBit = 8;

    StatusHandlerSrun();
    ~StatusHandlerSrun();
    StatusHandlerSrun(const StatusHandlerSrun&) = delete;
    StatusHandlerSrun& operator=(const StatusHandlerSrun&) = delete;

    void setBit(int reg, int bit, GenericDriverSrun* driver);
    void clearBit(int reg, int bit, GenericDriverSrun* driver);
    // Register 2 (standard event status enable) or 3 (service request enable).
    void setRegisterEnableMask(int reg, uint8_t mask, GenericDriverSrun* driver);
    uint8_t getRegister(int reg);
    uint8_t getEnableMask(int reg);

    // Records an error or event: unless its standard event bit is off in the device
    // event status enable mask, latches that bit and queues the record (a full
    // queue keeps its oldest entries and ends in "Queue overflow").
    void addEvent(const EEInfoSrun& info, GenericDriverSrun* driver);
    // Takes the oldest queued record; an empty queue gives code 0.
    void getEvent(EEInfoSrun& info, GenericDriverSrun* driver);
    int numEvents();
    // The register bit an event code sets; kNoStandardBit for none.
    static int getStandardEventBit(int32_t code);

    // Device event status enable mask (DESE); 255 at construction.
    uint16_t deviceEventEnable = 255;

private:
    void change(int reg, int bit, bool set, GenericDriverSrun* driver);
    void summarise();   // caller holds the lock
    void report(uint8_t statusBefore, uint8_t enableBefore, GenericDriverSrun* driver);

    vx_sem_t lock;
    uint8_t registers[kNumRegisters] = {};
    uint8_t serviceRequestEnable = 0;
    uint8_t standardEventEnable = 0;
    struct EventQueue* queue;
};

// Base of the remote-channel drivers. The parser calls the operations of the first
// group; each maps onto one of the driver's own (…Srun) operations below.
class GenericDriverSrun {
public:
    explicit GenericDriverSrun(void* arg) : arg(arg) {}
    virtual ~GenericDriverSrun() = default;
    GenericDriverSrun(const GenericDriverSrun&) = delete;
    GenericDriverSrun& operator=(const GenericDriverSrun&) = delete;

    virtual void terminateFlushMode() { terminateFlushModeSrun(); }
    virtual void parserIsReady();
    virtual void putRMT();
    virtual PMTStyleSrun pmtStyle() { return pmtStyleSrun(); }
    virtual void putChr(char c) { putBufCopySrun(&c, 1); }
    virtual void putBuf(const char* bytes, int32_t length) { putBufSrun(bytes, length); }
    virtual void putBufCopy(const char* bytes, int32_t length) { putBufCopySrun(bytes, length); }
    virtual void getHighPriorityEvent(DriverMsgSrun& msg, int block)
    {
        getHighPriorityEventSrun(msg, block);
    }
    virtual void setRegisters(uint8_t statusByte, uint8_t enableMask)
    {
        setRegistersSrun(statusByte, enableMask);
    }
    virtual void signalMEPL(MEPLSignalSrun signal) { signalMEPLSrun(signal); }
    virtual int isICONFmode() { return isICONFmodeSrun(); }
    virtual void signalOPCSrun() {}
    virtual void waitOnOPCSrun() {}
    virtual void getBuffer(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                           uint8_t classMask, int raw, DriverMsgSrun& status)
    {
        getBufSrun(buffer, size, count, classTable, classMask, raw, status);
    }
    virtual void putFreeReq(int32_t id);
    // The next message: one put back by unGetMsg first, else the driver's own.
    virtual void nextMsg(DriverMsgSrun& msg);
    virtual int pushBack(const DriverMsgSrun& msg) { return putBackMsgSrun(msg); }

    // Look-ahead of the parser and the actions, any depth: white space (not the
    // terminator) is skipped, peek leaves the message to be read again.
    void skipWhiteSpace();
    void peek(DriverMsgSrun& msg);
    void consumeMsg();
    void unGetMsg(const DriverMsgSrun& msg) { ahead.push_back(msg); }
    // The input of the current line so far (error texts); empty when not kept.
    virtual std::string recentInput() const { return std::string(); }

    virtual void getMsgSrun(DriverMsgSrun& msg) = 0;
    virtual void getHighPriorityEventSrun(DriverMsgSrun& msg, int block) = 0;
    virtual void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                            uint8_t classMask, int raw, DriverMsgSrun& status) = 0;
    virtual void terminateFlushModeSrun() = 0;
    virtual int putBackMsgSrun(const DriverMsgSrun& msg) = 0;
    virtual void putBufSrun(const char* bytes, int32_t length) = 0;
    virtual void putBufCopySrun(const char* bytes, int32_t length) = 0;
    virtual void sendMsgSrun(const DriverMsgSrun& msg) = 0;
    virtual void signalMEPLSrun(MEPLSignalSrun signal) = 0;
    virtual void setRegistersSrun(uint8_t statusByte, uint8_t enableMask) = 0;
    virtual int isICONFmodeSrun() = 0;
    virtual PMTStyleSrun pmtStyleSrun() = 0;

protected:
    void* arg;   // opaque, from the creator

private:
    std::vector<DriverMsgSrun> ahead;   // put back, last first
};
