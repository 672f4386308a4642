// Start-up and device initialisation of the register layer.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"
#include "posixLib.h"

// The devices in name order, null-terminated.
extern const RaxDevice* const raxDeviceList[];
// The devices the register diagnostics test, in their order, null-terminated.
extern const RaxDevice* const AllTestedDevices[];
// The list initialisation and the name search use; null until raxInit.
extern const RaxDevice* const* allDevices;

extern vx_sem_t RaxShadowTransferSem;   // serialises shadow-to-bus transfers
extern vx_sem_t raxBreakSem;            // posted by raxDbgContinue

// Start-up entry: publishes the device list and creates the semaphores.
void raxInit();
void raxInitRegisterLib();

// Initialises a device from its table: force re-initialises an initialised device
// (skipping registers marked to keep), onlyIfNeeded leaves an initialised one alone.
void raxInitDevice(const RaxDevice* dev, bool force, bool onlyIfNeeded);
void raxInitializeDevice(const RaxDevice* dev);
void raxRequireInitOf(const RaxDevice* dev);
// Marks every device uninitialised, then initialises each in list order.
void raxInitializeDevices(bool force);
bool raxInitializing();

// Element n of an 8-, 16- or 32-bit list (width code 0, 1, 2), zero-extended.
uint32_t raxGetValueFromList(const void* list, int n, int widthCode);
