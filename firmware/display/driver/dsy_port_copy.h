// Copies between memory and one of the controller's 16-bit data ports. The port
// address never advances; the controller is little-endian, so a half-word the
// processor writes arrives byte-swapped (its high byte is the controller's low
// data byte). Each routine sets the transfer direction first and returns count.
#pragma once
#include <cstdint>

uint32_t dsyCopyByteToPortLo(uint32_t port, const uint8_t* bytes, uint32_t count);
uint32_t dsyCopyByteToPortHi(uint32_t port, const uint8_t* bytes, uint32_t count);
uint32_t dsyCopyToPort(uint32_t port, const uint16_t* words, uint32_t count);
uint32_t dsyCopyToPortShiftLeft(uint32_t port, const uint16_t* words, uint32_t count);
uint32_t dsyCopyByteFromPortLo(uint32_t port, uint8_t* bytes, uint32_t count);
uint32_t dsyCopyShortFromPortLo(uint32_t port, uint16_t* words, uint32_t count);
uint32_t dsyCopyFromPort(uint32_t port, uint16_t* words, uint32_t count);

// The last dsyCopyToPort call, for debugging.
extern const uint16_t* dsyLastCopySource;
extern uint32_t dsyLastCopyPort;
extern uint32_t dsyLastCopyCount;
