#include "remote/parser/pseudo_driver_srun.h"

#include <cstring>

#include "platform/sys_assert.h"

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return c - 'a' + 10;
}

struct EscapeName {
    const char* name;
    MsgTypeSrun type;
};

// Compared case-sensitively: "\&eoi" is text.
constexpr EscapeName kEscapeNames[] = {
    {"EOI", EOIMsgSrun}, {"GET", GETMsgSrun}, {"RST", RSTMsgSrun}, {"CLR", DCLMsgSrun},
    {"DCL", DCLMsgSrun}, {"UNT", UNTMsgSrun}, {"INT", INTMsgSrun}, {"DLK", DLKMsgSrun},
    {"EOF", EOFMsgSrun}, {"EOM", EOMMsgSrun},
};

const char kResponseTerminator[] = {'\\', 'n', '\\', '&', 'E', 'O', 'I', '\n'};

}  // namespace

PseudoDriverSrun::PseudoDriverSrun(DriverSrun* primary, void* dataHandle, TranslationModeSrun mode,
                                   BoolSrun eofOnFlush)
    : SecondaryDriverSrun(primary, dataHandle),
      endMsg(EOFMsgSrun, UNINITIALIZED_SRUN, 0),
      mode(mode),
      eofOnFlush(eofOnFlush)
{
}

void PseudoDriverSrun::putFreeReq(int32_t id) { addFreeReq(id); }

BoolSrun PseudoDriverSrun::getHighPriorityEvent(DriverMsgSrun& msg)
{
    if (SecondaryDriverSrun::getHighPriorityEvent(msg) == TrueSrun)
        return TrueSrun;
    if (haveFreeReq() == FalseSrun)
        return FalseSrun;
    nextFreeReq(msg);
    return TrueSrun;
}

void PseudoDriverSrun::nextMsg(DriverMsgSrun& msg)
{
    // msg may be this driver's own lookahead, which the event check reads and
    // empties: the check gets a message of its own.
    DriverMsgSrun event;
    if (checkForHighPriorityEvent(event) == TrueSrun) {
        msg = event;
        return;
    }
    if (haveFreeReq() == TrueSrun) {
        nextFreeReq(msg);
        return;
    }
    if (flushing == TrueSrun && eofOnFlush == TrueSrun) {
        msg = endMsg;
        return;
    }
    if (nPushback > 0) {
        msg = holding[--nPushback];
        return;
    }
    nextLogicalChar(msg);
}

BoolSrun PseudoDriverSrun::pushBack(const DriverMsgSrun& msg)
{
    if (msg.getType() == NoMsgSrun)
        return TrueSrun;
    if (nPushback >= MAX_PUSHBACK_SRUN)
        return FalseSrun;
    holding[nPushback++] = msg;
    return TrueSrun;
}

void PseudoDriverSrun::putRMT()
{
    DriverSrun::putRMT();
    putBuf(kResponseTerminator, static_cast<int32_t>(sizeof kResponseTerminator));
}

void PseudoDriverSrun::putBuf(const char* bytes, int32_t length)
{
    checkOutput(bytes, length);
    for (int32_t i = 0; i < length; ++i)
        putChr(bytes[i]);
}

void PseudoDriverSrun::putBufCopy(const char* bytes, int32_t length)
{
    checkOutput(bytes, length);
    putBuf(bytes, length);
}

int32_t PseudoDriverSrun::getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                                    BoolSrun takeAll, DriverMsgSrun& stop)
{
    return getBufferHelper(buffer, length, classTable, mask, takeAll, stop);
}

void PseudoDriverSrun::waitForEvent(DriverMsgSrun& msg)
{
    if (haveFreeReq() == TrueSrun)
        nextFreeReq(msg);
    else
        driver->waitForEvent(msg);
}

void PseudoDriverSrun::terminateFlushMode()
{
    flushing = TrueSrun;
    driver->terminateFlushMode();
}

void PseudoDriverSrun::selfCheck() const
{
    DriverSrun::selfCheck();
    SYS_ASSERT(freeCnt >= 0 && freeCnt <= FREE_QUEUE_SIZE_SRUN);
    SYS_ASSERT(freePos >= 0 && freePos < FREE_QUEUE_SIZE_SRUN);
    SYS_ASSERT(nPushback >= 0 && nPushback <= MAX_PUSHBACK_SRUN);
    SYS_ASSERT(cStackCnt >= 0 && cStackCnt <= CHAR_STACK_SIZE_SRUN);
    SecondaryDriverSrun::selfCheck();
}

