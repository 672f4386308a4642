#include "vertical/kv_element.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/log/sys_assert.h"
#include "taskLib.h"
#include "tickLib.h"
#include "vertical/attached_accessory.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_enum.h"
#include "vertical/kv_rom_read_config.h"
#include "vertical/path_behavior.h"

namespace {

constexpr size_t kInitialCapacity = 64;

// The element after previous in list (the first for null); null after the last
// or for an element not in the list.
template <typename T>
T* iterateAfter(const std::vector<T*>& list, const T* previous)
{
    if (previous == nullptr)
        return list.empty() ? nullptr : list.front();
    auto it = std::find(list.begin(), list.end(), previous);
    if (it == list.end() || ++it == list.end())
        return nullptr;
    return *it;
}

// Sleeps in the calling task for delay units of 10 ms, through the kernel's
// clock: whole ticks, rounded up so that the wait is never shorter.
void sleepTenMillis(int delay)
{
    const int ticks = (delay * sysClkRateGet() + 99) / 100;
    taskDelay(ticks);
}

}  // namespace

// Base behaviour of every slot.
KvElement::~KvElement() = default;
void KvElement::setAccessory(AttachedAccessory* a) { accessory = a; }
void KvElement::updatePathBehavior(PathBehavior&) {}
void KvElement::applyAccessoryAttributes() {}
bool KvElement::outputsToHardware() const { return false; }
void KvElement::updateHardware() {}
bool KvElement::inhibitsCalibration() const { return false; }
int KvElement::imperfection() const { return -1; }
bool KvElement::interruptHandler(bool) { return false; }
KvPathBranch* KvElement::branchIterate(KvPathBranch*) { return nullptr; }
bool KvElement::branchedSignalPath() const { return false; }
int KvElement::enumerationID() const { return -1; }
int KvElement::enumerationNumber() const { return -1; }
bool KvElement::enumerationAssertion() const { return false; }
bool KvElement::supported() const { return true; }
bool KvElement::checksRequiredTags() const { return false; }
bool KvElement::supportIsRequired(MvlConnectTags) const { return false; }
const char* KvElement::description() const { return ""; }
bool KvElement::parseParametersFrom(KvChecksumBlock*, int) { return true; }
void KvElement::writeTo(KvChecksumBlock*) {}

int KvElement::stage() const
{
    return accessory == nullptr ? -1 : accessory->cascadeStage();
}

KvElement* KvElement::make(MvlConnectTags tag)
{
    switch (tag) {
    case kvTagInstrumentInstance:
        return new KvInstrumentInstance;
    case kvTagElementsRequiringSupport:
        return new KvElementsRequiringSupport;
    case kvTagMvlprobeIdentify:
        return new KvMvlprobeIdentify;
    case kvTagTimedSequenceSetting:
        return new KvTimedSequenceSetting;
    case kvTagIOExpander:
        return new KvIOExpander;
    case kvTagScale:
        return new KvScale;
    case kvTagInputTransducer:
        return new KvInputTransducer;
    case kvTagInsertDelay:
        return new KvInsertDelay;
    case kvTagLowpass:
        return new KvLowpass;
    case kvTagPostCompensation1:
        return new KvPostCompensation1;
    case kvTagInputResistance:
        return new KvInputResistance;
    case kvTagInputCapacitance:
        return new KvInputCapacitance;
    case kvTagOffsetInjector:
        return new KvOffsetInjector;
    case kvTagDynamicRange:
        return new KvDynamicRange;
    case kvTagMaxOperRange:
        return new KvMaxOperRange;
    case kvTagMaxNondestructRange:
        return new KvMaxNondestructRange;
    case kvTagCoupling:
        return new KvCoupling;
    case kvTagPathSwitch:
        return new KvPathSwitch;
    case kvTagScaleMinMax:
        return new KvScaleMinMax;
    case kvTagCurrentDraw:
        return new KvCurrentDraw;
    case kvTagRomReadConfig:
        return new KvRomReadConfig;
    case kvTagPotSetting:
        return new KvPotSetting;
    case kvTagPostCompensation:
        return new KvPostCompensation;
    case kvTagCalBreakoutAdapter:
        return new KvCalBreakoutAdapter;
    case kvTagCascadeCapable:
        return new KvCascadeCapable;
    case kvTagEnumeration:
        return new KvEnumeration;
    case kvTagEnumAssertion:
        return new KvEnumAssertion;
    case kvTagEnumNextButton:
        return new KvEnumNextButton;
    case kvTagLoopback:
        return new KvLoopback;
    case kvTagRisingEdgeStrobe:
        return new KvRisingEdgeStrobe;
    default:
        return new KvUnknownElement(tag);
    }
}

bool KvElement::parseFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    const bool ok = parseParametersFrom(block, length);
    // Parameters a newer writer appended are skipped.
    while (block->getCursor() < end)
        block->readByte();
    return ok && block->getCursor() == end && !block->readFailed();
}

