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

constexpr uint32_t kOffsetBits = 12;
constexpr uint32_t kOffsetMask = (1u << kOffsetBits) - 1;
constexpr uint32_t kSerialMask = (1u << (32 - kOffsetBits)) - 1;

// Blocks by serial. Constraints and the map layer touch it in "tmgr"; the lock
// keeps a look-up from another task consistent.
std::mutex registryLock;
std::map<uint32_t, VertLutBlock*> registry;
uint32_t lastSerial = 0;

uint32_t fromBig(uint32_t w)
{
    const auto* b = reinterpret_cast<const uint8_t*>(&w);
    return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

}  // namespace

VertLutBlock* vertLutBlockCreate(const uint8_t* bytes, int32_t length)
{
    if (bytes == nullptr || length < 4 || length > VERT_LUT_MAX_BLOCK_BYTES)
        return nullptr;
    auto* block = new VertLutBlock;
    block->words.assign((static_cast<size_t>(length) + 3) / 4, 0);
    std::memcpy(block->words.data(), bytes, static_cast<size_t>(length));
    std::lock_guard<std::mutex> hold(registryLock);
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

VCLUT::VCLUT(int64_t lutValue) : high_(vertLutHigh(lutValue))
{
    const uint32_t handle = vertLutLow(lutValue);
    const uint32_t offset = handle & kOffsetMask;
    std::lock_guard<std::mutex> hold(registryLock);
    auto found = registry.find(handle >> kOffsetBits);
    if (handle == 0 || offset == 0 || found == registry.end())
        return;
    const std::vector<uint32_t>& words = found->second->words;
    if (offset >= words.size())
        return;
    const uint32_t count = fromBig(words[offset]);
    // A count that runs past the block names no table.
    if (count == 0 || count > (words.size() - offset - 1) / 2)
        return;
    serial_ = found->second->serial;
    table_ = &words[offset];
    count_ = static_cast<int32_t>(count);
}

VCLUTE VCLUT::operator[](int32_t i) const
{
    VCLUTE e;
    if (i < 0 || i >= count_)
        return e;
    e.value_ = fromBig(table_[1 + 2 * i]);
    const uint32_t second = fromBig(table_[2 + 2 * i]);
    e.setting_ = static_cast<int16_t>(second >> 16);
    const uint32_t link = second & 0xFFFFu;
    if (link != 0)
        e.nestedHandle_ = (serial_ << kOffsetBits) | (link & kOffsetMask);
    return e;
}

void VCLUT::setEnablesOfEnumList(dbmsEnumList* list) const
{
    list->enableMask = dbmsEnumMaskType{};
    list->grayMask = dbmsEnumMaskType{};
    for (int32_t i = 0; i < count_; ++i) {
        const uint32_t e = (*this)[i].enumValue();
        for (int32_t p = 0; p < list->numValues && p < DBMS_MAX_ENUM_VALUES; ++p) {
            if (list->values[p] != e)
                continue;
            const uint64_t bit = 1ULL << (p % 64);
            list->enableMask.word[2 - p / 64] |= bit;
            list->grayMask.word[2 - p / 64] |= bit;
        }
    }
}

float VCLUTE::realValue() const
{
    float f;
    std::memcpy(&f, &value_, sizeof f);
    return f;
}

void VCLUTE::updateLUTin(int64_t* lutValue) const
{
    if (nestedHandle_ != 0)
        *lutValue = vertLutValue(vertLutHigh(*lutValue), nestedHandle_);
}
