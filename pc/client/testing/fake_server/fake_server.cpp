// The fake instrument server: the table, the object of the class, its class
// object and registration.
#include "fake_server.h"

// First: the server's interface is declared before the platform's GDI renames GetObject.
#include "ostrivel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <memory>
#include <sstream>

#include "client_dictionary.h"
#include "heskavel.h"
#include "com/connection.h"
#include "kernel/module.h"
#include "notify_sink.h"
#include "registry/registry.h"
#include "user/message.h"
#include "user/window.h"

namespace fakeisdb {
namespace {

// Plays the instrument server inside the client's process, answering IISDBParams calls from a
// table of elements, knobs, offered lists and planned failures. A call normally passes enter(),
// which rereads the settings file, writes the journal, runs a hook and lets the state and the
// failures answer before an element is touched. A successful write stores the value and posts a
// Change to a hidden window, whose procedure later hands it to the connected sinks. Tests steer
// this through Table or a text file, and both end in one TableState shared by all servers.
constexpr UINT kDeliver = WM_APP + 0x1D;

// One stored value with its attributes. The type in value.vt is set when the element is created,
// and later writes are converted to it. There is no destructor, so whoever erases an element must
// call VariantClear first or a string value leaks.
struct Element {
    VARIANT value{};
    std::string units;
    // Switches clamping on. While it is false, min and max do not restrict writes, though the
    // limit queries still report them, and res still sets the increment step.
    bool limited = false;
    double min = 0, max = 0, res = 1;
    // The order matters: a position in this vector is the list index that clients read and set.
    std::vector<Offered> offered;
};

// A change as it happened: its record carries the value of that moment.
struct Change {
    long id;
    long index;
    long fields;
    VARIANT value{};
    bool record = true;   // false: delivered without a change record
    // Owns the copied value. Copying a Change would make two objects free the same string, so it
    // travels by pointer or const reference.
    ~Change() { VariantClear(&value); }
};

struct Failure {
    HRESULT hr;
    // A positive count is the number of calls still to fail. A negative one never runs out. Zero
    // is not stored, as failOn treats it as removal.
    int count;
};

// The type sits in five bits above the lowest two of the id. For example, 0x58 shifted right by 2
// is 22, and 0x72 gives 28, the type treated as a list.
long typeOf(long id) { return (id >> 2) & 0x1F; }

// Cuts the value to 32 bits first, so -1 prints as 0xffffffff even where long has 64 bits.
std::string hex(long v)
{
    char b[24];
    std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(v)));
    return b;
}

// Journal form of a value: the VARIANT type number, then its text. A VT_I4 of 5 gives "vt3 5". A
// value that cannot become text shows its type alone.
std::string show(const VARIANT& v)
{
    VARIANT t;
    VariantInit(&t);
    std::string s = "vt" + std::to_string(v.vt);
    if (SUCCEEDED(VariantChangeType(&t, &v, 0, VT_BSTR))) s += " " + win32::ansiFromBstr(t.bstrVal);
    VariantClear(&t);
    return s;
}

class Server;

struct TableState {
    State state = State::Up;
    std::map<std::pair<long, long>, Element> elements;
    // Entries are read by position without a size check, so whoever stores a vector must give it
    // exactly these four numbers.
    std::map<int, std::vector<long>> knobs;   // set id, set index, get id, get index
    // Keyed by the exact method name given to enter(). The plain and the Sync form of a call are
    // separate keys, so failing one does not fail the other.
    std::map<std::string, Failure> failures;
    std::map<std::string, std::function<void()>> during;
    // Calls that name one of these ids end in E_INVALIDARG, and no changes are posted for them.
    std::set<long> absent;
    bool hasObject = false;
    ScreenObject object;
    std::vector<std::string> journal;
    std::string path;
    std::string content;
    std::vector<Server*> servers;
    HWND window = nullptr;
    bool fileChecked = false;
};

// Never destroyed: servers may be released by other modules' exits after this one's statics went.
TableState& st()
{
    static TableState* s = new TableState;
    return *s;
}

// Accepts a number as well as a name: "0x58" and "88" both give 88, because base 0 lets strtol
// read the prefix. Text that is not a number to its last character goes to the dictionary. Callers
// take 0 as unknown.
long idOf(const std::string& name)
{
    char* end = nullptr;
    long id = std::strtol(name.c_str(), &end, 0);
    if (end && *end == 0 && !name.empty()) return id;
    return brv::clientDictionary().GetID(name);
}

// Scalars use -1 for their one element; an array's negative index is element 0.
long slotIndex(long id, long index)
{
    // With a count of 4, index -1 becomes 0 and index 2 stays 2. For a scalar the index passed in
    // is ignored. There is no upper bound check.
    const int count = brv::clientDictionary().GetIndexCount(id);
    if (count <= 0) return -1;
    return index < 0 ? 0 : index;
}

// Finds an element or creates it with a zero value, so a first read succeeds without any setup.
// The reference survives the adding of other elements, since std::map does not move its nodes. It
// does not survive a reread of the file, so take it only after enter() or refresh() has run.
Element& element(long id, long index)
{
    auto key = std::make_pair(id, slotIndex(id, index));
    auto it = st().elements.find(key);
    if (it != st().elements.end()) return it->second;
    Element& e = st().elements[key];
    VariantInit(&e.value);
    // The type in the id decides the VARIANT type for the element's whole life. Write conversions,
    // limits and increments all read it back from value.vt.
    switch (typeOf(id)) {
    case 20: e.value.vt = VT_I2; e.value.iVal = 0; break;
    case 23: case 30: e.value.vt = VT_R4; e.value.fltVal = 0; break;
    case 22: case 24: case 31: e.value.vt = VT_R8; e.value.dblVal = 0; break;
    case 26: e.value.vt = VT_BSTR; e.value.bstrVal = win32::bstrFromAnsi(""); break;
    default: e.value.vt = VT_I4; e.value.lVal = 0; break;
    }
    return e;
}

// Keeps each line in memory and, when a settings file is in use, appends it to a file beside it.
// The stream is opened and closed for each line, so another process can read the journal while the
// client runs.
void journalLine(const std::string& line)
{
    st().journal.push_back(line);
    if (st().path.empty()) return;
    std::ofstream out(st().path + ".journal", std::ios::app);
    out << line << "\n";
}

// A failure the table asks for, counted down.
HRESULT failure(const std::string& method)
{
    auto it = st().failures.find(method);
    if (it == st().failures.end()) return S_OK;
    HRESULT hr = it->second.hr;
    // The count drops with each failing call. With a count of 2 the first and second calls fail,
    // the entry is erased on the second, and the third succeeds. The code was copied to hr
    // beforehand because erasing ends the entry.
    if (it->second.count > 0 && --it->second.count == 0) st().failures.erase(it);
    return hr;
}

bool parseLine(const std::string& line, std::string& why);

