#include "remote/parser/arguments/non_decimal_dto.h"

#include "platform/sys_assert.h"
#include "remote/parser/arguments/number_reading.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

// The digit's value in the base, or -1.
int digitValue(char c, uint32_t base)
{
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    return d >= 0 && static_cast<uint32_t>(d) < base ? d : -1;
}

}  // namespace

void NonDecimalDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr && "reading a number without a driver");
    SYS_ASSERT(suffix == nullptr && "a non-decimal number takes no unit");
    value = 0;
    driver->skipWhiteSpace();
    status.setSuccess();
    if (numreading::takeEvent(driver, status))
        return;
    if (!driver->peek().isChar('#')) {
        status.setFailure(104, "Unrecognized non-decimal data", nullptr);
        return;
    }
    const DriverMsgSrun sign = driver->peek();
    driver->consumeMsg();

    const DriverMsgSrun& selector = driver->peek();
    int shift = 0;
    if (selector.isChar('B') || selector.isChar('b')) {
        base = 2;
        shift = 1;
    } else if (selector.isChar('Q') || selector.isChar('q')) {
        base = 8;
        shift = 3;
    } else if (selector.isChar('H') || selector.isChar('h')) {
        base = 16;
        shift = 4;
    } else {
        if (numreading::isEventMsg(selector)) {
            const DriverMsgSrun event = selector;
            driver->consumeMsg();
            status.setEvent(event);
            return;
        }
        if (selector.isPMT() == TrueSrun || selector.isChar(';'))
            status.setFailure(120, "Unexpected termination", nullptr);
        else
            status.setFailure(120, "Invalid character after number sign", nullptr);
        // Not a non-decimal number after all: the "#" goes back for the next reader.
        if (driver->unGetMsg(sign) == FalseSrun)
            status.changeFailureToError();
        return;
    }
    driver->consumeMsg();

    int digits = 0;
    for (;;) {
        const DriverMsgSrun& next = driver->peek();
        if (next.getType() != CharMsgSrun)
            break;
        const int d = digitValue(next.getChar(), base);
        if (d < 0)
            break;
        value = (value << shift) | static_cast<uint32_t>(d);
        driver->consumeMsg();
        ++digits;
    }
    if (numreading::takeEvent(driver, status))
        return;
    if (digits == 0) {
        status.setError(120, "Unexpected termination", nullptr);
        return;
    }
    status.setSuccess();
}

void NonDecimalDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 121;
    text = "Unexpected input following non-decimal data";
}

void NonDecimalDTO::generateHelpString(HelpBufferSrun& help) { help << "<nonDecimal>"; }

void NonDecimalDTO::format(std::string& out) const
{
    int shift = 0;
    out += '#';
    switch (base) {
    case 2: out += 'B'; shift = 1; break;
    case 8: out += 'Q'; shift = 3; break;
    case 16: out += 'H'; shift = 4; break;
    default: SYS_ASSERT(false && "non-decimal number of an unknown base"); return;
    }
    const uint32_t mask = base - 1;
    std::string digits;
    uint32_t v = value;
    do {
        digits.insert(digits.begin(), "0123456789ABCDEF"[v & mask]);
        v >>= shift;
    } while (v != 0);
    if (base == 2 && digits.size() < 16)
        digits.insert(0, 16 - digits.size(), '0');
    out += digits;
}

void NonDecimalDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "writing a number without a driver");
    std::string text;
    format(text);
    driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
    status.setSuccess();
}
