// A user-interface process in the small, for the system test: it reaches the
// instrument only through the client library's classes. Commands come one a line
// on stdin and answer one line each; changes and errors print as they arrive:
//   connect                -> connected IS_CONNECTED link UP session N
//   get ID                 -> get ID RESULT VALUE
//   set ID VALUE           -> set ID VALUE RESULT
//   setp NAME INDEX VALUE  -> setp NAME INDEX VALUE RESULT (a long or enumerator through CreateParam)
//   text NAME TEXT...      -> text NAME RESULT            (a string, the rest of the line, through CreateParam)
//   watch ID               -> watch ID RESULT_A RESULT_B  (two parameter objects, a then b)
//   errors                 -> errors RESULT              (an error target)
//   remote HOST ID         -> remote HOST connected IS_CONNECTED link UP get RESULT VALUE
//   model                  -> model ID small SMALL_SERIES (the feature object's model)
//   long ID                -> long ID RESULT              (a cached CParamLong with a change target)
//   longget                -> longget RESULT VALUE TEXT   (its GetValue and value text)
//   longdrop               -> longdrop RESULT VALUE       (disconnected: GetValue still from the cache)
//   enumset ID TEXT        -> enumset ID TEXT RESULT      (a CParamEnumList's SetValue of the text)
//   double ID              -> double ID RESULT            (a cached CParamDouble with a change target)
//   readout DIGITS         -> readout RESULT TEXT         (its readout, units up to 20 characters)
//   waitlink SECONDS       -> waitlink RESULT took MS at MS (WaitForEmbeddedConnection on the local host)
//   linkat                 -> linkat MS                   (the first moment a 50 ms poll saw the link up)
//   create NAME FLAGS      -> create NAME CLASS ID bound CONNECTED get RESULT VALUE cached RESULT VALUE
//                             (CreateParam by name; cached: its GetValue once disconnected)
//   mpktop ID              -> mpktop ID RESULT            (SetMPKTop on the id's scalar, read and write)
//   knob                   -> knob NAME TYPE              (a CMPKParam's ConnectTop)
//   knobset TEXT           -> knobset TEXT RESULT         (its SetValue of the text, element 5)
//   pick                   -> pick RESULT at X Y box L T R B rate N dir N assign N index N knobs S1 G1 S2 G2 points X,Y...
//                             (GetObjectEx at channel 1's marker, once the display published it)
//   setobj X Y             -> setobj X Y                  (SetObject)
//   release                -> release                     (ReleaseObject)
//   end                    -> done
//   notify NAME FIELDS ID value VALUE
//   error CODE TYPE ID text TEXT
//   changed NAME FIELDS ID same|other   (a change target's call; same: the object it watches)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <iostream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include "com/objbase.h"
#include "kernel/thread.h"
#include "kernel/time.h"
#include "kernel/wait.h"
#include "entry_points.h"
#include "mpk_param.h"
#include "param_base.h"
#include "typed_params.h"
#include "scope_server.h"
#include "server_list.h"
#include "ulvastra.h"
#include "user/message.h"

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

std::string hex(long v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%x", static_cast<unsigned>(v));
    return b;
}

class Watcher : public CParamBase {
public:
    explicit Watcher(const char* name) : name_(name) {}
    void Notify(long fields, long id, long, CComPtr<IChgNotifyData> data) override
    {
        std::string value = "none";
        if (data) {
            VARIANT v;
            VariantInit(&v);
            if (SUCCEEDED(data->get_CurrentValue(&v)) && v.vt == VT_I4) value = std::to_string(v.lVal);
            VariantClear(&v);
        }
        say("notify " + name_ + " " + hex(fields) + " " + hex(id) + " value " + value);
    }

private:
    std::string name_;
};