// Replaces the table by the file's content when that has changed. Values set through Table before
// the change are lost, while the hooks, the screen object and the journal stay.
void readFile()
{
    TableState& s = st();
    if (s.path.empty()) return;
    // Compared by content: two writes within one tick of the file clock look the same by time.
    std::ifstream in(s.path);
    // A file that cannot be opened, perhaps because it is just being replaced, leaves the current
    // table in force.
    if (!in) return;
    std::stringstream text;
    text << in.rdbuf();
    // The flag forces a parse on the first read after load() or reset(), even if the text equals
    // what was read before.
    if (s.fileChecked && text.str() == s.content) return;
    s.fileChecked = true;
    s.content = text.str();
    // Clearing the map alone would not free strings held in the VARIANTs.
    for (auto& [k, e] : s.elements) VariantClear(&e.value);
    s.elements.clear();
    s.knobs.clear();
    s.failures.clear();
    s.absent.clear();
    // A file without a state line means up, whatever state was in force before.
    s.state = State::Up;
    std::istringstream lines(s.content);
    std::string line, why;
    int n = 0;
    while (std::getline(lines, line)) {
        ++n;
        // A bad line is reported and skipped, and the lines after it still take effect.
        if (!parseLine(line, why)) std::fprintf(stderr, "fake server: %s line %d: %s\n", s.path.c_str(), n, why.c_str());
    }
}

// Called at every entry: the setting's file, read again when it changed.
void refresh()
{
    TableState& s = st();
    if (s.path.empty()) {
        // The environment is asked only while no path is set, so a path given to load() wins until
        // reset() clears it.
        const char* env = std::getenv("MVL_FAKE_SERVER");
        if (!env || !*env) return;
        s.path = env;
    }
    readFile();
}

LRESULT CALLBACK deliverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp);

// Gives the window that receives posted changes, making it on first use or again after it was
// destroyed. Messages are handled on the thread that created it, so that thread must pump messages
// for notifications to arrive.
HWND deliveryWindow()
{
    TableState& s = st();
    if (s.window && IsWindow(s.window)) return s.window;
    // The window class is registered once, because it outlives a destroyed window and a second
    // registration under the same name would fail.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA c{};
        c.lpfnWndProc = deliverProc;
        c.lpszClassName = "MvlFakeIsdbDelivery";
        RegisterClassA(&c);
        registered = true;
    }
    s.window = CreateWindowExA(0, "MvlFakeIsdbDelivery", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    return s.window;
}

// Queues a change instead of calling the sinks directly, so a setter returns before its
// notification arrives. Since the value is copied now, writing 1 and then 2 delivers one record
// with 1 and another with 2.
void post(long id, long index, long fields, bool record = true)
{
    if (st().absent.count(id)) return;
    HWND w = deliveryWindow();
    if (!w) return;
    auto* c = new Change{id, index, fields};
    c->record = record;
    VariantInit(&c->value);
    // Ids 1 and 2 are the knobs, which have an assignment but no value of their own here, so their
    // record stays empty.
    if (id > 2) VariantCopy(&c->value, &element(id, index).value);
    // Once posted, the Change belongs to deliverProc. If posting fails nobody will receive it, so
    // it is freed here.
    if (!PostMessageA(w, kDeliver, 0, reinterpret_cast<LPARAM>(c))) delete c;
}

// Win32 error 1722, which is 0x6BA, wrapped as an HRESULT with facility 7. It is what COM reports
// when a remote server has gone.
HRESULT unavailable() { return static_cast<HRESULT>(0x800706BA); }   // RPC_S_SERVER_UNAVAILABLE

// The database, the connection point container and its one connection point are the same object
// with one reference count. A reference to any of these interfaces therefore keeps the whole
// server alive.
class Server final : public IISDBParams, public IConnectionPointContainer, public IConnectionPoint {
public:
    // Enters the object in the shared list that deliverProc walks. The destructor must take it out
    // again, or later changes would reach freed memory.
    Server() { st().servers.push_back(this); }
    ~Server()
    {
        auto& v = st().servers;
        v.erase(std::remove(v.begin(), v.end(), this), v.end());
        // Sinks that never called Unadvise still hold the reference taken in Advise, and it is
        // given back here.
        for (auto& [c, s] : sinks_) s->Release();
    }

