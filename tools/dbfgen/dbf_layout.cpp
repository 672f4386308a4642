// Definition file layout: header, table of contents and the tables, all
// big-endian whatever the host's byte order. Layout choices: README.md.
#include "dbf_layout.h"

#include "dbf_pc_tables.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>

namespace dbfgen {

namespace {

// One table's content bytes together with the figures its table of contents entry will carry. An
// elementSize of 0 means that numElements, numPersistent and numPersistentOnly count bytes instead
// of records, as for strings, blocks and name texts.
struct Table {
    bool present = false;
    uint16_t elementSize = 0;
    uint32_t numElements = 0;
    uint32_t numPersistent = 0;
    uint32_t numPersistentOnly = 0;
    std::vector<uint8_t> bytes;
};

void put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v >> 8));
    b.push_back(static_cast<uint8_t>(v));
}

void put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

void put64(std::vector<uint8_t>& b, uint64_t v) {
    for (int s = 56; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// Overwrites four bytes that are already in the buffer, so at + 4 must not exceed its size.
// assemble() fills in the stamp and the CRC this way once the bytes they depend on exist.
void poke32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Appends exactly width bytes: longer text is cut, shorter text is padded with zeros. "ABC" in a
// width of 8 gives three characters and five zero bytes; text that fills the width has no
// terminator.
void putText(std::vector<uint8_t>& b, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) b.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}

// The type decides which member of the number is read: n.i for the integer types, n.d for the
// others. The default branch serves kDouble and kDoubleList. Integers are narrowed by plain casts,
// so values must already be in range for their type.
void putNumber(std::vector<uint8_t>& b, const Number& n, int type) {
    switch (type) {
    case kShort: put16(b, static_cast<uint16_t>(static_cast<int16_t>(n.i))); break;
    case kLong:
    case kLongList: put32(b, static_cast<uint32_t>(static_cast<int32_t>(n.i))); break;
    case kLongLong: put64(b, static_cast<uint64_t>(n.i)); break;
    case kFloat:
    case kFloatList: {
        float f = static_cast<float>(n.d);
        uint32_t bits;
        // memcpy takes the bit pattern of the float without breaking the aliasing rules; put32
        // then fixes the byte order.
        std::memcpy(&bits, &f, 4);
        put32(b, bits);
        break;
    }
    default: {
        uint64_t bits;
        std::memcpy(&bits, &n.d, 8);
        put64(b, bits);
        break;
    }
    }
}

// Has to agree with the number of bytes putNumber appends for the same type, because element sizes
// and list indices are computed from it.
int numberWidth(int type) {
    switch (type) {
    case kShort: return 2;
    case kLongLong:
    case kDouble:
    case kDoubleList: return 8;
    default: return 4;
    }
}

// Tables of the value types: header, units, range (or value list), current
// value, resolution (or resolution list).
struct TypeTables {
    // Table numbers; 0 means the type has no such table. For enumerations and aggregates, range
    // names the table of the enumerator lists or of the members.
    int header, units, range, value, res;
};

// The default branch is kDoubleList. Enumerations break the usual ascending pattern: their values
// are in table 13 and their lists in table 14.
TypeTables tablesOf(int type) {
    switch (type) {
    case kShort: return {2, 3, 4, 5, 6};
    case kLong: return {7, 8, 9, 10, 11};
    case kEnumeration: return {12, 0, 14, 13, 0};
    case kFloat: return {15, 16, 17, 18, 19};
    case kString: return {20, 0, 0, 21, 0};
    case kDouble: return {22, 23, 24, 25, 26};
    case kLongLong: return {27, 28, 29, 30, 31};
    case kBlock: return {32, 33, 0, 34, 0};
    case kAggregate: return {35, 0, 36, 0, 0};
    case kLongList: return {37, 38, 39, 40, 41};
    case kFloatList: return {42, 43, 44, 45, 46};
    default: return {47, 48, 49, 50, 51};
    }
}

// Must equal the bytes writeElement puts into the header table for one element. A scalar number
// has the 20 bytes of putCommon plus four location words, 36 in all; a list type has ten more
// words, 60; an aggregate skips putCommon and has four words, 16.
uint16_t headerSize(int type) {
    switch (type) {
    case kAggregate: return 16;
    case kString: return 28;
    case kBlock: return 32;
    case kEnumeration: return 80;
    case kLongList:
    case kFloatList:
    case kDoubleList: return 60;
    default: return 36;
    }
}

// Maps a current value table to its position from 1 to 11, so table 5 gives 1 and table 50 gives
// 11. Other tables give 0, which assemble() uses to tell value tables from the rest.
int valueFileTable(int currentValueTable) {
    static const int order[] = {5, 10, 13, 18, 21, 25, 30, 34, 40, 45, 50};
    for (int i = 0; i < 11; ++i) {
        if (order[i] == currentValueTable) return i + 1;
    }
    return 0;
}

// Packs the table number from bit 24, a 17-bit index from bit 7 and the type from bit 2. Table 10
// with index 3 gives 0x0A000180 before the type is added. For tables counted in bytes the index is
// a byte offset, so the limit of 0x1FFFF then applies to bytes. The type must stay below 32 or it
// would run into the index.
uint32_t location(int table, uint32_t index, int type) {
    if (index > 0x1FFFFu)
        throw SourceError(0, "table " + std::to_string(table) + " outgrows the 17-bit index of its location words");
    return (static_cast<uint32_t>(table) << 24) | (index << 7) | (static_cast<uint32_t>(type) << 2);
}

// Room for a 4-byte length and maxLength bytes, rounded up to a multiple of 4: a maxLength of 5
// needs 9 bytes and gets 12, and 8 gets 12 as well.
uint32_t recordRoom(int maxLength) { return (4u + static_cast<uint32_t>(maxLength) + 3u) & ~3u; }

// Sort rank that puts persistent-only parameters first, set-up parameters next and the others
// last. The persistent counts then describe leading parts of each value table, and
// buildSetupHashTable can subtract the persistent-only part.
int persistRank(Persist p) { return p == Persist::Only ? 0 : p == Persist::Setup ? 1 : 2; }

// Header fields that hold the location word of an attribute.
enum Field { kValueField, kRangeField, kResField, kUnitsField, kListField, kResListField, kNoField };

// The store's attribute codes (those it hands to the pseudo-function manager)
// and the header field each one is read through.
Field fieldOfAttribute(int type, int attribute) {
    constexpr int kValue = 1, kMin = 4, kMax = 7, kRes = 10, kUnits = 45;
    // Aggregates are left out because they have no value table and their header has no value word.
    if (attribute == kValue && type != kAggregate) return kValueField;
    // The range test relies on the scalar number types being contiguous in the type enumeration,
    // from kShort to kDouble; the test for list types below likewise needs them at the end.
    if (type >= kShort && type <= kDouble) {
        // Minimum and maximum are stored as one range record behind one location word, so
        // computing either of them clears the location of both.
        if (attribute == kMin || attribute == kMax) return kRangeField;
        if (attribute == kRes) return kResField;
        if (attribute == kUnits) return kUnitsField;
    } else if (type == kBlock) {
        if (attribute == kUnits) return kUnitsField;
    } else if (type >= kLongList) {
        // The codes of the value list and of the resolution list differ for each list type.
        const int listCode = type == kLongList ? 13 : type == kFloatList ? 25 : 82;
        const int resListCode = type == kLongList ? 48 : type == kFloatList ? 60 : 94;
        if (attribute == listCode) return kListField;
        if (attribute == resListCode) return kResListField;
        if (attribute == kUnits) return kUnitsField;
    }
    return kNoField;
}

// Collects the tables of one definition in memory and then joins them into the file. It keeps a
// reference to the definition and pointers into its vectors, so the definition must outlive the
// builder and stay unchanged. The steps append to shared tables, so build() is meant to run once
// per object.
class Builder {
public:
    explicit Builder(const Definition& def) : def_(def) {}

    // The order matters. The directory order drives all later loops; enumerator ids, notification
    // locations and computed fields must exist before buildType writes headers that use them.
    // checkLayout needs the layout bytes of all types, and the directory and set-up tables need
    // the header positions that buildType records.
    std::vector<uint8_t> build() {
        orderParameters();
        orderEnumerators();
        collectAggregateNotifications();
        collectComputedFields();
        for (int type = kShort; type <= kDoubleList; ++type) buildType(type);
        checkLayout();
        buildDirectory();
        buildNames();
        buildHashTables();
        buildSetupHashTable();
        // The change list table is announced with its record size but holds no records.
        tables_[kChangeListTable].present = true;
        tables_[kChangeListTable].elementSize = 8;
        buildConstraintTables();
        buildFunctionTables();
        return assemble();
    }

private:
    const Definition& def_;
    // Indexed directly by table number, 1 to 96. Slot 0 stands for "no table": it stays empty and
    // is not written to the file.
    std::array<Table, 97> tables_{};
    std::vector<const Parameter*> dirOrder_;
    std::map<const Parameter*, uint32_t> dirIndex_;
    std::map<std::string, const Parameter*> byName_;
    std::map<std::string, uint32_t> enumIds_;
    std::vector<const Enumerator*> enumOrder_;   // by dictionary key
    std::map<const Parameter*, std::vector<uint32_t>> headerLocations_;  // per element
    std::map<const Parameter*, uint32_t> firstHeaderIndex_;
    std::map<int, uint32_t> onlyCount_;  // persistent-only header records per type
    // Location word in table 87 by parameter and element; an element that no aggregate names has
    // no entry, and putCommon writes 0 for it.
    std::map<std::pair<const Parameter*, int>, uint32_t> notifyLocation_;
    // Filled by buildConstantPools and read by putDescriptors, so the pools must be built before
    // the descriptors that refer to constants.
    std::map<std::string, uint32_t> constantLocation_;
    // Header fields per parameter whose location word must be 0; see locationOf.
    std::map<const Parameter*, std::set<Field>> computed_;
    // What decides where a value file keeps each value: the stored parameters in
    // their order, with their kind of persistence, element count and room.
    std::vector<uint8_t> layoutBytes_;

    void checkLayout() {
        // Without a recorded layout there is nothing to compare with, and any arrangement of the
        // stored values is accepted.
        if (!def_.hasLayout) return;
        uint32_t layout = valueLayoutCrc(layoutBytes_);
        if (layout != def_.layout) {
            char buf[200];
            std::snprintf(buf, sizeof buf,
                          "the stored values' layout is now 0x%08X, not layout=0x%08X: value files of "
                          "stamp=0x%08X no longer fit (remove stamp= and layout=)",
                          layout, def_.layout, def_.stamp);
            throw SourceError(def_.databaseLine, buf);
        }
    }

    // Sorts the parameters by dictionary key; the resulting position is the directory index used
    // in the hash table, the name records and the directory itself. The maps point into
    // def_.parameters rather than copying.
    void orderParameters() {
        for (const Parameter& p : def_.parameters) {
            dirOrder_.push_back(&p);
            byName_[p.name] = &p;
        }
        std::sort(dirOrder_.begin(), dirOrder_.end(), [](const Parameter* a, const Parameter* b) {
            return dictionaryKey(a->id) < dictionaryKey(b->id);
        });
        // 0x20000 is 2 to the 17th, so the highest index is 0x1FFFF, the most that 17 bits hold.
        if (dirOrder_.size() > 0x20000u) throw SourceError(0, "more parameters than directory indices");
        for (uint32_t i = 0; i < dirOrder_.size(); ++i) dirIndex_[dirOrder_[i]] = i;
    }

    // Writes the enumerator hash table in dictionary key order and records the ids that
    // writeElement looks up by name. It runs after orderParameters because the native indices
    // start at the number of parameters.
    void orderEnumerators() {
        std::vector<const Enumerator*> order;
        for (const Enumerator& e : def_.enumerators) order.push_back(&e);
        std::sort(order.begin(), order.end(), [](const Enumerator* a, const Enumerator* b) {
            return dictionaryKey(a->id) < dictionaryKey(b->id);
        });
        if (order.size() > 0x20000u) throw SourceError(0, "more enumerators than native indices");
        Table& t = tables_[kEnumHashTable];
        t.present = true;
        t.elementSize = 8;
        // An enumerator's native index follows the parameters' directory indices:
        // its name record comes after theirs.
        const uint32_t first = static_cast<uint32_t>(dirOrder_.size());
        // Checks parameters and enumerators together, since they share one 17-bit index range.
        if (first + order.size() > 0x20000u) throw SourceError(0, "more enumerators than native indices");
        for (uint32_t i = 0; i < order.size(); ++i) {
            enumIds_[order[i]->name] = order[i]->id;
            put32(t.bytes, order[i]->id);
            // With 10 parameters the third enumerator (i = 2) gets native index 12, which shifted
            // by 7 is 0x600; type and low bit are added to that.
            put32(t.bytes, ((first + i) << 7) | (kEnumerator << 2) | 1u);
        }
        t.numElements = static_cast<uint32_t>(order.size());
        enumOrder_ = order;
    }

    // Table 87: for every element named by an aggregate, the list of those
    // aggregates; identical lists are stored once.
    void collectAggregateNotifications() {
        std::map<std::pair<const Parameter*, int>, std::vector<uint32_t>> lists;
        for (const Parameter* agg : dirOrder_) {
            for (const Member& m : agg->members) {
                const Parameter* target = byName_.at(m.name);
                // A negative element stands for the whole array: for a target of four elements it
                // covers 0 to 3, while an element of 2 covers just that one.
                int first = m.element >= 0 ? m.element : 0;
                int last = m.element >= 0 ? m.element : target->elementCount() - 1;
                for (int e = first; e <= last; ++e) {
                    std::vector<uint32_t>& l = lists[{target, e}];
                    // An aggregate that names the same element twice, for example once by index
                    // and once as part of the array, is still listed once.
                    if (std::find(l.begin(), l.end(), agg->id) == l.end()) l.push_back(agg->id);
                }
            }
        }
        Table& t = tables_[kAggNotifyTable];
        t.present = true;
        // Keyed by the content of the list. Because aggregates are visited in directory order, two
        // elements named by the same aggregates have equal vectors and share one stored list.
        std::map<std::vector<uint32_t>, uint32_t> stored;
        for (const Parameter* p : dirOrder_) {
            for (int e = 0; e < p->elementCount(); ++e) {
                auto it = lists.find({p, e});
                if (it == lists.end()) continue;
                auto s = stored.find(it->second);
                if (s == stored.end()) {
                    uint32_t offset = static_cast<uint32_t>(t.bytes.size());
                    // A stored list is its count followed by the ids, so a list of two takes 12
                    // bytes and the next one starts at offset 12. The offset is taken before
                    // anything is appended.
                    put32(t.bytes, static_cast<uint32_t>(it->second.size()));
                    for (uint32_t id : it->second) put32(t.bytes, id);
                    s = stored.emplace(it->second, offset).first;
                }
                // The list may be shared, but the word carries the type of the parameter it
                // belongs to, so equal lists can have different location words.
                notifyLocation_[{p, e}] = location(kAggNotifyTable, s->second, p->type);
            }
        }
        t.numElements = static_cast<uint32_t>(t.bytes.size());
    }

    // The store asks the pseudo-function manager for an attribute only when its
    // location word is 0: the attributes that the get and set records of a
    // parameter's function compute get no stored location.
    void collectComputedFields() {
        for (const Parameter* p : dirOrder_) {
            // Function id 0 means the parameter has no function. Records of kind 0 are passed over
            // below and leave the stored locations alone.
            if (p->functionId == 0) continue;
            for (const FunctionRecord& r : def_.functions) {
                if (r.id != p->functionId || r.kind == 0) continue;
                Field f = fieldOfAttribute(p->type, r.attribute);
                // Attributes without a location word in the header have nothing to clear and are
                // ignored.
                if (f != kNoField) computed_[p].insert(f);
            }
        }
    }

    // Gives 0 for a computed field and the real location otherwise. Callers write the table data
    // in both cases, so the records of later elements keep their indices.
    uint32_t locationOf(const Parameter& p, Field f, int table, uint32_t index) {
        auto it = computed_.find(&p);
        if (it != computed_.end() && it->second.count(f)) return 0;
        return location(table, index, p.type);
    }

    // The five words, 20 bytes, that open the header of each type except aggregates. The last one
    // is the notification location, so collectAggregateNotifications must have run.
    void putCommon(std::vector<uint8_t>& b, const Parameter& p, int element) {
        put32(b, p.attributes);
        put32(b, p.constraintId);
        put32(b, p.word3);
        put32(b, p.functionId);
        auto it = notifyLocation_.find({&p, element});
        put32(b, it == notifyLocation_.end() ? 0u : it->second);
    }

    // Appends a 192-bit mask with one bit per position of the enumerator list, so the list may
    // have at most 192 names. In the enabled mask a bit is set unless the name is disabled: three
    // names with the second disabled give binary 101.
    void putMasks(std::vector<uint8_t>& b, const Parameter& p, bool enabled) {
        uint64_t words[3] = {0, 0, 0};
        for (size_t i = 0; i < p.enumList.size(); ++i) {
            const std::vector<std::string>& names = enabled ? p.disabled : p.grayed;
            bool listed = std::find(names.begin(), names.end(), p.enumList[i]) != names.end();
            // A gray bit set marks a position shown as available; knob steps count
            // only positions set in both masks, so without gray= all are set.
            bool set = enabled ? !listed : (listed || !p.grayGiven);
            // Position 0 is the lowest bit of the last word, because the words go out most
            // significant first. Position 70 lands in words[1], bit 6.
            if (set) words[2 - i / 64] |= uint64_t{1} << (i % 64);
        }
        for (uint64_t w : words) put64(b, w);
    }

    // Writes the header, value and auxiliary tables of one type. Tables are marked present with
    // their element sizes first, then each element is written in persistence order, and the counts
    // are set at the end from what was written.
    void buildType(int type) {
        TypeTables tt = tablesOf(type);
        std::vector<const Parameter*> params;
        for (const Parameter* p : dirOrder_) {
            if (p->type == type) params.push_back(p);
        }
        // The sort must be stable so that parameters of equal rank keep their directory order;
        // layoutBytes_ and with it the layout CRC depend on this sequence.
        std::stable_sort(params.begin(), params.end(), [](const Parameter* a, const Parameter* b) {
            return persistRank(a->persist) < persistRank(b->persist);
        });
        Table& hdr = tables_[tt.header];
        hdr.present = true;
        hdr.elementSize = headerSize(type);
        auto setPresent = [&](int t, uint16_t size) {
            if (t == 0) return;
            tables_[t].present = true;
            tables_[t].elementSize = size;
        };
        int width = numberWidth(type);
        bool scalarNumeric = type >= kShort && type <= kDouble;
        bool list = type >= kLongList;
        if (scalarNumeric) {
            setPresent(tt.units, 8);
            // A scalar range record holds minimum and maximum together, hence twice the width. For
            // list types the same table holds single list values.
            setPresent(tt.range, static_cast<uint16_t>(2 * width));
            setPresent(tt.value, static_cast<uint16_t>(width));
            setPresent(tt.res, static_cast<uint16_t>(width));
        } else if (list) {
            setPresent(tt.units, 8);
            setPresent(tt.range, static_cast<uint16_t>(width));
            setPresent(tt.value, static_cast<uint16_t>(width));
            setPresent(tt.res, static_cast<uint16_t>(width));
        } else if (type == kEnumeration) {
            setPresent(tt.value, 4);
            setPresent(tt.range, 4);
        } else if (type == kString) {
            // Size 0 because each string takes the room of its own parameter; the table is
            // measured in bytes. Blocks do the same below.
            setPresent(tt.value, 0);
        } else if (type == kBlock) {
            setPresent(tt.units, 8);
            setPresent(tt.value, 0);
        } else if (type == kAggregate) {
            setPresent(tt.range, 8);
        }

        // Four words per stored parameter feed the layout CRC: id, persistence rank, element count
        // and maximum length, the last being 0 for types of fixed size. Default values, units and
        // ranges are not included, so changing them keeps the layout.
        for (const Parameter* p : params) {
            if (p->persist == Persist::None) continue;
            put32(layoutBytes_, p->id);
            put32(layoutBytes_, static_cast<uint32_t>(persistRank(p->persist)));
            put32(layoutBytes_, static_cast<uint32_t>(p->elementCount()));
            put32(layoutBytes_, type == kString || type == kBlock ? static_cast<uint32_t>(p->maxLength) : 0);
        }

        uint32_t recordIndex = 0;
        uint32_t persistentRecords = 0, onlyRecords = 0;
        uint32_t persistentBytes = 0, onlyBytes = 0;
        for (const Parameter* p : params) {
            // Index of the parameter's first header record, kept for the set-up hash table.
            firstHeaderIndex_[p] = recordIndex;
            std::vector<uint32_t>& locs = headerLocations_[p];
            // Each element has its own header record and recordIndex runs on across parameters:
            // one with a single element followed by one with three take indices 0 and 1 to 3.
            for (int e = 0; e < p->elementCount(); ++e, ++recordIndex) {
                locs.push_back(location(tt.header, recordIndex, type));
                // The size of the value record is measured as growth of the value table, which
                // works for fixed and variable sizes alike. Aggregates have value table 0, which
                // does not grow, so they add 0 bytes.
                uint32_t valueBytesBefore = static_cast<uint32_t>(tables_[tt.value].bytes.size());
                writeElement(*p, e, recordIndex, tt);
                uint32_t valueBytes = static_cast<uint32_t>(tables_[tt.value].bytes.size()) - valueBytesBefore;
                // Persistent-only records are counted here too, so numPersistentOnly is a part of
                // numPersistent and not an addition to it.
                if (p->persist != Persist::None) {
                    ++persistentRecords;
                    persistentBytes += valueBytes;
                }
                if (p->persist == Persist::Only) {
                    ++onlyRecords;
                    onlyBytes += valueBytes;
                }
            }
        }
        hdr.numElements = recordIndex;
        onlyCount_[type] = onlyRecords;
        // The value table is left out here because it may be counted in bytes and carries the
        // persistent counts; it is handled next.
        for (int t : {tt.units, tt.range, tt.res}) {
            if (t != 0 && tables_[t].elementSize != 0)
                tables_[t].numElements = static_cast<uint32_t>(tables_[t].bytes.size() / tables_[t].elementSize);
        }
        if (tt.value != 0) {
            Table& v = tables_[tt.value];
            bool byBytes = v.elementSize == 0;
            v.numElements = byBytes ? static_cast<uint32_t>(v.bytes.size()) : recordIndex;
            v.numPersistent = byBytes ? persistentBytes : persistentRecords;
            v.numPersistentOnly = byBytes ? onlyBytes : onlyRecords;
            // The value tables of strings and blocks count bytes, so their header tables carry the
            // number of persistent records.
            if (byBytes) {
                hdr.numPersistent = persistentRecords;
                hdr.numPersistentOnly = onlyRecords;
            }
        }
    }

    // Appends one header record and the data it points to. The order of the puts is the record
    // format, and their total must match headerSize. Tables with one record per element share
    // index; tables of variable content take their position from their size before anything is
    // appended.
    void writeElement(const Parameter& p, int e, uint32_t index, const TypeTables& tt) {
        std::vector<uint8_t>& h = tables_[tt.header].bytes;
        size_t i = static_cast<size_t>(e);
        int type = p.type;
        if (type >= kShort && type <= kDouble) {
            putCommon(h, p, e);
            put32(h, locationOf(p, kUnitsField, tt.units, index));
            put32(h, locationOf(p, kRangeField, tt.range, index));
            put32(h, locationOf(p, kValueField, tt.value, index));
            put32(h, locationOf(p, kResField, tt.res, index));
            // Units, range and resolution belong to the parameter but are repeated for each
            // element, which keeps these tables in step with the header index.
            putText(tables_[tt.units].bytes, p.units, kUnitsLength);
            putNumber(tables_[tt.range].bytes, p.min, type);
            putNumber(tables_[tt.range].bytes, p.max, type);
            putNumber(tables_[tt.value].bytes, p.values[i], type);
            putNumber(tables_[tt.res].bytes, p.res, type);
        } else if (type == kString) {
            std::vector<uint8_t>& v = tables_[tt.value].bytes;
            // Must be read before the append below, as it is the byte offset where this record
            // starts.
            uint32_t offset = static_cast<uint32_t>(v.size());
            putCommon(h, p, e);
            put32(h, static_cast<uint32_t>(p.maxLength));
            put32(h, locationOf(p, kValueField, tt.value, offset));
            // The current length comes first, then the text padded to the full room. With
            // maxLength 5, "AB" is stored as the length 2, two characters and six zero bytes, 12
            // bytes in all.
            put32(v, static_cast<uint32_t>(p.texts[i].size()));
            putText(v, p.texts[i], recordRoom(p.maxLength) - 4);
        } else if (type == kBlock) {
            std::vector<uint8_t>& v = tables_[tt.value].bytes;
            uint32_t offset = static_cast<uint32_t>(v.size());
            putCommon(h, p, e);
            put32(h, locationOf(p, kUnitsField, tt.units, index));
            put32(h, static_cast<uint32_t>(p.maxLength));
            put32(h, locationOf(p, kValueField, tt.value, offset));
            putText(tables_[tt.units].bytes, p.units, kUnitsLength);
            put32(v, static_cast<uint32_t>(p.blocks[i].size()));
            // The block is copied into a zeroed buffer of the full room, so it must not be longer
            // than that; its real length is in the word before it.
            std::vector<uint8_t> room(recordRoom(p.maxLength) - 4, 0);
            std::copy(p.blocks[i].begin(), p.blocks[i].end(), room.begin());
            v.insert(v.end(), room.begin(), room.end());
        } else if (type == kEnumeration) {
            std::vector<uint8_t>& l = tables_[tt.range].bytes;
            // Position of the list in 4-byte entries. The list is written again for each element
            // of an array, so each header has a list of its own.
            uint32_t listIndex = static_cast<uint32_t>(l.size() / 4);
            putCommon(h, p, e);
            put32(h, locationOf(p, kValueField, tt.value, index));
            put32(h, static_cast<uint32_t>(p.enumList.size()));
            // Uses location directly because no computed attribute maps to the enumerator list.
            put32(h, location(tt.range, listIndex, type));
            putMasks(h, p, true);
            putMasks(h, p, false);
            put32(tables_[tt.value].bytes, enumIds_.at(p.enumValues[i]));
            for (const std::string& name : p.enumList) put32(l, enumIds_.at(name));
        } else if (type == kAggregate) {
            std::vector<uint8_t>& m = tables_[tt.range].bytes;
            uint32_t first = static_cast<uint32_t>(m.size() / 8);
            put32(h, p.constraintId);
            put32(h, p.word3);
            put32(h, static_cast<uint32_t>(p.members.size()));
            put32(h, location(tt.range, first, type));
            for (const Member& mem : p.members) {
                put32(m, byName_.at(mem.name)->id);
                // A negative element, which stands for the whole array, goes out in two's
                // complement: -1 becomes 0xFFFFFFFF.
                put32(m, static_cast<uint32_t>(mem.element));
            }
        } else {
            std::vector<uint8_t>& l = tables_[tt.range].bytes;
            std::vector<uint8_t>& r = tables_[tt.res].bytes;
            int width = numberWidth(type);
            // Both positions count values, not bytes, and are taken before this element's lists
            // are appended.
            uint32_t listIndex = static_cast<uint32_t>(l.size() / width);
            uint32_t resIndex = static_cast<uint32_t>(r.size() / width);
            uint32_t numRes = static_cast<uint32_t>(p.resList.size());
            putCommon(h, p, e);
            put32(h, static_cast<uint32_t>(p.valueList.size()));
            put32(h, static_cast<uint32_t>(p.from));
            put32(h, static_cast<uint32_t>(p.to));
            put32(h, locationOf(p, kListField, tt.range, listIndex));
            put32(h, numRes);
            put32(h, 0);
            // The last position in the resolution list. An empty list gives 0, since subtracting 1
            // from an unsigned 0 would wrap to 0xFFFFFFFF.
            put32(h, numRes == 0 ? 0u : numRes - 1);
            put32(h, locationOf(p, kResListField, tt.res, resIndex));
            put32(h, locationOf(p, kValueField, tt.value, index));
            put32(h, locationOf(p, kUnitsField, tt.units, index));
            for (const Number& n : p.valueList) putNumber(l, n, type);
            for (const Number& n : p.resList) putNumber(r, n, type);
            putNumber(tables_[tt.value].bytes, p.values[i], type);
            putText(tables_[tt.units].bytes, p.units, kUnitsLength);
        }
    }

    // Writes one directory entry per parameter and, in the location table, the header locations of
    // its elements. The entry points to the first of them, so both loops must follow the same
    // order.
    void buildDirectory() {
        Table& dir = tables_[kDirectoryTable];
        Table& locs = tables_[kLocationTable];
        dir.present = locs.present = true;
        dir.elementSize = 8;
        locs.elementSize = 0;
        uint32_t word = 0;
        for (const Parameter* p : dirOrder_) {
            if (word > 0x7FFFu) throw SourceError(p->line, "more parameter elements than the directory can index");
            // A negative elems marks a parameter that is not an array and gives 0. An array sets
            // the top bit beside its count: four elements give 0x80000004.
            put32(dir.bytes, p->elems < 0 ? 0u : (0x80000000u | static_cast<uint32_t>(p->elems)));
            // The location table is measured in bytes, so the index is word * 4 placed from bit 7,
            // which equals word << 9. That is why word may not exceed 0x7FFF: 0x7FFF * 4 is
            // 0x1FFFC and still fits 17 bits.
            put32(dir.bytes, word << 9);
            for (uint32_t l : headerLocations_.at(p)) put32(locs.bytes, l);
            word += static_cast<uint32_t>(p->elementCount());
        }
        dir.numElements = static_cast<uint32_t>(dirOrder_.size());
        locs.numElements = static_cast<uint32_t>(locs.bytes.size());
    }

    // Writes one 24-byte record per parameter and then per enumerator, each with three pairs of
    // length and text location. The record number must equal the native index given out in the
    // hash tables, so the two loops must keep their order.
    void buildNames() {
        Table& rec = tables_[kNameRecordTable];
        rec.present = true;
        rec.elementSize = 24;
        // The loops below reach these tables as kFullNameTable + k, which relies on the three
        // numbers being consecutive in this order.
        for (int t : {kFullNameTable, kAbbrNameTable, kIconNameTable}) tables_[t].present = true;
        for (const Parameter* p : dirOrder_) {
            const std::string* names[3] = {&p->fullName, &p->abbrName, &p->iconName};
            for (int k = 0; k < 3; ++k) {
                Table& text = tables_[kFullNameTable + k];
                // A missing name still writes its two zero words, or the following records would
                // no longer line up.
                if (names[k]->empty()) {
                    put32(rec.bytes, 0);
                    put32(rec.bytes, 0);
                    continue;
                }
                put32(rec.bytes, static_cast<uint32_t>(names[k]->size()));
                put32(rec.bytes, location(kFullNameTable + k, static_cast<uint32_t>(text.bytes.size()), p->type));
                putText(text.bytes, *names[k], names[k]->size());
            }
        }
        // Enumerators: the display text as the full name, the short text as the
        // abbreviated one.
        const std::map<std::string, std::string> texts = dbfEnumDisplayTexts(def_);
        for (const Enumerator* e : enumOrder_) {
            // Enumerators have no icon name; the null entry becomes a zero pair so that the record
            // keeps its 24 bytes.
            const std::string* names[3] = {&texts.at(e->name), &e->shortText, nullptr};
            for (int k = 0; k < 3; ++k) {
                Table& text = tables_[kFullNameTable + k];
                if (names[k] == nullptr || names[k]->empty()) {
                    put32(rec.bytes, 0);
                    put32(rec.bytes, 0);
                    continue;
                }
                put32(rec.bytes, static_cast<uint32_t>(names[k]->size()));
                put32(rec.bytes, location(kFullNameTable + k, static_cast<uint32_t>(text.bytes.size()), kEnumerator));
                putText(text.bytes, *names[k], names[k]->size());
            }
        }
        rec.numElements = static_cast<uint32_t>(dirOrder_.size() + enumOrder_.size());
        for (int t : {kFullNameTable, kAbbrNameTable, kIconNameTable})
            tables_[t].numElements = static_cast<uint32_t>(tables_[t].bytes.size());
    }

    // Lists each parameter id with its native word (directory index, type and a set low bit) in
    // dictionary key order. The other hash table is present but empty.
    void buildHashTables() {
        Table& t = tables_[kParamHashTable];
        t.present = true;
        t.elementSize = 8;
        for (const Parameter* p : dirOrder_) {
            put32(t.bytes, p->id);
            put32(t.bytes, (dirIndex_.at(p) << 7) | (static_cast<uint32_t>(p->type) << 2) | 1u);
        }
        t.numElements = static_cast<uint32_t>(dirOrder_.size());
        tables_[kOtherHashTable].present = true;
        tables_[kOtherHashTable].elementSize = 8;
    }

    void buildSetupHashTable() {
        Table& t = tables_[kSetupHashTable];
        t.present = true;
        t.elementSize = 8;
        for (const Parameter* p : dirOrder_) {
            if (p->persist != Persist::Setup) continue;
            uint32_t vf = static_cast<uint32_t>(valueFileTable(tablesOf(p->type).value));
            // Persistent-only records come first in each type, so subtracting them gives the index
            // within the set-up part. With two such records, header index 5 becomes 3.
            uint32_t index = firstHeaderIndex_.at(p) - onlyCount_.at(p->type);
            if (index > 0x1FFFFu) throw SourceError(p->line, "set-up part outgrows the set-up location word");
            // 255 marks a parameter that is not an array. The count lies in bits 2 to 9, below the
            // index.
            uint32_t count = p->elems < 0 ? 255u : static_cast<uint32_t>(p->elems);
            put32(t.bytes, p->id);
            // For a short (value file table 1) that is not an array, at set-up index 3: 0x08000000
            // | 0xC00 | 0x3FC = 0x08000FFC.
            put32(t.bytes, (vf << 27) | (index << 10) | (count << 2));
            ++t.numElements;
        }
    }

    // Constant pools: every constant in the pools of its type, in source order;
    // the pseudo-function pools (56-61) mirror the constraint pools (74-79).
    void buildConstantPools(int firstPool) {
        // short, long, long long, string, float, double
        static const int kPoolTypes[] = {kShort, kLong, kLongLong, kString, kFloat, kDouble};
        // The position in kPoolTypes is also the table offset: longs go to table 75 when the first
        // pool is 74 and to 57 when it is 56.
        for (int k = 0; k < 6; ++k) {
            Table& t = tables_[firstPool + k];
            t.present = true;
            t.elementSize = kPoolTypes[k] == kString ? 0 : static_cast<uint16_t>(numberWidth(kPoolTypes[k]));
        }
        for (const Constant& c : def_.constants) {
            // The type must be one of the six listed; find would otherwise yield 6, a table beyond
            // the pools.
            int k = static_cast<int>(std::find(std::begin(kPoolTypes), std::end(kPoolTypes), c.type) - std::begin(kPoolTypes));
            Table& t = tables_[firstPool + k];
            if (c.type == kString) {
                // The table number is left at 0, so the word is relative to the pool of its type.
                // The constraint and function pools have the same content, so building the second
                // set stores the same words again. Strings are located by byte offset, numbers by
                // index.
                constantLocation_[c.name] = location(0, static_cast<uint32_t>(t.bytes.size()), c.type);
                put32(t.bytes, static_cast<uint32_t>(c.text.size()));
                putText(t.bytes, c.text, c.text.size());
                while (t.bytes.size() % 4 != 0) t.bytes.push_back(0);
                // Counted after the padding, so the next string starts on a multiple of 4.
                t.numElements = static_cast<uint32_t>(t.bytes.size());
            } else {
                constantLocation_[c.name] = location(0, t.numElements, c.type);
                putNumber(t.bytes, c.number, c.type);
                ++t.numElements;
            }
        }
    }

    // A descriptor takes 12 bytes with the attribute and 8 without, which has to match the element
    // size of the table. The middle word is either a parameter id or the location word of a
    // constant.
    void putDescriptors(Table& t, const std::vector<Descriptor>& ds, bool withAttribute) {
        for (const Descriptor& d : ds) {
            if (withAttribute) put32(t.bytes, static_cast<uint32_t>(d.attribute));
            put32(t.bytes, d.constant.empty() ? byName_.at(d.param)->id : constantLocation_.at(d.constant));
            put32(t.bytes, static_cast<uint32_t>(d.elem));
            ++t.numElements;
        }
    }

    // An index table (68 or 52): per identifier index the record count and the
    // byte offset of the first record in the record table.
    template <typename Rec>
    void putIndex(Table& index, const std::vector<const Rec*>& order, int recordTable, uint32_t recordSize) {
        // The table needs a row for each index up to the highest one used, even where an index has
        // no records.
        uint32_t top = 0;
        for (const Rec* r : order) top = std::max(top, (r->id >> 7) & 0x1FFFFu);
        std::vector<uint32_t> counts(top + 1, 0), first(top + 1, 0);
        for (uint32_t k = 0; k < order.size(); ++k) {
            uint32_t i = (order[k]->id >> 7) & 0x1FFFFu;
            // Remembers the position of the first record. Count and first position describe a run,
            // so records of one identifier must be adjacent, as groupById arranges.
            if (counts[i]++ == 0) first[i] = k;
        }
        index.present = true;
        index.elementSize = 8;
        for (uint32_t i = 0; i <= top; ++i) {
            put32(index.bytes, counts[i]);
            // With indices 1, 1 and 3 and 36-byte records, row 1 gets count 2 and offset 0, row 3
            // gets count 1 and offset 72, and rows 0 and 2 are zero. These are byte offsets, so
            // location() rejects a run that starts beyond 0x1FFFF bytes.
            put32(index.bytes, counts[i] ? location(recordTable, first[i] * recordSize, 0) : 0);
        }
        index.numElements = top + 1;
    }

    // Records of one identifier follow each other, in source order.
    template <typename Rec>
    static std::vector<const Rec*> groupById(const std::vector<Rec>& records) {
        std::vector<const Rec*> order;
        for (const Rec& r : records) order.push_back(&r);
        std::stable_sort(order.begin(), order.end(), [](const Rec* a, const Rec* b) { return a->id < b->id; });
        return order;
    }

    // Tables 68-72, 74-79 and 80.
    void buildConstraintTables() {
        // The queue is written before the early return below, so it is kept even for a definition
        // without constraints.
        if (!def_.queue.empty()) {
            Table& q = tables_[80];
            q.present = true;
            q.elementSize = 20;
            for (const QueueEntry& e : def_.queue) {
                put32(q.bytes, 0);
                put32(q.bytes, byName_.at(e.param)->id);
                put32(q.bytes, static_cast<uint32_t>(e.elem));
                put32(q.bytes, static_cast<uint32_t>(e.attribute));
                put32(q.bytes, 0);
                ++q.numElements;
            }
        }
        // No constraints: tables 68 to 72 and the pools 74 to 79 stay absent, and their entries in
        // the table of contents are zero.
        if (def_.constraints.empty()) return;
        buildConstantPools(74);
        std::vector<const ConstraintRecord*> order = groupById(def_.constraints);
        putIndex(tables_[68], order, 69, 36);
        Table& rec = tables_[69];
        Table& sets = tables_[70];
        Table& inputs = tables_[71];
        Table& force = tables_[72];
        rec.present = sets.present = inputs.present = force.present = true;
        rec.elementSize = 36;
        sets.elementSize = inputs.elementSize = 12;
        force.elementSize = 8;
        for (uint32_t k = 0; k < order.size(); ++k) {
            const ConstraintRecord& r = *order[k];
            // The node class takes the top three bits of the first byte.
            rec.bytes.push_back(static_cast<uint8_t>(r.nodeClass << 5));
            rec.bytes.push_back(0);
            put16(rec.bytes, static_cast<uint16_t>(r.priority));
            // Node identifiers are unique per record: nodes merge per record.
            put32(rec.bytes, location(0, k + 1, r.nodeType));
            put32(rec.bytes, static_cast<uint32_t>(r.functionIndex));
            put32(rec.bytes, static_cast<uint32_t>(r.inputs.size()));
            // The location is the current count of the input table, meaning the first descriptor
            // still to be appended. The putDescriptors calls must therefore stay after the whole
            // record; unlike the index table, these locations count records and not bytes.
            put32(rec.bytes, location(71, inputs.numElements, 0));
            put32(rec.bytes, static_cast<uint32_t>(r.sets.size()));
            put32(rec.bytes, location(70, sets.numElements, 0));
            put32(rec.bytes, static_cast<uint32_t>(r.forceSets.size()));
            put32(rec.bytes, location(72, force.numElements, 0));
            ++rec.numElements;
            putDescriptors(inputs, r.inputs, true);
            putDescriptors(sets, r.sets, true);
            putDescriptors(force, r.forceSets, false);
        }
    }

    // Tables 52-61.
    void buildFunctionTables() {
        // Without functions, tables 52 to 61 stay absent. The constant pools are built first
        // because the descriptors look up their locations.
        if (def_.functions.empty()) return;
        buildConstantPools(56);
        std::vector<const FunctionRecord*> order = groupById(def_.functions);
        putIndex(tables_[52], order, 53, 24);
        Table& rec = tables_[53];
        Table& sets = tables_[54];
        Table& inputs = tables_[55];
        rec.present = sets.present = inputs.present = true;
        rec.elementSize = 24;
        sets.elementSize = inputs.elementSize = 12;
        // Each 24-byte record stores the starts of its descriptors before they are appended, as
        // for constraints, but here the sets come before the inputs.
        for (const FunctionRecord* r : order) {
            put16(rec.bytes, static_cast<uint16_t>(r->kind));
            put16(rec.bytes, static_cast<uint16_t>(r->attribute));
            put32(rec.bytes, static_cast<uint32_t>(r->functionIndex));
            put32(rec.bytes, static_cast<uint32_t>(r->sets.size()));
            put32(rec.bytes, location(54, sets.numElements, 0));
            put32(rec.bytes, static_cast<uint32_t>(r->inputs.size()));
            put32(rec.bytes, location(55, inputs.numElements, 0));
            ++rec.numElements;
            putDescriptors(sets, r->sets, true);
            putDescriptors(inputs, r->inputs, true);
        }
    }

    // Joins the tables into a body while noting their offsets, then writes the header, the table
    // of contents and the body, and last computes stamp and CRC over the finished bytes.
    std::vector<uint8_t> assemble() {
        std::vector<uint32_t> offsets(97, 0);
        std::vector<uint8_t> body;
        // tables 1 to 51 back to back, the working area copies them as one block
        for (int t = 1; t <= 51; ++t) {
            // All of these are marked present, even when empty. An empty table gets the offset at
            // which the next one starts, and no padding goes between them.
            tables_[t].present = true;
            offsets[t] = kFirstTableOffset + static_cast<uint32_t>(body.size());
            body.insert(body.end(), tables_[t].bytes.begin(), tables_[t].bytes.end());
        }
        for (int t = 52; t <= 96; ++t) {
            if (!tables_[t].present) continue;
            while (body.size() % 4 != 0) body.push_back(0);
            // Offsets are counted from the start of the file. From table 52 on, each table starts
            // at a body offset that is a multiple of 4.
            offsets[t] = kFirstTableOffset + static_cast<uint32_t>(body.size());
            body.insert(body.end(), tables_[t].bytes.begin(), tables_[t].bytes.end());
        }
        uint64_t size = kFirstTableOffset + body.size();
        // Keeps the size, and with it each offset, within a signed 32-bit number.
        if (size > 0x7FFFFFFFu) throw SourceError(0, "definition file too large");

        std::vector<uint8_t> file;
        file.reserve(static_cast<size_t>(size));
        put32(file, kMagic);
        put16(file, static_cast<uint16_t>(kFirstTableOffset));
        put16(file, 0);  // file kind
        // The fields before the CRC must add up to 20 bytes, since the CRC and stamp are later
        // written at the fixed positions 20 and 24; that holds with three version words.
        for (uint16_t v : def_.version) put16(file, v);
        put16(file, 0);
        put32(file, static_cast<uint32_t>(size));
        put32(file, 0);  // CRC
        put32(file, 0);  // stamp
        put32(file, kHeaderSize);
        file.push_back(0);
        file.push_back(static_cast<uint8_t>(kTocEntrySize));
        put16(file, static_cast<uint16_t>(kTocEntries));
        putText(file, def_.signature, 8);
        putText(file, def_.databaseId, 16);
        put32(file, 0);
        for (int t = 1; t <= 96; ++t) {
            const Table& tab = tables_[t];
            // An absent table still takes a full entry of zeros, so that an entry's position gives
            // its table number.
            if (!tab.present) {
                for (uint32_t k = 0; k < kTocEntrySize; ++k) file.push_back(0);
                continue;
            }
            uint16_t flags = 0x8000;
            // The second flag marks value tables that hold persistent data. The check on
            // valueFileTable keeps it off the string and block header tables, which have
            // persistent counts too.
            if (valueFileTable(t) != 0 && tab.numPersistent > 0) flags |= 0x4000;
            put16(file, flags);
            put16(file, tab.elementSize);
            put32(file, offsets[t]);
            put32(file, tab.numElements);
            put32(file, tab.numPersistent);
            put32(file, tab.numPersistentOnly);
        }
        // The offsets computed above are right as long as header and table of contents together
        // take exactly kFirstTableOffset bytes.
        file.insert(file.end(), body.begin(), body.end());

        uint32_t stamp = def_.stamp;
        // A stamp given in the definition is kept. Otherwise it is a CRC over everything except
        // bytes 20 to 27, the CRC and the stamp themselves, so equal content gives an equal stamp.
        if (!def_.hasStamp) {
            stamp = crc32Update(file.data(), 20, 0xFFFFFFFFu);
            stamp = crc32Update(file.data() + 28, file.size() - 28, stamp);
        }
        // The stamp must be in place first, because the CRC covers it; the CRC leaves out just its
        // own four bytes, 20 to 23.
        poke32(file, 24, stamp);
        uint32_t crc = crc32Update(file.data(), 20, 0xFFFFFFFFu);
        crc = crc32Update(file.data() + 24, file.size() - 24, crc);
        poke32(file, 20, crc);
        return file;
    }
};

}  // namespace

// Table-driven CRC-32, highest bit first, with no final inversion. The result can be passed back
// in as crc to continue over another range, which is how assemble() skips bytes. A length of 0
// returns crc unchanged.
uint32_t crc32Update(const uint8_t* data, size_t length, uint32_t crc) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i << 24;
            // Entry 1 starts as 0x01000000, reaches the top bit after seven shifts, and the eighth
            // leaves 0x04C11DB7.
            for (int k = 0; k < 8; ++k) c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : (c << 1);
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < length; ++i) crc = table[((crc >> 24) ^ data[i]) & 0xFFu] ^ (crc << 8);
    return crc;
}

// With no stored parameters the input is empty and the result is the start value 0xFFFFFFFF.
uint32_t valueLayoutCrc(const std::vector<uint8_t>& bytes) { return crc32Update(bytes.data(), bytes.size(), 0xFFFFFFFFu); }

// Uses a new Builder for each call, so no state carries over between files. A SourceError thrown
// by any step passes through to the caller.
std::vector<uint8_t> buildDefinitionFile(const Definition& def) { return Builder(def).build(); }

}  // namespace dbfgen
