#include "mpk_param.h"

#include <cmath>
#include <limits>

#include "com/oleauto.h"
#include "heskavel.h"
#include "scope_server.h"
#include "server_list.h"

namespace {

constexpr unsigned long kTopAssign = 0x8000, kBottomAssign = 0x10000;
constexpr unsigned long kTopDeassign = 0x20000, kBottomDeassign = 0x40000;

// Toward zero, held to the integer's range (a float's cast beyond it is undefined).
template <class T>
T truncated(double v)
{
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    if (t <= static_cast<double>(std::numeric_limits<T>::min())) return std::numeric_limits<T>::min();
    if (t >= static_cast<double>(std::numeric_limits<T>::max())) return std::numeric_limits<T>::max();
    return static_cast<T>(t);
}

}  // namespace

CMPKParam::CMPKParam(const CMPKParam& other)
    : CParamBase(other), m_readId(other.m_readId), m_writeId(other.m_writeId), m_readIndex(other.m_readIndex),
      m_writeIndex(other.m_writeIndex)
{
}

int CMPKParam::ConnectTop(const CString& host)
{
    m_hostName = host;
    m_server = GetScopeServer(host);
    if (!m_server) return -1;
    m_id = 1;
    UpdateInfo();
    SetIndexCount(0);
    m_server->AddNotify(this);
    return 0;
}

int CMPKParam::ConnectBottom(const CString& host)
{
    m_hostName = host;
    m_server = GetScopeServer(host);
    if (!m_server) return -1;
    m_id = 2;
    m_server->AddNotify(this);
    UpdateInfo();
    SetIndexCount(0);
    return 0;
}

void CMPKParam::GetRedirection(long& writeId, long& writeIndex, long& readId, long& readIndex)
{
    if (m_server) m_server->GetRedirection(m_id, writeId, writeIndex, readId, readIndex);
}

void CMPKParam::UpdateInfo()
{
    GetRedirection(m_writeId, m_writeIndex, m_readId, m_readIndex);
    const long shown = m_readId != 0 ? m_readId : m_writeId;
    if (shown != 0 && m_server) {
        m_type = static_cast<int>(m_server->GetType(shown));
        m_name = m_server->GetName(shown);
    } else {
        m_type = 0;
        m_name.Empty();
    }
}

void CMPKParam::UpdateRedirection(long chgdFields, long, long, CComPtr<IChgNotifyData> data)
{
    const unsigned long mask = static_cast<unsigned long>(chgdFields);
    const bool top = m_id == 1, bottom = m_id == 2;
    if (((mask & kTopAssign) && top) || ((mask & kBottomAssign) && bottom)) {
        UpdateInfo();
    } else if (((mask & kTopDeassign) && top) || ((mask & kBottomDeassign) && bottom)) {
        m_type = 0;
        m_name.Empty();
        m_readId = m_writeId = 0;
        m_readIndex = m_writeIndex = -1;
    }
    data.Release();
}

// The variant of the knob's current type; -1 for a type without one.
int CMPKParam::Send(long type, const CString& text, double number)
{
    VARIANT v;
    VariantInit(&v);
    switch (type) {
    case 20:
        v.vt = VT_I2;
        v.iVal = truncated<short>(number);
        break;
    case 21:
    case 28:
    case 29:
        v.vt = VT_I4;
        v.lVal = truncated<LONG>(number);
        break;
    case 23:
    case 30:
        v.vt = VT_R4;
        v.fltVal = static_cast<float>(number);
        break;
    case 24:
    case 31:
        v.vt = VT_R8;
        v.dblVal = number;
        break;
    case 26:
        v.vt = VT_BSTR;
        v.bstrVal = win32::bstrFromAnsi(static_cast<LPCSTR>(text));
        break;
    default:
        return -1;
    }
    const int result = m_server->SetValue(m_writeId, type, v, static_cast<int>(m_writeIndex), 0);
    VariantClear(&v);
    return result;
}

int CMPKParam::SetValue(const CString& text, long)
{
    if (!m_server || (m_writeId == 0 && m_readId == 0)) return -1;
    double number = 0;
    if (!ParseEngFormat(text, number)) return -1;
    return Send(m_type, text, number);
}

int CMPKParam::SetValue(const VARIANT& value, long)
{
    if (!m_server || (m_writeId == 0 && m_readId == 0)) return -1;
    double number = 0;
    CString text;
    switch (value.vt) {
    case VT_I2:
        number = value.iVal;
        text.Format("%d", static_cast<int>(value.iVal));
        break;
    case VT_I4:
        number = value.lVal;
        text.Format("%d", static_cast<int>(value.lVal));
        break;
    case VT_R4:
        number = value.fltVal;
        text = EngFormat(static_cast<double>(value.fltVal));
        break;
    case VT_R8:
        number = value.dblVal;
        text = EngFormat(value.dblVal);
        break;
    case VT_BSTR:
        text = win32::ansiFromBstr(value.bstrVal).c_str();
        // A string that holds no number is sent as 0 to a numeric knob.
        if (!ParseEngFormat(text, number)) number = 0;
        break;
    default: {
        // Not converted: the setting receives an empty variant.
        VARIANT empty;
        VariantInit(&empty);
        return m_server->SetValue(m_writeId, m_type, empty, static_cast<int>(m_writeIndex), 0);
    }
    }
    return Send(m_type, text, number);
}
