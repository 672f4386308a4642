// A non-decimal number: "#H" hexadecimal, "#Q" octal or "#B" binary digits,
// kept as an unsigned 32-bit value (bits shifted out at the top are lost).
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"

class NonDecimalDTO : public DTO {
public:
    NonDecimalDTO(uint32_t base, uint32_t value) : base(base), value(value) {}

    // No unit object may be given.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return nonDecimalDTO; }
    NonDecimalDTO* asNonDecimalDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override {}
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    // "#", the base letter, the digits; binary is filled to 16 digits.
    void format(std::string& out) const override;

    void reset()
    {
        base = 0;
        value = 0;
    }
    void getBase(uint32_t& out) const { out = base; }
    void getValue(uint32_t& out) const { out = value; }

private:
    uint32_t base;
    uint32_t value;
};
