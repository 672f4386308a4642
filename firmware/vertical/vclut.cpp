/*
 * Keeps blocks of chained look-up tables in a registry and reads or writes their entries. A
 * received block is copied and given a serial number; a 64-bit value then names a table by serial
 * and word offset, and VCLUT resolves that under the registry lock. Indexing a VCLUT yields a
 * VCLUTE, whose link leads to the nested table in the same block. Views hold plain pointers into
 * the block's words, so a block has to outlive the views in use.
 */
#include "vertical/vclut.h"

#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "paramdb/dbms_records.h"

class VertLutBlock {
public:
    uint32_t serial;
    std::vector<uint32_t> words;   // big-endian as received
};

namespace {

// With 12 bits an offset reaches word 4095, beyond the 2048 words of the largest block accepted;
// the remaining 20 bits hold the serial.
constexpr uint32_t kOffsetBits = 12;
constexpr uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
constexpr uint32_t kSerialMask = (1u << (32 - kOffsetBits)) - 1;

// Blocks by serial. Constraints and the map layer touch it in "tmgr"; the lock
// keeps a look-up from another task consistent.
std::mutex registryLock;
std::map<uint32_t, VertLutBlock*> registry;
uint32_t lastSerial = 0;

// Goes byte by byte, so the result does not depend on the host's byte order.
uint32_t fromBig(uint32_t w)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&w);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

uint32_t toBig(uint32_t v)
{
    uint32_t w;
    auto* b = reinterpret_cast<uint8_t*>(&w);
    b[0] = static_cast<uint8_t>(v >> 24);
    b[1] = static_cast<uint8_t>(v >> 16);
    b[2] = static_cast<uint8_t>(v >> 8);
    b[3] = static_cast<uint8_t>(v);
    return w;
}

}  // namespace

VertLutBlock* vertLutBlockCreate(const uint8_t* bytes, int32_t length)
{
    if (bytes == nullptr || length < 4 || length > VERT_LUT_MAX_BLOCK_BYTES)
        return nullptr;
    auto* block = new VertLutBlock;
    // Rounds up to whole words and zeroes the padding: 10 bytes become 3 words, the last two bytes
    // 0.
    block->words.assign((static_cast<size_t>(length) + 3) / 4, 0);
    std::memcpy(block->words.data(), bytes, static_cast<size_t>(length));
    std::lock_guard<std::mutex> hold(registryLock);
    // After 0xFFFFF the serial wraps round. Zero is skipped because it means "not registered", and
    // so is a serial still held by a live block.
    do {
        lastSerial = (lastSerial + 1) & kSerialMask;
    } while (lastSerial == 0 || registry.count(lastSerial) != 0);
    block->serial = lastSerial;
    registry[block->serial] = block;
    return block;
}

void vertLutBlockFree(VertLutBlock* block)
{
    if (block == nullptr)
        return;
    {
        std::lock_guard<std::mutex> hold(registryLock);
        // Unregistered before the delete, so no later look-up can find the block.
        registry.erase(block->serial);
    }
    delete block;
}

uint32_t vertLutBlockHeader(const VertLutBlock* block) { return fromBig(block->words[0]); }

uint32_t vertLutBlockHandle(const VertLutBlock* block, uint32_t wordOffset)
{
    return (block->serial << kOffsetBits) | (wordOffset & kOffsetMask);
}

int32_t vertLutLiveBlocks()
{
    std::lock_guard<std::mutex> hold(registryLock);
    return static_cast<int32_t>(registry.size());
}

void VCLUT::view(const uint32_t* base, uint32_t baseWords, uint32_t offset)
{
    // On each early return the count stays 0, which reads as no table. Offset 0 is the header,
    // never a table.
    if (base == nullptr || offset == 0 || offset >= baseWords)
        return;
    // The limit is worked out by division so that a huge count cannot overflow. In a block of 10
    // words, a table at word 1 may have (10 - 1 - 1) / 2 = 4 entries.
    const uint32_t count = fromBig(base[offset]);
    // A count that runs past the block names no table.
    if (count == 0 || count > (baseWords - offset - 1) / 2)
        return;
    base_ = base;
    baseWords_ = baseWords;
    offset_ = offset;
    count_ = static_cast<int32_t>(count);
}

