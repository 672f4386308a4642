#include "vertical/kv_checksum_block.h"

#include <algorithm>
#include <cstring>

#include "platform/log/sys_assert.h"
#include "platform/log/sys_log.h"
#include "vertical/kv_element.h"

namespace {

uint8_t rotateLeft(uint8_t s) { return static_cast<uint8_t>((s << 1) | (s >> 7)); }

}  // namespace

KvChecksumBlock::KvChecksumBlock() { elements.reserve(64); }

KvChecksumBlock::~KvChecksumBlock()
{
    for (KvElement* e : elements)
        delete e;
}

void KvChecksumBlock::setImage(uint8_t* newImage)
{
    image = newImage;
    cursor = 0;
    readLimit = INT32_MAX;
    failed = false;
}

uint8_t KvChecksumBlock::readByte()
{
    // A parse never reads beyond the bytes it was given, whatever the lengths
    // inside the block claim.
    if (cursor >= readLimit) {
        failed = true;
        ++cursor;
        return 0;
    }
    return image[cursor++];
}

int KvChecksumBlock::readInt()
{
    uint32_t value = 0;
    int shift = 0;
    bool tooLarge = false;
    for (;;) {
        const uint8_t b = readByte();
        const uint32_t group = b & 0x7Fu;
        // Five groups hold 35 bits; the value must fit a non-negative int.
        if (shift > 28 || (shift == 28 && group > 0x07u))
            tooLarge = true;
        else
            value |= group << shift;
        shift += 7;
        if ((b & 0x80u) == 0 || failed)
            break;
    }
    if (tooLarge) {
        failed = true;
        return 0;
    }
    return static_cast<int>(value);
}

float KvChecksumBlock::readFloat()
{
    uint32_t bits = 0;
    for (int i = 0; i < 4; ++i)
        bits |= static_cast<uint32_t>(readByte()) << (8 * i);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

int KvChecksumBlock::readStringInto(char* buffer, int capacity)
{
    int n = 0;
    while (n < capacity) {
        const char c = static_cast<char>(readByte());
        buffer[n++] = c;
        if (c == '\0')
            break;
    }
    return n;
}

void KvChecksumBlock::writeByteAt(int position, uint8_t b)
{
    SYS_ASSERT(position >= 0 && position < maxSize);
    image[position] = b;
    highestLocationWritten = std::max(highestLocationWritten, position);
}

void KvChecksumBlock::writeByte(uint8_t b)
{
    writeByteAt(cursor, b);
    ++cursor;
}

void KvChecksumBlock::writeInt(int value)
{
    SYS_ASSERT(value >= 0);
    auto v = static_cast<uint32_t>(value);
    do {
        uint8_t b = v & 0x7Fu;
        v >>= 7;
        if (v != 0)
            b |= 0x80u;
        writeByte(b);
    } while (v != 0);
}

int KvChecksumBlock::lengthOfInt(int value)
{
    SYS_ASSERT(value >= 0);
    int n = 1;
    for (auto v = static_cast<uint32_t>(value) >> 7; v != 0; v >>= 7)
        ++n;
    return n;
}

void KvChecksumBlock::writeIntAt(int position, int value)
{
    const int saved = cursor;
    cursor = position;
    writeInt(value);
    cursor = saved;
}

void KvChecksumBlock::writeSizeAt(int position, int size)
{
    const int b = lengthOfInt(size);
    if (b == 1) {
        writeByteAt(position, static_cast<uint8_t>(size));
        return;
    }
    int extra = b - 1;
    size += extra;
    if (lengthOfInt(size) - 1 > extra) {
        size += 1;
        extra = b;
    }
    SYS_ASSERT(highestLocationWritten + extra < maxSize);
    std::memmove(image + position + extra, image + position,
                 static_cast<size_t>(highestLocationWritten - position + 1));
    highestLocationWritten += extra;
    cursor += extra;
    writeIntAt(position, size);
}

void KvChecksumBlock::writeFloat(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 4; ++i)
        writeByte(static_cast<uint8_t>(bits >> (8 * i)));
}

void KvChecksumBlock::writeString(const char* text)
{
    for (const char* p = text; *p != '\0'; ++p)
        writeByte(static_cast<uint8_t>(*p));
    writeByte(0);
}

uint8_t KvChecksumBlock::checksum(const uint8_t* bytes, int from, int to)
{
    if (bytes == nullptr)
        return 0xFF;
    uint8_t s = 0;
    for (int i = from; i < to; ++i)
        s = static_cast<uint8_t>(bytes[i] + rotateLeft(s));
    return s;
}

uint8_t KvChecksumBlock::makeChecksumByteToGet(uint8_t sum, uint8_t target)
{
    return static_cast<uint8_t>(target - rotateLeft(sum));
}

int KvChecksumBlock::parseFrom(uint8_t* newImage, int start, int limit)
{
    setImage(newImage);
    readLimit = limit;
    cursor = start;
    const int size = readInt();
    if (failed || start + size > limit) {
        SYS_logMsg("KvChecksumBlock::parseFrom blockSize %d is wrong, size is %d.\n", size, limit);
        return -1;
    }
    if (size == 0) {
        SYS_logMsg("KvChecksumBlock::parseFrom blockSize is zero.");
        return -1;
    }
    if (checksum(image, start, start + size) != kChecksumTarget) {
        SYS_logMsg("KvChecksumBlock::parseFrom not a level3 block.");
        return -1;
    }
    // Records may not reach the checksum byte.
    readLimit = start + size - 1;
    int left = size - 1 - (cursor - start);
    while (left > 0) {
        KvElement* element = nullptr;
        const int length = extractElement(left, &element);
        if (length < 0) {
            SYS_logMsg("KvChecksumBlock::parseFrom element parse problem.");
            return -1;
        }
        left -= length;
        addElement(element);
    }
    readLimit = start + size;
    readByte();   // the checksum byte
    return cursor;
}

int KvChecksumBlock::extractElement(int bytesRemaining, KvElement** element)
{
    *element = nullptr;
    const int recordStart = cursor;
    const int length = readInt();
    if (failed || length > bytesRemaining)
        return -1;
    const int tag = readInt();
    if (failed)
        return -1;
    KvElement* e = KvElement::make(static_cast<MvlConnectTags>(tag));
    if (!e->parseFrom(this, length - (cursor - recordStart))) {
        SYS_logMsg("KvChecksumBlock::extractElement element parse problem");
        delete e;
        return -1;
    }
    *element = e;
    return length;
}

int KvChecksumBlock::writeTo(uint8_t* newImage, int start, int newMaxSize)
{
    image = newImage;
    cursor = start;
    maxSize = newMaxSize;
    writeByte(0);   // size placeholder
    for (KvElement* e : elements)
        e->writeBytesTo(this);
    writeByte(0);   // checksum placeholder
    writeSizeAt(start, cursor - start);
    const uint8_t sum = checksum(image, start, cursor - 1);
    writeByteAt(cursor - 1, makeChecksumByteToGet(sum, kChecksumTarget));
    return cursor;
}

void KvChecksumBlock::addElement(KvElement* element) { elements.push_back(element); }

KvElement* KvChecksumBlock::elementIterate(KvElement* previous) const
{
    if (previous == nullptr)
        return elements.empty() ? nullptr : elements.front();
    auto it = std::find(elements.begin(), elements.end(), previous);
    if (it == elements.end() || ++it == elements.end())
        return nullptr;
    return *it;
}
