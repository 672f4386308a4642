/*
 * Gives callers typed access to calibration constants by name. A get goes through fetch, which
 * asks cc_atString for a raw 32-bit cell and its type and hands the bits over when the type
 * matches. A set goes through store, which checks the type by id and leaves the writing to
 * cc_atStringPut. Blocks follow the same two routes as whole runs of bytes. Beside this stands a
 * constant table of factory values and limits that cc_triggerLimits searches by name; the code
 * here keeps no changeable state of its own.
 */
#include "diagnostics/cal_const_store.h"

#include <cstring>

#include "diagnostics/cal_bank_store.h"
#include "diagnostics/cal_const_ids.h"
#include "shellSym.h"

namespace {

// Factory value and limits of a constant, where its calibration gives its own.
struct CalConstDef {
    // Compared exactly, case included. A name should stand in the table once, because the search
    // stops at its first match.
    const char* name;
    CalConstType type;
    // A double holds 16-bit, 32-bit and float values exactly, so one row shape serves the four
    // scalar types. Fractions in the float rows carry the f suffix: 0.1f is kept as about
    // 0.1000000015, the value a float variable really has, and converts back without a change.
    double factory;
    // Limits are absolute values, not distances from the factory value: a gain of 0.036 with 90
    // percent either way is entered as 0.0036 and 0.0684.
    double minimum;
    double maximum;
};

// The full signed 32-bit range, for constants without a narrower limit. Both ends are exact in a
// double; a float would round 2147483647 up to 2147483648.
constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;

// These helpers tie the type code to the row, so that an entry cannot omit it. They convert
// nothing and do not check that the factory value lies within the limits.
constexpr CalConstDef uword(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_UWORD, factory, minimum, maximum};
}
constexpr CalConstDef word(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_WORD, factory, minimum, maximum};
}
constexpr CalConstDef longCon(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_LONG, factory, minimum, maximum};
}
constexpr CalConstDef floatCon(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_FLOAT, factory, minimum, maximum};
}

