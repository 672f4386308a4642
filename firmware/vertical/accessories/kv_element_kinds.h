// The element kinds of an accessory description: what each record keeps, and
// what it does when the accessory learns its attributes, when a route's path
// behaviour is built and when a chosen route drives the accessory's hardware.
// The factory (KvElement::make) builds each with its defaults; the constructors
// taking values build a description in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vertical/kv_element.h"

// Type name and serial number of the accessory.
class KvInstrumentInstance : public KvElement {
public:
    static constexpr int kMaxText = 28;   // characters, without the 0 byte
    KvInstrumentInstance();
    KvInstrumentInstance(const char* typeName, const char* serialNumber);
    MvlConnectTags getTag() const override { return kvTagInstrumentInstance; }
    void applyAccessoryAttributes() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    const std::string& typeName() const { return type; }
    const std::string& serialNumber() const { return serial; }

private:
    std::string type;
    std::string serial;
};

enum KvConnectorType : int32_t {};
enum KvInputConnectorType : int32_t {};
enum KvCouplingMode : int32_t {};

// Identification values the instrument carries and writes back.
class KvMvlprobeIdentify : public KvElement {
public:
    KvMvlprobeIdentify();
    KvMvlprobeIdentify(int first, int second, KvConnectorType connector = KvConnectorType{0},
                       KvInputConnectorType inputConnector = KvInputConnectorType{14});
    MvlConnectTags getTag() const override { return kvTagMvlprobeIdentify; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    int first() const { return firstId; }
    int second() const { return secondId; }
    KvConnectorType connector() const { return connectorType; }
    KvInputConnectorType inputConnector() const { return inputConnectorType; }

private:
    int32_t firstId = 0;
    int32_t secondId = 0;
    KvConnectorType connectorType{0};
    KvInputConnectorType inputConnectorType{14};
};

// Sets the masked bits of an I/O expander in the accessory.
class KvIOExpander : public KvElement {
public:
    KvIOExpander();
    KvIOExpander(uint8_t device, uint8_t mask, uint8_t value);
    MvlConnectTags getTag() const override { return kvTagIOExpander; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool outputsToHardware() const override { return true; }
    void updateHardware() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    uint8_t device() const { return dev; }
    uint8_t mask() const { return bits; }
    uint8_t value() const { return val; }

private:
    uint8_t dev = 0;
    uint8_t bits = 0;
    uint8_t val = 0xFF;
};

// Optical loopback: the accessory feeds channel 1 back to the optical reference
// receiver.
class KvLoopback : public KvElement {
public:
    MvlConnectTags getTag() const override { return kvTagLoopback; }
    void applyAccessoryAttributes() override;
    void updatePathBehavior(PathBehavior& pb) override;
};

// A strobe on an accessory's I/O line: the masked bits low, then to the value, then
// a wait before anything else is set.
class KvRisingEdgeStrobe : public KvElement {
public:
    KvRisingEdgeStrobe();
    KvRisingEdgeStrobe(uint8_t device, uint8_t mask, uint8_t value, int delayTenMs);
    MvlConnectTags getTag() const override { return kvTagRisingEdgeStrobe; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool outputsToHardware() const override { return true; }
    void updateHardware() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double delaySeconds() const { return delay; }

private:
    uint8_t dev = 0;
    uint8_t bits = 0;
    uint8_t val = 0;
    double delay = 0.0;   // seconds; the record holds units of 10 ms
};

class KvScale : public KvElement {
public:
    KvScale();
    explicit KvScale(double scale);
    MvlConnectTags getTag() const override { return kvTagScale; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double scale() const { return scaleFactor; }

private:
    double scaleFactor = 1.0;
};

class KvInputTransducer : public KvElement {
public:
    static constexpr int kMaxText = 28;
    KvInputTransducer();
    explicit KvInputTransducer(const char* units);
    MvlConnectTags getTag() const override { return kvTagInputTransducer; }
    void applyAccessoryAttributes() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    const std::string& units() const { return unitText; }

private:
    std::string unitText;
};

class KvInsertDelay : public KvElement {
public:
    KvInsertDelay();
    explicit KvInsertDelay(double delay);
    MvlConnectTags getTag() const override { return kvTagInsertDelay; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double delay() const { return propDelay; }

private:
    double propDelay = 0.0;
};

class KvLowpass : public KvElement {
public:
    KvLowpass();
    explicit KvLowpass(double upperLimit);
    MvlConnectTags getTag() const override { return kvTagLowpass; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double upperLimit() const { return upperBW; }

private:
    double upperBW = 0.0;
};

// Names the probe-calibration imperfection; the four switches are carried.
class KvPostCompensation1 : public KvElement {
public:
    KvPostCompensation1();
    KvPostCompensation1(int imperfection, int flags);
    MvlConnectTags getTag() const override { return kvTagPostCompensation1; }
    int imperfection() const override { return imperfectionNumber; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    int flags() const;

private:
    void setFlags(int flags);
    int32_t imperfectionNumber = 0;
    int32_t switches[4] = {1, 1, 1, 1};
};

class KvInputResistance : public KvElement {
public:
    KvInputResistance();
    explicit KvInputResistance(double ohms);
    MvlConnectTags getTag() const override { return kvTagInputResistance; }
    void updatePathBehavior(PathBehavior& pb) override;
    void applyAccessoryAttributes() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double resistance() const { return ohms; }

private:
    double ohms = 1.0e6;
};

class KvInputCapacitance : public KvElement {
public:
    KvInputCapacitance();
    explicit KvInputCapacitance(double farads);
    MvlConnectTags getTag() const override { return kvTagInputCapacitance; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double capacitance() const { return farads; }

private:
    double farads = 0.0;
};

class KvOffsetInjector : public KvElement {
public:
    KvOffsetInjector();
    KvOffsetInjector(double gain, double firstLimit = 1.0, double secondLimit = -1.0);
    MvlConnectTags getTag() const override { return kvTagOffsetInjector; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double gain() const { return offsetGain; }
    double firstLimit() const { return limit1; }
    double secondLimit() const { return limit2; }

private:
    double offsetGain = 0.0;
    double limit1 = 1.0;
    double limit2 = -1.0;
};

class KvDynamicRange : public KvElement {
public:
    // A lower limit of this value stands for minus the upper.
    static constexpr double kMinusUpper = -1.0e35;
    KvDynamicRange();
    explicit KvDynamicRange(double upper, double lower = kMinusUpper);
    MvlConnectTags getTag() const override { return kvTagDynamicRange; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double upper() const { return upperLimit; }
    double lower() const { return lowerLimit; }

private:
    double upperLimit = 0.0;
    double lowerLimit = 0.0;
};

// The route's safety limit, referred to the route's input.
class KvMaxOperRange : public KvElement {
public:
    KvMaxOperRange();
    explicit KvMaxOperRange(float first);
    KvMaxOperRange(float first, float second);
    MvlConnectTags getTag() const override { return kvTagMaxOperRange; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    float first() const { return limit1; }
    float second() const { return limit2; }

private:
    float limit1 = 1.0e12f;
    float limit2 = -1.0e12f;
};

class KvMaxNondestructRange : public KvElement {
public:
    KvMaxNondestructRange();
    explicit KvMaxNondestructRange(float upper);
    KvMaxNondestructRange(float upper, float lower);
    MvlConnectTags getTag() const override { return kvTagMaxNondestructRange; }
    void applyAccessoryAttributes() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    float upper() const { return upperLimit; }
    float lower() const { return lowerLimit; }
    bool lowerGiven() const { return lowerLimitGiven != 0; }

private:
    float upperLimit = 500.0f;
    float lowerLimit = -500.0f;
    int32_t lowerLimitGiven = 0;
};

class KvCoupling : public KvElement {
public:
    KvCoupling();
    explicit KvCoupling(KvCouplingMode mode);
    MvlConnectTags getTag() const override { return kvTagCoupling; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool inhibitsCalibration() const override { return couplingMode != 0; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    KvCouplingMode mode() const { return couplingMode; }

private:
    KvCouplingMode couplingMode{0};
};

class KvScaleMinMax : public KvElement {
public:
    KvScaleMinMax();
    KvScaleMinMax(double minimum, double maximum);
    MvlConnectTags getTag() const override { return kvTagScaleMinMax; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double minimum() const { return minScale; }
    double maximum() const { return maxScale; }

private:
    double minScale = 1.0;
    double maxScale = 1.0;
};

// Supply currents in amperes: +5 V, -5 V, +15 V, -15 V.
class KvCurrentDraw : public KvElement {
public:
    KvCurrentDraw();
    KvCurrentDraw(double plus5, double minus5, double plus15, double minus15);
    MvlConnectTags getTag() const override { return kvTagCurrentDraw; }
    void applyAccessoryAttributes() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    double current(int supply) const { return currents[supply]; }

private:
    double currents[4] = {0.0, 0.0, 0.0, 0.0};
};

// Two data bytes written to a digital potentiometer in the accessory.
class KvPotSetting : public KvElement {
public:
    KvPotSetting();
    KvPotSetting(uint8_t device, uint8_t first, uint8_t second);
    MvlConnectTags getTag() const override { return kvTagPotSetting; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool outputsToHardware() const override { return true; }
    void updateHardware() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    uint8_t device() const { return dev; }
    uint8_t firstData() const { return data1; }
    uint8_t secondData() const { return data2; }

private:
    uint8_t dev = 0;
    uint8_t data1 = 0;
    uint8_t data2 = 0;
};

// Flag bit 0 applies it: kind 0 declares an imbalance, any other an actual scale.
class KvPostCompensation : public KvElement {
public:
    KvPostCompensation();
    KvPostCompensation(unsigned flags, int kind, double value);
    MvlConnectTags getTag() const override { return kvTagPostCompensation; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    unsigned flags() const { return flagBits; }
    int kind() const { return compKind; }
    double value() const { return compValue; }

private:
    uint32_t flagBits = 0;
    int32_t compKind = 0;
    double compValue = 0.0;
};

// The tag alone marks a calibration breakout adapter.
class KvCalBreakoutAdapter : public KvElement {
public:
    MvlConnectTags getTag() const override { return kvTagCalBreakoutAdapter; }
};

// Lets a further accessory be cascaded at this accessory's input.
class KvCascadeCapable : public KvElement {
public:
    KvCascadeCapable();
    KvCascadeCapable(uint8_t first, uint8_t second);
    MvlConnectTags getTag() const override { return kvTagCascadeCapable; }
    void setAccessory(AttachedAccessory* accessory) override;
    void updateHardware() override {}
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    int mvlConnectLevel() const { return level; }
    void declareMvlConnectLevel(int newLevel) { level = newLevel; }
    void selectLocal() {}
    void selectRemote() {}
    uint8_t firstByte() const { return byte1; }
    uint8_t secondByte() const { return byte2; }

private:
    uint8_t byte1 = 0;
    uint8_t byte2 = 0;
    int32_t level = 1;
};