    // Builds one change record and passes it to every connected sink. Which ids were registered
    // through AddISDBParamNotification makes no difference here, so filtering is up to the
    // receiver.
    void deliver(const Change& c)
    {
        CLocalChgNotifyData* data = CLocalChgNotifyData::Create();
        if (!data) return;
        data->put_ID(static_cast<ISDBPARAM_TYPE>(c.id));
        data->put_Index(c.index);
        data->put_ChgdAttrFlags(c.fields);
        data->put_CurrentValue(c.value);
        std::vector<IISDBParamsChangeEvent*> targets;
        // The targets are collected before the first callback, since a sink may call Advise or
        // Unadvise from inside it and alter sinks_. QueryInterface gives each target a reference
        // of its own, so it also outlives an Unadvise.
        for (auto& [cookie, s] : sinks_) {
            IISDBParamsChangeEvent* e = nullptr;
            if (SUCCEEDED(s->QueryInterface(IID_IISDBParamsChangeEvent, reinterpret_cast<void**>(&e)))) targets.push_back(e);
        }
        BSTR host = win32::bstrFromAnsi("");
        for (IISDBParamsChangeEvent* e : targets) {
            // Without a record the sink still gets the id, the index and the field flags, but has
            // to fetch the value itself.
            e->ISDBChangeNotify(host, static_cast<ISDBPARAM_TYPE>(c.id), c.index,
                                static_cast<ISDBCHGD_FIELDS_TYPE>(c.fields), c.record ? data : nullptr);
            e->Release();
        }
        SysFreeString(host);
        data->Release();
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv) return E_POINTER;
        // IUnknown is answered through the IISDBParams base every time. COM compares IUnknown
        // pointers to tell whether two interfaces belong to one object, so the answer must not
        // vary.
        if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IISDBParams)
            *ppv = static_cast<IISDBParams*>(this);
        else if (riid == IID_IConnectionPointContainer)
            *ppv = static_cast<IConnectionPointContainer*>(this);
        else {
            *ppv = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because refs_ no longer exists after delete this.
        ULONG n = --refs_;
        if (n == 0) delete this;
        return n;
    }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // IConnectionPointContainer and its one point
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override
    {
        // Only change events are offered. The returned point is this same object, so the extra
        // reference counts toward the server itself.
        if (riid != IID_IISDBParamsChangeEvent) return CONNECT_E_NOCONNECTION;
        AddRef();
        *cp = this;
        return S_OK;
    }
    HRESULT GetConnectionInterface(IID* iid) override { return *iid = IID_IISDBParamsChangeEvent, S_OK; }
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** c) override
    {
        AddRef();
        *c = this;
        return S_OK;
    }
    HRESULT Advise(IUnknown* s, DWORD* cookie) override
    {
        // A planned failure or an absent server is answered before the sink is stored, so a failed
        // Advise leaves no reference behind.
        if (HRESULT hr = enter("Advise", ""); FAILED(hr)) return hr;
        // Held until Unadvise with the matching cookie or until the server's destructor. Cookies
        // start at 1 and are not reused within a server.
        s->AddRef();
        *cookie = nextCookie_++;
        sinks_[*cookie] = s;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        // The result is ignored on purpose of cleanup: the sink is let go even while the table
        // says the server is absent.
        enter("Unadvise", std::to_string(cookie));
        auto it = sinks_.find(cookie);
        if (it == sinks_.end()) return CONNECT_E_NOCONNECTION;
        it->second->Release();
        sinks_.erase(it);
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // ---- the parameter database --------------------------------------------------
    HRESULT get_IsConnected(LONG* up) override
    {
        // Goes around enter(), so this call is neither journalled nor able to trigger a hook. A
        // link that is down succeeds with 0, while an absent server fails the call itself.
        refresh();
        if (st().state == State::Absent) return unavailable();
        *up = st().state == State::Up ? 1 : 0;
        return failure("get_IsConnected");
    }
    HRESULT OpenISDBSession(IUnknown*, LONG* session) override
    {
        // Numbers run from 1 for each server object. The other methods ignore the session they are
        // given, so tests can see it only in the CloseISDBSession line of the journal.
        if (HRESULT hr = enter("OpenISDBSession", ""); FAILED(hr)) return hr;
        *session = nextSession_++;
        return S_OK;
    }
    HRESULT CloseISDBSession(LONG session) override { return enter("CloseISDBSession", std::to_string(session)); }
    HRESULT GetISDBParamValue(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return read("GetISDBParamValue", id, index, v);
    }
    // Reads exactly like the plain form. Only the journal line and the keys for failures and hooks
    // differ.
    HRESULT SyncGetISDBParamValue(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return read("SyncGetISDBParamValue", id, index, v);
    }
    HRESULT SetISDBParamValue(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT v) override
    {
        return write("SetISDBParamValue", id, index, v);
    }
    HRESULT SyncSetISDBParamValue(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT v) override
    {
        return write("SyncSetISDBParamValue", id, index, v);
    }
    HRESULT SetISDBParamString(LONG, ISDBPARAM_TYPE id, LONG index, BSTR s) override
    {
        // The VARIANT merely borrows the caller's string. It must not be cleared here, as write()
        // converts into a copy of its own.
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BSTR;
        v.bstrVal = s;
        return write("SetISDBParamString", id, index, v);
    }
    HRESULT GetISDBParamList(LONG, ISDBPARAM_TYPE id, LONG index, LONG, LONG, VARIANT* out) override
    {
        if (HRESULT hr = enter("GetISDBParamList", id, index); FAILED(hr)) return hr;
        // Must follow enter(), which may reread the file and empty the map this reference points
        // into.
        const auto& offered = element(id, index).offered;
        VariantInit(out);
        out->vt = VT_ARRAY | VT_I4;
        out->parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(offered.size()));
        for (LONG i = 0; i < static_cast<LONG>(offered.size()); ++i) {
            LONG e = static_cast<LONG>(offered[static_cast<size_t>(i)].id);
            SafeArrayPutElement(out->parray, &i, &e);
        }
        return S_OK;
    }
    HRESULT GetISDBParamAsciiList(LONG, ISDBPARAM_TYPE id, LONG index, LONG, LONG, VARIANT* out) override
    {
        return texts("GetISDBParamAsciiList", id, index, out, false);
    }
    HRESULT GetISDBParamShortAsciiList(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* out) override
    {
        return texts("GetISDBParamShortAsciiList", id, index, out, true);
    }
    HRESULT GetISDBParamUnits(LONG, ISDBPARAM_TYPE id, LONG index, BSTR* out) override
    {
        if (HRESULT hr = enter("GetISDBParamUnits", id, index); FAILED(hr)) return hr;
        long target = id, at = index;
        // A knob reports the units of the parameter assigned to it, so the id and index are
        // replaced before the lookup.
        resolveKnob(target, at);
        *out = win32::bstrFromAnsi(element(target, at).units);
        return S_OK;
    }
    HRESULT GetISDBParamAsciiValueEx(LONG, ISDBPARAM_TYPE id, LONG index, LONG, LONG, BSTR* out) override
    {
        return text("GetISDBParamAsciiValueEx", id, index, out, false);
    }
    HRESULT GetISDBParamAsciiValue(LONG, ISDBPARAM_TYPE id, LONG index, BSTR* out) override
    {
        return text("GetISDBParamAsciiValue", id, index, out, false);
    }
    HRESULT GetISDBParamShortAsciiValue(LONG, ISDBPARAM_TYPE id, LONG index, BSTR* out) override
    {
        return text("GetISDBParamShortAsciiValue", id, index, out, true);
    }
    HRESULT GetISDBParamString(LONG, ISDBPARAM_TYPE id, LONG index, BSTR* out) override
    {
        return text("GetISDBParamString", id, index, out, false);
    }
    HRESULT GetISDBParamMinLimit(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return limit("GetISDBParamMinLimit", id, index, v, 0);
    }
    HRESULT GetISDBParamMaxLimit(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return limit("GetISDBParamMaxLimit", id, index, v, 1);
    }
    HRESULT GetISDBParamResolution(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return limit("GetISDBParamResolution", id, index, v, 2);
    }
    HRESULT GetISDBParamListValidity(LONG, ISDBPARAM_TYPE id, LONG index, LONG* e5, LONG* e4, LONG* e3, LONG* e2,
                                     LONG* e1, LONG* e0, LONG* g5, LONG* g4, LONG* g3, LONG* g2, LONG* g1, LONG* g0,
                                     LONG* start, LONG* end) override
    {
        if (HRESULT hr = enter("GetISDBParamListValidity", id, index); FAILED(hr)) return hr;
        // The interface passes the highest word first. The arrays put word 0 first, so that a
        // position divided by 32 picks its word.
        LONG* e[6] = {e0, e1, e2, e3, e4, e5};
        LONG* g[6] = {g0, g1, g2, g3, g4, g5};
        for (int i = 0; i < 6; ++i) *e[i] = *g[i] = 0;
        const auto& offered = element(id, index).offered;
        // Six words of 32 bits hold 192 flags, and later positions are left out. Position 33 sets
        // bit 1 of word 1. The e words mark each offered position and the g words only those whose
        // valid flag is set.
        for (size_t j = 0; j < offered.size() && j < 192; ++j) {
            *e[j / 32] |= static_cast<LONG>(1u << (j % 32));
            if (offered[j].valid) *g[j / 32] |= static_cast<LONG>(1u << (j % 32));
        }
        *start = 0;
        *end = offered.empty() ? 0 : static_cast<LONG>(offered.size() - 1);
        return S_OK;
    }
    HRESULT GetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG* out) override
    {
        return listIndex("GetISDBParamListIndex", id, index, out);
    }
    HRESULT SyncGetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG* out) override
    {
        return listIndex("SyncGetISDBParamListIndex", id, index, out);
    }
    HRESULT SetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG to) override
    {
        return setListIndex("SetISDBParamListIndex", id, index, to);
    }
    HRESULT SyncSetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG to) override
    {
        return setListIndex("SyncSetISDBParamListIndex", id, index, to);
    }
    HRESULT GetISDBParamListLength(LONG, ISDBPARAM_TYPE id, LONG index, LONG* out) override
    {
        if (HRESULT hr = enter("GetISDBParamListLength", id, index); FAILED(hr)) return hr;
        *out = static_cast<LONG>(element(id, index).offered.size());
        return S_OK;
    }
    HRESULT GetISDBParamArrayLength(LONG, ISDBPARAM_TYPE id, LONG* out) override
    {
        if (HRESULT hr = enter("GetISDBParamArrayLength", id, -1); FAILED(hr)) return hr;
        *out = std::max(0, brv::clientDictionary().GetIndexCount(id));
        return S_OK;
    }
    HRESULT IncrementISDBParam(LONG, ISDBPARAM_TYPE id, LONG index, LONG step, ISDBINCREMENT_TYPE type) override
    {
        if (HRESULT hr = enter("IncrementISDBParam", id, index, std::to_string(step) + " " + std::to_string(type));
            FAILED(hr))
            return hr;
        if (!known(id)) return E_INVALIDARG;
        Element& e = element(id, index);
        // The list branch needs at least one offer, because the upper clamp bound would otherwise
        // be -1, below the lower one.
        if (typeOf(id) == 28 && !e.offered.empty()) {
            long at = position(e);
            // The step moves along the list and stops at its ends: with four offers, position 2
            // and step 5 give 3. A current value that is not on the list goes to position 0 and
            // the step is ignored.
            long to = std::clamp<long>(at < 0 ? 0 : at + step, 0, static_cast<long>(e.offered.size()) - 1);
            e.value.lVal = static_cast<LONG>(e.offered[static_cast<size_t>(to)].id);
        } else {
            VARIANT d;
            VariantInit(&d);
            // Text that is not a number cannot be stepped, and the element stays as it was.
            if (FAILED(VariantChangeType(&d, &e.value, 0, VT_R8))) return E_INVALIDARG;
            const bool integral = e.value.vt == VT_I2 || e.value.vt == VT_I4 || typeOf(id) == 22;
            // Whole-number elements move by 1 per step and ignore the resolution. Type 22 is
            // stored as a double but also counts as whole. Otherwise type 2 moves by a tenth of
            // the resolution: with res 0.5, three steps add 0.15 instead of 1.5.
            double unit = integral ? 1.0 : (type == 2 ? e.res / 10 : e.res);
            double next = d.dblVal + step * unit;
            if (e.limited) next = std::clamp(next, e.min, e.max);
            d.dblVal = next;
            // Saved before the conversion overwrites the value, so the element keeps its own type.
            VARTYPE vt = e.value.vt;
            VariantChangeType(&e.value, &d, 0, vt);
        }
        post(id, slotIndex(id, index), CHGDFIELDS_CURVAL);
        return S_OK;
    }
    HRESULT AddISDBParamNotification(LONG, LONG all, LONG id) override
    {
        HRESULT hr = enter("AddISDBParamNotification", std::to_string(all) + " " + hex(id));
        // Registration is only journalled and checked against the absent ids. No list of
        // registered ids is kept.
        return FAILED(hr) ? hr : missing(id);
    }
    HRESULT RemoveISDBParamNotification(LONG, LONG all, LONG id) override
    {
        return enter("RemoveISDBParamNotification", std::to_string(all) + " " + hex(id));
    }
    // The batch calls are only journalled. Writes between them take effect and notify at once, and
    // an abort undoes nothing.
    HRESULT BeginISDBBatchTransaction(LONG) override { return enter("BeginISDBBatchTransaction", ""); }
    HRESULT AbortISDBBatchTransaction(LONG) override { return enter("AbortISDBBatchTransaction", ""); }
    HRESULT CommitISDBBatchTransaction(LONG) override { return enter("CommitISDBBatchTransaction", ""); }
    HRESULT SetRedirectionEx(LONG, ISDBPARAM_TYPE knob, ISDBPARAM_TYPE setId, LONG setIndex, ISDBPARAM_TYPE getId,
                             LONG getIndex) override
    {
        if (HRESULT hr = enter("SetRedirectionEx", hex(knob) + " " + hex(setId) + " " + std::to_string(setIndex) +
                                                       " " + hex(getId) + " " + std::to_string(getIndex));
            FAILED(hr))
            return hr;
        if (knob != 1 && knob != 2) return E_INVALIDARG;
        // Zero for both ids means the knob is being freed. One nonzero id is enough to count as an
        // assignment.
        const bool cleared = setId == 0 && getId == 0;
        st().knobs[knob] = {setId, setIndex, getId, getIndex};
        // The flags tell the receiver which knob changed and whether it was assigned or freed. The
        // assignment is stored first, so a receiver that asks back sees the new one.
        post(knob, -1, knob == 1 ? (cleared ? CHGDFIELDS_MPK_TOP_DEASSIGN : CHGDFIELDS_MPK_TOP_ASSIGN)
                                 : (cleared ? CHGDFIELDS_MPK_BOTTOM_DEASSIGN : CHGDFIELDS_MPK_BOTTOM_ASSIGN));
        return S_OK;
    }
    HRESULT GetRedirectionEx(LONG, ISDBPARAM_TYPE knob, ISDBPARAM_TYPE* setId, LONG* setIndex, ISDBPARAM_TYPE* getId,
                             LONG* getIndex) override
    {
        if (HRESULT hr = enter("GetRedirectionEx", hex(knob)); FAILED(hr)) return hr;
        auto it = st().knobs.find(knob);
        // A knob that was never assigned reads as no ids with index -1, the same as one freed with
        // those numbers.
        std::vector<long> k = it == st().knobs.end() ? std::vector<long>{0, -1, 0, -1} : it->second;
        *setId = static_cast<ISDBPARAM_TYPE>(k[0]);
        *setIndex = static_cast<LONG>(k[1]);
        *getId = static_cast<ISDBPARAM_TYPE>(k[2]);
        *getIndex = static_cast<LONG>(k[3]);
        return S_OK;
    }
    HRESULT GetScopeVersion(BSTR* v) override
    {
        if (HRESULT hr = enter("GetScopeVersion", ""); FAILED(hr)) return hr;
        *v = win32::bstrFromAnsi("fake");
        return S_OK;
    }
    HRESULT GetEnumIconId(ISDBENUM_TYPE e, LONG* icon) override
    {
        if (HRESULT hr = enter("GetEnumIconId", hex(e)); FAILED(hr)) return hr;
        *icon = 0;
        return S_OK;
    }
    HRESULT GetLocalHostName(BSTR* out) override
    {
        if (HRESULT hr = enter("GetLocalHostName", ""); FAILED(hr)) return hr;
        *out = win32::bstrFromAnsi("");
        return S_OK;
    }

    // Not served: journalled, E_NOTIMPL.
    HRESULT GetParamIdHashTag(ISDBPARAM_TYPE, LONG*) override { return none("GetParamIdHashTag"); }
    HRESULT GetParamIdType(ISDBPARAM_TYPE, LONG*) override { return none("GetParamIdType"); }
    HRESULT QueryISDBParams(LONG, LONG*, VARIANT*, VARIANT*) override { return none("QueryISDBParams"); }
    HRESULT GetEnumNameFromId(ISDBENUM_TYPE, BSTR*) override { return none("GetEnumNameFromId"); }
    HRESULT GetEnumIdFromName(BSTR, ISDBENUM_TYPE*) override { return none("GetEnumIdFromName"); }
    HRESULT GetParamNameFromId(ISDBPARAM_TYPE, BSTR*) override { return none("GetParamNameFromId"); }
    HRESULT GetParamIdFromName(BSTR, ISDBPARAM_TYPE*) override { return none("GetParamIdFromName"); }
    HRESULT GetLongLabel(LONG, ISDBPARAM_TYPE, LONG, BSTR*) override { return none("GetLongLabel"); }
    HRESULT GetShortLabel(LONG, ISDBPARAM_TYPE, LONG, BSTR*) override { return none("GetShortLabel"); }
    HRESULT ValidateSession(LONG, LONG*) override { return none("ValidateSession"); }
    HRESULT AreaSelect(LONG, LONG l, LONG t, LONG r, LONG b, LONG op) override
    {
        return enter("AreaSelect", std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                                       std::to_string(b) + " " + std::to_string(op));
    }
    HRESULT SetObject(LONG, LONG x, LONG y) override
    {
        return enter("SetObject", std::to_string(x) + " " + std::to_string(y));
    }
