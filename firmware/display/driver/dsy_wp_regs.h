// The prepared register set of the display window, taken over by the controller
// at the next vertical interval.
#pragma once
#include <cstdint>

// Asks for the prepared set at the next vertical interval (DSUpdAtVTI).
void dsyWPApplyNextRegs();
// 1 while a set or a plane swap still waits for the vertical interval.
int32_t dsyWPWaitingOnNext();
