// axhost: a control container for tests, driven through the test socket. Its
// own lines ("ax ..."), answered on the window thread:
//   ax create ID CLASS L T R B       a control by ProgID (any case) or {class id}: "ok HWND"
//   ax dialog ID TEMPLATE            a child dialog from this program's templates: "ok HWND"
//   ax destroy ID
//   ax put WHO NAME TYPE [VALUE]     by name; "skipped" for a name the control lacks
//   ax get WHO NAME TYPE             "ok VALUE" (0 or "" for a name it lacks)
//   ax call WHO NAME|#DISPID RET [TYPE:VALUE]...   a method: "ok RESULT"
//   ax font WHO FACE                 the stock font read, its name set, written back
//   ax usermode 0|1                  the ambient user mode
//   ax events | ax clear             every event taken, with its arguments, then "end"
//   ax focus                         the window with the focus
//   ax hostkeys                      key-downs the host itself was offered
// WHO is a control's ID or h:HWND of any control window; TYPE i2, i4, bool, r8 or bstr.
// Events of controls 100 to 199: ChangeValue (1, a number) and ChangeStringValue (2,
// a text by reference); of controls 200 to 299: ChangeEnumIndex (1), ChangeStringValue
// and CaptionChange (2 and 3, texts by value); of controls 300 to 309: ValueChange (1,
// a short) and TabChange (2); of controls 310 to 319: ChannelChange (1).
// The registered "LunvarrowPressMessage" reaching the host's window is logged as
// "message LunvarrowPressMessage WPARAM LPARAM".
// A control error answers "error 0xCODE TEXT".
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "activex/afxocc.h"
#include "controls/dialog.h"
#include "display/display.h"
#include "kernel/module.h"

namespace {

constexpr UINT kLine = WM_USER + 77;

class CHostWnd : public CWnd {
public:
    std::map<UINT, CWnd*> controls;
    std::vector<std::string> events;
    int hostKeys = 0;

    BOOL PreTranslateMessage(MSG* pMsg) override
    {
        if (pMsg->message == WM_KEYDOWN) ++hostKeys;
        return FALSE;
    }

    LRESULT WindowProc(UINT message, WPARAM w, LPARAM l) override
    {
        static const UINT press = ::RegisterWindowMessageA("LunvarrowPressMessage");
        if (message == press) {
            std::printf("host message LunvarrowPressMessage %ld %ld\n", static_cast<long>(w), static_cast<long>(l));
            std::fflush(stdout);
            return 0;
        }
        return CWnd::WindowProc(message, w, l);
    }

    void log(const std::string& line)
    {
        events.push_back(line);
        std::printf("host event %s\n", line.c_str());
        std::fflush(stdout);
    }
    void OnCloseControl(UINT id) { log(std::to_string(id) + " CloseControl"); }
    void OnCloseAndLink(UINT id, LPCSTR next, LONG action)
    {
        log(std::to_string(id) + " CloseAndLink " + next + " " + std::to_string(action));
    }
    void OnChangeValue(UINT id, LONG v) { log(std::to_string(id) + " ChangeValue " + std::to_string(v)); }
    void OnChangeStringValue(UINT id, BSTR* text)
    {
        log(std::to_string(id) + " ChangeStringValue " + win32::ansiFromBstr(text ? *text : nullptr));
    }
    void OnClick(UINT id) { log(std::to_string(id) + " Click"); }
    void OnChangeEnumIndex(UINT id, LONG v) { log(std::to_string(id) + " ChangeEnumIndex " + std::to_string(v)); }
    void OnChangeStringText(UINT id, LPCSTR text) { log(std::to_string(id) + " ChangeStringValue " + text); }
    void OnCaptionChange(UINT id, LPCSTR text) { log(std::to_string(id) + " CaptionChange " + text); }
    void OnValueChange(UINT id, short v) { log(std::to_string(id) + " ValueChange " + std::to_string(v)); }
    void OnTabChange(UINT id, LONG v) { log(std::to_string(id) + " TabChange " + std::to_string(v)); }
    void OnChannelChange(UINT id, LONG v) { log(std::to_string(id) + " ChannelChange " + std::to_string(v)); }

