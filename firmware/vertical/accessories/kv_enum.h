// Named user settings of an accessory: an enumeration of value texts, an
// assertion that makes a route valid only for one of its values, and a button on
// the accessory that steps an enumeration. Each enumeration's value is kept per
// channel in the probe monitor's persistent settings under its name and the
// accessory's remote-command stage ("Gain1").
#pragma once
#include <string>
#include <vector>

#include "vertical/kv_element.h"

class KvEnumeration : public KvElement {
public:
    static constexpr int kMaxName = 20;
    static constexpr int kMaxValue = 20;
    static constexpr int kMaxText = 254;

    KvEnumeration();
    // Builds one in memory from its text ("name:value,value"); a text that breaks
    // the rules leaves it without name and values.
    KvEnumeration(int identifier, const char* text);

    MvlConnectTags getTag() const override { return kvTagEnumeration; }
    // Joins the accessory's enumerations and takes its position as identifier.
    void setAccessory(AttachedAccessory* accessory) override;
    // Takes the value remembered for the channel, or remembers the current one.
    void applyAccessoryAttributes() override;
    int enumerationID() const override { return identifier; }
    int enumerationNumber() const override { return current; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;

    // Remembers the value and makes it current; true when it changed (the
    // accessory then re-checks its routes).
    bool setEnum(int index);
    void setEnumPending(int index) { pending = index; }
    // setEnum of the pending value (the first one when out of range).
    void commit();
    // The last value the text names (abbreviated as remote names are), or -1.
    int valueForName(const char* text) const;
    const char* enumString() const { return name.c_str(); }
    const char* enumValue(int index) const;
    int enumerations() const { return static_cast<int>(values.size()); }
    // "name:v1,v2"; false (name and values cleared) for a name or value that is
    // too long or a text without ":".
    bool scanString(const char* text);
    std::string assembleString() const;
    // Name and the accessory's stage as one digit.
    std::string persistentKey() const;

private:
    int identifier = 0;
    std::string name;
    std::vector<std::string> values;
    int current = 0;
    int pending = 0;
};

class KvEnumAssertion : public KvElement {
public:
    KvEnumAssertion() = default;
    KvEnumAssertion(int identifier, int valueIndex) : identifier(identifier), valueIndex(valueIndex) {}

    MvlConnectTags getTag() const override { return kvTagEnumAssertion; }
    bool enumerationAssertion() const override { return true; }
    int enumerationID() const override { return identifier; }
    int enumerationNumber() const override { return valueIndex; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;

private:
    int identifier = 0;
    int valueIndex = 0;
};

class KvEnumNextButton : public KvElement {
public:
    KvEnumNextButton() { breakdownFlags(0x61); }
    KvEnumNextButton(int identifier, int device, int flags);

    MvlConnectTags getTag() const override { return kvTagEnumNextButton; }
    // Registers for the accessory's probe interrupts.
    void setAccessory(AttachedAccessory* accessory) override;
    // Steps the enumeration on the edge into the active level; false when the
    // level is low or the input cannot be read.
    bool interruptHandler(bool level) override;
    int enumerationID() const override { return identifier; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;

    int assembleFlags() const;
    void breakdownFlags(int flags);
    int getDevice() const { return device; }

private:
    int identifier = 0;
    int device = 0;
    int inputBit = 0;
    int activeLevel = 1;
    int stepForward = 1;
    int wrapAround = 1;
    int lastLevel = 0;
};
