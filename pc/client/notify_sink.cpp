// The session's sink, the client-side change data, the packed notification
// array and the routing of changes and errors to their listeners.
#include "notify_sink.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "param_base.h"
#include "scope_server.h"
#include "server_list.h"

// The library's own module: it counts the sinks and data objects it made.
CComModule _Module;

namespace {

template <class T>
T* createObject()
{
    CComObject<T>* p = nullptr;
    if (FAILED(CComObject<T>::CreateInstance(&p)) || !p) return nullptr;
    p->AddRef();
    return p;
}

}  // namespace

// ---- MkChgNotify --------------------------------------------------------------

MkChgNotify* MkChgNotify::Create() { return createObject<MkChgNotify>(); }

void MkChgNotify::SetServer(IISDBParams* server)
{
    IISDBParams* kept = nullptr;
    if (server) server->QueryInterface(IID_IISDBParams, reinterpret_cast<void**>(&kept));
    if (m_server) m_server->Release();
    m_server = kept;
}

void MkChgNotify::FinalRelease()
{
    if (m_server) m_server->Release();
    m_server = nullptr;
}

HRESULT MkChgNotify::ISDBChangeNotify(BSTR, ISDBPARAM_TYPE paramID, LONG paramIndex, ISDBCHGD_FIELDS_TYPE chgdFields,
                                      IDispatch* pData)
{
    if (!m_server) return S_OK;
    try {
        CScopeServer* connection = GetScopeServer(CString(""));
        if (!connection) return S_OK;
        CComPtr<IChgNotifyData> data;
        if (pData && FAILED(pData->QueryInterface(IID_IChgNotifyData, reinterpret_cast<void**>(&data)))) data = nullptr;
        connection->ISDBChangeNotify(static_cast<long>(chgdFields), static_cast<long>(paramID), paramIndex, data);
    } catch (...) {
    }
    return S_OK;
}

HRESULT MkChgNotify::ISDBChangeNotifyEx(LONG lSession, VARIANT val)
{
    if (val.vt != (VT_ARRAY | VT_UI1) || val.parray == nullptr) return S_OK;
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(val.parray, 1, &lower)) || FAILED(SafeArrayGetUBound(val.parray, 1, &upper)))
        return S_OK;
    const size_t size = upper >= lower ? static_cast<size_t>(upper - lower + 1) : 0;
    std::vector<uint8_t> bytes(size);
    void* data = nullptr;
    if (size > 0) {
        if (FAILED(SafeArrayAccessData(val.parray, &data))) return S_OK;
        std::memcpy(bytes.data(), data, size);
        SafeArrayUnaccessData(val.parray);
    }
    return brv::deliverPacked(bytes.data(), size, lSession);
}

HRESULT MkChgNotify::GetSessionID(LONG* plSessionID)
{
    CScopeServer* connection = GetScopeServer(CString(""));
    if (plSessionID && connection) *plSessionID = connection->GetSessionID();
    return S_OK;
}

// ---- CLocalChgNotifyData ---------------------------------------------------------

CLocalChgNotifyData* CLocalChgNotifyData::Create() { return createObject<CLocalChgNotifyData>(); }

void CLocalChgNotifyData::FinalRelease()
{
    VariantClear(&m_current);
    VariantClear(&m_resolution);
    VariantClear(&m_max);
    VariantClear(&m_min);
}

void CLocalChgNotifyData::Store(VARIANT& field, const VARIANT& value)
{
    VariantClear(&field);
    const HRESULT hr = VariantCopy(&field, &value);
    if (FAILED(hr)) {
        field.vt = VT_ERROR;
        field.scode = hr;
    }
}

namespace {

HRESULT copyOut(const VARIANT& field, VARIANT* out)
{
    if (!out) return S_OK;
    VariantInit(out);
    VariantCopy(out, &field);
    return S_OK;
}

HRESULT textOut(const std::string& text, BSTR* out)
{
    if (out) *out = win32::bstrFromAnsi(text);
    return S_OK;
}

template <class T, class U>
HRESULT get(const T& field, U* out)
{
    if (out) *out = static_cast<U>(field);
    return S_OK;
}

}  // namespace

