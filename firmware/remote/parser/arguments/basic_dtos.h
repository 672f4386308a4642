// The argument kinds the command set uses until each gets its full reading
// rules: numbers and non-decimal numbers.
// The stand-in command processor builds them from a unit's text; each writes its
// response as a copied text (so it is released as soon as it is queued).
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"
// The kinds that have their own files, for the users of this header.
#include "remote/parser/arguments/arb_ascii_dto.h"
#include "remote/parser/arguments/block_dto.h"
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

