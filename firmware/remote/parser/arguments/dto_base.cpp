#include "remote/parser/arguments/dto_base.h"

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

struct CharacterSets {
    uint8_t table[256];
    constexpr CharacterSets() : table()
    {
        for (int i = 0; i < 256; ++i) {
            const int c = i & 0x7F;
            uint8_t bits = CC_ANY_SRUN;
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
                bits |= CC_ALPHA_SRUN;
            if (c >= '0' && c <= '9')
                bits |= CC_DIGIT_SRUN;
            if (c == '*' || c == ':' || c == '?' || c == '_')
                bits |= CC_HEADER_SRUN;
            if (c == '+' || c == '-' || c == '.')
                bits |= CC_NUMBER_SRUN;
            if ((c >= 0 && c <= 9) || (c >= 11 && c <= 32))
                bits |= CC_WHITE_SRUN;
            table[i] = bits;
        }
    }
};

constexpr CharacterSets kCharacterSets;

}  // namespace

extern const uint8_t ParserCharacterSetsSrun[256] = {
#define R(i) kCharacterSets.table[i]
#define R8(i) R(i), R(i + 1), R(i + 2), R(i + 3), R(i + 4), R(i + 5), R(i + 6), R(i + 7)
#define R64(i) R8(i), R8(i + 8), R8(i + 16), R8(i + 24), R8(i + 32), R8(i + 40), R8(i + 48), R8(i + 56)
    R64(0), R64(64), R64(128), R64(192)
#undef R64
#undef R8
#undef R
};

DTO::~DTO() { SYS_ASSERT(busy == FalseSrun && "a busy argument object destroyed"); }

void DTO::parseToPDUS(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "end-of-unit check without a driver");
    driver->skipWhiteSpace();
    const DriverMsgSrun& next = driver->peek();
    if (next.isPMT() == TrueSrun || next.isChar(';') || next.isChar(',')) {
        status.setSuccess();
        return;
    }
    if (next.getType() == CharMsgSrun) {
        ErrorCodeSrun code = 0;
        const char* text = nullptr;
        errorForParseToPDUS(code, text);
        SYS_ASSERT(text != nullptr && "argument kind gives no end-of-unit error text");
        status.setError(code, text, nullptr);
        return;
    }
    DriverMsgSrun event = next;
    driver->consumeMsg();
    status.setEvent(event);
}

void DTO::freeSelf()
{
    deleteDynamicSubDTOs();
    unlock();
    if (isDynamic())
        delete this;
}

void DTO::format(std::string&) const
{
    SYS_ASSERT(false && "argument kind has no text form");
}

void DTO::lock(DriverSrun* driver, ParseStatusSrun& status)
{
    status.setSuccess();
    if (isDynamic()) {
        busy = TrueSrun;
        return;
    }
    semaphore.lock();
    if (busy == TrueSrun) {
        // An earlier response of this task still waits in the driver's output.
        SYS_ASSERT(driver != nullptr && "waiting for an object's output without a driver");
        DriverMsgSrun msg;
        if (driver->waitForFree(this, msg) == FalseSrun) {
            semaphore.unlock();
            status.setEvent(msg);
            return;
        }
        // The earlier response held the lock too (it is this task's, or the
        // take above would have waited until it was released), and its free
        // request only cleared the busy flag: give that hold back, or the lock
        // would stay taken after this use and bar every other task for good.
        semaphore.unlock();
    }
    SYS_ASSERT(busy == FalseSrun && "argument object still busy after its free request");
    busy = TrueSrun;
}

void DTO::unlock()
{
    busy = FalseSrun;
    if (!isDynamic())
        semaphore.unlock();
}

void DTO::format(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "formatting without a driver");
    if (driver->okToOutputData() == FalseSrun) {
        status.setError(440, "No further parameters allowed following output of arbitrary data", nullptr);
        return;
    }
    dtoFormatter(driver, status);
}

void DTO::lockForLentOutput(DriverSrun* driver, ParseStatusSrun& status)
{
    if (busy == FalseSrun)
        lock(driver, status);
}
