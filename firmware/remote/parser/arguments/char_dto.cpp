#include "remote/parser/arguments/char_dto.h"

#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isWordChar(char c) { return isLetter(c) || (c >= '0' && c <= '9') || c == '_'; }
char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
bool isEvent(const DriverMsgSrun& msg) { return msg.getType() != CharMsgSrun && msg.isPMT() == FalseSrun; }

}  // namespace

void CharDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(suffix == nullptr && "character data takes no unit");
    text[0] = '\0';
    length = 0;
    driver->skipWhiteSpace();
    DriverMsgSrun msg = driver->peek();
    if (isEvent(msg)) {
        status.setEvent(msg);
        driver->consumeMsg();
        return;
    }
    if (msg.getType() != CharMsgSrun || !isLetter(msg.getChar())) {
        // Not a word: another kind of data may fit.
        status.setFailure(104, "Unrecognized character data", 0);
        return;
    }
    int n = 0;
    for (;;) {
        msg = driver->peek();
        if (isEvent(msg)) {
            text[n] = '\0';
            length = n;
            status.setEvent(msg);
            driver->consumeMsg();
            return;
        }
        if (msg.getType() != CharMsgSrun || !isWordChar(msg.getChar()))
            break;
        if (n == MAXCHARDTOSIZE_SRUN) {
            text[n] = '\0';
            length = n;
            status.setError(144, "Exceeds 12 characters", 0);
            return;
        }
        text[n++] = toUpper(msg.getChar());
        driver->consumeMsg();
    }
    text[n] = '\0';
    length = n;
    status.setSuccess();
}

void CharDTO::setValue(const char* given)
{
    SYS_ASSERT(given != nullptr && "character data missing");
    std::strncpy(text, given, MAXCHARDTOSIZE_SRUN);
    text[MAXCHARDTOSIZE_SRUN] = '\0';
}

void CharDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& t)
{
    code = 141;
    t = "Unexpected input following character data";
}

void CharDTO::generateHelpString(HelpBufferSrun& help) { help << "<character data>"; }

void CharDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    status.setSuccess();
    lockForLentOutput(driver, status);
    if (!status.isSuccess())
        return;
    driver->putBuf(text, static_cast<int32_t>(std::strlen(text)));
}
