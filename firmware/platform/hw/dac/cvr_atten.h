// The calibration-voltage attenuator, switched by the acquisition co-processor
// (command 2): GTL NCVR and ProbeComp are kept in a shadow byte and sent as one
// command, re-sent whenever the co-processor reports that it powered up.
#pragma once
#include <cstdint>

#include "platform/hw/rax_types.h"
#include "vxWorks.h"

// Byte 0 the command (0x20), byte 1 the last attenuator byte sent.
extern UINT8 cvrCommand[2];
// Hardware code of the settings "GND", "1X", "10X", "100X".
extern const UINT8 NCVR_hwLUT[4];

void setCVRAtten(const RaxRegister* reg, int instance);   // commit of NCVR, ProbeComp
void registerCVRrestoration();                              // GTL finalize
void replaceCVRstate(UINT8* message);                       // power-up report
