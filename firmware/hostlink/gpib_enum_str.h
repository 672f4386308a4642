// Remote-command mnemonics of enumerators: the keyword a query answers for an
// enumerator of a parameter, and back. Holds the keyword lists of the mask
// standards and the serial-trigger codes.
#pragma once
#include <cstdint>

// The mnemonic of enumerator of parameter paramId; null when it has none.
const char* gpibGetEnumStr(uint32_t paramId, uint32_t enumerator);
// The enumerator of a mnemonic (case-insensitive) for paramId; 0 when none.
uint32_t gpibEnumFromStr(uint32_t paramId, const char* mnemonic);
