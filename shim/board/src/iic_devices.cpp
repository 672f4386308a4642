// The board's IIC bus at line level: start and stop conditions, bits sampled on the
// rising clock edge, acknowledges and read data driven after the falling edge, and
// the devices on it (two I/O expanders and the 2048-byte EEPROM). A device that is
// not there never pulls the data line low, so its address is not acknowledged.
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

#include "acqboard.h"
#include "acqboard_internal.h"

namespace {

// What the bus state machine needs from a device. After an address byte it asks answers(), then
// calls start(), then write() or read() once per byte; stop() reaches only the device addressed
// since the latest start condition. The calls come with iicLock held. The received list holds
// acknowledged data bytes, without the address byte.
class IicDevice {
public:
    virtual ~IicDevice() = default;
    virtual void start(uint8_t address7, bool read) = 0;   // addressed after a start
    virtual bool write(uint8_t byte) = 0;                  // true: acknowledged
    virtual uint8_t read() = 0;
    virtual void stop() {}
    virtual bool answers() { return true; }   // acknowledges its address now
    std::vector<UINT8> received;
};

// One quasi-bidirectional port byte; lines written high read as inputs (held high).
class Expander : public IicDevice {
public:
    void start(uint8_t, bool) override {}
    bool write(uint8_t byte) override
    {
        port = byte;
        return true;
    }
    uint8_t read() override { return port; }
    uint8_t port = 0xFF;
};

// The byte at 2047 is the write-protect register, not a cell. After a stop that
// ends a page write the device runs its write cycle and acknowledges nothing.
class Eeprom : public IicDevice {
public:
    static constexpr uint32_t kSize = 2048;
    static constexpr uint32_t kPage = 32;
    static constexpr uint32_t kProtectRegister = 2047;
    static constexpr auto kWriteCycle = std::chrono::milliseconds(5);
    Eeprom() { reset(); }
    // Back to erased cells. The silent flag and the image file name are kept, and the file itself
    // is not rewritten.
    void reset()
    {
        for (uint8_t& b : cells)
            b = 0xFF;
        protect = 0;
        corrupt = -1;
        pending.clear();
        block = pointer = 0;
        wordAddressNext = false;
        busyUntil = {};
    }
    // The write cycle runs in real time, so software that polls the address gets no acknowledge
    // until 5 ms have passed.
    bool answers() override { return !silent && std::chrono::steady_clock::now() >= busyUntil; }
    void start(uint8_t address7, bool read) override
    {
        // The low three address bits pick one of eight 256-byte blocks: address 0x53 with word
        // address 0x10 reaches cell 0x310.
        block = (address7 & 7u) << 8;
        // A read start leaves the pointer where it was. Software reads from a chosen cell by
        // writing the word address, then issuing a repeated start for reading.
        wordAddressNext = !read;
        // Bytes queued without a stop condition are abandoned here and never reach the cells.
        pending.clear();
    }
    bool write(uint8_t byte) override
    {
        if (wordAddressNext) {
            pointer = block | byte;
            wordAddressNext = false;
        } else {
            pending.emplace_back(pointer, byte);
            // Only the low five bits advance, so a write wraps inside its 32-byte page: after 63
            // comes 32. In a longer write the later bytes replace the earlier ones, as stop()
            // applies them in order.
            pointer = (pointer & ~(kPage - 1)) | ((pointer + 1) & (kPage - 1));
        }
        return true;
    }
    uint8_t read() override
    {
        uint8_t b = pointer == kProtectRegister ? protect : cells[pointer];
        // The inversion touches only what the bus sees; the cell itself keeps its value.
        if (static_cast<int32_t>(pointer) == corrupt)
            b = static_cast<uint8_t>(~b);
        // Reads run on across pages and wrap at the end of the device, from 2047 to 0.
        pointer = (pointer + 1) % kSize;
        return b;
    }
    void stop() override
    {
        // After a read, or a write of the word address alone, nothing is queued, so no write cycle
        // starts and the device answers again at once.
        if (pending.empty())
            return;
        for (auto& [at, byte] : pending) {
            if (at == kProtectRegister)
                protect = byte;
            else
                cells[at] = byte;
        }
        pending.clear();
        busyUntil = std::chrono::steady_clock::now() + kWriteCycle;
        save();
    }
    // Rewrites the image file, when there is one.
    void save()
    {
        if (imageFile.empty())
            return;
        // The image is written beside the old one and renamed over it only when complete, so a
        // failed write leaves the previous image intact.
        const std::string temporary = imageFile + ".new";
        FILE* f = std::fopen(temporary.c_str(), "wb");
        if (f == nullptr)
            return;
        const bool written = std::fwrite(cells, 1, kSize, f) == kSize;
        // The close is checked too, since buffered bytes may only be written out then.
        if (std::fclose(f) == 0 && written)
            std::rename(temporary.c_str(), imageFile.c_str());
    }
    void load()
    {
        FILE* f = std::fopen(imageFile.c_str(), "rb");
        if (f == nullptr)
            return;
        // Read into a copy first, so that a file that is too short leaves the cells as they were.
        uint8_t image[kSize];
        if (std::fread(image, 1, kSize, f) == kSize)
            std::copy(image, image + kSize, cells);
        std::fclose(f);
    }
    uint8_t cells[kSize];
    uint8_t protect = 0;
    bool silent = false;
    int32_t corrupt = -1;   // a cell that reads inverted on the bus, -1 none
    std::string imageFile;

private:
    uint32_t block = 0;
    uint32_t pointer = 0;
    bool wordAddressNext = false;
    std::chrono::steady_clock::time_point busyUntil{};
    std::vector<std::pair<uint32_t, uint8_t>> pending;
};

// A write alternates Receive and AckOut, a read goes from AckOut to Transmit and then alternates
// with AckIn. Ignore lasts until the next start or stop condition.
enum class State { Idle, Receive, AckOut, Transmit, AckIn, Ignore };

struct Bus {
    bool scl = true;
    // The level the board drives; slaveLow is the device's pull. They are kept apart because
    // either side can hold the shared line low.
    bool sdaMaster = true;
    bool slaveLow = false;
    State state = State::Idle;
    bool addressPhase = false;
    bool reading = false;
    int bits = 0;
    uint8_t shift = 0;
    bool masterAcked = false;
    IicDevice* current = nullptr;
    int starts = 0;
    int stops = 0;
    std::vector<bool> masterAcks;
} bus;

std::mutex iicLock;
Expander expander3A, expander3B;
Eeprom eeprom;

IicDevice* deviceAt(uint8_t address7)
{
    if (address7 == 0x3A)
        return &expander3A;
    if (address7 == 0x3B)
        return &expander3B;
    // Matches 0x50 to 0x57, which are all the one EEPROM; the low three bits reach it through
    // start().
    if ((address7 & 0x78) == 0x50)
        return &eeprom;
    return nullptr;
}

bool sdaLine() { return bus.sdaMaster && !bus.slaveLow; }

// Fetches the next byte and puts its highest bit on the line at once. It runs on a falling edge,
// so the data is settled before the clock rises. For the EEPROM each fetch also advances the
// pointer.
void beginTransmit()
{
    bus.shift = bus.current->read();
    bus.bits = 0;
    bus.state = State::Transmit;
    bus.slaveLow = !(bus.shift & 0x80);
}

void risingEdge()
{
    // In Transmit the device drives the line, so the edge is only counted; in AckIn a low level
    // means the master wants another byte.
    bool bit = sdaLine();
    switch (bus.state) {
    case State::Receive:
        bus.shift = static_cast<uint8_t>((bus.shift << 1) | (bit ? 1 : 0));
        ++bus.bits;
        break;
    case State::Transmit:
        ++bus.bits;
        break;
    case State::AckIn:
        bus.masterAcked = !bit;
        break;
    default:
        break;
    }
}

void fallingEdge()
{
    switch (bus.state) {
    case State::Receive:
        // The falling edge that follows a start condition arrives with no bits counted, so it
        // passes through here without effect.
        if (bus.bits < 8)
            break;
        if (bus.addressPhase) {
            uint8_t address7 = bus.shift >> 1;
            bus.reading = bus.shift & 1;
            bus.current = deviceAt(address7);
            // Asked for the address byte only. A busy or silent device is treated like a missing
            // one, and the address goes unacknowledged.
            if (bus.current && !bus.current->answers())
                bus.current = nullptr;
            if (!bus.current) {
                bus.state = State::Ignore;
                break;
            }
            bus.current->start(address7, bus.reading);
            bus.addressPhase = false;
            bus.slaveLow = true;
            bus.state = State::AckOut;
        } else if (bus.current->write(bus.shift)) {
            bus.current->received.push_back(bus.shift);
            bus.slaveLow = true;
            bus.state = State::AckOut;
        } else {
            bus.state = State::Ignore;
        }
        break;
    case State::AckOut:
        // This edge ends the ninth clock. The acknowledge has to be let go here, or it would hold
        // the first bit of the next byte low.
        bus.slaveLow = false;
        if (bus.reading) {
            beginTransmit();
        } else {
            bus.state = State::Receive;
            bus.bits = 0;
            bus.shift = 0;
        }
        break;
    case State::Transmit:
        if (bus.bits < 8) {
            // With 0xA0 in the shift byte, one bit sent gives 0x140 and bit 7 clear, so the line
            // is pulled low; two bits sent give 0x280 and the line is released.
            bus.slaveLow = !((bus.shift << bus.bits) & 0x80);
        } else {
            // The line is released so that the master can drive its acknowledge.
            bus.slaveLow = false;
            bus.state = State::AckIn;
        }
        break;
    case State::AckIn:
        bus.masterAcks.push_back(bus.masterAcked);
        // Without an acknowledge no further byte is fetched, and the line stays free for the
        // master's stop condition.
        if (bus.masterAcked)
            beginTransmit();
        else
            bus.state = State::Ignore;
        break;
    default:
        break;
    }
}

// Accepted in any state, which makes a repeated start work. The addressed device gets no stop()
// call, and bits of an unfinished byte are dropped.
void startCondition()
{
    ++bus.starts;
    bus.slaveLow = false;
    bus.state = State::Receive;
    bus.addressPhase = true;
    bus.bits = 0;
    bus.shift = 0;
    bus.current = nullptr;
}

void stopCondition()
{
    ++bus.stops;
    // This call is what makes the EEPROM commit its queued bytes.
    if (bus.current)
        bus.current->stop();
    bus.current = nullptr;
    bus.slaveLow = false;
    bus.state = State::Idle;
}

}  // namespace

