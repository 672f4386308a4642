#include "diagnostics/cal_const_store.h"

#include "diagnostics/cal_ti_consts.h"

#include <array>
#include <cstring>
#include <ctime>
#include <type_traits>

#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

constexpr int32_t kProbeSlotBytes = 236;
constexpr int32_t kProbeCatalogBytes = 256;

// Block bytes, each constant its own buffer.
std::array<uint8_t, kProbeCatalogBytes> probeCatalog{};
std::array<uint8_t, kProbeSlotBytes> probeSlot0{};

// One constant: scalars keep factory value and limits as doubles, which hold
// every 16-bit, 32-bit and float value exactly; blocks their bytes and length.
struct CalConstDef {
    const char* name;
    CalConstType type;
    double factory;
    double minimum;
    double maximum;
    uint8_t* blockData;
    int32_t blockLength;
};

constexpr double kLongMin = -2147483648.0;
constexpr double kLongMax = 2147483647.0;

constexpr CalConstDef uword(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_UWORD, factory, minimum, maximum, nullptr, 0};
}
constexpr CalConstDef word(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_WORD, factory, minimum, maximum, nullptr, 0};
}
constexpr CalConstDef longCon(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_LONG, factory, minimum, maximum, nullptr, 0};
}
constexpr CalConstDef floatCon(const char* name, double factory, double minimum, double maximum)
{
    return {name, CC_TYPE_FLOAT, factory, minimum, maximum, nullptr, 0};
}
template <size_t N>
constexpr CalConstDef block(const char* name, std::array<uint8_t, N>& bytes)
{
    return {name, CC_TYPE_BLOCK, 0, 0, 0, bytes.data(), static_cast<int32_t>(N)};
}

// The constants known so far, with the factory values and limits of the
// calibrations that own them: status words 1 (not calibrated) to 3, DAC trims
// mid-range of 12 bits, skews within 2 ns, dates as seconds.
const CalConstDef kConstants[] = {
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
    block("CC_PROBECATALOG", probeCatalog),
    block("CC_PROBESLOT0", probeSlot0),
    floatCon("CC_ACQTI_MAIN_ET_TC", 0.2f, 0.001f, 1),
    uword("CC_SERVICEBANK2CALSTAT", 1, 1, 3),
    longCon("CC_FACTORYCALDATE", 0, kLongMin, kLongMax),
};
constexpr size_t kCount = sizeof kConstants / sizeof kConstants[0];

union CalConstValue {
    uint16_t uword;
    int16_t word;
    int32_t longValue;
    float floatValue;
};

// Scalar values by table position.
CalConstValue values[kCount];

void setFactory(size_t index)
{
    const CalConstDef& c = kConstants[index];
    CalConstValue& v = values[index];
    switch (c.type) {
    case CC_TYPE_UWORD: v.uword = static_cast<uint16_t>(c.factory); break;
    case CC_TYPE_WORD: v.word = static_cast<int16_t>(c.factory); break;
    case CC_TYPE_LONG: v.longValue = static_cast<int32_t>(c.factory); break;
    case CC_TYPE_FLOAT: v.floatValue = static_cast<float>(c.factory); break;
    case CC_TYPE_BLOCK: std::memset(c.blockData, 0, static_cast<size_t>(c.blockLength)); break;
    case CC_TYPE_NONE: break;
    }
}

// The values start at the factory values, as after a cold start.
const bool factoryLoaded = [] {
    for (size_t i = 0; i < kCount; ++i)
        setFactory(i);
    return true;
}();

// Position of the named constant, or -1.
int lookUp(const char* name)
{
    if (name == nullptr)
        return -1;
    for (size_t i = 0; i < kCount; ++i)
        if (std::strcmp(kConstants[i].name, name) == 0)
            return static_cast<int>(i);
    return -1;
}

// Calibration-constant ids of the float constants reached by id.
struct CalConstId {
    int32_t id;
    const char* name;
};

