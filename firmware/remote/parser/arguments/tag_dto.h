// A response tag naming the instrument and the command a response belongs to:
// numeric ("0:7") or the quoted instrument name and query header.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/header_srun.h"

extern const char* const defaultInstNameSrun;   // "MAIN"

class TagDTO : public DTO {
public:
    TagDTO(int32_t tagNumber, BoolSrun numeric, const HeaderSrun& header);

    // Output only.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return tagDTO; }
    TagDTO* asTagDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override {}
    // Writes a copy; the object is free again at once.
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

    const char* fetchInstrumentName() const { return instrumentName; }
    void setInstrumentName(const char* name);
    int32_t fetchInstrumentNumber() const { return instrumentNumber; }
    void setInstrumentNumber(int32_t n) { instrumentNumber = n; }
    BoolSrun fetchFormatState() const { return numericFormat; }
    void setFormatState(BoolSrun numeric) { numericFormat = numeric; }

private:
    int32_t instrumentNumber = 0;
    int32_t tagNumber;
    const char* instrumentName;
    HeaderSrun header;
    BoolSrun numericFormat;
};
