#include "remote/parser/arguments/bool_dto.h"

#include <cctype>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/arguments/char_dto.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

// The word in lower case equals the text (which is lower case).
bool sameWord(const char* word, const char* lower)
{
    for (; *word != '\0' && *lower != '\0'; ++word, ++lower)
        if (std::tolower(static_cast<unsigned char>(*word)) != *lower)
            return false;
    return *word == '\0' && *lower == '\0';
}

}  // namespace

void BoolDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(suffix == nullptr && "a boolean takes no unit");
    driver->skipWhiteSpace();
    NrfDTO number;
    number.parse(driver, status, nullptr);
    if (status.isSuccess()) {
        int32_t rounded = 0;
        number.getLongValue(rounded);
        setValue(rounded != 0 ? TrueSrun : FalseSrun);
        return;
    }
    if (!status.isFailure())
        return;
    CharDTO word;
    word.parse(driver, status, nullptr);
    if (status.isFailure()) {
        status.setFailure(104, "Unrecognized boolean data", 0);
        return;
    }
    if (!status.isSuccess())
        return;
    checkStringForm(word.value(), status);
}

void BoolDTO::checkStringForm(const char* word, ParseStatusSrun& status)
{
    SYS_ASSERT(word != nullptr);
    if (sameWord(word, "on")) {
        boolValue = TrueSrun;
        status.setSuccess();
    } else if (sameWord(word, "off")) {
        boolValue = FalseSrun;
        status.setSuccess();
    } else {
        status.setError(140, "Expected ON|OFF value", 0);
    }
}

void BoolDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 102;
    text = "Unexpected input following bool data";
}

void BoolDTO::generateHelpString(HelpBufferSrun& help) { help << "<Boolean>"; }

void BoolDTO::selfCheck() const
{
    SYS_ASSERT((boolValue == TrueSrun || boolValue == FalseSrun) && "boolean is neither true nor false");
}

void BoolDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    driver->putChr(boolValue == TrueSrun ? '1' : '0');
    status.setSuccess();
}

void BoolDTO::format(std::string& out) const { out += boolValue == TrueSrun ? '1' : '0'; }

void BoolOnceDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    onceFlag = FalseSrun;
    BoolDTO::parse(driver, status, suffix);
}

void BoolOnceDTO::setValue(BoolSrun value)
{
    onceFlag = FalseSrun;
    boolValue = value;
}

void BoolOnceDTO::checkStringForm(const char* word, ParseStatusSrun& status)
{
    BoolDTO::checkStringForm(word, status);
    if (status.isSuccess())
        return;
    status.setSuccess();
    if (sameWord(word, "once"))
        onceFlag = TrueSrun;
    else
        status.setError(140, "Expected ON|OFF|ONCE value", 0);
}

void BoolOnceDTO::generateHelpString(HelpBufferSrun& help) { help << "<Boolean>|ONCE"; }

void BoolOnceDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    if (isOnce()) {
        static const char kOnce[] = "ONCE";
        driver->putBuf(kOnce, 4);
        status.setSuccess();
        return;
    }
    BoolDTO::dtoFormatter(driver, status);
}

void BoolOnceDTO::format(std::string& out) const
{
    if (isOnce())
        out += "ONCE";
    else
        BoolDTO::format(out);
}
