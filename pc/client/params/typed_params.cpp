#include "typed_params.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "com/oleauto.h"
#include "heskavel.h"
#include "readout.h"
#include "scope_server.h"

namespace {

constexpr long kHoldoffFieldsId = 835804;   // shown with one decimal below one field

// Toward zero; beyond the 64-bit range at its bounds.
int64_t towardZero(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (v <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

short low16(int64_t v) { return static_cast<short>(static_cast<uint16_t>(static_cast<uint64_t>(v))); }
long low32(int64_t v) { return static_cast<long>(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)))); }

// A number as the kind of T: integers truncated toward zero to their width.
template <class T>
T fromNumber(double number)
{
    if constexpr (std::is_same_v<T, short>)
        return low16(towardZero(number));
    else if constexpr (std::is_same_v<T, long>)
        return low32(towardZero(number));
    else if constexpr (std::is_same_v<T, long long>)
        return towardZero(number);
    else
        return static_cast<T>(number);
}

// The change data's value as T; false for a variant type the kind does not take.
template <class T>
bool fromVariant(const VARIANT& v, T& out)
{
    switch (v.vt) {
    case VT_I2: out = static_cast<T>(v.iVal); return true;
    case VT_I4:
        if constexpr (std::is_same_v<T, short>)
            out = low16(v.lVal);
        else
            out = static_cast<T>(v.lVal);
        return true;
    case VT_R4: out = fromNumber<T>(v.fltVal); return true;
    case VT_R8: out = fromNumber<T>(v.dblVal); return true;
    default: return false;
    }
}

CString unitsOf(IChgNotifyData* data)
{
    BSTR text = nullptr;
    CString units;
    if (SUCCEEDED(data->get_Units(&text))) units = win32::ansiFromBstr(text).c_str();
    SysFreeString(text);
    return units;
}

int firstNoCase(const CStringArray& list, const CString& text)
{
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i].CompareNoCase(text) == 0) return i;
    return -1;
}

}  // namespace

void brv::storeText(char (&to)[kCacheText], const CString& from)
{
    const size_t n = std::min<size_t>(static_cast<size_t>(from.GetLength()), kCacheText - 1);
    std::memcpy(to, static_cast<LPCSTR>(from), n);
    to[n] = '\0';
}

// ---- numeric classes ------------------------------------------------------------------

template <class T, int Code>
CParamCachedNumber<T, Code>::CParamCachedNumber()
{
    m_type = Code;
}

template <class T, int Code>
CParamCachedNumber<T, Code>::CParamCachedNumber(const CParamCachedNumber& other) : CParamBase(other)
{
}

template <class T, int Code>
int CParamCachedNumber<T, Code>::Connect(long id, const CString& host, int cache, long access)
{
    const int result = CParamBase::Connect(id, host, 1, 3);
    if (m_server != nullptr && m_id != 0) {
        m_cache = cache;
        m_access = access;
    }
    if (m_cache != 0 && (GetAccess() & 1) != 0) {
        if (GetIndexCount() < 1) {
            UpdateValue(-1, nullptr);
            UpdateUnits(-1, nullptr);
        } else {
            for (long i = 0; i < GetIndexCount(); ++i) {
                UpdateValue(i, nullptr);
                UpdateUnits(i, nullptr);
            }
        }
    }
    return result;
}

template <class T, int Code>
void CParamCachedNumber<T, Code>::BuildText(int slot)
{
    const T v = m_values[slot];
    const char* units = m_unitsTexts[slot];
    CString text;
    if constexpr (std::is_same_v<T, long long>)
        text.Format("%lld%s", v, units);
    else if constexpr (std::is_integral_v<T>)
        text.Format("%ld%s", static_cast<long>(v), units);
    else if (Code == 23 && m_id == kHoldoffFieldsId && v > -1 && v < 1)
        text.Format("%0.1f", static_cast<double>(v));
    else
        text.Format("%s%s", static_cast<LPCSTR>(EngFormat(static_cast<double>(v))), units);
    brv::storeText(m_valueTexts[slot], text);
}

template <class T, int Code>
void CParamCachedNumber<T, Code>::UpdateValue(long index, CComPtr<IChgNotifyData> data)
{
    if (!Refreshable()) return;
    const int slot = brv::cacheSlot(index);
    if (slot < 0) return;
    T value = m_values[slot];
    bool read = !data;
    if (data) {
        VARIANT v;
        VariantInit(&v);
        if (FAILED(data->get_CurrentValue(&v)) || !fromVariant(v, value)) {
            if constexpr (std::is_same_v<T, long long>)
                read = true;
            else
                value = T{};
        }
        VariantClear(&v);
    }
    // A failed read (or none, unbound) keeps the element as it was.
    if (read && m_server) m_server->GetValue(m_id, value, static_cast<int>(index), 0);
    const bool changed = !(value == m_values[slot]);
    m_values[slot] = value;
    if (changed || !data) BuildText(slot);
}