void KvElement::writeBytesTo(KvChecksumBlock* block)
{
    const int start = block->getCursor();
    block->writeByte(0);
    block->writeInt(getTag());
    writeTo(block);
    block->writeSizeAt(start, block->getCursor() - start);
}

// Routes.
KvERoute::KvERoute() { elements.reserve(kInitialCapacity); }

KvERoute::KvERoute(const KvERoute& other) : valid(other.valid)
{
    elements.reserve(std::max(kInitialCapacity, other.elements.size()));
    elements = other.elements;
}

void KvERoute::add(KvElement* element) { elements.push_back(element); }

void KvERoute::insertAt(int index, KvElement* element)
{
    SYS_ASSERT(index >= 0 && index <= length());
    elements.insert(elements.begin() + index, element);
}

KvElement* KvERoute::removeAt(int index)
{
    SYS_ASSERT(index >= 0 && index < length());
    KvElement* e = elements[static_cast<size_t>(index)];
    elements.erase(elements.begin() + index);
    return e;
}

void KvERoute::clear()
{
    std::vector<KvElement*>().swap(elements);
    elements.reserve(kInitialCapacity);
}

// Networks.
KvENetwork::KvENetwork() { networkRoutes.reserve(kInitialCapacity); }

KvENetwork::~KvENetwork() { clear(); }

void KvENetwork::addRoute(const KvERoute* route)
{
    auto* c = new KvERoute(*route);
    int k = 0;
    while (k < c->length() && !c->at(k)->branchedSignalPath())
        ++k;
    if (k == c->length()) {
        networkRoutes.push_back(c);
        return;
    }
    KvElement* sw = c->removeAt(k);
    // Each expanded copy goes through addRoute again, so later and nested
    // switches expand too; a switch without branches leaves no route.
    for (KvPathBranch* b = sw->branchIterate(nullptr); b != nullptr; b = sw->branchIterate(b)) {
        KvERoute d(*c);
        int at = k;
        for (KvElement* e = b->elementIterate(nullptr); e != nullptr; e = b->elementIterate(e))
            d.insertAt(at++, e);
        addRoute(&d);
    }
    delete c;
}

void KvENetwork::addNetwork(const KvENetwork* other)
{
    const size_t n = other->networkRoutes.size();
    if (networkRoutes.empty()) {
        for (const KvERoute* r : other->networkRoutes)
            addRoute(r);
        return;
    }
    if (n == 0)
        return;
    if (n == 1) {
        appendElementsToAll(other->networkRoutes.front());
        return;
    }
    const size_t m = networkRoutes.size();
    for (size_t copy = 1; copy < n; ++copy)
        for (size_t j = 0; j < m; ++j)
            networkRoutes.push_back(new KvERoute(*networkRoutes[j]));
    for (size_t i = 0; i < n; ++i)
        for (size_t j = 0; j < m; ++j)
            appendElementsToRoute(static_cast<int>(i * m + j), other->networkRoutes[i]);
}

void KvENetwork::appendElementsToRoute(int routeIndex, const KvERoute* route)
{
    SYS_ASSERT(routeIndex >= 0 && routeIndex < routeCount());
    KvERoute* target = networkRoutes[static_cast<size_t>(routeIndex)];
    for (KvElement* e : route->getElements())
        target->add(e);
}

void KvENetwork::appendElementsToAll(const KvERoute* route)
{
    for (int i = 0; i < routeCount(); ++i)
        appendElementsToRoute(i, route);
}

void KvENetwork::remove(int routeIndex)
{
    SYS_ASSERT(routeIndex >= 0 && routeIndex < routeCount());
    delete networkRoutes[static_cast<size_t>(routeIndex)];
    networkRoutes.erase(networkRoutes.begin() + routeIndex);
}

void KvENetwork::clear()
{
    for (KvERoute* r : networkRoutes)
        delete r;
    networkRoutes.clear();
}

// Path switches and branches.
KvPathBranch::KvPathBranch() { elements.reserve(kInitialCapacity); }

KvPathBranch::~KvPathBranch()
{
    for (KvElement* e : elements)
        delete e;
}

void KvPathBranch::add(KvElement* element) { elements.push_back(element); }

KvElement* KvPathBranch::elementIterate(KvElement* previous) const
{
    return iterateAfter(elements, previous);
}

KvPathSwitch::KvPathSwitch() { branches.reserve(kInitialCapacity); }

KvPathSwitch::~KvPathSwitch()
{
    for (KvPathBranch* b : branches)
        delete b;
}

void KvPathSwitch::add(KvPathBranch* branch) { branches.push_back(branch); }

KvPathBranch* KvPathSwitch::branchIterate(KvPathBranch* previous)
{
    return iterateAfter(branches, previous);
}

bool KvPathSwitch::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    const int count = block->readInt();
    for (int i = 0; i < count; ++i) {
        if (block->readFailed() || block->getCursor() >= end)
            return false;
        const int branchStart = block->getCursor();
        const int branchLength = block->readInt();
        const int branchEnd = branchStart + branchLength;
        if (block->readFailed() || branchEnd > end)
            return false;
        auto* branch = new KvPathBranch;
        add(branch);
        while (block->getCursor() < branchEnd) {
            KvElement* e = nullptr;
            if (block->extractElement(branchEnd - block->getCursor(), &e) < 0)
                return false;
            branch->add(e);
        }
    }
    return block->getCursor() <= end;
}

