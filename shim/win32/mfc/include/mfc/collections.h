// CArray, CMap (hashed in as many buckets as InitHashTable asks for), CMapWordToPtr
// and CPtrList.
#pragma once

#include <list>
#include <vector>

#include "mfc/object.h"
#include "mfc/string.h"

using POSITION = struct __POSITION*;
// A sentinel distinct from null, which ends a walk, and from the positions GetNextAssoc hands
// back, which start at 2.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<LONG_PTR>(-1)))

// A growable array over std::vector. Index arguments must lie in 0..GetSize()-1 unless a method
// says otherwise. References and the GetData pointer go stale once an insertion or resize moves
// the storage.
template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
public:
    int GetSize() const { return static_cast<int>(v_.size()); }
    int GetCount() const { return GetSize(); }
    // The last valid index, so -1 for an empty array; a loop up to and including it then runs zero
    // times.
    int GetUpperBound() const { return GetSize() - 1; }
    // New elements are value-initialised (0 for numbers, null for pointers), and shrinking
    // destroys the tail. The second argument, a growth step, is accepted but ignored because the
    // vector manages its own capacity.
    void SetSize(int n, int = -1) { v_.resize(static_cast<size_t>(n)); }
    int Add(ARG_TYPE e)
    {
        v_.push_back(e);
        return GetSize() - 1;
    }
    const TYPE& GetAt(int i) const { return v_[static_cast<size_t>(i)]; }
    void SetAt(int i, ARG_TYPE e) { v_[static_cast<size_t>(i)] = e; }
    TYPE& ElementAt(int i) { return v_[static_cast<size_t>(i)]; }
    TYPE& operator[](int i) { return ElementAt(i); }
    const TYPE& operator[](int i) const { return GetAt(i); }
    // Grows just far enough to hold index i: with 3 elements, i = 6 gives size 7, with elements 3
    // to 5 value-initialised.
    void SetAtGrow(int i, ARG_TYPE e)
    {
        if (i >= GetSize())
            SetSize(i + 1);
        SetAt(i, e);
    }
    // Puts n copies before element i; i == GetSize() appends.
    void InsertAt(int i, ARG_TYPE e, int n = 1) { v_.insert(v_.begin() + i, static_cast<size_t>(n), e); }
    void RemoveAt(int i, int n = 1) { v_.erase(v_.begin() + i, v_.begin() + i + n); }
    void RemoveAll() { v_.clear(); }
    TYPE* GetData() { return v_.data(); }

private:
    std::vector<TYPE> v_;
};

// For integral keys. The low four bits are dropped, so 0x20 to 0x2F all hash to 2 and share a
// bucket, where the key comparison tells them apart.
template <class KEY>
inline UINT HashKey(KEY key)
{
    return static_cast<UINT>(static_cast<DWORD_PTR>(key) >> 4);
}

// The bytes as they are (0xB5 stays 0xB5).
template <>
inline UINT HashKey<LPCSTR>(LPCSTR key)
{
    // Computes h * 33 + byte, wrapping as unsigned. "ab" gives 97, then 97 * 33 + 98 = 3299, which
    // is bucket 1 of 17. The key must be a non-null, terminated string.
    UINT h = 0;
    while (*key)
        h = (h << 5) + h + static_cast<unsigned char>(*key++);
    return h;
}

// Forwards to the LPCSTR version so that equal text hashes alike whichever key type the map is
// declared with.
template <>
inline UINT HashKey<const CString&>(const CString& key)
{
    return HashKey<LPCSTR>(key);
}

// A chained hash table. KEY is what an entry stores, while ARG_KEY is what callers pass and also
// selects the HashKey specialisation. Every lookup, insertion and removal must hash through
// ARG_KEY, or an entry would be sought in the wrong bucket.
template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
    struct Assoc {
        KEY key;
        VALUE value;
    };

public:
    explicit CMap(int = 10) {}

    // Buckets for the table, made on the first entry (17 as default).
    void InitHashTable(UINT nHashSize, BOOL = TRUE)
    {
        // Ignored while entries exist, since assign would discard them. Zero becomes 1 because the
        // bucket index is a remainder by the table size.
        if (count_ == 0)
            buckets_.assign(nHashSize == 0 ? 1 : nHashSize, {});
    }
    UINT GetHashTableSize() const { return static_cast<UINT>(buckets_.size()); }
    int GetCount() const { return count_; }
    int GetSize() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }

    // On a miss rValue keeps its old value, so test the result before using it.
    BOOL Lookup(ARG_KEY key, VALUE& rValue) const
    {
        if (const Assoc* a = find(key)) {
            rValue = a->value;
            return TRUE;
        }
        return FALSE;
    }
    // Finds or inserts: a missing key gets a value-initialised VALUE, so even reading through this
    // operator adds an entry. The reference survives later insertions because list nodes do not
    // move and the table is never rehashed.
    VALUE& operator[](ARG_KEY key)
    {
        if (buckets_.empty())
            InitHashTable(17);
        if (Assoc* a = const_cast<Assoc*>(find(key)))
            return a->value;
        auto& b = buckets_[HashKey<ARG_KEY>(key) % buckets_.size()];
        b.push_back(Assoc{key, VALUE()});
        ++count_;
        return b.back().value;
    }
    void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
    BOOL RemoveKey(ARG_KEY key)
    {
        if (buckets_.empty())
            return FALSE;
        auto& b = buckets_[HashKey<ARG_KEY>(key) % buckets_.size()];
        for (auto it = b.begin(); it != b.end(); ++it) {
            if (it->key == key) {
                b.erase(it);
                --count_;
                return TRUE;
            }
        }
        return FALSE;
    }
    // Empties the buckets but keeps their number, so the table size chosen earlier still holds for
    // new entries.
    void RemoveAll()
    {
        for (auto& b : buckets_)
            b.clear();
        count_ = 0;
    }

    // Walks the entries: the position is 1 + the entry's index in bucket order.
    POSITION GetStartPosition() const { return count_ == 0 ? nullptr : BEFORE_START_POSITION; }
    void GetNextAssoc(POSITION& pos, KEY& rKey, VALUE& rValue) const
    {
        // With three entries the position runs from the sentinel to 2, then 3, then null. It is an
        // index and not an address, so adding or removing entries during a walk shifts what it
        // refers to. Each call counts again from the first bucket, making a full walk quadratic.
        size_t index = pos == BEFORE_START_POSITION ? 0 : reinterpret_cast<size_t>(pos) - 1;
        size_t i = 0;
        for (auto& b : buckets_) {
            for (auto& a : b) {
                if (i == index) {
                    rKey = a.key;
                    rValue = a.value;
                    pos = index + 1 < static_cast<size_t>(count_) ? reinterpret_cast<POSITION>(index + 2)
                                                                  : nullptr;
                    return;
                }
                ++i;
            }
        }
        pos = nullptr;
    }