// The high word is kept even when the handle finds no table, so the kind and flags can still be
// read.
VCLUT::VCLUT(int64_t lutValue) : high_(vertLutHigh(lutValue))
{
    const uint32_t handle = vertLutLow(lutValue);
    std::lock_guard<std::mutex> hold(registryLock);
    auto found = registry.find(handle >> kOffsetBits);
    if (handle == 0 || found == registry.end())
        return;
    const std::vector<uint32_t>& words = found->second->words;
    view(words.data(), static_cast<uint32_t>(words.size()), handle & kOffsetMask);
    if (count_ > 0)
        serial_ = found->second->serial;
}

// The serial stays 0 here, so entries of such a table never yield a handle.
VCLUT::VCLUT(const uint32_t* block, uint32_t blockWords, uint32_t wordOffset) : high_(0)
{
    view(block, blockWords, wordOffset);
}

VCLUTE VCLUT::operator[](int32_t i) const
{
    VCLUTE e;
    if (i < 0 || i >= count_)
        return e;
    // Skips the count word, then two words per entry: entry 2 of a table at word 1 is in words 6
    // and 7.
    const uint32_t at = offset_ + 1 + 2 * static_cast<uint32_t>(i);
    e.value_ = fromBig(base_[at]);
    const uint32_t second = fromBig(base_[at + 1]);
    e.setting_ = static_cast<int16_t>(second >> 16);
    e.link_ = static_cast<uint16_t>(second & 0xFFFFu);
    e.serial_ = serial_;
    e.base_ = base_;
    e.baseWords_ = baseWords_;
    return e;
}

void VCLUT::setEnablesOfEnumList(dbmsEnumList* list) const
{
    const int32_t codes = list->numValues < DBMS_MAX_ENUM_VALUES ? list->numValues : DBMS_MAX_ENUM_VALUES;
    uint64_t mask = 0;
    for (int32_t i = count_ - 1; i >= 0; --i) {
        const uint32_t code = (*this)[i].enumValue();
        for (int32_t p = codes - 1; p >= 0; --p) {
            if (list->values[p] != code)
                continue;
            // Shifting a 64-bit value by 64 or more is undefined, so later positions set no bit.
            if (p < 64)
                mask |= uint64_t{1} << p;
            break;
        }
    }
    // Both sets are overwritten, not merged, so an empty table clears them.
    list->enableMask = dbmsEnumMaskType{{0, 0, mask}};
    list->grayMask = dbmsEnumMaskType{{0, 0, mask}};
}

float VCLUTE::realValue() const
{
    float f;
    std::memcpy(&f, &value_, sizeof f);
    return f;
}

// The nested view inherits the serial, so handles can be made further down the chain; its high
// word is 0.
VCLUT VCLUTE::nextTable() const
{
    VCLUT t;
    if (link_ == 0)
        return t;
    t.view(base_, baseWords_, link_);
    if (t.count_ > 0)
        t.serial_ = serial_;
    return t;
}

void VCLUTE::updateLUTin(int64_t* lutValue) const
{
    // Only a table of a registered block has a handle to give.
    if (link_ != 0 && serial_ != 0 && link_ <= kOffsetMask)
        *lutValue = vertLutValue(vertLutHigh(*lutValue), (serial_ << kOffsetBits) | link_);
}

// Fills only the entry's two words; the count word and enough room are up to the caller. A nested
// pointer 9 words past the block's start becomes link 9, and a setting of -1 is stored as 0xFFFF.
VCLUTE VCLUTE::write(uint32_t value, int32_t setting, const uint32_t* nested)
{
    // The link is the nested table's word within the block, kept to 16 bits.
    const uint32_t link = nested == nullptr ? 0 : static_cast<uint32_t>(nested - out_) & 0xFFFFu;
    out_[at_] = toBig(value);
    out_[at_ + 1] = toBig((static_cast<uint32_t>(setting) << 16) | link);
    return VCLUTE(out_, at_ + 2);
}

VCLUTE VCLUTE::initializeWithFloat(float value, int32_t setting, const uint32_t* nested)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return write(bits, setting, nested);
}

VCLUTE VCLUTE::initializeWithEnum(uint32_t code, int32_t setting, const uint32_t* nested)
{
    return write(code, setting, nested);
}
