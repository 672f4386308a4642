// Units strategies: every keyword names one, and the semantic phase asks it to
// write the units texts of a token's expected header from the expected headers
// of its operands. Operand i is the token i places below the top of the operand
// stack: operand 0 is the right-hand operand, operand 1 the left-hand one.
// Strategies keep no state; one object serves many keywords.
#pragma once

class MathMeasTokenStackElem;
class MathMeasTokenStack;
class MathMeasStatus;

class MathMeasUnitsStrategy {
public:
    virtual ~MathMeasUnitsStrategy() = default;
    virtual void MathMeasGenerateImplicitDimensionUnits(MathMeasTokenStackElem* result, MathMeasTokenStack* operands,
                                                        MathMeasStatus* status) = 0;
    virtual void MathMeasGenerateExplicitDimensionUnits(MathMeasTokenStackElem* result, MathMeasTokenStack* operands,
                                                        MathMeasStatus* status) = 0;
    virtual void MathMeasGenerateUserViewImplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                MathMeasTokenStack* operands,
                                                                MathMeasStatus* status) = 0;
    virtual void MathMeasGenerateUserViewExplicitDimensionUnits(MathMeasTokenStackElem* result,
                                                                MathMeasTokenStack* operands,
                                                                MathMeasStatus* status) = 0;

    // a when the two texts are equal, else "?".
    static const char* sameStringOrUnknown(const char* a, const char* b);
};

#define MATHMEAS_UNITS_OPERATION(name) \
    void name(MathMeasTokenStackElem* result, MathMeasTokenStack* operands, MathMeasStatus* status) override

#define MATHMEAS_UNITS_IMPLICIT_OPERATIONS                          \
    MATHMEAS_UNITS_OPERATION(MathMeasGenerateImplicitDimensionUnits); \
    MATHMEAS_UNITS_OPERATION(MathMeasGenerateUserViewImplicitDimensionUnits)

#define MATHMEAS_UNITS_EXPLICIT_OPERATIONS                          \
    MATHMEAS_UNITS_OPERATION(MathMeasGenerateExplicitDimensionUnits); \
    MATHMEAS_UNITS_OPERATION(MathMeasGenerateUserViewExplicitDimensionUnits)

// Copies operand 0's units.
class MathMeasSimpleUnitsStrategy : public MathMeasUnitsStrategy {
public:
    MATHMEAS_UNITS_IMPLICIT_OPERATIONS;
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
};

class MathMeas_UnknownVert_UnitsStrategy : public MathMeasSimpleUnitsStrategy {
public:
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
};

class MathMeas_Intg_UnitsStrategy : public MathMeasSimpleUnitsStrategy {
public:
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
    // out: at least 20 bytes.
    void perform_Intg_UnitsRules(const char* vert, const char* horz, char* out);
};

class MathMeas_Diff_UnitsStrategy : public MathMeasSimpleUnitsStrategy {
public:
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
    void perform_Diff_UnitsRules(const char* vert, const char* horz, char* out);
};

class MathMeas_AllSpectralHorz_UnitsStrategy : public MathMeasSimpleUnitsStrategy {
public:
    MATHMEAS_UNITS_IMPLICIT_OPERATIONS;
    void perform_AllSpectralHorz_UnitsRules(const char* horz, char* out);
};

// The rules read the spectral setting of the math being compiled, working value.
class MathMeas_SpectralMag_UnitsStrategy : public MathMeas_AllSpectralHorz_UnitsStrategy {
public:
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
    // units: in and out, at least 20 bytes.
    void perform_SpectralMag_UnitsRules(char* units);
};

class MathMeas_SpectralPhase_UnitsStrategy : public MathMeas_AllSpectralHorz_UnitsStrategy {
public:
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
    void perform_SpectralPhase_UnitsRules(char* units);
};

// Sums, differences, comparisons and ">?"/"<?": both operands in the same units.
class MathMeasPlusMinusUnitsStrategy : public MathMeasUnitsStrategy {
public:
    MATHMEAS_UNITS_IMPLICIT_OPERATIONS;
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
};

class MathMeasLogicalUnitsStrategy : public MathMeasPlusMinusUnitsStrategy {};

class MathMeasMinMaxOperatorUnitsStrategy : public MathMeasPlusMinusUnitsStrategy {};

class MathMeasMultUnitsStrategy : public MathMeasUnitsStrategy {
public:
    MATHMEAS_UNITS_IMPLICIT_OPERATIONS;
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
    void mathmeasBuildUnitsString(const char* right, const char* left, char* out);
};

class MathMeasDivUnitsStrategy : public MathMeasUnitsStrategy {
public:
    MATHMEAS_UNITS_IMPLICIT_OPERATIONS;
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
    void mathmeasBuildUnitsString(const char* right, const char* left, char* out);
};

// The target (the result) takes the units of the expression, operand 1.
class MathMeasAssignmentUnitsStrategy : public MathMeasUnitsStrategy {
public:
    MATHMEAS_UNITS_IMPLICIT_OPERATIONS;
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
};

class MathMeas_DoNothing_UnitsStrategy : public MathMeasUnitsStrategy {
public:
    MATHMEAS_UNITS_IMPLICIT_OPERATIONS;
    MATHMEAS_UNITS_EXPLICIT_OPERATIONS;
};

// Measurements: a scalar result of a waveform source. Only the user-view
// implicit operation writes, the result's scalar units.
#define MATHMEAS_MEASUREMENT_UNITS_STRATEGY(name)                   \
    class name : public MathMeasUnitsStrategy {                      \
    public:                                                          \
        MATHMEAS_UNITS_IMPLICIT_OPERATIONS;                          \
        MATHMEAS_UNITS_EXPLICIT_OPERATIONS;                          \
    }

MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseHorz_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseVert_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseVertTimesHorz_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseHz_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UsePercent_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseHits_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseWfms_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseEmpty_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UsedB_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UsedBm_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseJoule_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseWatts_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_UseDegrees_Meas_UnitsStrategy);
MATHMEAS_MEASUREMENT_UNITS_STRATEGY(MathMeas_Delay_Meas_UnitsStrategy);

#undef MATHMEAS_MEASUREMENT_UNITS_STRATEGY
#undef MATHMEAS_UNITS_EXPLICIT_OPERATIONS
#undef MATHMEAS_UNITS_IMPLICIT_OPERATIONS
#undef MATHMEAS_UNITS_OPERATION
