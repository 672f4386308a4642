// Set by the mask autoset when the standard mask asks that the next acquisition
// operation-complete notice be held back; the acquisition clears it when it does so.
#pragma once
#include <cstdint>

extern uint8_t maskAutoset_ignore_AcqOPC;
