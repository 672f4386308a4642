// The board's 2048-byte serial EEPROM on the IIC bus, which holds the two service
// banks of the calibration-constant store. Each page write and each read holds the
// IIC bus lock only for its own transfer; the write cycle after a page is waited
// out by the addressing retries.
#pragma once
#include <cstdint>

constexpr uint32_t X24165_CAPACITY = 2048;
constexpr uint32_t X24165_PAGE = 32;
constexpr uint32_t X24165_PROTECT_REGISTER = 2047;

// Starts a transfer at address (bits 8-10 in the device select byte); 1 when the
// device answered within 11 attempts, 0 otherwise. The caller holds the bus lock.
int32_t address24165(uint32_t address, int32_t write);
// 1 with the bytes read, 0 when the device did not answer. The area must lie
// within the device (assertion).
int32_t nvMem_read(uint32_t romAddress, uint8_t* buffer, uint32_t size);
// 1 when every byte was acknowledged, 0 otherwise; written page by page, never
// across a 32-byte boundary. The area must lie within the device (assertion).
int32_t nvMem_write(uint32_t romAddress, const uint8_t* data, uint32_t dataLen);
// Sets the write-enable latch (0x02 to the write-protect register).
int32_t nvMem_writeEnable();
// Console: removes the block protection (0x02, 0x06, 0x02 to the register).
int32_t x24165_NVwriteEnable();