HRESULT CLocalChgNotifyData::get_ID(ISDBPARAM_TYPE* pVal) { return get(m_id, pVal); }
HRESULT CLocalChgNotifyData::put_ID(ISDBPARAM_TYPE v) { return m_id = static_cast<LONG>(v), S_OK; }
HRESULT CLocalChgNotifyData::get_ChgdAttrFlags(LONG* pVal) { return get(m_flags, pVal); }
HRESULT CLocalChgNotifyData::put_ChgdAttrFlags(LONG v) { return m_flags = v, S_OK; }
HRESULT CLocalChgNotifyData::get_CurrentValue(VARIANT* pVal) { return copyOut(m_current, pVal); }
HRESULT CLocalChgNotifyData::put_CurrentValue(VARIANT v) { return Store(m_current, v), S_OK; }
HRESULT CLocalChgNotifyData::get_Resolution(VARIANT* pVal) { return copyOut(m_resolution, pVal); }
HRESULT CLocalChgNotifyData::put_Resolution(VARIANT v) { return Store(m_resolution, v), S_OK; }
HRESULT CLocalChgNotifyData::get_MaxValue(VARIANT* pVal) { return copyOut(m_max, pVal); }
HRESULT CLocalChgNotifyData::put_MaxValue(VARIANT v) { return Store(m_max, v), S_OK; }
HRESULT CLocalChgNotifyData::get_MinValue(VARIANT* pVal) { return copyOut(m_min, pVal); }
HRESULT CLocalChgNotifyData::put_MinValue(VARIANT v) { return Store(m_min, v), S_OK; }
HRESULT CLocalChgNotifyData::get_CurrentStringValue(BSTR* pVal) { return textOut(m_text, pVal); }
HRESULT CLocalChgNotifyData::put_CurrentStringValue(BSTR v) { return m_text = win32::ansiFromBstr(v), S_OK; }
HRESULT CLocalChgNotifyData::get_Units(BSTR* pVal) { return textOut(m_units, pVal); }
HRESULT CLocalChgNotifyData::put_Units(BSTR v) { return m_units = win32::ansiFromBstr(v), S_OK; }
HRESULT CLocalChgNotifyData::get_Index(LONG* pVal) { return get(m_index, pVal); }
HRESULT CLocalChgNotifyData::put_Index(LONG v) { return m_index = v, S_OK; }
HRESULT CLocalChgNotifyData::get_ListValidEnumMaskMSW(LONG* pVal) { return get(m_enumMSW, pVal); }
HRESULT CLocalChgNotifyData::put_ListValidEnumMaskMSW(LONG v) { return m_enumMSW = v, S_OK; }
HRESULT CLocalChgNotifyData::get_ListValidEnumMaskLSW(LONG* pVal) { return get(m_enumLSW, pVal); }
HRESULT CLocalChgNotifyData::put_ListValidEnumMaskLSW(LONG v) { return m_enumLSW = v, S_OK; }
HRESULT CLocalChgNotifyData::get_ListValidGrayMaskMSW(LONG* pVal) { return get(m_grayMSW, pVal); }
HRESULT CLocalChgNotifyData::put_ListValidGrayMaskMSW(LONG v) { return m_grayMSW = v, S_OK; }
HRESULT CLocalChgNotifyData::get_ListValidGrayMaskLSW(LONG* pVal) { return get(m_grayLSW, pVal); }
HRESULT CLocalChgNotifyData::put_ListValidGrayMaskLSW(LONG v) { return m_grayLSW = v, S_OK; }
HRESULT CLocalChgNotifyData::get_ConfirmerID(ISDBPARAM_TYPE* pVal) { return get(m_confirmerId, pVal); }
HRESULT CLocalChgNotifyData::put_ConfirmerID(ISDBPARAM_TYPE v) { return m_confirmerId = static_cast<LONG>(v), S_OK; }
HRESULT CLocalChgNotifyData::get_ConfirmerIndex(LONG* pVal) { return get(m_confirmerIndex, pVal); }
HRESULT CLocalChgNotifyData::put_ConfirmerIndex(LONG v) { return m_confirmerIndex = v, S_OK; }
HRESULT CLocalChgNotifyData::get_UserID(LONG* pVal) { return get(m_userId, pVal); }
HRESULT CLocalChgNotifyData::put_UserID(LONG v) { return m_userId = v, S_OK; }
HRESULT CLocalChgNotifyData::get_ErrorType(LONG* pVal) { return get(m_errorType, pVal); }
HRESULT CLocalChgNotifyData::put_ErrorType(LONG v) { return m_errorType = v, S_OK; }

// ---- the packed array ---------------------------------------------------------------

namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

struct Field {
    uint16_t tag;
    const uint8_t* data;
    size_t length;
};

// The field at pos of [.., end): false when its header or data run past end.
bool readField(const uint8_t* bytes, size_t pos, size_t end, Field& f, size_t& next)
{
    if (pos + 4 > end) return false;
    f.length = le16(bytes + pos);
    f.tag = le16(bytes + pos + 2);
    f.data = bytes + pos + 4;
    if (pos + 4 + f.length > end) return false;
    next = pos + 4 + ((f.length + 3) & ~static_cast<size_t>(3));
    return true;
}

