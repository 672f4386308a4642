// The serial pattern trigger page and its pattern editor, which opens in the
// page's place: the pattern as binary or hexadecimal digits, typed on the
// keyboard or on the editor's own key pad, sent with Apply or OK.
#include <string>

#include "ostrivel.h"
#include "outside/notify.h"
#include "quilmet_pages.h"
#include "serial_pattern.h"
#include "ulvastra.h"

namespace {

using namespace serialpattern;

constexpr COLORREF kSerialLeader = RGB(85, 255, 24), kReadoutGround = RGB(54, 108, 161), kReadoutEdge = RGB(125, 162, 197);
constexpr short kPatternTooLong = 254;

std::string TextOf(HWND w)
{
    char buf[256] = "";
    if (w) ::GetWindowTextA(w, buf, sizeof buf);
    return buf;
}

// A line from the anchor to a display's left edge, 65 % down it, its vertical
// part at the fraction k of the way.
void Leader(CDC& dc, POINT anchor, const RECT& target, float k)
{
    const int m = anchor.x + static_cast<int>(static_cast<float>(target.left - anchor.x) * k);
    const int t = target.top + static_cast<int>(static_cast<float>(target.bottom - target.top) * 0.65f);
    dc.MoveTo(anchor.x, anchor.y);
    dc.LineTo(m, anchor.y);
    dc.LineTo(m, t);
    dc.LineTo(target.left, t);
}

// ---- the editor's edit box --------------------------------------------------------

UINT g_keyMessage = 0;

class CPatternEdit : public CEdit {
public:
    CPatternEdit() { g_keyMessage = ::RegisterWindowMessageA("MVLSCOPE_TRIGHSCW_KEY_PRESSED"); }
    void SetBinaryKeys(bool binary) { m_binary = binary; }

    // The key filter; the full stop has no meaning in a pattern and is refused
    // like any other foreign key.
    static bool Admits(char c, bool binary)
    {
        if (c == '\b' || c == ' ' || c == 'X' || c == 'x') return true;
        if (binary) return c == '0' || c == '1';
        return HexValue(c) >= 0 || c == '?';
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_CHAR && !Admits(static_cast<char>(wParam), m_binary)) {
            for (int i = 0; i < (m_binary ? 4 : 5); ++i) ::MessageBeep(MB_OK);
            return 0;
        }
        if (message == WM_KEYDOWN && (wParam == VK_HOME || wParam == VK_LEFT || wParam == VK_RIGHT)) {
            ::PostMessageA(::GetParent(m_hWnd), g_keyMessage, wParam == VK_HOME ? 2 : wParam == VK_LEFT ? 0 : 1, 0);
            return 0;
        }
        return CEdit::WindowProc(message, wParam, lParam);
    }

private:
    bool m_binary = true;
};

class CSerialTriggerDlg;

// ---- the editor -------------------------------------------------------------------

class CSerialPatternEditorDlg : public CTriggerPageDlg {
public:
    static constexpr UINT kFormat = 510, kEdit = 250, kHome = 472, kLeft = 473, kBksp = 474, kRight = 475,
                          kClear = 476, kApply = 477, kCancel = 478, kOk = 479, kX = 480, kZero = 481, kOne = 482,
                          kTwo = 483, kC = 493, kD = 494, kE = 495, kF = 496;

    CSerialPatternEditorDlg(CQuilmetDlg& frame, const RECT& place, CWnd* serialPage)
        : CTriggerPageDlg(frame, 339, place), m_serialPage(serialPage)
    {
    }
    ~CSerialPatternEditorDlg() override { m_narrow.DeleteObject(); }

    void SetHostName(const CString&) override {}
    void SetOnWebPage(BOOL) override {}
    void DiscardActivation(short) override {}

