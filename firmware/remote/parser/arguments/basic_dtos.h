// The argument kinds the command set uses until each gets its full reading
// rules: numbers, non-decimal numbers, strings and blocks.
// The stand-in command processor builds them from a unit's text; each writes its
// response as a copied text (so it is released as soon as it is queued).
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"
// The kinds that have their own files, for the users of this header.
#include "remote/parser/arguments/bool_dto.h"
#include "remote/parser/arguments/enum_dto.h"

// The common part of these kinds: the remote form as text, written as a copy.
class TextFormDTO : public DTO {
public:
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override {}
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    void format(std::string& out) const override = 0;
};

// A number. Output forms: NR1 (integer), NR3 (exponent).
class NrfDTO : public TextFormDTO {
public:
    enum Form : int32_t { NR1 = 0, NR2 = 1, NR3 = 2 };

    NrfDTO() = default;
    explicit NrfDTO(double value, Form form = NR3) : value(value), outputForm(form) {}

    DTOClassSrun classType() const override { return nrfDTO; }
    NrfDTO* asNrfDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void format(std::string& out) const override;

    // Conversions saturate at the target type's range; NaN gives 0.
    int32_t getLongValue() const;
    int64_t getLongLongValue() const;
    float getFloatValue() const { return static_cast<float>(value); }
    double getDoubleValue() const { return value; }
    void setValue(int32_t v) { value = v; }
    void setValue(int64_t v) { value = static_cast<double>(v); }
    void setValue(float v) { value = v; }
    void setValue(double v) { value = v; }

    double value = 0.0;
    Form outputForm = NR1;
};

// A number as the parser reads it (decimal with optional exponent, or #H/#Q/#B).
class NumericDTO : public NrfDTO {
public:
    using NrfDTO::NrfDTO;
    DTOClassSrun classType() const override { return numericDTO; }
    NumericDTO* asNumericDTO() override { return this; }
    // Parses the text; false (and the object unchanged) when it is not a number.
    using TextFormDTO::parse;
    bool parse(const std::string& text);
};

// A number written in another radix (16: "#H1F"); responses only.
class NonDecimalDTO : public NrfDTO {
public:
    NonDecimalDTO(int radix, uint32_t value) : NrfDTO(value, NR1), radix(radix), bits(value) {}
    DTOClassSrun classType() const override { return nonDecimalDTO; }
    NonDecimalDTO* asNonDecimalDTO() override { return this; }
    void format(std::string& out) const override;

    int radix;        // 2, 8 or 16
    uint32_t bits;
};

// A string. Capacity bounds the text unless growable.
class StringBufDTO : public TextFormDTO {
public:
    explicit StringBufDTO(int32_t capacity = 256, bool growable = false)
        : capacity(capacity), growable(growable)
    {
    }
    StringBufDTO(const char* text, int32_t length);

    DTOClassSrun classType() const override { return stringDTO; }
    StringBufDTO* asStringBufDTO() override { return this; }
    void format(std::string& out) const override;   // quoted, inner quotes doubled

    // Copies length bytes (cut to the capacity unless growable).
    void setValue(const char* text, int32_t length, int copy = 1, int spare = 0);
    const char* getValue() const { return text.c_str(); }
    int32_t length() const { return static_cast<int32_t>(text.size()); }

    int32_t capacity;
    bool growable;

private:
    std::string text;
};

// Arbitrary bytes ("#<n><length><bytes>").
class BlockDTO : public TextFormDTO {
public:
    explicit BlockDTO(const char* data = nullptr, int32_t capacity = 8192, int spare1 = 0, int spare2 = 0);

    DTOClassSrun classType() const override { return blockDTO; }
    BlockDTO* asBlockDTO() override { return this; }
    void format(std::string& out) const override;

    // Copies length bytes (the capacity grows as needed).
    void setValue(const char* bytes, int32_t length, int copy = 1, int spare = 1);
    const char* getValue() const { return bytes.data(); }
    int32_t length() const { return static_cast<int32_t>(bytes.size()); }

    int32_t capacity;

private:
    std::string bytes;
};

// Response text written as it stands, without quotes (an identification).
class ArbAsciiDTO : public TextFormDTO {
public:
    explicit ArbAsciiDTO(const char* text) : text(text != nullptr ? text : "") {}
    DTOClassSrun classType() const override { return arbAsciiDTO; }
    ArbAsciiDTO* asArbAsciiDTO() override { return this; }
    void format(std::string& out) const override { out += text; }

private:
    std::string text;
};
