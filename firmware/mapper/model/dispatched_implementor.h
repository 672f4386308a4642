// An implementor that drives another one a pass-step later: its early hooks run at
// once in the caller, and its own callers, when they run in the pass, activate,
// deactivate or update the target. Its callers are registered before the target's,
// so the target's run after them at the same priority, still in the same pass.
#pragma once
#include <cstdint>

#include "mapper/implementor.h"

class DispatchedImplementor : public virtual IImplementor {
public:
    explicit DispatchedImplementor(IImplementor* target);
    // Its own three callers, then the target's hookup.
    void hookup() override;
    void activate() override;
    void deactivate() override;
    void update() override;
    void modelChanged() override;
    IImplementor* asDispatched() override { return this; }
    ~DispatchedImplementor() override;   // never destroyed: asserts

    void activateNow();
    void deactivateNow();
    void updateNow();
    void schedule(ConsFuncObjectInterface* consFunc);
    bool isActive() const { return active == 1; }
    bool notActive() const { return !isActive(); }

protected:
    virtual void doEarlyActivate() {}
    virtual void doEarlyDeactivate() {}
    virtual void doEarlyUpdate() {}

private:
    CommandCaller<DispatchedImplementor>* updateCaller = nullptr;
    CommandCaller<DispatchedImplementor>* deactivateCaller = nullptr;
    CommandCaller<DispatchedImplementor>* activateCaller = nullptr;
    int32_t active = 0;
    int32_t wanted = 0;
    IImplementor* target;
};