template <class T, int Code>
void CParamCachedNumber<T, Code>::UpdateUnits(long index, CComPtr<IChgNotifyData> data)
{
    if (!Refreshable()) return;
    const int slot = brv::cacheSlot(index);
    if (slot < 0) return;
    CString units = m_unitsTexts[slot];
    if (data)
        units = unitsOf(data);
    else if (m_server)
        m_server->GetUnits(m_id, index, units);
    brv::storeText(m_unitsTexts[slot], units);
    BuildText(slot);
}

template <class T, int Code>
CString CParamCachedNumber<T, Code>::GetUnits(long index)
{
    const int slot = brv::cacheSlot(index);
    if (m_cache != 0 && slot >= 0) return CString(m_unitsTexts[slot]);
    return CParamBase::GetUnits(index);
}

template <class T, int Code>
int CParamCachedNumber<T, Code>::GetValue(T& value, long index)
{
    const int slot = brv::cacheSlot(index);
    if (!CacheReadable() || slot < 0) return CParamBase::GetValue(value, index);
    value = m_values[slot];
    return 0;
}

template <class T, int Code>
int CParamCachedNumber<T, Code>::GetValue(CString& text, long index)
{
    const int slot = brv::cacheSlot(index);
    if (!CacheReadable() || slot < 0) return CParamBase::GetValue(text, index, 25);
    text = m_valueTexts[slot];
    return 0;
}

template <class T, int Code>
int CParamCachedNumber<T, Code>::GetReadoutString(CString& text, long index, long digits, long unitsLength)
{
    if (Code == 22 || !CacheReadable()) return CParamBase::GetReadoutString(text, index, digits, unitsLength);
    const int slot = brv::cacheSlot(index);
    T value{};
    CString units;
    if (slot < 0) {
        if (CParamBase::GetValue(value, index) != 0) return -1;
        units = CParamBase::GetUnits(index);
    } else {
        value = m_values[slot];
        units = m_unitsTexts[slot];
    }
    if (unitsLength < units.GetLength()) units = units.Left(static_cast<int>(unitsLength)) + "...";
    CString number;
    FormatReadoutNumber(static_cast<double>(value), digits, number);
    text = number + units;
    return 0;
}

template <class T, int Code>
int CParamCachedNumber<T, Code>::SendText(const CString& text, long index, int sync)
{
    // The long list writes without the access test.
    if (Code != 29 && (GetAccess() & 2) == 0) return -1;
    double number = 0;
    if (!ParseEngFormat(text, number)) return -1;
    if (!Bound()) return -1;
    return m_server->SetValue(m_id, m_type, fromNumber<T>(number), static_cast<int>(index), sync);
}

template <class T, int Code>
int CParamCachedNumber<T, Code>::SetValue(const CString& text, long index)
{
    return SendText(text, index, 0);
}

template <class T, int Code>
int CParamCachedNumber<T, Code>::SyncSetValue(const CString& text, long index)
{
    return SendText(text, index, 1);
}

// ---- numeric lists ------------------------------------------------------------------------

template <class T, int Code>
int CParamNumberList<T, Code>::GetList(CArray<T, T>& list, long index)
{
    if (!this->Bound()) return -1;
    return this->m_server->GetList(this->m_id, this->m_type, list, static_cast<int>(index), 0);
}

template <class T, int Code>
int CParamNumberList<T, Code>::GetList(CStringArray& list, long index)
{
    if (!this->Bound()) return -1;
    return this->m_server->GetList(this->m_id, this->m_type, list, static_cast<int>(index), 0);
}

template <class T, int Code>
int CParamNumberList<T, Code>::GetListIndexCount(long index)
{
    CArray<T, T> list;
    if (!this->Bound() || GetList(list, index) != 0) return 0;
    return list.GetSize();
}

template <class T, int Code>
int CParamNumberList<T, Code>::GetListIndex(long index)
{
    CArray<T, T> list;
    T value{};
    if (!this->Bound() || GetList(list, index) != 0 || this->GetValue(value, index) != 0) return -1;
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == value) return i;
    return -1;
}

