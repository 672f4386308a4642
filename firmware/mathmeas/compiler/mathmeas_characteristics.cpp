#include "mathmeas/compiler/mathmeas_characteristics.h"

#include <cstdio>
#include <cstring>

#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_assert.h"
#include "waveform/wfm_facade.h"

#define CHARACTERISTICS_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_characteristics", expr)

namespace {

// The operand library names temporaries 0 to 9 of each kind; a longer name
// would be taken for the one its first digit names.
constexpr uint16_t MATHMEAS_TEMPORARIES_PER_KIND = 10;

void characteristicsTooComplex(MathMeasStatus* status)
{
    status->MathMeasSetError(pszTooComplexErrorMessage, "", 0, NONRECOVERABLE);
}

// Index of element in table, or count when absent.
uint16_t findElement(MathMeasElement* const* table, uint16_t count, MathMeasElement* element)
{
    uint16_t i = 0;
    while (i < count && table[i] != element)
        ++i;
    return i;
}

}  // namespace

MathMeasTokenStackCharacteristics::MathMeasTokenStackCharacteristics(MathMeasTokenStack* stack)
    : ptsTokenStack(stack)
{
    CHARACTERISTICS_ASSERT(stack != nullptr);
    MathMeasTokenStackCharacteristicsInit();
}

void MathMeasTokenStackCharacteristics::MathMeasTokenStackCharacteristicsInit()
{
    pelmTarget = nullptr;
    usNumberOfScalerConstants = 0;
    usNumberOfUserConstants = 0;
    usNumberOfWfmSources = 0;
    usNumberOfWfmTemporaries = 0;
    usNumberOfPersistentWfmTemporaries = 0;
    usNumberOfDotAssignOperators = 0;
    usSourceReadMode = ASYNCHRONIOUS;
    usBufferConsumptionMode = 0;
    for (uint16_t i = 0; i < MATHMEAS_MAX_RESOURCES; ++i) {
        dScalerConstants[i] = 0.0;
        pelmUserConstants[i] = nullptr;
        pelmWfmSources[i] = nullptr;
        pelmWfmTemporaries[i] = nullptr;
        pwfWfmTemporaries[i] = nullptr;
        pelmPersistentWfmTemporaries[i] = nullptr;
        pwfPersistentWfmTemporaries[i] = nullptr;
    }
}

void MathMeasTokenStackCharacteristics::MathMeasCharacterizeTokenStack(MathMeasStatus* status)
{
    MathMeasTokenStackCharacteristicsInit();
    for (MathMeasTokenStackElem* t = ptsTokenStack->MathMeasFetchHead(); t != nullptr; t = t->MathMeasFetchNext()) {
        MathMeasCharacterizeTokenStack(t, status);
        if (status->MathMeasIsError())
            return;
    }
}

void MathMeasTokenStackCharacteristics::MathMeasCharacterizeTokenStack(MathMeasTokenStackElem* token,
                                                                       MathMeasStatus* status)
{
    MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
    MathMeasElement* element = token->MathMeasFetchElement();
    bool entered = true;
    uint16_t index = 0;
    bool indexed = true;
    switch (token->MathMeasFetchTokenType()) {
    case MATHMEAS_SCALER_TOKEN:
        while (index < usNumberOfScalerConstants && dScalerConstants[index] != token->MathMeasFetchValue())
            ++index;
        if (index == usNumberOfScalerConstants)
            entered = enterScalerConstant(token->MathMeasFetchValue(), status);
        break;
    case MATHMEAS_USER_CONSTANT_TOKEN:
        index = findElement(pelmUserConstants, usNumberOfUserConstants, element);
        if (index == usNumberOfUserConstants)
            entered = enterUserConstant(element, status);
        break;
    case MATHMEAS_WFM_SOURCE_TOKEN:
        index = findElement(pelmWfmSources, usNumberOfWfmSources, element);
        if (index == usNumberOfWfmSources)
            entered = enterSource(element, status);
        break;
    case MATHMEAS_TARGET_TOKEN:
        // A target that is also a source shares the source's index; it never
        // enters the source table.
        pelmTarget = element;
        index = findElement(pelmWfmSources, usNumberOfWfmSources, element);
        break;
    case MATHMEAS_WFM_TEMP_SOURCE_TOKEN:
    case MATHMEAS_WFM_TEMP_TARGET_TOKEN:
        index = findElement(pelmWfmTemporaries, usNumberOfWfmTemporaries, element);
        if (index == usNumberOfWfmTemporaries)
            entered = enterWfmTemporary(element, state->getExpectedWaveform(false), status);
        break;
    case MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN:
        index = findElement(pelmPersistentWfmTemporaries, usNumberOfPersistentWfmTemporaries, element);
        if (index == usNumberOfPersistentWfmTemporaries)
            entered = enterPersistentWfmTemporary(element, state->getExpectedWaveform(false), status);
        break;
    case MATHMEAS_ASSIGNMENT_TOKEN: {
        indexed = false;
        const char* terminal = element != nullptr ? element->mathmeasFetchTerminal() : nullptr;
        if (terminal != nullptr && std::strcmp(terminal, ".=") == 0 && ++usNumberOfDotAssignOperators > 1)
            characteristicsTooComplex(status);
        break;
    }
    default: indexed = false; break;
    }
    if (!entered)
        return;
    if (indexed)
        state->setRelativeCodeGenerator(index);
    if (state->fetchSourceReadMode() == SYNCHRONIOUS)
        usSourceReadMode = SYNCHRONIOUS;
    if (state->fetchTargetConsumptionMode() == 1)
        usBufferConsumptionMode = 1;
}