class Target : public CErrorTarget {
public:
    void Error(long code, long type, long id, long, const CString&, long, const CString& text) override
    {
        std::string flat = static_cast<LPCSTR>(text);
        for (char& c : flat)
            if (c == '\r' || c == '\n') c = ' ';
        say("error " + std::to_string(code) + " " + std::to_string(type) + " " + hex(id) + " text " + flat);
    }
};

class Changes : public CParamUpdateTarget {
public:
    Changes(const char* name, CParamBase* watched) : name_(name), watched_(watched) {}
    void ParamChanged(long fields, long id, long, CComPtr<IChgNotifyData>, CParamBase* param) override
    {
        say("changed " + name_ + " " + hex(fields) + " " + hex(id) + (param == watched_ ? " same" : " other"));
    }

private:
    std::string name_;
    CParamBase* watched_;
};

// Lines of stdin, read on a thread of their own so that the main thread can run
// its messages (the server's events are calls into it) while it waits for one.
class Input {
public:
    explicit Input(DWORD thread) : thread_(thread)
    {
        std::thread([this] {
            std::string line;
            bool more = true;
            while (more) {
                more = static_cast<bool>(std::getline(std::cin, line));
                {
                    std::lock_guard<std::mutex> hold(lock_);
                    if (more)
                        lines_.push_back(line);
                    else
                        ended_ = true;
                }
                PostThreadMessageA(thread_, WM_NULL, 0, 0);
            }
        }).detach();
    }
    // Runs the thread's messages until a line came; false when stdin ended.
    bool next(std::string& line)
    {
        for (;;) {
            {
                std::lock_guard<std::mutex> hold(lock_);
                if (!lines_.empty()) {
                    line = lines_.front();
                    lines_.pop_front();
                    return true;
                }
                if (ended_) return false;
            }
            pump(1000);
        }
    }
    static void pump(DWORD ms)
    {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, ms, QS_ALLINPUT);
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

private:
    DWORD thread_;
    std::mutex lock_;
    std::deque<std::string> lines_;
    bool ended_ = false;
};

long number(const std::string& text) { return static_cast<long>(std::strtoll(text.c_str(), nullptr, 0)); }

// Milliseconds of the system's monotonic clock, comparable between processes.
long long nowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string className(CParamBase* p)
{
    if (dynamic_cast<CParamLongLong*>(p)) return "CParamLongLong";
    if (dynamic_cast<CParamLong*>(p)) return "CParamLong";
    if (dynamic_cast<CParamShort*>(p)) return "CParamShort";
    if (dynamic_cast<CParamDouble*>(p)) return "CParamDouble";
    if (dynamic_cast<CParamFloat*>(p)) return "CParamFloat";
    return p ? "other" : "null";
}

constexpr long kWfmPosX = 0x015A4050, kWfmPosY = 0x015A8050;   // dsyMgr_dmiWfmPosX/Y, short[12]

}  // namespace

