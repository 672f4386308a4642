// A 16550-compatible UART as the board's Super I/O chip carries it: eight byte
// registers, 16-byte receive and transmit FIFOs, and one interrupt output.
//
// A line thread moves bytes at the line's pace: each transmitted byte reaches the far
// end (the sink) one byte time after the previous one, and bytes the far end sends
// arrive in the receive FIFO at the same pace. The far end holds a byte back while the
// receive FIFO is full, so a slow host never loses data. The character time-out is
// signalled when the receive FIFO holds bytes below its trigger level and nothing has
// arrived or been read for four byte times. The interrupt callback runs on each rise
// of the interrupt output, never with the UART's lock held.
#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "vxWorks.h"

// Register offsets.
#define UART_RBR_THR 0   // receive / transmit holding; divisor low with LCR bit 7
#define UART_IER     1   // interrupt enable; divisor high with LCR bit 7
#define UART_IIR_FCR 2   // interrupt identification (read) / FIFO control (write)
#define UART_LCR     3
#define UART_MCR     4
#define UART_LSR     5
#define UART_MSR     6
#define UART_SCR     7

class Uart16550 {
public:
    using Sink = std::function<void(UINT8)>;
    using Raise = std::function<void()>;

    explicit Uart16550(Sink sink, std::chrono::microseconds byteTime = std::chrono::microseconds(40));
    ~Uart16550();
    Uart16550(const Uart16550&) = delete;
    Uart16550& operator=(const Uart16550&) = delete;

    // The processor's byte accesses of register 0-7.
    UINT8 read(int reg);
    void write(int reg, UINT8 value);

    void setInterrupt(Raise raise);
    // Far end: bytes to arrive at the receiver, in order.
    void send(const UINT8* bytes, size_t count);
    // Far end in reset: whatever it had not yet put on the line is lost.
    void dropUnsent();

    // Back door.
    UINT16 divisor();
    UINT8 lineControl();
    UINT8 interruptEnable();
    UINT8 modemControl();
    UINT8 fifoControl();       // the last value written
    bool interruptLine();      // the output as it is now
    bool transmitterIdle();    // nothing in the FIFO or being shifted out
    size_t unsentToReceiver(); // bytes the far end queued that have not arrived yet
    // Power-on state: registers 0, FIFOs empty, nothing queued either way.
    void reset();

private:
    using Clock = std::chrono::steady_clock;
    void lineThread();
    bool conditionLocked() const;   // interrupt output, from the state
    UINT8 identificationLocked() const;
    // After a state change: whether the output rose (the caller raises, unlocked).
    bool updateLocked();
    void raiseIf(bool rose);
    size_t triggerLevel() const;

    Sink sink_;
    Raise raise_;
    const std::chrono::microseconds byteTime_;

    std::mutex m_;
    std::condition_variable cv_;
    bool stop_ = false;
    UINT8 ier_ = 0, lcr_ = 0, mcr_ = 0, scr_ = 0, fcr_ = 0, dll_ = 0, dlm_ = 0;
    bool fifoEnabled_ = false;
    std::deque<UINT8> rx_, tx_, inbound_;
    bool shifting_ = false;
    bool delivering_ = false;   // the shifted byte is on its way to the far end
    UINT8 shiftByte_ = 0;
    Clock::time_point shiftDone_{};
    Clock::time_point nextArrival_{};
    Clock::time_point lastRxActivity_{};
    bool timeoutActive_ = false;
    bool threPending_ = false;
    bool line_ = false;
    std::thread thread_;
};