void KvPathSwitch::writeTo(KvChecksumBlock* block)
{
    block->writeInt(static_cast<int>(branches.size()));
    for (KvPathBranch* b : branches) {
        const int start = block->getCursor();
        block->writeByte(0);
        for (KvElement* e = b->elementIterate(nullptr); e != nullptr; e = b->elementIterate(e))
            e->writeBytesTo(block);
        block->writeSizeAt(start, block->getCursor() - start);
    }
}

// Support rules.
KvElementsRequiringSupport::KvElementsRequiringSupport() { tags.reserve(kInitialCapacity); }

bool KvElementsRequiringSupport::supportIsRequired(MvlConnectTags tag) const
{
    return std::find(tags.begin(), tags.end(), static_cast<int32_t>(tag)) != tags.end();
}

void KvElementsRequiringSupport::add(int32_t tag) { tags.push_back(tag); }

bool KvElementsRequiringSupport::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    while (block->getCursor() < end && !block->readFailed())
        tags.push_back(block->readInt());
    return block->getCursor() <= end;
}

void KvElementsRequiringSupport::writeTo(KvChecksumBlock* block)
{
    for (int32_t tag : tags)
        block->writeInt(tag);
}

KvUnknownElement::KvUnknownElement(int32_t t) : tag(t) { bytes.reserve(kInitialCapacity); }

bool KvUnknownElement::parseParametersFrom(KvChecksumBlock* block, int length)
{
    for (int i = 0; i < length; ++i)
        bytes.push_back(block->readByte());
    return true;
}

void KvUnknownElement::writeTo(KvChecksumBlock* block)
{
    for (uint8_t b : bytes)
        block->writeByte(b);
}

// Timed sequences.
KvTimedSequenceSetting::KvTimedSequenceSetting() = default;

KvTimedSequenceSetting::KvTimedSequenceSetting(uint8_t dev, uint8_t m, int stepCount, const char* text)
    : device(dev), mask(m)
{
    if (text != nullptr && stepCount >= 0 && std::strlen(text) == static_cast<size_t>(stepCount) * 4) {
        steps = new char[std::strlen(text) + 1];
        std::strcpy(steps, text);
    }
}

KvTimedSequenceSetting::~KvTimedSequenceSetting() { delete[] steps; }

void KvTimedSequenceSetting::updatePathBehavior(PathBehavior& pb) { pb.addHardwareDriver(this); }

bool KvTimedSequenceSetting::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    device = block->readByte();
    mask = block->readByte();
    std::string text;
    int count = 0;
    while (block->getCursor() < end && !block->readFailed()) {
        // The steps' work area holds kMaxSteps; a longer sequence is refused
        // rather than cut, so that nothing the accessory asks for is dropped.
        if (++count > kMaxSteps)
            return false;
        const int value = block->readByte();
        const int delay = std::min(block->readInt(), 255);
        char step[5];
        std::snprintf(step, sizeof step, "%.02X%.02X", value, delay);
        text += step;
    }
    delete[] steps;
    steps = nullptr;
    if (!text.empty()) {
        steps = new char[text.size() + 1];
        std::memcpy(steps, text.c_str(), text.size() + 1);
    }
    return block->getCursor() <= end;
}

void KvTimedSequenceSetting::writeTo(KvChecksumBlock* block)
{
    block->writeByte(device);
    block->writeByte(mask);
    initParameterScan();
    int value = 0, delay = 0;
    while (getNextParameters(&value, &delay)) {
        block->writeByte(static_cast<uint8_t>(value));
        block->writeInt(delay);
    }
}

void KvTimedSequenceSetting::initParameterScan()
{
    scanPosition = steps;
    stepsLeft = steps == nullptr ? 0 : static_cast<int32_t>(std::strlen(steps) / 4);
}

bool KvTimedSequenceSetting::getNextParameters(int* value, int* delay)
{
    if (stepsLeft <= 0 || scanPosition == nullptr)
        return false;
    unsigned v = 0, d = 0;
    if (std::sscanf(scanPosition, "%2x%2x", &v, &d) != 2)
        return false;
    *value = static_cast<int>(v);
    *delay = static_cast<int>(d);
    scanPosition += 4;
    --stepsLeft;
    return true;
}

void KvTimedSequenceSetting::updateHardware()
{
    if (device == 0 || steps == nullptr)
        return;
    SYS_ASSERT(accessory != nullptr);   // the expander sits in the accessory
    accessory->accessThisAccessory();
    initParameterScan();
    int value = 0, delay = 0;
    while (getNextParameters(&value, &delay)) {
        accessory->IOControl(device, mask, static_cast<uint8_t>(value));
        if (delay > 0)
            sleepTenMillis(delay);
    }
}
