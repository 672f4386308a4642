#include "remote/parser/secondary_driver_srun.h"

#include "platform/sys_assert.h"

SecondaryDriverSrun::SecondaryDriverSrun(DriverSrun* primary, void* dataHandle)
    : GenericDriverSrun(dataHandle), driver(primary)
{
    SYS_ASSERT(primary != nullptr);
}

void SecondaryDriverSrun::setPrimaryDriver(DriverSrun* primary)
{
    SYS_ASSERT(primary != nullptr);
    driver = primary;
}

void SecondaryDriverSrun::queueDTO(DTO* dto) { driver->queueDTO(dto); }

void SecondaryDriverSrun::outputCompleted() { driver->outputCompleted(); }

void SecondaryDriverSrun::handleFree(int32_t id, DTO* keep) { driver->handleFree(id, keep); }

void SecondaryDriverSrun::terminateFlushMode() { driver->terminateFlushMode(); }

void SecondaryDriverSrun::parserIsReady() { driver->parserIsReady(); }

PMTStyleSrun SecondaryDriverSrun::pmtStyle() const { return driver->pmtStyle(); }

void SecondaryDriverSrun::setRegisters(uint16_t statusByte, uint16_t enableMask)
{
    driver->setRegisters(statusByte, enableMask);
}

void SecondaryDriverSrun::signalMEPL(MEPLSignalSrun signal) { driver->signalMEPL(signal); }

BoolSrun SecondaryDriverSrun::isICONFmode() const { return driver->isICONFmode(); }

void* SecondaryDriverSrun::asRegDriverSrun() const { return driver->asRegDriverSrun(); }

void SecondaryDriverSrun::waitForEvent(DriverMsgSrun& msg) { driver->waitForEvent(msg); }

int32_t SecondaryDriverSrun::getBuffer(char* buffer, int32_t length, const uint8_t* classTable, uint8_t mask,
                                       BoolSrun takeAll, DriverMsgSrun& stop)
{
    return driver->getBuffer(buffer, length, classTable, mask, takeAll, stop);
}

void SecondaryDriverSrun::nextMsg(DriverMsgSrun& msg) { driver->nextMsg(msg); }

BoolSrun SecondaryDriverSrun::pushBack(const DriverMsgSrun& msg) { return driver->pushBack(msg); }

void SecondaryDriverSrun::putRMT()
{
    DriverSrun::putRMT();
    driver->putRMT();
}

void SecondaryDriverSrun::putChr(char c)
{
    DriverSrun::putChr(c);
    driver->putChr(c);
}

void SecondaryDriverSrun::putBuf(const char* bytes, int32_t length)
{
    checkOutput(bytes, length);
    driver->putBuf(bytes, length);
}

void SecondaryDriverSrun::putBufCopy(const char* bytes, int32_t length)
{
    checkOutput(bytes, length);
    driver->putBufCopy(bytes, length);
}

BoolSrun SecondaryDriverSrun::getHighPriorityEvent(DriverMsgSrun& msg)
{
    if (DriverSrun::getHighPriorityEvent(msg) == TrueSrun)
        return TrueSrun;
    return driver->getHighPriorityEvent(msg);
}

void SecondaryDriverSrun::selfCheck() const
{
    DriverSrun::selfCheck();
    driver->selfCheck();
}

void SecondaryDriverSrun::putFreeReq(int32_t) { SYS_ASSERT(!"a secondary driver posts no free requests"); }

void SecondaryDriverSrun::signalOPCSrun() { driver->signalOPCSrun(); }

void SecondaryDriverSrun::waitOnOPCSrun() { driver->waitOnOPCSrun(); }

int32_t SecondaryDriverSrun::getBufferHelper(char* buf, int32_t len, const uint8_t* classTable, uint8_t mask,
                                             BoolSrun takeAll, DriverMsgSrun& msg)
{
    SYS_ASSERT(buf != nullptr);
    SYS_ASSERT(len >= 0);
    int32_t stored = 0;
    msg = DriverMsgSrun();
    while (stored < len) {
        nextMsg(msg);
        if (msg.getType() != CharMsgSrun)
            break;
        const int byte = msg.getChar8Bit();
        if (takeAll == FalseSrun && (classTable == nullptr || (classTable[byte] & mask) == 0))
            break;
        buf[stored++] = static_cast<char>(byte);
        msg = DriverMsgSrun();
    }
    return stored;
}

void SecondaryDriverSrun::getHighPriorityEventSrun(DriverMsgSrun& msg, int wait)
{
    if (wait != 0)
        waitForEvent(msg);
    else if (getHighPriorityEvent(msg) == FalseSrun)
        msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
}

void SecondaryDriverSrun::getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                                     int mask, int takeAll, DriverMsgSrun& status)
{
    count = getBuffer(buffer, size, classTable, static_cast<uint8_t>(mask), takeAll != 0 ? TrueSrun : FalseSrun,
                      status);
}

void SecondaryDriverSrun::sendMsgSrun(const DriverMsgSrun& msg)
{
    switch (msg.getType()) {
    case ParserIsReadyMsgSrun:
        parserIsReady();
        break;
    case RMTMsgSrun:
        putRMT();
        break;
    case FreeObjMsgSrun:
        putFreeReq(msg.getId());
        break;
    default:
        SYS_ASSERT(!"not an output message");
    }
}