namespace acqboard {

void iicSetLines(bool clockHigh, bool dataHigh)
{
    std::lock_guard<std::mutex> hold(iicLock);
    // Taken before the master's level changes, so that the comparison below sees a real change of
    // the line.
    bool sdaBefore = sdaLine();
    bool sclBefore = bus.scl;
    bus.sdaMaster = dataHigh;
    // A clock change takes precedence: if data changes in the same store, the edge uses the new
    // data level and no start or stop is seen. With the clock steady and high, data falling is a
    // start and data rising a stop. A line a device still holds low does not count as rising.
    if (clockHigh != sclBefore) {
        bus.scl = clockHigh;
        if (clockHigh)
            risingEdge();
        else
            fallingEdge();
    } else if (clockHigh && sdaBefore != sdaLine()) {
        if (sdaLine())
            stopCondition();
        else
            startCondition();
    }
}

bool iicDataLine()
{
    std::lock_guard<std::mutex> hold(iicLock);
    return sdaLine();
}

}  // namespace acqboard

std::vector<UINT8> acqboardIicReceived(UINT8 address7)
{
    std::lock_guard<std::mutex> hold(iicLock);
    IicDevice* device = deviceAt(address7);
    // An address with no device gives an empty list.
    return device ? device->received : std::vector<UINT8>{};
}

