#include "vertical/kv_element_kinds.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>

#include "platform/log/sys_assert.h"
#include "vertical/accessory_port.h"
#include "vertical/attached_accessory.h"
#include "vertical/kv_checksum_block.h"
#include "vertical/path_behavior.h"

namespace {

// Reads a string of at most maxChars characters and its 0 byte; false when no
// 0 byte came within that room.
bool readBoundedString(KvChecksumBlock* block, int maxChars, std::string& out)
{
    std::string buffer(static_cast<size_t>(maxChars) + 1, '\0');
    const int n = block->readStringInto(buffer.data(), maxChars + 1);
    if (n <= 0 || buffer[static_cast<size_t>(n) - 1] != '\0')
        return false;
    out.assign(buffer.c_str());
    return true;
}

// The cursor is still within the record's parameters.
bool within(KvChecksumBlock* block, int end) { return block->getCursor() <= end; }

}  // namespace

// Type and serial number.
KvInstrumentInstance::KvInstrumentInstance() : type("Insane"), serial("N/A") {}

KvInstrumentInstance::KvInstrumentInstance(const char* t, const char* s) : type(t), serial(s) {}

void KvInstrumentInstance::applyAccessoryAttributes()
{
    SYS_ASSERT(accessory != nullptr);
    accessory->addTypeAndSerialNumber(type.c_str(), serial.c_str());
}

bool KvInstrumentInstance::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    return readBoundedString(block, kMaxText, type) && readBoundedString(block, kMaxText, serial) &&
           within(block, end);
}

void KvInstrumentInstance::writeTo(KvChecksumBlock* block)
{
    block->writeString(type.c_str());
    block->writeString(serial.c_str());
}

// Identification.
KvMvlprobeIdentify::KvMvlprobeIdentify() = default;

KvMvlprobeIdentify::KvMvlprobeIdentify(int f, int s, KvConnectorType c, KvInputConnectorType ic)
    : firstId(f), secondId(s), connectorType(c), inputConnectorType(ic)
{
}

bool KvMvlprobeIdentify::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    firstId = block->readInt();
    secondId = block->readInt();
    if (block->getCursor() < end)
        connectorType = KvConnectorType{block->readInt()};
    if (block->getCursor() < end)
        inputConnectorType = KvInputConnectorType{block->readInt()};
    return within(block, end);
}

void KvMvlprobeIdentify::writeTo(KvChecksumBlock* block)
{
    block->writeInt(firstId);
    block->writeInt(secondId);
    const bool fourth = inputConnectorType != 14;
    if (fourth || connectorType != 0)
        block->writeInt(connectorType);
    if (fourth)
        block->writeInt(inputConnectorType);
}

// I/O expander.
KvIOExpander::KvIOExpander() = default;

KvIOExpander::KvIOExpander(uint8_t d, uint8_t m, uint8_t v) : dev(d), bits(m), val(v) {}

void KvIOExpander::updatePathBehavior(PathBehavior& pb) { pb.addHardwareDriver(this); }

void KvIOExpander::updateHardware()
{
    SYS_ASSERT(accessory != nullptr);   // the expander sits in the accessory
    accessory->accessThisAccessory();
    accessory->IOControl(dev, bits, val);
}

bool KvIOExpander::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    dev = block->readByte();
    bits = block->readByte();
    val = block->readByte();
    return within(block, end);
}

void KvIOExpander::writeTo(KvChecksumBlock* block)
{
    block->writeByte(dev);
    block->writeByte(bits);
    block->writeByte(val);
}

// Optical loopback.
void KvLoopback::applyAccessoryAttributes()
{
    SYS_ASSERT(accessory != nullptr);
    accessory->applyLoopback();
}

void KvLoopback::updatePathBehavior(PathBehavior& pb)
{
    pb.declareORRCapable();
    pb.imposeDynamicRange(0.0f, 0.2f);
}

