/*
 * Binds a control to up to two instrument parameters, one read and one written, and gives it their
 * value, caption, change events, design-time choice lists and saved properties. Loading or a
 * change of host, connection mode or parameter name leads to ConnectParams, which drops the old
 * pair, creates a new one and registers for updates on one of them. Updates come back through
 * ParamChanged to the virtual OnParamChanged, which rereads the state and fires the value events.
 * Derived widgets plug in through virtuals such as ReadState, OnIndexChanged and
 * ExchangeWidgetProps. Exceptions from parameter calls are swallowed here, so a failed call leaves
 * an empty or older display.
 */
#include "bound_widget.h"

#include <utility>

#include "entry_points.h"
#include "param_base.h"

IMPLEMENT_DYNAMIC(CBoundWidget, COleControl)

namespace {

// The position in each array is both the stored property value and the cookie of the choice lists,
// so reordering would change the meaning of saved controls.
const char* const kCaptionStyles[] = {"Short Label", "Long Label", "Manual/Developer"};
const char* const kConnections[] = {"Auto Connect", "HostName Assignment Only"};

}  // namespace

CBoundWidget::CBoundWidget(const char* name, std::vector<int> types, DWORD version)
    : m_name(name), m_defaultName(name), m_types(std::move(types)), m_version(version)
{
}

// The derived part is already destroyed here, so the virtual StopPendingTimer reached through
// DisconnectParams is this class's version, not an override.
CBoundWidget::~CBoundWidget() { DisconnectParams(); }

// ---- common properties ----------------------------------------------------------------

void CBoundWidget::SetHostName(LPCSTR v)
{
    m_hostName = v;
    SetModifiedFlag();
    // Passing true is what lets connection mode 1 make its first connection; the other setters
    // pass false.
    ConnectParams(true);
}

void CBoundWidget::SetHostConnection(LONG v)
{
    m_hostConnection = v;
    SetModifiedFlag();
    ConnectParams(false);
}

void CBoundWidget::SetSetParamID(LPCSTR v)
{
    // An unchanged name returns early, which spares a full disconnect and reconnect.
    if (m_setParamID == v) return;
    m_setParamID = v;
    SetModifiedFlag();
    ConnectParams(false);
}

void CBoundWidget::SetGetParamID(LPCSTR v)
{
    if (m_getParamID == v) return;
    m_getParamID = v;
    SetModifiedFlag();
    ConnectParams(false);
}

void CBoundWidget::SetSetParamIndex(LONG v)
{
    if (m_setParamIndex == v) return;
    m_setParamIndex = v;
    SetModifiedFlag();
    // An index change keeps the parameter objects; the widget only has to react to another element
    // of them.
    OnIndexChanged();
}

void CBoundWidget::SetGetParamIndex(LONG v)
{
    if (m_getParamIndex == v) return;
    m_getParamIndex = v;
    SetModifiedFlag();
    OnIndexChanged();
}

void CBoundWidget::SetCaptionStyle(LONG v)
{
    m_captionStyle = v;
    SetModifiedFlag();
    RefreshCaption();
    InvalidateControl();
}

void CBoundWidget::SetOnWebPage(BOOL v)
{
    m_onWebPage = v;
    SetModifiedFlag();
}

void CBoundWidget::SetName(LPCSTR v)
{
    m_name = v;
    SetModifiedFlag();
}

// Gives VT_EMPTY when there is no reader, when the read returns non-zero or when it throws. The
// caller owns the result and must clear it.
VARIANT CBoundWidget::GetValue()
{
    VARIANT v;
    VariantInit(&v);
    CParamBase* reader = Reader();
    if (!reader) return v;
    try {
        if (reader->GetValue(v, ReaderIndex()) != 0) VariantClear(&v);
    } catch (...) {
        VariantClear(&v);
    }
    return v;
}