const CalConstId kIds[] = {
    {107, "CC_TRIGalpha1dcGain"},
    {108, "CC_TRIGalpha2dcGain"},
    {109, "CC_TRIGbeta1dcGain"},
    {110, "CC_TRIGbeta2dcGain"},
    {111, "CC_TRIGgamma3dcGain"},
    {112, "CC_TRIGgamma4dcGain"},
    {113, "CC_TRIGdelta3dcGain"},
    {114, "CC_TRIGdelta4dcGain"},
    {115, "CC_TRIGtrigLineGain"},
    {116, "CC_TRIGtrigLineOffset"},
    {119, "CC_TRIGalpha1dcOffset"},
    {120, "CC_TRIGalpha2dcOffset"},
    {121, "CC_TRIGbeta1dcOffset"},
    {122, "CC_TRIGbeta2dcOffset"},
    {123, "CC_TRIGgamma3dcOffset"},
    {124, "CC_TRIGgamma4dcOffset"},
    {125, "CC_TRIGdelta3dcOffset"},
    {126, "CC_TRIGdelta4dcOffset"},
    {127, "CC_TRIGalpha1acOffset"},
    {128, "CC_TRIGalpha2acOffset"},
    {129, "CC_TRIGbeta1acOffset"},
    {130, "CC_TRIGbeta2acOffset"},
    {131, "CC_TRIGgamma3acOffset"},
    {132, "CC_TRIGgamma4acOffset"},
    {133, "CC_TRIGdelta3acOffset"},
    {134, "CC_TRIGdelta4acOffset"},
    {135, "CC_TRIGalpha1negOffset"},
    {136, "CC_TRIGalpha2negOffset"},
    {137, "CC_TRIGbeta1negOffset"},
    {138, "CC_TRIGbeta2negOffset"},
    {139, "CC_TRIGgamma3negOffset"},
    {140, "CC_TRIGgamma4negOffset"},
    {141, "CC_TRIGdelta3negOffset"},
    {142, "CC_TRIGdelta4negOffset"},
    {143, "CC_TRIGalpha1hfRejOffset"},
    {144, "CC_TRIGalpha2hfRejOffset"},
    {145, "CC_TRIGbeta1hfRejOffset"},
    {146, "CC_TRIGbeta2hfRejOffset"},
    {147, "CC_TRIGgamma3hfRejOffset"},
    {148, "CC_TRIGgamma4hfRejOffset"},
    {149, "CC_TRIGdelta3hfRejOffset"},
    {150, "CC_TRIGdelta4hfRejOffset"},
    {151, "CC_TRIGalpha1lfRejOffset"},
    {152, "CC_TRIGalpha2lfRejOffset"},
    {153, "CC_TRIGbeta1lfRejOffset"},
    {154, "CC_TRIGbeta2lfRejOffset"},
    {155, "CC_TRIGgamma3lfRejOffset"},
    {156, "CC_TRIGgamma4lfRejOffset"},
    {157, "CC_TRIGdelta3lfRejOffset"},
    {158, "CC_TRIGdelta4lfRejOffset"},
    {159, "CC_TRIGhystAlphaGain"},
    {160, "CC_TRIGhystBetaGain"},
    {161, "CC_TRIGhystGammaGain"},
    {162, "CC_TRIGhystDeltaGain"},
    {163, "CC_TRIGhystAlphaOffset"},
    {164, "CC_TRIGhystBetaOffset"},
    {165, "CC_TRIGhystGammaOffset"},
    {166, "CC_TRIGhystDeltaOffset"},
    {167, "CC_TRIGhystAlphaLevGain"},
    {168, "CC_TRIGhystBetaLevGain"},
    {169, "CC_TRIGhystGammaLevGain"},
    {170, "CC_TRIGhystDeltaLevGain"},
    {171, "CC_TRIGhystAlphaRefDac"},
    {172, "CC_TRIGhystBetaRefDac"},
    {173, "CC_TRIGhystGammaRefDac"},
    {174, "CC_TRIGhystDeltaRefDac"},
    {175, "CC_TRIGhystAlphaCurOffset"},
    {176, "CC_TRIGhystBetaCurOffset"},
    {177, "CC_TRIGhystGammaCurOffset"},
    {178, "CC_TRIGhystDeltaCurOffset"},
    {1060, "CC_TRIGtrigAuxGain"},
    {1061, "CC_TRIGtrigAuxOffset"},
};

// The name of the float constant with that id; asserts that there is one.
const char* floatNameOf(int32_t id)
{
    for (const CalConstId& c : kIds)
        if (c.id == id) {
            SYS_ASSERT(lookUp(c.name) >= 0 && kConstants[lookUp(c.name)].type == CC_TYPE_FLOAT);
            return c.name;
        }
    SYS_ASSERT(!"no float calibration constant with that id");
    return nullptr;
}

// As lookUp, logging an unknown name. The name comes from a client: the message
// is printed before the caller's text can go away.
int find(const char* name, const char* who)
{
    int i = lookUp(name);
    if (i >= 0)
        return i;
    SYS_syncLogMsg("%s: no cal constant named %s\n", reinterpret_cast<_Vx_usr_arg_t>(who),
                   reinterpret_cast<_Vx_usr_arg_t>(name != nullptr ? name : "(null)"));
    return -1;
}

int findTyped(const char* name, CalConstType type, const char* who)
{
    int i = find(name, who);
    return i >= 0 && kConstants[i].type == type ? i : -1;
}

// The value within the constant's limits; false when it had to be clipped.
template <typename T>
bool clip(const CalConstDef& c, T* value)
{
    const T minimum = static_cast<T>(c.minimum);
    const T maximum = static_cast<T>(c.maximum);
    if (*value < minimum) {
        *value = minimum;
        return false;
    }
    if (*value > maximum) {
        *value = maximum;
        return false;
    }
    return true;   // a float NaN stays as it is
}