// Rising-edge strobe.
KvRisingEdgeStrobe::KvRisingEdgeStrobe() = default;

KvRisingEdgeStrobe::KvRisingEdgeStrobe(uint8_t d, uint8_t m, uint8_t v, int delayTenMs)
    : dev(d), bits(m), val(v), delay(delayTenMs * 0.01)
{
}

void KvRisingEdgeStrobe::updatePathBehavior(PathBehavior& pb) { pb.addHardwareDriver(this); }

void KvRisingEdgeStrobe::updateHardware()
{
    SYS_ASSERT(accessory != nullptr);
    accessory->accessThisAccessory();
    accessory->IOControl(dev, bits, 0);
    accessory->IOControl(dev, bits, val);
    timespec t{};
    t.tv_sec = static_cast<time_t>(delay);
    t.tv_nsec = static_cast<long>((delay - static_cast<double>(t.tv_sec)) * 1e9);
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

bool KvRisingEdgeStrobe::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    dev = block->readByte();
    bits = block->readByte();
    val = block->readByte();
    delay = block->readInt() * 0.01;
    return within(block, end);
}

void KvRisingEdgeStrobe::writeTo(KvChecksumBlock* block)
{
    block->writeByte(dev);
    block->writeByte(bits);
    block->writeByte(val);
    block->writeInt(static_cast<int>(delay * 100.0 + 0.5));
}

// One-float kinds: a record shorter than 3 parameter bytes fails before reading.
namespace {

bool readOneFloat(KvChecksumBlock* block, int length, int minBytes, double& out)
{
    if (length < minBytes)
        return false;
    const int end = block->getCursor() + length;
    out = block->readFloat();
    return within(block, end);
}

}  // namespace

KvScale::KvScale() = default;
KvScale::KvScale(double s) : scaleFactor(s) {}
void KvScale::updatePathBehavior(PathBehavior& pb)
{
    pb.accumulateScaleFactor(static_cast<float>(scaleFactor));
}
bool KvScale::parseParametersFrom(KvChecksumBlock* block, int length)
{
    return readOneFloat(block, length, 3, scaleFactor);
}
void KvScale::writeTo(KvChecksumBlock* block) { block->writeFloat(static_cast<float>(scaleFactor)); }

KvInsertDelay::KvInsertDelay() = default;
KvInsertDelay::KvInsertDelay(double d) : propDelay(d) {}
void KvInsertDelay::updatePathBehavior(PathBehavior& pb)
{
    pb.accumulatePropDelay(static_cast<float>(propDelay));
}
bool KvInsertDelay::parseParametersFrom(KvChecksumBlock* block, int length)
{
    return readOneFloat(block, length, 3, propDelay);
}
void KvInsertDelay::writeTo(KvChecksumBlock* block) { block->writeFloat(static_cast<float>(propDelay)); }

KvLowpass::KvLowpass() = default;
KvLowpass::KvLowpass(double u) : upperBW(u) {}
void KvLowpass::updatePathBehavior(PathBehavior& pb) { pb.imposeUpperBWlimit(upperBW, stage()); }
bool KvLowpass::parseParametersFrom(KvChecksumBlock* block, int length)
{
    return readOneFloat(block, length, 0, upperBW);
}
void KvLowpass::writeTo(KvChecksumBlock* block) { block->writeFloat(static_cast<float>(upperBW)); }

KvInputResistance::KvInputResistance() = default;
KvInputResistance::KvInputResistance(double r) : ohms(r) {}
void KvInputResistance::updatePathBehavior(PathBehavior& pb)
{
    // Only an accessory cascaded at this one's input has a termination choice.
    if (accessory != nullptr && accessory->input() != nullptr)
        pb.declareTermination(ohms > 100.0 ? VERT_TERM_HIGH_Z : VERT_TERM_50_OHM);
}
void KvInputResistance::applyAccessoryAttributes()
{
    SYS_ASSERT(accessory != nullptr);
    accessory->setInputResistance(static_cast<float>(ohms));
}
bool KvInputResistance::parseParametersFrom(KvChecksumBlock* block, int length)
{
    return readOneFloat(block, length, 3, ohms);
}
void KvInputResistance::writeTo(KvChecksumBlock* block) { block->writeFloat(static_cast<float>(ohms)); }

