#include "driver_srun.h"

#include <cstring>
#include <deque>

#include "platform/sys_assert.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

DriverMsgSrun::DriverMsgSrun(MsgTypeSrun type, PMTStyleSrun style, int32_t payload)
    : type(type), style(style), payload(type == CharMsgSrun ? (payload & 0xFF) : payload)
{
}

char DriverMsgSrun::getChar() const
{
    SYS_ASSERT(type == CharMsgSrun);
    return static_cast<char>(payload & 0x7F);
}

int DriverMsgSrun::getChar8Bit() const
{
    SYS_ASSERT(type == CharMsgSrun);
    return payload & 0xFF;
}

int32_t DriverMsgSrun::getId() const
{
    SYS_ASSERT(type == FreeObjMsgSrun);
    return payload;
}

void DriverMsgSrun::setChar(char c, PMTStyleSrun s)
{
    SYS_ASSERT(s != UNINITIALIZED_SRUN);
    type = CharMsgSrun;
    style = s;
    payload = static_cast<unsigned char>(c);
}

void DriverMsgSrun::setFreeObjMsg(int32_t id)
{
    type = FreeObjMsgSrun;
    style = UNINITIALIZED_SRUN;
    payload = id;
}

void DriverMsgSrun::setTo(const MsgInfoSrun& info)
{
    type = info.type;
    style = info.style;
    payload = info.type == CharMsgSrun ? (info.payload & 0xFF) : info.payload;
}

void DriverMsgSrun::copyInto(MsgInfoSrun& info) const
{
    info.type = type;
    info.style = style;
    info.payload = payload;
}

