// The collection families of the slot manager's process data: ordered sets (lists
// without two equal elements, in insertion order), sparse arrays with a default
// element, and fixed arrays. All have value semantics.
//
// A value carries an assigned flag: 1 for a value held by a variable, 0 for the
// temporary result of an operation. An operation given a temporary reuses or
// releases its nodes; given a variable's value it works on a copy, so a variable is
// never changed through an operand. A variable v is updated as
// smAssign(v, smInclude(e, v), 0).
//
// Elements are plain words or records of plain fields and nested collection values
// (no constructors); a record that holds collections supplies smEqual, smCopy and
// smRelease overloads that reach them.
//
// Each collection type (element and tag) keeps its own list of free nodes. Up to 22
// slot tasks and many consistent-set tasks use the same types at once, so that list
// is locked.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <type_traits>

#include "platform/sys_assert.h"

// ---- Element operations: plain words and records of plain fields.
template <typename E>
bool smEqual(const E& a, const E& b)
{
    return a == b;
}
// dst := a deep copy of src.
template <typename E>
void smCopy(E& dst, const E& src)
{
    dst = src;
}
// Gives back the collections nested in e (none for plain elements).
template <typename E>
void smRelease(E&)
{
}

// Nodes come zeroed from the heap, or from the type's free list.
template <typename Node>
class SmFreeList {
public:
    static Node* take()
    {
        {
            std::lock_guard<std::mutex> hold(lock());
            if (Node* n = head()) {
                head() = n->next;
                *n = Node{};
                return n;
            }
        }
        auto* n = static_cast<Node*>(std::calloc(1, sizeof(Node)));
        SYS_ASSERT(n != nullptr);
        return n;
    }
    // The node's element has been released already.
    static void give(Node* n)
    {
        std::lock_guard<std::mutex> hold(lock());
        n->next = head();
        head() = n;
    }
    // Every free node back to the heap.
    static void drain()
    {
        Node* n;
        {
            std::lock_guard<std::mutex> hold(lock());
            n = head();
            head() = nullptr;
        }
        while (n) {
            Node* next = n->next;
            std::free(n);
            n = next;
        }
    }
    static int length()
    {
        std::lock_guard<std::mutex> hold(lock());
        int k = 0;
        for (Node* n = head(); n; n = n->next) ++k;
        return k;
    }

private:
    static std::mutex& lock()
    {
        static std::mutex m;
        return m;
    }
    static Node*& head()
    {
        static Node* h = nullptr;
        return h;
    }
};

// ---- Ordered sets. Tag tells apart two set types of one element type.
template <typename E, typename Tag = void>
struct SmSet {
    static_assert(std::is_trivially_copyable_v<E>, "set elements are plain records");
    struct Node {
        Node* next;
        E element;
    };
    using Element = E;
    using FreeList = SmFreeList<Node>;
    static constexpr bool kIsSet = true;

    Node* first;
    Node* last;
    int32_t length;
    int32_t assigned;
};

template <typename S>
concept SmSetType = requires { S::kIsSet; };
template <typename A>
concept SmSparseType = requires { A::kIsSparse; };

template <typename S>
S smSetDefault()
{
    return S{nullptr, nullptr, 0, 1};
}
template <typename S>
S smSetEmpty()
{
    return S{nullptr, nullptr, 0, 0};
}

namespace smdetail {

template <typename S>
void append(S& s, const typename S::Element& e)
{
    typename S::Node* n = S::FreeList::take();
    smCopy(n->element, e);
    if (s.last)
        s.last->next = n;
    else
        s.first = n;
    s.last = n;
    ++s.length;
}

// New nodes holding copies of s's elements; s untouched.
template <typename S>
S copyNodes(const S& s)
{
    S r = smSetEmpty<S>();
    for (typename S::Node* n = s.first; n; n = n->next) append(r, n->element);
    return r;
}

// The nodes to build a result on: s's own for a temporary, a copy for a variable.
template <typename S>
S own(const S& s)
{
    S r = s.assigned ? copyNodes(s) : s;
    r.assigned = 0;
    return r;
}

template <typename S>
bool contains(const S& s, const typename S::Element& e)
{
    for (typename S::Node* n = s.first; n; n = n->next)
        if (smEqual(n->element, e))
            return true;
    return false;
}

// Nodes and nested collections back to the heap, and the type's free nodes too.
template <typename S>
void freeNodes(S& s)
{
    typename S::Node* n = s.first;
    while (n) {
        typename S::Node* next = n->next;
        smRelease(n->element);
        std::free(n);
        n = next;
    }
    S::FreeList::drain();
    s.first = s.last = nullptr;
    s.length = 0;
}

// A temporary operand is released once read.
template <typename S>
void dropTemporary(S& s)
{
    if (!s.assigned)
        freeNodes(s);
}

}  // namespace smdetail

template <SmSetType S>
void smRelease(S& s)
{
    smdetail::freeNodes(s);
}