private:
    const Assoc* find(ARG_KEY key) const
    {
        if (buckets_.empty())
            return nullptr;
        for (auto& a : buckets_[HashKey<ARG_KEY>(key) % buckets_.size()]) {
            if (a.key == key)
                return &a;
        }
        return nullptr;
    }

    std::vector<std::list<Assoc>> buckets_;
    int count_ = 0;
};

using CMapWordToPtr = CMap<WORD, WORD, void*, void*>;
using CMapStringToPtr = CMap<CString, LPCSTR, void*, void*>;
using CMapStringToString = CMap<CString, LPCSTR, CString, LPCSTR>;

// A doubly linked list whose POSITION is the node's address, valid until that node is removed. It
// frees its nodes but not what the stored pointers refer to.
class CPtrList : public CObject {
public:
    explicit CPtrList(int = 10) {}
    ~CPtrList() override { RemoveAll(); }
    int GetCount() const { return count_; }
    BOOL IsEmpty() const { return count_ == 0; }
    POSITION AddHead(void* p) { return link(nullptr, head_, p); }
    POSITION AddTail(void* p) { return link(tail_, nullptr, p); }
    void* GetHead() const { return head_->data; }
    void* GetTail() const { return tail_->data; }
    // The list must not be empty. The data is read first because RemoveAt deletes the node.
    void* RemoveHead()
    {
        void* d = head_->data;
        RemoveAt(reinterpret_cast<POSITION>(head_));
        return d;
    }
    void* RemoveTail()
    {
        void* d = tail_->data;
        RemoveAt(reinterpret_cast<POSITION>(tail_));
        return d;
    }
    POSITION GetHeadPosition() const { return reinterpret_cast<POSITION>(head_); }
    POSITION GetTailPosition() const { return reinterpret_cast<POSITION>(tail_); }
    // Moves pos on before answering the current node's data, so a caller that kept the old
    // position may remove that node and carry on.
    void*& GetNext(POSITION& pos)
    {
        Node* n = reinterpret_cast<Node*>(pos);
        pos = reinterpret_cast<POSITION>(n->next);
        return n->data;
    }
    void*& GetPrev(POSITION& pos)
    {
        Node* n = reinterpret_cast<Node*>(pos);
        pos = reinterpret_cast<POSITION>(n->prev);
        return n->data;
    }
    void*& GetAt(POSITION pos) { return reinterpret_cast<Node*>(pos)->data; }
    // Starts behind the given position, so passing the last match finds the next duplicate.
    POSITION Find(void* p, POSITION after = nullptr) const
    {
        for (Node* n = after ? reinterpret_cast<Node*>(after)->next : head_; n; n = n->next) {
            if (n->data == p)
                return reinterpret_cast<POSITION>(n);
        }
        return nullptr;
    }
    void RemoveAt(POSITION pos)
    {
        // A missing neighbour means the node is at an end, so head_ or tail_ is updated instead;
        // removing the sole node makes both null.
        Node* n = reinterpret_cast<Node*>(pos);
        (n->prev ? n->prev->next : head_) = n->next;
        (n->next ? n->next->prev : tail_) = n->prev;
        delete n;
        --count_;
    }
    void RemoveAll()
    {
        while (head_)
            RemoveAt(reinterpret_cast<POSITION>(head_));
    }

private:
    struct Node {
        Node* prev;
        Node* next;
        void* data;
    };
    // Joins a new node between two neighbours, null standing for an end of the list. In an empty
    // list both are null, so head_ and tail_ both become the new node.
    POSITION link(Node* prev, Node* next, void* p)
    {
        Node* n = new Node{prev, next, p};
        (prev ? prev->next : head_) = n;
        (next ? next->prev : tail_) = n;
        ++count_;
        return reinterpret_cast<POSITION>(n);
    }
    Node* head_ = nullptr;
    Node* tail_ = nullptr;
    int count_ = 0;
};
