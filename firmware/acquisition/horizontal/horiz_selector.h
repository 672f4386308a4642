// The horizontal system's selector: one mode object per acquisition type, the current
// one receiving every consumer call of the horizontal hookup; and the horizontal
// records the mapper copies the horizontal items into. Everything runs in the task
// that runs the acquisition block's consumer functions, so nothing here is locked.
#pragma once
#include <cstdint>

#include "acquisition/horiz_records.h"

// Slot order: destructor, activate, deactivate, updateStartStop, updateState,
// updateTrigPos, updateAverages, updateUserUnits, updateAcqEngine.
class AbstractHorizInterface {
public:
    virtual ~AbstractHorizInterface() = default;
    virtual void activate() = 0;
    virtual void deactivate() = 0;
    virtual void updateStartStop() = 0;
    virtual void updateState() = 0;
    virtual void updateTrigPos() = 0;
    virtual void updateAverages() = 0;
    virtual void updateUserUnits() = 0;
    virtual void updateAcqEngine() = 0;
};

constexpr int32_t MAX_ACQ_TYPES_LIST = 8;   // at most 7 modes are registered

class HorizSelector : public virtual AbstractHorizInterface {
public:
    HorizSelector();
    // Never destroyed: the destructor stops the calling task.
    ~HorizSelector() override;
    HorizSelector(const HorizSelector&) = delete;
    HorizSelector& operator=(const HorizSelector&) = delete;

    // The first mode registered becomes current and sets mainHorizAcquireType.
    void addSubtype(uint32_t acqType, AbstractHorizInterface* mode);
    AbstractHorizInterface* getSubtype(uint32_t acqType);
    // Deactivates the current mode (if any), then activates the one registered for
    // mainHorizAcquireType, even when it is the same mode.
    void updateAcquireType();
    void setAcqEngineId(int32_t id);
    int32_t getAcqEngineId();
    void updateZvhDsyInfo();
    void updateORR();
    AbstractHorizInterface* currentMode() const { return current; }

    void activate() override;
    void deactivate() override;
    void updateStartStop() override;
    void updateState() override;
    void updateTrigPos() override;
    void updateAverages() override;
    void updateUserUnits() override;
    void updateAcqEngine() override;

private:
    AbstractHorizInterface* current = nullptr;
    int32_t acqEngineId = 0;
    int32_t maxDispatchList = 0;
    uint32_t acqTypes[MAX_ACQ_TYPES_LIST - 1] = {};
    AbstractHorizInterface* modes[MAX_ACQ_TYPES_LIST - 1] = {};
};

extern HorizSelector* HorizSystem;

// The horizontal records the mapper copies the horizontal items into.
extern HorizAcqState mainTimeBase;            // 0x200000
extern uint32_t mainHorizAcquireType;         // 0x200001
extern HorizUserUnits mainHorizUserUnits;     // 0x200002
extern HorizTrigPos mainHorizTrigPos;         // 0x200003
extern HorizAverages mainHorizAverages;       // 0x200004
extern HorizRunStop mainHorizRunStop;         // 0x200005
extern HorizOrr mainHorizORR;                 // 0x200008

// Channel deskews of the XY fast-raster formats (all 0.0) and the fast raster's
// trigger-position trace switch (shell).
extern double zvhXYSkew[HORIZ_CHANNELS];
extern int32_t zvhDebug;

// The consumer functions of the horizontal items.
void consumeTimebaseResetAll();
void consumeHorizAcquireStateData();
void consumeHorizTrigPosData();
void consumeHorizUserUnitsData();
void consumeHorizAcquireTypeData();
void consumeHorizAveragesData();
void consumeHorizStartStopData();
void consumeHorizAcqEngine();
void consumeHorizORR();
