// The calibration-constant ids: 1062 constants in 18 banks, numbered bank by bank
// from bank 0, within a bank by type (unsigned 16-bit, signed 16-bit, 32-bit,
// float, block), within a type in table order. Each id has a unique name, a type
// and a bank; these tables are what outside tools and the bank files agree on.
#pragma once
#include <cstdint>

constexpr int32_t CC_CONSTANT_COUNT = 1062;
constexpr int32_t CC_BANKS = 18;
constexpr int32_t CC_TYPE_COUNT = 5;   // the type codes 1..5 of cal_const_store.h

// The name of an id, nullptr outside 0..1061.
const char* cc_nameOf(int32_t id);
// The id of an exact name, -1 when none.
int32_t cc_idForString(const char* name);
// 1 when the name exists and has that type code.
int32_t cc_isValidConstant(const char* name, int32_t type);
// The type code; 0 with "cc_type: cc_id (%x) out of range\n" outside 0..1061.
int32_t cc_type(int32_t id);
// The bank; -1 with "cc_getBank: cc_id (%x) out of range\n" outside 0..1061.
int32_t cc_getBank(int32_t id);
// Bytes of the constant: 2, 4 or the block's length; 0 with
// "cc_getSize(%d): bad type\n" for an id without a constant.
int32_t cc_getSize(int32_t id);
// Data bytes of a bank: 2 per 16-bit, 4 per 32-bit or float constant, plus the
// blocks' lengths. Asserts 0 <= bank < 18.
int32_t cc_sizeBank(int32_t bank);
// Constants of a type code (1..5) in a bank, and the first id of the bank.
int32_t cc_bankTypeCount(int32_t bank, int32_t type);
int32_t cc_bankFirstId(int32_t bank);
// The position of the id in its bank's array of its type.
int32_t cc_indexInType(int32_t id);
// The bank behind a bank id of the bank-id operations; asserts 0 <= bankId < 18.
int32_t cc_bankOfId(int32_t bankId);
// True for the two banks kept in the EEPROM (4 and 17).
bool isExtBank(int32_t bank);
// Running checksum over bytes from c: c = (c << 1) ^ 0x04C11DB7 when its top bit
// was set, else c << 1; then c ^= byte.
uint32_t cc_chksum(uint32_t c, const uint8_t* bytes, uint32_t count);
