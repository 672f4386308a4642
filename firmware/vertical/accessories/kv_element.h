// Elements of an accessory's model: each record of an accessory description
// becomes one element, chosen by its tag. Routes are linear runs of elements;
// a network holds the alternative routes, with every path switch laid out.
// Routes hold element pointers they do not own: elements live as long as the
// accessory whose description made them.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "vertical/mvl_connect_tags.h"

class AttachedAccessory;
class KvChecksumBlock;
class KvPathBranch;
class PathBehavior;

class KvElement {
public:
    KvElement() = default;
    KvElement(const KvElement&) = delete;
    KvElement& operator=(const KvElement&) = delete;

    virtual ~KvElement();
    virtual void setAccessory(AttachedAccessory* accessory);
    virtual MvlConnectTags getTag() const = 0;
    virtual void updatePathBehavior(PathBehavior& pb);
    virtual void applyAccessoryAttributes();
    virtual bool outputsToHardware() const;
    virtual void updateHardware();
    virtual bool inhibitsCalibration() const;
    virtual int imperfection() const;   // -1: no probe-calibration imperfection
    virtual bool interruptHandler(bool level);
    virtual KvPathBranch* branchIterate(KvPathBranch* previous);
    virtual bool branchedSignalPath() const;
    virtual int enumerationID() const;
    virtual int enumerationNumber() const;
    virtual bool enumerationAssertion() const;
    virtual bool supported() const;
    virtual bool checksRequiredTags() const;
    virtual bool supportIsRequired(MvlConnectTags tag) const;
    virtual const char* description() const;
    virtual bool parseParametersFrom(KvChecksumBlock* block, int length);
    virtual void writeTo(KvChecksumBlock* block);

    // A new element of the kind the tag names, owned by the caller; a tag of no
    // known kind gives an unknown element that keeps the tag.
    static KvElement* make(MvlConnectTags tag);

    // The record level: parses the parameters of a record of that many
    // parameter bytes at the block's cursor, skipping what the kind leaves
    // unread; writes the whole record (size, tag, parameters) at the cursor.
    bool parseFrom(KvChecksumBlock* block, int length);
    void writeBytesTo(KvChecksumBlock* block);

    // The accessory's cascade stage, -1 without an accessory (internal elements).
    int stage() const;
    AttachedAccessory* getAccessory() const { return accessory; }
    bool operator==(const KvElement& other) const { return this == &other; }

protected:
    AttachedAccessory* accessory = nullptr;
};

// One linear route; the valid flag is 1 while the route may be used.
class KvERoute {
public:
    KvERoute();
    KvERoute(const KvERoute& other);
    KvERoute& operator=(const KvERoute& other) = default;

    void add(KvElement* element);
    void insertAt(int index, KvElement* element);
    KvElement* removeAt(int index);
    void clear();

    int length() const { return static_cast<int>(elements.size()); }
    KvElement* at(int index) const { return elements[static_cast<std::size_t>(index)]; }
    const std::vector<KvElement*>& getElements() const { return elements; }
    int32_t valid = 1;

private:
    std::vector<KvElement*> elements;
};

// Alternative routes, owned.
class KvENetwork {
public:
    KvENetwork();
    ~KvENetwork();
    KvENetwork(const KvENetwork&) = delete;
    KvENetwork& operator=(const KvENetwork&) = delete;

    // Adds copies of the route with every path switch expanded; the route passed
    // in stays the caller's.
    void addRoute(const KvERoute* route);
    // Every combination of this network's routes with the other's, the other's
    // choice varying slowest.
    void addNetwork(const KvENetwork* other);
    void appendElementsToRoute(int routeIndex, const KvERoute* route);
    void appendElementsToAll(const KvERoute* route);
    void remove(int routeIndex);
    void clear();

    int routeCount() const { return static_cast<int>(networkRoutes.size()); }
    KvERoute* route(int index) const { return networkRoutes[static_cast<std::size_t>(index)]; }

private:
    std::vector<KvERoute*> networkRoutes;
};

// One alternative inside a path switch; owns its elements.
class KvPathBranch : public KvElement {
public:
    KvPathBranch();
    ~KvPathBranch() override;
    MvlConnectTags getTag() const override { return kvTagPathBranch; }

    void add(KvElement* element);
    KvElement* elementIterate(KvElement* previous) const;
    int length() const { return static_cast<int>(elements.size()); }

private:
    std::vector<KvElement*> elements;
};

// The accessory's signal takes one of several branches; owns them.
class KvPathSwitch : public KvElement {
public:
    KvPathSwitch();
    ~KvPathSwitch() override;
    MvlConnectTags getTag() const override { return kvTagPathSwitch; }
    KvPathBranch* branchIterate(KvPathBranch* previous) override;
    bool branchedSignalPath() const override { return true; }

    void add(KvPathBranch* branch);
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;

private:
    std::vector<KvPathBranch*> branches;
};

// Names the tags a route through it cannot do without.
class KvElementsRequiringSupport : public KvElement {
public:
    KvElementsRequiringSupport();
    MvlConnectTags getTag() const override { return kvTagElementsRequiringSupport; }
    bool checksRequiredTags() const override { return true; }
    bool supportIsRequired(MvlConnectTags tag) const override;

    void add(int32_t tag);
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;
    const std::vector<int32_t>& getTags() const { return tags; }

private:
    std::vector<int32_t> tags;
};

// A record of a kind this firmware does not know: its bytes are kept as they are.
class KvUnknownElement : public KvElement {
public:
    explicit KvUnknownElement(int32_t tag);
    MvlConnectTags getTag() const override { return static_cast<MvlConnectTags>(tag); }
    bool supported() const override { return false; }
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;

    const std::vector<uint8_t>& parameterBytes() const { return bytes; }

private:
    int32_t tag;
    std::vector<uint8_t> bytes;
};

// Drives a run of values onto some bits of an I/O expander in the accessory,
// waiting after each, whenever a route through it is applied. Steps are kept as
// text: two upper-case hex digits of value, two of delay (10 ms units) per step.
// A record of more steps than kMaxSteps is refused.
class KvTimedSequenceSetting : public KvElement {
public:
    static constexpr int kMaxSteps = 129;
    KvTimedSequenceSetting();
    // Keeps the steps only when the text holds exactly stepCount steps.
    KvTimedSequenceSetting(uint8_t device, uint8_t mask, int stepCount, const char* steps);
    ~KvTimedSequenceSetting() override;
    KvTimedSequenceSetting(const KvTimedSequenceSetting&) = delete;
    KvTimedSequenceSetting& operator=(const KvTimedSequenceSetting&) = delete;

    MvlConnectTags getTag() const override { return kvTagTimedSequenceSetting; }
    void updatePathBehavior(PathBehavior& pb) override;
    bool outputsToHardware() const override { return true; }
    void updateHardware() override;
    bool parseParametersFrom(KvChecksumBlock* block, int length) override;
    void writeTo(KvChecksumBlock* block) override;

    void initParameterScan();
    bool getNextParameters(int* value, int* delay);

    uint8_t getDevice() const { return device; }
    uint8_t getMask() const { return mask; }
    const char* getSteps() const { return steps; }

private:
    uint8_t device = 0;
    uint8_t mask = 0;
    char* steps = nullptr;
    int32_t stepsLeft = 0;
    const char* scanPosition = nullptr;
};
