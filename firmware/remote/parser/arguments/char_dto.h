// Character program data: a word such as a label or a name, a letter first,
// then letters, digits and "_", at most 12 characters, kept in upper case.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/dto_base.h"

constexpr int MAXCHARDTOSIZE_SRUN = 12;

class CharDTO : public DTO {
public:
    CharDTO() = default;
    explicit CharDTO(const char* text) { setValue(text); }

    // Failure 104 when no letter starts the data; error 144 past 12 characters.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return charDTO; }
    CharDTO* asCharDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override {}
    // Lends the text to the driver: the object stays busy until it is written.
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

    // Copies the first 12 characters (the length is left as it was).
    void setValue(const char* text);
    const char* value() const { return text; }

private:
    int32_t length = 0;
    char text[MAXCHARDTOSIZE_SRUN + 1] = {};
};
