#include "mathmeas/compiler/mathmeas_average_spectral_analyzers.h"

#include <cmath>
#include <cstdio>

#include "mathmeas/compiler/mathmeas_characteristics.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/conversions/spectral_output_length.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "paramdb/isdb_facade.h"
#include "waveform/wfm_facade.h"
#include "waveform/wfm_record_types.h"
#include "waveform/wfm_slot_interface.h"

#define SPECTRAL_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_average_spectral_analyzers", expr)

const char* const MATHMEAS_ERR_AVERAGE_NOT_LIVE = "Source Wfm for Avg/Min/Max operator is not Live";
const char* const MATHMEAS_ERR_SPECTRAL_NOT_LIVE = "Source Wfm for Spectral operator is not Live";
const char* const MATHMEAS_ERR_SPECTRAL_NO_POINTS =
    "Spectral output has no points: the span is too narrow for the FFT length";

namespace {

constexpr uint32_t kSpectralFftLength = 0x010880D4u;   // spectral_fftLength
constexpr uint32_t kSpectralFreqSpan = 0x01090060u;    // spectral_freqSpan
constexpr uint32_t kSpectralCenterFreq = 0x01084060u;  // spectral_centerFreq
constexpr uint32_t kPreCharge = 0x001A40D0u;           // horzCmdr_preCharge
constexpr uint32_t kPostCharge = 0x001A00D0u;          // horzCmdr_postCharge

const char* const kUnknownSemantics =
    "Whoa there lil stranger!!! The semantic analyzer was unable to figure out the semantics for this token!!!\n";

MathMeasSemanticState* specStateOf(MathMeasTokenStackElem* token) { return token->MathMeasFetchSemanticState(); }

WfmFacade* specHeaderOf(MathMeasTokenStack* operands, uint16_t n)
{
    MathMeasTokenStackElem* t = operands->MathMeasFetchTok(n);
    return t != nullptr ? specStateOf(t)->getExpectedWaveform(false) : nullptr;
}

void spectralFail(MathMeasStatus* status, const char* message)
{
    status->MathMeasSetError(message, "", 0, NONRECOVERABLE);
    status->MathMeasSetErrorCode(MATHMEAS_SPECTRAL_ERROR_CODE);
}

// The spectral settings of the math waveform the statement defines.
struct SpectralSettings {
    long fftLength = 0;
    double span = 0.0;
    double centre = 0.0;
    uint32_t pre = 0;
    uint32_t post = 0;
    double interval = 0.0;   // the source's sample interval
    uint32_t points = 0;     // L
};

SpectralSettings spectralSettings(MathMeasTokenStackCharacteristics* characteristics, const WfmFacade* source)
{
    SpectralSettings s;
    auto* target = dynamic_cast<MathMeasOperandElement*>(characteristics->fetchTarget());
    SPECTRAL_ASSERT(target != nullptr);
    WfmSlotType kind = WFM_SLOT_NONE;
    int32_t number = 0;
    if (target != nullptr)
        slotIdToIdAndNumber(target->MathMeasFetchSlotIdType(), &kind, &number);
    // Only a math waveform has spectral settings; a spectrum stored anywhere else
    // has no point, which the caller refuses.
    if (kind != WFM_SLOT_MATH || number < 1)
        return s;
    const uint32_t element = static_cast<uint32_t>(number - 1);
    s.fftLength = dbDirty->getLongAt(kSpectralFftLength, element, dbErrorAssert, 0);
    s.span = dbDirty->getDoubleAt(kSpectralFreqSpan, element, dbErrorAssert, 0.0);
    s.centre = dbDirty->getDoubleAt(kSpectralCenterFreq, element, dbErrorAssert, 0.0);
    s.pre = static_cast<uint16_t>(dbDirty->getShort(kPreCharge, dbErrorAssert, 0));
    s.post = static_cast<uint16_t>(dbDirty->getShort(kPostCharge, dbErrorAssert, 0));
    s.interval = source->getImplicitDimensionScale(0, 0);
    const double length = math_spectralOutputLength(s.fftLength, s.interval, s.span, s.centre) + 0.5;
    // No point (or no number: a sample interval of 0) is refused by the caller.
    s.points = length >= 1.0 && length < 4294967295.0 ? static_cast<uint32_t>(length) : 0;
    return s;
}

// The samples of a spectrum are FFT bins from the first one the body writes: a
// bin width apart (the span / points of a length rounded to whole screens is
// not) and from that bin's frequency (0 Hz when the range had to start there).
double binWidthOf(const SpectralSettings& s) { return 1.0 / (s.interval * static_cast<double>(s.fftLength)); }

double firstBinFrequency(const SpectralSettings& s)
{
    const double n = static_cast<double>(s.fftLength);
    double first = n * s.centre * s.interval - s.span / binWidthOf(s) / 2.0;
    if (first < 0.0 || first > n / 2.0)
        first = 0.0;
    return std::trunc(first) * binWidthOf(s);
}

// The horizontal values of a spectrum of s.points points over the span.
void setSpectrumAxis(WfmFacade* h, const SpectralSettings& s)
{
    h->setImplicitDimensionScale(binWidthOf(s), 0, 0);
    h->setImplicitDimensionUserViewScale(s.span / 10.0, 0, 0);
    h->setImplicitDimensionUserViewOffset(s.centre - s.span / 2.0, 0, 0);
    h->setHorizontalReference(0.0, 0, 0);
    h->setTriggerDelay(firstBinFrequency(s), 0, 0);
}

// A new token of type named text with header and normal addressing; null
// after an error.
MathMeasTokenStackElem* extraToken(MathMeasTokenType type, const char* text, WfmFacade* header,
                                   MathMeasStatus* status)
{
    uint16_t pos = 0;
    auto* t = new MathMeasTokenStackElem(type, text, &pos, 0, status);
    if (status->MathMeasTestAndSetNonRecoverable()) {
        delete t;
        delete header;
        return nullptr;
    }
    specStateOf(t)->setExpectedWaveform(header);
    specStateOf(t)->setAddressType(NORMAL);
    return t;
}

MathMeasTokenStackElem* numberToken(double value, MathMeasStatus* status)
{
    auto* t = new MathMeasTokenStackElem(value, status);
    if (status->MathMeasTestAndSetNonRecoverable()) {
        delete t;
        return nullptr;
    }
    auto* h = new WfmFacade(WFMDATA_SCALAR_CONST, 1);
    h->makeWfmSetStatic();
    specStateOf(t)->setExpectedWaveform(h);
    specStateOf(t)->setAddressType(NORMAL);
    return t;
}

void spectralVectorHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                          MathMeasTokenStackCharacteristics* characteristics, BaseType base, double viewScale)
{
    WfmFacade* h = specStateOf(token)->getExpectedWaveform(false);
    WfmFacade* source = specHeaderOf(operands, 0);
    SPECTRAL_ASSERT(h != nullptr && source != nullptr);
    if (h == nullptr || source == nullptr)
        return;
    // Without a point the strategy refuses the function (after its source).
    const SpectralSettings s = spectralSettings(characteristics, source);
    h->setBaseType(base, 0, 0);
    h->setWaveformSizeAndOffsets(EXPLICIT_FP32, s.pre, s.points, s.post, 0, 0, 0, 0);
    h->setExplicitDimensionUserViewScale(viewScale, 0, 0);
}

}  // namespace

