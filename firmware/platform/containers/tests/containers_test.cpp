// Lists (plain, without duplicates, ordered), their shared lock and the class-id base.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <set>
#include <vector>

#include "platform/crit_section.h"
#include "platform/list.h"
#include "platform/thingie.h"
#include "run_in_task.h"
#include <functional>

using fwtest::LogCapture;
using fwtest::runInTaskState;
using fwtest::spawnFunction;

namespace {

// A content that counts its destructions and compares by value.
struct Value : EqualityTestable {
    enum { classId = 77 };
    explicit Value(int v, int* destroyed = nullptr) : v(v), destroyed(destroyed) {}
    ~Value() override
    {
        if (destroyed) {
            ++*destroyed;
        }
    }
    int classID() const override { return classId; }
    void* self() override { return this; }
    bool testEquality(const EqualityTestable& other) const override
    {
        return static_cast<Value*>(const_cast<EqualityTestable&>(other).asPointerTo(classId))->v == v;
    }
    int v;
    int* destroyed;
};

// Another class whose equality test would accept anything.
struct Other : EqualityTestable {
    int classID() const override { return 78; }
    void* self() override { return this; }
    bool testEquality(const EqualityTestable&) const override { return true; }
};

void* asContent(Thingie* t)
{
    return t;
}

int valueOf(ListNode* node)
{
    return static_cast<Value*>(static_cast<Thingie*>(node->content()))->v;
}

std::vector<int> valuesOf(const List& list)
{
    std::vector<int> out;
    for (ListNode* n = list.first(); n; n = n->next()) {
        out.push_back(valueOf(n));
    }
    return out;
}

std::vector<ListNode*> handedToDestructor;
void recordNode(ListNode* node)
{
    handedToDestructor.push_back(node);
}

class ValueOrder : public OrderedSetList {
public:
    ValueOrder() : OrderedSetList(lndNodeAndContentThingie) {}
    int compare(void* a, void* b) override
    {
        return static_cast<Value*>(static_cast<Thingie*>(a))->v -
               static_cast<Value*>(static_cast<Thingie*>(b))->v;
    }
};

}  // namespace

TEST(List, AddsAtFrontAndDecapitatesInOrder)
{
    List list(nullptr);
    Value a(1), b(2), c(3);
    ListNode na(asContent(&a)), nb(asContent(&b)), nc(asContent(&c));
    EXPECT_EQ(nullptr, list.first());
    EXPECT_EQ(nullptr, list.decapitate());
    list.addNode(&na);
    list.addNode(&nb);
    list.addNode(&nc);
    EXPECT_EQ(3u, list.size());
    EXPECT_EQ((std::vector<int>{3, 2, 1}), valuesOf(list));
    EXPECT_EQ(&nc, list.decapitate());
    EXPECT_EQ(nullptr, nc.next());
    EXPECT_EQ(2u, list.size());
    EXPECT_EQ((std::vector<int>{2, 1}), valuesOf(list));
    list.discardContents();   // no callback: the nodes are only unlinked
    EXPECT_EQ(0u, list.size());
    EXPECT_EQ(nullptr, list.first());
}

TEST(List, DiscardContentsHandsEveryNodeToTheCallback)
{
    int destroyed = 0;
    List list(lndNodeAndContentThingie);
    for (int i = 0; i < 4; ++i) {
        list.addNode(new ListNode(asContent(new Value(i, &destroyed))));
    }
    list.addNode(new ListNode(nullptr));   // a null content is skipped
    list.discardContents();
    EXPECT_EQ(4, destroyed);
    EXPECT_EQ(0u, list.size());
}

