// Latched trigger status of the trigger logic and the acquisition side's note of
// auto-triggered acquisitions.
#pragma once
#include <cstdint>

// Non-zero once an acquisition was auto-triggered or forced; the acquisition side
// ORs its flags in, the trigger system clears it after reading.
extern int16_t triggerSystemAutoTriggerLatch;

// Clears the GTL status latches (TRIGLITRES := 0xFF).
void triggerStatusReset();

// 1 when the trigger logic latched that the last acquisition was auto-triggered
// (GTL PKDTFREE), else 0. The latch holds until the next arm.
int32_t trigLastAcqAutoTriggered();