void PseudoDriverSrun::nextLogicalChar(DriverMsgSrun& msg)
{
    const PMTStyleSrun style = pmtStyle();
    const int c = nextChar();
    if (c < 0) {
        msg = endMsg;
        return;
    }
    if (mode == TranslateControlsSrun) {
        switch (c) {
        case 0x05:
            msg = DriverMsgSrun(EOIMsgSrun, UNINITIALIZED_SRUN);
            return;
        case 0x07:
            msg = DriverMsgSrun(GETMsgSrun, UNINITIALIZED_SRUN);
            return;
        case 0x18:
            msg = DriverMsgSrun(RSTMsgSrun, UNINITIALIZED_SRUN);
            return;
        case '\\':
            msg = DriverMsgSrun(CharMsgSrun, style, '\\');
            parseEscape(msg);
            return;
        default:
            break;
        }
    }
    msg = DriverMsgSrun(CharMsgSrun, style, c);
}

void PseudoDriverSrun::parseEscape(DriverMsgSrun& msg)
{
    // msg holds the backslash as a character: what it stays when nothing follows
    // that makes an escape.
    const PMTStyleSrun style = msg.getStyle();
    const int first = nextChar();
    if (first < 0)
        return;
    switch (first) {
    case '\\':
        msg = DriverMsgSrun(CharMsgSrun, style, '\\');
        return;
    case 'n':
        msg = DriverMsgSrun(CharMsgSrun, style, '\n');
        return;
    case 'r':
        msg = DriverMsgSrun(CharMsgSrun, style, '\r');
        return;
    case '&': {
        char name[3];
        int got = 0;
        while (got < 3) {
            const int c = nextChar();
            if (c < 0)
                break;
            name[got++] = static_cast<char>(c);
        }
        if (got == 3 && parseEscapeSequence(name, msg) == TrueSrun)
            return;
        // Not a name: the characters after the backslash are read again, in order.
        while (got > 0)
            unNextChar(name[--got]);
        unNextChar('&');
        return;
    }
    default:
        break;
    }
    if (isHexDigit(static_cast<char>(first))) {
        const int second = nextChar();
        if (second >= 0 && isHexDigit(static_cast<char>(second))) {
            msg = DriverMsgSrun(CharMsgSrun, style, hexToBin(static_cast<char>(first), static_cast<char>(second)));
            return;
        }
        if (second >= 0)
            unNextChar(static_cast<char>(second));
    }
    unNextChar(static_cast<char>(first));
}

BoolSrun PseudoDriverSrun::parseEscapeSequence(const char* name, DriverMsgSrun& msg)
{
    for (const EscapeName& e : kEscapeNames) {
        if (std::memcmp(name, e.name, 3) == 0) {
            msg = DriverMsgSrun(e.type, UNINITIALIZED_SRUN);
            return TrueSrun;
        }
    }
    return FalseSrun;
}

int PseudoDriverSrun::hexToBin(char high, char low)
{
    SYS_ASSERT(isHexDigit(high) && isHexDigit(low));
    return hexValue(high) * 16 + hexValue(low);
}

int PseudoDriverSrun::nextChar()
{
    if (cStackCnt > 0)
        return static_cast<unsigned char>(cStack[--cStackCnt]);
    return nextRawChar();
}

void PseudoDriverSrun::unNextChar(char c)
{
    SYS_ASSERT(cStackCnt < CHAR_STACK_SIZE_SRUN);
    cStack[cStackCnt++] = c;
}

void PseudoDriverSrun::addFreeReq(int32_t id)
{
    SYS_ASSERT(freeCnt < FREE_QUEUE_SIZE_SRUN);
    freeQueue[freePos] = id;
    freePos = (freePos + 1) % FREE_QUEUE_SIZE_SRUN;
    ++freeCnt;
}

void PseudoDriverSrun::nextFreeReq(DriverMsgSrun& msg)
{
    SYS_ASSERT(freeCnt > 0);
    msg.setFreeObjMsg(freeQueue[(freePos - freeCnt + FREE_QUEUE_SIZE_SRUN) % FREE_QUEUE_SIZE_SRUN]);
    --freeCnt;
}
