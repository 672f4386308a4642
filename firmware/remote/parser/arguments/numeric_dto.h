// A decimal number or one of the numeric keywords MIN, MAX, DEF, UP, DOWN, NAN,
// INF and NINF; a non-decimal number ("#H1F") is read as a 32-bit integer.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/nrf_dto.h"

enum NumericTypesSrun : int32_t {
    MinNumericSrun = 0,
    MaxNumericSrun = 1,
    DefNumericSrun = 2,
    UpNumericSrun = 3,
    DownNumericSrun = 4,
    NanNumericSrun = 5,
    InfNumericSrun = 6,
    NinfNumericSrun = 7,
    RealNumericSrun = 8,   // an ordinary number
};

class NumericDTO : public NrfDTO {
public:
    NumericDTO();   // engineering form, not a number
    NumericDTO(double value, NumericOutputTypesSrun format);

    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return numericDTO; }
    NumericDTO* asNumericDTO() override { return this; }
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    // MIN, MAX, DEF, UP and DOWN write their keyword: a query echoes its
    // arguments after the response header.
    void format(std::string& out) const override;

    // NAN, INF and NINF also take their fixed values.
    void setNumericType(NumericTypesSrun type);
    void init(NumericTypesSrun type) { setNumericType(type); }
    NumericTypesSrun getNumericType() const { return numericType; }
    bool isNumericType(NumericTypesSrun type) const { return numericType == type; }
    bool isMinSrun() const { return numericType == MinNumericSrun; }
    bool isMaxSrun() const { return numericType == MaxNumericSrun; }
    bool isDef() const { return numericType == DefNumericSrun; }
    bool isUp() const { return numericType == UpNumericSrun; }
    bool isDown() const { return numericType == DownNumericSrun; }
    bool isNan() const { return numericType == NanNumericSrun; }
    bool isInf() const { return numericType == InfNumericSrun; }
    bool isNinf() const { return numericType == NinfNumericSrun; }
    bool isReal() const { return numericType == RealNumericSrun; }

    // Only an ordinary number has a value to give.
    void getIntValue(int32_t& out) const override;
    void getLongValue(int32_t& out) const override;
    void getLongLongValue(int64_t& out) const override;
    void getFloatValue(float& out) const override;
    void getDoubleValue(double& out) const override;
    // These make the object an ordinary number.
    void setIntValue(int32_t v) override;
    void setLongValue(int32_t v) override;
    void setLongLongValue(int64_t v) override;
    void setFloatValue(float v) override;
    void setDoubleValue(double v) override;

private:
    NumericTypesSrun numericType = NanNumericSrun;
};
