// Board support of the simulated real-time processor board.
#pragma once
#include "vxWorks.h"

#define NV_RAM_SIZE 0x20000   // bytes of battery-backed NVRAM

STATUS sysNvRamGet(char* buffer, int length, int offset);
STATUS sysNvRamSet(const char* buffer, int length, int offset);
char* sysNvRamBase();        // the NVRAM as mapped memory (RAM disk lives inside it)

const char* sysModel();
const char* sysBspRev();
int sysBoardIdGet();
int sysBoardOptionIdGet();
int sysCtrlDipSwitchGet();
UINT8 getLED();
void setLED(UINT8 value);
int sysAmbientTempGet();      // degrees Celsius
STATUS sysEnetAddrGet(int unit, UINT8* address);   // six bytes
STATUS sysPciDevConfig(UINT32 ioBase, UINT32 memBase, UINT32 memBase2, UINT32 command);
STATUS sysPciIntRoute(int pin, int irq);
STATUS vxMemProbe(char* address, int mode, int length, char* value);
void sysToMonitor(int startType);

#define VX_READ  0
#define VX_WRITE 1