void MathMeasTokenStackCharacteristics::MathMeasCreateNextWaveformTemp(char* name, MathMeasStatus* status)
{
    MathMeasCharacterizeTokenStack(status);
    if (status->MathMeasIsError())
        return;
    if (usNumberOfWfmTemporaries >= MATHMEAS_TEMPORARIES_PER_KIND) {
        characteristicsTooComplex(status);
        return;
    }
    std::sprintf(name, "%s%d", "MATH_TEMP", usNumberOfWfmTemporaries);
}

void MathMeasTokenStackCharacteristics::MathMeasCreateNextPersistentWaveformTemp(char* name, MathMeasStatus* status)
{
    MathMeasCharacterizeTokenStack(status);
    if (status->MathMeasIsError())
        return;
    if (usNumberOfPersistentWfmTemporaries >= MATHMEAS_TEMPORARIES_PER_KIND) {
        characteristicsTooComplex(status);
        return;
    }
    std::sprintf(name, "%s%d", "MATH_PERS_WFM_TEMP", usNumberOfPersistentWfmTemporaries);
}

bool MathMeasTokenStackCharacteristics::checkResources(uint16_t count, MathMeasStatus* status)
{
    if (count < MATHMEAS_MAX_RESOURCES)
        return true;
    characteristicsTooComplex(status);
    return false;
}

bool MathMeasTokenStackCharacteristics::enterScalerConstant(double value, MathMeasStatus* status)
{
    if (!checkResources(usNumberOfScalerConstants, status))
        return false;
    dScalerConstants[usNumberOfScalerConstants++] = value;
    return true;
}

bool MathMeasTokenStackCharacteristics::enterUserConstant(MathMeasElement* element, MathMeasStatus* status)
{
    if (!checkResources(usNumberOfUserConstants, status))
        return false;
    pelmUserConstants[usNumberOfUserConstants++] = element;
    return true;
}

bool MathMeasTokenStackCharacteristics::enterSource(MathMeasElement* element, MathMeasStatus* status)
{
    if (!checkResources(usNumberOfWfmSources, status))
        return false;
    pelmWfmSources[usNumberOfWfmSources++] = element;
    return true;
}

bool MathMeasTokenStackCharacteristics::enterWfmTemporary(MathMeasElement* element, WfmFacade* header,
                                                          MathMeasStatus* status)
{
    if (!checkResources(usNumberOfWfmTemporaries, status))
        return false;
    pelmWfmTemporaries[usNumberOfWfmTemporaries] = element;
    pwfWfmTemporaries[usNumberOfWfmTemporaries++] = header;
    return true;
}

bool MathMeasTokenStackCharacteristics::enterPersistentWfmTemporary(MathMeasElement* element, WfmFacade* header,
                                                                    MathMeasStatus* status)
{
    if (!checkResources(usNumberOfPersistentWfmTemporaries, status))
        return false;
    pelmPersistentWfmTemporaries[usNumberOfPersistentWfmTemporaries] = element;
    pwfPersistentWfmTemporaries[usNumberOfPersistentWfmTemporaries++] = header;
    return true;
}

WfmFacade* MathMeasTokenStackCharacteristics::fetchTemporaryWfmHeader(uint16_t index, bool copy)
{
    CHARACTERISTICS_ASSERT(index < MATHMEAS_MAX_RESOURCES);
    WfmFacade* header = pwfWfmTemporaries[index];
    return copy && header != nullptr ? new WfmFacade(*header) : header;
}

WfmFacade* MathMeasTokenStackCharacteristics::fetchPersistentTemporaryWfmHeader(uint16_t index, bool copy)
{
    CHARACTERISTICS_ASSERT(index < MATHMEAS_MAX_RESOURCES);
    WfmFacade* header = pwfPersistentWfmTemporaries[index];
    return copy && header != nullptr ? new WfmFacade(*header) : header;
}

uint16_t MathMeasTokenStackCharacteristics::fetchTemporaryWfmHeaders(WfmFacade** out)
{
    for (uint16_t i = 0; i < usNumberOfWfmTemporaries; ++i)
        out[i] = pwfWfmTemporaries[i];
    return usNumberOfWfmTemporaries;
}

uint16_t MathMeasTokenStackCharacteristics::fetchPersistentTemporaryWfmHeaders(WfmFacade** out)
{
    for (uint16_t i = 0; i < usNumberOfPersistentWfmTemporaries; ++i)
        out[i] = pwfPersistentWfmTemporaries[i];
    return usNumberOfPersistentWfmTemporaries;
}

double MathMeasTokenStackCharacteristics::fetchScaler(uint16_t index)
{
    CHARACTERISTICS_ASSERT(index < usNumberOfScalerConstants);
    return dScalerConstants[index];
}

MathMeasElement* MathMeasTokenStackCharacteristics::fetchUserConstant(uint16_t index)
{
    CHARACTERISTICS_ASSERT(index < usNumberOfUserConstants);
    return pelmUserConstants[index];
}

MathMeasElement* MathMeasTokenStackCharacteristics::fetchSource(uint16_t index)
{
    CHARACTERISTICS_ASSERT(index < usNumberOfWfmSources);
    return pelmWfmSources[index];
}
