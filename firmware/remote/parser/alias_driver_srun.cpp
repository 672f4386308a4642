/*
 * Feeds a text held in memory to a parser one character message at a time. The read cursor,
 * position, is moved on by nextMsg and back by pushBack, and waiting events go ahead of the text
 * that is left.
 */
#include "remote/parser/alias_driver_srun.h"

#include "platform/sys_assert.h"

AliasDriverSrun::AliasDriverSrun(DriverSrun* primary, const char* text, int32_t length, void* dataHandle)
    : SecondaryDriverSrun(primary, dataHandle), text(text), length(length)
{
    SYS_ASSERT(length >= 0 && (text != nullptr || length == 0));
    style = primary->pmtStyle();
}

void AliasDriverSrun::nextMsg(DriverMsgSrun& msg)
{
    // The end test comes before the event check, so once the text is used up a waiting event is
    // left alone here.
    if (flushing == TrueSrun || position == length) {
        msg = DriverMsgSrun(EOMMsgSrun, UNINITIALIZED_SRUN);
        return;
    }
    // msg may be this driver's own lookahead, which the event check reads.
    DriverMsgSrun event;
    if (getHighPriorityEvent(event) == TrueSrun) {
        msg = event;
        return;
    }
    // The cast to unsigned char keeps bytes above 0x7F from turning negative where char is signed.
    msg = DriverMsgSrun(CharMsgSrun, style, static_cast<unsigned char>(text[position++]));
}

BoolSrun AliasDriverSrun::pushBack(const DriverMsgSrun& msg)
{
    if (msg.getType() == CharMsgSrun) {
        SYS_ASSERT(position > 0);
        --position;
        return TrueSrun;
    }
    if (msg.getType() == NoMsgSrun)
        return TrueSrun;
    return driver->pushBack(msg);
}

void AliasDriverSrun::terminateFlushMode()
{
    // Nothing resets this flag, so nextMsg reports the end from here on even with text left.
    flushing = TrueSrun;
    driver->terminateFlushMode();
}

int32_t AliasDriverSrun::getBuffer(char* buffer, int32_t len, const uint8_t* classTable, uint8_t mask,
                                   BoolSrun takeAll, DriverMsgSrun& stop)
{
    return getBufferHelper(buffer, len, classTable, mask, takeAll, stop);
}
