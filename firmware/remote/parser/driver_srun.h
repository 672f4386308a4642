// What the remote command parser and its drivers exchange: driver messages, the
// parser's protocol signals, the driver a command processor reads from and writes
// to, the generic driver that maps those operations onto a concrete driver's
// twelve primitives, and the status model's register bits.
#pragma once
#include <cstdint>

#include "posixLib.h"
#include "remote/parser/bool_srun.h"
#include "remote/parser/dto_queue_srun.h"

// Program-message-terminator style of a character message.
enum PMTStyleSrun : int32_t {
    UNINITIALIZED_SRUN = 0,   // never valid in a character message
    NLOnlyPMTSrun = 1,        // line feed or END terminates
    NLOrCRPMTSrun = 2,        // carriage return terminates as well
};

// What the command processor tells a driver's message exchange layer.
enum MEPLSignalSrun : int32_t { EOMParsedSignalSrun = 0, ValidQuerySignalSrun = 1 };

// Termination state of the response being written.
enum TermStateSrun : int32_t {
    NormalTermStateSrun = 0,       // more response data may follow
    NLRequiredTermStateSrun = 1,   // arbitrary data written: only the terminator may follow
};

enum MsgTypeSrun : int32_t {
    NoMsgSrun = 0,               // no message (empty lookahead)
    CharMsgSrun = 1,             // one data byte
    EOIMsgSrun = 2,              // END
    RSTMsgSrun = 3,              // parser reset
    DCLMsgSrun = 4,              // device clear
    INTMsgSrun = 5,              // query interrupted
    UNTMsgSrun = 6,              // query unterminated
    UNTIndefMsgSrun = 7,         // unterminated after an indefinite response
    DLKMsgSrun = 8,              // deadlock
    GETMsgSrun = 9,              // group execute trigger (ordinary input)
    EOFMsgSrun = 10,             // end of the input stream
    EOMMsgSrun = 11,             // end of a message without END
    FreeObjMsgSrun = 12,         // a free request coming back; payload is its id
    ParserIsReadyMsgSrun = 13,   // output only
    RMTMsgSrun = 14,             // output only: response message terminator
};

constexpr int MAX_DRIVER_HISTORY_SRUN = 32;

// The plain record of a driver message.
struct MsgInfoSrun {
    MsgTypeSrun type = NoMsgSrun;
    int32_t style = UNINITIALIZED_SRUN;
    int32_t payload = 0;   // the data byte (character) or the free-request id
};

class DriverMsgSrun {
public:
    DriverMsgSrun() = default;
    // A character message keeps only the byte of the payload.
    DriverMsgSrun(MsgTypeSrun type, PMTStyleSrun style = UNINITIALIZED_SRUN, int32_t payload = 0);

    MsgTypeSrun getType() const { return type; }
    void setType(MsgTypeSrun t) { type = t; }
    PMTStyleSrun getStyle() const { return static_cast<PMTStyleSrun>(style); }

    // The data byte with bit 7 cleared; a non-character is an assertion.
    char getChar() const;
    // The full data byte, 0..255; a non-character is an assertion.
    int getChar8Bit() const;
    // The free-request id; any other type is an assertion.
    int32_t getId() const;

    void setChar(char c, PMTStyleSrun style);   // style must be set
    void setFreeObjMsg(int32_t id);             // style 0
    void setTo(const MsgInfoSrun& info);
    void copyInto(MsgInfoSrun& info) const;

    BoolSrun isWhiteSpace() const;
    BoolSrun isEqULChar(char c) const;
    BoolSrun isEOM() const;
    BoolSrun isPMT() const;
    BoolSrun isHighPriority() const;
    BoolSrun isFlushEvent() const;
    BoolSrun isLegalDataChar() const;
    // A character message whose byte (low 7 bits) is c.
    bool isChar(char c) const { return type == CharMsgSrun && getChar() == c; }

private:
    MsgTypeSrun type = NoMsgSrun;
    int32_t style = UNINITIALIZED_SRUN;
    int32_t payload = 0;
};

