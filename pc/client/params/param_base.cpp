#include "param_base.h"

#include "heskavel.h"
#include "scope_server.h"
#include "server_list.h"

namespace {

bool isKnobId(long id) { return id == 1 || id == 2; }

}  // namespace

CParamBase::CParamBase(const CParamBase& other)
    : CObject(),
      m_name(other.m_name),
      m_indexCount(other.m_indexCount),
      m_type(other.m_type),
      m_id(other.m_id),
      m_currentIndex(other.m_currentIndex),
      m_filter(other.m_filter),
      m_access(other.m_access),
      m_server(other.m_server)
{
    for (int i = 0; i < other.m_updateTargets.GetSize(); ++i) m_updateTargets.Add(other.m_updateTargets[i]);
}

CParamBase::~CParamBase()
{
    Disconnect();
    m_updateTargets.RemoveAll();
}

// ---- binding ---------------------------------------------------------------------

int CParamBase::Connect(long id, const CString& host, int, long access)
{
    m_access = access;
    m_hostName = host;
    m_server = GetScopeServer(host);
    if (!m_server || id == 0) return -1;
    m_id = id;
    m_type = static_cast<int>(m_server->GetType(id));
    m_name = m_server->GetName(id);
    if (!IsTypeLegal(m_type)) return -1;
    SetIndexCount(m_server->GetIndexCount(id, 0));
    m_server->AddNotify(this);
    return 0;
}

int CParamBase::Connect(const CString& name, const CString& host, int cache, long access)
{
    m_access = access;
    if (name.IsEmpty() || name.CompareNoCase("(null)") == 0) return -1;
    m_server = GetScopeServer(host);
    if (!m_server) return -1;
    const long id = m_server->GetID(name);
    if (id == 0) return -1;
    return Connect(id, host, cache, 3);
}

int CParamBase::Disconnect()
{
    if (!m_server) return -1;
    try {
        m_server->RemoveNotify(this, GetID(-1), 1);
        m_server = nullptr;
        return 0;
    } catch (...) {
        return -1;
    }
}

int CParamBase::IsConnected() { return m_server != nullptr && m_server->IsConnected() == 1 ? 1 : 0; }

void CParamBase::SetIndexCount(int count)
{
    m_indexCount = count;
    m_currentIndex = count > 0 ? 0 : -1;
}

int CParamBase::ValidIndex(long index) const
{
    if (index >= 0 && index < m_indexCount) return 1;
    return m_indexCount == 0 && index == -1 ? 1 : 0;
}

bool CParamBase::Redirect(long& id, long& index, bool write)
{
    if (!isKnobId(id)) return true;
    long setId = 0, setIndex = -1, getId = 0, getIndex = -1;
    m_server->GetRedirection(id, setId, setIndex, getId, getIndex);
    id = write ? setId : getId;
    index = write ? setIndex : getIndex;
    return id != 0;
}

// ---- labels, units, enumerators ---------------------------------------------------------

CString CParamBase::GetShortLabel(long index)
{
    if (!m_server) return CString();
    long id = m_id;
    if (!Redirect(id, index, false) || m_id == 0) return CString();
    CString label;
    label.Format(m_server->GetShortLabel(id, index), static_cast<int>(index + 1));
    return label;
}

CString CParamBase::GetLongLabel(long index)
{
    if (!m_server) return CString();
    long id = m_id;
    if (!Redirect(id, index, false) || m_id == 0) return CString();
    CString label;
    label.Format(m_server->GetLongLabel(id, index), static_cast<int>(index + 1));
    return label;
}

CString CParamBase::GetUnits(long index)
{
    CString units;
    if (CScopeServer* server = GetScopeServer(m_hostName)) server->GetUnits(m_id, index, units);
    return units;
}

CString CParamBase::GetEnumString(long enumId) { return m_server ? m_server->GetEnumString(enumId) : CString(); }

int CParamBase::GetEnumIconID(long enumId, long& icon) { return m_server ? m_server->GetEnumIconID(enumId, icon) : -1; }

// ---- reads ---------------------------------------------------------------------------