template <class T, int Code>
int CParamNumberList<T, Code>::SyncGetListIndex(long index)
{
    CArray<T, T> list;
    T value{};
    if (!this->Bound() || GetList(list, index) != 0 ||
        this->m_server->GetValue(this->m_id, value, static_cast<int>(index), 1) != 0)
        return -1;
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == value) return i;
    return -1;
}

template <class T, int Code>
int CParamNumberList<T, Code>::SetListIndex(long index, long position)
{
    CArray<T, T> list;
    if (GetList(list, index) != 0 || position < 0 || position >= list.GetSize()) return -1;
    return this->SetValue(list[static_cast<int>(position)], index);
}

template <class T, int Code>
int CParamNumberList<T, Code>::SyncSetListIndex(long index, long position)
{
    CArray<T, T> list;
    if (GetList(list, index) != 0 || position < 0 || position >= list.GetSize()) return -1;
    return this->m_server->SetValue(this->m_id, this->m_type, list[static_cast<int>(position)], static_cast<int>(index), 1);
}

template class CParamCachedNumber<short, 20>;
template class CParamCachedNumber<long, 21>;
template class CParamCachedNumber<long long, 22>;
template class CParamCachedNumber<float, 23>;
template class CParamCachedNumber<double, 24>;
template class CParamCachedNumber<long, 29>;
template class CParamCachedNumber<float, 30>;
template class CParamCachedNumber<double, 31>;
template class CParamNumberList<long, 29>;
template class CParamNumberList<float, 30>;
template class CParamNumberList<double, 31>;

int CParamFloatList::Connect(const CString& name, const CString& host, int cache, long access)
{
    return CParamBase::Connect(name, host, cache, access);
}

// ---- text ------------------------------------------------------------------------------------

CParamString::CParamString() { m_type = 26; }

CParamString::CParamString(const CParamString& other) : CParamBase(other) {}

void CParamString::ReadText(long index, bool always)
{
    const int slot = brv::cacheSlot(index);
    if (slot < 0 || !m_server) return;
    CString text;
    if (m_server->GetValue(m_id, text, static_cast<int>(index), 0, 25) != 0) return;
    if (always || text != CString(m_valueTexts[slot])) brv::storeText(m_valueTexts[slot], text);
}

int CParamString::Connect(long id, const CString& host, int cache, long access)
{
    const int result = CParamBase::Connect(id, host, 1, 3);
    if (m_server != nullptr && m_id != 0) {
        m_cache = cache;
        m_access = access;
    }
    if (m_cache != 0) {
        if (GetIndexCount() < 1)
            ReadText(-1, true);
        else
            for (long i = 0; i < GetIndexCount(); ++i) ReadText(i, true);
    }
    return result;
}

void CParamString::UpdateValue(long index, CComPtr<IChgNotifyData> data)
{
    if (m_cache == 0 || m_id == 0 || (GetAccess() & 1) == 0) return;
    ReadText(index, !data);
}

int CParamString::GetValue(CString& text, long index)
{
    const int slot = brv::cacheSlot(index);
    if (m_cache == 0 || (GetAccess() & 1) == 0 || slot < 0) return CParamBase::GetValue(text, index, 25);
    text = m_valueTexts[slot];
    return 0;
}

int CParamString::GetReadoutString(CString& text, long index, long length, long)
{
    const int slot = brv::cacheSlot(index);
    if (m_cache == 0 || (GetAccess() & 1) == 0 || slot < 0) return CParamBase::GetValue(text, index, length);
    text = CString(m_valueTexts[slot]).Left(static_cast<int>(length));
    return 0;
}

// ---- enumerations ------------------------------------------------------------------------------

CParamEnumList::CParamEnumList() { m_type = 28; }

CParamEnumList::CParamEnumList(const CParamEnumList& other) : CParamBase(other) {}

int CParamEnumList::Connect(long id, const CString& host, int cache, long access)
{
    const int result = CParamBase::Connect(id, host, 1, 3);
    if (m_server != nullptr && m_id != 0) {
        m_cache = cache;
        m_access = access;
    }
    if (m_cache != 0) {
        if (GetIndexCount() < 1) {
            UpdateValue(-1, nullptr);
            UpdateUnits(-1, nullptr);
        } else {
            for (long i = 0; i < GetIndexCount(); ++i) {
                UpdateValue(i, nullptr);
                UpdateUnits(i, nullptr);
            }
        }
    }
    return result;
}

