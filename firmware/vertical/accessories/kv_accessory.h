// An accessory whose behaviour comes from its description memory: attach reads
// and parses the description, lists its elements, builds its routes and drops
// those needing unsupported elements, and attaches an accessory cascaded at its
// input. Afterwards it answers which routes the enumeration values allow,
// writes its own IIC hardware for its elements and dispatches probe interrupts.
#pragma once
#include <cstdint>
#include <vector>

#include "vertical/attached_accessory.h"

class KvChecksumBlock;

class KvAccessory : public AttachedAccessory {
public:
    // Shadow of one IIC output device's register.
    struct KvShadowMemory {
        static constexpr int kNotWritten = 0xFFFF;
        uint8_t device;   // IIC address, bit 0 clear
        int value = kNotWritten;
    };

    static constexpr int kImageSize = 2048;   // bytes of the work image
    static constexpr int kMaxCascadeStage = 5; // the last stage that cascades

    KvAccessory(AccessoryPort* port, int stage);
    ~KvAccessory() override;

    bool attach() override;
    void detach() override {}
    void addInterruptServiceElement(KvElement* element) override { interruptServiceElements.push_back(element); }
    int addEnumerationElement(KvElement* enumeration) override;
    KvElement* findEnumeration(int identifier) override;
    void pathChanged() override;
    int handleLegalChange(bool level) override;

    bool isKvAccessory() const override { return true; }
    const char* name() const override { return "KvAccessory"; }
    int numHardwareOutputElements() const override { return hardwareOutputElements; }
    int gpibStage() const override { return stageNumber; }
    void addCascadeElement(KvCascadeCapable* element) override { cascadeElement = element; }
    void outputCmd(uint8_t device, uint8_t first, uint8_t second) override;
    // Masked write through the device's shadow; written only on a change.
    void IOControl(uint8_t device, uint8_t mask, uint8_t value) override;
    void scheduleValidPathCheck() override { validPathsOutdated = 1; }
    bool areValidPathsOutdated() const override { return validPathsOutdated != 0; }

    // The image level. parseFrom replaces the blocks with those of the image;
    // false (and the accessory invalid) on a bad block. writeTo writes every
    // block and a closing 0 byte; returns the index of that byte.
    bool parseFrom(uint8_t* image, int size);
    int writeTo(uint8_t* image, int maxSize);
    // Starts a description in memory: a configuration block for that memory
    // size, then an empty block that add fills.
    void initializeToSize(int memorySize);
    void add(KvElement* element);
    // Lists the current block's elements on the accessory, each path switch
    // followed at once by its branches' elements, depth first.
    void getElementList();

    // Steps of attach and pathChanged.
    void countHardwareElements();
    void buildPaths();
    void removeUnsupportedPaths();
    void setPathValidity();
    bool setupInputAccessory();

    KvShadowMemory& findShadow(uint8_t device);
    // The enumerations in the order they joined (position = identifier).
    const std::vector<KvElement*>& getEnumerations() const { return enumerations; }
    const std::vector<KvElement*>& getInterruptServiceElements() const { return interruptServiceElements; }
    KvCascadeCapable* getCascadeElement() const { return cascadeElement; }
    const std::vector<KvChecksumBlock*>& getBlocks() const { return blocks; }
    KvChecksumBlock* getCurrentBlock() const { return currentBlock; }

private:
    void deleteBlocks();
    bool readDescription();
    void addElementToList(KvElement* element);

    std::vector<KvShadowMemory> shadowRegisters;
    int32_t validPathsOutdated = 0;
    int32_t hardwareOutputElements = 0;
    KvCascadeCapable* cascadeElement = nullptr;
    std::vector<KvElement*> interruptServiceElements;   // not owned
    std::vector<KvElement*> enumerations;               // not owned
    KvChecksumBlock* currentBlock = nullptr;
    std::vector<KvChecksumBlock*> blocks;
    int32_t stageNumber = 1;
};
