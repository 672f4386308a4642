// The argument kinds the command set uses until each gets its full reading
// rules: numbers, non-decimal numbers, strings, blocks, booleans and keywords.
// The stand-in command processor builds them from a unit's text; each writes its
// response as a copied text (so it is released as soon as it is queued).
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/arguments/non_decimal_dto.h"
#include "remote/parser/arguments/nrf_array_dto.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/arguments/numeric_dto.h"

class EnumListSrun;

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

// On or off ("1"/"0" out; ON, OFF or a number in).
class BoolDTO : public TextFormDTO {
public:
    explicit BoolDTO(bool value = false) : value(value) {}
    DTOClassSrun classType() const override { return boolDTO; }
    BoolDTO* asBoolDTO() override { return this; }
    void format(std::string& out) const override { out += value ? '1' : '0'; }

    bool value;
};

// A keyword out of a list. A "?" as a list keyword's last character stands for the
// digit 0. As an argument its value is the list keyword the input matched; as a
// response it writes its value's short form (the leading part before the first
// lower-case letter), so a value given in upper case goes out whole.
class EnumDTO : public TextFormDTO {
public:
    // A list of one keyword (responses), or a shared list (arguments; not owned).
    explicit EnumDTO(const char* keyword);
    explicit EnumDTO(const EnumListSrun* list);
    ~EnumDTO() override;

    DTOClassSrun classType() const override { return enumDTO; }
    EnumDTO* asEnumDTO() override { return this; }
    void format(std::string& out) const override;

    // Matches the keyword against the list (short or long form, any case); sets the
    // value and success, or error 224 and leaves the value.
    void setValue(const char* keyword, ParseStatusSrun& status);
    // The matched keyword's long form in upper case, "?" written as 0, cut to fit.
    void getLongValue(char* buffer, int32_t size) const;
    // Whether a keyword (short or long form, any case) names the matched one.
    bool isMatch(const char* keyword) const;
    const char* getValue() const { return value.c_str(); }

    // True when input names the list keyword def (short or long form, any case).
    static bool keywordMatches(const char* def, const char* input);

private:
    const EnumListSrun* list;
    EnumListSrun* ownList = nullptr;
    std::string value;   // the list keyword as written in the list, or the given value
};