TEST(List, NodeCallbacksFreeWhatTheySay)
{
    int destroyed = 0;
    Value* v = new Value(1, &destroyed);
    ListNode node(asContent(v));
    lndContentThingie(&node);   // destructor runs, the node stays
    EXPECT_EQ(1, destroyed);

    ListNode* heapNode = new ListNode(asContent(new Value(2, &destroyed)));
    lndNodeAndContentThingie(heapNode);
    EXPECT_EQ(2, destroyed);

    // Memory only: no destructor.
    ListNode* raw = new ListNode(asContent(new Value(3, &destroyed)));
    lndNodeAndContents(raw);
    EXPECT_EQ(2, destroyed);
    lndNodeOnly(new ListNode(nullptr));
    lndContentThingie(nullptr);
    lndNodeOnly(nullptr);
}

TEST(SetList, KeepsOneNodePerContent)
{
    handedToDestructor.clear();
    SetList list(recordNode);
    Value one(1), two(2), otherOne(1);
    ListNode* n1 = new ListNode(asContent(&one));
    ListNode* n2 = new ListNode(asContent(&two));
    EXPECT_EQ(n1, list.addNode(n1));
    EXPECT_EQ(n2, list.addNode(n2));
    EXPECT_EQ(n1, list.addNode(n1));   // the node itself: nothing happens
    EXPECT_EQ(2u, list.size());

    // Same content pointer: the new node is freed by the list, not handed on.
    EXPECT_EQ(n1, list.addNode(new ListNode(asContent(&one))));
    EXPECT_TRUE(handedToDestructor.empty());

    // Equal content in another object: the new node goes to the node callback.
    ListNode* dup = new ListNode(asContent(&otherOne));
    EXPECT_EQ(n1, list.addNode(dup));
    ASSERT_EQ(1u, handedToDestructor.size());
    EXPECT_EQ(dup, handedToDestructor[0]);
    EXPECT_EQ(2u, list.size());
    EXPECT_EQ((std::vector<int>{2, 1}), valuesOf(list));
    delete dup;
    delete list.decapitate();
    delete list.decapitate();
}

// Adds two equal contents to a list without node callback in a task; exits 0 when
// the task failed the assertion.
void duplicateWithoutNodeCallback()
{
    LogCapture log;
    Value a(5), b(5);
    ListNode na(asContent(&a)), nb(asContent(&b));
    SetList list(nullptr);
    int state = runInTaskState([&] {
        list.addNode(&na);
        list.addNode(&nb);
    });
    bool asserted = 1 == state && 1 == log.count("Assertion failed: NULL != destructor, file ");
    std::_Exit(asserted ? 0 : 1);
}

// The failing task keeps the one list lock for ever, so this runs in a child process.
TEST(SetListDeathTest, DuplicateWithoutNodeCallbackFailsTheAssertion)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(duplicateWithoutNodeCallback(), testing::ExitedWithCode(0), "");
}

TEST(OrderedSetList, InsertsInOrderAndRefusesEqualContents)
{
    ValueOrder list;
    for (int v : {3, 1, 5, 4, 3, 0, 6}) {
        Value* content = new Value(v);
        ListNode* node = new ListNode(asContent(content));
        ListNode* kept = list.addNode(node);
        if (kept != node) {
            EXPECT_EQ(3, v);
            EXPECT_EQ(3, valueOf(kept));
        }
    }
    EXPECT_EQ((std::vector<int>{0, 1, 3, 4, 5, 6}), valuesOf(list));
    EXPECT_EQ(6u, list.size());
    list.discardContents();
}

TEST(EqualityTestable, ComparesOnlyObjectsOfOneClass)
{
    Value a(1), b(1), c(2);
    Other o;
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a == c);
    EXPECT_FALSE(o == a);   // Other's test would say yes; the class ids differ
    EXPECT_EQ(static_cast<void*>(&b), a.asMyKindOfThingie(b));
}

TEST(Thingie, AsPointerToOtherClassFailsTheAssertion)
{
    LogCapture log;
    Other o;
    EXPECT_EQ(1, runInTaskState([&] { o.asPointerTo(Value::classId); }));
    EXPECT_EQ(1, log.count("Assertion failed: myKind == kind, file "));
}

