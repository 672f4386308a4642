// Drivers that read raw bytes from a source of their own (a buffer, a stream, a
// file), turn control characters and backslash escapes into driver messages,
// write output through their own byte output and keep their own response objects
// and free requests. A stub or another driver beneath gives the terminator style,
// the status registers and the operation-complete wait.
#pragma once
#include <cstdint>

#include "remote/parser/secondary_driver_srun.h"

enum TranslationModeSrun : int32_t {
    TranslateControlsSrun = 0,   // Ctrl-E, Ctrl-G, Ctrl-X and "\" escapes become messages
    NoTranslationSrun = 1,       // every byte is a character
};

constexpr int MAX_PUSHBACK_SRUN = 5;
constexpr int FREE_QUEUE_SIZE_SRUN = 2;
constexpr int CHAR_STACK_SIZE_SRUN = 10;

class PseudoDriverSrun : public SecondaryDriverSrun {
public:
    // eofOnFlush: once flushing, every read that finds no event and no free
    // request is the end of the input (the terminal); else the input reads on.
    PseudoDriverSrun(DriverSrun* primary, void* dataHandle, TranslationModeSrun mode, BoolSrun eofOnFlush);

    // The object queue and free-request ids are this driver's own.
    void queueDTO(DTO* dto) override { DriverSrun::queueDTO(dto); }
    void outputCompleted() override { DriverSrun::outputCompleted(); }
    void handleFree(int32_t id, DTO* keep) override { DriverSrun::handleFree(id, keep); }
    void putFreeReq(int32_t id) override;

    // The secondary rule, then the oldest pending free request.
    BoolSrun getHighPriorityEvent(DriverMsgSrun& msg) override;
    void nextMsg(DriverMsgSrun& msg) override;
    // FalseSrun when MAX_PUSHBACK_SRUN messages are held already.
    BoolSrun pushBack(const DriverMsgSrun& msg) override;
    // Ends every response with "\n\&EOI" and a line feed.
    void putRMT() override;
    // Output: putChr for each byte (each concrete driver supplies putChr).
    void putBuf(const char* bytes, int32_t length) override;
    void putBufCopy(const char* bytes, int32_t length) override;
    using DriverSrun::putBuf;
    using DriverSrun::putBufCopy;
    int32_t getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                      BoolSrun takeAll, DriverMsgSrun& stop) override;
    void waitForEvent(DriverMsgSrun& msg) override;
    void terminateFlushMode() override;
    void parserIsReady() override {}
    void selfCheck() const override;

protected:
    // The next raw byte 0..255, or -1 at the end of the input.
    virtual int nextRawChar() = 0;

private:
    void nextLogicalChar(DriverMsgSrun& msg);
    void parseEscape(DriverMsgSrun& msg);
    // name: three characters after "\&"; TrueSrun with the message when they name one.
    BoolSrun parseEscapeSequence(const char* name, DriverMsgSrun& msg);
    static int hexToBin(char high, char low);
    int nextChar();
    void unNextChar(char c);
    void addFreeReq(int32_t id);
    void nextFreeReq(DriverMsgSrun& msg);
    BoolSrun haveFreeReq() const { return freeCnt > 0 ? TrueSrun : FalseSrun; }

    DriverMsgSrun endMsg;
    int32_t nPushback = 0;
    DriverMsgSrun holding[MAX_PUSHBACK_SRUN];
    int32_t freeQueue[FREE_QUEUE_SIZE_SRUN] = {};
    int32_t freePos = 0;
    int32_t freeCnt = 0;
    TranslationModeSrun mode;
    BoolSrun flushing = FalseSrun;
    char cStack[CHAR_STACK_SIZE_SRUN] = {};
    int32_t cStackCnt = 0;
    BoolSrun eofOnFlush;
};