#pragma push_macro("GetObject")
#undef GetObject
    // The GDI macro is switched off around this method. Otherwise its name would become GetObjectA
    // and it would no longer override the interface's slot. Screen objects are served through
    // GetObjectEx only.
    HRESULT GetObject(LONG, LONG, LONG, VARIANT*, LONG*, LONG*, LONG*, LONG*, LONG*, LONG*, LONG*) override
    {
        return none("GetObject");
    }
#pragma pop_macro("GetObject")
    HRESULT ReleaseObject(LONG) override { return enter("ReleaseObject", ""); }
    HRESULT GetMeasureMessage(SHORT, BSTR*) override { return none("GetMeasureMessage"); }
    HRESULT Shutdown(LONG*) override { return none("Shutdown"); }
    HRESULT ISDBParamRefresh() override { return none("ISDBParamRefresh"); }
    HRESULT GetObjectEx(LONG, LONG x, LONG y, VARIANT* shape, LONG* l, LONG* t, LONG* r, LONG* b, LONG* rate,
                        LONG* dir, LONG* assign, LONG* set1, LONG* get1, LONG* set2, LONG* get2, LONG* index,
                        LONG* result) override
    {
        if (HRESULT hr = enter("GetObjectEx", std::to_string(x) + " " + std::to_string(y)); FAILED(hr)) return hr;
        const ScreenObject& o = st().object;
        *result = 0;
        // The edges count as inside. A miss is a success with result 0 and leaves the other
        // outputs untouched, so a caller that passed in its current values gets them back.
        if (!st().hasObject || x < o.left || x > o.right || y < o.top || y > o.bottom) return S_OK;
        // Shape arrives initialised by the caller, so any earlier content is freed before a new
        // array takes its place.
        VariantClear(shape);
        shape->vt = VT_ARRAY | VT_I4;
        // The outline is a flat list of integers, x then y for each point, which the client pairs
        // up again.
        shape->parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(o.outline.size()));
        for (LONG i = 0; i < static_cast<LONG>(o.outline.size()); ++i) {
            LONG v = static_cast<LONG>(o.outline[static_cast<size_t>(i)]);
            SafeArrayPutElement(shape->parray, &i, &v);
        }
        *l = o.left;
        *t = o.top;
        *r = o.right;
        *b = o.bottom;
        *rate = 0;
        *dir = o.direction;
        *assign = o.assignKnobs;
        *set1 = o.setTop;
        *get1 = o.getTop;
        *set2 = o.setBottom;
        *get2 = o.getBottom;
        *index = o.knobIndex;
        *result = 1;
        return S_OK;
    }
    HRESULT GetScopeModel(LONG*, LONG*) override { return none("GetScopeModel"); }