template <typename S>
S smCopySet(S s)
{
    S r = smdetail::copyNodes(s);
    smdetail::dropTemporary(s);
    return r;
}

// Deep copy of a nested set held by a record being copied: a variable's copy.
template <SmSetType S>
void smCopy(S& dst, const S& src)
{
    dst = smdetail::copyNodes(src);
    dst.assigned = 1;
}

template <typename S>
int32_t smLength(S s)
{
    int32_t k = s.length;
    smdetail::dropTemporary(s);
    return k;
}

template <typename S>
bool smIn(const typename S::Element& e, S s)
{
    bool found = smdetail::contains(s, e);
    smdetail::dropTemporary(s);
    return found;
}

// The n-th element counting from 1; the element default outside 1..length.
template <typename S>
typename S::Element smTake(S s, int32_t n = 1)
{
    typename S::Element e{};
    if (n >= 1 && n <= s.length) {
        typename S::Node* node = s.first;
        for (int32_t k = 1; k < n; ++k) node = node->next;
        smCopy(e, node->element);
    }
    smdetail::dropTemporary(s);
    return e;
}

template <typename S>
S smInclude(const typename S::Element& e, S s)
{
    S r = smdetail::own(s);
    if (!smdetail::contains(r, e))
        smdetail::append(r, e);
    return r;
}

template <typename S>
S smDelete(const typename S::Element& e, S s)
{
    S r = smdetail::own(s);
    typename S::Node* prev = nullptr;
    for (typename S::Node* n = r.first; n; prev = n, n = n->next) {
        if (!smEqual(n->element, e))
            continue;
        (prev ? prev->next : r.first) = n->next;
        if (r.last == n)
            r.last = prev;
        --r.length;
        smRelease(n->element);
        S::FreeList::give(n);
        break;
    }
    return r;
}

// The elements of a that are in b, in a's order.
template <typename S>
S smAnd(S a, S b)
{
    S r = smSetEmpty<S>();
    for (typename S::Node* n = a.first; n; n = n->next)
        if (smdetail::contains(b, n->element))
            smdetail::append(r, n->element);
    smdetail::dropTemporary(a);
    smdetail::dropTemporary(b);
    return r;
}

// b, then the elements of a not yet in it, in a's order.
template <typename S>
S smOr(S a, S b)
{
    S r = smdetail::own(b);
    for (typename S::Node* n = a.first; n; n = n->next)
        if (!smdetail::contains(r, n->element))
            smdetail::append(r, n->element);
    smdetail::dropTemporary(a);
    return r;
}

namespace smdetail {

template <typename S>
bool allIn(const S& a, const S& b)
{
    for (typename S::Node* n = a.first; n; n = n->next)
        if (!contains(b, n->element))
            return false;
    return true;
}

template <typename S, typename LengthTest>
bool compare(S a, S b, LengthTest lengthOk)
{
    bool r = lengthOk(a.length, b.length) && allIn(a, b);
    dropTemporary(a);
    dropTemporary(b);
    return r;
}

}  // namespace smdetail

template <typename S>
bool smLessOrEqual(S a, S b)
{
    return smdetail::compare(a, b, [](int32_t x, int32_t y) { return x <= y; });
}
template <typename S>
bool smLess(S a, S b)
{
    return smdetail::compare(a, b, [](int32_t x, int32_t y) { return x < y; });
}
template <typename S>
bool smGreaterOrEqual(S a, S b)
{
    return smLessOrEqual(b, a);
}
template <typename S>
bool smGreater(S a, S b)
{
    return smLess(b, a);
}
template <SmSetType S>
bool smSetEqual(S a, S b)
{
    return smdetail::compare(a, b, [](int32_t x, int32_t y) { return x == y; });
}

// mode 0: a variable's assignment (a non-empty destination is released first);
// 1: a record constructor filling a nested set; 2: forces a copy.
template <SmSetType S>
void smAssign(S& dst, S src, int mode)
{
    if (dst.first == src.first) {
        dst.assigned = mode == 0 ? 1 : 0;
        return;
    }
    if (mode == 0 && dst.first)
        smdetail::freeNodes(dst);
    if ((src.assigned || mode == 2) && src.first)
        dst = smdetail::copyNodes(src);
    else
        dst = src;
    dst.assigned = mode == 0 ? 1 : 0;
}

// ---- Sparse arrays with a default element.
template <typename E, typename Tag = void>
struct SmSparse {
    static_assert(std::is_trivially_copyable_v<E>, "array elements are plain records");
    struct Node {
        Node* next;
        int32_t index;
        E element;
    };
    using Element = E;
    using FreeList = SmFreeList<Node>;
    static constexpr bool kIsSparse = true;

    Node* first;
    Node* last;
    int32_t assigned;
    E defaultElement;
};

template <typename A>
A smSparseDefault()
{
    A a{};
    a.assigned = 1;
    return a;
}

// A temporary whose every element equals value.
template <typename A>
A smSparseMake(const typename A::Element& value)
{
    A a{};
    smCopy(a.defaultElement, value);
    return a;
}