KvInputCapacitance::KvInputCapacitance() = default;
KvInputCapacitance::KvInputCapacitance(double c) : farads(c) {}
bool KvInputCapacitance::parseParametersFrom(KvChecksumBlock* block, int length)
{
    return readOneFloat(block, length, 3, farads);
}
void KvInputCapacitance::writeTo(KvChecksumBlock* block)
{
    block->writeFloat(static_cast<float>(farads));
}

// Input transducer.
KvInputTransducer::KvInputTransducer() : unitText("V") {}
KvInputTransducer::KvInputTransducer(const char* u) : unitText(u) {}

void KvInputTransducer::applyAccessoryAttributes()
{
    SYS_ASSERT(accessory != nullptr);
    accessory->applyTransducer(unitText.c_str());
}

bool KvInputTransducer::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    return readBoundedString(block, kMaxText, unitText) && within(block, end);
}

void KvInputTransducer::writeTo(KvChecksumBlock* block) { block->writeString(unitText.c_str()); }

// Post-compensation imperfection.
KvPostCompensation1::KvPostCompensation1() = default;

KvPostCompensation1::KvPostCompensation1(int imperfection, int flagWord)
    : imperfectionNumber(imperfection)
{
    setFlags(flagWord);
}

void KvPostCompensation1::setFlags(int flagWord)
{
    for (int i = 0; i < 4; ++i)
        switches[i] = (flagWord >> i) & 1;
}

int KvPostCompensation1::flags() const
{
    int f = 0;
    for (int i = 0; i < 4; ++i)
        f |= switches[i] << i;
    return f;
}

bool KvPostCompensation1::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    imperfectionNumber = block->readInt();
    setFlags(block->readInt());
    return within(block, end);
}

void KvPostCompensation1::writeTo(KvChecksumBlock* block)
{
    block->writeInt(imperfectionNumber);
    block->writeInt(flags());
}

// Offset injector.
KvOffsetInjector::KvOffsetInjector() = default;

KvOffsetInjector::KvOffsetInjector(double g, double first, double second)
    : offsetGain(g), limit1(first), limit2(second)
{
}

void KvOffsetInjector::updatePathBehavior(PathBehavior& pb)
{
    pb.injectOffset(static_cast<float>(offsetGain), static_cast<float>(limit2),
                    static_cast<float>(limit1));
}

bool KvOffsetInjector::parseParametersFrom(KvChecksumBlock* block, int length)
{
    if (length < 3)
        return false;
    const int end = block->getCursor() + length;
    offsetGain = block->readFloat();
    if (block->getCursor() < end) {
        limit1 = block->readFloat();
        limit2 = block->readFloat();
    }
    return within(block, end);
}

void KvOffsetInjector::writeTo(KvChecksumBlock* block)
{
    block->writeFloat(static_cast<float>(offsetGain));
    if (limit1 != 1.0 || limit2 != -1.0) {
        block->writeFloat(static_cast<float>(limit1));
        block->writeFloat(static_cast<float>(limit2));
    }
}

// Dynamic range.
KvDynamicRange::KvDynamicRange() = default;

KvDynamicRange::KvDynamicRange(double upper, double lower)
    : upperLimit(upper), lowerLimit(lower == kMinusUpper ? -upper : lower)
{
}

void KvDynamicRange::updatePathBehavior(PathBehavior& pb)
{
    pb.imposeDynamicRange(static_cast<float>(lowerLimit), static_cast<float>(upperLimit));
}

