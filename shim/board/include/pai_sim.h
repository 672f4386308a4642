// The PCI acquisition interface (PAI) chip of the simulated board and its test back
// door. Its base registers are words 0-255 of the acquisition-board bus window
// (0x80100000 up; little-endian words); its PCI configuration space is the board's.
//
// Register words the chip gives meaning to (the rest only store what is written):
//   0    enables: bit 1 global, 22 acquisition board, 24 display, 27 DMA A done,
//        28 DMA B done, 30 target abort, 31 master abort
//   1    bit 26 demultiplexer request latched, bit 27 display request latched
//        (set while a channel moves data; writing 1 clears)
//   4, 5 channel A, B control: bit 0 run (reads 1 while the transfer runs), bit 1
//        reset (held: the channel stops and forgets its state and status), bit 2
//        linked, bit 7 tee (channel A), bit 12 page-pointer fetch aborted, bit 13
//        master aborted (no device at an address; read-only, cleared by reset)
//   6    page size of linked transfers in 32-bit words (bits 0-15)
//   16-19, 20-23  channel A, B: transfer count (bits 0-27; A counts 16-bit points,
//        B 32-bit words), pointer, descriptor table, first page's 32-bit words
//   240  interrupt readback (read-only): bits 0-7 acquisition-board status, 22, 24,
//        27, 28, 30, 31 pending as in word 0
// Channel A moves the acquisition data into processor memory and, with the tee, the
// same bytes into display memory; channel B moves processor memory into display
// memory. Addresses are bus addresses (vMemLib.h). A linked transfer writes the
// first page's words at the pointer (0 words: a whole page), then each further page
// at the next entry of the descriptor table (little-endian 32-bit addresses). Bytes
// are moved as they are; packing and swapping controls are stored, not applied.
// The chip's interrupt is board PCI interrupt pin 10; it is raised whenever an
// enabled source becomes pending with the global enable on.
//
// Channel B and the tee deliver their bytes to the display controller's DMA input
// (dsy_sim.h), which hands them to the port its DMASel selects; the start of a tee
// transfer drops the tee bytes the raster engine still kept (dsy_sim_raster.h). The display's
// interrupt line (pending bit 24) is the controller's interrupt status word 0x03
// (pending sources not masked). In the display-image mode (channel A control bit 15)
// the end of a channel B transfer, or of a channel A transfer (a fast raster map
// into a bitmap buffer), makes display source 0x04 pending, once per
// transfer, also when the mode is set after the transfer ended.
#pragma once
#include <vector>

#include "vxWorks.h"

#define PAI_SIM_BASE 0x80100000u
#define PAI_SIM_PCI_PIN 10
#define PAI_SIM_DSY_BASE 0x80100400u

// Attaches the chip to the bus window and starts its DMA engine; idempotent. The back
// door calls below install it too.
void paiSimInstall();
// Power-on state: registers 0 (the status byte 0xF5, nothing active), memories
// empty, no request held, count of raised interrupts 0; the display controller's
// pending sources and mask 0 and its kept bytes dropped.
void paiSimReset();

struct PaiSimField {
    const char* name;
    int word;
    int lsb;
    int width;
};
// The fields above by their register names.
const std::vector<PaiSimField>& paiSimFields();
UINT32 paiSimRegister(int word);   // the little-endian register value

// The acquisition data the demultiplexer offers channel A, from its start. A channel A
// transfer waits (makes no progress) while none is left.
void paiSimSetAcqData(const std::vector<UINT8>& bytes);
size_t paiSimAcqDataLeft();
// Every byte channel B and the tee delivered to a display port whose engine is not
// simulated (DMASel other than PIXACC_WT), and the trace data port's, oldest first.
std::vector<UINT8> paiSimDisplayData();
void paiSimClearDisplayData();
// While held, the channel's transfer makes no progress (no data request).
void paiSimHoldRequests(int channel, bool hold);

// Acquisition-board interrupt: status byte (readback bits 0-7; bits 0, 2 and 4-7 are
// active low) and the pending line (bit 22). A display source (vertical interval,
// 0x80) becomes pending or is withdrawn; the display's mask still applies.
void paiSimSetAcqBoardStatus(UINT8 status);
void paiSimSetAcqBoardInterrupt(bool pending);
void paiSimSetDisplayInterrupt(bool pending);
int paiSimInterruptsRaised();
