// One checksum block of an accessory description: a varint size, element
// records laid end to end, and a checksum byte that brings the running checksum
// of the whole block to 0xAA. The block reads and writes the description's
// primitives (varints, little-endian floats, strings) at its cursor, and owns
// the top-level elements of its records.
#pragma once
#include <cstdint>
#include <vector>

class KvElement;

class KvChecksumBlock {
public:
    static constexpr uint8_t kChecksumTarget = 0xAA;

    KvChecksumBlock();
    ~KvChecksumBlock();
    KvChecksumBlock(const KvChecksumBlock&) = delete;
    KvChecksumBlock& operator=(const KvChecksumBlock&) = delete;

    // Reading and writing at the cursor.
    void setImage(uint8_t* image);
    int getCursor() const { return cursor; }
    int getHighestLocationWritten() const { return highestLocationWritten; }
    uint8_t readByte();
    // A varint. Device bytes are not trusted: a value beyond a non-negative
    // 32-bit int marks the read as failed (readFailed) and gives 0.
    int readInt();
    float readFloat();
    // Copies up to and including the 0 byte, at most capacity bytes; returns the
    // count copied (capacity also when no 0 byte came in time).
    int readStringInto(char* buffer, int capacity);
    // True once a read met a malformed varint or ran past the parse limit; the
    // record being parsed is then invalid.
    bool readFailed() const { return failed; }

    void writeByteAt(int position, uint8_t b);
    void writeByte(uint8_t b);
    void writeInt(int value);
    static int lengthOfInt(int value);
    void writeIntAt(int position, int value);
    // Stores a size measured with a one-byte placeholder at position, moving the
    // bytes behind it up when the size needs more varint bytes.
    void writeSizeAt(int position, int size);
    void writeFloat(float value);
    void writeString(const char* text);

    static uint8_t checksum(const uint8_t* image, int from, int to);
    static uint8_t makeChecksumByteToGet(uint8_t sum, uint8_t target);

    // The block at start of an image of limit bytes: the index after it, or -1.
    int parseFrom(uint8_t* image, int start, int limit);
    // One record at the cursor: its length, or -1 (no element is handed out).
    int extractElement(int bytesRemaining, KvElement** element);
    // Writes the block at start; returns the index after it.
    int writeTo(uint8_t* image, int start, int maxSize);

    void addElement(KvElement* element);
    KvElement* elementIterate(KvElement* previous) const;
    int elementCount() const { return static_cast<int>(elements.size()); }

    bool operator==(const KvChecksumBlock& other) const { return this == &other; }

private:
    uint8_t* image = nullptr;
    int32_t cursor = 0;
    int32_t highestLocationWritten = 0;
    int32_t maxSize = 0;
    std::vector<KvElement*> elements;
    int32_t readLimit = INT32_MAX;   // first index a parse may not read
    bool failed = false;
};