namespace smdetail {

template <typename A>
typename A::Node* findIndex(const A& a, int32_t i)
{
    for (typename A::Node* n = a.first; n; n = n->next)
        if (n->index == i)
            return n;
    return nullptr;
}

template <typename A>
void appendIndexed(A& a, int32_t i, const typename A::Element& e)
{
    typename A::Node* n = A::FreeList::take();
    n->index = i;
    smCopy(n->element, e);
    if (a.last)
        a.last->next = n;
    else
        a.first = n;
    a.last = n;
}

template <typename A>
A copySparse(const A& a)
{
    A r{};
    smCopy(r.defaultElement, a.defaultElement);
    for (typename A::Node* n = a.first; n; n = n->next) appendIndexed(r, n->index, n->element);
    return r;
}

template <typename A>
void freeSparse(A& a)
{
    typename A::Node* n = a.first;
    while (n) {
        typename A::Node* next = n->next;
        smRelease(n->element);
        std::free(n);
        n = next;
    }
    smRelease(a.defaultElement);
    A::FreeList::drain();
    a.first = a.last = nullptr;
}

}  // namespace smdetail

template <SmSparseType A>
void smRelease(A& a)
{
    smdetail::freeSparse(a);
}

// Deep copy of a nested array held by a record being copied.
template <SmSparseType A>
void smCopy(A& dst, const A& src)
{
    dst = smdetail::copySparse(src);
    dst.assigned = 1;
}

// A copy of the element at i, or of the default element when no node has i.
template <typename A>
typename A::Element smExtract(A a, int32_t i)
{
    typename A::Element e{};
    typename A::Node* n = smdetail::findIndex(a, i);
    smCopy(e, n ? n->element : a.defaultElement);
    if (!a.assigned)
        smdetail::freeSparse(a);
    return e;
}

// The element at i for writing in place; a node holding a copy of the default
// element is appended first when no node has i.
template <typename A>
typename A::Element& smAddress(A& a, int32_t i)
{
    typename A::Node* n = smdetail::findIndex(a, i);
    if (!n) {
        smdetail::appendIndexed(a, i, a.defaultElement);
        n = a.last;
    }
    return n->element;
}

template <typename A>
int smSparseNodeCount(const A& a)
{
    int k = 0;
    for (typename A::Node* n = a.first; n; n = n->next) ++k;
    return k;
}

template <typename A>
bool smSparseEqual(A a, A b)
{
    bool r = smEqual(a.defaultElement, b.defaultElement);
    for (typename A::Node* n = a.first; r && n; n = n->next) {
        typename A::Node* m = smdetail::findIndex(b, n->index);
        r = smEqual(n->element, m ? m->element : b.defaultElement);
    }
    for (typename A::Node* n = b.first; r && n; n = n->next) {
        typename A::Node* m = smdetail::findIndex(a, n->index);
        r = smEqual(n->element, m ? m->element : a.defaultElement);
    }
    if (!a.assigned)
        smdetail::freeSparse(a);
    if (!b.assigned)
        smdetail::freeSparse(b);
    return r;
}

// As smAssign of sets, the default element included; afterwards no node of dst
// holds an element equal to the default element.
template <typename A>
void smSparseAssign(A& dst, A src, int mode)
{
    bool sameNodes = dst.first && dst.first == src.first;
    if (!sameNodes) {
        if (mode == 0)
            smdetail::freeSparse(dst);
        if (src.assigned || mode == 2)
            dst = smdetail::copySparse(src);
        else
            dst = src;
    }
    dst.assigned = mode == 0 ? 1 : 0;
    typename A::Node* prev = nullptr;
    for (typename A::Node* n = dst.first; n;) {
        typename A::Node* next = n->next;
        if (smEqual(n->element, dst.defaultElement)) {
            (prev ? prev->next : dst.first) = next;
            if (dst.last == n)
                dst.last = prev;
            smRelease(n->element);
            A::FreeList::give(n);
        } else {
            prev = n;
        }
        n = next;
    }
}

// ---- Fixed arrays of records, indexed from 0.
template <typename E, int N>
struct SmFixedArray {
    E cells[N];
    static constexpr int kCells = N;
    E& operator[](int k) { return cells[k]; }
    const E& operator[](int k) const { return cells[k]; }
};

template <typename E, int N>
bool smEqual(const SmFixedArray<E, N>& a, const SmFixedArray<E, N>& b)
{
    for (int k = 0; k < N; ++k)
        if (!smEqual(a.cells[k], b.cells[k]))
            return false;
    return true;
}
template <typename E, int N>
void smCopy(SmFixedArray<E, N>& dst, const SmFixedArray<E, N>& src)
{
    for (int k = 0; k < N; ++k) smCopy(dst.cells[k], src.cells[k]);
}
template <typename E, int N>
void smRelease(SmFixedArray<E, N>& a)
{
    for (int k = 0; k < N; ++k) smRelease(a.cells[k]);
}