bool KvDynamicRange::parseParametersFrom(KvChecksumBlock* block, int length)
{
    if (length < 1)
        return false;
    const int end = block->getCursor() + length;
    upperLimit = block->readFloat();
    lowerLimit = block->getCursor() < end ? block->readFloat() : -upperLimit;
    return within(block, end);
}

void KvDynamicRange::writeTo(KvChecksumBlock* block)
{
    block->writeFloat(static_cast<float>(upperLimit));
    if (static_cast<float>(lowerLimit) != -static_cast<float>(upperLimit))
        block->writeFloat(static_cast<float>(lowerLimit));
}

// Maximum operating range.
KvMaxOperRange::KvMaxOperRange() = default;
KvMaxOperRange::KvMaxOperRange(float first) : limit1(first), limit2(-first) {}
KvMaxOperRange::KvMaxOperRange(float first, float second) : limit1(first), limit2(second) {}

void KvMaxOperRange::updatePathBehavior(PathBehavior& pb)
{
    // Referred to the route's input through the scale accumulated so far.
    const float m = std::min(std::fabs(limit1), std::fabs(limit2));
    pb.setSafetyLimits(m / pb.getNominalScale());
}

bool KvMaxOperRange::parseParametersFrom(KvChecksumBlock* block, int length)
{
    if (length < 1)
        return false;
    const int end = block->getCursor() + length;
    limit1 = block->readFloat();
    limit2 = block->getCursor() < end ? block->readFloat() : -limit1;
    return within(block, end);
}

void KvMaxOperRange::writeTo(KvChecksumBlock* block)
{
    block->writeFloat(limit1);
    if (limit2 != -limit1)
        block->writeFloat(limit2);
}

// Maximum non-destructive range.
KvMaxNondestructRange::KvMaxNondestructRange() = default;
KvMaxNondestructRange::KvMaxNondestructRange(float upper) : upperLimit(upper), lowerLimit(-upper) {}
KvMaxNondestructRange::KvMaxNondestructRange(float upper, float lower)
    : upperLimit(upper), lowerLimit(lower), lowerLimitGiven(1)
{
}

void KvMaxNondestructRange::applyAccessoryAttributes()
{
    SYS_ASSERT(accessory != nullptr);
    accessory->setInputLimits(upperLimit, lowerLimit);
}

bool KvMaxNondestructRange::parseParametersFrom(KvChecksumBlock* block, int length)
{
    if (length < 1)
        return false;
    const int end = block->getCursor() + length;
    upperLimit = block->readFloat();
    lowerLimitGiven = block->getCursor() < end ? 1 : 0;
    lowerLimit = lowerLimitGiven ? block->readFloat() : -upperLimit;
    return within(block, end);
}

void KvMaxNondestructRange::writeTo(KvChecksumBlock* block)
{
    block->writeFloat(upperLimit);
    if (lowerLimitGiven)
        block->writeFloat(lowerLimit);
}

// Coupling.
KvCoupling::KvCoupling() = default;
KvCoupling::KvCoupling(KvCouplingMode m) : couplingMode(m) {}
void KvCoupling::updatePathBehavior(PathBehavior& pb) { pb.imposeCoupling(couplingMode, stage()); }
bool KvCoupling::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    couplingMode = KvCouplingMode{block->readInt()};
    return within(block, end);
}
void KvCoupling::writeTo(KvChecksumBlock* block) { block->writeInt(couplingMode); }

// Scale range.
KvScaleMinMax::KvScaleMinMax() = default;
KvScaleMinMax::KvScaleMinMax(double mn, double mx) : minScale(mn), maxScale(mx) {}
void KvScaleMinMax::updatePathBehavior(PathBehavior& pb)
{
    // The envelope takes its high factor first.
    pb.expandScaleEnvelope(static_cast<float>(maxScale), static_cast<float>(minScale));
}
bool KvScaleMinMax::parseParametersFrom(KvChecksumBlock* block, int length)
{
    if (length < 6)
        return false;
    const int end = block->getCursor() + length;
    minScale = block->readFloat();
    maxScale = block->readFloat();
    return within(block, end);
}
void KvScaleMinMax::writeTo(KvChecksumBlock* block)
{
    block->writeFloat(static_cast<float>(minScale));
    block->writeFloat(static_cast<float>(maxScale));
}

