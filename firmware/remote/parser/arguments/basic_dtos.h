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
#include "remote/parser/arguments/non_decimal_dto.h"
#include "remote/parser/arguments/nrf_array_dto.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/arguments/numeric_dto.h"
#include "remote/parser/arguments/string_dto.h"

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