UINT8 acqboardIicExpanderPort(UINT8 address7)
{
    std::lock_guard<std::mutex> hold(iicLock);
    if (address7 == 0x3A)
        return expander3A.port;
    if (address7 == 0x3B)
        return expander3B.port;
    return 0xFF;
}

void acqboardIicEepromPeek(UINT32 offset, UINT8* bytes, UINT32 count)
{
    std::lock_guard<std::mutex> hold(iicLock);
    for (UINT32 k = 0; k < count; ++k)
        bytes[k] = eeprom.cells[(offset + k) % Eeprom::kSize];
}

void acqboardIicEepromPoke(UINT32 offset, const UINT8* bytes, UINT32 count)
{
    std::lock_guard<std::mutex> hold(iicLock);
    // Goes straight to the cells, with no page wrap and no write cycle, so the device keeps
    // answering.
    for (UINT32 k = 0; k < count; ++k)
        eeprom.cells[(offset + k) % Eeprom::kSize] = bytes[k];
    eeprom.save();
}

UINT8 acqboardIicEepromProtectRegister()
{
    std::lock_guard<std::mutex> hold(iicLock);
    return eeprom.protect;
}

void acqboardIicEepromSetSilent(bool silent)
{
    std::lock_guard<std::mutex> hold(iicLock);
    eeprom.silent = silent;
}

void acqboardIicEepromCorruptByte(INT32 offset)
{
    std::lock_guard<std::mutex> hold(iicLock);
    eeprom.corrupt = offset;
}

void acqboardIicEepromSetImageFile(const std::string& path)
{
    std::lock_guard<std::mutex> hold(iicLock);
    eeprom.imageFile = path;
    // A readable file of full size replaces the cells at once; otherwise they stay, and the next
    // save creates the file. An empty path turns saving off.
    if (!path.empty())
        eeprom.load();
}

std::vector<bool> acqboardIicMasterAcks()
{
    std::lock_guard<std::mutex> hold(iicLock);
    return bus.masterAcks;
}

int acqboardIicStartCount()
{
    std::lock_guard<std::mutex> hold(iicLock);
    return bus.starts;
}

int acqboardIicStopCount()
{
    std::lock_guard<std::mutex> hold(iicLock);
    return bus.stops;
}

bool acqboardIicBusReleased()
{
    std::lock_guard<std::mutex> hold(iicLock);
    return bus.scl && sdaLine() && bus.state == State::Idle;
}

void acqboardIicReset()
{
    std::lock_guard<std::mutex> hold(iicLock);
    // The line levels survive the reset because they mirror what the board is driving. Were they
    // set high while the clock was held low, the next store would look like a falling edge.
    bool scl = bus.scl, sda = bus.sdaMaster;
    bus = Bus{};
    bus.scl = scl;
    bus.sdaMaster = sda;
    // Assigning a fresh expander also clears its list of received bytes; the EEPROM's has to be
    // cleared separately below.
    expander3A = Expander{};
    expander3B = Expander{};
    eeprom.reset();
    eeprom.silent = false;
    eeprom.received.clear();
}
