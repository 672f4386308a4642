// The attenuator relays with their 50-ohm overload protection. Task-level relay
// updates are serialised by the attenuator lock; the overload interrupt does not take
// it: it forces overloaded channels to 1 MOhm and either drives the relays itself or,
// when a task is in the middle of an update, makes that task drive them again.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"

// Coil byte of each logical setting (Gain x 8 + Termination x 4 + Coupling).
extern const uint8_t Logical2PhysicalTranslation[24];

void initAtten();   // Attenuator initialize
void upd8Attenuators(const RaxRegister* reg, int devIndex);
void upd8LogicalAttenuators(const RaxRegister* reg, int devIndex);
void outputAttenCoils();
void outputLogicalDrive();
// Overload interrupt of the acquisition board (interrupt level).
void serviceOverheatInterrupt();
// Waits for an overload interrupt, then returns and clears the pending channels
// (bit 0 = channel 1); 0 when woken by wakeOverheatWaiter. Needs initAtten.
uint32_t getOverheatEvents();
// Whether initAtten has made the overload signal getOverheatEvents waits on.
bool overheatEventsAvailable();
// Lets a waiting getOverheatEvents return (a watcher that is to stop).
void wakeOverheatWaiter();
