// Whatever hangs on a probe port: the base of the accessory classes. It keeps
// the attributes an accessory's elements declare (type and serial number, units,
// input resistance and limits, supply current), the links of a cascade and the
// elements and routes of the accessory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "vertical/kv_element.h"

struct AccessoryPort;
class KvCascadeCapable;

class AttachedAccessory {
public:
    // Supplies of the current budget, in this order.
    enum Supply { plus5V = 0, minus5V = 1, plus15V = 2, minus15V = 3 };
    static constexpr double kInitialBudget[4] = {0.25, 0.25, 0.15, 0.15};   // amperes

    // stage: 0 on the port, one more for each accessory cascaded behind it.
    AttachedAccessory(AccessoryPort* port, int stage);
    virtual ~AttachedAccessory();
    AttachedAccessory(const AttachedAccessory&) = delete;
    AttachedAccessory& operator=(const AttachedAccessory&) = delete;

    // Virtual operations with their base behaviour.
    virtual bool attach();   // port power on, initialize(); true
    virtual void detach();
    virtual bool isKvAccessory() const { return false; }
    virtual void updateHardware();   // port power on when valid, off when not
    virtual const char* name() const { return "AttachedAccessory"; }
    virtual const char* calModel() const { return modelName.c_str(); }
    virtual float inputR() const { return inputResistance; }
    virtual int getTermPreference() const { return 2; }
    virtual int numHardwareOutputElements() const { return 0; }
    virtual int gpibStage() const { return 1; }
    virtual void addInterruptServiceElement(KvElement*) {}
    virtual void addCascadeElement(KvCascadeCapable*) {}
    // One IIC write of two bytes to a device of the accessory.
    virtual void outputCmd(uint8_t device, uint8_t first, uint8_t second);
    // Sets the masked bits of an I/O expander's output register of the
    // accessory; accessories without a description have no expander.
    virtual void IOControl(uint8_t device, uint8_t mask, uint8_t value);
    virtual void scheduleValidPathCheck() {}
    virtual bool areValidPathsOutdated() const { return true; }
    virtual void pathChanged() {}

    // Attributes the elements declare.
    void addTypeAndSerialNumber(const char* model, const char* serial);
    void applyTransducer(const char* units);
    void setInputResistance(float ohms);
    void setInputLimits(float max, float min);
    void setInputLimits(float v) { setInputLimits(v, -v); }
    // Takes the draws (amperes) from the supply budgets; a budget below 0
    // invalidates the accessory.
    void addCurrentDraw(double plus5, double minus5, double plus15, double minus15);
    // Sets the full supply budgets.
    void initialize();
    // Clears the valid flag, printing why when it was set; returns the validity.
    bool invalidate(const char* reason);

    // Hooks around the accessories of a chain; this instrument selects none.
    void accessThisAccessory() {}
    void selectCascadedAccessory() {}
    void selectThisAccessory() {}

    // Elements: the accessory owns them in the order added.
    void addAccessoryElement(KvElement* element);
    void setupAccessoryAttributes();
    const std::vector<KvElement*>& getElements() const { return elements; }
    void destroyElementList();
    KvENetwork& getNetwork() { return network; }
    int getNumberOfPaths() const { return network.routeCount(); }
    KvERoute* getPath(int i) const { return network.route(i); }

    // The chain.
    AccessoryPort* port() const { return accessoryPort; }
    int channelIndex() const;
    int cascadeStage() const { return stage; }
    AttachedAccessory* host() const { return hostAccessory; }
    AttachedAccessory* input() const { return inputAccessory; }
    void setHostAccessory(AttachedAccessory* h) { hostAccessory = h; }
    // Takes ownership of the input accessory (the previous one is destroyed).
    void setInputAccessory(AttachedAccessory* in);
    KvCascadeCapable* cascadeControl() const { return cascade; }
    void setCascadeControl(KvCascadeCapable* c) { cascade = c; }
    // The cascade control's protocol level; 3 without one.
    int mvlConnectProtocolLevel() const;

    const std::string& model() const { return modelName; }
    const std::string& serialNumber() const { return serial; }
    const std::string& units() const { return unitText; }
    float minSafeInput() const { return minSafe; }
    float maxSafeInput() const { return maxSafe; }
    double budget(Supply s) const { return currentBudget[s]; }
    bool isValid() const { return valid != 0; }

protected:
    // Empties the element list without deleting the elements, for an accessory
    // whose elements belong to something else (a description's blocks).
    void forgetElements() { elements.clear(); }

private:
    AccessoryPort* accessoryPort;
    int stage;
    AttachedAccessory* hostAccessory = nullptr;
    AttachedAccessory* inputAccessory = nullptr;
    KvCascadeCapable* cascade = nullptr;
    KvENetwork network;
    std::string modelName = "UNKNOWN";
    std::string serial = "N/A";
    std::string unitText = "V";
    float inputResistance = -1.0f;
    std::vector<KvElement*> elements;
    int32_t valid = 1;
    double currentBudget[4] = {0.0, 0.0, 0.0, 0.0};
    float minSafe = -500.0f;
    float maxSafe = 500.0f;
};