private:
    // The call journalled; the server's state and the table's failures answer first.
    HRESULT enter(const std::string& method, const std::string& args)
    {
        // The reread comes first so that the state, the failures and the elements used below
        // belong to the newest file.
        refresh();
        journalLine(args.empty() ? method : method + " " + args);
        // The hook runs before the state and the failures are looked at. A hook that sets the
        // state to absent therefore makes this very call fail.
        if (auto it = st().during.find(method); it != st().during.end()) {
            const std::function<void()> during = it->second;   // it may change its own entry
            during();
        }
        // An absent server hides a planned failure, and the failure's count does not drop
        // meanwhile.
        if (st().state == State::Absent) return unavailable();
        return failure(method);
    }
    HRESULT enter(const std::string& method, long id, long index, const std::string& more = "")
    {
        // Gives lines such as "SetISDBParamValue 0x58 -1 vt5 2.5". State and planned failures
        // answer before the check for an absent id.
        HRESULT hr = enter(method, hex(id) + " " + std::to_string(index) + (more.empty() ? "" : " " + more));
        return FAILED(hr) ? hr : missing(id);
    }
    static HRESULT missing(long id) { return st().absent.count(id) ? E_INVALIDARG : S_OK; }
    HRESULT none(const std::string& method)
    {
        // A failure planned for an unserved method still wins over E_NOTIMPL, so tests can choose
        // the error code.
        HRESULT hr = enter(method, "");
        return FAILED(hr) ? hr : E_NOTIMPL;
    }
    static bool known(long id) { return !brv::clientDictionary().GetName(id).empty(); }
    static long position(const Element& e)
    {
        // Compares the stored id with the offers in order, so a duplicate id gives the first
        // position. It reads lVal and therefore has meaning only for elements holding VT_I4.
        for (size_t i = 0; i < e.offered.size(); ++i)
            if (e.offered[i].id == e.value.lVal) return static_cast<long>(i);
        return -1;
    }

    // A knob's id (1 upper, 2 lower) reads its assignment's read pair, else its set pair, as the services server does.
    static void resolveKnob(long& id, long& index)
    {
        if (id != 1 && id != 2) return;
        auto it = st().knobs.find(static_cast<int>(id));
        // Without an assignment the id becomes 0, and callers such as read() then put that 0
        // through known().
        if (it == st().knobs.end()) {
            id = 0;
            return;
        }
        const std::vector<long>& k = it->second;
        // With {0x58, -1, 0, -1} the third entry is 0, so the knob reads id 0x58 at index -1. With
        // a nonzero third entry the last two are used instead.
        const bool read = k[2] != 0;
        id = read ? k[2] : k[0];
        index = read ? k[3] : k[1];
    }
    HRESULT read(const char* method, long id, long index, VARIANT* v)
    {
        if (HRESULT hr = enter(method, id, index); FAILED(hr)) return hr;
        resolveKnob(id, index);
        if (!known(id)) return E_INVALIDARG;
        // The caller's VARIANT may be uninitialised and VariantCopy clears its target first, so it
        // has to be made empty before the copy. The copy owns its string.
        VariantInit(v);
        return VariantCopy(v, &element(id, index).value);
    }
    // Converts, clamps, stores and then notifies. Each step that can fail comes before the old
    // value is freed, so a rejected write leaves the element unchanged and posts nothing.
    HRESULT write(const char* method, long id, long index, const VARIANT& v)
    {
        if (HRESULT hr = enter(method, id, index, show(v)); FAILED(hr)) return hr;
        if (!known(id)) return E_INVALIDARG;
        Element& e = element(id, index);
        VARTYPE vt = e.value.vt;
        VARIANT next;
        VariantInit(&next);
        if (FAILED(VariantChangeType(&next, &v, 0, vt))) return DISP_E_TYPEMISMATCH;
        // Clamping is done in double and then converted back to the element's type. With limits 0
        // to 10, writing 12.5 stores 10 and still succeeds, so a client must read back to learn
        // the real value. Text is never clamped.
        if (e.limited && vt != VT_BSTR) {
            VARIANT d;
            VariantInit(&d);
            VariantChangeType(&d, &next, 0, VT_R8);
            d.dblVal = std::clamp(d.dblVal, e.min, e.max);
            VariantClear(&next);
            VariantChangeType(&next, &d, 0, vt);
        }
        VariantClear(&e.value);
        // Ownership of a converted string moves into the element, so next must not be cleared
        // afterwards.
        e.value = next;
        // Posted after the store because post() copies the element's current value. A change goes
        // out even if the new value equals the old one.
        post(id, slotIndex(id, index), CHGDFIELDS_CURVAL);
        return S_OK;
    }
    HRESULT text(const char* method, long id, long index, BSTR* out, bool shortForm)
    {
        if (HRESULT hr = enter(method, id, index); FAILED(hr)) return hr;
        resolveKnob(id, index);
        if (!known(id)) return E_INVALIDARG;
        const Element& e = element(id, index);
        std::string s;
        if (typeOf(id) == 28) {
            long p = position(e);
            long enumId = e.value.lVal;
            // The short text is used only if the current id is among the offers and has one.
            // Otherwise the enum's label is used, also when the short form was asked for.
            s = shortForm && p >= 0 && !e.offered[static_cast<size_t>(p)].shortText.empty()
                    ? e.offered[static_cast<size_t>(p)].shortText
                    : std::string(static_cast<LPCSTR>(GetEnumLabel(enumId)));
        } else {
            VARIANT t;
            VariantInit(&t);
            if (SUCCEEDED(VariantChangeType(&t, &e.value, 0, VT_BSTR))) s = win32::ansiFromBstr(t.bstrVal);
            VariantClear(&t);
            // Units follow the number without a space, so 2.5 with units V reads "2.5V". Text
            // values get none.
            if (e.value.vt != VT_BSTR) s += e.units;
        }
        *out = win32::bstrFromAnsi(s);
        return S_OK;
    }
    HRESULT texts(const char* method, long id, long index, VARIANT* out, bool shortForm)
    {
        if (HRESULT hr = enter(method, id, index); FAILED(hr)) return hr;
        const auto& offered = element(id, index).offered;
        VariantInit(out);
        out->vt = VT_ARRAY | VT_BSTR;
        out->parray = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(offered.size()));
        for (LONG i = 0; i < static_cast<LONG>(offered.size()); ++i) {
            const Offered& o = offered[static_cast<size_t>(i)];
            long enumId = o.id;
            std::string s = shortForm && !o.shortText.empty() ? o.shortText
                                                                : std::string(static_cast<LPCSTR>(GetEnumLabel(enumId)));
            // SafeArrayPutElement stores its own copy of the string, so this one must be freed in
            // each pass.
            BSTR b = win32::bstrFromAnsi(s);
            SafeArrayPutElement(out->parray, &i, b);
            SysFreeString(b);
        }
        return S_OK;
    }
    HRESULT limit(const char* method, long id, long index, VARIANT* v, int which)
    {
        if (HRESULT hr = enter(method, id, index); FAILED(hr)) return hr;
        resolveKnob(id, index);
        if (!known(id)) return E_INVALIDARG;
        const Element& e = element(id, index);
        VARIANT d;
        VariantInit(&d);
        d.vt = VT_R8;
        // Elements without limits report the defaults: 0 for both ends and 1 for the resolution.
        d.dblVal = which == 0 ? e.min : which == 1 ? e.max : e.res;
        VariantInit(v);
        // Limits come back in the element's own type, so a client can compare them with a value
        // directly. A text element has no numeric type and gets doubles.
        VARTYPE vt = e.value.vt == VT_BSTR ? static_cast<VARTYPE>(VT_R8) : e.value.vt;
        return VariantChangeType(v, &d, 0, vt);
    }
    HRESULT listIndex(const char* method, long id, long index, LONG* out)
    {
        if (HRESULT hr = enter(method, id, index); FAILED(hr)) return hr;
        *out = static_cast<LONG>(position(element(id, index)));
        return S_OK;
    }
    HRESULT setListIndex(const char* method, long id, long index, LONG to)
    {
        if (HRESULT hr = enter(method, id, index, std::to_string(to)); FAILED(hr)) return hr;
        Element& e = element(id, index);
        // With three offers only 0 to 2 are accepted. Unlike an increment, a position past the end
        // is refused and not clamped. The valid flag is not consulted.
        if (to < 0 || static_cast<size_t>(to) >= e.offered.size()) return E_INVALIDARG;
        e.value.lVal = static_cast<LONG>(e.offered[static_cast<size_t>(to)].id);
        post(id, slotIndex(id, index), CHGDFIELDS_CURVAL);
        return S_OK;
    }

    // Starts at 1 for the creator, who gives that reference back after the first QueryInterface.
    ULONG refs_ = 1;
    std::map<DWORD, IUnknown*> sinks_;
    DWORD nextCookie_ = 1;
    LONG nextSession_ = 1;
};

