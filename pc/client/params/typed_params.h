// The typed parameter objects, one class per value type. Bound with the cache
// flag, an object keeps each element's value, value text and units text and
// answers its own kind of read, its units and its readout from them; value and
// units notifications keep them current. The caches hold 50 elements: an
// element past them is read from and written to the server and never stored.
#pragma once

#include "param_base.h"

namespace brv {

constexpr int kCacheElements = 50;
constexpr int kCacheText = 129;   // 128 characters and the terminator

// The cache slot of an element: scalars (-1) use slot 0; -1 past the cache.
inline int cacheSlot(long index) { return index >= kCacheElements ? -1 : index < 0 ? 0 : static_cast<int>(index); }
// At most 128 characters.
void storeText(char (&to)[kCacheText], const CString& from);

}  // namespace brv

// Values, value texts and units texts of the numeric classes.
template <class T, int Code>
class CParamCachedNumber : public CParamBase {
public:
    CParamCachedNumber();
    CParamCachedNumber(const CParamCachedNumber& other);
    ~CParamCachedNumber() override = default;
    using CParamBase::Connect;
    using CParamBase::GetValue;
    using CParamBase::SetValue;
    using CParamBase::SyncSetValue;
    using CParamBase::operator=;

    int IsTypeLegal(long type) override { return type == Code ? 1 : 0; }
    int Connect(long id, const CString& host, int cache, long access) override;
    CString GetUnits(long index) override;
    int GetValue(T& value, long index) override;
    int GetReadoutString(CString& text, long index, long digits, long unitsLength) override;
    int SetValue(const CString& text, long index) override;
    int SyncSetValue(const CString& text, long index) override;
    void UpdateUnits(long index, CComPtr<IChgNotifyData> data) override;
    void UpdateValue(long index, CComPtr<IChgNotifyData> data) override;

    // The cached value text, or the server's.
    int GetValue(CString& text, long index);

protected:
    bool CacheReadable() { return m_cache != 0 && (GetAccess() & 1) != 0; }
    bool Refreshable() { return m_cache != 0 && m_id != 0 && (GetAccess() & 1) != 0; }
    int SendText(const CString& text, long index, int sync);
    void BuildText(int slot);

    T m_values[brv::kCacheElements] = {};
    char m_valueTexts[brv::kCacheElements][brv::kCacheText] = {};
    char m_unitsTexts[brv::kCacheElements][brv::kCacheText] = {};
    int m_cache = 0;
};

// The list operations of the numeric list classes.
template <class T, int Code>
class CParamNumberList : public CParamCachedNumber<T, Code> {
public:
    CParamNumberList() = default;
    CParamNumberList(const CParamNumberList&) = default;
    ~CParamNumberList() override = default;
    using CParamCachedNumber<T, Code>::GetList;
    using CParamCachedNumber<T, Code>::operator=;

    int IsList() override { return 1; }
    int GetListIndexCount(long index) override;
    int GetListIndex(long index) override;
    int SyncGetListIndex(long index) override;
    int GetList(CArray<T, T>& list, long index) override;
    int GetList(CStringArray& list, long index) override;
    int SetListIndex(long index, long position) override;
    int SyncSetListIndex(long index, long position) override;
};

class CParamShort : public CParamCachedNumber<short, 20> {
public:
    using CParamCachedNumber::operator=;
};

class CParamLong : public CParamCachedNumber<long, 21> {
public:
    using CParamCachedNumber::operator=;
};

class CParamLongLong : public CParamCachedNumber<long long, 22> {
public:
    using CParamCachedNumber::operator=;
};

class CParamFloat : public CParamCachedNumber<float, 23> {
public:
    using CParamCachedNumber::operator=;
};

class CParamDouble : public CParamCachedNumber<double, 24> {
public:
    using CParamCachedNumber::operator=;
};

class CParamLongList : public CParamNumberList<long, 29> {
public:
    using CParamNumberList::operator=;
};

class CParamFloatList : public CParamNumberList<float, 30> {
public:
    using CParamNumberList::Connect;
    using CParamNumberList::operator=;
    int Connect(const CString& name, const CString& host, int cache, long access) override;
};

class CParamDoubleList : public CParamNumberList<double, 31> {
public:
    using CParamNumberList::operator=;
};

// A text parameter: the value text is the value.
class CParamString : public CParamBase {
public:
    CParamString();
    CParamString(const CParamString& other);
    ~CParamString() override = default;
    using CParamBase::Connect;
    using CParamBase::GetValue;
    using CParamBase::operator=;

    int IsTypeLegal(long type) override { return type == 26 ? 1 : 0; }
    int Connect(long id, const CString& host, int cache, long access) override;
    int GetReadoutString(CString& text, long index, long length, long unitsLength) override;
    void UpdateValue(long index, CComPtr<IChgNotifyData> data) override;

    int GetValue(CString& text, long index);

protected:
    void ReadText(long index, bool always);

    char m_valueTexts[brv::kCacheElements][brv::kCacheText] = {};
    int m_cache = 0;
};

// An enumeration: the value is an enumerator id, its text the enumerator's label.
class CParamEnumList : public CParamBase {
public:
    CParamEnumList();
    CParamEnumList(const CParamEnumList& other);
    ~CParamEnumList() override = default;
    using CParamBase::Connect;
    using CParamBase::GetList;
    using CParamBase::GetValue;
    using CParamBase::SetValue;
    using CParamBase::SyncSetValue;
    using CParamBase::operator=;

    int IsTypeLegal(long type) override { return type == 28 ? 1 : 0; }
    int Connect(long id, const CString& host, int cache, long access) override;
    int IsList() override { return 1; }
    int GetListIndexCount(long index) override;
    int GetListIndex(long index) override;
    int SyncGetListIndex(long index) override;
    int GetShortStringList(CStringArray& list, long index) override;
    int GetList(CArray<long, long>& list, long index) override;
    int GetList(CStringArray& list, long index) override;
    int GetValue(long& value, long index) override;
    int GetReadoutString(CString& text, long index, long length, long unitsLength) override;
    int SetListIndex(long index, long position) override;
    int SyncSetListIndex(long index, long position) override;
    // The first list text equal to the text, ignoring case.
    int SetValue(const CString& text, long index) override;
    int SyncSetValue(const CString& text, long index) override;
    int GetListGrayMask(long index, long mask[6]) override;
    void UpdateValue(long index, CComPtr<IChgNotifyData> data) override;

    int GetValue(CString& text, long index);

protected:
    bool CacheReadable() { return m_cache != 0 && (GetAccess() & 1) != 0; }

    long m_values[brv::kCacheElements] = {};
    char m_valueTexts[brv::kCacheElements][brv::kCacheText] = {};
    int m_cache = 0;
};
