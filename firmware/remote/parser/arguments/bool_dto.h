// Boolean program data: ON, OFF or a number (non-zero is on), answered "1" or
// "0"; the once form also takes ONCE, for settings armed for one occurrence.
#pragma once
#include "remote/parser/arguments/dto_base.h"

class BoolDTO : public DTO {
public:
    explicit BoolDTO(BoolSrun value) : boolValue(value) {}

    // A number (rounded: 0.5 is on) or a word; failure 104 when neither.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return boolDTO; }
    BoolDTO* asBoolDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    // One character, written as a copy.
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    void format(std::string& out) const override;

    virtual void setValue(BoolSrun value) { boolValue = value; }
    // The word read in place of a number: ON or OFF, else error 140.
    virtual void checkStringForm(const char* word, ParseStatusSrun& status);

    BoolSrun value() const { return boolValue; }
    virtual bool isTrue() const { return boolValue == TrueSrun; }
    virtual bool isFalse() const { return boolValue == FalseSrun; }

protected:
    BoolSrun boolValue;
};

class BoolOnceDTO : public BoolDTO {
public:
    BoolOnceDTO(BoolSrun once, BoolSrun value) : BoolDTO(value), onceFlag(once) {}

    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return boolOnceDTO; }
    BoolOnceDTO* asBoolOnceDTO() override { return this; }
    void generateHelpString(HelpBufferSrun& help) override;
    // "ONCE" (constant storage, lent) or "1"/"0".
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    void format(std::string& out) const override;

    // Clears the once flag.
    void setValue(BoolSrun value) override;
    void checkStringForm(const char* word, ParseStatusSrun& status) override;

    void setOnce(BoolSrun once) { onceFlag = once; }
    bool isOnce() const { return onceFlag == TrueSrun; }
    bool isTrue() const override { return !isOnce() && boolValue == TrueSrun; }
    bool isFalse() const override { return !isOnce() && boolValue == FalseSrun; }

private:
    BoolSrun onceFlag;
};