LRESULT CALLBACK deliverProc(HWND h, UINT msg, WPARAM wp, LPARAM lp)
{
    // Messages other than the private one, including those sent while the window is created, need
    // the default handling.
    if (msg != kDeliver) return DefWindowProcA(h, msg, wp, lp);
    // Takes over the Change from post(), so it is freed on each path out, including the early
    // return below.
    std::unique_ptr<Change> c(reinterpret_cast<Change*>(lp));
    // A server that has gone absent sends nothing, even for changes queued while it was still up.
    if (st().state == State::Absent) return 0;
    // A copy: a delivery may release a server.
    std::vector<Server*> servers = st().servers;
    for (Server* s : servers) {
        // The extra reference keeps this server alive through its own delivery, where a sink may
        // let go of the last outside reference.
        s->AddRef();
        s->deliver(*c);
        s->Release();
    }
    return 0;
}

// Quotes make text, a dot or an e makes a double, and the rest must be an integer. "2.5" and "1e3"
// become VT_R8, and 0x10 becomes VT_I4 with 16. The type is provisional, as setValue converts it
// to that of the element.
bool parseValueText(long id, const std::string& text, VARIANT& v)
{
    VariantInit(&v);
    if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
        v.vt = VT_BSTR;
        v.bstrVal = win32::bstrFromAnsi(text.substr(1, text.size() - 2));
        return true;
    }
    char* end = nullptr;
    if (text.find('.') != std::string::npos || text.find('e') != std::string::npos) {
        double d = std::strtod(text.c_str(), &end);
        // Leftover characters reject the value, so "2.5V" is an error and not 2.5.
        if (!end || *end) return false;
        v.vt = VT_R8;
        v.dblVal = d;
    } else {
        long n = std::strtol(text.c_str(), &end, 0);
        if (!end || *end) return false;
        v.vt = VT_I4;
        v.lVal = static_cast<LONG>(n);
    }
    (void)id;
    return true;
}