int main()
{
    if (FAILED(CoInitialize(nullptr))) return 1;
    ScopeServerInit();
    static Input& input = *new Input(GetCurrentThreadId());   // its thread may outlive main
    CScopeServer* server = GetScopeServer(CString(""));
    static Watcher a("a"), b("b");
    static Target target;
    static CParamLong cachedLong;
    static CParamDouble cachedDouble;
    static CParamEnumList enumList;
    static CMPKParam knob;
    static Changes longChanges("long", &cachedLong), doubleChanges("double", &cachedDouble);
    std::string line;
    while (input.next(line)) {
        std::istringstream words(line);
        std::string command, arg1, arg2;
        words >> command >> arg1 >> arg2;
        if (command == "connect") {
            server->Initialize();
            const DWORD start = GetTickCount();
            while (!server->IsEmbeddedConnected() && GetTickCount() - start < 60000) {
                Input::pump(200);
                server->Initialize();
            }
            say("connected " + std::to_string(server->IsConnected()) + " link " +
                std::to_string(server->IsEmbeddedConnected()) + " session " + std::to_string(server->GetSessionID()));
        } else if (command == "get") {
            long v = 0;
            const int r = server->GetValue(number(arg1), v, -1, 0);
            say("get " + arg1 + " " + std::to_string(r) + " " + std::to_string(v));
        } else if (command == "set") {
            const int r = server->SetValue(number(arg1), 21, number(arg2), -1, 0);
            say("set " + arg1 + " " + arg2 + " " + std::to_string(r));
        } else if (command == "setp") {
            std::string value;
            words >> value;
            CParamBase* p = CreateParam(CString(arg1.c_str()), CString(""), 3);
            const int r = p ? p->SetValue(number(value), number(arg2)) : -1;
            if (p) {
                p->Disconnect();
                delete p;
            }
            say("setp " + arg1 + " " + arg2 + " " + value + " " + std::to_string(r));
        } else if (command == "text") {
            std::string rest;
            std::getline(words, rest);
            if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
            const std::string value = arg2.empty() ? "" : arg2 + (rest.empty() ? "" : " " + rest);
            CParamBase* p = CreateParam(CString(arg1.c_str()), CString(""), 3);
            const int r = p ? p->SetValue(CString(value.c_str()), -1) : -1;
            if (p) {
                p->Disconnect();
                delete p;
            }
            say("text " + arg1 + " " + std::to_string(r));
        } else if (command == "watch") {
            const int ra = a.Connect(number(arg1), CString(""), 1, 3);
            const int rb = b.Connect(number(arg1), CString(""), 1, 3);
            say("watch " + arg1 + " " + std::to_string(ra) + " " + std::to_string(rb));
        } else if (command == "errors") {
            say("errors " + std::to_string(server->AddErrorNotify(&target)));
        } else if (command == "remote") {
            CScopeServer* other = GetScopeServer(CString(arg1.c_str()));
            long v = 0;
            const int r = other->GetValue(number(arg2), v, -1, 0);
            say("remote " + arg1 + " connected " + std::to_string(other->IsConnected()) + " link " +
                std::to_string(other->IsEmbeddedConnected()) + " get " + std::to_string(r) + " " + std::to_string(v));
        } else if (command == "model") {
            CUIFeatures features;
            const BOOL ok = features.InitializeFromISDB(CString(""));
            say("model " + std::to_string(ok) + " " + static_cast<LPCSTR>(features.GetModelID()) + " small " +
                std::to_string(features.IsQrs5model()));
        } else if (command == "long") {
            const int r = cachedLong.Connect(number(arg1), CString(""), 1, 3);
            cachedLong.AddUpdateTarget(&longChanges);
            say("long " + arg1 + " " + std::to_string(r));
        } else if (command == "longget") {
            long v = 0;
            CString text;
            const int r = cachedLong.GetValue(v, -1);
            cachedLong.GetValue(text, -1);
            say("longget " + std::to_string(r) + " " + std::to_string(v) + " " + static_cast<LPCSTR>(text));
        } else if (command == "longdrop") {
            cachedLong.RemoveUpdateTarget(nullptr);
            cachedLong.Disconnect();
            long v = 0;
            const int r = cachedLong.GetValue(v, -1);
            say("longdrop " + std::to_string(r) + " " + std::to_string(v));
        } else if (command == "enumset") {
            int r = enumList.Connect(number(arg1), CString(""), 1, 3);
            if (r == 0) r = enumList.SetValue(CString(arg2.c_str()), -1);
            say("enumset " + arg1 + " " + arg2 + " " + std::to_string(r));
        } else if (command == "double") {
            const int r = cachedDouble.Connect(number(arg1), CString(""), 1, 3);
            cachedDouble.AddUpdateTarget(&doubleChanges);
            say("double " + arg1 + " " + std::to_string(r));
        } else if (command == "readout") {
            CString text;
            const int r = cachedDouble.GetReadoutString(text, -1, number(arg1), 20);
            say("readout " + std::to_string(r) + " " + static_cast<LPCSTR>(text));
        } else if (command == "waitlink") {
            const long long start = nowMs();
            const long r = WaitForEmbeddedConnection(CString(""), number(arg1));
            const long long end = nowMs();
            say("waitlink " + std::to_string(r) + " took " + std::to_string(end - start) + " at " + std::to_string(end));
        } else if (command == "linkat") {
            server->Initialize();
            while (!server->IsEmbeddedConnected()) {
                Input::pump(50);
                server->Initialize();
            }
            say("linkat " + std::to_string(nowMs()));
        } else if (command == "create") {
            CParamBase* p = CreateParam(CString(arg1.c_str()), CString(""), number(arg2));
            std::string line = "create " + arg1 + " " + className(p);
            if (p) {
                long v = 0;
                const int r = p->GetValue(v, -1);
                line += " " + hex(p->GetID()) + " bound " + std::to_string(p->IsConnected()) + " get " +
                        std::to_string(r) + " " + std::to_string(v);
                p->Disconnect();
                long cached = 0;
                const int rc = p->GetValue(cached, -1);
                line += " cached " + std::to_string(rc) + " " + std::to_string(cached);
                delete p;
            }
            say(line);
        } else if (command == "mpktop") {
            const long id = number(arg1);
            say("mpktop " + arg1 + " " + std::to_string(SetMPKTop(id, -1, id, -1, CString(""))));
        } else if (command == "knob") {
            knob.ConnectTop(CString(""));
            say("knob " + std::string(static_cast<LPCSTR>(knob.GetName())) + " " + std::to_string(knob.GetType(-1)));
        } else if (command == "knobset") {
            say("knobset " + arg1 + " " + std::to_string(knob.SetValue(CString(arg1.c_str()), 5)));
        } else if (command == "pick") {
            short x = 0, y = 0;
            const DWORD start = GetTickCount();
            while (GetTickCount() - start < 60000) {
                server->GetValue(kWfmPosX, x, 0, 0);
                server->GetValue(kWfmPosY, y, 0, 0);
                if (y != 0) break;
                Input::pump(200);
            }
            CArray<CPoint, CPoint> outline;
            CRect box;
            long rate = 0, dir = 0, s1 = 0, g1 = 0, s2 = 0, g2 = 0, index = 0;
            int assign = 0;
            const int r = GetObjectEx(CPoint(x, y), outline, box, rate, dir, assign, s1, g1, s2, g2, index);
            std::string line = "pick " + std::to_string(r) + " at " + std::to_string(x) + " " + std::to_string(y) +
                               " box " + std::to_string(box.left) + " " + std::to_string(box.top) + " " +
                               std::to_string(box.right) + " " + std::to_string(box.bottom) + " rate " +
                               std::to_string(rate) + " dir " + std::to_string(dir) + " assign " +
                               std::to_string(assign) + " index " + std::to_string(index) + " knobs " + hex(s1) + " " +
                               hex(g1) + " " + hex(s2) + " " + hex(g2) + " points";
            for (int i = 0; i < outline.GetSize(); ++i)
                line += " " + std::to_string(outline[i].x) + "," + std::to_string(outline[i].y);
            say(line);
        } else if (command == "setobj") {
            SetObject(CPoint(number(arg1), number(arg2)));
            say("setobj " + arg1 + " " + arg2);
        } else if (command == "release") {
            ReleaseObject();
            say("release");
        } else if (command == "end") {
            break;
        }
    }
    a.Disconnect();
    b.Disconnect();
    cachedLong.RemoveUpdateTarget(nullptr);
    cachedDouble.RemoveUpdateTarget(nullptr);
    cachedLong.Disconnect();
    cachedDouble.Disconnect();
    enumList.Disconnect();
    knob.Disconnect();
    server->RemoveErrorNotify(nullptr);
    ScopeServerClose();
    say("done");
    CoUninitialize();
    return 0;
}
