#include "vertical/kv_accessory.h"

#include "platform/log/sys_assert.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/kv_rom_read_config.h"

namespace {

constexpr uint8_t kRomReadConfigTag = 0x31;

}  // namespace

KvAccessory::KvAccessory(AccessoryPort* port, int stage) : AttachedAccessory(port, stage)
{
    shadowRegisters.reserve(64);
    blocks.reserve(64);
}

KvAccessory::~KvAccessory()
{
    deleteBlocks();
    // The blocks owned the listed elements.
    forgetElements();
}

void KvAccessory::deleteBlocks()
{
    for (KvChecksumBlock* b : blocks)
        delete b;
    blocks.clear();
    currentBlock = nullptr;
}

void KvAccessory::outputCmd(uint8_t device, uint8_t first, uint8_t second)
{
    if (port() != nullptr)
        port()->iicWrite2Bytes(device, first, second);
}

KvAccessory::KvShadowMemory& KvAccessory::findShadow(uint8_t device)
{
    for (KvShadowMemory& s : shadowRegisters)
        if (s.device == device)
            return s;
    shadowRegisters.push_back({device});
    return shadowRegisters.back();
}

void KvAccessory::IOControl(uint8_t device, uint8_t mask, uint8_t value)
{
    device &= 0xFE;
    if (device == 0)
        return;
    KvShadowMemory& shadow = findShadow(device);
    // A register never written has every bit outside the mask set.
    const int next = ((shadow.value & ~mask) | (value & mask)) & 0xFF;
    if (next == shadow.value)
        return;
    const int before = shadow.value;
    shadow.value = next;
    // A write that did not reach the device leaves the shadow as it was, so
    // that the next call writes again.
    if (port() == nullptr || !port()->iicWriteByte(device, static_cast<uint8_t>(next)))
        shadow.value = before;
}

bool KvAccessory::parseFrom(uint8_t* image, int size)
{
    if (image == nullptr || size < 3)
        return false;
    if (image[0] < 5 || image[0] > 254 || image[1] < 2 || image[1] > 20 || image[2] != 0x31)
        return false;
    deleteBlocks();
    int index = 0;
    // The end marker is a 0 byte; an image that ends without one ends there.
    while (isValid() && index < size && image[index] != 0) {
        auto* block = new KvChecksumBlock;
        currentBlock = block;
        blocks.push_back(block);
        const int next = block->parseFrom(image, index, size);
        if (next < 0)
            invalidate("bad parse");
        else
            index = next;
    }
    if (index > size)
        invalidate("too many bytes read");
    return isValid();
}

int KvAccessory::writeTo(uint8_t* image, int maxSize)
{
    SYS_ASSERT(image != nullptr);
    int index = 0;
    for (KvChecksumBlock* b : blocks)
        index = b->writeTo(image, index, maxSize);
    SYS_ASSERT(index < maxSize);
    image[index] = 0;
    return index;
}

void KvAccessory::initializeToSize(int memorySize)
{
    deleteBlocks();
    auto* config = new KvChecksumBlock;
    config->addElement(new KvRomReadConfig(memorySize));
    blocks.push_back(config);
    currentBlock = new KvChecksumBlock;
    blocks.push_back(currentBlock);
}

void KvAccessory::add(KvElement* element)
{
    SYS_ASSERT(currentBlock != nullptr);
    currentBlock->addElement(element);
}

void KvAccessory::getElementList()
{
    if (currentBlock == nullptr)
        return;
    for (KvElement* e = currentBlock->elementIterate(nullptr); e != nullptr;
         e = currentBlock->elementIterate(e))
        addElementToList(e);
}

void KvAccessory::addElementToList(KvElement* element)
{
    addAccessoryElement(element);
    if (!element->branchedSignalPath())
        return;
    for (KvPathBranch* b = element->branchIterate(nullptr); b != nullptr; b = element->branchIterate(b))
        for (KvElement* e = b->elementIterate(nullptr); e != nullptr; e = b->elementIterate(e))
            addElementToList(e);
}

int KvAccessory::addEnumerationElement(KvElement* enumeration)
{
    enumerations.push_back(enumeration);
    return static_cast<int>(enumerations.size()) - 1;
}

KvElement* KvAccessory::findEnumeration(int identifier)
{
    for (KvElement* e : enumerations)
        if (e->enumerationID() == identifier)
            return e;
    return nullptr;
}

bool KvAccessory::attach()
{
    initialize();
    validPathsOutdated = 1;
    if (!readDescription())
        return false;
    getElementList();
    setupAccessoryAttributes();
    countHardwareElements();
    buildPaths();
    removeUnsupportedPaths();
    if (!isValid()) {
        reportProbeProblem(PROBEunsupportable, "Unsupported MvlConnect Element(s)");
        return false;
    }
    if (!setupInputAccessory())
        return false;
    return isValid();
}

