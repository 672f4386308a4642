// Internal: the table of simulated regions behind fixed board addresses, shared
// by the board-support files.
#pragma once
#include <cstdint>
#include "boardsim.h"

namespace boardsim {

// Memory answering at [base, base+size): bytes in bus order.
void addMemoryRegion(uint32_t base, uint32_t size, uint8_t* bytes, bool readOnly);
// A device answering at [base, base+size); later additions take precedence.
void addDeviceRegion(uint32_t base, uint32_t size, BoardsimDevice device);

// Pieces that the default regions are built from.
uint8_t* nvramImage();          // NV_RAM_SIZE bytes at a fixed host address
uint8_t* bootRomImage();        // kBootRomSize bytes
BoardsimDevice pciConfigAddressPort();
BoardsimDevice pciConfigDataPort();

constexpr uint32_t kCpuMemBase = 0x00000000;
constexpr uint32_t kCpuMemMax = 0x10000000;       // largest processor memory of any board
constexpr uint32_t kCpuMemDefault = 0x08000000;   // what boards 7 and 8 carry
constexpr uint32_t kBusWindowBase = 0x80100000;
constexpr uint32_t kBusWindowSize = 0x00100000;
constexpr uint32_t kNvramWindowBase = 0xFD0E0000;
constexpr uint32_t kSuperIoUartBase = 0xFE0002F8;
constexpr uint32_t kPciConfigAddressBase = 0xFEC00000;
constexpr uint32_t kPciConfigAddressSize = 0x00200000;
constexpr uint32_t kPciConfigDataBase = 0xFEE00000;
constexpr uint32_t kPciConfigDataSize = 0x00100000;
constexpr uint32_t kBootRomBase = 0xFF800000;
constexpr uint32_t kBootRomSize = 0x1000;
constexpr uint32_t kCpuBoardRegsBase = 0xFFFEFF00;
constexpr uint32_t kCpuBoardRegsSize = 0x100;
constexpr uint32_t kDipSwitchRegister = 0xFFFEFFC0;   // inside the board registers

}  // namespace boardsim
