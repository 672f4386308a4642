#include "remote/parser/arguments/tag_dto.h"

#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"

const char* const defaultInstNameSrun = "MAIN";

namespace {
constexpr int kTagBufferSize = 360;
}

TagDTO::TagDTO(int32_t tag, BoolSrun numeric, const HeaderSrun& given)
    : tagNumber(tag), instrumentName(defaultInstNameSrun), numericFormat(numeric)
{
    header.cloneOf(given);
}

void TagDTO::setInstrumentName(const char* name)
{
    SYS_ASSERT(name != nullptr && "instrument name missing");
    instrumentName = name;
}

void TagDTO::parse(DriverSrun*, ParseStatusSrun&, SuffixDTO*)
{
    SYS_ASSERT(false && "a tag is not read from input");
}

void TagDTO::errorForParseToPDUS(ErrorCodeSrun&, const char*&)
{
    SYS_ASSERT(false && "a tag is not read from input");
}

void TagDTO::generateHelpString(HelpBufferSrun&)
{
    SYS_ASSERT(false && "a tag has no help text");
}

void TagDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    char text[kTagBufferSize];
    int n;
    if (numericFormat == TrueSrun) {
        n = std::snprintf(text, sizeof text, "%d%c%d", instrumentNumber, ':', tagNumber);
    } else {
        n = std::snprintf(text, sizeof text, "\"%s:", instrumentName);
        if (n < 0 || n >= kTagBufferSize - 3)
            n = kTagBufferSize - 3;   // a name that fills the buffer leaves no room for the header
        // Room for "?", the closing quote and the zero; a header cut short keeps what fit.
        header.asString(text + n, kTagBufferSize - 2 - n);
        n += static_cast<int>(std::strlen(text + n));
        if (header.isQuery() == TrueSrun && n < kTagBufferSize - 2)
            text[n++] = '?';
        text[n++] = '"';
        text[n] = '\0';
    }
    if (n >= kTagBufferSize)
        n = kTagBufferSize - 1;
    driver->putBufCopy(text, n);
    outputComplete();
    status.setSuccess();
}
