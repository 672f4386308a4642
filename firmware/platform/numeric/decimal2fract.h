// Approximates a decimal number by a fraction with continued fractions.
#pragma once
#include <cstdint>

class Decimal2Fract {
public:
    struct Fraction {
        int32_t num;
        int32_t den;
    };

    Decimal2Fract();
    Decimal2Fract(double maxTerm, double tolerance);

    void reset();
    void reset(double maxTerm, double tolerance);
    Fraction convert(double x);
    Fraction getFraction(int32_t* numerator, int32_t* denominator) const;

private:
    void continuedFraction(double p0, double q0, double p1, double q1, double n, double d);

    double value;
    double maxTerm;
    double tolerance;
    double error;
    double term;
    double num;
    double den;
    Fraction fraction;
    double fractionNum;   // numerator before truncation to int
};