// All lists share one recursive lock: its holder may add to any list, other tasks wait.
TEST(ListLock, OneRecursiveLockForEveryList)
{
    List first(nullptr);
    List second(nullptr);
    ListNode a, b, c;
    std::atomic<bool> added{false};
    std::function<void()> other = [&] {
        second.addNode(&c);
        added = true;
    };
    ASSERT_TRUE(List::mutex->enter());
    first.addNode(&a);    // recursive for the holder
    second.addNode(&b);
    TASK_ID tid = spawnFunction("tOther", &other);
    taskDelay(3);
    EXPECT_FALSE(added.load()) << "another list's insertion ran while the lock was held";
    EXPECT_TRUE(List::mutex->leave());
    EXPECT_EQ(0, vxsimTaskWait(tid, 5000));
    EXPECT_TRUE(added.load());
    EXPECT_EQ(2u, second.size());
}

// Several tasks insert into and remove from shared lists at once; every node is
// accounted for exactly once afterwards and the counts match the links.
TEST(ListStress, ConcurrentInsertionAndRemovalKeepInvariants)
{
    constexpr int kTasks = 4;
    constexpr int kRounds = 10000;
    List shared(nullptr);
    SetList distinct(lndNodeOnly);
    // Two objects per value, so that equal contents arrive in different objects.
    std::vector<Value> values[2];
    for (auto& set : values) {
        for (int v = 0; v < 16; ++v) {
            set.emplace_back(v);
        }
    }
    std::vector<std::vector<ListNode>> nodes(kTasks, std::vector<ListNode>(kRounds));
    std::vector<std::vector<ListNode*>> removed(kTasks);
    std::atomic<int> distinctMismatch{0};

    std::atomic<int> ready{0};
    std::vector<std::function<void()>> bodies;
    for (int t = 0; t < kTasks; ++t) {
        bodies.push_back([&, t] {
            // Start together, so that the tasks really contend for the lists.
            ++ready;
            while (ready.load() < kTasks) {
            }
            for (int i = 0; i < kRounds; ++i) {
                shared.addNode(&nodes[t][i]);
                if (i % 2) {
                    if (ListNode* n = shared.decapitate()) {
                        removed[t].push_back(n);
                    }
                }
            }
            for (int i = 0; i < kRounds / 4; ++i) {
                // Equal values from different tasks: one node per value survives.
                Value* v = &values[t % 2][(t * 7 + i) % 16];
                ListNode* kept = distinct.addNode(new ListNode(asContent(v)));
                if (valueOf(kept) != v->v) {
                    ++distinctMismatch;
                }
            }
        });
    }
    std::vector<TASK_ID> tids;
    for (int t = 0; t < kTasks; ++t) {
        tids.push_back(spawnFunction("tStress", &bodies[t]));
    }
    for (TASK_ID tid : tids) {
        ASSERT_EQ(0, vxsimTaskWait(tid, 60000));
    }

    std::set<ListNode*> seen;
    size_t removedCount = 0;
    for (auto& r : removed) {
        removedCount += r.size();
        for (ListNode* n : r) {
            EXPECT_TRUE(seen.insert(n).second) << "node removed twice";
        }
    }
    uint32_t linked = 0;
    for (ListNode* n = shared.first(); n; n = n->next()) {
        EXPECT_TRUE(seen.insert(n).second) << "removed node still linked, or a cycle";
        ++linked;
        ASSERT_LE(linked, uint32_t(kTasks * kRounds));
    }
    EXPECT_EQ(linked, shared.size());
    EXPECT_EQ(size_t(kTasks * kRounds), seen.size());
    EXPECT_EQ(size_t(kTasks * kRounds) - removedCount, shared.size());

    EXPECT_EQ(0, distinctMismatch.load());
    EXPECT_EQ(16u, distinct.size());
    std::set<int> contents;
    for (ListNode* n = distinct.first(); n; n = n->next()) {
        EXPECT_TRUE(contents.insert(valueOf(n)).second) << "value " << valueOf(n) << " twice";
    }
    distinct.discardContents();
}