    void SetFormat(bool hex)
    {
        m_hex = hex;
        if (m_hWnd && ::GetDlgItem(m_hWnd, kFormat)) {
            PutWidgetLong(kFormat, "CurrentIndexValue", hex ? 0 : 1);
            m_edit.SetBinaryKeys(!hex);
        }
        PlaceKeys();
    }
    // The loaded pattern is shown at once: it is what the instrument holds.
    void SetPattern(const std::string& text)
    {
        std::string p = WithoutBlanks(text);
        if (p.size() > kMaxBits) {
            Informer(this, kPatternTooLong);
            p.resize(kMaxBits);
        }
        m_loaded = p;
        if (m_hWnd) ShowLoaded();
    }

protected:
    void InitPanel() override
    {
        m_edit.SubclassDlgItem(kEdit, this);
        GetNarrowCFont(&m_narrow);
        m_edit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_narrow.m_hObject), TRUE);
        SetText("");
        AddFormat("Hex");
        AddFormat("Binary");
        for (UINT id : {kX, kZero, kOne, kC, kD, kE}) {
            const RECT r = ItemRect(id);
            m_keyPlace[id == kX ? 0 : id == kZero ? 1 : id == kOne ? 2 : id == kC ? 3 : id == kD ? 4 : 5] = {r.left, r.top};
        }
        m_placesKnown = true;
        PlaceKeys();
        ShowLoaded();
    }

    void AddFormat(const char* entry)
    {
        COleControlSite* site = win32::activex::siteOfItem(m_hWnd, kFormat);
        if (!site || !site->m_pDispatch) return;
        const DISPID add = site->GetDispID("AddString");
        if (add == DISPID_UNKNOWN) return;
        VARIANT arg, result;
        VariantInit(&arg);
        VariantInit(&result);
        arg.vt = VT_BSTR;
        arg.bstrVal = win32::bstrFromAnsi(entry);
        DISPPARAMS dp{&arg, nullptr, 1, 0};
        EXCEPINFO info{};
        site->m_pDispatch->Invoke(add, IID_NULL, 0, DISPATCH_METHOD, &dp, &result, &info, nullptr);
        SysFreeString(info.bstrDescription);
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrHelpFile);
        VariantClear(&arg);
        VariantClear(&result);
    }

    void ShowLoaded()
    {
        PutWidgetLong(kFormat, "CurrentIndexValue", m_hex ? 0 : 1);
        m_edit.SetBinaryKeys(!m_hex);
        SetText(m_hex ? BinaryToHex(m_loaded) : GroupByFour(m_loaded));
        CaretToEnd();
    }

    std::string Text() const { return TextOf(::GetDlgItem(m_hWnd, kEdit)); }
    void SetText(const std::string& t) { ::SetDlgItemTextA(m_hWnd, kEdit, t.c_str()); }
    void Caret(int at)
    {
        m_edit.SetSel(at, at);
        m_edit.ScrollCaret();
    }
    void CaretToEnd() { Caret(static_cast<int>(Text().size())); }
    int CaretPos()
    {
        int a = 0, b = 0;
        m_edit.GetSel(a, b);
        return a;
    }

    void PlaceKeys()
    {
        if (!m_hWnd || !m_placesKnown) return;
        const POINT* at = m_hex ? &m_keyPlace[0] : &m_keyPlace[3];
        const UINT keys[] = {kX, kZero, kOne};
        for (int i = 0; i < 3; ++i)
            if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(keys[i])))
                ::SetWindowPos(w, nullptr, at[i].x, at[i].y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        for (UINT id = kTwo; id <= kF; ++id) Show(id, m_hex);
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

    void OnEditUpdate()
    {
        const Regrouped r = Regroup(Text(), CaretPos());
        if (r.text != Text()) SetText(r.text);
        Caret(r.caret);
        m_edit.SetFocus();
    }

    void OnKey(UINT id)
    {
        static const char kChars[] = "X0123456789ABCDEF";
        const char text[2] = {kChars[id - kX], 0};
        m_edit.ReplaceSel(text);
    }
    void OnClear() { SetText(""); }
    void OnHome() { CaretToEnd(); }
    void OnLeft() { Caret(CaretLeft(Text(), CaretPos())); }
    void OnRight() { Caret(CaretRight(Text(), CaretPos())); }
    void OnBksp()
    {
        int a = 0, b = 0;
        m_edit.GetSel(a, b);
        if (a == b && a > 0) m_edit.SetSel(a - 1, a);
        if (a != b || a > 0) m_edit.ReplaceSel("");
        m_edit.SetFocus();
    }
    LRESULT OnKeyMessage(WPARAM which, LPARAM)
    {
        if (which == 0) OnLeft();
        else if (which == 1) OnRight();
        else if (which == 2) OnHome();
        return 1;
    }

    void OnFormatChange(LONG index)
    {
        std::string s = WithoutBlanks(Text());
        m_edit.SetBinaryKeys(index != 0);
        if (m_hex && index != 0) {
            if (s.size() > kMaxDigits) {
                Informer(this, kPatternTooLong);
                s.resize(kMaxDigits);
            }
            m_loaded = HexToBinary(s, m_loaded);
            m_hex = false;
            SetText(GroupByFour(m_loaded));
        } else if (!m_hex && index != 1) {
            if (s.size() > kMaxBits) {
                Informer(this, kPatternTooLong);
                s.resize(kMaxBits);
            }
            m_loaded = s;
            m_hex = true;
            SetText(BinaryToHex(m_loaded));
        } else {
            return;
        }
        PlaceKeys();
        OnEditUpdate();
    }

    // True when both parameters took their values; the text and the loaded
    // pattern then are the applied pattern.
    bool Apply()
    {
        std::string s = WithoutBlanks(Text());
        const size_t most = m_hex ? kMaxDigits : kMaxBits;
        if (s.size() > most) {
            Informer(this, kPatternTooLong);
            s = s.substr(s.size() - most);
            SetText(m_hex ? BinaryToHex(HexToBinary(s, m_loaded)) : GroupByFour(s));
        }
        const std::string sent = m_hex ? HexToBinary(s, m_loaded) : s;
        CParamBinding format("trigMgr_serialPatternFormat", CString());
        CParamBinding pattern("trigMgr_serialFormattedPattern", CString());
        // Nothing taken is said: the editor stays open with the text.
        if (!format.m_param || !pattern.m_param || format.SetLongValue(m_hex ? ENUM_TRIGhex : ENUM_TRIGbinary, -1) != 0 ||
            pattern.SetStringValue(CString(sent.c_str()), -1) != 0) {
            Informer(this, CString("The pattern was not sent: the instrument did not take it."));
            return false;
        }
        const std::string padded = std::string(s.size() < most ? most - s.size() : 0, 'X') + s;
        m_loaded = m_hex ? HexToBinary(padded, m_loaded) : padded;
        SetText(GroupByFour(padded));
        return true;
    }
    void OnApply() { Apply(); }
    void OnOkButton()
    {
        if (Apply()) Close();
    }
    void OnCancelButton() { Close(); }
    void Close()
    {
        ShowWindow(SW_HIDE);
        if (m_serialPage && m_serialPage->m_hWnd) m_serialPage->ShowWindow(SW_SHOW);
    }

private:
    bool m_hex = false;
    std::string m_loaded;
    CWnd* m_serialPage;
    POINT m_keyPlace[6]{};
    bool m_placesKnown = false;
    CFont m_narrow;
    CPatternEdit m_edit;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CSerialPatternEditorDlg, CTriggerPageDlg)
