/*
 * Chooses the accessory class that fits a port and supplies the behaviour those classes share.
 * makeNew weighs the memory read without power, the interrupt line and the probe code, and the
 * caller then attaches the result. attach() fills the supply budgets, which the draws declared by
 * the elements later reduce. The valid flag starts set and nothing here sets it again once
 * invalidate clears it; handleChange then answers 0, so the accessory is replaced. An accessory
 * owns its elements and the accessory plugged into it, while the port, host and cascade control
 * are only pointed to.
 */
#include "vertical/attached_accessory.h"

#include <cstdio>

#include "platform/inventory/hw_account.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_accessory.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/mvlprobe2_accessory.h"
#include "vertical/mvlprobe_accessory.h"
#include "vertical/no_accessory.h"
#include "vertical/probe_monitor.h"

namespace {

// Also the size of the stack buffer in readUnpoweredROM, so a larger first byte must be refused
// before the read.
constexpr int kMaxUnpoweredLength = 126;
constexpr uint8_t kL2L3Separator[3] = {0xA5, 0x5A, 0x3C};

// The gap from 27 to 46 is the level-2 range, which lets a single length byte tell the two levels
// apart.
bool level3Length(int n) { return (n >= 4 && n <= 26) || (n >= 47 && n <= 124); }

}  // namespace

AttachedAccessory* AttachedAccessory::makeNew(AccessoryPort* port, int stage)
{
    // Read before the accessory is powered.
    const int len = readUnpoweredROM(port);
    // These two conditions win even when the memory has just been read with a good checksum.
    if (port->interruptIsHigh() || port->probeCode() == kNoCode)
        return new NoAccessory(port, stage);
    if (len != 0) {
        // Level 3 is tried first because a level-2 sized record may have a level-3 description
        // behind it; testing the size first would hide that description.
        if (romHasLevel3(port))
            return new KvAccessory(port, stage);
        if (romSizeIsLevel2(len))
            return new Mvlprobe2Accessory(port, stage);
        return new MvlprobeAccessory(port, stage);
    }
    // Without power the memory gave no valid record, so the port is powered and the probe code
    // decides. The memory is searched again only for code 12, and the power stays on for the
    // returned accessory.
    port->turnPowerOn();
    if (codeIsLevel2(port)) {
        if (romHasLevel3(port))
            return new KvAccessory(port, stage);
        return new Mvlprobe2Accessory(port, stage);
    }
    return new MvlprobeAccessory(port, stage);
}

int AttachedAccessory::readUnpoweredROM(AccessoryPort* port)
{
    const int n = port->readByte1();
    // A zero covers both a failed read and a byte that never settled.
    if (n == 0 || n > kMaxUnpoweredLength)
        return 0;
    uint8_t buffer[kMaxUnpoweredLength];
    if (!port->readBytes(buffer, n, PROBE_ROM_DEVICE))
        return 0;
    const uint8_t sum = KvChecksumBlock::checksum(buffer, 0, n);
    // Two results count as valid here: the whole record summing to 0, or to kChecksumTarget.
    return sum == 0 || sum == KvChecksumBlock::kChecksumTarget ? n : 0;
}

int AttachedAccessory::findLevel3Message(AccessoryPort* port)
{
    uint8_t first = 0;
    if (!port->readBytes(&first, 1, PROBE_ROM_DEVICE))
        return -1;
    int len = first;
    int offset = 0;
    // A level-2 length means the description, if there is one, follows the record. For length 30,
    // 35 bytes are read: the separator is at 30 to 32 and the level-3 length byte at 33, or one
    // further each when a zero byte comes first. The longest record, 46, fills the 51-byte buffer
    // exactly.
    if (romSizeIsLevel2(len)) {
        uint8_t buffer[46 + 5];
        if (!port->readBytes(buffer, len + 5, PROBE_ROM_DEVICE))
            return -1;
        int at = len;
        if (buffer[at] == 0)
            ++at;
        for (uint8_t b : kL2L3Separator)
            if (buffer[at++] != b)
                return -1;
        // With or without the zero byte the length byte is within the L + 5 read.
        offset = at;
        len = buffer[at];
    }
    // The offset points at the level-3 length byte itself, and is 0 when the memory starts with
    // the description.
    return level3Length(len) ? offset : -1;
}

bool AttachedAccessory::codeIsLevel2(AccessoryPort* port) { return port->probeCode() == kLevel2Code; }

bool AttachedAccessory::codeIsIdentify() const
{
    return accessoryPort != nullptr && accessoryPort->probeCode() <= kIdent2Code;
}

int AttachedAccessory::handleLegalChange(bool) { return 0; }

int AttachedAccessory::handleChange(bool interruptChanged)
{
    // An accessory that failed to attach is invalid, so the next change of the port replaces it
    // without asking the subclass.
    return isValid() ? handleLegalChange(interruptChanged) : 0;
}

void AttachedAccessory::reportProbeProblem(uint32_t problem, const char* reason)
{
    // Stored before the monitor is checked, so reportedProblem() works without a monitor. A later
    // problem overwrites it, although invalidate prints only the first reason.
    lastProblem = problem;
    invalidate(reason);
    if (theProbeMonitor != nullptr)
        theProbeMonitor->reportProbeProblem(channelIndex(), problem);
}

void AttachedAccessory::applyLoopback()
{
    if (!hwAccount.Acq_hasOpticalRR) {
        invalidate("Nothing to loopback to on this instrument");
    } else if (channelIndex() != 0) {
        invalidate("Loopback must be on CH1");
    } else {
        unitText = "W";
        loopback = 1;
    }
}

