// The panel bench: a panel control hosted in a test's process as the main
// program hosts it. Made by ProgID, reached by member name (a missing name is
// reported, as the host skips it), opened in the host's order, and every one
// of the six events logged by number with its arguments.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "activex/afxocc.h"
#include "entry_points.h"
#include "base/text.h"
#include "controls/dialog.h"
#include "mfc/wnd.h"
#include "params/readout.h"

constexpr int kBenchPanelId = 9001;

// One multipurpose knob's assignment as the instrument reports it (GetMPKTop,
// GetMPKBottom): the set pair and the read pair; 0, -1, 0, -1 when released.
// The local instrument under the machine's own name: the widgets connect at once.
inline std::string benchLocalName() { return std::string(LocalHostName()); }

struct BenchKnob {
    long setId = 0, setIndex = -1, getId = 0, getIndex = -1;
    bool operator==(const BenchKnob&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const BenchKnob& k)
{
    return os << "{0x" << std::hex << k.setId << std::dec << " " << k.setIndex << ", 0x" << std::hex << k.getId
              << std::dec << " " << k.getIndex << "}";
}
// The upper and the lower knob of the host's instrument ("" the local one).
inline BenchKnob upperKnob(const char* host = "")
{
    BenchKnob k;
    if (!GetMPKTop(k.setId, k.setIndex, k.getId, k.getIndex, host)) return {-1, -1, -1, -1};
    return k;
}
inline BenchKnob lowerKnob(const char* host = "")
{
    BenchKnob k;
    if (!GetMPKBottom(k.setId, k.setIndex, k.getId, k.getIndex, host)) return {-1, -1, -1, -1};
    return k;
}

// The host window: the six events of every panel, logged in arrival order as
// "CloseControl", "CloseAndLink Lambrisk.AttenCntrl 99", "UnassignMPK 1" ...
class BenchHost : public CWnd {
public:
    BenchHost(int width = 800, int height = 700)
    {
        CreateEx(0, nullptr, "bench host", WS_POPUP | WS_VISIBLE, 0, 0, width, height, nullptr, nullptr);
    }
    ~BenchHost() override
    {
        if (m_hWnd) DestroyWindow();
    }
    void OnCloseControl() { events.push_back("CloseControl"); }
    void OnCloseAndLink(LPCSTR next, LONG action)
    {
        events.push_back(std::string("CloseAndLink ") + next + " " + std::to_string(action));
    }
    void OnUnassignMPK(LONG which) { events.push_back("UnassignMPK " + std::to_string(which)); }
    void OnAddToMRUList(LPCSTR file) { events.push_back(std::string("AddToMRUList ") + file); }
    void OnDeleteFromMRUList(LPCSTR file) { events.push_back(std::string("DeleteFromMRUList ") + file); }
    void OnEnableOrlissen(BOOL enable) { events.push_back(std::string("EnableOrlissen ") + (enable ? "1" : "0")); }

    std::vector<std::string> events;
    DECLARE_EVENTSINK_MAP()
};


// One panel on the bench host.
class BenchPanel {
public:
    BenchPanel(const char* progId, BenchHost& host, const RECT& where)
    {
        created_ = panel_.CreateControl(progId, "panel", WS_CHILD | WS_VISIBLE, where, &host, kBenchPanelId);
    }
    ~BenchPanel()
    {
        if (panel_.m_hWnd) panel_.DestroyWindow();
    }
    bool created() const { return created_; }
    CWnd& window() { return panel_; }
    HWND hwnd() const { return panel_.m_hWnd; }
    COleControlSite* site() { return panel_.m_pCtrlSite; }
    // The dispatch number of a member, DISPID_UNKNOWN when the panel lacks it.
    DISPID member(const char* name) { return site()->GetDispID(name); }
    bool has(const char* name) { return member(name) != DISPID_UNKNOWN; }

