#include "remote/parser/arguments/channel_list_dto.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/arguments/char_dto.h"
#include "remote/parser/arguments/number_reading.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

constexpr int kMaxChars = CHANNEL_LIST_TEXT_SIZE_SRUN - 1;

bool nextIs(DriverSrun* driver, char c)
{
    driver->skipWhiteSpace();
    return driver->peek().isChar(c);
}

bool isSeparator(char c)
{
    return c == '\0' || c == ';' || c == ',' || c == ':' || c == '(' || c == ')' || c == '!';
}

}  // namespace

void ChannelListDTO::append(char c)
{
    if (writePos >= kMaxChars) {
        overflow = TrueSrun;
        return;
    }
    list[writePos++] = c;
    list[writePos] = '\0';
}

void ChannelListDTO::append(const char* s)
{
    const size_t n = std::strlen(s);
    if (writePos + n > static_cast<size_t>(kMaxChars - 1)) {
        overflow = TrueSrun;
        return;
    }
    std::memcpy(list + writePos, s, n + 1);
    writePos += static_cast<int32_t>(n);
}

void ChannelListDTO::append(int32_t v)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", static_cast<int>(v));
    append(digits);
}

void ChannelListDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(suffix == nullptr && "a channel list takes no unit");
    overflow = FalseSrun;
    writePos = 0;
    list[0] = '\0';
    status.setSuccess();
    if (!nextIs(driver, '(')) {
        status.setFailure(104, "Unrecognized channel list data", nullptr);
        return;
    }
    const DriverMsgSrun paren = driver->peek();
    driver->consumeMsg();
    driver->skipWhiteSpace();
    if (numreading::takeEvent(driver, status))
        return;
    if (driver->peek().isChar('@')) {
        driver->consumeMsg();
        parseItems(driver, status);
        return;
    }
    status.setFailure(171, "Expected '@'", nullptr);
    if (driver->unGetMsg(paren) == FalseSrun)
        status.changeFailureToError();
}

// One channel address: numbers separated by "!", each appended rounded with its separator.
bool ChannelListDTO::parseSpec(DriverSrun* driver, ParseStatusSrun& status)
{
    for (;;) {
        driver->skipWhiteSpace();
        NrfDTO number;
        number.parse(driver, status, nullptr);
        if (!status.isSuccess())
            return false;
        append(number.convertToLong());
        if (!nextIs(driver, '!'))
            return true;
        append('!');
        driver->consumeMsg();
    }
}

bool ChannelListDTO::parseRange(DriverSrun* driver, ParseStatusSrun& status)
{
    if (!parseSpec(driver, status))
        return false;
    if (!nextIs(driver, ':'))
        return true;
    append(':');
    driver->consumeMsg();
    return parseSpec(driver, status);
}

void ChannelListDTO::parseItems(DriverSrun* driver, ParseStatusSrun& status)
{
    enum State { ItemStart, AfterNumber, AfterWord, Module, AfterItem, AfterColon, AfterBang, End, ErrorExit };
    State state = ItemStart;
    int32_t number = 0;
    CharDTO word;
    for (;;) {
        driver->skipWhiteSpace();
        switch (state) {
        case ItemStart: {
            NrfDTO nrf;
            nrf.parse(driver, status, nullptr);
            if (status.isSuccess()) {
                number = nrf.convertToLong();
                state = AfterNumber;
                break;
            }
            if (!status.isFailure()) {
                state = ErrorExit;
                break;
            }
            word.parse(driver, status, nullptr);
            if (status.isSuccess()) {
                state = AfterWord;
            } else {
                if (status.isFailure())
                    status.setError(171, "Expected Char or NRF", nullptr);
                state = ErrorExit;
            }
            break;
        }
        case AfterNumber: {
            const DriverMsgSrun& next = driver->peek();
            if (next.isChar('!') || next.isChar(':')) {
                const char c = next.getChar();
                append('C');
                append(number);
                append(c);
                driver->consumeMsg();
                state = c == '!' ? AfterBang : AfterColon;
            } else if (next.isChar('(')) {
                append('M');
                append(number);
                driver->consumeMsg();
                state = Module;
            } else {
                append('C');
                append(number);
                state = AfterItem;
            }
            break;
        }
        case AfterWord:
            if (driver->peek().isChar('(')) {
                append('M');
                append(word.value());
                driver->consumeMsg();
                state = Module;
            } else {
                append('P');
                append(word.value());
                state = AfterItem;
            }
            break;
        case Module:
            append('(');
            state = ErrorExit;
            for (;;) {
                if (!parseRange(driver, status))
                    break;
                if (!nextIs(driver, ',')) {
                    if (driver->peek().isChar(')')) {
                        append(')');
                        driver->consumeMsg();
                        state = AfterItem;
                    } else {
                        status.setError(171, "Expected ')'", nullptr);
                    }
                    break;
                }
                append(',');
                driver->consumeMsg();
            }
            break;
        case AfterItem: {
            const DriverMsgSrun& next = driver->peek();
            if (next.isChar(',')) {
                append(';');
                driver->consumeMsg();
                state = ItemStart;
            } else if (next.isChar(')')) {
                driver->consumeMsg();
                state = End;
            } else {
                status.setError(171, "Expected ',' or ')'", nullptr);
                state = ErrorExit;
            }
            break;
        }
        case AfterColon:
            state = parseSpec(driver, status) ? AfterItem : ErrorExit;
            break;
        case AfterBang:
            if (!parseSpec(driver, status)) {
                state = ErrorExit;
            } else if (nextIs(driver, ':')) {
                append(':');
                driver->consumeMsg();
                state = AfterColon;
            } else {
                state = AfterItem;
            }
            break;
        case End:
            if (overflow == TrueSrun)
                status.setError(170, "Channel list data too long", nullptr);
            else
                status.setSuccess();
            return;
        case ErrorExit:
            if (numreading::takeEvent(driver, status))
                return;
            status.changeFailureToError();
            // Every channel-list error is an expression error.
            if (status.isErrorType(120))
                status.setError(171, "Unrecognized numeric data", nullptr);
            else if (status.isErrorType(104))
                status.setError(171, "Unrecognized NRf data", nullptr);
            return;
        }
    }
}

void ChannelListDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& t)
{
    code = 171;
    t = "Unexpected input following channel data";
}

void ChannelListDTO::generateHelpString(HelpBufferSrun& help) { help << "<channel_list>"; }

void ChannelListDTO::selfCheck() const
{
    SYS_ASSERT(classType() == channelDTO);
    SYS_ASSERT(writePos >= 0 && writePos <= kMaxChars && list[writePos] == '\0');
}

void ChannelListDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "a channel list is written to a driver");
    static const char kOpen[] = "(@";
    static const char kComma[] = ",";
    static const char kClose[] = ")";
    driver->putBuf(kOpen, 2);
    const char* pos = list;
    bool first = true;
    while (*pos != '\0') {
        if (!first)
            driver->putBuf(kComma, 1);
        first = false;
        ++pos;   // the kind letter
        const char* end = std::strchr(pos, ';');
        const size_t n = end != nullptr ? static_cast<size_t>(end - pos) : std::strlen(pos);
        driver->putBufCopy(pos, static_cast<int32_t>(n));
        pos += n;
        if (*pos == ';')
            ++pos;
    }
    driver->putBuf(kClose, 1);
    status.setSuccess();
}

const char* ChannelListDTO::findItem(int n) const
{
    if (n < 0 || list[0] == '\0')
        return nullptr;
    const char* pos = list;
    for (int i = 0; i < n; ++i) {
        pos = std::strchr(pos, ';');
        if (pos == nullptr)
            return nullptr;
        ++pos;
    }
    return pos;
}

ChannelListItemSrun ChannelListDTO::getItemType(int n) const
{
    const char* item = findItem(n);
    if (item == nullptr)
        return CLI_NoItemSrun;
    switch (*item) {
    case 'P':
        return CLI_PathSrun;
    case 'C':
        return CLI_ChannelRangeSrun;
    case 'M':
        return CLI_ModuleChannelSrun;
    default:
        return CLI_NoItemSrun;
    }
}

const char* ChannelListDTO::checkItemType(const char* item, ChannelListItemSrun kind) const
{
    static const char kLetters[] = "?PCM";
    SYS_ASSERT(item != nullptr && *item == kLetters[kind] && "channel list item of another kind");
    return item + 1;
}

void ChannelListDTO::getData(const char*& pos, char* out)
{
    int n = 0;
    while (!isSeparator(*pos))
        out[n++] = *pos++;
    out[n] = '\0';
}

int ChannelListDTO::getChannelSpec(const char*& pos, int& count, int* values)
{
    const int capacity = count;
    count = 0;
    for (;;) {
        SYS_ASSERT(((*pos >= '0' && *pos <= '9') || *pos == '-') && "a number expected in a channel address");
        if (count == capacity)
            return 0;
        char digits[CHANNEL_LIST_TEXT_SIZE_SRUN];
        getData(pos, digits);
        values[count++] = std::atoi(digits);
        if (*pos != '!')
            return 1;
        ++pos;
    }
}

void ChannelListDTO::getPath(int n, char* out) const
{
    const char* pos = checkItemType(findItem(n), CLI_PathSrun);
    getData(pos, out);
}

int ChannelListDTO::getChannelRange(int n, int* first, int& firstCount, int* second, int& secondCount) const
{
    const char* pos = checkItemType(findItem(n), CLI_ChannelRangeSrun);
    if (getChannelSpec(pos, firstCount, first) == 0)
        return 0;
    if (*pos != ':')
        return 1;
    ++pos;
    return getChannelSpec(pos, secondCount, second);
}

int ChannelListDTO::getModuleSpecType(int n) const
{
    const char* pos = checkItemType(findItem(n), CLI_ModuleChannelSrun);
    return (*pos >= '0' && *pos <= '9') || *pos == '-' ? 1 : 0;
}

void ChannelListDTO::getModuleSpec(int n, char* out) const
{
    const char* pos = checkItemType(findItem(n), CLI_ModuleChannelSrun);
    getData(pos, out);
}

void ChannelListDTO::getModuleSpec(int n, int& out) const
{
    SYS_ASSERT(getModuleSpecType(n) == 1 && "the module is a word");
    const char* pos = checkItemType(findItem(n), CLI_ModuleChannelSrun);
    char digits[CHANNEL_LIST_TEXT_SIZE_SRUN];
    getData(pos, digits);
    out = std::atoi(digits);
}

int ChannelListDTO::getModuleChannels(int n, int& ranges, int** first, int* firstCounts, int** second,
                                      int* secondCounts) const
{
    const char* pos = checkItemType(findItem(n), CLI_ModuleChannelSrun);
    pos = std::strchr(pos, '(');
    SYS_ASSERT(pos != nullptr);
    ++pos;
    const int capacity = ranges;
    ranges = 0;
    for (;;) {
        if (ranges == capacity)
            return 0;
        if (getChannelSpec(pos, firstCounts[ranges], first[ranges]) == 0)
            return 0;
        if (*pos == ':') {
            ++pos;
            if (getChannelSpec(pos, secondCounts[ranges], second[ranges]) == 0)
                return 0;
        } else {
            secondCounts[ranges] = 0;
        }
        ++ranges;
        if (*pos == ')')
            return 1;
        SYS_ASSERT(*pos == ',');
        ++pos;
    }
}
