// NI-488.2 device-driver calls on the board "gpib0", used as a device (talker and
// listener, never controller). On this host the bus is a raw TCP socket: a client's
// bytes arrive as listen-addressed program messages, and the device is addressed to
// talk while its serial-poll byte shows message available (see README "GPIB
// stand-in"). Every call returns the new status word, also kept with the error
// code and byte counts in the calling task's own ibsta, iberr, ibcnt and ibcntl.
#pragma once
#include <cstdint>

// Status bits (ibsta).
#define ERR  0x8000   // the call failed; iberr says why
#define TIMO 0x4000   // time limit reached
#define END  0x2000   // END or end-of-string seen on the last read
#define SRQI 0x1000   // SRQ asserted (controller only)
#define RQS  0x0800   // device requesting service
#define CMPL 0x0100   // I/O completed
#define LOK  0x0080   // remote lockout
#define REM  0x0040   // remote state
#define CIC  0x0020   // controller in charge
#define ATN  0x0010   // attention asserted
#define TACS 0x0008   // addressed to talk
#define LACS 0x0004   // addressed to listen
#define DTAS 0x0002   // device trigger (group execute trigger received)
#define DCAS 0x0001   // device clear received

// Error codes (iberr, meaningful when ERR is set).
#define EDVR 0    // system error (bad descriptor, board off line)
#define ECIC 1    // not controller in charge
#define ENOL 2    // write found no listeners
#define EADR 3    // not addressed as the call needs
#define EARG 4    // bad argument
#define ESAC 5    // not system controller
#define EABO 6    // call aborted (ibstop, device clear, going off line)
#define ENEB 7    // no such board
#define EDMA 8    // DMA error
#define EOIP 10   // I/O already in progress
#define ECAP 11   // no capability
#define EFSO 12   // file system error
#define EBUS 14   // bus error
#define ESTB 15   // serial poll queue overflow
#define ESRQ 16   // SRQ stuck on
#define ETAB 20   // table problem
#define ELCK 21   // board or address locked

// Time limits (ibtmo).
#define TNONE   0    // none
#define T10us   1
#define T30us   2
#define T100us  3
#define T300us  4
#define T1ms    5
#define T3ms    6
#define T10ms   7
#define T30ms   8
#define T100ms  9
#define T300ms  10
#define T1s     11
#define T3s     12
#define T10s    13
#define T30s    14
#define T100s   15
#define T300s   16
#define T1000s  17

// End-of-string mode bits (ibeos: high byte; the low byte is the character).
#define REOS 0x0400   // end reads on the character
#define XEOS 0x0800   // send END with the character
#define BIN  0x1000   // compare all eight bits

// Status, error and counts of the calling task's last call.
extern thread_local int ibsta;
extern thread_local int iberr;
extern thread_local int ibcnt;
extern thread_local int32_t ibcntl;

int ibfind(const char* name);                          // descriptor, or -1 (ERR)
int ibeos(int ud, int v);
int ibtmo(int ud, int v);
int ibpad(int ud, int address);                        // 0 to 30
int ibdma(int ud, int v);
int ibonl(int ud, int v);                              // 0: off line (descriptor then invalid)
int ibwait(int ud, int mask);                          // mask 0: the status at once
int ibrd(int ud, void* buffer, int32_t count);
int ibwrt(int ud, const void* buffer, int32_t count);
int ibeot(int ud, int v);                              // 1: END with a write's last byte
int ibstop(int ud);                                    // ERR with EABO when it aborted a call
int ibrsv(int ud, int v);                              // serial-poll byte; bit 6 asserts SRQ

// Test interface of the stand-in: what a controller on the bus does, without a
// socket client. The socket's controller keeps working alongside; tests that drive
// the bus themselves connect no client.
namespace gpibsim {

// Off line, no client, every setting and latched condition back to power-on.
void reset();
// TCP port the board listens on while on line (MVL_GPIB_PORT, default 5025; 0
// picks a free port), and the port actually bound, 0 while not listening.
void setPort(int port);
int listeningPort();
bool isOnLine();
bool clientConnected();

// Addressing as the controller commands it (listen and talk exclude each other).
void setListen(bool on);
void setTalk(bool on);
void deviceClear();                  // latches DCAS; aborts a read or write in progress
void trigger();                      // latches DTAS
void setLockout(bool on);            // LOK
// Bytes the controller sends while the device listens; end puts END on the last one.
void send(const void* bytes, int count, bool end);
// Bytes the device has talked that no socket client took, with whether END came.
int takeTalked(void* buffer, int capacity, bool* endSeen);

int pollByte();                      // the ibrsv byte as it stands (bit 6: SRQ)
bool srq();
int serialPoll();                    // the byte a serial poll reads; clears request service
// Calls now blocked in ibwait, ibrd or ibwrt; and calls overlapping on the
// descriptor (other than ibstop) counted since reset.
int blockedCalls();
int overlappedCalls();
// ibrd calls in progress; ibstop calls that aborted a blocked call since reset.
int readsInProgress();
uint64_t stopsDelivered();

}  // namespace gpibsim
