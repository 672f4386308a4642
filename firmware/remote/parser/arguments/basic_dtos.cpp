#include "remote/parser/arguments/basic_dtos.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "platform/sys_assert.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"
#include "remote/parser/driver_srun.h"

void TextFormDTO::parse(DriverSrun*, ParseStatusSrun&, SuffixDTO*)
{
    // These kinds are built from a unit's text by the command processor.
    SYS_ASSERT(false && "argument kind is not read through a driver");
}

void TextFormDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 101;
    text = "Unexpected character found";
}

void TextFormDTO::generateHelpString(HelpBufferSrun& help)
{
    std::string text;
    format(text);
    help << text.c_str();
}

void TextFormDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    std::string text;
    format(text);
    driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
    // A copy went out: nothing to wait for.
    outputComplete();
    status.setSuccess();
}