void CParamEnumList::UpdateValue(long index, CComPtr<IChgNotifyData> data)
{
    if (m_cache == 0 || m_id == 0 || (GetAccess() & 1) == 0) return;
    const int slot = brv::cacheSlot(index);
    if (slot < 0) return;
    CString text = m_valueTexts[slot];
    if (data) {
        VARIANT v;
        VariantInit(&v);
        if (SUCCEEDED(data->get_CurrentValue(&v))) {
            long value = 0;
            if (fromVariant(v, value)) m_values[slot] = value;
            long type = (m_id >> 2) & 0x1F;
            CString units = GetUnits(index);
            text = GetEngFormat(type, v, units, 25);
        }
        VariantClear(&v);
    } else if (m_server) {
        m_server->GetValue(m_id, m_values[slot], static_cast<int>(index), 0);
        m_server->GetValue(m_id, text, static_cast<int>(index), 0, 25);
    }
    brv::storeText(m_valueTexts[slot], text);
}

int CParamEnumList::GetValue(long& value, long index)
{
    const int slot = brv::cacheSlot(index);
    if (!CacheReadable() || slot < 0) return CParamBase::GetValue(value, index);
    value = m_values[slot];
    return 0;
}

int CParamEnumList::GetValue(CString& text, long index)
{
    const int slot = brv::cacheSlot(index);
    if (!CacheReadable() || slot < 0) return CParamBase::GetValue(text, index, 25);
    text = m_valueTexts[slot];
    return 0;
}

int CParamEnumList::GetReadoutString(CString& text, long index, long length, long)
{
    const int slot = brv::cacheSlot(index);
    if (!CacheReadable() || slot < 0) return CParamBase::GetValue(text, index, length);
    text = CString(m_valueTexts[slot]).Left(static_cast<int>(length));
    return 0;
}

int CParamEnumList::GetList(CArray<long, long>& list, long index)
{
    return Bound() ? m_server->GetList(m_id, m_type, list, static_cast<int>(index), 0) : -1;
}

int CParamEnumList::GetList(CStringArray& list, long index)
{
    return Bound() ? m_server->GetList(m_id, m_type, list, static_cast<int>(index), 0) : -1;
}

int CParamEnumList::GetShortStringList(CStringArray& list, long index)
{
    return Bound() ? m_server->GetShortStringList(m_id, m_type, list, static_cast<int>(index), 0) : -1;
}

int CParamEnumList::GetListIndexCount(long index)
{
    CArray<long, long> list;
    if (!Bound() || GetList(list, index) != 0) return 0;
    return list.GetSize();
}

int CParamEnumList::GetListIndex(long index)
{
    CArray<long, long> list;
    long value = 0;
    if (!Bound() || GetList(list, index) != 0 || GetValue(value, index) != 0) return -1;
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == value) return i;
    return -1;
}

int CParamEnumList::SyncGetListIndex(long index)
{
    CArray<long, long> list;
    long value = 0;
    if (!Bound() || GetList(list, index) != 0 || m_server->GetValue(m_id, value, static_cast<int>(index), 1) != 0)
        return -1;
    for (int i = 0; i < list.GetSize(); ++i)
        if (list[i] == value) return i;
    return -1;
}

int CParamEnumList::SetListIndex(long index, long position)
{
    CArray<long, long> list;
    if (GetList(list, index) != 0 || position < 0 || position >= list.GetSize()) return -1;
    return SetValue(list[static_cast<int>(position)], index);
}

int CParamEnumList::SyncSetListIndex(long index, long position)
{
    CArray<long, long> list;
    if (GetList(list, index) != 0 || position < 0 || position >= list.GetSize()) return -1;
    return m_server->SetValue(m_id, m_type, list[static_cast<int>(position)], static_cast<int>(index), 1);
}

int CParamEnumList::SetValue(const CString& text, long index)
{
    CStringArray texts;
    if (GetList(texts, index) != 0) return -1;
    const int position = firstNoCase(texts, text);
    return position < 0 ? -1 : SetListIndex(index, position);
}

int CParamEnumList::SyncSetValue(const CString& text, long index)
{
    CStringArray texts;
    CArray<long, long> ids;
    if (GetList(texts, index) != 0 || GetList(ids, index) != 0 || texts.GetSize() != ids.GetSize()) return -1;
    const int position = firstNoCase(texts, text);
    if (position < 0) return -1;
    return m_server->SetValue(m_id, m_type, ids[position], static_cast<int>(index), 1);
}

int CParamEnumList::GetListGrayMask(long index, long mask[6])
{
    if (!Bound()) {
        for (int i = 0; i < 6; ++i) mask[i] = 0;
        return 0;
    }
    return m_server->GetEnumGrayMask(m_id, index, mask) == 0 ? 1 : 0;
}
