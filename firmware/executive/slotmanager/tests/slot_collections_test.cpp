// The collection families: ordered sets, sparse arrays with a default element and
// the fixed array, with the variable/temporary rules and the free nodes of each type,
// also with several tasks at once.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "executive/slotmanager/slot_mgr_types.h"

namespace {

struct IntTag;
using IntSet = SmSet<int32_t, IntTag>;

IntSet variable(std::initializer_list<int32_t> values)
{
    IntSet s = smSetDefault<IntSet>();
    for (int32_t v : values) smAssign(s, smInclude(v, s), 0);
    return s;
}

IntSet temporary(std::initializer_list<int32_t> values)
{
    IntSet s = smSetEmpty<IntSet>();
    for (int32_t v : values) s = smInclude(v, s);
    return s;
}

// The elements in order; reading does not release a variable.
template <typename S>
std::vector<typename S::Element> elements(const S& s)
{
    std::vector<typename S::Element> out;
    for (typename S::Node* n = s.first; n; n = n->next) out.push_back(n->element);
    return out;
}

std::vector<int32_t> consume(IntSet s)
{
    std::vector<int32_t> out = elements(s);
    EXPECT_EQ(s.length, static_cast<int32_t>(out.size()));
    EXPECT_EQ(s.assigned, 0) << "an operation's result is a temporary";
    smRelease(s);
    return out;
}

TEST(OrderedSet, OperationsOnTemporariesAndVariables)
{
    struct Case {
        const char* name;
        std::function<IntSet()> op;
        std::vector<int32_t> expected;
    };
    IntSet v12 = variable({1, 2});
    IntSet v23 = variable({2, 3});
    const Case cases[] = {
        {"include appends", [] { return smInclude(3, temporary({1, 2})); }, {1, 2, 3}},
        {"include of a present element", [] { return smInclude(2, temporary({1, 2})); }, {1, 2}},
        {"include into a variable", [&] { return smInclude(3, v12); }, {1, 2, 3}},
        {"delete the first equal", [] { return smDelete(2, temporary({1, 2, 3})); }, {1, 3}},
        {"delete the last", [] { return smDelete(3, temporary({1, 2, 3})); }, {1, 2}},
        {"delete of an absent element", [] { return smDelete(9, temporary({1, 2})); }, {1, 2}},
        {"delete from a variable", [&] { return smDelete(1, v12); }, {2}},
        {"and keeps a's order", [] { return smAnd(temporary({3, 1, 2}), temporary({2, 3})); }, {3, 2}},
        {"or is b then the rest of a", [] { return smOr(temporary({1, 2}), temporary({2, 3})); }, {2, 3, 1}},
        {"or of variables", [&] { return smOr(v12, v23); }, {2, 3, 1}},
        {"copy", [&] { return smCopySet(v12); }, {1, 2}},
        {"empty", [] { return smSetEmpty<IntSet>(); }, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(consume(c.op()), c.expected) << c.name;
        EXPECT_EQ(elements(v12), (std::vector<int32_t>{1, 2})) << c.name << ": a variable is never changed";
        EXPECT_EQ(v12.length, 2);
        EXPECT_EQ(elements(v23), (std::vector<int32_t>{2, 3}));
    }
    smRelease(v12);
    smRelease(v23);
}

TEST(OrderedSet, ComparisonsLengthInAndTake)
{
    struct Case {
        const char* name;
        std::function<bool(IntSet, IntSet)> op;
        std::initializer_list<int32_t> a, b;
        bool expected;
    };
    const Case cases[] = {
        {"equal ignores order", smSetEqual<IntSet>, {1, 2}, {2, 1}, true},
        {"equal needs the same elements", smSetEqual<IntSet>, {1, 2}, {1, 3}, false},
        {"equal needs the same length", smSetEqual<IntSet>, {1}, {1, 2}, false},
        {"less of equal sets", smLess<IntSet>, {1, 2}, {1, 2}, false},
        {"less of a subset", smLess<IntSet>, {2}, {1, 2}, true},
        {"less needs every element", smLess<IntSet>, {3}, {1, 2}, false},
        {"less-or-equal of equal sets", smLessOrEqual<IntSet>, {1, 2}, {1, 2}, true},
        {"greater of a superset", smGreater<IntSet>, {1, 2}, {2}, true},
        {"greater of equal sets", smGreater<IntSet>, {1, 2}, {2, 1}, false},
        {"greater-or-equal of equal sets", smGreaterOrEqual<IntSet>, {1, 2}, {2, 1}, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.op(temporary(c.a), temporary(c.b)), c.expected) << c.name;
        IntSet a = variable(c.a), b = variable(c.b);
        EXPECT_EQ(c.op(a, b), c.expected) << c.name << " on variables";
        EXPECT_EQ(static_cast<size_t>(smLength(a)), c.a.size()) << "variables stay";
        smRelease(a);
        smRelease(b);
    }

    IntSet s = variable({7, 8, 9});
    EXPECT_TRUE(smIn(8, s));
    EXPECT_FALSE(smIn(5, s));
    EXPECT_EQ(smTake(s), 7);
    EXPECT_EQ(smTake(s, 3), 9);
    EXPECT_EQ(smTake(s, 0), 0) << "the element default";
    EXPECT_EQ(smTake(s, 4), 0);
    EXPECT_EQ(smTake(smSetEmpty<IntSet>()), 0);
    EXPECT_EQ(smLength(s), 3);
    smRelease(s);

    ReadAllConsumerListType pids = smSetDefault<ReadAllConsumerListType>();
    smAssign(pids, smInclude(SDL_PId{41}, pids), 0);
    EXPECT_EQ(smTake(pids, 2), SDL_NULL);
    EXPECT_EQ(smTake(pids, 1), SDL_PId{41});
    smRelease(pids);
}

TEST(OrderedSet, AssignTakesOverTemporariesCopiesVariablesAndKeepsItsOwnNodes)
{
    IntSet src = variable({1, 2});
    IntSet dst = smSetDefault<IntSet>();
    smAssign(dst, src, 0);
    EXPECT_NE(dst.first, src.first) << "a variable's value is copied";
    EXPECT_EQ(elements(dst), elements(src));
    EXPECT_EQ(dst.assigned, 1);

    IntSet t = temporary({5, 6});
    IntSet::Node* tFirst = t.first;
    smAssign(dst, t, 0);
    EXPECT_EQ(dst.first, tFirst) << "a temporary's nodes are taken over";
    EXPECT_EQ(elements(dst), (std::vector<int32_t>{5, 6}));

    IntSet again = dst;
    again.assigned = 0;
    smAssign(dst, again, 1);
    EXPECT_EQ(dst.first, tFirst) << "the very nodes: only the flag changes";
    EXPECT_EQ(dst.assigned, 0);
    smAssign(dst, again, 0);
    EXPECT_EQ(dst.assigned, 1);

    IntSet forced = smSetDefault<IntSet>();
    IntSet t2 = temporary({3});
    smAssign(forced, t2, 2);
    EXPECT_NE(forced.first, t2.first) << "mode 2 forces a copy";
    EXPECT_EQ(forced.assigned, 0);
    smRelease(t2);
    smRelease(forced);
    smRelease(dst);
    smRelease(src);

    // A temporary operand's first node is reused by include.
    IntSet r = temporary({4});
    IntSet::Node* rFirst = r.first;
    r = smInclude(5, r);
    EXPECT_EQ(r.first, rFirst);
    smRelease(r);
}

TEST(OrderedSet, DeletedNodesAreReusedAndAReleaseEmptiesTheFreeList)
{
    IntSet s = temporary({1, 2, 3});
    IntSet::Node* second = s.first->next;
    s = smDelete(2, s);
    EXPECT_EQ(IntSet::FreeList::length(), 1);
    s = smInclude(4, s);
    EXPECT_EQ(IntSet::FreeList::length(), 0);
    EXPECT_EQ(s.last, second) << "include takes the free node first";
    EXPECT_EQ(s.last->element, 4);
    s = smDelete(1, s);
    EXPECT_EQ(IntSet::FreeList::length(), 1);
    smRelease(s);
    EXPECT_EQ(IntSet::FreeList::length(), 0);
    EXPECT_EQ(s.first, nullptr);
    EXPECT_EQ(s.length, 0);
}

TEST(OrderedSet, RecordElementsCompareWhole)
{
    SlotReqList list(2, SlotReqArray({0, 0, 0, 3}));
    SlotReqList other = list;
    other.slotIds[17] = 9;   // beyond the count, still a difference
    ReadSetList sets = smSetDefault<ReadSetList>();
    smAssign(sets, smInclude(ReadSetEntry{1, 7, list, 5}, sets), 0);
    smAssign(sets, smInclude(ReadSetEntry{1, 7, other, 5}, sets), 0);
    smAssign(sets, smInclude(ReadSetEntry{1, 7, list, 5}, sets), 0);
    EXPECT_EQ(smLength(sets), 2);
    smAssign(sets, smDelete(ReadSetEntry{1, 7, other, 5}, sets), 0);
    EXPECT_TRUE(smTake(sets).slotList == list);
    EXPECT_EQ(smLength(sets), 1);
    smRelease(sets);
}

struct EntryTag;
using Sparse = SmSparse<int32_t, EntryTag>;

TEST(SparseArray, ExtractAddressAssignAndEqual)
{
    Sparse a = smSparseDefault<Sparse>();
    EXPECT_EQ(smExtract(a, 5), 0);
    EXPECT_EQ(smSparseNodeCount(a), 0) << "extract adds no node";
    int32_t& cell = smAddress(a, 5);
    EXPECT_EQ(cell, 0);
    EXPECT_EQ(smSparseNodeCount(a), 1) << "address adds a node holding the default";
    cell = 42;
    EXPECT_EQ(smExtract(a, 5), 42);
    EXPECT_EQ(smExtract(a, 6), 0);

    Sparse b = smSparseDefault<Sparse>();
    EXPECT_FALSE(smSparseEqual(a, b));
    smAddress(b, 5) = 42;
    smAddress(b, 9) = 0;   // a node equal to the default reads like none
    EXPECT_TRUE(smSparseEqual(a, b));

    // An assignment of a value whose elements all equal the default leaves no node.
    Sparse c = smSparseMake<Sparse>(7);
    smAddress(c, 1) = 7;
    smAddress(c, 2) = 7;
    Sparse d = smSparseDefault<Sparse>();
    smSparseAssign(d, c, 0);
    EXPECT_EQ(smSparseNodeCount(d), 0);
    EXPECT_EQ(d.defaultElement, 7);
    EXPECT_EQ(smExtract(d, 123), 7);
    EXPECT_EQ(d.assigned, 1);
    EXPECT_TRUE(smSparseEqual(d, smSparseMake<Sparse>(7)));

    // Assigning a variable copies: later writes to the source leave the copy alone.
    Sparse e = smSparseDefault<Sparse>();
    smSparseAssign(e, a, 0);
    smAddress(a, 5) = 1;
    EXPECT_EQ(smExtract(e, 5), 42);
    for (Sparse* s : {&a, &b, &d, &e}) smRelease(*s);
    EXPECT_EQ(Sparse::FreeList::length(), 0);
}

TEST(SparseArray, NestedCollectionsAreCopiedDeepAndReleased)
{
    RemoveSetRequestArray requests = smSparseDefault<RemoveSetRequestArray>();
    requests.defaultElement = defaultRemoveAllSetEntry();
    RemoveAllSetEntry& entry = smAddress(requests, 3);
    entry.executorId = 77;
    smAssign(entry.killSlots, smInclude(WfmSlotIdType{4}, entry.killSlots), 0);

    RemoveSetRequestArray copy = smSparseDefault<RemoveSetRequestArray>();
    smSparseAssign(copy, requests, 0);
    RemoveAllSetEntry& copied = smAddress(copy, 3);
    EXPECT_NE(copied.killSlots.first, entry.killSlots.first) << "nested sets get their own nodes";
    smAssign(copied.killSlots, smInclude(WfmSlotIdType{5}, copied.killSlots), 0);
    EXPECT_EQ(smLength(entry.killSlots), 1);
    EXPECT_FALSE(smSparseEqual(copy, requests));

    // Back to the default: the entry's node goes at the next assignment.
    smAssign(copied.killSlots, smSetEmpty<SlotSet>(), 0);
    copied.executorId = 0;
    RemoveSetRequestArray cleaned = smSparseDefault<RemoveSetRequestArray>();
    cleaned.defaultElement = defaultRemoveAllSetEntry();
    smSparseAssign(cleaned, copy, 0);
    EXPECT_EQ(smSparseNodeCount(cleaned), 0);
    smRelease(requests);
    smRelease(copy);
    smRelease(cleaned);
}

TEST(FixedArray, SlotTableDefaultsCopiesAndCompares)
{
    SlotPidArray a{}, b{};
    for (int k = 0; k < SLOT_MGR_SLOTS; ++k) a[k] = b[k] = defaultSlotPidEntry();
    EXPECT_TRUE(smEqual(a, b));
    smAssign(a[22].readAllConsumers, smInclude(SDL_PId{3}, a[22].readAllConsumers), 0);
    EXPECT_FALSE(smEqual(a, b));
    SlotPidArray c{};
    smCopy(c, a);
    EXPECT_TRUE(smEqual(a, c));
    EXPECT_NE(c[22].readAllConsumers.first, a[22].readAllConsumers.first);
    a[5].lastWriteTime = TimestampStructType(1, 0);
    EXPECT_FALSE(smEqual(a, c));
    smRelease(a);
    smRelease(c);
}

// Slot and set tasks share the set types: one free list per type must survive them
// all at once.
TEST(FreeNodes, SeveralTasksAtOnceKeepTheirSetsIntact)
{
    constexpr int kTasks = 8;
    constexpr int kRounds = 3000;
    std::atomic<int> broken{0};
    std::vector<std::thread> tasks;
    for (int t = 0; t < kTasks; ++t)
        tasks.emplace_back([t, &broken] {
            WritePendSet s = smSetDefault<WritePendSet>();
            for (int round = 0; round < kRounds; ++round) {
                int32_t base = t * 100000 + round * 10;
                for (int32_t k = 0; k < 6; ++k) smAssign(s, smInclude(base + k, s), 0);
                smAssign(s, smDelete(base + 2, s), 0);
                smAssign(s, smDelete(base + 4, s), 0);
                if (elements(s) != std::vector<int32_t>{base, base + 1, base + 3, base + 5})
                    broken.fetch_add(1);
                if (round % 7 == 0)
                    smRelease(s);
                else
                    for (int32_t k : {base, base + 1, base + 3, base + 5}) smAssign(s, smDelete(k, s), 0);
            }
            smRelease(s);
        });
    for (std::thread& t : tasks) t.join();
    EXPECT_EQ(broken.load(), 0);
}

}  // namespace