bool parseLine(const std::string& raw, std::string& why)
{
    // The comment is cut before quotes are looked at, so a quoted text cannot contain a # either.
    // Without one, find gives npos and the whole line is kept.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream in(line);
    std::string word;
    // Empty lines and lines holding only a comment count as good.
    if (!(in >> word)) return true;
    Table& t = Table::instance();
    // Reads the name and index that most line kinds begin with. On failure it sets why and the
    // line is given up before anything is changed.
    auto param = [&](std::string& name, long& index) {
        if (!(in >> name >> index)) return why = "expected NAME INDEX", false;
        if (idOf(name) == 0) return why = "unknown parameter " + name, false;
        return true;
    };
    std::string name;
    long index = -1;
    if (word == "state") {
        std::string s;
        in >> s;
        if (s == "up") st().state = State::Up;
        else if (s == "down") st().state = State::LinkDown;
        else if (s == "absent") st().state = State::Absent;
        else return why = "state up, down or absent", false;
        return true;
    }
    if (word == "value") {
        if (!param(name, index)) return false;
        std::string rest;
        // Takes the rest of the line as a whole, since a quoted text may contain spaces that >>
        // would split at.
        std::getline(in, rest);
        rest.erase(0, rest.find_first_not_of(' '));
        // Also drops the carriage return that a file with Windows line ends leaves behind.
        rest.erase(rest.find_last_not_of(" \r") + 1);
        VARIANT v;
        if (!parseValueText(idOf(name), rest, v)) return why = "bad value " + rest, false;
        t.setValue(name, index, v);
        VariantClear(&v);
        return true;
    }
    if (word == "units") {
        if (!param(name, index)) return false;
        std::string u;
        in >> u;
        t.setUnits(name, index, u);
        return true;
    }
    if (word == "limits") {
        if (!param(name, index)) return false;
        double a, b, c;
        if (!(in >> a >> b >> c)) return why = "expected MIN MAX RES", false;
        t.setLimits(name, index, a, b, c);
        return true;
    }
    if (word == "offer") {
        if (!param(name, index)) return false;
        std::vector<Offered> list;
        std::string item;
        while (in >> item) {
            Offered o{0, "", true};
            // The mark is tested at the very end of the item, before the split at =. So "17=DC!"
            // is id 17 with short text DC, offered but not valid.
            if (!item.empty() && item.back() == '!') {
                o.valid = false;
                item.pop_back();
            }
            size_t eq = item.find('=');
            if (eq != std::string::npos) {
                o.shortText = item.substr(eq + 1);
                item = item.substr(0, eq);
            }
            // Offers are given as numbers only; names are not looked up here. Base 0 accepts
            // decimal and 0x forms.
            o.id = std::strtol(item.c_str(), nullptr, 0);
            list.push_back(o);
        }
        t.setOffered(name, index, list);
        return true;
    }
    if (word == "knob") {
        int knob;
        std::string setName, getName;
        long setIndex, getIndex;
        // All five fields are required. A side without a parameter is written as 0, which idOf
        // passes on as id 0.
        if (!(in >> knob >> setName >> setIndex >> getName >> getIndex)) return why = "expected knob fields", false;
        t.setKnob(knob, idOf(setName), setIndex, idOf(getName), getIndex);
        return true;
    }
    if (word == "absent") {
        if (!(in >> name) || idOf(name) == 0) return why = "expected a parameter name", false;
        t.setAbsent(name);
        return true;
    }
    if (word == "fail") {
        std::string method, code;
        // Stays -1 when the line ends after the code, and the method then fails until the table
        // changes.
        int count = -1;
        if (!(in >> method >> code)) return why = "expected METHOD HRESULT", false;
        in >> count;
        // The unsigned conversion is needed because failure codes such as 0x80004005 have the top
        // bit set and would not fit a signed 32-bit long.
        t.failOn(method, static_cast<HRESULT>(std::strtoul(code.c_str(), nullptr, 0)), count);
        return true;
    }
    return why = "unknown line " + word, false;
}

// ---- the class object -------------------------------------------------------------

