#include "trigger/trig_sup_lock.h"

#include "platform/crit_section.h"

namespace {

// Built on first use: the supervisor runs from start-up code and static tests.
CritSection& supervisorSection()
{
    static CritSection section;
    return section;
}

}  // namespace

TrigSupervisorLock::TrigSupervisorLock()
{
    supervisorSection().enter();
}

TrigSupervisorLock::~TrigSupervisorLock()
{
    supervisorSection().leave();
}

bool trigSupervisorLockHeld()
{
    return supervisorSection().entered();
}
