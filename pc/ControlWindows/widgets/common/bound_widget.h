// The base of every parameter-bound widget: the common properties with their
// defaults and persistence, the binding of a get and a set parameter object
// through the client library, the change listener, Value, the knob steps, the
// design-time lists and the control errors. A widget names these members in its
// own dispatch map (their ids differ from widget to widget) and changes what the
// connect step reads and fires through the hooks below.
#pragma once

#include <vector>

#include "activex/afxctl.h"
#include "listeners.h"
#include "mfc/collections.h"
#include "param_info.h"

class CParamBase;

// Control errors of the widgets.
constexpr SCODE kWidgetValueOutOfRange = static_cast<SCODE>(0x800A017C);
constexpr SCODE kWidgetIndexOutOfRange = static_cast<SCODE>(0x800A017D);
constexpr SCODE kWidgetSetNotPermitted = static_cast<SCODE>(0x800A0183);

class CBoundWidget : public COleControl, public CParamUpdateTarget {
    DECLARE_DYNAMIC(CBoundWidget)
public:
    // name: the default of Name; types: the value types the parameter-name
    // lists offer; version: the widget's version (major in the high word).
    CBoundWidget(const char* name, std::vector<int> types, DWORD version);
    ~CBoundWidget() override;

    // ---- common properties --------------------------------------------------
    CString GetHostName() { return m_hostName; }
    void SetHostName(LPCSTR v);
    LONG GetHostConnection() { return m_hostConnection; }
    void SetHostConnection(LONG v);
    CString GetSetParamID() { return m_setParamID; }
    void SetSetParamID(LPCSTR v);
    LONG GetSetParamIndex() { return m_setParamIndex; }
    void SetSetParamIndex(LONG v);
    CString GetGetParamID() { return m_getParamID; }
    void SetGetParamID(LPCSTR v);
    LONG GetGetParamIndex() { return m_getParamIndex; }
    void SetGetParamIndex(LONG v);
    LONG GetCaptionStyle() { return m_captionStyle; }
    void SetCaptionStyle(LONG v);
    BOOL GetOnWebPage() { return m_onWebPage; }
    void SetOnWebPage(BOOL v);
    CString GetName() { return m_name; }
    void SetName(LPCSTR v);
    // The reading object's value at its index; empty without one.
    VARIANT GetValue();
    // Written through the writing object at its index.
    void SetValue(const VARIANT& v);

    // ---- knob steps (counts are 16-bit in the knob widget, which passes them on)
    void CourseIncrement(LONG n) { Step(true, n, 1); }
    void CourseDecrement(LONG n) { Step(false, n, 1); }
    void FineIncrement(LONG n) { Step(true, n, 2); }
    void FineDecrement(LONG n) { Step(false, n, 2); }

    // ---- errors for the caller of the current property call ------------------
    [[noreturn]] void ThrowSetNotPermitted() { ThrowError(kWidgetSetNotPermitted, "This property may not be set"); }
    [[noreturn]] void ThrowValueOutOfRange() { ThrowError(kWidgetValueOutOfRange, "Value out of range"); }
    [[noreturn]] void ThrowInvalidRenderStyle() { ThrowError(kWidgetValueOutOfRange, "Invalid render style."); }
    [[noreturn]] void ThrowIndexOutOfRange() { ThrowError(kWidgetIndexOutOfRange, "Index out of range."); }