std::string fieldText(const Field& f)
{
    size_t n = 0;
    while (n < f.length && f.data[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(f.data), n);
}

// A value field by the parameter's type; false when its length does not fit the type.
bool fieldValue(const Field& f, long type, VARIANT& v)
{
    VariantInit(&v);
    switch (type) {
    case 20:
        if (f.length < 2 || f.length > 8) return false;
        v.vt = VT_I2;
        v.iVal = static_cast<SHORT>(le16(f.data));
        return true;
    case 21: case 28: case 29:
        if (f.length < 4 || f.length > 8) return false;
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(le32(f.data));
        return true;
    case 23: case 30: {
        if (f.length < 4 || f.length > 8) return false;
        const uint32_t bits = le32(f.data);
        v.vt = VT_R4;
        std::memcpy(&v.fltVal, &bits, 4);
        return true;
    }
    case 24: case 31: {
        if (f.length != 8) return false;
        const uint64_t bits = le32(f.data) | (static_cast<uint64_t>(le32(f.data + 4)) << 32);
        v.vt = VT_R8;
        std::memcpy(&v.dblVal, &bits, 8);
        return true;
    }
    case 26:
        v.vt = VT_BSTR;
        v.bstrVal = win32::bstrFromAnsi(fieldText(f));
        return true;
    default:
        return f.length <= 8;   // the property stays an empty VARIANT
    }
}

bool putText(CLocalChgNotifyData* d, const std::string& text, bool units)
{
    BSTR b = win32::bstrFromAnsi(text);
    if (units)
        d->put_Units(b);
    else
        d->put_CurrentStringValue(b);
    SysFreeString(b);
    return true;
}

// Stores a record's fields into the data object; false when one runs past the
// record or a value field does not fit its type.
bool readRecord(const uint8_t* bytes, size_t start, size_t end, long type, CLocalChgNotifyData* d)
{
    size_t pos = start;
    while (pos < end) {
        Field f{};
        size_t next = 0;
        if (!readField(bytes, pos, end, f, next)) return false;
        switch (f.tag) {
        case 1: case 7: case 8: case 9: {
            VARIANT v;
            if (!fieldValue(f, type, v)) return false;
            if (f.tag == 1) d->put_CurrentValue(v);
            if (f.tag == 7) d->put_Resolution(v);
            if (f.tag == 8) d->put_MaxValue(v);
            if (f.tag == 9) d->put_MinValue(v);
            VariantClear(&v);
            break;
        }
        case 3: putText(d, fieldText(f), false); break;
        case 4: putText(d, fieldText(f), true); break;
        case 10: case 11: {
            if (f.length < 4) return false;
            const LONG v = static_cast<LONG>(le32(f.data));
            if (f.tag == 10) {
                d->put_ListValidEnumMaskLSW(v & 0xFFFF);
                d->put_ListValidEnumMaskMSW(v);
            } else {
                d->put_ListValidGrayMaskLSW(v & 0xFFFF);
                d->put_ListValidGrayMaskMSW(v);
            }
            break;
        }
        default: break;
        }
        pos = next;
    }
    return true;
}

HRESULT deliverError(const uint8_t* bytes, size_t size, long session)
{
    constexpr size_t kFixed = 44;
    if (size < kFixed) return S_OK;   // a short array carries no error
    CComPtr<CLocalChgNotifyData> data;
    data.p = CLocalChgNotifyData::Create();
    if (!data) return E_FAIL;
    CComPtr<IDispatch> dispatch;
    if (FAILED(data->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)))) return E_FAIL;
    const long id = static_cast<LONG>(le32(bytes + 12));
    const long index = static_cast<LONG>(le32(bytes + 16));
    data->put_ConfirmerID(static_cast<ISDBPARAM_TYPE>(static_cast<LONG>(le32(bytes + 20))));
    data->put_ConfirmerIndex(static_cast<LONG>(le32(bytes + 24)));
    VARIANT code;
    VariantInit(&code);
    code.vt = VT_I4;
    code.lVal = static_cast<LONG>(le32(bytes + 28));
    data->put_CurrentValue(code);
    data->put_ErrorType(static_cast<LONG>(le32(bytes + 32)));
    std::string text;
    const size_t end = std::min(size, static_cast<size_t>(le16(bytes)) * 4);
    if (end > kFixed) {
        size_t pos = kFixed, next = 0;
        Field f{};
        if (readField(bytes, pos, end, f, next) && f.tag == 5) {
            text = fieldText(f);
            pos = next;
        }
        if (readField(bytes, pos, end, f, next) && f.tag == 6) text += fieldText(f);
    }
    putText(data, text, false);
    data->put_UserID(session);
    if (CScopeServer* connection = GetScopeServer(CString("")))
        connection->ISDBChangeNotify(0x80000, id, index, static_cast<IChgNotifyData*>(data.p));
    return S_OK;
}

}  // namespace