// The command processor's only view of a remote channel. One task uses a driver;
// nothing here is locked.
class DriverSrun {
public:
    explicit DriverSrun(void* dataHandle = nullptr) : dataHandle(dataHandle) {}
    virtual ~DriverSrun();
    DriverSrun(const DriverSrun&) = delete;
    DriverSrun& operator=(const DriverSrun&) = delete;

    // Files a response object under the current freeId (one not busy is released
    // at once); outputCompleted posts the batch's free request and starts the next.
    virtual void queueDTO(DTO* dto);
    virtual void outputCompleted();
    virtual void terminateFlushMode() = 0;
    virtual DriverSrun* getPrimaryDriver() { return this; }
    virtual void parserIsReady() = 0;
    virtual void putRMT();
    virtual PMTStyleSrun pmtStyle() const = 0;
    // Output: termination must be normal (callers ask okToOutputData first).
    virtual void putChr(char c) = 0;
    virtual void putBuf(const char* bytes, int32_t length);
    virtual void putBufCopy(const char* bytes, int32_t length);
    // A pending high-priority event (or the event in the lookahead) into msg.
    virtual BoolSrun getHighPriorityEvent(DriverMsgSrun& msg);
    virtual void setRegisters(uint16_t statusByte, uint16_t enableMask) = 0;
    virtual void signalMEPL(MEPLSignalSrun signal) = 0;
    virtual BoolSrun isICONFmode() const { return FalseSrun; }
    virtual void selfCheck() const;
    virtual void* asRegDriverSrun() const { return nullptr; }
    virtual void signalOPCSrun();
    virtual void waitOnOPCSrun();
    // Blocks until a high-priority event arrives.
    virtual void waitForEvent(DriverMsgSrun& msg) = 0;
    // A run of bytes (see getBuf); stop receives the message that ended it.
    virtual int32_t getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                              BoolSrun takeAll, DriverMsgSrun& stop) = 0;
    virtual void putFreeReq(int32_t id) = 0;
    virtual void nextMsg(DriverMsgSrun& msg) = 0;
    virtual BoolSrun pushBack(const DriverMsgSrun& msg) = 0;
    // Releases the queued objects of free request id; keep is only marked idle.
    virtual void handleFree(int32_t id, DTO* keep);

    // Fetches into the empty lookahead and answers it.
    const DriverMsgSrun& peek();
    void peek(DriverMsgSrun& msg) { msg = peek(); }
    void skipWhiteSpace();
    // Discards characters up to the next terminator or event; termination normal.
    void resync();
    void consumeMsg();
    void getMsg(DriverMsgSrun& msg);
    // Pushes the lookahead back into the driver, then msg becomes the lookahead.
    BoolSrun unGetMsg(const DriverMsgSrun& msg);
    // Reads a run of bytes into buffer; answers the count. A byte is taken when
    // takeAll, or classTable[byte] & mask is not 0. record: into the history.
    int32_t getBuf(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                   BoolSrun takeAll, BoolSrun record);
    BoolSrun checkForHighPriorityEvent(DriverMsgSrun& msg);
    // Waits until a busy response object is released; FalseSrun with another
    // event in msg when that came first.
    BoolSrun waitForFree(DTO* dto, DriverMsgSrun& msg);

    BoolSrun okToOutputData() const { return termination == NormalTermStateSrun ? TrueSrun : FalseSrun; }
    void arbDataNLRequired() { termination = NLRequiredTermStateSrun; }
    void arbDataNLNotRequired() { termination = NormalTermStateSrun; }
    BoolSrun atEndOfStream() const { return endOfStream; }
    void* getDataHandle() const { return dataHandle; }
    int32_t getFreeId() const { return freeId; }

    void clearHistory();
    // The min(len, count) most recent characters, oldest first; answers how many.
    int getHistory(char* buf, int len) const;

    // Zero-terminated forms.
    void putBuf(const char* text);
    void putBufCopy(const char* text);

