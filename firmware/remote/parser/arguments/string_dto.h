// Quoted strings: program data in double or single quotes (a doubled delimiter
// stands for one), response data always in double quotes (inner double quotes
// doubled). A buffer object reads and holds the text, a constant object answers
// with a text it refers to, and a function object lets its writer put the
// response text out itself.
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"

// The quoted-string kinds: the length and the quoted response.
class GenericStringSrun : public DTO {
public:
    explicit GenericStringSrun(int length) : length(length) {}

    DTOClassSrun classType() const override { return stringDTO; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    // The quoted text, copied to the driver.
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    void format(std::string& out) const override;

    // The character at position i (below the length).
    virtual char fetchChr(int i) const = 0;
    int size() const { return length; }

protected:
    int32_t length;
};

// Characters in a buffer of fixed size, owned or lent; not zero-terminated.
class StringBufDTO : public GenericStringSrun {
public:
    // Empty, over a new buffer of size bytes.
    StringBufDTO(int size, BoolSrun owner = TrueSrun);
    // length characters of text: without copy the text itself becomes the
    // buffer (deleted with the object only when owner); otherwise a new owned
    // buffer of exactly length bytes holds a copy (zeros for a null text).
    StringBufDTO(const char* text, int length, BoolSrun copy = TrueSrun, BoolSrun owner = TrueSrun);
    ~StringBufDTO() override;
    StringBufDTO(const StringBufDTO&) = delete;
    StringBufDTO& operator=(const StringBufDTO&) = delete;

    // Failure 104 when the data does not start with a quote; error 150 past the
    // buffer size (the rest stays in the input), 151 on END before the closing
    // quote; a driver event ends the read. Characters keep their low 7 bits.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    StringBufDTO* asStringBufDTO() override { return this; }
    void selfCheck() const override;
    char fetchChr(int i) const override;
    // A buffer the object owns cannot be static (a pool entry is never deleted).
    void makeStatic() override;

    // length -1: the text's zero-terminated length. With copy the characters
    // go into the buffer (at most its size); without, the text becomes the
    // buffer (the size stays as it was).
    void setValue(const char* text, int length, BoolSrun copy, BoolSrun owner);
    char* value(int& length) const
    {
        length = this->length;
        return buffer;
    }

private:
    int32_t bufferSize;
    BoolSrun ownerFlag;
    char* buffer;
};

// A response over a constant text the object refers to (never owns).
class StringConstDTO : public GenericStringSrun {
public:
    StringConstDTO();
    // length -1: the text's zero-terminated length.
    StringConstDTO(const char* text, int length);

    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    StringConstDTO* asStringConstDTO() override { return this; }
    void selfCheck() const override;
    char fetchChr(int i) const override;

    void setValue(const char* text, int length);
    const char* value(int& length) const
    {
        length = this->length;
        return text;
    }

private:
    const char* text;
};

// A response the command set writes at output time: the function gets the
// driver and the four stored values.
class StringFftsDTO : public DTO {
public:
    using WriterSrun = void (*)(DriverSrun* driver, int a, int b, int c, BoolSrun d);

    StringFftsDTO(int a, int b, WriterSrun write, int32_t c, BoolSrun d)
        : a(a), b(b), c(c), d(d), write(write)
    {
    }

    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return stringDTO; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun&) override {}
    void selfCheck() const override {}
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

private:
    int32_t a;
    int32_t b;
    int32_t c;
    BoolSrun d;
    WriterSrun write;
};
