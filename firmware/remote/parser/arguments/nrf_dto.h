// Decimal numbers: the reader of numeric program data (sign, digits, point,
// exponent, then an optional unit), its conversions to the integer and floating
// types, and the three numeric response forms. The boolean, channel-list and
// measurement arguments read their numbers with it.
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"

// Response forms: 0 an integer, 1 fixed point with four decimals ("12.3400"),
// 2 engineering notation ("1.5000E+3").
enum NumericOutputTypesSrun : int32_t {
    IntegerOutputSrun = 0,
    FixedOutputSrun = 1,
    EngineeringOutputSrun = 2,
};

// The remote forms of not-a-number and the infinities; numbers read from a
// channel are limited to plus and minus the infinity.
constexpr double NANREPRESENTATION_SRUN = 9.91E37;
constexpr double INFREPRESENTATION_SRUN = 9.9E37;
constexpr double NINFREPRESENTATION_SRUN = -9.9E37;

// Longest text of one number, terminator included.
constexpr int NRF_TEXT_SIZE_SRUN = 360;

class NrfDTO : public DTO {
public:
    NrfDTO() = default;
    NrfDTO(double value, NumericOutputTypesSrun format);
    // A copy shares no unit: the original keeps its own.
    NrfDTO(const NrfDTO& other);
    NrfDTO& operator=(const NrfDTO&) = delete;
    ~NrfDTO() override;

    // Reads a number (the caller has skipped white space); with a unit object
    // given, a unit after it multiplies the value.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return nrfDTO; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void deleteDynamicSubDTOs() override;
    void selfCheck() const override;
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    // The response text of the value in the object's output form.
    void format(std::string& out) const override;
    NrfDTO* asNrfDTO() override { return this; }

    // Integers round half away from zero; values outside the type saturate at
    // its limits (the 8-bit forms keep the low 8 bits of the 32-bit result).
    virtual void getCharValue(signed char& out) const;
    virtual void getUcharValue(unsigned char& out) const;
    virtual void getIntValue(int32_t& out) const;
    virtual void getLongValue(int32_t& out) const;
    virtual void getLongLongValue(int64_t& out) const;
    virtual void getFloatValue(float& out) const;
    virtual void getDoubleValue(double& out) const;
    virtual void setCharValue(signed char v);
    virtual void setUcharValue(unsigned char v);
    virtual void setIntValue(int32_t v);
    virtual void setLongValue(int32_t v);
    virtual void setLongLongValue(int64_t v);
    virtual void setFloatValue(float v);
    virtual void setDoubleValue(double v);

    double fetchValue() const { return value; }
    void setSuffix(SuffixDTO* unit) { suffix = unit; }
    SuffixDTO* fetchSuffix() const { return suffix; }
    void setOutputFormat(NumericOutputTypesSrun format) { outputFormat = format; }
    NumericOutputTypesSrun queryOutputFormat() const { return outputFormat; }
    void init(double v, NumericOutputTypesSrun format);

    // The steps of reading: the text rewritten in place to its canonical form,
    // then converted into the value (limited to +/-9.9E37).
    void canonicalForm(char* text, ParseStatusSrun& status);
    void convert(char* text, ParseStatusSrun& status);
    signed char convertToChar() const;
    unsigned char convertToUchar() const;
    int32_t convertToInt() const;
    int32_t convertToLong() const;
    int64_t convertToLongLong() const;
    // The engineering form of a finite value; NaN and the infinities as their
    // remote constants. buffer holds at least 32 characters.
    void double2StdEng(double v, char* buffer) const;

protected:
    // The text of one value in a form; NaN and infinities as the constants.
    static void appendNumber(std::string& out, double v, NumericOutputTypesSrun format);
    // A check of the value's own class code and of an attached unit.
    void checkWithClass(DTOClassSrun expected) const;

private:
    void releaseSuffix();

    double value = 0.0;
    SuffixDTO* suffix = nullptr;
    NumericOutputTypesSrun outputFormat = IntegerOutputSrun;
};
