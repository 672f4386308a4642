// Frame aborters and the trigger aborter. The communication trigger types trigger
// the hardware on a coarse condition; their model, as the aborter's user, lists
// time windows after the trigger and voltage thresholds, and a frame passes only
// when the trigger source's acquired signal stays strictly between the thresholds
// at the examined points of every window. The samples come straight from
// acquisition memory, before the record is moved.
#pragma once
#include <cstdint>

#include "mapper/implementor.h"

class WfmFacade;

constexpr int TRIGGER_TARGET_WINDOWS = 4;
constexpr float TRIGGER_TARGET_END = -1.0e10f;   // strategy 1: a window starting here ends the list

// Filled by the user at every examination, on the aborter's stack.
struct TRIGGER_TARGETS {
    int32_t searchStrategy;   // 1: one threshold pair (element 0) for all windows
    float upperThreshold[TRIGGER_TARGET_WINDOWS];   // volts
    float lowerThreshold[TRIGGER_TARGET_WINDOWS];
    float windowStart[TRIGGER_TARGET_WINDOWS];      // seconds after the trigger
    float windowEnd[TRIGGER_TARGET_WINDOWS];
};

class ITrigAbortUser {
public:
    virtual uint32_t getSource() = 0;   // the trigger's source enumerator
    virtual float getAbortUpperThreshold() = 0;
    virtual float getAbortLowerThreshold() = 0;
    virtual void getAbortStartEndTime(short index, float* start, float* end) = 0;
    virtual void fillTargetList(TRIGGER_TARGETS* targets) = 0;

protected:
    ~ITrigAbortUser() = default;
};

class IAcqAborter : public virtual IImplementor {
public:
    // 1: the frame may be kept.
    virtual int framePasses(int frame) = 0;
    virtual int operator==(const IAcqAborter& other) const = 0;
};

class AcqTrigAborter : public virtual IAcqAborter {
public:
    AcqTrigAborter() = default;
    AcqTrigAborter(const AcqTrigAborter&) = delete;
    AcqTrigAborter& operator=(const AcqTrigAborter&) = delete;

    void hookup() override {}
    // Registers the aborter with the frame checks (once).
    void activate() override;
    void deactivate() override;
    // Owners deactivate first: destroying it does not leave the list.
    ~AcqTrigAborter() override = default;

    void update() override {}
    void modelChanged() override {}
    // A new wrapper (the caller owns it) through which the type models drive it.
    IImplementor* asDispatched() override;

    int framePasses(int frame) override;
    int operator==(const IAcqAborter& other) const override;

    // The user must be attached before the first activation.
    void attachTo(ITrigAbortUser* user);
    // One window, thresholds in volts: 1 passes, 0 fails.
    int framePasses(int frame, float start, float end, float upper, float lower);
    // The window's samples of one channel against levels in sample codes.
    int triggerExaminer(int32_t channel, WfmFacade* header, double start, double end, int32_t upperLevel,
                        int32_t lowerLevel, uint32_t frame);

    bool isActive() const { return active != 0; }

private:
    int32_t active = 0;
    ITrigAbortUser* user = nullptr;
};

// Shell switches: when newStartPointDebug is non-zero every window starts at
// newStartPoint picoseconds.
extern int32_t newStartPointDebug;
extern int32_t newStartPoint;