void CBoundWidget::SetValue(const VARIANT& v)
{
    CParamBase* writer = Writer();
    if (!writer) return;
    try {
        writer->SetValue(v, WriterIndex());
    } catch (...) {
        // the next change shows what the instrument took
    }
}

void CBoundWidget::Step(bool up, long n, long type)
{
    CParamBase* writer = Writer();
    if (!writer) return;
    try {
        auto t = static_cast<tagINCREMENT_TYPES>(type);
        if (up)
            writer->Increment(WriterIndex(), n, t);
        else
            writer->Decrement(WriterIndex(), n, t);
    } catch (...) {
    }
}

// ---- binding ---------------------------------------------------------------------------

void CBoundWidget::ConnectParams(bool hostAssigned)
{
    // Mode 0 connects on every call. Mode 1 connects only when the host name was just assigned or
    // a set parameter already exists, so a new parameter name set before the host is merely
    // stored, while one set later rebinds at once. Other modes do nothing.
    if (!(m_hostConnection == 0 || (m_hostConnection == 1 && (hostAssigned || m_setParam)))) return;
    // This test comes before DisconnectParams, so existing parameters survive when the board is
    // not ready.
    if (!BoardReady()) {
        OnBoardNotReady();
        return;
    }
    DisconnectParams();
    if (!AmbientUserMode()) ClampDesignIndexes();
    BeforeCreateParams();
    try {
        // The two share one try block: if creating the set parameter throws, the get parameter
        // made before it is kept and the widget still works for reading.
        m_getParam = CreateParam(m_getParamID, m_hostName, 3);
        m_setParam = CreateParam(m_setParamID, m_hostName, m_getParam ? 2 : 3);
    } catch (...) {
    }
    if (!m_getParam && !m_setParam) return;
    // Only one parameter is listened to, the get parameter if there is one. m_listened is an alias
    // and owns nothing.
    m_listened = m_getParam ? m_getParam : m_setParam;
    m_listened->AddUpdateTarget(this);
    try {
        ReadState();
    } catch (...) {
    }
    RefreshCaption();
    InvalidateControl();
}

void CBoundWidget::DisconnectParams()
{
    StopPendingTimer();
    // Deregistering must precede the deletes below, because m_listened points at one of the two
    // objects deleted there. All three pointers end up null, so a repeated call finds nothing to
    // release.
    if (m_listened) m_listened->RemoveUpdateTarget(this);
    m_listened = nullptr;
    for (CParamBase** p : {&m_setParam, &m_getParam}) {
        if (!*p) continue;
        try {
            (*p)->Disconnect();
        } catch (...) {
        }
        delete *p;
        *p = nullptr;
    }
}

void CBoundWidget::ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                                CParamBase* param)
{
    OnParamChanged(changedFields, paramId, index, data, param);
}

// Changes to other elements of the parameter are ignored. State is reread before the events fire,
// so a handler that queries the widget sees the new reading; without data the events get an empty
// VARIANT.
void CBoundWidget::OnParamChanged(long, long, long index, CComPtr<IChgNotifyData> data, CParamBase*)
{
    if (index != ReaderIndex()) return;
    try {
        ReadState();
    } catch (...) {
    }
    InvalidateControl();
    VARIANT current;
    VariantInit(&current);
    if (data) data->get_CurrentValue(&current);
    FireValueEvents(current, data);
    VariantClear(&current);
}

CString CBoundWidget::ReadValueText()
{
    CString text;
    CParamBase* reader = Reader();
    if (!reader) return text;
    try {
        if (reader->GetValue(text, ReaderIndex(), 25) != 0) text.Empty();
    } catch (...) {
        text.Empty();
    }
    return text;
}

void CBoundWidget::RefreshCaption()
{
    CParamBase* reader = Reader();
    // Style 2 keeps the caption text as it was set by hand.
    if (!reader || m_captionStyle == 2) return;
    try {
        if (m_captionStyle == 0) SetText(reader->GetShortLabel(ReaderIndex()));
        else if (m_captionStyle == 1) SetText(reader->GetLongLabel(ReaderIndex()));
    } catch (...) {
    }
}

