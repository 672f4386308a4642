// The trigger supervisor's lock. Single field writes are atomic in the register
// layer, but a multi-step sequence (a BTL change set, a word-8 write with its
// force-trigger shadow update, the DTC state merge, the power-on programming) is
// not: every such sequence holds this lock for its whole length.
//
// The lock is recursive (a sequence may call another), taken innermost (after
// any caller's own locks) and held for one sequence only: never across a poll,
// a sleep or a wait for the hardware.
#pragma once

class TrigSupervisorLock {
public:
    TrigSupervisorLock();
    ~TrigSupervisorLock();
    TrigSupervisorLock(const TrigSupervisorLock&) = delete;
    TrigSupervisorLock& operator=(const TrigSupervisorLock&) = delete;
};

// True when the calling task holds the supervisor lock.
bool trigSupervisorLockHeld();