// Reads the whole description into a work image and parses it; false after
// reporting the problem.
bool KvAccessory::readDescription()
{
    const int offset = findLevel3Message(port());
    if (offset < 0) {
        reportProbeProblem(PROBEromReadError, "no ROM to read");
        return false;
    }
    std::vector<uint8_t> image(kImageSize, 0);
    if (!readProbeRom(image.data(), offset + 1, PROBE_ROM_DEVICE)) {
        reportProbeProblem(PROBEromReadError, "no ROM to read");
        return false;
    }
    const int n = image[static_cast<std::size_t>(offset)];
    if (!readProbeRom(image.data(), offset + n, PROBE_ROM_DEVICE)) {
        reportProbeProblem(PROBEromReadError, "no RomReadConfig block");
        return false;
    }
    uint8_t* description = image.data() + offset;
    if (description[1] <= 2) {
        reportProbeProblem(PROBEunsupportable, "the RomReadConfig tag length is too short to be valid");
        return false;
    }
    if (description[2] != kRomReadConfigTag) {
        reportProbeProblem(PROBEunsupportable, "no RomReadConfig tag");
        return false;
    }
    KvChecksumBlock config;
    if (config.parseFrom(description, 0, n) < 0) {
        reportProbeProblem(PROBEunsupportable, "invalid RomReadConfig block");
        return false;
    }
    int total = 0;
    for (KvElement* e = config.elementIterate(nullptr); e != nullptr; e = config.elementIterate(e)) {
        if (e->getTag() != kvTagRomReadConfig)
            continue;
        for (const KvRomReadConfig::Partition& p : static_cast<KvRomReadConfig*>(e)->getPartitions()) {
            const int at = total;
            total += p.byteCount;
            if (total > kImageSize) {
                reportProbeProblem(PROBEromReadError, "can't get full ROM contents");
                return false;
            }
            if (p.byteCount > 0 && !readProbeRom(image.data() + at, p.byteCount, p.device)) {
                reportProbeProblem(PROBEromReadError, "can't get full ROM contents");
                return false;
            }
        }
    }
    if (!parseFrom(description, total - offset)) {
        reportProbeProblem(PROBEromReadError, "could not parse ROM contents");
        return false;
    }
    return true;
}

void KvAccessory::countHardwareElements()
{
    KvERoute all;
    buildElementRoute(all);
    for (KvElement* e : all.getElements())
        if (e->outputsToHardware())
            ++hardwareOutputElements;
}

void KvAccessory::buildPaths()
{
    getNetwork().clear();
    if (!isValid() || currentBlock == nullptr)
        return;
    KvERoute route;
    for (KvElement* e = currentBlock->elementIterate(nullptr); e != nullptr; e = currentBlock->elementIterate(e))
        route.add(e);
    getNetwork().addRoute(&route);
}

void KvAccessory::removeUnsupportedPaths()
{
    KvENetwork& network = getNetwork();
    for (int r = network.routeCount() - 1; r >= 0; --r) {
        const KvERoute* route = network.route(r);
        bool unsupported = false;
        for (KvElement* q : route->getElements()) {
            if (!q->checksRequiredTags())
                continue;
            for (KvElement* e : route->getElements())
                if (!e->supported() && q->supportIsRequired(e->getTag())) {
                    unsupported = true;
                    break;
                }
            if (unsupported)
                break;
        }
        if (unsupported)
            network.remove(r);
    }
    if (network.routeCount() == 0)
        invalidate("Unknown element is required");
}

void KvAccessory::setPathValidity()
{
    validPathsOutdated = 0;
    KvENetwork& network = getNetwork();
    for (int r = 0; r < network.routeCount(); ++r) {
        KvERoute* route = network.route(r);
        bool valid = isValid();
        for (KvElement* e : route->getElements()) {
            if (!valid)
                break;
            if (!e->enumerationAssertion())
                continue;
            // An assertion naming an enumeration this accessory lacks does not count.
            const KvElement* enumeration = findEnumeration(e->enumerationID());
            if (enumeration != nullptr && enumeration->enumerationNumber() != e->enumerationNumber())
                valid = false;
        }
        route->valid = valid ? 1 : 0;
    }
}

void KvAccessory::pathChanged()
{
    setPathValidity();
    initialize();
    if (isValid())
        updateHardware();
}

bool KvAccessory::setupInputAccessory()
{
    if (cascadeElement == nullptr || cascadeStage() > kMaxCascadeStage)
        return true;
    selectCascadedAccessory();
    AttachedAccessory* in = makeNew(port(), cascadeStage() + 1);
    setInputAccessory(in);
    in->setHostAccessory(this);
    in->setCascadeControl(cascadeElement);
    const bool attached = in->attach();
    selectThisAccessory();
    if (!attached)
        return false;
    stageNumber = in->gpibStage() + 1;
    return true;
}

int KvAccessory::handleLegalChange(bool level)
{
    bool handled = false;
    for (KvElement* e : interruptServiceElements)
        if (e->interruptHandler(level))
            handled = true;
    if (handled)
        return 1;
    if (input() != nullptr)
        return input()->handleChange(level);
    return !level && !interruptServiceElements.empty();
}