namespace brv {

HRESULT deliverPacked(const uint8_t* bytes, size_t size, long session)
{
    if (size < 4) return S_OK;
    if (le16(bytes + 2) == 1) return deliverError(bytes, size, session);
    if (size < 8) return S_OK;
    const unsigned records = le16(bytes + 4);
    size_t offset = 8;
    for (unsigned r = 0; r < records; ++r) {
        if (offset >= size) break;
        // A record must hold its header and lie inside the array.
        if (offset + 20 > size) break;
        const size_t length = static_cast<size_t>(le32(bytes + offset)) * 4;
        if (length < 20 || length > size - offset) break;
        CScopeServer* connection = GetScopeServer(CString(""));
        if (!connection) return E_FAIL;
        CComPtr<CLocalChgNotifyData> data;
        data.p = CLocalChgNotifyData::Create();
        if (!data) return E_FAIL;
        const long id = static_cast<LONG>(le32(bytes + offset + 4));
        const long index = static_cast<LONG>(le32(bytes + offset + 8));
        const long mask = static_cast<LONG>(le32(bytes + offset + 12));
        const long delivery = static_cast<LONG>(le32(bytes + offset + 16));
        if (!readRecord(bytes, offset + 20, offset + length, (id >> 2) & 0x1F, data)) break;
        connection->ISDBChangeNotify(mask, delivery != 0 ? delivery : id, index, static_cast<IChgNotifyData*>(data.p));
        offset += length;
    }
    return S_OK;
}

}  // namespace brv

// ---- routing ------------------------------------------------------------------------

namespace {

// Truncated toward zero; a code beyond the 32-bit range ends at its bounds.
long truncatedCode(double v)
{
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0) return 2147483647L;
    if (v <= -2147483648.0) return -2147483647L - 1;
    return static_cast<long>(static_cast<int32_t>(v));
}

}  // namespace

void CScopeServer::ISDBChangeNotify(long chgdFields, long id, long index, IChgNotifyData* data)
{
    Trace trace("CScopeServer::IDSBChangeNotify()");
    if (chgdFields & 0x80000) {
        if (!data) return;
        LONG user = 0, type = 0, confirmerIndex = 0;
        ISDBPARAM_TYPE confirmer{};
        VARIANT value;
        VariantInit(&value);
        BSTR text = nullptr;
        data->get_UserID(&user);
        data->get_ErrorType(&type);
        data->get_ConfirmerID(&confirmer);
        data->get_ConfirmerIndex(&confirmerIndex);
        data->get_CurrentValue(&value);
        data->get_CurrentStringValue(&text);
        const CString message = win32::ansiFromBstr(text).c_str();
        SysFreeString(text);
        const CString confirmerName = GetName(static_cast<long>(confirmer));
        long code = 0;
        switch (value.vt) {
        case VT_I2: code = value.iVal; break;
        case VT_I4: code = value.lVal; break;
        case VT_R4: code = truncatedCode(value.fltVal); break;
        case VT_R8: code = truncatedCode(value.dblVal); break;
        default: VariantClear(&value); return;   // not a numeric code
        }
        VariantClear(&value);
        if (user != m_session && user != -1) return;
        CErrorTarget* exclusive = nullptr;
        if (m_exclusiveErrors.Lookup(code, exclusive) && exclusive) {
            try {
                if (exclusive->Filter(code, type)) {
                    exclusive->Error(code, type, id, index, confirmerName, confirmerIndex, message);
                    return;
                }
            } catch (...) {
            }
        }
        for (int i = 0; i < m_errorTargets.GetSize(); ++i) {
            CErrorTarget* target = m_errorTargets[i];
            try {
                if (target && target->Filter(code, type))
                    target->Error(code, type, id, index, confirmerName, confirmerIndex, message);
            } catch (...) {
            }
        }
        return;
    }
    NotifyEntry* entry = nullptr;
    if (!m_notifyMap.Lookup(id, entry) || entry->objects.GetSize() == 0) return;
    int position = 0;
    CParamBase* object = entry->objects[0];
    while (object) {
        // The next object is known before the call: the called one may unregister itself.
        CParamBase* next = position + 1 < entry->objects.GetSize() ? entry->objects[position + 1] : nullptr;
        if (object->GetFilter(-1) & static_cast<unsigned long>(chgdFields))
            object->Notify(chgdFields, id, index, CComPtr<IChgNotifyData>(data));
        if (!next || !m_notifyMap.Lookup(id, entry)) break;
        int found = -1;
        for (int i = position; i < entry->objects.GetSize(); ++i) {
            if (entry->objects[i] == next) {
                found = i;
                break;
            }
        }
        if (found < 0) break;
        position = found;
        object = next;
    }
}