    LRESULT OnLine(WPARAM, LPARAM lParam)
    {
        auto* job = reinterpret_cast<std::pair<std::string, std::string>*>(lParam);
        job->second = answer(job->first);
        return 0;
    }

    std::string answer(const std::string& line);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()
};

BEGIN_MESSAGE_MAP(CHostWnd, CWnd)
    ON_MESSAGE(kLine, OnLine)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CHostWnd, CWnd)
    ON_EVENT_RANGE(CHostWnd, 9000, 9005, 1, OnCloseControl, VTS_NONE)
    ON_EVENT_RANGE(CHostWnd, 9000, 9005, 2, OnCloseAndLink, VTS_BSTR VTS_I4)
    ON_EVENT_RANGE(CHostWnd, 100, 199, 1, OnChangeValue, VTS_I4)
    ON_EVENT_RANGE(CHostWnd, 100, 199, 2, OnChangeStringValue, VTS_PBSTR)
    ON_EVENT_RANGE(CHostWnd, 100, 199, DISPID_CLICK, OnClick, VTS_NONE)
    ON_EVENT_RANGE(CHostWnd, 200, 299, 1, OnChangeEnumIndex, VTS_I4)
    ON_EVENT_RANGE(CHostWnd, 200, 299, 2, OnChangeStringText, VTS_BSTR)
    ON_EVENT_RANGE(CHostWnd, 200, 299, 3, OnCaptionChange, VTS_BSTR)
    ON_EVENT_RANGE(CHostWnd, 300, 309, 1, OnValueChange, VTS_I2)
    ON_EVENT_RANGE(CHostWnd, 300, 309, 2, OnTabChange, VTS_I4)
    ON_EVENT_RANGE(CHostWnd, 310, 319, 1, OnChannelChange, VTS_I4)
END_EVENTSINK_MAP()

CHostWnd* host = nullptr;

VARTYPE typeOf(const std::string& t)
{
    if (t == "i2") return VT_I2;
    if (t == "i4") return VT_I4;
    if (t == "bool") return VT_BOOL;
    if (t == "r8") return VT_R8;
    if (t == "bstr") return VT_BSTR;
    return VT_EMPTY;
}

std::string hex(const void* p)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
    return buf;
}

std::string failure(COleDispatchException* e)
{
    char buf[600];
    std::snprintf(buf, sizeof buf, "error 0x%08X %s", static_cast<unsigned>(e->m_scError),
                  static_cast<LPCSTR>(e->m_strDescription));
    e->Delete();
    return buf;
}

// One argument of a late-bound call, kept for the call's duration.
struct Value {
    VARTYPE vt = VT_EMPTY;
    LONG i = 0;
    double r = 0;
    std::string s;
};

bool parseValue(VARTYPE vt, const std::string& text, Value& v)
{
    v.vt = vt;
    try {
        if (vt == VT_BSTR) v.s = text;
        else if (vt == VT_R8) v.r = std::stod(text);
        else if (vt == VT_BOOL) v.i = (text == "1" || text == "true") ? TRUE : FALSE;
        else if (vt != VT_EMPTY) v.i = static_cast<LONG>(std::stol(text, nullptr, 0));
        else return false;
    } catch (...) {
        return false;
    }
    return true;
}

