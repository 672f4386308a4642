// The acquisition co-processor of the simulated board, on the far end of the Super
// I/O UART, and its test back door.
//
// The co-processor frames the commands it receives (command number in the high
// nibble of the first byte; lengths: 1 -> 3 bytes, 2 -> 2, 4 -> 3 + n, 5 -> 2, 6 -> 4,
// every other command 1) and answers:
//   4  probe bus write (port, device >> 1, n, data): status reply 0xE4, 0x00; the bytes
//      are kept per port and go to the addressed IIC device (below)
//   5  probe bus byte read (port, device >> 1): 0xF1 and the addressed device's byte
//   6  probe ROM read (port, device, offset, count): count bytes of the port's ROM from
//      (device AND 7) * 256 + offset, as 0xF0+count (count <= 15) or 0xF0, count, ...
//   7  report switch: kind = (byte >> 1) AND 7 on or off
//   10 alive query: 0xF1, 0x59
//   14 probe code request: report 0x90 + port, the port's code
// Probe reports (kind 9, sent while report kind 0 is switched on): a code change set
// through the back door reports 0x90 + port and the code; an interrupt line change
// reports 0x98 and the interrupt word (bit port + 4: the port's line is high).
//
// IIC devices of a port, by 8-bit address (bit 0 dropped): 0xA0-0xAE are the
// accessory memory's 256-byte partitions, read as (device AND 7) * 256 + offset of
// the port's image; any other address is a register device (I/O expander,
// potentiometer) whose last written byte is what a byte read returns (0xFF until
// written, or as set). A one-shot read failure answers the next reads of a port with
// a failing status; an unstable first byte answers the next reads of memory byte 0
// with a changing value.
//   1  DAC value: kept; a settle report 0xD0 follows while report kind 2 is on
//   2  CVR attenuator byte: kept (cal_source_sim.h turns it into the CVR output)
//   0xF0 nudge: a reply that was held back (acqprocSimHoldReplies) is sent now
// While the reset line (GTL word 252 bit 3) is held it hears nothing and says nothing;
// a few milliseconds after the line is released it sends its power-up report
// 0x80 + status. It samples the line every millisecond and whenever the processor
// touches the UART.
#pragma once
#include <vector>

#include "vxWorks.h"

class Uart16550;

// Attaches the UART at both Super I/O addresses the boards use (0xFE0002F8 and
// 0xFFFEFF00) and wires the co-processor to it; idempotent. The back door calls
// below install it too.
void acqprocSimInstall();
Uart16550& acqprocSimUart();

// Forgets the logs and every fault setting; ROMs, codes and bus bytes return to
// their power-on contents (ROMs all 0xFF, codes 15: a bare input reads as a 1X probe, bus bytes 0xFF).
void acqprocSimReset();

// What the co-processor heard: every byte, and the framed commands, oldest first.
std::vector<UINT8> acqprocSimReceived();
std::vector<std::vector<UINT8>> acqprocSimCommands();
int acqprocSimNudges();       // 0xF0 bytes heard
int acqprocSimBoots();        // releases of the reset line
UINT8 acqprocSimReportMask(); // bit k: report kind k switched on
std::vector<UINT8> acqprocSimProbeBusWrites(int port);   // data bytes of command 4
int acqprocSimDacValue(int dac);   // last value of command 1, -1 if none
int acqprocSimCvrAttenByte();      // last byte of command 2 (CVR attenuator), -1 if none

// Bytes sent to the firmware as they are (reports, malformed frames).
void acqprocSimSend(const std::vector<UINT8>& bytes);
// The external sample-clock reference was lost (0) or is locked (non-zero): a clock
// reference report (kind 12, one byte: 0xC0 lost, 0xC1 locked), sent only while
// report kind 1 is switched on and the co-processor is neither silent nor held in
// reset. Returns 1 when the report went out, else 0.
int acqprocSimReportReference(int locked);
// The next `times` queries of this command number are answered 0xE0 + command, status.
void acqprocSimAnswerWithStatus(int command, UINT8 status, int times);
// The next query is answered with these bytes instead.
void acqprocSimReplaceNextReply(const std::vector<UINT8>& bytes);
// The replies to the next `count` queries are held back until a nudge asks for them.
void acqprocSimHoldReplies(int count);
// Silent: nothing is answered or reported, not even the power-up report.
void acqprocSimSetSilent(bool silent);
// Status nibble of the power-up report (0 = good).
void acqprocSimSetPowerUpStatus(int status);

void acqprocSimSetProbeRom(int port, const std::vector<UINT8>& rom);
// Sets the code the port answers with; no report.
void acqprocSimSetProbeCode(int port, UINT8 code);
// The byte every register device without a value of its own answers with.
void acqprocSimSetProbeBusByte(int port, UINT8 value);

// Accessory back door (the shell reaches the int/string forms):
// Loads the port's memory image from a file (at most 2048 bytes; the rest 0xFF).
// Returns the number of bytes loaded, -1 when the file cannot be read.
int acqprocSimLoadProbeImage(int port, const char* path);
// Sets the port's code and reports it (kind 9) when probe reports are on.
void acqprocSimPlugCode(int port, int code);
// Sets the port's interrupt line (0 low, 1 high), reporting the interrupt word when
// it changed and probe reports are on; toggle flips it.
void acqprocSimSetProbeInterrupt(int port, int high);
void acqprocSimToggleProbeInterrupt(int port);
int acqprocSimProbeInterruptWord();   // bit port + 4: the line is high
// A register device's byte (I/O expander input, potentiometer) as a read answers it.
void acqprocSimSetIicByte(int port, int device, int value);
// The last byte written to a register device, -1 when none.
int acqprocSimIicWritten(int port, int device);
// The next `count` reads (commands 5 and 6) of the port fail with a bad status.
void acqprocSimFailProbeReads(int port, int count);
// The next `count` reads of memory byte 0 of the port answer changing values.
void acqprocSimUnstableFirstByte(int port, int count);
// The attenuation of the probe plugged into the port as the front end sees it: the
// input is divided by it (1 without a probe). Set from a level-1 code, a level-2
// record's scale, or a description's scale record when an image or code is plugged;
// the back door may set it too.
double acqprocSimProbeAttenuation(int port);
void acqprocSimSetProbeAttenuation(int port, double attenuation);