template <typename T>
int store(const char* name, CalConstType type, T value, T CalConstValue::*field)
{
    // The time-interpolator constants live in bank 5 (cal_ti_consts.h).
    const int32_t tiId = cc_tiIdByName(name);
    if (tiId >= 0)
        return cc_tiTypeOf(tiId) == type && cc_atIdPut(tiId, &value) == 1 ? 1 : 0;
    int i = findTyped(name, type, "cc_atStringPut");
    if (i < 0)
        return 0;
    const CalConstDef& c = kConstants[i];
    T stored = value;
    const bool inRange = clip(c, &stored);
    values[i].*field = stored;
    if (inRange)
        return 1;
    if constexpr (std::is_floating_point_v<T>)
        SYS_logMsg("cc_loadV: %s was %.6g; clipped\n", c.name, static_cast<double>(value));
    else
        SYS_logMsg("cc_loadV: %s was %d; clipped\n", reinterpret_cast<_Vx_usr_arg_t>(c.name),
                   static_cast<_Vx_usr_arg_t>(value));
    return 0;
}

template <typename T>
int fetch(const char* name, CalConstType type, T* out, T CalConstValue::*field)
{
    const int32_t tiId = cc_tiIdByName(name);
    if (tiId >= 0)
        return cc_tiTypeOf(tiId) == type && out != nullptr && cc_query(out, tiId) == 0 ? 1 : 0;
    int i = findTyped(name, type, "cc_atString");
    if (i < 0 || out == nullptr)
        return 0;
    *out = values[i].*field;
    return 1;
}

}  // namespace

int cc_getFloat(const char* name, float* value)
{
    return fetch(name, CC_TYPE_FLOAT, value, &CalConstValue::floatValue);
}

int cc_getLong(const char* name, int32_t* value)
{
    return fetch(name, CC_TYPE_LONG, value, &CalConstValue::longValue);
}

int cc_getUWord(const char* name, uint16_t* value)
{
    return fetch(name, CC_TYPE_UWORD, value, &CalConstValue::uword);
}

int cc_getWord(const char* name, int16_t* value)
{
    return fetch(name, CC_TYPE_WORD, value, &CalConstValue::word);
}

int cc_setFloat(const char* name, float value)
{
    return store(name, CC_TYPE_FLOAT, value, &CalConstValue::floatValue);
}

float cc_getFloatById(int32_t id)
{
    float value = 0.0f;
    const char* name = floatNameOf(id);
    if (name != nullptr)
        cc_getFloat(name, &value);
    return value;
}

bool cc_setFloatById(int32_t id, float value)
{
    const char* name = floatNameOf(id);
    return name != nullptr && cc_setFloat(name, value) == 1;
}

int cc_setLong(const char* name, int32_t value)
{
    return store(name, CC_TYPE_LONG, value, &CalConstValue::longValue);
}

int cc_setUWord(const char* name, uint16_t value)
{
    return store(name, CC_TYPE_UWORD, value, &CalConstValue::uword);
}

int cc_setWord(const char* name, int16_t value)
{
    return store(name, CC_TYPE_WORD, value, &CalConstValue::word);
}

int cc_getBlock(const char* name, void* destination)
{
    int i = findTyped(name, CC_TYPE_BLOCK, "cc_atString");
    if (i < 0 || destination == nullptr)
        return 0;
    std::memcpy(destination, kConstants[i].blockData, static_cast<size_t>(kConstants[i].blockLength));
    return 1;
}

int cc_setBlock(const char* name, const void* source)
{
    int i = findTyped(name, CC_TYPE_BLOCK, "cc_atStringPut");
    if (i < 0 || source == nullptr)
        return 0;
    std::memcpy(kConstants[i].blockData, source, static_cast<size_t>(kConstants[i].blockLength));
    return 1;
}

int32_t cc_typeByString(const char* name)
{
    const int32_t tiId = cc_tiIdByName(name);
    if (tiId >= 0)
        return cc_tiTypeOf(tiId);
    int i = lookUp(name);
    return i < 0 ? CC_TYPE_NONE : kConstants[i].type;
}

int cc_getSizeByString(const char* name)
{
    const int32_t tiType = cc_tiTypeOf(cc_tiIdByName(name));
    if (tiType != CC_TYPE_NONE)
        return tiType == CC_TYPE_LONG || tiType == CC_TYPE_FLOAT ? 4 : 2;
    int i = lookUp(name);
    if (i < 0)
        return 0;
    switch (kConstants[i].type) {
    case CC_TYPE_UWORD:
    case CC_TYPE_WORD: return 2;
    case CC_TYPE_LONG:
    case CC_TYPE_FLOAT: return 4;
    case CC_TYPE_BLOCK: return kConstants[i].blockLength;
    case CC_TYPE_NONE: break;
    }
    return 0;
}

int32_t cc_extendedCommit()
{
    // The service banks live only in this store's memory so far: committing them
    // cannot fail, and the date stamp is what the commit leaves behind.
    const int stamped = cc_setLong("CC_FACTORYCALDATE", static_cast<int32_t>(std::time(nullptr)));
    return stamped == 1 ? 0 : 1;
}

void cc_toFactory()
{
    for (size_t i = 0; i < kCount; ++i)
        setFactory(i);
    ccTiBankToFactory();
}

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
SHELL_FUNC(cc_extendedCommit);
SHELL_FUNC(cc_toFactory);