ON_EN_UPDATE(CSerialPatternEditorDlg::kEdit, OnEditUpdate)
ON_REGISTERED_MESSAGE(g_keyMessage, OnKeyMessage)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CSerialPatternEditorDlg, CTriggerPageDlg)
ON_EVENT_RANGE(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kX, CSerialPatternEditorDlg::kF, DISPID_CLICK, OnKey,
               VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kClear, DISPID_CLICK, OnClear, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kHome, DISPID_CLICK, OnHome, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kLeft, DISPID_CLICK, OnLeft, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kRight, DISPID_CLICK, OnRight, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kBksp, DISPID_CLICK, OnBksp, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kApply, DISPID_CLICK, OnApply, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kOk, DISPID_CLICK, OnOkButton, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kCancel, DISPID_CLICK, OnCancelButton, VTS_NONE)
ON_EVENT(CSerialPatternEditorDlg, CSerialPatternEditorDlg::kFormat, 1, OnFormatChange, VTS_I4)
END_EVENTSINK_MAP()

// ---- the serial pattern page ------------------------------------------------------

// The one editor of the module: only one serial page exists at a time.
CSerialPatternEditorDlg* g_editor = nullptr;

class CSerialTriggerDlg : public CTriggerPageDlg, public CParamUpdateTarget {
public:
    static constexpr UINT kDataSrc = 457, kClkSrc = 321, kPolarity = 462, kStandard = 464, kBitRate = 311,
                          kFormat = 505, kDataLevel = 506, kClkLevel = 507, kLowerLevel = 508, kEditor = 502,
                          kPicture = 207, kPatternPlace = 512, kCodingPlace = 498, kPattern = 514, kCoding = 515,
                          kAnchorData = 465, kAnchorLower = 466, kAnchorClock = 470;

    CSerialTriggerDlg(CQuilmetDlg& frame, const RECT& place) : CTriggerPageDlg(frame, 340, place), m_place(place) {}
    ~CSerialTriggerDlg() override
    {
        m_narrow.DeleteObject();
        m_boldText.DeleteObject();
        if (m_ground) ::DeleteObject(m_ground);
        if (m_white) ::DeleteObject(m_white);
    }

    // The widgets keep the host name and on-web-page settings they were made
    // with; the Close button shows on a web page too.
    void SetHostName(const CString&) override {}
    void SetOnWebPage(BOOL) override {}

