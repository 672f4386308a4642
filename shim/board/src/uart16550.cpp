// The simulated 16550 UART (see uart16550.h). One lock guards the registers, the
// FIFOs and the line; the sink and the interrupt callback are called without it, so
// the far end may answer from inside its sink.
#include "uart16550.h"

namespace {

constexpr size_t kFifoDepth = 16;

// Bit 0 set means nothing is pending. The codes are compared as whole low nibbles and not tested
// as flags, since 0x0C also contains the bit of 0x04.
enum : UINT8 {
    kIidNone = 0x01,
    kIidThre = 0x02,
    kIidRda = 0x04,
    kIidTimeout = 0x0C,
};

}  // namespace

Uart16550::Uart16550(Sink sink, std::chrono::microseconds byteTime)
    : sink_(std::move(sink)), byteTime_(byteTime)
{
    // The thread starts in the body, when the members it uses are already constructed.
    thread_ = std::thread([this] { lineThread(); });
}

Uart16550::~Uart16550()
{
    {
        // The line thread holds m_ from its test of stop_ until it sleeps. Setting the flag under
        // the lock keeps the change and its notification from falling into that gap, where join()
        // could wait for ever.
        std::lock_guard<std::mutex> hold(m_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

size_t Uart16550::triggerLevel() const
{
    if (!fifoEnabled_)
        return 1;
    static constexpr size_t levels[4] = {1, 4, 8, 14};
    // The top two bits pick the level: an FCR of 0x81 gives index 2, so 8 bytes.
    return levels[fcr_ >> 6];
}

// The order of the tests is the priority, so received data hides a pending transmitter request.
// The timeout branch matters only below the trigger level: with FCR 0x81, IER 3, three bytes
// waiting and the timeout active, the result is 0x0C | 0xC0 = 0xCC.
UINT8 Uart16550::identificationLocked() const
{
    UINT8 id = kIidNone;
    if ((ier_ & 1) && rx_.size() >= triggerLevel())
        id = kIidRda;
    else if ((ier_ & 1) && timeoutActive_ && !rx_.empty())
        id = kIidTimeout;
    else if ((ier_ & 2) && threPending_)
        id = kIidThre;
    return static_cast<UINT8>(id | (fifoEnabled_ ? 0xC0 : 0));
}

bool Uart16550::conditionLocked() const
{
    return (identificationLocked() & 0x0F) != kIidNone;
}

// Returns true only on a rising edge against the level stored in line_. A request that joins one
// already pending gives no new edge, so a handler has to read the identification until it reports
// none.
bool Uart16550::updateLocked()
{
    bool now = conditionLocked();
    bool rose = now && !line_;
    line_ = now;
    return rose;
}

// Call it without m_ held: it takes the lock itself to copy the callback.
void Uart16550::raiseIf(bool rose)
{
    if (!rose)
        return;
    Raise raise;
    {
        std::lock_guard<std::mutex> hold(m_);
        raise = raise_;
    }
    if (raise)
        raise();
}

UINT8 Uart16550::read(int reg)
{
    UINT8 value = 0;
    bool rose = false;
    {
        std::lock_guard<std::mutex> hold(m_);
        bool dlab = lcr_ & 0x80;
        switch (reg) {
        case UART_RBR_THR:
            if (dlab) {
                value = dll_;
            } else if (!rx_.empty()) {
                value = rx_.front();
                rx_.pop_front();
                // Taking a byte ends a timeout and restarts its count, so the bytes left behind
                // must sit for another four byte times.
                timeoutActive_ = false;
                lastRxActivity_ = Clock::now();
            }
            break;
        case UART_IER:
            value = dlab ? dlm_ : ier_;
            break;
        case UART_IIR_FCR:
            value = identificationLocked();
            // The read acknowledges the transmitter request only when that is the cause it
            // reports. If received data hid it, threPending_ stays set for a later read.
            if ((value & 0x0F) == kIidThre)
                threPending_ = false;
            break;
        case UART_LCR: value = lcr_; break;
        case UART_MCR: value = mcr_; break;
        case UART_LSR:
            // 0x20 returns as soon as the last byte moves to the shift register; 0x40 waits until
            // that byte is shifted out and the sink has returned.
            value = static_cast<UINT8>((rx_.empty() ? 0 : 0x01) | (tx_.empty() ? 0x20 : 0) |
                                       (tx_.empty() && !shifting_ && !delivering_ ? 0x40 : 0));
            break;
        case UART_MSR: value = 0; break;
        case UART_SCR: value = scr_; break;
        default: value = 0xFF; break;
        }
        rose = updateLocked();
    }
    // A read may have made room in rx_, so the line thread must work out its next deadline again.
    cv_.notify_all();
    raiseIf(rose);
    return value;
}

void Uart16550::write(int reg, UINT8 value)
{
    bool rose = false;
    {
        std::lock_guard<std::mutex> hold(m_);
        bool dlab = lcr_ & 0x80;
        switch (reg) {
        case UART_RBR_THR:
            if (dlab) {
                dll_ = value;
            } else {
                if (tx_.size() < (fifoEnabled_ ? kFifoDepth : 1))
                    tx_.push_back(value);   // a full FIFO drops the byte, as the chip does
                threPending_ = false;
            }
            break;
        case UART_IER:
            if (dlab) {
                dlm_ = value;
            } else {
                // Enabling the transmitter interrupt with the transmitter empty raises it.
                if (!(ier_ & 2) && (value & 2) && tx_.empty())
                    threPending_ = true;
                ier_ = value & 0x0F;
            }
            break;
        case UART_IIR_FCR:
            fcr_ = value;
            fifoEnabled_ = value & 1;
            // Switching the FIFOs off empties both, whatever the clear bits say. A byte already in
            // shiftByte_ is not touched and still goes out.
            if ((value & 2) || !fifoEnabled_) {
                rx_.clear();
                timeoutActive_ = false;
            }
            if ((value & 4) || !fifoEnabled_)
                tx_.clear();
            break;
        case UART_LCR: lcr_ = value; break;
        case UART_MCR: mcr_ = value; break;
        case UART_SCR: scr_ = value; break;
        default: break;
        }
        rose = updateLocked();
    }
    cv_.notify_all();
    raiseIf(rose);
}

void Uart16550::setInterrupt(Raise raise)
{
    std::lock_guard<std::mutex> hold(m_);
    raise_ = std::move(raise);
}

// Only queues the bytes and returns. The line thread moves them to rx_ one per byte time, and they
// wait here while rx_ is full.
void Uart16550::send(const UINT8* bytes, size_t count)
{
    {
        std::lock_guard<std::mutex> hold(m_);
        inbound_.insert(inbound_.end(), bytes, bytes + count);
    }
    cv_.notify_all();
}

void Uart16550::dropUnsent()
{
    std::lock_guard<std::mutex> hold(m_);
    inbound_.clear();
}

UINT16 Uart16550::divisor()
{
    std::lock_guard<std::mutex> hold(m_);
    return static_cast<UINT16>(dlm_ << 8 | dll_);
}

UINT8 Uart16550::lineControl()
{
    std::lock_guard<std::mutex> hold(m_);
    return lcr_;
}

UINT8 Uart16550::interruptEnable()
{
    std::lock_guard<std::mutex> hold(m_);
    return ier_;
}

UINT8 Uart16550::modemControl()
{
    std::lock_guard<std::mutex> hold(m_);
    return mcr_;
}

UINT8 Uart16550::fifoControl()
{
    std::lock_guard<std::mutex> hold(m_);
    return fcr_;
}

// Works out the level afresh and leaves line_ alone, so asking does not swallow an edge.
bool Uart16550::interruptLine()
{
    std::lock_guard<std::mutex> hold(m_);
    return conditionLocked();
}

bool Uart16550::transmitterIdle()
{
    std::lock_guard<std::mutex> hold(m_);
    return tx_.empty() && !shifting_ && !delivering_;
}

size_t Uart16550::unsentToReceiver()
{
    std::lock_guard<std::mutex> hold(m_);
    return inbound_.size();
}

// delivering_ is left alone: it belongs to a sink call that may be running, and the line thread
// clears it when that call returns.
void Uart16550::reset()
{
    std::lock_guard<std::mutex> hold(m_);
    ier_ = lcr_ = mcr_ = scr_ = fcr_ = dll_ = dlm_ = 0;
    fifoEnabled_ = false;
    rx_.clear();
    tx_.clear();
    inbound_.clear();
    shifting_ = false;
    timeoutActive_ = false;
    threPending_ = false;
    line_ = false;
}

void Uart16550::lineThread()
{
    std::unique_lock<std::mutex> lk(m_);
    while (!stop_) {
        Clock::time_point now = Clock::now();
        bool deliver = false;
        UINT8 out = 0;
        if (shifting_ && now >= shiftDone_) {
            shifting_ = false;
            deliver = true;
            delivering_ = true;   // the transmitter is empty only once the far end has it
            out = shiftByte_;
        }
        // The next byte starts in the pass that ended the last one, which keeps the line busy back
        // to back.
        if (!shifting_ && !tx_.empty()) {
            shiftByte_ = tx_.front();
            tx_.pop_front();
            shifting_ = true;
            shiftDone_ = now + byteTime_;
            if (tx_.empty())
                threPending_ = true;
        }
        if (!inbound_.empty() && rx_.size() < kFifoDepth && now >= nextArrival_) {
            rx_.push_back(inbound_.front());
            inbound_.pop_front();
            nextArrival_ = now + byteTime_;
            lastRxActivity_ = now;
            timeoutActive_ = false;
        }
        if (!rx_.empty() && !timeoutActive_ && now - lastRxActivity_ >= 4 * byteTime_)
            timeoutActive_ = true;
        bool rose = updateLocked();
        if (deliver || rose) {
            Raise raise = raise_;
            lk.unlock();
            if (rose && raise)
                raise();
            if (deliver && sink_)
                sink_(out);
            lk.lock();
            if (deliver)
                delivering_ = false;
            // Registers, queues and stop_ may have changed while the lock was released, so
            // everything is looked at again before sleeping.
            continue;
        }
        Clock::time_point next = Clock::time_point::max();
        if (shifting_)
            next = shiftDone_;
        // These conditions mirror the steps above. Without the test for room, a full rx_ with an
        // arrival already due would make the loop spin.
        if (!inbound_.empty() && rx_.size() < kFifoDepth && nextArrival_ < next)
            next = nextArrival_;
        if (!rx_.empty() && !timeoutActive_ && lastRxActivity_ + 4 * byteTime_ < next)
            next = lastRxActivity_ + 4 * byteTime_;
        if (next == Clock::time_point::max())
            cv_.wait(lk);
        else
            cv_.wait_until(lk, next);
    }
}