    void putText(const char* name, const char* text) { panel_.SetProperty(need(name), VT_BSTR, text); }
    void putFlag(const char* name, bool flag) { panel_.SetProperty(need(name), VT_BOOL, flag ? TRUE : FALSE); }
    void putLong(const char* name, long v) { panel_.SetProperty(need(name), VT_I4, static_cast<LONG>(v)); }
    std::string text(const char* name)
    {
        CString v;
        site()->GetProperty(need(name), VT_BSTR, &v);
        return v.GetString();
    }
    long number(const char* name)
    {
        LONG v = 0;
        site()->GetProperty(need(name), VT_I4, &v);
        return v;
    }
    bool flag(const char* name)
    {
        BOOL v = FALSE;
        site()->GetProperty(need(name), VT_BOOL, &v);
        return v != FALSE;
    }
    // Methods as the host calls them.
    void call(const char* name) { panel_.InvokeHelper(need(name), DISPATCH_METHOD, VT_EMPTY, nullptr, nullptr); }
    void callLong(const char* name, long v)
    {
        static const BYTE params[] = VTS_I4;
        panel_.InvokeHelper(need(name), DISPATCH_METHOD, VT_EMPTY, nullptr, params, static_cast<LONG>(v));
    }
    void callShort(const char* name, short v)
    {
        static const BYTE params[] = VTS_I2;
        panel_.InvokeHelper(need(name), DISPATCH_METHOD, VT_EMPTY, nullptr, params, v);
    }
    long helpId()
    {
        LONG v = 0;
        panel_.InvokeHelper(need("GetGeneralHelpID"), DISPATCH_METHOD, VT_I4, &v, nullptr);
        return v;
    }
    // What the main program does after creating a panel: Hostname "", OnWebPage
    // false, WindowStatusNotify(5); members the panel lacks are skipped.
    void openAsHost()
    {
        if (has("Hostname")) putText("Hostname", "");
        if (has("OnWebPage")) putFlag("OnWebPage", false);
        if (has("WindowStatusNotify")) callLong("WindowStatusNotify", 5);
    }
    // What it does right before it destroys the panel.
    void closeAsHost()
    {
        if (has("SuppressDisplayCtrlsActivation")) callShort("SuppressDisplayCtrlsActivation", 1);
        if (panel_.m_hWnd) panel_.DestroyWindow();
    }

    // Items of the panel's child dialog.
    HWND dialog() const { return ::GetWindow(panel_.m_hWnd, GW_CHILD); }
    HWND item(int id) const { return ::GetDlgItem(dialog(), id); }
    COleControlSite* itemSite(int id) const { return win32::activex::siteOfItem(dialog(), static_cast<UINT>(id)); }
    std::string itemText(int id, const char* name) const
    {
        COleControlSite* s = itemSite(id);
        CString v;
        if (s) s->GetProperty(s->GetDispID(name), VT_BSTR, &v);
        return v.GetString();
    }
    bool itemFlag(int id, const char* name) const
    {
        COleControlSite* s = itemSite(id);
        BOOL v = FALSE;
        if (s) s->GetProperty(s->GetDispID(name), VT_BOOL, &v);
        return v != FALSE;
    }
    long itemLong(int id, const char* name) const
    {
        COleControlSite* s = itemSite(id);
        LONG v = -99;
        if (s) s->GetProperty(s->GetDispID(name), VT_I4, &v);
        return v;
    }
    // A property put on one item, as a user's pick would change it.
    void putItemLong(int id, const char* name, long v)
    {
        COleControlSite* s = itemSite(id);
        ASSERT_NE(s, nullptr) << "no control item " << id;
        VARIANT arg;
        VariantInit(&arg);
        arg.vt = VT_I4;
        arg.lVal = static_cast<LONG>(v);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp{&arg, &named, 1, 1};
        EXPECT_EQ(s->m_pDispatch->Invoke(s->GetDispID(name), IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr,
                                         nullptr),
                  S_OK)
            << name;
    }
    bool itemShown(int id) const { return ::IsWindowVisible(item(id)) != FALSE; }
    bool itemEnabled(int id) const { return ::IsWindowEnabled(item(id)) != FALSE; }
    // An item's rectangle in the dialog's client coordinates.
    RECT itemRect(int id) const
    {
        RECT r;
        ::GetWindowRect(item(id), &r);
        POINT tl{r.left, r.top}, br{r.right, r.bottom};
        ::ScreenToClient(dialog(), &tl);
        ::ScreenToClient(dialog(), &br);
        return {tl.x, tl.y, br.x, br.y};
    }

private:
    DISPID need(const char* name)
    {
        const DISPID id = member(name);
        EXPECT_NE(id, DISPID_UNKNOWN) << "the panel has no member " << name;
        return id;
    }

    CWnd panel_;
    bool created_ = false;
};