// ---- design time ---------------------------------------------------------------------------

const CArray<CParamInfo, CParamInfo&>& CBoundWidget::DesignSymbols()
{
    if (!m_symbolsRead) {
        // Set before the read, so a read that throws is not repeated on each later call; callers
        // then get whatever the list holds.
        m_symbolsRead = true;
        CArray<int, int> types;
        for (int t : m_types) types.Add(t);
        try {
            ReadSymbols(types, m_symbols, m_hostName);
        } catch (...) {
        }
    }
    return m_symbols;
}

bool CBoundWidget::DesignElementCount(const CString& name, int& count)
{
    const auto& symbols = DesignSymbols();
    for (int i = 0; i < symbols.GetSize(); ++i)
        if (symbols[i].m_name.CompareNoCase(name) == 0) {
            count = symbols[i].m_indexCount;
            return true;
        }
    return false;
}

// Fits both indexes to the element counts of the named symbols. With 4 elements, 7 becomes 3 and
// -1 becomes 0; a count of 0 gives -1. A name not in the list leaves its index alone.
void CBoundWidget::ClampDesignIndexes()
{
    auto clamp = [&](const CString& name, LONG& index) {
        int count = 0;
        if (!DesignElementCount(name, count)) return;
        if (count < 1) index = -1;
        else if (index < 0) index = 0;
        else if (index > count - 1) index = count - 1;
    };
    clamp(m_getParamID, m_getParamIndex);
    clamp(m_setParamID, m_setParamIndex);
}

// Identifies a property by its name in the dispatch map, so the choice lists don't depend on
// particular dispatch numbers. nameProperty is filled only for ParamIndex, with the parameter name
// whose element count applies.
CBoundWidget::Kind CBoundWidget::KindOf(DISPID dispid, CString* nameProperty)
{
    for (const auto& m : win32::activex::dispatchMembers(GetDispatchMap())) {
        if (m.id != dispid || m.entry->method) continue;
        CString n(m.name.c_str());
        if (n.CompareNoCase("CaptionStyle") == 0) return Kind::CaptionStyle;
        if (n.CompareNoCase("HostConnection") == 0) return Kind::HostConnection;
        if (n.CompareNoCase("SetParamID") == 0 || n.CompareNoCase("GetParamID") == 0) return Kind::ParamName;
        if (n.CompareNoCase("SetParamIndex") == 0) {
            *nameProperty = m_setParamID;
            return Kind::ParamIndex;
        }
        if (n.CompareNoCase("GetParamIndex") == 0) {
            *nameProperty = m_getParamID;
            return Kind::ParamIndex;
        }
        return Kind::None;
    }
    return Kind::None;
}

// Each cookie must be understood by OnGetPredefinedValue: a list position for styles, connections
// and names, the index itself for parameter indexes.
BOOL CBoundWidget::OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies)
{
    if (AmbientUserMode()) return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
    auto add = [&](const CString& s, DWORD cookie) {
        strings->push_back(s);
        cookies->push_back(cookie);
    };
    CString named;
    switch (KindOf(dispid, &named)) {
    case Kind::CaptionStyle:
        for (DWORD i = 0; i < 3; ++i) add(kCaptionStyles[i], i);
        return TRUE;
    case Kind::HostConnection:
        for (DWORD i = 0; i < 2; ++i) add(kConnections[i], i);
        return TRUE;
    case Kind::ParamName: {
        const auto& symbols = DesignSymbols();
        for (int i = 0; i < symbols.GetSize(); ++i) add(symbols[i].m_name, static_cast<DWORD>(i));
        return TRUE;
    }
    case Kind::ParamIndex: {
        int count = 0;
        DesignElementCount(named, count);
        if (count < 1) {
            // The cookie becomes 0xFFFFFFFF and is cast back to -1 when the value is fetched.
            add("-1", static_cast<DWORD>(-1));
        } else {
            for (int i = 0; i < count; ++i) {
                CString s;
                s.Format("%d", i);
                add(s, static_cast<DWORD>(i));
            }
        }
        return TRUE;
    }
    case Kind::None: break;
    }
    return COleControl::OnGetPredefinedStrings(dispid, strings, cookies);
}