namespace {

BoolSrun asBool(bool b) { return b ? TrueSrun : FalseSrun; }

bool isLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

int upper(int c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

}  // namespace

BoolSrun DriverMsgSrun::isWhiteSpace() const
{
    if (type != CharMsgSrun || payload >= 0x80 || payload > ' ' || payload == '\n')
        return FalseSrun;
    return asBool(!(payload == '\r' && style == NLOrCRPMTSrun));
}

BoolSrun DriverMsgSrun::isEqULChar(char c) const
{
    if (type != CharMsgSrun)
        return FalseSrun;
    const int received = payload & 0x7F;
    const int wanted = static_cast<unsigned char>(c);
    if (isLetter(received) && isLetter(wanted))
        return asBool(upper(received) == upper(wanted));
    return asBool(received == wanted);
}

BoolSrun DriverMsgSrun::isEOM() const
{
    if (type == EOIMsgSrun)
        return TrueSrun;
    if (type != CharMsgSrun)
        return FalseSrun;
    const int c = payload & 0x7F;
    return asBool(c == '\n' || (c == '\r' && style == NLOrCRPMTSrun));
}

BoolSrun DriverMsgSrun::isPMT() const
{
    if (type == EOFMsgSrun || type == EOMMsgSrun)
        return TrueSrun;
    return isEOM();
}

BoolSrun DriverMsgSrun::isHighPriority() const
{
    return asBool((type >= RSTMsgSrun && type <= DLKMsgSrun) || type == FreeObjMsgSrun);
}

BoolSrun DriverMsgSrun::isFlushEvent() const
{
    return asBool(type == DCLMsgSrun || type == INTMsgSrun || type == UNTMsgSrun || type == DLKMsgSrun);
}

BoolSrun DriverMsgSrun::isLegalDataChar() const
{
    if (type != CharMsgSrun)
        return FalseSrun;
    const int c = payload & 0x7F;
    return asBool(isLetter(c) || (c >= '0' && c <= '9') || c == '#' || c == '"' || c == '\'' ||
                  c == '(' || c == '+' || c == '-');
}

DriverSrun::~DriverSrun()
{
    // Nothing will write the queued objects' bytes any more.
    objectQueue.clearAll();
}

void DriverSrun::queueDTO(DTO* dto)
{
    SYS_ASSERT(dto != nullptr);
    objectQueue.add(dto, freeId);
}

void DriverSrun::outputCompleted()
{
    putFreeReq(freeId);
    ++freeId;
}

void DriverSrun::putRMT() { termination = NormalTermStateSrun; }

void DriverSrun::checkOutput(const char* bytes, int32_t length) const
{
    SYS_ASSERT(termination == NormalTermStateSrun);
    SYS_ASSERT(length >= 0);
    SYS_ASSERT(length == 0 || bytes != nullptr);
}

void DriverSrun::putBuf(const char* bytes, int32_t length) { checkOutput(bytes, length); }

void DriverSrun::putBufCopy(const char* bytes, int32_t length) { checkOutput(bytes, length); }

void DriverSrun::putChr(char) { SYS_ASSERT(termination == NormalTermStateSrun); }

void DriverSrun::putBuf(const char* text)
{
    SYS_ASSERT(text != nullptr);
    putBuf(text, static_cast<int32_t>(std::strlen(text)));
}

void DriverSrun::putBufCopy(const char* text)
{
    SYS_ASSERT(text != nullptr);
    putBufCopy(text, static_cast<int32_t>(std::strlen(text)));
}

BoolSrun DriverSrun::getHighPriorityEvent(DriverMsgSrun& msg)
{
    const MsgTypeSrun t = lookahead.getType();
    if (t == NoMsgSrun || t == CharMsgSrun || lookahead.isPMT() == TrueSrun)
        return FalseSrun;
    msg = lookahead;
    lookahead = DriverMsgSrun();
    return TrueSrun;
}

void DriverSrun::selfCheck() const
{
    SYS_ASSERT(historyPos >= 0 && historyPos < MAX_DRIVER_HISTORY_SRUN);
    SYS_ASSERT(historyCnt >= 0 && historyCnt <= MAX_DRIVER_HISTORY_SRUN);
    objectQueue.selfCheck();
}

void DriverSrun::signalOPCSrun() { SYS_ASSERT(!"signalOPCSrun: no operation-complete event here"); }

void DriverSrun::waitOnOPCSrun() { SYS_ASSERT(!"waitOnOPCSrun: no operation-complete event here"); }

void DriverSrun::handleFree(int32_t id, DTO* keep) { objectQueue.clear(id, keep); }

void DriverSrun::fetchMsg()
{
    while (lookahead.getType() == NoMsgSrun) {
        nextMsg(lookahead);
        switch (lookahead.getType()) {
        case NoMsgSrun:
            SYS_ASSERT(!"nextMsg gave an empty message");
            break;
        case EOMMsgSrun:
        case EOFMsgSrun:
            endOfStream = TrueSrun;
            break;
        case CharMsgSrun:
            recordChar(static_cast<char>(lookahead.getChar8Bit()));
            break;
        case FreeObjMsgSrun: {
            const int32_t id = lookahead.getId();
            lookahead = DriverMsgSrun();
            handleFree(id, nullptr);
            break;
        }
        default:
            break;
        }
    }
}

const DriverMsgSrun& DriverSrun::peek()
{
    fetchMsg();
    return lookahead;
}

void DriverSrun::skipWhiteSpace()
{
    for (;;) {
        fetchMsg();
        if (lookahead.isWhiteSpace() == FalseSrun)
            return;
        lookahead = DriverMsgSrun();
    }
}

void DriverSrun::resync()
{
    for (;;) {
        fetchMsg();
        if (lookahead.getType() != CharMsgSrun || lookahead.isPMT() == TrueSrun)
            break;
        lookahead = DriverMsgSrun();
    }
    termination = NormalTermStateSrun;
}

void DriverSrun::consumeMsg()
{
    SYS_ASSERT(lookahead.getType() != NoMsgSrun);
    lookahead = DriverMsgSrun();
}

void DriverSrun::getMsg(DriverMsgSrun& msg)
{
    fetchMsg();
    SYS_ASSERT(lookahead.getType() != FreeObjMsgSrun);
    msg = lookahead;
    lookahead = DriverMsgSrun();
}

BoolSrun DriverSrun::pushBackLookahead()
{
    if (lookahead.getType() == NoMsgSrun)
        return TrueSrun;
    if (pushBack(lookahead) == FalseSrun)
        return FalseSrun;
    if (lookahead.getType() == CharMsgSrun)
        backupHistory();
    lookahead = DriverMsgSrun();
    return TrueSrun;
}

BoolSrun DriverSrun::unGetMsg(const DriverMsgSrun& msg)
{
    if (pushBackLookahead() == FalseSrun)
        return FalseSrun;
    lookahead = msg;
    return TrueSrun;
}

int32_t DriverSrun::getBuf(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                           BoolSrun takeAll, BoolSrun record)
{
    SYS_ASSERT(pushBackLookahead() == TrueSrun);
    int32_t total = 0;
    for (;;) {
        const int32_t count = getBuffer(buffer, length, classTable, mask, takeAll, lookahead);
        SYS_ASSERT(count >= 0 && count <= length);
        if (record == TrueSrun) {
            for (int32_t i = 0; i < count; ++i)
                recordChar(buffer[i]);
        }
        total += count;
        const MsgTypeSrun stop = lookahead.getType();
        if (stop == EOMMsgSrun || stop == EOFMsgSrun)
            endOfStream = TrueSrun;
        if (stop == FreeObjMsgSrun) {
            // A free request met in the middle: release, then read on.
            buffer += count;
            length -= count;
            const int32_t id = lookahead.getId();
            lookahead = DriverMsgSrun();
            handleFree(id, nullptr);
            continue;
        }
        if (stop == CharMsgSrun)
            recordChar(static_cast<char>(lookahead.getChar8Bit()));
        return total;
    }
}

BoolSrun DriverSrun::checkForHighPriorityEvent(DriverMsgSrun& msg)
{
    for (;;) {
        if (getHighPriorityEvent(msg) == FalseSrun)
            return FalseSrun;
        if (msg.getType() != FreeObjMsgSrun)
            return TrueSrun;
        handleFree(msg.getId(), nullptr);
    }
}

BoolSrun DriverSrun::waitForFree(DTO* dto, DriverMsgSrun& msg)
{
    SYS_ASSERT(dto != nullptr);
    SYS_ASSERT(!dto->isDynamic());
    SYS_ASSERT(dto->isBusy() == TrueSrun);
    do {
        waitForEvent(msg);
        // Input here is a broken contract; the end of the input is not (shutdown).
        SYS_ASSERT((msg.getType() != CharMsgSrun && msg.isPMT() == FalseSrun) ||
                   msg.getType() == EOFMsgSrun || msg.getType() == EOMMsgSrun);
        if (msg.getType() == EOMMsgSrun || msg.getType() == EOFMsgSrun)
            endOfStream = TrueSrun;
        if (msg.getType() != FreeObjMsgSrun)
            return FalseSrun;
        handleFree(msg.getId(), dto);
    } while (dto->isBusy() == TrueSrun);
    return TrueSrun;
}

void DriverSrun::clearHistory()
{
    historyPos = 0;
    historyCnt = 0;
}

int DriverSrun::getHistory(char* buf, int len) const
{
    SYS_ASSERT(buf != nullptr || len <= 0);
    const int n = len < historyCnt ? (len < 0 ? 0 : len) : historyCnt;
    // The n most recent, oldest first: they end just before historyPos.
    int from = (historyPos - n + MAX_DRIVER_HISTORY_SRUN) % MAX_DRIVER_HISTORY_SRUN;
    for (int i = 0; i < n; ++i)
        buf[i] = history[(from + i) % MAX_DRIVER_HISTORY_SRUN];
    return n;
}

void DriverSrun::recordChar(char c)
{
    history[historyPos] = c;
    historyPos = (historyPos + 1) % MAX_DRIVER_HISTORY_SRUN;
    if (historyCnt < MAX_DRIVER_HISTORY_SRUN)
        ++historyCnt;
}

void DriverSrun::backupHistory()
{
    if (historyCnt == 0)
        return;
    --historyCnt;
    historyPos = historyPos == 0 ? MAX_DRIVER_HISTORY_SRUN - 1 : historyPos - 1;
}

void GenericDriverSrun::parserIsReady() { sendMsgSrun(DriverMsgSrun(ParserIsReadyMsgSrun, NLOnlyPMTSrun)); }

void GenericDriverSrun::putRMT()
{
    DriverSrun::putRMT();
    sendMsgSrun(DriverMsgSrun(RMTMsgSrun, NLOnlyPMTSrun));
}

void GenericDriverSrun::putChr(char c)
{
    DriverSrun::putChr(c);
    putBufCopySrun(&c, 1);
}

void GenericDriverSrun::putBuf(const char* bytes, int32_t length)
{
    checkOutput(bytes, length);
    putBufSrun(bytes, length);
}

void GenericDriverSrun::putBufCopy(const char* bytes, int32_t length)
{
    checkOutput(bytes, length);
    putBufCopySrun(bytes, length);
}

BoolSrun GenericDriverSrun::getHighPriorityEvent(DriverMsgSrun& msg)
{
    if (DriverSrun::getHighPriorityEvent(msg) == TrueSrun)
        return TrueSrun;
    getHighPriorityEventSrun(msg, 0);
    return msg.getType() != NoMsgSrun ? TrueSrun : FalseSrun;
}

int32_t GenericDriverSrun::getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                                     BoolSrun takeAll, DriverMsgSrun& stop)
{
    int32_t count = 0;
    getBufSrun(buffer, length, count, classTable, mask, takeAll, stop);
    return count;
}

void GenericDriverSrun::putFreeReq(int32_t id)
{
    DriverMsgSrun msg;
    msg.setFreeObjMsg(id);
    sendMsgSrun(msg);
}

BoolSrun GenericDriverSrun::pushBack(const DriverMsgSrun& msg)
{
    if (msg.getType() == NoMsgSrun)
        return TrueSrun;
    return putBackMsgSrun(msg) != 0 ? TrueSrun : FalseSrun;
}
