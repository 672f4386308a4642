#include "vertical/kv_element.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "platform/log/sys_assert.h"
#include "vertical/attached_accessory.h"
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

// Sleeps in the calling task for delay units of 10 ms.
void sleepTenMillis(int delay)
{
    timespec t{delay / 100, static_cast<long>(delay % 100) * 10'000'000L};
    while (nanosleep(&t, &t) != 0) {
    }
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
    case kvTagElementsRequiringSupport:
        return new KvElementsRequiringSupport;
    case kvTagTimedSequenceSetting:
        return new KvTimedSequenceSetting;
    case kvTagPathSwitch:
        return new KvPathSwitch;
    case kvTagRomReadConfig:
        return new KvRomReadConfig;
    default:
        // Tags 6 and 36 stay unknown on purpose: no description creates them.
        return new KvUnknownElement(tag);
    }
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

// Support rules.
KvElementsRequiringSupport::KvElementsRequiringSupport() { tags.reserve(kInitialCapacity); }

bool KvElementsRequiringSupport::supportIsRequired(MvlConnectTags tag) const
{
    return std::find(tags.begin(), tags.end(), static_cast<int32_t>(tag)) != tags.end();
}

void KvElementsRequiringSupport::add(int32_t tag) { tags.push_back(tag); }

KvUnknownElement::KvUnknownElement(int32_t t) : tag(t) { bytes.reserve(kInitialCapacity); }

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
