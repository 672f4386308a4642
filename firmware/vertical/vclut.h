// Vertical look-up tables: the possibilities of a channel's signal path as one block
// of chained compact tables, and the views the vertical constraints read them with.
//
// Block layout (big-endian 32-bit words, as the block travels through the database):
//   word 0        header: table flags in bits 24-31; in bits 0-23 the chain of
//                 feature kinds (1-6, one nibble each, lowest nibble first) whose
//                 tables follow one another down the path.
//   word 1 ...    the first table of the chain.
// A table: one word with its entry count n, then n entries of two words each:
//   {32-bit value (a float or an enumerator), 16-bit hardware setting in the high
//   half of the second word, 16-bit link in the low half}.
// A link is the word offset, from the start of the block, of the nested table that
// the entry leaves to the next feature of the chain; 0 (word 0, the header) means none.
//
// A 64-bit look-up-table value names its table by a 32-bit handle in its low word
// (block serial number in the upper 20 bits, word offset in the lower 12): blocks
// are registered here when made and unregistered when freed, so a value that still
// names a freed block reads as "no table" instead of touching freed memory.
#pragma once
#include <cstdint>

// Feature kinds of a table's constrained field (bits 0-3 of the value's high word).
enum VertFeature : int32_t {
    VERTFEATURE_NONE = 0,
    VERTFEATURE_BANDWIDTH = 1,
    VERTFEATURE_COUPLING = 2,
    VERTFEATURE_GAIN = 3,
    VERTFEATURE_OFFSET = 4,
    VERTFEATURE_TERMINATION = 5,
    VERTFEATURE_OPTICAL_MODE = 6,
};

constexpr int32_t VERT_LUT_MAX_BLOCK_BYTES = 8192;

class VertLutBlock;

// A registered copy of a block's bytes, rounded up to whole words; null when the
// length is not 4..VERT_LUT_MAX_BLOCK_BYTES.
VertLutBlock* vertLutBlockCreate(const uint8_t* bytes, int32_t length);
// Unregisters and frees; null does nothing.
void vertLutBlockFree(VertLutBlock* block);
uint32_t vertLutBlockHeader(const VertLutBlock* block);
// The handle of the table at a word offset of the block.
uint32_t vertLutBlockHandle(const VertLutBlock* block, uint32_t wordOffset);
// Blocks registered now (for checks of what is live).
int32_t vertLutLiveBlocks();

struct dbmsEnumList;

class VCLUT;

// One entry of a table: a read view, or, made over a block being written, the place
// where the writers put the next entry.
class VCLUTE {
public:
    VCLUTE() = default;
    // The entry at a word offset of a block of big-endian words being written.
    VCLUTE(uint32_t* block, uint32_t wordOffset) : out_(block), at_(wordOffset) {}

    float realValue() const;
    uint32_t enumValue() const { return value_; }
    int16_t rtlSetting() const { return setting_; }
    // The nested table (no data when the entry has none).
    VCLUT nextTable() const;
    // Stores the entry's nested table, when it has one, in the low word of the value;
    // the high word is left alone.
    void updateLUTin(int64_t* lutValue) const;

    // Write the entry (value, setting, link to the nested table that starts at word
    // `nested` of the same block; null: none) and answer the entry after it.
    VCLUTE initializeWithFloat(float value, int32_t setting, const uint32_t* nested);
    VCLUTE initializeWithEnum(uint32_t code, int32_t setting, const uint32_t* nested);

private:
    friend class VCLUT;
    VCLUTE write(uint32_t value, int32_t setting, const uint32_t* nested);

    uint32_t value_ = 0;
    int16_t setting_ = 0;
    uint16_t link_ = 0;
    // Where the entry was read from: a registered block (serial) or a plain block.
    uint32_t serial_ = 0;
    const uint32_t* base_ = nullptr;
    uint32_t baseWords_ = 0;
    // Where the writers put it.
    uint32_t* out_ = nullptr;
    uint32_t at_ = 0;
};

// A table: the one a 64-bit look-up-table value names (through the handle in its low
// word), or one at a word offset of a plain block of big-endian words.
class VCLUT {
public:
    VCLUT() : high_(0) {}
    explicit VCLUT(int64_t lutValue);
    VCLUT(const uint32_t* block, uint32_t blockWords, uint32_t wordOffset);
    // The entry's nested table.
    explicit VCLUT(const VCLUTE& entry) : VCLUT(entry.nextTable()) {}

    bool hasData() const { return count_ > 0; }
    int32_t length() const { return count_; }
    VCLUTE operator[](int32_t i) const;
    // Kind of the table that this table's entries constrain, and the flags byte.
    int32_t constrainedKind() const { return static_cast<int32_t>((high_ & 0xFu)); }
    uint32_t flags() const { return high_ & 0xFF000000u; }
    // Both enable sets of the list := the positions of the table's enumerators
    // (an enumerator not in the list adds no bit; a code twice in the list marks
    // its last position).
    void setEnablesOfEnumList(dbmsEnumList* list) const;

private:
    friend class VCLUTE;
    void view(const uint32_t* base, uint32_t baseWords, uint32_t offset);

    uint32_t high_;
    uint32_t serial_ = 0;
    const uint32_t* base_ = nullptr;    // big-endian words of the whole block
    uint32_t baseWords_ = 0;
    uint32_t offset_ = 0;
    int32_t count_ = 0;
};

inline uint32_t vertLutHigh(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v) >> 32); }
inline uint32_t vertLutLow(int64_t v) { return static_cast<uint32_t>(static_cast<uint64_t>(v)); }
inline int64_t vertLutValue(uint32_t high, uint32_t low)
{
    return static_cast<int64_t>((static_cast<uint64_t>(high) << 32) | low);
}
