#include "remote/parser/arguments/enum_dto.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

EnumDTO::EnumDTO(EnumListSrun* shared, const char* initial) : list(shared)
{
    SYS_ASSERT(shared != nullptr && "enumeration list missing");
    shared->selfCheck();
    shared->incRefCount();
    if (initial != nullptr) {
        ParseStatusSrun status;
        setValue(initial, status);
        SYS_ASSERT(status.isSuccess() && "initial value is not in the list");
    }
}

EnumDTO::~EnumDTO() { list->decRefCount(); }

void EnumDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(suffix == nullptr && "an enumeration takes no unit");
    value.parseEnum(driver, status);
    if (!status.isSuccess())
        return;
    if (list->matchEnum(&value) == -1) {
        value.clear();
        status.setError(141, "Invalid enumeration", 0);
    }
}

void EnumDTO::setValue(const char* text, ParseStatusSrun& status)
{
    SYS_ASSERT(text != nullptr);
    status.setSuccess();
    value.parse(text, static_cast<int>(std::strlen(text)), status);
    if (!status.isSuccess())
        return;
    if (list->matchEnum(&value) == -1) {
        value.clear();
        status.setError(141, "Invalid Enumeration", 0);
    }
}

void EnumDTO::getValue(char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > 0);
    if (value.getUpperCaseForm(buffer, size) == nullptr)
        buffer[size - 1] = '\0';
}

void EnumDTO::getLongValue(char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > 0);
    const int index = list->matchEnum(&value);
    if (index == -1) {
        buffer[0] = '\0';
        return;
    }
    list->fetchLongEnum(index, buffer, size);
}

bool EnumDTO::isMatch(const char* text) const
{
    SYS_ASSERT(text != nullptr);
    KeywordSrun other;
    ParseStatusSrun status;
    other.parse(text, static_cast<int>(std::strlen(text)), status);
    if (!status.isSuccess())
        return false;
    const int index = list->matchEnum(&other);
    return index != -1 && index == list->matchEnum(&value);
}

void EnumDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    list->format(list->matchEnum(&value), driver, status);
    if (!status.isSuccess())
        return;
    if (value.hasSuffix() == TrueSrun) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", static_cast<int>(value.getSuffix()));
        driver->putBufCopy(digits);
    }
    outputComplete();
    status.setSuccess();
}

void EnumDTO::format(std::string& out) const
{
    const int index = list->matchEnum(&value);
    if (index == -1)
        return;
    char form[MAXKWSIZE_SRUN + 1];
    list->fetchEnum(index, form, sizeof form);
    out += form;
    if (value.hasSuffix() == TrueSrun)
        out += std::to_string(value.getSuffix());
}

void EnumDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 141;
    text = "Unexpected input following character data";
}

void EnumDTO::generateHelpString(HelpBufferSrun& help) { list->generateHelpString(help); }

void EnumDTO::selfCheck() const
{
    SYS_ASSERT(list != nullptr && "enumeration list missing");
    list->selfCheck();
}
