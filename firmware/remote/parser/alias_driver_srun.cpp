#include "remote/parser/alias_driver_srun.h"

#include "platform/sys_assert.h"

AliasDriverSrun::AliasDriverSrun(GenericDriverSrun* primary, const char* text, int32_t length,
                                 void* dataHandle)
    : GenericDriverSrun(dataHandle), primary(primary), text(text), length(length)
{
    SYS_ASSERT(primary != nullptr);
    SYS_ASSERT(length >= 0 && (text != nullptr || length == 0));
    style = primary->pmtStyle();
}

void AliasDriverSrun::getMsgSrun(DriverMsgSrun& msg)
{
    if (flushing || position == length) {
        msg = DriverMsgSrun(EOFMsgSrun, UNINITIALIZED_SRUN);
        return;
    }
    if (primary->getHighPriorityEvent(msg) == TrueSrun)
        return;
    msg = DriverMsgSrun(CharMsgSrun, style, static_cast<unsigned char>(text[position++]));
}

int AliasDriverSrun::putBackMsgSrun(const DriverMsgSrun& msg)
{
    if (msg.getType() == CharMsgSrun) {
        SYS_ASSERT(position > 0);
        --position;
        return 1;
    }
    if (msg.getType() == NoMsgSrun)
        return 1;
    return primary->pushBack(msg) == TrueSrun ? 1 : 0;
}

void AliasDriverSrun::terminateFlushModeSrun()
{
    flushing = true;
    primary->terminateFlushMode();
}

void AliasDriverSrun::getBufSrun(char* buffer, int32_t size, int32_t& count, const uint8_t* classTable,
                                 int classMask, int raw, DriverMsgSrun& status)
{
    // The text's bytes up to size, stopping before a byte outside the classes
    // asked for (any byte when raw).
    count = 0;
    status = DriverMsgSrun(NoMsgSrun, style);
    while (count < size && position < length) {
        const unsigned char c = static_cast<unsigned char>(text[position]);
        if (raw == 0 && (classTable == nullptr || (classTable[c] & classMask) == 0))
            return;
        buffer[count++] = static_cast<char>(c);
        ++position;
    }
    if (position == length)
        status = DriverMsgSrun(EOFMsgSrun, UNINITIALIZED_SRUN);
}

void AliasDriverSrun::getHighPriorityEventSrun(DriverMsgSrun& msg, int wait)
{
    if (wait != 0)
        primary->waitForEvent(msg);
    else if (primary->getHighPriorityEvent(msg) == FalseSrun)
        msg = DriverMsgSrun(NoMsgSrun, NLOnlyPMTSrun);
}

void AliasDriverSrun::putBufSrun(const char* bytes, int32_t n) { primary->putBuf(bytes, n); }

void AliasDriverSrun::putBufCopySrun(const char* bytes, int32_t n) { primary->putBufCopy(bytes, n); }

void AliasDriverSrun::sendMsgSrun(const DriverMsgSrun& msg)
{
    // Ready and terminator messages belong to the primary's own exchange.
    if (msg.getType() == ParserIsReadyMsgSrun)
        primary->parserIsReady();
    else if (msg.getType() == RMTMsgSrun)
        primary->putRMT();
    else   // free requests come from the primary alone
        SYS_ASSERT(msg.getType() != FreeObjMsgSrun);
}

void AliasDriverSrun::signalMEPLSrun(MEPLSignalSrun signal) { primary->signalMEPL(signal); }

void AliasDriverSrun::setRegistersSrun(uint16_t statusByte, uint16_t enableMask)
{
    primary->setRegisters(statusByte, enableMask);
}

int AliasDriverSrun::isICONFmodeSrun() const { return primary->isICONFmode(); }