float AttachedAccessory::hostInputR() const
{
    // The walk starts at the host, not at this accessory, so a subclass can call it while working
    // out its own resistance. Values of 0 or below, such as the initial -1, count as unknown and
    // are passed over.
    for (const AttachedAccessory* h = hostAccessory; h != nullptr; h = h->hostAccessory) {
        const float r = h->inputR();
        if (r > 0.0f)
            return r;
    }
    return 50.0f;
}

void AttachedAccessory::buildElementRoute(KvERoute& route) const
{
    for (KvElement* e : elements)
        route.add(e);
}

bool AttachedAccessory::readProbeRom(uint8_t* buffer, int count, int device)
{
    return accessoryPort != nullptr && accessoryPort->readBytes(buffer, count, device) != 0;
}

void AttachedAccessory::printName() const
{
    std::printf("\ttype=%s, serNo=%s,\n", modelName.c_str(), serial.c_str());
}

AttachedAccessory* AttachedAccessory::endAccessory()
{
    AttachedAccessory* a = this;
    while (a->inputAccessory != nullptr)
        a = a->inputAccessory;
    return a;
}

AttachedAccessory::AttachedAccessory(AccessoryPort* p, int s) : accessoryPort(p), stage(s)
{
    elements.reserve(64);
}

AttachedAccessory::~AttachedAccessory()
{
    // Makes the names count as changed even for subclasses whose detach() does nothing. The port
    // must therefore outlive its accessories.
    if (accessoryPort != nullptr)
        accessoryPort->namesDirty = 1;
    // Destroys the rest of the chain as well, since each accessory deletes its own input in turn.
    delete inputAccessory;
    destroyElementList();
}

bool AttachedAccessory::attach()
{
    if (accessoryPort != nullptr)
        accessoryPort->turnPowerOn();
    // Must run before the elements declare their draws: the budgets are constructed as 0, so a
    // positive draw would invalidate the accessory at once.
    initialize();
    if (accessoryPort != nullptr)
        accessoryPort->namesDirty = 1;
    return true;
}

void AttachedAccessory::detach()
{
    if (accessoryPort != nullptr)
        accessoryPort->namesDirty = 1;
}

void AttachedAccessory::updateHardware()
{
    if (accessoryPort == nullptr)
        return;
    if (isValid())
        accessoryPort->turnPowerOn();
    else
        accessoryPort->turnPowerOff();
}

void AttachedAccessory::outputCmd(uint8_t, uint8_t, uint8_t) {}

void AttachedAccessory::IOControl(uint8_t, uint8_t, uint8_t) {}

void AttachedAccessory::addTypeAndSerialNumber(const char* model, const char* serialNumber)
{
    modelName = model;
    serial = serialNumber;
}

void AttachedAccessory::applyTransducer(const char* units) { unitText = units; }

void AttachedAccessory::setInputResistance(float ohms) { inputResistance = ohms; }

void AttachedAccessory::setInputLimits(float max, float min)
{
    maxSafe = max;
    minSafe = min;
}

void AttachedAccessory::addCurrentDraw(double plus5, double minus5, double plus15, double minus15)
{
    static const char* const reasons[4] = {
        "not enough +5V current available",
        "not enough -5V current available",
        "not enough +15V current available",
        "not enough -15V current available",
    };
    const double draws[4] = {plus5, minus5, plus15, minus15};
    // All four supplies are charged before the first check. Two draws of 0.15 A on +5V take 0.25
    // to 0.10 and then to -0.05, which invalidates the accessory. The draws stay charged
    // afterwards, and if several supplies run short only the first in Supply order is printed.
    for (int s = 0; s < 4; ++s)
        currentBudget[s] -= draws[s];
    for (int s = 0; s < 4; ++s)
        if (currentBudget[s] < 0.0)
            invalidate(reasons[s]);
}

void AttachedAccessory::initialize()
{
    for (int s = 0; s < 4; ++s)
        currentBudget[s] = kInitialBudget[s];
}

bool AttachedAccessory::invalidate(const char* reason)
{
    // Only the change from valid to invalid prints, so the first reason is the one logged.
    if (valid) {
        if (!ProbeIIC::automatedTestInProgress)
            std::printf("Channel %d %s invalidated because %s\n", channelIndex() + 1, name(), reason);
        valid = 0;
    }
    return valid != 0;
}

void AttachedAccessory::addAccessoryElement(KvElement* element)
{
    // From here the accessory deletes the element, so it must come from new and be added once,
    // unless the subclass calls forgetElements().
    elements.push_back(element);
    element->setAccessory(this);
}

void AttachedAccessory::setupAccessoryAttributes()
{
    for (KvElement* e : elements)
        e->applyAccessoryAttributes();
}

void AttachedAccessory::destroyElementList()
{
    for (KvElement* e : elements)
        delete e;
    // Leaves no stale pointers, so the destructor deletes nothing twice after an earlier explicit
    // call.
    elements.clear();
}

int AttachedAccessory::channelIndex() const
{
    // Without a port the result is -1, so it must be checked before it is used as an array index.
    return accessoryPort == nullptr ? -1 : accessoryPort->index;
}

void AttachedAccessory::setInputAccessory(AttachedAccessory* in)
{
    // Setting the same accessory again must not delete it. The host link of the new input is not
    // set here.
    if (in == inputAccessory)
        return;
    delete inputAccessory;
    inputAccessory = in;
}

int AttachedAccessory::mvlConnectProtocolLevel() const
{
    return cascade == nullptr ? 3 : cascade->mvlConnectLevel();
}
