// Board support of the simulated real-time processor board.
#pragma once
#include <cstddef>
#include "vxWorks.h"

#define NV_RAM_SIZE 0x20000   // bytes of battery-backed NVRAM

STATUS sysNvRamGet(char* buffer, int length, int offset);
STATUS sysNvRamSet(const char* buffer, int length, int offset);
char* sysNvRamBase();        // the NVRAM as mapped memory (RAM disk lives inside it)
char* usrNvGetBase();        // the same base, under the name the kernel configuration uses
// The board support's table checksum (CRC-16, polynomial 0x1021, start 0xFFFF) of
// length bytes, for the checksum word the firmware keeps over its NVRAM tables.
UINT16 sysNvRamChecksum(const char* bytes, int length);

const char* sysModel();
const char* sysBspRev();
int sysBoardIdGet();
int sysBoardOptionIdGet();
int sysCtrlDipSwitchGet();
UINT8 getLED();
void setLED(UINT8 value);
int sysAmbientTempGet();      // degrees Celsius, rounded
// Last reading of a temperature sensor in degrees C ("/dev/tsAmbAcq": the
// acquisition board's ambient); NaN for a device the board does not have.
float tcsGetLastInputTemperature(const char* device);
STATUS sysEnetAddrGet(int unit, UINT8* address);   // six bytes
// Configures the device at a PCI configuration address: I/O base, memory base, command.
STATUS sysPciDevConfig(UINT32 configAddress, UINT32 ioBase, UINT32 memBase, UINT32 command);
STATUS sysPciIntRoute(int pin, int irq);
STATUS vxMemProbe(char* address, int mode, int length, char* value);
void sysToMonitor(int startType);

// The processor's machine state register and floating-point status and control
// register of the calling task; each task keeps its own (saved with its context).
UINT32 vxMsrGet();
void vxMsrSet(UINT32 value);
UINT32 vxFpscrGet();
void vxFpscrSet(UINT32 value);

#define VX_READ  0
#define VX_WRITE 1

// Fixed board addresses. On this host they are not process addresses: the firmware
// reaches them through the calls below, which act as the board processor's
// big-endian loads and stores. Simulated regions:
//   0x00000000  processor memory (128 MiB unless the board configuration says otherwise)
//   0x80100000  acquisition-board bus window, 1 MiB (PCI memory window of the PAI)
//   0xFD0E0000  NVRAM window (the NVRAM image itself)
//   0xFE0002F8  Super I/O UART (8 byte registers)
//   0xFEC00000  PCI configuration address port (the whole 2 MiB aliases it)
//   0xFEE00000  PCI configuration data port (the whole 1 MiB aliases it)
//   0xFF800000  boot ROM, 4 KiB, read-only; its version text at 0xFF800030
//   0xFFFEFF00  processor-board registers, 256 bytes (UART of board 0x55, reset register;
//               the DIP switches, sysCtrlDipSwitchGet's low 16 bits, read-only at 0xFFFEFFC0)
// An address outside every region reads all ones and ignores writes, like a bus
// cycle that nobody answers; vxMemProbe reports it as an error.
#define BOOT_ROM_VERSION_ADDR 0xFF800030u
// PCI vendor id of the board maker, reported by the acquisition interface (PAI) chip.
#define SYS_PAI_PCI_VENDOR_ID 0x1A5E

UINT8 sysBusRead8(UINT32 boardAddress);
UINT16 sysBusRead16(UINT32 boardAddress);
UINT32 sysBusRead32(UINT32 boardAddress);
void sysBusWrite8(UINT32 boardAddress, UINT8 value);
void sysBusWrite16(UINT32 boardAddress, UINT16 value);
void sysBusWrite32(UINT32 boardAddress, UINT32 value);

// Host pointer to the bytes at a board address in a memory region (processor
// memory, bus window, NVRAM window, boot ROM); NULL when [address, address+length)
// is not inside one, or the address belongs to a simulated device.
void* boardsimMapAddress(UINT32 boardAddress, size_t length = 1);