// ---- AVG, MIN and MAX

void MathMeasSemanticStrategyForAverageOperator::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    const uint16_t n = static_cast<uint16_t>(token->MathMeasFetchOperandCount() + token->MathMeasFetchAddedOperandCount());
    SPECTRAL_ASSERT(n >= 1);
    const WfmFacade* source = n >= 1 ? specHeaderOf(operands, static_cast<uint16_t>(n - 1)) : nullptr;
    SPECTRAL_ASSERT(source != nullptr);
    if (source == nullptr)
        return;
    if (source->isWfmSetStatic()) {
        status->MathMeasSetError(MATHMEAS_ERR_AVERAGE_NOT_LIVE, "", 0, NONRECOVERABLE);
        return;
    }
    token->MathMeasSetAddedOperandCount(1);
    char name[40];
    characteristics->MathMeasCreateNextPersistentWaveformTemp(name, status);
    if (status->MathMeasTestAndSetNonRecoverable())
        return;
    MathMeasTokenStackElem* running = extraToken(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, name,
                                                 specStateOf(token)->getExpectedWaveform(true), status);
    if (running == nullptr ||
        !MathMeasPushAnalysedOperand(token, running, operands, manager, characteristics, status, kUnknownSemantics))
        return;
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
        token, operands, manager, characteristics, status);
    status->MathMeasTestAndSetNonRecoverable();
}

// ---- The spectral functions

void MathMeasSpectralSemanticAnalyzerForScopeData::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics* characteristics,
    MathMeasStatus* status)
{
    MathMeasOperatorSemanticAnalyzerForScopeData::MathMeasGenerateExpectedHeader(token, operands, characteristics,
                                                                                 status);
    if (status->MathMeasIsError())
        return;
    WfmFacade* source = specHeaderOf(operands, 0);
    WfmFacade* h = specStateOf(token)->getExpectedWaveform(false);
    SPECTRAL_ASSERT(source != nullptr && h != nullptr);
    if (source == nullptr || h == nullptr)
        return;
    const WfmDataType kind = source->getWaveformDataType(0);
    SPECTRAL_ASSERT(kind != WFMDATA_INVALID);
    if (kind != WFMDATA_VECTOR)
        return;
    const SpectralSettings s = spectralSettings(characteristics, source);
    // A record of 0 points would divide the span by 0 and no reader of the
    // math's header takes one: the strategy refuses it, after its source.
    if (s.points == 0)
        return;
    setSpectrumAxis(h, s);
    h->setImplicitDimensionOffset(firstBinFrequency(s), 0, 0);
}