    void ParamChanged(long, long id, long, CComPtr<IChgNotifyData> data, CParamBase*) override
    {
        data.Release();
        if (id == PARAM_trigMgr_serialClockSource || id == PARAM_trigMgr_serialDataSource ||
            id == PARAM_trigMgr_serialClockPolarity) {
            UpdateLayout();
        } else {
            RefreshPattern();
            ::RedrawWindow(m_frame.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
        }
    }

protected:
    std::vector<UINT> ValueDisplays() const override { return {kDataLevel, kLowerLevel, kClkLevel, kBitRate}; }

    void InitPanel() override
    {
        m_pattern.Create("EDIT", "", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_UPPERCASE | ES_RIGHT, ItemRect(kPatternPlace),
                         this, kPattern);
        m_coding.Create("EDIT", "", WS_CHILD | WS_VISIBLE | ES_READONLY | ES_UPPERCASE | ES_CENTER, ItemRect(kCodingPlace),
                        this, kCoding);
        m_coding.SetWindowText("NRZ");
        GetNarrowCFont(&m_narrow);
        GetBoldCFont(&m_boldText);
        for (CWnd* box : {&m_pattern, &m_coding}) box->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_narrow.m_hObject), TRUE);
        for (UINT id : {500u, 499u, 497u})
            if (HWND w = ::GetDlgItem(m_hWnd, static_cast<int>(id)))
                ::SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(m_boldText.m_hObject), TRUE);
        m_ground = ::CreateSolidBrush(kReadoutGround);
        m_white = ::CreateSolidBrush(RGB(255, 255, 255));

        const CString host = m_frame.HostName();
        m_formatB = std::make_unique<CParamBinding>("trigMgr_serialPatternFormat", host);
        m_patternB = std::make_unique<CParamBinding>("trigMgr_serialFormattedPattern", host);
        m_clockB = std::make_unique<CParamBinding>("trigMgr_serialClockSource", host);
        if (m_formatB->m_param && m_patternB->m_param && m_clockB->m_param)
            for (CParamBinding* b : {m_formatB.get(), m_patternB.get(), m_clockB.get()}) b->SetUpdateTarget(this);
        m_polarityB = std::make_unique<CParamBinding>("trigMgr_serialClockPolarity", host);
        m_polarityB->SetUpdateTarget(this);
        m_codeB = std::make_unique<CParamBinding>("trigMgr_serialCode", host);
        m_codeB->SetUpdateTarget(this);
        m_dataB = std::make_unique<CParamBinding>("trigMgr_serialDataSource", host);
        m_dataB->SetUpdateTarget(this);
        UpdateLayout();
        RefreshPattern();
    }

    static long Read(const std::unique_ptr<CParamBinding>& b) { return b && b->m_param ? b->GetLongValue(-1) : -1; }

    void RefreshPattern()
    {
        const std::string p = m_patternB && m_patternB->m_param ? std::string(m_patternB->GetStringValue(-1).GetString()) : "";
        m_pattern.SetWindowText(GroupByFour(p).c_str());
    }

    void UpdateLayout()
    {
        const long p = Read(m_polarityB), c = Read(m_clockB), d = Read(m_dataB);
        UINT picture = 0;
        if (Read(m_codeB) == ENUM_MASKcodeNRZ) {
            const bool ownClock = !(c == ENUM_TRIGrecoveredClock || c == d);
            Show(kClkLevel, ownClock);
            Show(kPolarity, ownClock);
            picture = !ownClock ? 346 : p == ENUM_TRIGsyncPositive ? 344 : 345;
        }
        Show(kDataLevel, true);
        Show(kLowerLevel, false);
        PutWidgetString(kDataLevel, "SetParamID", "trigMgr_UImainTriggerLevel");
        PutWidgetLong(kDataLevel, "SetParamIndex", -1);
        if (picture) {
            ReplacePicture(kPicture, picture);
            // The static is only a place holder: it takes the picture's size.
            BITMAP bm{};
            if (m_bitmap.m_hObject && ::GetObjectA(m_bitmap.m_hObject, sizeof bm, &bm))
                if (HWND pic = ::GetDlgItem(m_hWnd, static_cast<int>(kPicture)))
                    ::SetWindowPos(pic, nullptr, 0, 0, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }

    void OnPaint()
    {
        CPaintDC dc(this);
        // The read-only boxes' frames: dark along the top and left, light along the bottom and right.
        for (UINT id : {kPattern, kCoding}) {
            const RECT r = ItemRect(id);
            const CRect top(r.left - 2, r.top - 2, r.right, r.top), left(r.left - 2, r.top - 2, r.left, r.bottom),
                bottom(r.left, r.bottom, r.right + 1, r.bottom + 1), right(r.right, r.top, r.right + 1, r.bottom + 1);
            dc.FillSolidRect(&top, RGB(0, 0, 0));
            dc.FillSolidRect(&left, RGB(0, 0, 0));
            dc.FillSolidRect(&bottom, kReadoutEdge);
            dc.FillSolidRect(&right, kReadoutEdge);
        }
        CPen pen(PS_SOLID, 1, kSerialLeader);
        CPen* old = dc.SelectObject(&pen);
        auto anchor = [this](UINT id) {
            const RECT r = ItemRect(id);
            return POINT{r.left, r.top};
        };
        auto visible = [this](UINT id) { return ::IsWindowVisible(::GetDlgItem(m_hWnd, static_cast<int>(id))) != FALSE; };
        Leader(dc, anchor(kAnchorData), ItemRect(kDataLevel), 0.75f);
        if (visible(kLowerLevel)) Leader(dc, anchor(kAnchorLower), ItemRect(kLowerLevel), 0.55f);
        if (visible(kClkLevel)) Leader(dc, anchor(kAnchorClock), ItemRect(kClkLevel), 0.25f);
        dc.SelectObject(old);
    }

    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor)
    {
        if (pWnd && (pWnd->m_hWnd == m_pattern.m_hWnd || pWnd->m_hWnd == m_coding.m_hWnd)) {
            const bool focused = ::GetFocus() == pWnd->m_hWnd;
            pDC->SetTextColor(focused ? RGB(0, 0, 0) : RGB(255, 255, 255));
            pDC->SetBkColor(focused ? RGB(255, 255, 255) : kReadoutGround);
            return focused ? m_white : m_ground;
        }
        return CTriggerPageDlg::OnCtlColor(pDC, pWnd, nCtlColor);
    }

    // The editor always gets the pattern in binary; the instrument's format
    // goes back to hexadecimal when it was that.
    void OpenEditor()
    {
        bool restore = false;
        const bool created = g_editor == nullptr;
        if (created) {
            g_editor = new CSerialPatternEditorDlg(m_frame, m_place, this);
            const ModuleResources resources;
            if (!g_editor->Create(339, &m_frame)) {
                delete g_editor;
                g_editor = nullptr;
                return;
            }
            m_frame.SetPatternEditor(g_editor);
        }
        const long format = Read(m_formatB);
        g_editor->SetFormat(format != ENUM_TRIGbinary);
        if (format != ENUM_TRIGbinary && m_formatB && m_formatB->m_param) {
            m_formatB->m_param->SyncSetValue(static_cast<long>(ENUM_TRIGbinary), -1);
            restore = true;
        }
        CString text;
        if (created) {
            if (m_patternB && m_patternB->m_param) m_patternB->m_param->SyncGetValue(text, -1, 25);
        } else {
            CParamBinding raw("trigMgr_serialPattern", m_frame.HostName());
            if (raw.m_param) raw.m_param->SyncGetValue(text, -1, 25);
        }
        g_editor->SetPattern(text.GetString());
        if (restore) m_formatB->m_param->SyncSetValue(static_cast<long>(ENUM_TRIGhex), -1);
        ShowWindow(SW_HIDE);
        g_editor->ShowWindow(SW_SHOW);
    }

    void OnDestroy()
    {
        if (g_editor) {
            if (g_editor->m_hWnd) g_editor->DestroyWindow();
            delete g_editor;
            g_editor = nullptr;
            m_frame.SetPatternEditor(nullptr);
        }
        m_formatB.reset();
        m_patternB.reset();
        m_clockB.reset();
        m_polarityB.reset();
        m_codeB.reset();
        m_dataB.reset();
        CTriggerPageDlg::OnDestroy();
    }

private:
    RECT m_place;
    CEdit m_pattern, m_coding;
    CFont m_narrow, m_boldText;
    HBRUSH m_ground = nullptr, m_white = nullptr;
    std::unique_ptr<CParamBinding> m_formatB, m_patternB, m_clockB, m_polarityB, m_codeB, m_dataB;

    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CSerialTriggerDlg, CTriggerPageDlg)
ON_WM_PAINT()
ON_WM_CTLCOLOR()
ON_WM_DESTROY()
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CSerialTriggerDlg, CTriggerPageDlg)
ON_EVENT(CSerialTriggerDlg, CSerialTriggerDlg::kEditor, DISPID_CLICK, OpenEditor, VTS_NONE)
END_EVENTSINK_MAP()

}  // namespace

CTriggerPageDlg* MakeSerialPage(CQuilmetDlg& frame, const RECT& place) { return new CSerialTriggerDlg(frame, place); }