// Current draw: 5 mA units for the 5 V supplies, 2 mA for the 15 V ones.
namespace {
constexpr double kCurrentUnit[4] = {0.005, 0.005, 0.002, 0.002};
}

KvCurrentDraw::KvCurrentDraw() = default;

KvCurrentDraw::KvCurrentDraw(double p5, double m5, double p15, double m15)
    : currents{p5, m5, p15, m15}
{
}

void KvCurrentDraw::applyAccessoryAttributes()
{
    SYS_ASSERT(accessory != nullptr);
    accessory->addCurrentDraw(currents[0], currents[1], currents[2], currents[3]);
}

bool KvCurrentDraw::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    for (int i = 0; i < 4; ++i)
        currents[i] = block->readInt() * kCurrentUnit[i];
    return block->getCursor() == end;
}

void KvCurrentDraw::writeTo(KvChecksumBlock* block)
{
    for (int i = 0; i < 4; ++i)
        block->writeInt(static_cast<int>(currents[i] / kCurrentUnit[i] + 0.5));
}

// Potentiometer.
KvPotSetting::KvPotSetting() = default;
KvPotSetting::KvPotSetting(uint8_t d, uint8_t a, uint8_t b) : dev(d), data1(a), data2(b) {}

void KvPotSetting::updatePathBehavior(PathBehavior& pb) { pb.addHardwareDriver(this); }

void KvPotSetting::updateHardware()
{
    SYS_ASSERT(accessory != nullptr);   // the potentiometer sits in the accessory
    accessory->accessThisAccessory();
    accessory->outputCmd(dev, data1, data2);
}

bool KvPotSetting::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    dev = block->readByte();
    data1 = block->readByte();
    data2 = block->readByte();
    return within(block, end);
}

void KvPotSetting::writeTo(KvChecksumBlock* block)
{
    block->writeByte(dev);
    block->writeByte(data1);
    block->writeByte(data2);
}

// Post-compensation.
KvPostCompensation::KvPostCompensation() = default;
KvPostCompensation::KvPostCompensation(unsigned f, int k, double v)
    : flagBits(f), compKind(k), compValue(v)
{
}

void KvPostCompensation::updatePathBehavior(PathBehavior& pb)
{
    if ((flagBits & 1u) == 0)
        return;
    if (compKind == 0)
        pb.declareImbalance(static_cast<float>(compValue));
    else
        pb.accumulateActualScale(static_cast<float>(compValue));
}

bool KvPostCompensation::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    flagBits = block->readByte();
    compKind = block->readInt();
    compValue = block->readFloat();
    return within(block, end);
}

void KvPostCompensation::writeTo(KvChecksumBlock* block)
{
    block->writeByte(static_cast<uint8_t>(flagBits));
    block->writeInt(compKind);
    block->writeFloat(static_cast<float>(compValue));
}

// Cascade capability.
KvCascadeCapable::KvCascadeCapable() = default;
KvCascadeCapable::KvCascadeCapable(uint8_t a, uint8_t b) : byte1(a), byte2(b) {}

void KvCascadeCapable::setAccessory(AttachedAccessory* a)
{
    accessory = a;
    if (a != nullptr && !ProbeIIC::automatedTestInProgress)
        a->addCascadeElement(this);
}

bool KvCascadeCapable::parseParametersFrom(KvChecksumBlock* block, int length)
{
    const int end = block->getCursor() + length;
    byte1 = block->readByte();
    byte2 = block->readByte();
    return within(block, end);
}

void KvCascadeCapable::writeTo(KvChecksumBlock* block)
{
    block->writeByte(byte1);
    block->writeByte(byte2);
}