// Status words 1 (not calibrated) to 3, DAC trims mid-range of 12 bits, skews
// within 2 ns, dates as seconds; the trigger's timers, skews, comparator gains
// and offsets as their calibration starts them.
const CalConstDef kRows[] = {
    uword("CC_ACQ_A2D1_HFTRIM_4WAY", 2048, 0, 4095),
    uword("CC_CVRCALSTAT", 1, 1, 3),
    uword("CC_FREQCALSTAT", 1, 1, 3),
    uword("CC_PULSECALSTAT", 1, 1, 3),
    word("CC_VERT_HFCAL_TEMP", 28, -50, 100),
    floatCon("CC_CVR_100mVFULLSCALE", 0.1f, 0.09615385f, 0.104f),
    floatCon("CC_TRIGabsDataDelaySkew", 3.2e-9f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer1rampFast", 2.44e-6f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer1CountOffsetFast", 43, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer1tFlopFast", 1.8e-10f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer1rampSlow", 1.3662e-4f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer1CountOffsetSlow", 4, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer1tFlopSlow", 4.6e-10f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer1PnpLatency", 9.3e-8f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer2rampFast", 2.401e-6f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer2CountOffsetFast", 38, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer2tFlopFast", 3.8e-10f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer2rampSlow", 1.37e-4f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer2CountOffsetSlow", 6, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer2tFlopSlow", 6e-10f, -1e12f, 1e12f),
    floatCon("CC_TRIGtimer2PnpLatency", 1.1e-7f, -1e12f, 1e12f),
    floatCon("CC_TRIGextlClockToDataDelay", 3.2e-9f, -1e12f, 1e12f),
    floatCon("CC_TRIGabsRuntSkew", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGabsMainEdgeSkew", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGabsGlitchFilterSkew", 0, -1e12f, 1e12f),
    floatCon("CC_ACQSKEW_CH1", 0, -2e-9f, 2e-9f),
    floatCon("CC_ACQSKEW_CH2", 0, -2e-9f, 2e-9f),
    floatCon("CC_ACQSKEW_CH3", 0, -2e-9f, 2e-9f),
    floatCon("CC_ACQSKEW_CH4", 0, -2e-9f, 2e-9f),
    floatCon("CC_TRIGalpha1dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGalpha2dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGbeta1dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGbeta2dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGgamma3dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGgamma4dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGdelta3dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGdelta4dcGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGtrigLineGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGtrigAuxGain", 0.036f, 0.0036f, 0.0684f),
    floatCon("CC_TRIGtrigLineOffset", 0, -1, 1),
    floatCon("CC_TRIGtrigAuxOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha1dcOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha2dcOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta1dcOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta2dcOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma3dcOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma4dcOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta3dcOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta4dcOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha1acOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha2acOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta1acOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta2acOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma3acOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma4acOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta3acOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta4acOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha1negOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha2negOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta1negOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta2negOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma3negOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma4negOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta3negOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta4negOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha1hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha2hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta1hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta2hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma3hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma4hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta3hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta4hfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha1lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGalpha2lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta1lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGbeta2lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma3lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGgamma4lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta3lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGdelta4lfRejOffset", 0, -1, 1),
    floatCon("CC_TRIGhystAlphaCurOffset", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystBetaCurOffset", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystGammaCurOffset", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystDeltaCurOffset", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystAlphaGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystAlphaOffset", 2250.5f / 4095.0f, -1e12f, 1e12f),
    floatCon("CC_TRIGhystAlphaLevGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystAlphaRefDac", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystBetaGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystBetaOffset", 2250.5f / 4095.0f, -1e12f, 1e12f),
    floatCon("CC_TRIGhystBetaLevGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystBetaRefDac", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystGammaGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystGammaOffset", 2250.5f / 4095.0f, -1e12f, 1e12f),
    floatCon("CC_TRIGhystGammaLevGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystGammaRefDac", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystDeltaGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystDeltaOffset", 2250.5f / 4095.0f, -1e12f, 1e12f),
    floatCon("CC_TRIGhystDeltaLevGain", 0, -1e12f, 1e12f),
    floatCon("CC_TRIGhystDeltaRefDac", 0, -1e12f, 1e12f),
    uword("CC_ACQILV_1WAY_ATOD1A", 2048, 0, 4095),
    uword("CC_ACQADG_1WAY_ATOD1A", 3072, 0, 4095),
    uword("CC_ACQADB_1WAY_ATOD1A", 2048, 0, 4095),
    longCon("CC_VERT_VP100MVDAC_CH1", 151126016, 134152192, 168099840),
    floatCon("CC_VERT_ATTENGAIN_100X_CH1", 0.01f, 0.009433962f, 0.0106f),
    uword("CC_SPCSTAT", 1, 1, 3),
    word("CC_SPCTEMP", 20, -50, 150),
    longCon("CC_SPCDATE", 0, kLongMin, kLongMax),
    floatCon("CC_ACQTI_MAIN_ET_TC", 0.2f, 0.001f, 1),
    uword("CC_SERVICEBANK2CALSTAT", 1, 1, 3),
    longCon("CC_FACTORYCALDATE", 0, kLongMin, kLongMax),
};

// A typed get: 1 when the name is a constant of that type.
template <typename T>
int fetch(const char* name, CalConstType type, T* out)
{
    // Starts as CC_TYPE_NONE, which matches no getter's type, so a look-up that leaves it alone
    // ends in the refusal below.
    int32_t actual = 0;
    const uint32_t cell = cc_atString(name, &actual);
    // Tested after the look-up, so a null output still goes through cc_atString first. On refusal
    // the output is not written.
    if (actual != type || out == nullptr)
        return 0;
    // 16-bit constants arrive in the upper half of the cell: 2048 comes as 0x08000000, and the
    // shift by 16 gives 0x0800. Taking the low half would yield 0.
    if constexpr (sizeof(T) == 2) {
        const auto half = static_cast<uint16_t>(cell >> 16);
        // Copying the bits serves signed and unsigned alike: 0xFFCE becomes -50 in an int16_t and
        // 65486 in a uint16_t.
        std::memcpy(out, &half, 2);
    } else {
        // The cell holds the bits of the float or long, not a number to convert; assigning it to a
        // float would turn 0x3F800000 into 1065353216 instead of 1.0.
        std::memcpy(out, &cell, 4);
    }
    return 1;
}

// T has to be as wide as the constant's type, since cc_atStringPut receives a bare pointer and
// cannot tell what it points to.
template <typename T>
int store(const char* name, CalConstType type, T value)
{
    const int32_t id = cc_idForString(name);
    // An unknown name has id -1 and passes this test on purpose: cc_atStringPut then deals with
    // it, and its answer becomes the result.
    if (id >= 0 && cc_type(id) != type)
        return 0;   // another type: nothing stored
    // An answer other than 1 becomes 0, so a clipped value and an unknown name look the same to
    // the caller.
    return cc_atStringPut(name, &value) == 1 ? 1 : 0;
}

}  // namespace

// Searches the table from the top. The three outputs are written together on a match and must not
// be null then; without a match they keep their old contents. False means that the table has no
// row for the name, not that the constant does not exist.
bool cc_triggerLimits(const char* name, double* factory, double* minimum, double* maximum)
{
    if (name == nullptr)
        return false;
    for (const CalConstDef& c : kRows)
        if (std::strcmp(c.name, name) == 0) {
            *factory = c.factory;
            *minimum = c.minimum;
            *maximum = c.maximum;
            return true;
        }
    return false;
}

// The pointer's type selects T in fetch, so the width copied follows from the signature. The type
// code beside it has to name the same width.
int cc_getFloat(const char* name, float* value) { return fetch(name, CC_TYPE_FLOAT, value); }
int cc_getLong(const char* name, int32_t* value) { return fetch(name, CC_TYPE_LONG, value); }
int cc_getUWord(const char* name, uint16_t* value) { return fetch(name, CC_TYPE_UWORD, value); }
int cc_getWord(const char* name, int16_t* value) { return fetch(name, CC_TYPE_WORD, value); }
// The value is passed on by address from store's own parameter, so it is valid just for the
// duration of the call.
int cc_setFloat(const char* name, float value) { return store(name, CC_TYPE_FLOAT, value); }
int cc_setLong(const char* name, int32_t value) { return store(name, CC_TYPE_LONG, value); }
int cc_setUWord(const char* name, uint16_t value) { return store(name, CC_TYPE_UWORD, value); }
int cc_setWord(const char* name, int16_t value) { return store(name, CC_TYPE_WORD, value); }

// The destination must have room for cc_getSizeByString(name) bytes; no length is passed that
// could be checked.
int cc_getBlock(const char* name, void* destination)
{
    int32_t type = 0;
    // Called for the type; the returned cell is dropped, as a block does not fit in it.
    cc_atString(name, &type);
    if (type != CC_TYPE_BLOCK || destination == nullptr)
        return 0;
    const int32_t id = cc_idForString(name);
    // Reached with a known block name, so the id is valid and address and length belong to the
    // same constant.
    std::memcpy(destination, cc_blockAddress(id), static_cast<size_t>(cc_getSize(id)));
    return 1;
}

// Refuses constants of another type before the bytes are touched. An unknown name goes on to
// cc_atStringPut, as in store.
int cc_setBlock(const char* name, const void* source)
{
    const int32_t id = cc_idForString(name);
    if (id >= 0 && cc_type(id) != CC_TYPE_BLOCK)
        return 0;
    // The null test stands first, so cc_atStringPut is not called without a source.
    return source != nullptr && cc_atStringPut(name, source) == 1 ? 1 : 0;
}

// The negative id is caught here because cc_type would log it as out of range; asking for an
// unknown name is a normal question.
int32_t cc_typeByString(const char* name)
{
    const int32_t id = cc_idForString(name);
    return id < 0 ? CC_TYPE_NONE : cc_type(id);
}

// Answers 0 for an unknown name without the "bad type" message that cc_getSize logs.
int cc_getSizeByString(const char* name)
{
    const int32_t id = cc_idForString(name);
    return id < 0 ? 0 : cc_getSize(id);
}

// The entries are found by name and cast to a fixed shape, so renaming a function or changing its
// parameters breaks callers that the compiler does not see.
SHELL_FUNC(cc_getFloat);
SHELL_FUNC(cc_getLong);
SHELL_FUNC(cc_getUWord);
SHELL_FUNC(cc_getWord);
SHELL_FUNC(cc_setFloat);
SHELL_FUNC(cc_setLong);
SHELL_FUNC(cc_setUWord);
SHELL_FUNC(cc_setWord);
SHELL_FUNC(cc_getBlock);
SHELL_FUNC(cc_setBlock);
SHELL_FUNC(cc_getSizeByString);
SHELL_FUNC(cc_toFactory);
