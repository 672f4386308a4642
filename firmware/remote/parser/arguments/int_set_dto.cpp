#include "remote/parser/arguments/int_set_dto.h"

#include <cstdio>
#include <limits>

#include "platform/sys_assert.h"
#include "remote/parser/arguments/number_reading.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

bool isLimit(int32_t v) { return v == kMin || v == kMax; }

}  // namespace

IntRangeSetSrun::IntRangeSetSrun(int32_t count) : n(count)
{
    SYS_ASSERT(n > 0 && "an integer set holds at least one range");
    valid = new uint8_t[n];
    lowers = new int32_t[n];
    uppers = new int32_t[n];
    clear();
}

IntRangeSetSrun::~IntRangeSetSrun()
{
    delete[] valid;
    delete[] lowers;
    delete[] uppers;
}

void IntRangeSetSrun::clear()
{
    for (int32_t i = 0; i < n; ++i) {
        valid[i] = 0;
        lowers[i] = 0;
        uppers[i] = 0;
    }
}

void IntRangeSetSrun::selfCheck() const
{
    bool seenInvalid = false;
    for (int32_t i = 0; i < n; ++i) {
        if (valid[i] == 0) {
            seenInvalid = true;
            continue;
        }
        SYS_ASSERT(!seenInvalid && "a range after a free slot");
        SYS_ASSERT(lowers[i] <= uppers[i]);
    }
}

bool IntRangeSetSrun::inSet(int32_t v) const
{
    for (int32_t i = 0; i < n; ++i)
        if (valid[i] != 0 && lowers[i] <= v && v <= uppers[i])
            return true;
    return false;
}

void IntRangeSetSrun::setRange(int32_t slot, int32_t lower, int32_t upper)
{
    SYS_ASSERT(slot >= 0 && slot < n && lower <= upper);
    valid[slot] = 1;
    lowers[slot] = lower;
    uppers[slot] = upper;
}

bool IntRangeSetSrun::mergeRange(int32_t& lower, int32_t& upper, int32_t a, int32_t b)
{
    // The neighbours of the limits cannot be computed; such ranges stay apart.
    if (isLimit(lower) || isLimit(upper) || isLimit(a) || isLimit(b))
        return false;
    if (a >= lower && b <= upper)
        return true;
    if (a <= lower && b >= upper) {
        lower = a;
        upper = b;
        return true;
    }
    if (b >= lower - 1 && b <= upper) {
        lower = a;
        return true;
    }
    if (a >= lower && a <= upper + 1) {
        upper = b;
        return true;
    }
    return false;
}

void IntRangeSetSrun::compressRanges(int32_t slot)
{
    int32_t to = slot + 1;
    for (int32_t from = slot + 1; from < n && valid[from] != 0; ++from) {
        if (mergeRange(lowers[slot], uppers[slot], lowers[from], uppers[from])) {
            valid[from] = 0;
            continue;
        }
        if (to != from) {
            setRange(to, lowers[from], uppers[from]);
            valid[from] = 0;
        }
        ++to;
    }
}

bool IntRangeSetSrun::add(int32_t a, int32_t b)
{
    if (a > b) {
        const int32_t t = a;
        a = b;
        b = t;
    }
    bool stored = false;
    for (int32_t i = 0; i < n; ++i) {
        if (valid[i] == 0) {
            setRange(i, a, b);
            stored = true;
            break;
        }
        if (mergeRange(lowers[i], uppers[i], a, b)) {
            compressRanges(i);
            stored = true;
            break;
        }
    }
    selfCheck();
    return stored;
}

void IntRangeSetSrun::setEqualTo(const IntRangeSetSrun& other)
{
    SYS_ASSERT(n >= other.n && "copying into a smaller integer set");
    clear();
    for (int32_t i = 0; i < other.n; ++i) {
        valid[i] = other.valid[i];
        lowers[i] = other.lowers[i];
        uppers[i] = other.uppers[i];
    }
    selfCheck();
}

int32_t IntRangeSetSrun::rangeCount() const
{
    int32_t count = 0;
    while (count < n && valid[count] != 0)
        ++count;
    return count;
}

void IntRangeSetSrun::range(int32_t slot, int32_t& lower, int32_t& upper) const
{
    SYS_ASSERT(slot >= 0 && slot < n && valid[slot] != 0);
    lower = lowers[slot];
    upper = uppers[slot];
}

void IntRangeSetSrun::format(DriverSrun* driver)
{
    SYS_ASSERT(driver != nullptr);
    static const char kComma[] = ",";
    for (int32_t i = 0; i < n && valid[i] != 0; ++i) {
        if (i > 0)
            driver->putBuf(kComma, 1);
        char text[32];
        if (lowers[i] == uppers[i])
            std::snprintf(text, sizeof text, "%d", static_cast<int>(lowers[i]));
        else
            std::snprintf(text, sizeof text, "%d:%d", static_cast<int>(lowers[i]), static_cast<int>(uppers[i]));
        driver->putBufCopy(text);
    }
}

IntSetDTO::IntSetDTO(int32_t capacity) : set(capacity) {}

void IntSetDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(suffix == nullptr && "an integer set takes no unit");
    set.clear();
    status.setSuccess();
    driver->skipWhiteSpace();
    if (numreading::takeEvent(driver, status))
        return;
    if (!driver->peek().isChar('(')) {
        status.setFailure(102, "Expected '('", nullptr);
        return;
    }
    const DriverMsgSrun paren = driver->peek();
    driver->consumeMsg();
    for (bool firstNumber = true;; firstNumber = false) {
        driver->skipWhiteSpace();
        NrfDTO number;
        number.parse(driver, status, nullptr);
        if (!status.isSuccess()) {
            if (status.isFailure()) {
                if (!firstNumber || driver->unGetMsg(paren) == FalseSrun)
                    status.changeFailureToError();
            }
            return;
        }
        const int32_t a = number.convertToLong();
        driver->skipWhiteSpace();
        if (driver->peek().isChar(':')) {
            driver->consumeMsg();
            driver->skipWhiteSpace();
            number.parse(driver, status, nullptr);
            status.changeFailureToError();
            if (!status.isSuccess())
                return;
            set.add(a, number.convertToLong());
        } else {
            set.add(a);
        }
        driver->skipWhiteSpace();
        if (driver->peek().isChar(',')) {
            driver->consumeMsg();
            continue;
        }
        if (numreading::takeEvent(driver, status))
            return;
        if (driver->peek().isChar(')')) {
            driver->consumeMsg();
            status.setSuccess();
            return;
        }
        status.setError(102, "Expected ')'", nullptr);
        return;
    }
}

void IntSetDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& t)
{
    code = 120;
    t = "Unexpected character encountered in numeric";
}

void IntSetDTO::generateHelpString(HelpBufferSrun& help) { help << "<event_queue_list>"; }

void IntSetDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    static const char kOpen[] = "(";
    static const char kClose[] = ")";
    driver->putBuf(kOpen, 1);
    set.format(driver);
    driver->putBuf(kClose, 1);
    status.setSuccess();
}
