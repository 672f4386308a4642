/*
 * Turns the data record in a probe's memory into an accessory with scale, range and input
 * resistance elements. attach() reads and verifies the whole record before it decodes a field, so
 * a rejected record leaves the members at their defaults and the accessory invalid. On success it
 * marks the paths outdated, and pathChanged() then builds the single route through the elements.
 * The checksum byte saved at attach is what handleLegalChange later compares to tell whether the
 * same probe is still there.
 */
#include "vertical/mvlprobe2_accessory.h"

#include <cstdio>
#include <cstring>

#include "platform/log/sys_log.h"
#include "vertical/accessory_port.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/kv_element_kinds.h"
#include "vertical/probe_monitor.h"

namespace {

// Even the shortest record holds the four floats, which end at byte 17, and reaches past the start
// of the strings at 22.
constexpr int kMinRecord = 29;
constexpr int kMaxRecord = 47;
constexpr int kStringsAt = 22;

// An IEEE-754 single stored least significant byte first.
float floatAt(const uint8_t* record, int at)
{
    // Assembling the value by shifts makes it independent of the host's byte order: 00 00 80 3F
    // gives 0x3F800000, which is 1.0. The casts come first because a byte promoted to int could
    // overflow when shifted by 24.
    const uint32_t bits = static_cast<uint32_t>(record[at]) | static_cast<uint32_t>(record[at + 1]) << 8 |
                          static_cast<uint32_t>(record[at + 2]) << 16 | static_cast<uint32_t>(record[at + 3]) << 24;
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The NUL-terminated text at *at, cut at the record's end; moves *at past it.
std::string stringAt(const uint8_t* record, int length, int* at)
{
    std::string text;
    // A missing terminator ends the text at the record's end, and any string after it then comes
    // out empty.
    while (*at < length && record[*at] != 0)
        text += static_cast<char>(record[(*at)++]);
    if (*at < length)
        ++*at;
    return text;
}

// The memory byte the record keeps its checksum in: at (first byte - 2).
int memoryChecksumByte(const AccessoryPort* port)
{
    const int first = port->iicReadRomByte(PROBE_ROM_DEVICE, 0);
    // Covers the -1 of a failed read and keeps the offset from going negative. A first byte of 30
    // leads to offset 28.
    if (first < 2)
        return -1;
    return port->iicReadRomByte(PROBE_ROM_DEVICE, static_cast<uint8_t>(first - 2));
}

}  // namespace

bool Mvlprobe2Accessory::attach()
{
    AttachedAccessory::attach();
    // The base attach has to come first because it powers the port and fills the budgets. An
    // accessory without a cascade control reports level 3 and passes.
    if (mvlConnectProtocolLevel() <= 1) {
        reportProbeProblem(PROBEbadCascade, "Cannot cascade these accessories together");
        return false;
    }
    const int channel = channelIndex() + 1;
    uint8_t record[kMaxRecord];
    uint8_t length = 0;
    bool ok = false;
    if (!readProbeRom(&length, 1, PROBE_ROM_DEVICE)) {
        if (!regressionHush)
            SYS_logMsg("Failure on channel %d probe ROM read.\n", channel);
    } else if (length < kMinRecord || length > kMaxRecord) {
        SYS_logMsg("Bad length for LevelII dataset: %d bytes.\n", length);
    } else if (!readProbeRom(record, length, PROBE_ROM_DEVICE)) {
        SYS_logMsg("Failure on channel %d data read read.\n", channel);
    } else if (KvChecksumBlock::checksum(record, 0, length) != 0) {
        // Stricter than readUnpoweredROM: only a sum of 0 is accepted here.
        if (!regressionHush)
            SYS_logMsg("Bad Lvl2 checksum on read from channel %d.\n", channel);
    } else {
        ok = true;
    }
    if (!ok) {
        // A readable length from 1 to 26 is reported as an unsupported probe. A failed length read
        // leaves 0 and counts as a read error, as do a wrong checksum and a length such as 48.
        const bool shortRecord = length >= 1 && length <= 26;
        reportProbeProblem(shortRecord ? PROBEunsupportable : PROBEromReadError, "Bad or unsupported probe ROM");
        return false;
    }

    recordFlags = record[1];
    scaleFactor = floatAt(record, 2);
    offsetScaleFactor = floatAt(record, 6);
    float resistance = floatAt(record, 10);
    range = floatAt(record, 14);
    // The strings never reach beyond the record.
    int at = kStringsAt;
    const std::string unitText = stringAt(record, length, &at);
    const std::string modelText = stringAt(record, length, &at);
    const std::string serialText = stringAt(record, length, &at);
    applyTransducer(unitText.c_str());
    addTypeAndSerialNumber(modelText.c_str(), serialText.c_str());

    char text[96];
    // Attenuating probes are named by the inverse of the scale: 0.1 gives 10.5, cut to 10, and the
    // suffix "-10X". A scale of 10 gives "-X10". The test above 0 also keeps the division from
    // seeing zero.
    if (scaleFactor > 0.0f && scaleFactor <= 1.0f)
        std::snprintf(text, sizeof text, "%s-%dX", modelText.c_str(), static_cast<int>(1.0f / scaleFactor + 0.5f));
    else
        std::snprintf(text, sizeof text, "%s-X%d", modelText.c_str(), static_cast<int>(scaleFactor + 0.5f));
    calibrationModel = text;

    // Without the flag the record's value is ignored; the 0 stored instead makes hostInputR() pass
    // over this accessory.
    if (!(recordFlags & kInputRValid))
        resistance = 0.0f;
    setInputResistance(resistance);
    memoryChecksum = static_cast<uint8_t>(memoryChecksumByte(port()));

    addAccessoryElement(new KvInputResistance(resistance));
    addAccessoryElement(new KvScale(scaleFactor));
    if (recordFlags & kOffsetInjector) {
        double hi = 1.0, lo = -1.0;
        // A one-sided range needs offset in one direction only, so the limit on the side of the
        // product's sign becomes 0: a positive product leaves 0 to -1.
        if (recordFlags & kOneSidedRange) {
            if (range * offsetScaleFactor > 0.0f)
                hi = 0.0;
            else
                lo = 0.0;
        }
        addAccessoryElement(new KvOffsetInjector(offsetScaleFactor, hi, lo));
    }
    // A range of 5 gives the limits 5 and -5, or 5 and 0 when the one-sided flag is set.
    double a = range, b = -range;
    if (recordFlags & kOneSidedRange) {
        if (range >= 0.0f)
            b = 0.0;
        else
            a = 0.0;
    }
    addAccessoryElement(new KvDynamicRange(a, b));
    // Runs after the last element is added, since it visits only those already in the list.
    setupAccessoryAttributes();
    validPathsOutdated = 1;
    return true;
}

void Mvlprobe2Accessory::pathChanged()
{
    validPathsOutdated = 0;
    // The old route goes first, so repeated calls still leave one route.
    getNetwork().clear();
    KvERoute route;
    buildElementRoute(route);
    getNetwork().addRoute(&route);
}

int Mvlprobe2Accessory::handleLegalChange(bool)
{
    // The memory is read only once the line and the code fit. A failed read gives -1, which equals
    // no stored byte, so the probe is then replaced.
    return port() != nullptr && !port()->interruptIsHigh() && port()->probeCode() == kLevel2Code &&
           memoryChecksumByte(port()) == memoryChecksum;
}