BOOL CBoundWidget::OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out)
{
    CString named;
    Kind kind = KindOf(dispid, &named);
    VariantInit(out);
    switch (kind) {
    case Kind::CaptionStyle:
    case Kind::HostConnection:
        if (cookie >= (kind == Kind::CaptionStyle ? 3u : 2u)) return FALSE;
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    case Kind::ParamIndex:
        out->vt = VT_I4;
        out->lVal = static_cast<LONG>(cookie);
        return TRUE;
    case Kind::ParamName: {
        // The cookie is a position in this list, so it must be the same list that supplied the
        // strings.
        const auto& symbols = DesignSymbols();
        if (cookie >= static_cast<DWORD>(symbols.GetSize())) return FALSE;
        out->vt = VT_BSTR;
        out->bstrVal = win32::bstrFromAnsi(static_cast<LPCSTR>(symbols[static_cast<int>(cookie)].m_name));
        return TRUE;
    }
    case Kind::None: break;
    }
    return COleControl::OnGetPredefinedValue(dispid, cookie, out);
}

// ---- persistence -----------------------------------------------------------------------------

void CBoundWidget::PX_LongSince(CPropExchange* pPX, DWORD since, LPCSTR name, LONG& v, LONG def)
{
    if (pPX->GetVersion() >= since) PX_Long(pPX, name, v, def);
    else if (pPX->IsLoading()) v = def;
}

void CBoundWidget::PX_BoolSince(CPropExchange* pPX, DWORD since, LPCSTR name, BOOL& v, BOOL def)
{
    if (pPX->GetVersion() >= since) PX_Bool(pPX, name, v, def);
    else if (pPX->IsLoading()) v = def;
}

void CBoundWidget::PX_StringSince(CPropExchange* pPX, DWORD since, LPCSTR name, CString& v, LPCSTR def)
{
    if (pPX->GetVersion() >= since) PX_String(pPX, name, v, def);
    else if (pPX->IsLoading()) v = def;
}

// The version exchange comes first because the Since helpers depend on it. Keep the order of the
// calls: a binary stream holds values by position, without names.
void CBoundWidget::DoPropExchange(CPropExchange* pPX)
{
    ExchangeVersion(pPX, m_version);
    COleControl::DoPropExchange(pPX);
    PX_String(pPX, "Caption", m_strText, "");
    PX_String(pPX, "HostName", m_hostName, "");
    PX_Long(pPX, "HostConnection", m_hostConnection, 1);
    PX_String(pPX, "SetParamID", m_setParamID, "");
    PX_Long(pPX, "SetParamIndex", m_setParamIndex, 0);
    PX_String(pPX, "GetParamID", m_getParamID, "(null)");
    PX_Long(pPX, "GetParamIndex", m_getParamIndex, 0);
    PX_Long(pPX, "CaptionStyle", m_captionStyle, 0);
    PX_Bool(pPX, "OnWebPage", m_onWebPage, TRUE);
    PX_StringSince(pPX, m_nameSince, "Name", m_name, m_defaultName);
    ExchangeWidgetProps(pPX);
    // Runs after the derived widget's properties are loaded too, since connecting may already use
    // them.
    if (pPX->IsLoading()) OnLoaded();
}

void CBoundWidget::OnLoaded()
{
    // Other modes don't connect on load; mode 1 waits for SetHostName.
    if (m_hostConnection != 0) return;
    ConnectParams(false);
    if (!AmbientUserMode()) DesignSymbols();
}