// InvokeHelper with up to four arguments of any of the types.
void invoke(COleControlSite* s, DISPID id, WORD flags, VARTYPE ret, void* pv, const std::vector<Value>& a)
{
    std::string vts;
    for (const Value& v : a) vts += static_cast<char>(v.vt);
    auto B = reinterpret_cast<const BYTE*>(vts.c_str());
    // Each argument as the varargs take it for its type.
    struct Slot {
        LONG i;
        double r;
        LPCSTR s;
    };
    std::vector<Slot> x;
    for (const Value& v : a) x.push_back({v.i, v.r, v.s.c_str()});
    auto call = [&](auto... args) {
        COleDispatchDriver d(s->m_pDispatch, FALSE);
        d.InvokeHelper(id, flags, ret, pv, B, args...);
    };
    auto arg = [&](size_t k, auto next) {
        const Value& v = a[k];
        if (v.vt == VT_R8) return next(x[k].r);
        if (v.vt == VT_BSTR) return next(x[k].s);
        return next(x[k].i);
    };
    switch (a.size()) {
    case 0: call(); break;
    case 1: arg(0, [&](auto p0) { call(p0); }); break;
    case 2: arg(0, [&](auto p0) { arg(1, [&](auto p1) { call(p0, p1); }); }); break;
    case 3: arg(0, [&](auto p0) { arg(1, [&](auto p1) { arg(2, [&](auto p2) { call(p0, p1, p2); }); }); }); break;
    default:
        arg(0, [&](auto p0) {
            arg(1, [&](auto p1) { arg(2, [&](auto p2) { arg(3, [&](auto p3) { call(p0, p1, p2, p3); }); }); });
        });
    }
}

std::string show(VARTYPE vt, LONG i, double r, const CString& s)
{
    if (vt == VT_BSTR) return static_cast<LPCSTR>(s);
    if (vt == VT_R8) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.17g", r);
        return buf;
    }
    return std::to_string(i);
}