    // ---- binding ------------------------------------------------------------------
    // The connect step; hostAssigned when HostName was just set.
    virtual void ConnectParams(bool hostAssigned);
    // Stops the widget's timer, removes the listener, disconnects and deletes both objects.
    void DisconnectParams();
    // The library's change listener: only the reading index's notifications count.
    void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                      CParamBase* param) override;
    virtual void OnParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                                CParamBase* param);

    // The reading object: the get object, else the set object; the writing one the other way round.
    CParamBase* Reader() { return m_getParam ? m_getParam : m_setParam; }
    long ReaderIndex() const { return m_getParam ? m_getParamIndex : m_setParamIndex; }
    CParamBase* Writer() { return m_setParam ? m_setParam : m_getParam; }
    long WriterIndex() const { return m_setParam ? m_setParamIndex : m_getParamIndex; }
    CParamBase* GetParamObject() { return m_getParam; }
    CParamBase* SetParamObject() { return m_setParam; }
    // The object the listener is on (null when unbound).
    CParamBase* ListenedObject() { return m_listened; }

    // The reading object's value text (width 25), empty without one or on an error.
    CString ReadValueText();
    // Caption from CaptionStyle: short label, long label or as set.
    void RefreshCaption();

    // ---- design time ----------------------------------------------------------------
    BOOL OnGetPredefinedStrings(DISPID dispid, std::vector<CString>* strings, std::vector<DWORD>* cookies) override;
    BOOL OnGetPredefinedValue(DISPID dispid, DWORD cookie, VARIANT* out) override;
    // The parameters of the widget's types, read once per instance.
    const CArray<CParamInfo, CParamInfo&>& DesignSymbols();
    // The element count of a named parameter of the design list (any letter case); false when not listed.
    bool DesignElementCount(const CString& name, int& count);

    // ---- persistence ------------------------------------------------------------------
    void DoPropExchange(CPropExchange* pPX) override;
    DWORD Version() const { return m_version; }
    // Name is persisted from this version on (older streams leave the default).
    void SetNameSince(DWORD version) { m_nameSince = version; }

    // A property introduced in a later version: read only from streams of at
    // least that version, an older one leaves the default.
    static void PX_LongSince(CPropExchange* pPX, DWORD since, LPCSTR name, LONG& v, LONG def);
    static void PX_BoolSince(CPropExchange* pPX, DWORD since, LPCSTR name, BOOL& v, BOOL def);
    static void PX_StringSince(CPropExchange* pPX, DWORD since, LPCSTR name, CString& v, LPCSTR def);

protected:
    // ---- hooks --------------------------------------------------------------------------
    // The widget's own properties after the common ones.
    virtual void ExchangeWidgetProps(CPropExchange*) {}
    // After loading (mode 0 binds here); the knob widget refreshes its knob state.
    virtual void OnLoaded();
    // A pending timer of the widget, stopped before the objects go.
    virtual void StopPendingTimer() {}
    // Before the objects are made (a widget may wait for the server here).
    virtual void BeforeCreateParams() {}
    // Before the old objects go: false when the board did not come up in time,
    // which keeps them and ends the step in OnBoardNotReady.
    virtual bool BoardReady() { return true; }
    virtual void OnBoardNotReady() {}
    // Step 6: what the widget shows, read through the reading object.
    virtual void ReadState() { m_valueText = ReadValueText(); }
    // The value events of a change at the reading index (ChangeValue with CurrentValue where present).
    virtual void FireValueEvents(const VARIANT& /*current*/, CComPtr<IChgNotifyData> /*data*/) {}
    // An index property changed (default: the connect step).
    virtual void OnIndexChanged() { ConnectParams(false); }

    void Step(bool up, long n, long type);

    CString m_hostName;
    LONG m_hostConnection = 1;
    CString m_setParamID;
    LONG m_setParamIndex = 0;
    CString m_getParamID = "(null)";
    LONG m_getParamIndex = 0;
    LONG m_captionStyle = 0;
    BOOL m_onWebPage = TRUE;
    CString m_name;
    CString m_valueText;

private:
    enum class Kind { None, CaptionStyle, HostConnection, ParamName, ParamIndex };
    Kind KindOf(DISPID dispid, CString* nameProperty);
    void ClampDesignIndexes();

    CParamBase* m_getParam = nullptr;
    CParamBase* m_setParam = nullptr;
    CParamBase* m_listened = nullptr;
    CString m_defaultName;
    std::vector<int> m_types;
    DWORD m_version;
    DWORD m_nameSince = 0x00010000;
    bool m_symbolsRead = false;
    CArray<CParamInfo, CParamInfo&> m_symbols;
};
