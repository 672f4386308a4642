// Arbitrary ASCII response data (an identification, an option list): written
// as it stands, unquoted, and nothing may follow it in the response.
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"

class ArbAsciiDTO : public DTO {
public:
    // An owned copy of the text.
    explicit ArbAsciiDTO(const char* text);
    // Without copy and with data, data becomes the buffer (deleted with the
    // object when owner); otherwise a new owned buffer of size bytes, filled
    // from data when given.
    ArbAsciiDTO(char* data, int32_t size, BoolSrun copy, BoolSrun owner);
    ArbAsciiDTO(const ArbAsciiDTO&) = delete;
    ArbAsciiDTO& operator=(const ArbAsciiDTO&) = delete;
    ~ArbAsciiDTO() override;

    // An output object only: reading one is a programming error.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    DTOClassSrun classType() const override { return arbAsciiDTO; }
    ArbAsciiDTO* asArbAsciiDTO() override { return this; }
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    // Lends the buffer (its whole size) to the driver; only the terminator may follow.
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    void format(std::string& out) const override;
    void makeStatic() override;

    // length -1: the text's zero-terminated length. With copy the bytes go into
    // the buffer (at most its size); without, data replaces the buffer.
    void setValue(char* data, int32_t length, BoolSrun copy, BoolSrun owner);
    char* value(int32_t& length, int32_t& size) const
    {
        length = dataLength;
        size = bufferSize;
        return buffer;
    }

private:
    void releaseBuffer();

    int32_t dataLength = 0;
    int32_t bufferSize = 0;
    BoolSrun owner = FalseSrun;
    char* buffer = nullptr;
};
