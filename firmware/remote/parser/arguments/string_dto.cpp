#include "remote/parser/arguments/string_dto.h"

#include <cstring>
#include <vector>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

// Input that ends the message: END, end of file or end of message without END.
bool endsInput(const DriverMsgSrun& msg)
{
    const MsgTypeSrun t = msg.getType();
    return t == EOIMsgSrun || t == EOFMsgSrun || t == EOMMsgSrun;
}

}  // namespace

// ---- GenericStringSrun

void GenericStringSrun::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 151;
    text = "Unexpected input following string data";
}

void GenericStringSrun::generateHelpString(HelpBufferSrun& help) { help << "<string>"; }

void GenericStringSrun::format(std::string& out) const
{
    out += '"';
    for (int i = 0; i < length; ++i) {
        const char c = fetchChr(i);
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
}

void GenericStringSrun::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    // Room for every character doubled and both quotes.
    std::vector<char> text(2 * static_cast<size_t>(length) + 16);
    size_t n = 0;
    text[n++] = '"';
    for (int i = 0; i < length; ++i) {
        const char c = fetchChr(i);
        if (c == '"')
            text[n++] = '"';
        text[n++] = c;
    }
    text[n++] = '"';
    driver->putBufCopy(text.data(), static_cast<int32_t>(n));
    // A copy went out: nothing to wait for.
    outputComplete();
    status.setSuccess();
}

// ---- StringBufDTO

StringBufDTO::StringBufDTO(int size, BoolSrun owner)
    : GenericStringSrun(0), bufferSize(size), ownerFlag(owner), buffer(nullptr)
{
    SYS_ASSERT(size >= 0 && "string buffer of negative size");
    buffer = new char[static_cast<size_t>(size)]();
}

StringBufDTO::StringBufDTO(const char* text, int length, BoolSrun copy, BoolSrun owner)
    : GenericStringSrun(length), bufferSize(length), ownerFlag(owner), buffer(nullptr)
{
    SYS_ASSERT(length >= 0 && "string of negative length");
    if (copy == FalseSrun && text != nullptr) {
        buffer = const_cast<char*>(text);
        return;
    }
    ownerFlag = TrueSrun;
    buffer = new char[static_cast<size_t>(length)]();
    if (text != nullptr)
        setValue(text, length, copy, TrueSrun);
}

StringBufDTO::~StringBufDTO()
{
    SYS_ASSERT(buffer != nullptr && "string without a buffer");
    if (ownerFlag == TrueSrun)
        delete[] buffer;
}

void StringBufDTO::setValue(const char* text, int newLength, BoolSrun copy, BoolSrun owner)
{
    SYS_ASSERT(text != nullptr && "string value missing");
    if (newLength == -1)
        newLength = static_cast<int>(std::strlen(text));
    SYS_ASSERT(newLength >= 0);
    if (copy == TrueSrun) {
        SYS_ASSERT(newLength <= bufferSize && "string longer than its buffer");
        if (text != buffer)
            std::memmove(buffer, text, static_cast<size_t>(newLength));
    } else {
        if (ownerFlag == TrueSrun && buffer != text)
            delete[] buffer;
        buffer = const_cast<char*>(text);
        ownerFlag = owner;
    }
    length = newLength;
}

char StringBufDTO::fetchChr(int i) const
{
    SYS_ASSERT(i >= 0 && i < length && "string position beyond its length");
    return buffer[i];
}

void StringBufDTO::makeStatic()
{
    SYS_ASSERT(ownerFlag == FalseSrun && "an owning string cannot be static");
    DTO::makeStatic();
}

void StringBufDTO::selfCheck() const
{
    SYS_ASSERT(classType() == stringDTO);
    SYS_ASSERT(buffer != nullptr);
    SYS_ASSERT(length <= bufferSize);
}

void StringBufDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(suffix == nullptr && "string data takes no unit");
    SYS_ASSERT(buffer != nullptr);
    driver->skipWhiteSpace();
    DriverMsgSrun msg = driver->peek();
    if (msg.getType() != CharMsgSrun && !endsInput(msg)) {
        status.setEvent(msg);
        driver->consumeMsg();
        return;
    }
    if (msg.getType() != CharMsgSrun || (msg.getChar() != '"' && msg.getChar() != '\'')) {
        // Not a string: another kind of data may fit.
        status.setFailure(104, "Unrecognized string data", 0);
        return;
    }
    const char delimiter = msg.getChar();
    driver->consumeMsg();
    length = 0;
    for (;;) {
        msg = driver->peek();
        if (endsInput(msg)) {
            status.setError(151, "Premature termination", 0);
            return;
        }
        if (msg.getType() != CharMsgSrun) {
            status.setEvent(msg);
            driver->consumeMsg();
            return;
        }
        // A line feed is an ordinary character inside the quotes.
        if (msg.getChar() == delimiter) {
            driver->consumeMsg();
            if (!driver->peek().isChar(delimiter)) {
                status.setSuccess();
                return;
            }
            // A doubled delimiter: one character, stored below.
        }
        if (length >= bufferSize) {
            status.setError(150, "String too large", 0);
            return;
        }
        buffer[length++] = driver->peek().getChar();
        driver->consumeMsg();
    }
}

// ---- StringConstDTO

StringConstDTO::StringConstDTO() : GenericStringSrun(0), text("") {}

StringConstDTO::StringConstDTO(const char* text, int length) : GenericStringSrun(0), text("")
{
    setValue(text, length);
}

void StringConstDTO::setValue(const char* given, int newLength)
{
    SYS_ASSERT(given != nullptr && "string value missing");
    if (newLength == -1)
        newLength = static_cast<int>(std::strlen(given));
    SYS_ASSERT(newLength >= 0);
    text = given;
    length = newLength;
}

char StringConstDTO::fetchChr(int i) const
{
    SYS_ASSERT(i >= 0 && i < length && "string position beyond its length");
    return text[i];
}

void StringConstDTO::selfCheck() const
{
    SYS_ASSERT(classType() == stringDTO);
    SYS_ASSERT(text != nullptr);
}

void StringConstDTO::parse(DriverSrun*, ParseStatusSrun&, SuffixDTO*)
{
    SYS_ASSERT(false && "a constant string is response data only");
}

void StringConstDTO::errorForParseToPDUS(ErrorCodeSrun&, const char*&)
{
    SYS_ASSERT(false && "a constant string is response data only");
}

// ---- StringFftsDTO

void StringFftsDTO::parse(DriverSrun*, ParseStatusSrun&, SuffixDTO*)
{
    SYS_ASSERT(false && "a function string is response data only");
}

void StringFftsDTO::errorForParseToPDUS(ErrorCodeSrun&, const char*&)
{
    SYS_ASSERT(false && "a function string is response data only");
}

void StringFftsDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr);
    write(driver, a, b, c, d);
    outputComplete();
    status.setSuccess();
}
