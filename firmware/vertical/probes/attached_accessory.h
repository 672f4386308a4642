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
    // Problems posted as the channel's probe attach problem (database enumerators).
    static constexpr uint32_t PROBEromReadError = 0x00C44004;
    static constexpr uint32_t PROBEunsupportable = 0x00C48004;
    static constexpr uint32_t PROBEbadCascade = 0x01554004;
    static constexpr int kNoCode = 51;        // no probe code received
    static constexpr int kLevel2Code = 12;
    static constexpr int kIdent2Code = 2;     // codes 0..2: identify button

    // Identification: builds the accessory the port's code and memory call for,
    // not attached yet. Owned by the caller.
    static AttachedAccessory* makeNew(AccessoryPort* port, int stage);
    // Length of a memory with a valid checksum read before power-up, else 0.
    static int readUnpoweredROM(AccessoryPort* port);
    // Offset of a level-3 description in the memory, or -1.
    static int findLevel3Message(AccessoryPort* port);
    static bool romHasLevel3(AccessoryPort* port) { return findLevel3Message(port) >= 0; }
    static bool romSizeIsLevel2(int n) { return n >= 27 && n <= 46; }
    static bool codeIsLevel2(AccessoryPort* port);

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
    virtual bool isNoAccessory() const { return false; }
    virtual bool isKvAccessory() const { return false; }
    virtual bool isMvlprobe1Accessory() const { return false; }
    virtual void updateHardware();   // port power on when valid, off when not
    virtual const char* name() const { return "AttachedAccessory"; }
    virtual const char* calModel() const { return modelName.c_str(); }
    virtual float inputR() const { return inputResistance; }
    virtual int getTermPreference() const { return 2; }
    virtual int numHardwareOutputElements() const { return 0; }
    virtual int gpibStage() const { return 1; }
    virtual void addInterruptServiceElement(KvElement*) {}
    // Enumerations are KvElements; the result is the enumeration's identifier.
    virtual int addEnumerationElement(KvElement*) { return -1; }
    virtual void addCascadeElement(KvCascadeCapable*) {}
    // One IIC write of two bytes to a device of the accessory.
    virtual void outputCmd(uint8_t device, uint8_t first, uint8_t second);
    // Sets the masked bits of an I/O expander's output register of the
    // accessory; accessories without a description have no expander.
    virtual void IOControl(uint8_t device, uint8_t mask, uint8_t value);
    // The enumeration whose enumerationID() is the identifier, or null.
    virtual KvElement* findEnumeration(int) { return nullptr; }
    virtual void scheduleValidPathCheck() {}
    virtual bool areValidPathsOutdated() const { return true; }
    virtual void pathChanged() {}
    // Whether a change of the port's code or interrupt line leaves this
    // accessory in place (nonzero) or replaces it (0).
    virtual int handleLegalChange(bool interruptChanged);

    // 0 for an invalid accessory, else handleLegalChange.
    int handleChange(bool interruptChanged);
    bool codeIsIdentify() const;
    // Invalidates with the reason and posts the problem to the probe monitor.
    void reportProbeProblem(uint32_t problem, const char* reason);
    // The last problem reported (posted or not); 0 when none was.
    uint32_t reportedProblem() const { return lastProblem; }
    void applyLoopback();
    // The first positive input resistance towards the instrument; 50 when none.
    float hostInputR() const;
    void buildElementRoute(KvERoute& route) const;
    // count bytes of the device from offset 0; false when the read failed.
    bool readProbeRom(uint8_t* buffer, int count, int device);
    void printName() const;
    // The far end of the chain: this accessory when nothing is plugged into it.
    AttachedAccessory* endAccessory();
    bool hasLoopback() const { return loopback != 0; }

    // Attributes the elements declare.
    void addTypeAndSerialNumber(const char* model, const char* serial);
    void applyTransducer(const char* units);
    void setInputResistance(float ohms);
    // The stored input resistance, whatever the accessory's inputR() makes of it.
    float storedInputR() const { return inputResistance; }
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
    uint32_t lastProblem = 0;
    AttachedAccessory* hostAccessory = nullptr;
    AttachedAccessory* inputAccessory = nullptr;
    KvCascadeCapable* cascade = nullptr;
    KvENetwork network;
    std::string modelName = "UNKNOWN";
    std::string serial = "N/A";
    std::string unitText = "V";
    float inputResistance = -1.0f;
    int32_t loopback = 0;
    std::vector<KvElement*> elements;
    int32_t valid = 1;
    double currentBudget[4] = {0.0, 0.0, 0.0, 0.0};
    float minSafe = -500.0f;
    float maxSafe = 500.0f;
};
