// The resources a statement's token stack needs: distinct constants, user
// constants, sources, waveform temporaries and persistent temporaries (tables
// of 80), the target, the count of dot assignments and the modes its tokens
// ask for. A resource's index in its table is the index its tokens' semantic
// states carry and the compiled program uses.
#pragma once
#include <cstdint>

class MathMeasElement;
class MathMeasStatus;
class MathMeasTokenStack;
class MathMeasTokenStackElem;
class WfmFacade;

constexpr uint16_t MATHMEAS_MAX_RESOURCES = 80;

class MathMeasTokenStackCharacteristics {
public:
    // Built on a stack only (a null stack is an internal fault); not owned.
    explicit MathMeasTokenStackCharacteristics(MathMeasTokenStack* stack);
    virtual ~MathMeasTokenStackCharacteristics() noexcept(false) = default;
    MathMeasTokenStackCharacteristics(const MathMeasTokenStackCharacteristics&) = delete;
    MathMeasTokenStackCharacteristics& operator=(const MathMeasTokenStackCharacteristics&) = delete;

    void MathMeasTokenStackCharacteristicsInit();
    // Recounts the whole stack, up to the first token that records an error.
    void MathMeasCharacterizeTokenStack(MathMeasStatus* status);
    void MathMeasCharacterizeTokenStack(MathMeasTokenStackElem* token, MathMeasStatus* status);
    // Recounts, then names the next temporary of the kind ("MATH_TEMP<n>",
    // "MATH_PERS_WFM_TEMP<n>"); only ten of each kind exist.
    void MathMeasCreateNextWaveformTemp(char* name, MathMeasStatus* status);
    void MathMeasCreateNextPersistentWaveformTemp(char* name, MathMeasStatus* status);

    // True while count is at most 79; else "too complex".
    bool checkResources(uint16_t count, MathMeasStatus* status);
    bool enterScalerConstant(double value, MathMeasStatus* status);
    bool enterUserConstant(MathMeasElement* element, MathMeasStatus* status);
    bool enterSource(MathMeasElement* element, MathMeasStatus* status);
    bool enterWfmTemporary(MathMeasElement* element, WfmFacade* header, MathMeasStatus* status);
    bool enterPersistentWfmTemporary(MathMeasElement* element, WfmFacade* header, MathMeasStatus* status);

    // The stored header or, with copy, a new copy the caller owns.
    WfmFacade* fetchTemporaryWfmHeader(uint16_t index, bool copy);
    WfmFacade* fetchPersistentTemporaryWfmHeader(uint16_t index, bool copy);
    uint16_t fetchTemporaryWfmHeaders(WfmFacade** out);
    uint16_t fetchPersistentTemporaryWfmHeaders(WfmFacade** out);

    double fetchScaler(uint16_t index);
    MathMeasElement* fetchUserConstant(uint16_t index);
    MathMeasElement* fetchSource(uint16_t index);
    MathMeasElement* fetchTarget() const { return pelmTarget; }
    uint16_t fetchNumberOfScalerConstants() const { return usNumberOfScalerConstants; }
    uint16_t fetchNumberOfUserConstants() const { return usNumberOfUserConstants; }
    uint16_t fetchNumberOfWfmSources() const { return usNumberOfWfmSources; }
    uint16_t fetchNumberOfWfmTemporaries() const { return usNumberOfWfmTemporaries; }
    uint16_t fetchNumberOfPersistentWfmTemporaries() const { return usNumberOfPersistentWfmTemporaries; }
    uint16_t fetchNumberOfDotAssignOperators() const { return usNumberOfDotAssignOperators; }
    uint16_t MathMeasGetSourceReadMode() const { return usSourceReadMode; }
    uint16_t MathMeasGetBufferConsumptionMode() const { return usBufferConsumptionMode; }
    MathMeasTokenStack* fetchTokenStack() const { return ptsTokenStack; }

private:
    MathMeasTokenStack* ptsTokenStack;
    MathMeasElement* pelmTarget;
    uint16_t usNumberOfScalerConstants;
    uint16_t usNumberOfUserConstants;
    uint16_t usNumberOfWfmSources;
    uint16_t usNumberOfWfmTemporaries;
    uint16_t usNumberOfPersistentWfmTemporaries;
    uint16_t usNumberOfDotAssignOperators;
    uint16_t usSourceReadMode;
    uint16_t usBufferConsumptionMode;
    double dScalerConstants[MATHMEAS_MAX_RESOURCES];
    MathMeasElement* pelmUserConstants[MATHMEAS_MAX_RESOURCES];
    MathMeasElement* pelmWfmSources[MATHMEAS_MAX_RESOURCES];
    MathMeasElement* pelmWfmTemporaries[MATHMEAS_MAX_RESOURCES];
    WfmFacade* pwfWfmTemporaries[MATHMEAS_MAX_RESOURCES];
    MathMeasElement* pelmPersistentWfmTemporaries[MATHMEAS_MAX_RESOURCES];
    WfmFacade* pwfPersistentWfmTemporaries[MATHMEAS_MAX_RESOURCES];
};