struct Factory final : IClassFactory {
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (riid == IID_IUnknown || riid == IID_IClassFactory) {
            *ppv = static_cast<IClassFactory*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        ULONG n = --refs;
        if (n == 0) delete this;
        return n;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override
    {
        *ppv = nullptr;
        // Aggregation is not supported. The output was already set to null, as COM callers expect
        // on failure.
        if (outer) return CLASS_E_NOAGGREGATION;
        refresh();
        journalLine("CreateInstance");
        // Creating an object fails with a different code than calling a method on one that already
        // exists, where unavailable() answers.
        if (st().state == State::Absent) return CO_E_SERVER_EXEC_FAILURE;
        // Creates the window now, on the thread that creates the server, so that changes are
        // delivered there and not on whichever thread first posts one.
        deliveryWindow();
        auto* s = new Server;
        HRESULT hr = s->QueryInterface(riid, ppv);
        // Gives back the creator's reference. After a successful query the caller holds the only
        // one, and after a failed one this deletes the object.
        s->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

bool setKeyText(const std::string& key, const char* name, const std::string& value)
{
    HKEY k;
    if (RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != 0)
        return false;
    // The size includes the terminating zero, which a REG_SZ value has to carry. A null or empty
    // name sets the key's default value.
    LONG r = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                            static_cast<DWORD>(value.size() + 1));
    RegCloseKey(k);
    return r == 0;
}

}  // namespace

// ---- the table's API --------------------------------------------------------------

Table& Table::instance()
{
    static Table t;
    return t;
}

// Returns the table to its initial state between tests. Server objects and the delivery window
// stay, since clients may still hold them, and changes already queued are still delivered.
void Table::reset()
{
    TableState& s = st();
    for (auto& [k, e] : s.elements) VariantClear(&e.value);
    s.elements.clear();
    s.knobs.clear();
    s.failures.clear();
    s.during.clear();
    s.absent.clear();
    s.hasObject = false;
    s.journal.clear();
    s.state = State::Up;
    // With the path gone, the next call looks at the environment setting again.
    s.path.clear();
    s.content.clear();
    s.fileChecked = false;
}

bool Table::load(const std::string& path, std::string& why)
{
    // Only a missing file counts as failure. Bad lines go to stderr and the result is still true.
    if (!std::filesystem::exists(path)) return why = "no file " + path, false;
    st().path = path;
    // Forces a parse, so loading the same unchanged file again drops whatever tests have set
    // since.
    st().fileChecked = false;
    readFile();
    return true;
}

void Table::setState(State s) { st().state = s; }
State Table::state()
{
    // Looks at the file first, so the answer is the state that the next call would meet.
    refresh();
    return st().state;
}

// Prepares a value without notifying anyone and without applying the limits, unlike a write from a
// client. Use notify() afterwards if the client is to learn of it. An unknown name or a value that
// does not convert is ignored.
void Table::setValue(const std::string& name, long index, const VARIANT& v)
{
    long id = idOf(name);
    if (id == 0) return;
    Element& e = element(id, index);
    VARTYPE vt = e.value.vt;
    VARIANT next;
    VariantInit(&next);
    if (FAILED(VariantChangeType(&next, &v, 0, vt))) return;
    VariantClear(&e.value);
    e.value = next;
}

void Table::setLong(const std::string& name, long index, long v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = static_cast<LONG>(v);
    setValue(name, index, x);
}

void Table::setReal(const std::string& name, long index, double v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_R8;
    x.dblVal = v;
    setValue(name, index, x);
}

void Table::setText(const std::string& name, long index, const std::string& v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_BSTR;
    x.bstrVal = win32::bstrFromAnsi(v);
    setValue(name, index, x);
    // setValue made its own converted copy, so the string allocated here must be freed. The
    // numeric setters own nothing and skip this.
    VariantClear(&x);
}

bool Table::value(const std::string& name, long index, VARIANT& out)
{
    refresh();
    long id = idOf(name);
    // The name is checked first because element() would create an entry for an id the dictionary
    // does not have. On false, out is left untouched.
    if (id == 0 || brv::clientDictionary().GetName(id).empty()) return false;
    VariantInit(&out);
    return SUCCEEDED(VariantCopy(&out, &element(id, index).value));
}

long Table::longValue(const std::string& name, long index)
{
    VARIANT v, l;
    VariantInit(&l);
    if (!value(name, index, v)) return 0;
    VariantChangeType(&l, &v, 0, VT_I4);
    VariantClear(&v);
    // If the value does not convert to a number, l is still empty and the answer is 0, the same as
    // for an unknown name.
    return l.vt == VT_I4 ? l.lVal : 0;
}

void Table::setUnits(const std::string& name, long index, const std::string& units)
{
    if (long id = idOf(name)) element(id, index).units = units;
}

void Table::setLimits(const std::string& name, long index, double min, double max, double res)
{
    if (long id = idOf(name)) {
        Element& e = element(id, index);
        // Takes effect for later writes and increments. The value already stored is not pulled
        // into the new range.
        e.limited = true;
        e.min = min;
        e.max = max;
        e.res = res;
    }
}

void Table::setOffered(const std::string& name, long index, const std::vector<Offered>& offered)
{
    if (long id = idOf(name)) element(id, index).offered = offered;
}

// Stores the assignment silently, whereas SetRedirectionEx also posts the assign or deassign
// change.
void Table::setKnob(int knob, long setId, long setIndex, long getId, long getIndex)
{
    st().knobs[knob] = {setId, setIndex, getId, getIndex};
}

void Table::setScreenObject(const ScreenObject& object)
{
    // Kept apart from the file's settings, so a changed file does not remove the object. Only
    // clearScreenObject() and reset() do.
    st().object = object;
    st().hasObject = true;
}

void Table::clearScreenObject() { st().hasObject = false; }

void Table::setAbsent(const std::string& name, bool absent)
{
    if (long id = idOf(name); id == 0) return;
    else if (absent) st().absent.insert(id);
    else st().absent.erase(id);
}

// Sets code to run inside a given server call, for example to change the table while the client
// waits for the answer. An empty function removes the hook. One set here stays after it ran, until
// it is replaced or the table is reset.
void Table::whileCalling(const std::string& method, std::function<void()> during)
{
    if (during) st().during[method] = std::move(during);
    else st().during.erase(method);
}

// Replaces any earlier plan for the method together with its remaining count. A count of 0 cancels
// it.
void Table::failOn(const std::string& method, HRESULT hr, int count)
{
    if (count == 0) st().failures.erase(method);
    else st().failures[method] = {hr, count};
}

void Table::notify(const std::string& name, long index)
{
    long id = idOf(name);
    // Announces the current value without changing it. The index goes out as given, whereas client
    // writes announce the normalised one.
    if (id != 0) post(id, index, CHGDFIELDS_CURVAL);
}

void Table::notifyWithoutRecord(const std::string& name, long index)
{
    long id = idOf(name);
    if (id != 0) post(id, index, CHGDFIELDS_CURVAL, false);
}

std::vector<std::string> Table::journal() { return st().journal; }
void Table::clearJournal() { st().journal.clear(); }

// Counts journal lines by their beginning, so "GetObject" also counts "GetObjectEx 10 20". Add the
// following space and arguments to narrow it down.
size_t Table::count(const std::string& prefix)
{
    size_t n = 0;
    for (const auto& l : st().journal)
        if (l.rfind(prefix, 0) == 0) ++n;
    return n;
}

std::string Table::libraryPath() { return FAKEISDB_LIBRARY; }

HRESULT registerServer()
{
    const std::string clsid = win32::guidText(CLSID_ISDBParams);
    const std::string key = "CLSID\\" + clsid;
    // Over the fake, the real server never starts.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, (key + "\\LocalServer32").c_str());
    // The chain stops at the first key that cannot be written, and keys already written stay. The
    // Apartment model makes COM run calls on the creating thread's apartment, which suits the
    // window-based delivery.
    bool ok = setKeyText(key, "", "ISDBParams Class") &&
              setKeyText(key + "\\InprocServer32", "", Table::libraryPath()) &&
              setKeyText(key + "\\InprocServer32", "ThreadingModel", "Apartment") &&
              setKeyText("ISDBParams.ISDBParams", "", "ISDBParams Class") &&
              setKeyText("ISDBParams.ISDBParams\\CLSID", "", clsid);
    return ok ? S_OK : SELFREG_E_CLASS;
}

}  // namespace fakeisdb

extern "C" __attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, LPVOID* ppv)
{
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (!IsEqualGUID(rclsid, CLSID_ISDBParams)) return CLASS_E_CLASSNOTAVAILABLE;
    // The factory starts with one reference, which is given back after the query. If the requested
    // interface is not supported, that release deletes it.
    auto* f = new fakeisdb::Factory;
    HRESULT hr = f->QueryInterface(riid, ppv);
    f->Release();
    return hr;
}

// Always refuses unloading, because the window procedure and the state that is never destroyed
// live in this library and must outlast the last server object.
extern "C" __attribute__((visibility("default"))) HRESULT DllCanUnloadNow() { return S_FALSE; }

extern "C" __attribute__((visibility("default"))) HRESULT DllRegisterServer() { return fakeisdb::registerServer(); }