std::string CHostWnd::answer(const std::string& line)
{
    std::istringstream in(line);
    std::string ax, cmd;
    in >> ax >> cmd;
    if (cmd == "create") {
        UINT id;
        std::string cls;
        RECT r;
        if (!(in >> id >> cls >> r.left >> r.top >> r.right >> r.bottom)) return "error bad arguments";
        if (controls.count(id)) return "error id in use";
        auto* w = new CWnd;
        if (!w->CreateControl(cls.c_str(), cls.c_str(), WS_CHILD | WS_VISIBLE | WS_TABSTOP, r, this, id)) {
            delete w;
            return "error cannot create " + cls;
        }
        controls[id] = w;
        return "ok " + hex(w->m_hWnd);
    }
    if (cmd == "dialog") {
        UINT id, tmpl;
        if (!(in >> id >> tmpl)) return "error bad arguments";
        HWND d = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(tmpl), m_hWnd, nullptr, 0);
        if (!d) return "error refused";
        SetWindowLongPtrA(d, GWLP_ID, static_cast<LONG_PTR>(id));
        return "ok " + hex(d);
    }
    if (cmd == "destroy") {
        UINT id;
        in >> id;
        auto it = controls.find(id);
        if (it == controls.end()) return "error no such control";
        it->second->DestroyWindow();
        delete it->second;
        controls.erase(it);
        return "ok";
    }
    if (cmd == "usermode") {
        int on = 1;
        in >> on;
        win32::activex::setAmbientUserMode(on ? TRUE : FALSE);
        return "ok";
    }
    if (cmd == "events") {
        std::string out;
        for (const std::string& e : events) out += e + "\n";
        return out + "end";
    }
    if (cmd == "clear") {
        events.clear();
        return "ok";
    }
    if (cmd == "focus") return "ok " + hex(::GetFocus());
    if (cmd == "hostkeys") return "ok " + std::to_string(hostKeys);

    if (cmd != "put" && cmd != "get" && cmd != "call" && cmd != "font") return "error unknown ax command";
    std::string who;
    in >> who;
    COleControlSite* s = nullptr;
    if (who.rfind("h:", 0) == 0) {
        s = win32::activex::siteOfWindow(reinterpret_cast<HWND>(
            static_cast<std::uintptr_t>(std::strtoull(who.c_str() + 2, nullptr, 16))));
    } else {
        auto it = controls.find(static_cast<UINT>(std::strtoul(who.c_str(), nullptr, 10)));
        if (it != controls.end()) s = it->second->m_pCtrlSite;
    }
    if (!s || !s->m_pDispatch) return "error no such control";
    try {
        if (cmd == "put" || cmd == "get") {
            std::string name, type;
            if (!(in >> name >> type)) return "error bad arguments";
            VARTYPE vt = typeOf(type);
            if (vt == VT_EMPTY) return "error bad type";
            DISPID id = s->GetDispID(name.c_str());
            LONG i = 0;
            double r = 0;
            CString text;
            if (cmd == "get") {
                if (id != DISPID_UNKNOWN) {
                    void* pv = vt == VT_BSTR ? static_cast<void*>(&text) : vt == VT_R8 ? static_cast<void*>(&r)
                                                                                       : static_cast<void*>(&i);
                    if (vt == VT_I2) {
                        short sh = 0;
                        s->GetProperty(id, vt, &sh);
                        i = sh;
                    } else {
                        s->GetProperty(id, vt, pv);
                    }
                }
                return "ok " + show(vt, i, r, text);
            }
            std::string rest;
            std::getline(in, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            Value v;
            if (!parseValue(vt, rest, v)) return "error bad value";
            if (id == DISPID_UNKNOWN) return "skipped";
            COleDispatchDriver d(s->m_pDispatch, FALSE);
            if (vt == VT_BSTR) d.SetProperty(id, vt, v.s.c_str());
            else if (vt == VT_R8) d.SetProperty(id, vt, v.r);
            else d.SetProperty(id, vt, v.i);
            return "ok";
        }
        if (cmd == "call") {
            std::string member, ret;
            if (!(in >> member >> ret)) return "error bad arguments";
            DISPID id = member[0] == '#' ? static_cast<DISPID>(std::stol(member.substr(1))) : s->GetDispID(member.c_str());
            if (id == DISPID_UNKNOWN) return "skipped";
            std::vector<Value> args;
            std::string a;
            while (in >> a) {
                size_t colon = a.find(':');
                Value v;
                if (colon == std::string::npos || !parseValue(typeOf(a.substr(0, colon)), a.substr(colon + 1), v))
                    return "error bad argument " + a;
                args.push_back(v);
            }
            if (args.size() > 4) return "error too many arguments";
            VARTYPE vt = ret == "none" ? static_cast<VARTYPE>(VT_EMPTY) : typeOf(ret);
            LONG i = 0;
            double r = 0;
            CString text;
            void* pv = vt == VT_BSTR ? static_cast<void*>(&text) : vt == VT_R8 ? static_cast<void*>(&r) : static_cast<void*>(&i);
            invoke(s, id, DISPATCH_METHOD, vt, vt == VT_EMPTY ? nullptr : pv, args);
            return vt == VT_EMPTY ? "ok" : "ok " + show(vt, i, r, text);
        }
        if (cmd == "font") {
            std::string face;
            in >> face;
            IDispatch* f = nullptr;
            s->GetProperty(DISPID_FONT, VT_DISPATCH, &f);
            if (!f) return "error no font";
            COleDispatchDriver font(f);
            font.SetProperty(0, VT_BSTR, face.c_str());
            COleDispatchDriver d(s->m_pDispatch, FALSE);
            d.SetProperty(DISPID_FONT, VT_DISPATCH, font.m_lpDispatch);
            return "ok";
        }
    } catch (COleDispatchException* e) {
        return failure(e);
    } catch (COleException* e) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "error 0x%08X", static_cast<unsigned>(e->m_sc));
        e->Delete();
        return buf;
    }
    return "error unknown ax command";
}

bool onLine(const std::string& line, std::string& answer)
{
    if (line.rfind("ax ", 0) != 0 || !host) return false;
    std::pair<std::string, std::string> job{line, ""};
    ::SendMessageA(host->m_hWnd, kLine, 0, reinterpret_cast<LPARAM>(&job));
    answer = job.second;
    return true;
}

class CAxHostApp : public CWinApp {
public:
    BOOL InitInstance() override
    {
        if (FAILED(OleInitialize(nullptr))) return FALSE;
        AfxEnableControlContainer();
        host = new CHostWnd;
        if (!host->CreateEx(0, nullptr, "axhost", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 640, 480, nullptr,
                            nullptr))
            return FALSE;
        m_pMainWnd = host;
        win32::display::setTestCommandHandler(&onLine);
        std::printf("ready\n");
        std::fflush(stdout);
        return TRUE;
    }
};

CAxHostApp theApp;

}  // namespace