protected:
    void checkOutput(const char* bytes, int32_t length) const;
    void recordChar(char c);
    void backupHistory();

private:
    void fetchMsg();
    BoolSrun pushBackLookahead();

    DriverMsgSrun lookahead;
    char history[MAX_DRIVER_HISTORY_SRUN] = {};
    int32_t historyPos = 0;
    int32_t historyCnt = 0;
    int32_t freeId = 0;
    DTOQueueSrun objectQueue;
    void* dataHandle;
    TermStateSrun termination = NormalTermStateSrun;
    BoolSrun endOfStream = FalseSrun;
};

class GenericDriverSrun;

// Base of the concrete drivers: every operation above in terms of the twelve
// primitives (…Srun) that a concrete driver supplies, in this order.
class GenericDriverSrun : public DriverSrun {
public:
    explicit GenericDriverSrun(void* dataHandle) : DriverSrun(dataHandle) {}

    void terminateFlushMode() override { terminateFlushModeSrun(); }
    void parserIsReady() override;
    void putRMT() override;
    PMTStyleSrun pmtStyle() const override { return pmtStyleSrun(); }
    void putChr(char c) override;
    void putBuf(const char* bytes, int32_t length) override;
    void putBufCopy(const char* bytes, int32_t length) override;
    BoolSrun getHighPriorityEvent(DriverMsgSrun& msg) override;
    void setRegisters(uint16_t statusByte, uint16_t enableMask) override
    {
        setRegistersSrun(statusByte, enableMask);
    }
    void signalMEPL(MEPLSignalSrun signal) override { signalMEPLSrun(signal); }
    BoolSrun isICONFmode() const override { return isICONFmodeSrun() != 0 ? TrueSrun : FalseSrun; }
    void waitForEvent(DriverMsgSrun& msg) override { getHighPriorityEventSrun(msg, 1); }
    int32_t getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                      BoolSrun takeAll, DriverMsgSrun& stop) override;
    void putFreeReq(int32_t id) override;
    void nextMsg(DriverMsgSrun& msg) override { getMsgSrun(msg); }
    BoolSrun pushBack(const DriverMsgSrun& msg) override;

    using DriverSrun::putBuf;
    using DriverSrun::putBufCopy;

    // Blocks for input: a queued high-priority message first, else the next byte
    // or the message after a data block; EOFMsgSrun on shutdown.
    virtual void getMsgSrun(DriverMsgSrun& msg) = 0;
    // wait 0: NoMsgSrun at once when none is queued; wait 1: blocks for one.
    virtual void getHighPriorityEventSrun(DriverMsgSrun& msg, int wait) = 0;
    // Consecutive data bytes until size, the message's end or a byte that fails
    // the filter; status receives what stopped the run (NoMsgSrun at size).
    virtual void getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                            int mask, int takeAll, DriverMsgSrun& status) = 0;
    virtual void terminateFlushModeSrun() = 0;
    // msg is the next one read; non-zero on success.
    virtual int putBackMsgSrun(const DriverMsgSrun& msg) = 0;
    virtual void putBufSrun(const char* bytes, int32_t length) = 0;       // not copied
    virtual void putBufCopySrun(const char* bytes, int32_t length) = 0;   // copied
    // Only free-object, parser-is-ready and terminator messages, in output order.
    virtual void sendMsgSrun(const DriverMsgSrun& msg) = 0;
    virtual void signalMEPLSrun(MEPLSignalSrun signal) = 0;
    virtual void setRegistersSrun(uint16_t statusByte, uint16_t enableMask) = 0;
    virtual int isICONFmodeSrun() const = 0;
    virtual PMTStyleSrun pmtStyleSrun() const = 0;
};
