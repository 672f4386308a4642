// The compile-time record of one token: how its code is addressed and placed,
// the header of what it yields, its record lengths, the code block of its code
// and the first live and static sources below it. Copies of a token share one
// state, counted by references.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_code_blocks.h"

class MathMeasCodeGenerator;
class MathMeasTokenStackElem;
class WfmFacade;

constexpr uint16_t MAX_NUM_OF_DIMENSIONS = 4;

class MathMeasSemanticState {
public:
    MathMeasSemanticState(MathMeasAddressType addressType, uint16_t relative, MathMeasCodeCapabilities capabilities,
                          WfmFacade* expected);
    // Destroying a state still referenced is an internal fault.
    ~MathMeasSemanticState() noexcept(false);
    MathMeasSemanticState(const MathMeasSemanticState&) = delete;
    MathMeasSemanticState& operator=(const MathMeasSemanticState&) = delete;

    // For a new analysis of the token; only while one token refers to it.
    void MathMeasReInitSemanticState();

    // Takes the header over; the previous one is destroyed.
    void setExpectedWaveform(WfmFacade* header);
    // The stored header, or with copy a new copy the caller owns; null when none.
    WfmFacade* getExpectedWaveform(bool copy) const;

    MathMeasCodeBlock* MathMeasFetchCodeBlock() const { return pcbCodeBlock; }
    void removeCodeBlock();
    // Hands the block over (to the token stack); the state keeps none.
    MathMeasCodeBlock* MathMeasDetachCodeBlock();

    void setFirstLiveWfmCodeGenerator(MathMeasCodeGenerator* g);
    void setFirstStaticWfmCodeGenerator(MathMeasCodeGenerator* g);
    MathMeasCodeGenerator* fetchFirstLiveWfmCodeGenerator() const { return pcgFirstLive; }
    MathMeasCodeGenerator* fetchFirstStaticWfmCodeGenerator() const { return pcgFirstStatic; }
    void addFirstSourceForLiveandStaticWfms(MathMeasTokenCodeGenerator* T);
    void addFirstSourceForLiveandStaticWfms(MathMeasTokenStackElem* parameter);

    void setTargetNumberOfDimensions(uint16_t n) { usTargetNumberOfDimensions = n; }
    uint16_t getTargetNumberOfDimensions() const { return usTargetNumberOfDimensions; }
    void setTargetRecordLength(uint32_t length, uint16_t dim);
    uint32_t getTargetRecordLength(uint16_t dim) const;

    MathMeasAddressType fetchAddressType() const { return eAddressType; }
    void setAddressType(MathMeasAddressType type) { eAddressType = type; }
    uint16_t fetchRelativeCodeGenerator() const { return usRelativeCodeGenerator; }
    void setRelativeCodeGenerator(uint16_t relative) { usRelativeCodeGenerator = relative; }
    MathMeasCodeCapabilities fetchCodeCapabilities() const { return eCodeCapabilities; }
    void setCodeCapabilities(MathMeasCodeCapabilities capabilities) { eCodeCapabilities = capabilities; }
    uint16_t fetchSourceReadMode() const { return usSourceReadMode; }
    void setSourceReadMode(uint16_t mode) { usSourceReadMode = mode; }
    uint16_t fetchTargetConsumptionMode() const { return usTargetConsumptionMode; }
    void setTargetConsumptionMode(uint16_t mode) { usTargetConsumptionMode = mode; }
    bool isComposite() const { return ucComposite != 0; }
    void setComposite(bool composite) { ucComposite = composite ? 1 : 0; }
    uint16_t fetchReferenceCount() const { return usReferenceCount; }
    void addReference() { ++usReferenceCount; }
    // Answers the references left.
    uint16_t dropReference() { return --usReferenceCount; }

    void MathMeasSemanticStateDisplay();

private:
    MathMeasAddressType eAddressType;
    uint16_t usRelativeCodeGenerator;
    MathMeasCodeCapabilities eCodeCapabilities;
    uint16_t usSourceReadMode;
    uint16_t usTargetConsumptionMode;
    WfmFacade* pwfExpectedWaveform;   // owned
    uint8_t ucComposite;
    uint16_t usTargetNumberOfDimensions;
    uint32_t ulGeneratedRecordLengths[MAX_NUM_OF_DIMENSIONS];
    MathMeasCodeBlock* pcbCodeBlock;   // owned
    MathMeasCodeGenerator* pcgFirstLive;
    MathMeasCodeGenerator* pcgFirstStatic;
    uint16_t usReferenceCount;
};