void MathMeasSemanticStrategyForSpectralOperator::mathmeasModifySemanticBehaviour(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeas_Environment_Manager* manager,
    MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status)
{
    token->MathMeasSetAddedOperandCount(4);
    MathMeasTokenStackElem* sourceToken = operands->MathMeasFetchTok(0);
    const WfmFacade* source = specHeaderOf(operands, 0);
    SPECTRAL_ASSERT(source != nullptr);
    if (source == nullptr)
        return;
    if (source->isWfmSetStatic()) {
        spectralFail(status, MATHMEAS_ERR_SPECTRAL_NOT_LIVE);
        return;
    }
    const SpectralSettings s = spectralSettings(characteristics, source);
    if (s.points == 0) {
        spectralFail(status, MATHMEAS_ERR_SPECTRAL_NO_POINTS);
        return;
    }
    specStateOf(token)->addFirstSourceForLiveandStaticWfms(sourceToken);

    for (int i = 0; i < 4; ++i) {
        MathMeasTokenStackElem* extra = nullptr;
        char name[40];
        if (i == 0 || i == 1) {
            const bool direct = i == 0 && token->MathMeasIsFinalResult();
            if (direct) {
                MathMeasElement* target = characteristics->fetchTarget();
                SPECTRAL_ASSERT(target != nullptr);
                std::snprintf(name, sizeof name, "%s", target != nullptr ? target->mathmeasFetchTerminal() : "");
            } else {
                characteristics->MathMeasCreateNextPersistentWaveformTemp(name, status);
                if (status->MathMeasTestAndSetNonRecoverable())
                    return;
            }
            auto* h = new WfmFacade(*source);
            if (i == 0) {
                // The spectrum itself.
                h->setBaseType(BASE_SPECTRAL_MAG, 0, 0);
                h->setWaveformSizeAndOffsets(EXPLICIT_FP32, s.pre, s.points, s.post, 0, 0, 0, 0);
                setSpectrumAxis(h, s);
            } else {
                // The work buffer.
                h->setWaveformSizeAndOffsets(EXPLICIT_FP32, 0,
                                             MATHMEAS_SPECTRAL_WORK_BUFFERS * static_cast<uint32_t>(s.fftLength), 0, 0,
                                             0, 0, 0);
                if (h->getWaveformSetType() != WFMSET_SINGLE)
                    h->makeWaveformSetTypeYTvector();
                h->makeWfmSetStatic();
            }
            extra = extraToken(direct ? MATHMEAS_TARGET_TOKEN : MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, name, h, status);
        } else {
            extra = numberToken(i == 2 ? s.interval : static_cast<double>(s.points), status);
        }
        if (extra == nullptr || !MathMeasPushAnalysedOperand(token, extra, operands, manager, characteristics, status, kUnknownSemantics))
            return;
    }
    MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::mathmeasModifySemanticBehaviour(
        token, operands, manager, characteristics, status);
    status->MathMeasTestAndSetNonRecoverable();
}

MathMeasSpectralSemanticAnalyzerForVlist::MathMeasSpectralSemanticAnalyzerForVlist(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForVlist(
          name, generator, strategy != nullptr ? strategy : new MathMeasSemanticStrategyForSpectralOperator(generator),
          units, next)
{
}

void MathMeasSpectralSemanticAnalyzerForVlist::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics* characteristics,
    MathMeasStatus* status)
{
    MathMeasOperatorSemanticAnalyzerForVlist::MathMeasGenerateExpectedHeader(token, operands, characteristics, status);
    if (!status->MathMeasIsError())
        spectralVectorHeader(token, operands, characteristics, BASE_SPECTRAL_MAG, 20.0);
}

MathMeasSpecPhaseSemanticAnalyzerForVlist::MathMeasSpecPhaseSemanticAnalyzerForVlist(
    const char* name, MathMeasTokenCodeGenerator* generator,
    MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, MathMeasUnitsStrategy* units,
    MathMeasSemanticAnalyzer* next)
    : MathMeasOperatorSemanticAnalyzerForVlist(
          name, generator, strategy != nullptr ? strategy : new MathMeasSemanticStrategyForSpectralOperator(generator),
          units, next)
{
}

void MathMeasSpecPhaseSemanticAnalyzerForVlist::MathMeasGenerateExpectedHeader(
    MathMeasTokenStackElem* token, MathMeasTokenStack* operands, MathMeasTokenStackCharacteristics* characteristics,
    MathMeasStatus* status)
{
    MathMeasOperatorSemanticAnalyzerForVlist::MathMeasGenerateExpectedHeader(token, operands, characteristics, status);
    if (!status->MathMeasIsError())
        spectralVectorHeader(token, operands, characteristics, BASE_SPECTRAL_PHASE, 90.0);
}
