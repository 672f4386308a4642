#include "remote/parser/ee_info_srun.h"

#include <cstring>

#include "platform/sys_assert.h"

namespace {

// Copies at most MAX_EEINFO_TERNARY_SRUN - 1 characters and terminates; the count.
int32_t copyBounded(char* to, const char* from)
{
    const size_t n = strnlen(from, MAX_EEINFO_TERNARY_SRUN - 1);
    std::memcpy(to, from, n);
    to[n] = '\0';
    return static_cast<int32_t>(n);
}

}  // namespace

void EEInfoSrun::clear()
{
    kind = EEI_NONE_SRUN;
    code = 0;
    secondary = nullptr;
    secondaryCopy[0] = '\0';
    copied = FalseSrun;
    ternaryLen = 0;
    ternary[0] = '\0';
}

void EEInfoSrun::setErrorInfo(ErrorCodeSrun errorCode, const char* detail, const char* third, BoolSrun copy)
{
    clear();
    kind = EEI_ERROR_SRUN;
    code = errorCode;
    if (detail != nullptr && copy == TrueSrun) {
        SYS_ASSERT(strnlen(detail, MAX_EEINFO_TERNARY_SRUN) < MAX_EEINFO_TERNARY_SRUN);
        copyBounded(secondaryCopy, detail);
        copied = TrueSrun;
    } else {
        secondary = detail;
    }
    if (third != nullptr)
        ternaryLen = copyBounded(ternary, third);
}

void EEInfoSrun::setEventInfo(MsgTypeSrun type)
{
    clear();
    kind = EEI_EVENT_SRUN;
    code = type;
}

void EEInfoSrun::requireError() const
{
    SYS_ASSERT(kind == EEI_ERROR_SRUN);
}

ErrorCodeSrun EEInfoSrun::errorCode() const
{
    requireError();
    return code;
}

MsgTypeSrun EEInfoSrun::eventCode() const
{
    SYS_ASSERT(kind == EEI_EVENT_SRUN);
    return static_cast<MsgTypeSrun>(code);
}

const char* EEInfoSrun::primaryString() const
{
    requireError();
    return eventTableText(code);
}

const char* EEInfoSrun::secondaryString() const
{
    requireError();
    return copied == TrueSrun ? secondaryCopy : secondary;
}

const char* EEInfoSrun::ternaryString() const
{
    requireError();
    return ternaryLen > 0 ? ternary : nullptr;
}

int32_t EEInfoSrun::ternaryLength() const
{
    requireError();
    return ternaryLen;
}

void EEInfoSrun::buildTernaryString(DriverSrun* driver)
{
    if (driver == nullptr)
        return;
    const int n = driver->getHistory(ternary, MAX_EEINFO_TERNARY_SRUN - 1);
    ternaryLen = n > 0 ? n : 0;
    ternary[ternaryLen] = '\0';
}

void EEInfoSrun::selfCheck() const
{
    SYS_ASSERT(kind == EEI_NONE_SRUN || kind == EEI_ERROR_SRUN || kind == EEI_EVENT_SRUN);
    SYS_ASSERT(kind == EEI_ERROR_SRUN || secondary == nullptr);
}

EEInfoQueueSrun::EEInfoQueueSrun(int nEntries)
{
    SYS_ASSERT(nEntries > 0);
    data = new EEInfoSrun[nEntries];
    maxEntries = nEntries;
    clear();
}

EEInfoQueueSrun::~EEInfoQueueSrun()
{
    delete[] data;
}

void EEInfoQueueSrun::clear()
{
    count = 0;
    head = 0;
    tail = 0;
    syncCount = 0;
    overflowPending = FalseSrun;
}

void EEInfoQueueSrun::append(const EEInfoSrun& info)
{
    data[tail] = info;
    tail = (tail + 1) % maxEntries;
    ++count;
}

void EEInfoQueueSrun::addEvent(const EEInfoSrun& info)
{
    selfCheck();
    if (count < maxEntries) {
        append(info);
    } else if (syncCount == maxEntries) {
        // Nothing unread can give way: the reader learns of the loss after its next read.
        overflowPending = TrueSrun;
    } else {
        // The newest record is not readable yet: it makes room for the overflow mark.
        --count;
        tail = (tail + maxEntries - 1) % maxEntries;
        EEInfoSrun overflow;
        overflow.setErrorInfo(kEventQueueOverflow, nullptr, nullptr, FalseSrun);
        append(overflow);
    }
    selfCheck();
}

void EEInfoQueueSrun::nextEvent(EEInfoSrun& info)
{
    selfCheck();
    if (count == 0) {
        info.setErrorInfo(kEventQueueEmpty, nullptr, nullptr, FalseSrun);
    } else if (syncCount == 0) {
        info.setErrorInfo(kEventNotSynchronised, nullptr, nullptr, FalseSrun);
    } else {
        info = data[head];
        dropEvent();
        if (overflowPending == TrueSrun) {
            EEInfoSrun overflow;
            overflow.setErrorInfo(kEventQueueOverflow, nullptr, nullptr, FalseSrun);
            addEvent(overflow);
            overflowPending = FalseSrun;
        }
    }
}

void EEInfoQueueSrun::dropEvent()
{
    SYS_ASSERT(count > 0);
    --count;
    if (syncCount > 0)
        --syncCount;
    head = (head + 1) % maxEntries;
}

void EEInfoQueueSrun::syncQueueSESR()
{
    while (syncCount > 0)
        dropEvent();
    syncCount = count;
    selfCheck();
}

void EEInfoQueueSrun::selfCheck() const
{
    SYS_ASSERT(head >= 0 && head < maxEntries && tail >= 0 && tail < maxEntries);
    SYS_ASSERT(count >= 0 && count <= maxEntries);
    SYS_ASSERT(syncCount >= 0 && syncCount <= maxEntries);
    if (head == tail)
        SYS_ASSERT(count == 0 || count == maxEntries);
    else if (head < tail)
        SYS_ASSERT(count == tail - head);
    else
        SYS_ASSERT(count == maxEntries - (head - tail));
}

void ParseStatusSrun::setSuccess()
{
    clear();
    result = SuccessSrun;
}

void ParseStatusSrun::setFailure()
{
    clear();
    result = FailureSrun;
}

void ParseStatusSrun::setError(ErrorCodeSrun errorCode, const char* detail, int textGiven)
{
    setErrorInfo(errorCode, detail, nullptr, textGiven ? TrueSrun : FalseSrun);
    result = ErrorSrun;
}

void ParseStatusSrun::setFailure(ErrorCodeSrun errorCode, const char* detail, const char* history)
{
    setErrorInfo(errorCode, detail, history, FalseSrun);
    result = FailureSrun;
}

void ParseStatusSrun::setFailure(ErrorCodeSrun errorCode, const char* detail, int textGiven)
{
    setErrorInfo(errorCode, detail, nullptr, textGiven ? TrueSrun : FalseSrun);
    result = FailureSrun;
}

void ParseStatusSrun::setError(ErrorCodeSrun errorCode, const char* detail, const char* history)
{
    setErrorInfo(errorCode, detail, history, FalseSrun);
    result = ErrorSrun;
}

void ParseStatusSrun::changeFailureToError()
{
    if (result == FailureSrun)
        result = ErrorSrun;
}

void ParseStatusSrun::setDriverEvent(int32_t kind)
{
    setEventInfo(static_cast<MsgTypeSrun>(kind));
    result = ErrorSrun;
}