int CParamBase::GetValue(double& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncGetValue(double& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::GetValue(float& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncGetValue(float& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::GetValue(long& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncGetValue(long& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::GetValue(long long& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::GetValue(short& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncGetValue(short& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::GetValue(CString& value, long index, long digits)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0, digits) : -1;
}
int CParamBase::SyncGetValue(CString& value, long index, long digits)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 1, digits) : -1;
}

int CParamBase::GetShortStringValue(CString& value, long index, long digits)
{
    if (!CanRead()) return -1;
    if (m_type == 21 || m_type == 28) return m_server->GetShortStringValue(m_id, value, static_cast<int>(index), 0, digits);
    return GetValue(value, index, digits);
}

int CParamBase::GetValue(VARIANT& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0) : -1;
}

int CParamBase::GetValue(COleVariant& value, long index)
{
    return CanRead() ? m_server->GetValue(m_id, value, static_cast<int>(index), 0) : -1;
}

int CParamBase::GetMinMaxRes(long index, VARIANT& minimum, VARIANT& maximum, VARIANT& resolution)
{
    if (!Bound()) return -1;
    return m_server->GetMinMaxRes(m_id, m_type, index, minimum, maximum, resolution);
}

int CParamBase::GetMinMaxRes(long index, CString& minimum, CString& maximum, CString& resolution)
{
    const CString units = GetUnits(index);
    COleVariant low, high, step;
    if (GetMinMaxRes(index, static_cast<VARIANT&>(low), static_cast<VARIANT&>(high), static_cast<VARIANT&>(step)) != 0)
        return -1;
    minimum = EngFormat(low, units);
    maximum = EngFormat(high, units);
    resolution = EngFormat(step, units);
    return 0;
}

int CParamBase::GetReadoutString(CString&, long, long, long) { return -1; }
int CParamBase::GetShortStringList(CStringArray&, long) { return -1; }
int CParamBase::GetList(CArray<short, short>&, long) { return -1; }
int CParamBase::GetList(CArray<long, long>&, long) { return -1; }
int CParamBase::GetList(CArray<float, float>&, long) { return -1; }
int CParamBase::GetList(CArray<double, double>&, long) { return -1; }
int CParamBase::GetList(CStringArray&, long) { return -1; }
int CParamBase::GetListIndex(long) { return -1; }
int CParamBase::SyncGetListIndex(long) { return -1; }
int CParamBase::GetListIndexCount(long) { return -1; }

int CParamBase::GetListGrayMask(long, long mask[6])
{
    for (int i = 0; i < 6; ++i) mask[i] = 0;
    return 0;
}

// ---- writes ---------------------------------------------------------------------------

int CParamBase::SetValue(double value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncSetValue(double value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::SetValue(float value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncSetValue(float value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::SetValue(long value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncSetValue(long value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::SetValue(short value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncSetValue(short value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::SetValue(long long value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncSetValue(long long value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::SetValue(const CString& value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 0) : -1;
}
int CParamBase::SyncSetValue(const CString& value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 1) : -1;
}
int CParamBase::SetValue(const VARIANT& value, long index)
{
    return CanWrite() ? m_server->SetValue(m_id, m_type, value, static_cast<int>(index), 0) : -1;
}

int CParamBase::SetListIndex(long, long) { return -1; }
int CParamBase::SyncSetListIndex(long, long) { return -1; }

// Steps need no access bit: the knobs step settings the object may not read.
int CParamBase::Increment(long index, long amount, tagINCREMENT_TYPES incType)
{
    if (!m_server) return -1;
    long id = m_id;
    if (!Redirect(id, index, true) || id == 0) return -1;
    return m_server->Increment(id, amount, static_cast<int>(index), incType);
}

int CParamBase::Decrement(long index, long amount, tagINCREMENT_TYPES incType)
{
    if (!m_server) return -1;
    long id = m_id;
    if (!Redirect(id, index, true) || id == 0) return -1;
    return m_server->Decrement(id, amount, static_cast<int>(index), incType);
}

CParamBase& CParamBase::operator=(const CString& value) { return SetValue(value, GetCurrentIndex()), *this; }
CParamBase& CParamBase::operator=(short value) { return SetValue(value, GetCurrentIndex()), *this; }
CParamBase& CParamBase::operator=(long value) { return SetValue(value, GetCurrentIndex()), *this; }
CParamBase& CParamBase::operator=(long long value) { return SetValue(value, GetCurrentIndex()), *this; }
CParamBase& CParamBase::operator=(float value) { return SetValue(value, GetCurrentIndex()), *this; }
CParamBase& CParamBase::operator=(double value) { return SetValue(value, GetCurrentIndex()), *this; }

// ---- listeners and notification ------------------------------------------------------------

int CParamBase::AddUpdateTarget(CParamUpdateTarget* target)
{
    for (int i = 0; i < m_updateTargets.GetSize(); ++i)
        if (m_updateTargets[i] == target) return 1;
    m_updateTargets.Add(target);
    return 1;
}

int CParamBase::RemoveUpdateTarget(CParamUpdateTarget* target)
{
    if (target == nullptr && m_updateTargets.GetSize() > 0) {
        m_updateTargets.RemoveAll();
        return 1;
    }
    for (int i = m_updateTargets.GetSize() - 1; i >= 0; --i) {
        if (m_updateTargets[i] == target) {
            m_updateTargets.RemoveAt(i);
            return 1;
        }
    }
    return 0;
}

void CParamBase::Notify(long chgdFields, long id, long index, CComPtr<IChgNotifyData> data)
{
    const unsigned long mask = static_cast<unsigned long>(chgdFields);
    if (mask & 0x78000) UpdateRedirection(chgdFields, id, index, data);
    if (mask & 0x1) UpdateValue(index, data);
    if (mask & 0x4000) UpdateUnits(index, data);
    if (mask & 0x11) UpdateString(index, data);
    if (mask & 0xE) UpdateMinMaxRes(index, data);
    if (mask & 0x20) UpdateListIndex(index, data);
    if (mask & 0xC0) UpdateValRangeStartEnd(index, data);
    if (mask & 0x300) UpdateResRangeStartEnd(index, data);
    if (mask & 0x400) UpdateEnumMask(index, data);
    if (mask & 0x800) UpdateGrayMask(index, data);
    // A listener may change the list: its length is read again before every call.
    for (int i = 0; i < m_updateTargets.GetSize(); ++i) {
        CParamUpdateTarget* target = m_updateTargets[i];
        if (target == nullptr) continue;
        try {
            target->ParamChanged(chgdFields, id, index, data, this);
        } catch (...) {
        }
    }
}

void CParamBase::UpdateRedirection(long, long, long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateGrayMask(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateEnumMask(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateListIndex(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateMinMaxRes(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateResRangeStartEnd(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateString(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateUnits(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateValRangeStartEnd(long, CComPtr<IChgNotifyData>) {}
void CParamBase::UpdateValue(long, CComPtr<IChgNotifyData>) {}
