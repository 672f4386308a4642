// A parameter-database server in the test's process: answers from tables the
// test fills, records every call it takes ("Name id index ..."), and serves one
// connection point whose advised sink the test can call as the server would.
#pragma once

#include <atomic>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "atl/atlbase.h"
#include "com/connection.h"
#include "ostrivel.h"

class FakeServer final : public IISDBParams, public IConnectionPointContainer, public IConnectionPoint {
public:
    ~FakeServer()
    {
        for (auto& [id, v] : values) VariantClear(&v);
        VariantClear(&list);
        VariantClear(&lastValue);
    }

    // What the server answers.
    std::atomic<bool> linkUp{true};   // may be raised from another thread
    HRESULT valueResult = S_OK;   // of the value, list and limit methods
    std::map<long, VARIANT> values;
    VARIANT list{};
    std::string units = "V";
    std::string text = "text";
    LONG validity[6] = {}, gray[6] = {};   // element 0: enumerators 0 to 31
    LONG arrayLength = 4;
    LONG nextSession = 7;

    // What it was asked.
    std::vector<std::string> calls;
    VARIANT lastValue{};
    IUnknown* sink = nullptr;   // the advised sink (the test holds the server, so no reference is needed)
    // Shared by several fakes: "TAG call" in the order the calls came.
    std::vector<std::string>* journal = nullptr;
    std::string tag;
    FILE* closeLog = nullptr;   // "closed TAG" for each session closed, also while the process ends

    // A picked object: the outline's integers, the box, rate, direction, the
    // knob values and the result; the call is noted with the point and the
    // assign-knobs value it brought.
    std::vector<LONG> outline;
    LONG box[4] = {10, 20, 110, 220};
    LONG rate = 50, direction = -1, assign = 1, knobs[5] = {0x158054, 0x158058, 0x15805C, 0x158060, 7};
    LONG pickResult = 1;
    HRESULT pickHr = S_OK;

    void setValue(long id, const VARIANT& v)
    {
        VariantClear(&values[id]);
        VariantCopy(&values[id], &v);
    }
    void setLong(long id, LONG n)
    {
        VARIANT v{};
        v.vt = VT_I4;
        v.lVal = n;
        setValue(id, v);
    }
    void setReal(long id, double d, bool single)
    {
        VARIANT v{};
        v.vt = single ? VT_R4 : VT_R8;
        if (single)
            v.fltVal = static_cast<float>(d);
        else
            v.dblVal = d;
        setValue(id, v);
    }
    size_t count(const std::string& prefix) const
    {
        size_t n = 0;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) ++n;
        return n;
    }

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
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
    ULONG Release() override { return --refs_; }   // lives on the test's stack
    ULONG refs() const { return refs_; }

    // IDispatch
    HRESULT GetTypeInfoCount(UINT* n) override { return *n = 0, S_OK; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    // IConnectionPointContainer and its one point
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** cp) override
    {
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
        note("Advise");
        if (sink) sink->Release();
        sink = s;
        sink->AddRef();
        *cookie = 5;
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie) override
    {
        note("Unadvise " + std::to_string(cookie));
        if (sink) sink->Release();
        sink = nullptr;
        return S_OK;
    }
    HRESULT EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // IISDBParams: the methods the client library uses
    HRESULT get_IsConnected(LONG* up) override { return *up = linkUp ? 1 : 0, S_OK; }
    HRESULT OpenISDBSession(IUnknown*, LONG* session) override
    {
        note("OpenISDBSession");
        *session = nextSession;
        return S_OK;
    }
    HRESULT CloseISDBSession(LONG session) override
    {
        if (closeLog) std::fprintf(closeLog, "closed %s\n", tag.c_str());
        return note("CloseISDBSession " + std::to_string(session)), S_OK;
    }
    HRESULT GetISDBParamValue(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return read("GetISDBParamValue", id, index, v);
    }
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
        VARIANT v{};
        v.vt = VT_BSTR;
        v.bstrVal = s;
        return write("SetISDBParamString", id, index, v);
    }
    HRESULT GetISDBParamList(LONG, ISDBPARAM_TYPE id, LONG index, LONG, LONG, VARIANT* out) override
    {
        note("GetISDBParamList", id, index);
        if (FAILED(valueResult)) return valueResult;
        VariantInit(out);
        return VariantCopy(out, &list);
    }
    HRESULT GetISDBParamShortAsciiList(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* out) override
    {
        note("GetISDBParamShortAsciiList", id, index);
        VariantInit(out);
        return VariantCopy(out, &list);
    }
    HRESULT GetISDBParamUnits(LONG, ISDBPARAM_TYPE id, LONG index, BSTR* out) override
    {
        note("GetISDBParamUnits", id, index);
        if (FAILED(valueResult)) return valueResult;
        *out = win32::bstrFromAnsi(units);
        return S_OK;
    }
    HRESULT GetISDBParamAsciiValueEx(LONG, ISDBPARAM_TYPE id, LONG index, LONG, LONG, BSTR* out) override
    {
        note("GetISDBParamAsciiValueEx", id, index);
        if (FAILED(valueResult)) return valueResult;
        *out = win32::bstrFromAnsi(text);
        return S_OK;
    }
    HRESULT GetISDBParamShortAsciiValue(LONG, ISDBPARAM_TYPE id, LONG index, BSTR* out) override
    {
        note("GetISDBParamShortAsciiValue", id, index);
        if (FAILED(valueResult)) return valueResult;
        *out = win32::bstrFromAnsi(text);
        return S_OK;
    }
    HRESULT GetISDBParamMinLimit(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return read("GetISDBParamMinLimit", id, index, v);
    }
    HRESULT GetISDBParamMaxLimit(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return read("GetISDBParamMaxLimit", id, index, v);
    }
    HRESULT GetISDBParamResolution(LONG, ISDBPARAM_TYPE id, LONG index, VARIANT* v) override
    {
        return read("GetISDBParamResolution", id, index, v);
    }
    HRESULT GetISDBParamListValidity(LONG, ISDBPARAM_TYPE id, LONG index, LONG* e5, LONG* e4, LONG* e3, LONG* e2, LONG* e1,
                                     LONG* e0, LONG* g5, LONG* g4, LONG* g3, LONG* g2, LONG* g1, LONG* g0, LONG* start,
                                     LONG* end) override
    {
        note("GetISDBParamListValidity", id, index);
        if (FAILED(valueResult)) return valueResult;
        LONG* e[6] = {e0, e1, e2, e3, e4, e5};
        LONG* g[6] = {g0, g1, g2, g3, g4, g5};
        for (int i = 0; i < 6; ++i) {
            *e[i] = validity[i];
            *g[i] = gray[i];
        }
        *start = 0;
        *end = 0;
        return S_OK;
    }
    HRESULT GetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG* out) override
    {
        note("GetISDBParamListIndex", id, index);
        return *out = 2, valueResult;
    }
    HRESULT SyncGetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG* out) override
    {
        note("SyncGetISDBParamListIndex", id, index);
        return *out = 2, valueResult;
    }
    HRESULT SetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG to) override
    {
        return note("SetISDBParamListIndex", id, index, std::to_string(to)), valueResult;
    }
    HRESULT SyncSetISDBParamListIndex(LONG, ISDBPARAM_TYPE id, LONG index, LONG to) override
    {
        return note("SyncSetISDBParamListIndex", id, index, std::to_string(to)), valueResult;
    }
    HRESULT GetISDBParamListLength(LONG, ISDBPARAM_TYPE id, LONG index, LONG* out) override
    {
        note("GetISDBParamListLength", id, index);
        return *out = 3, valueResult;
    }
    HRESULT GetISDBParamArrayLength(LONG, ISDBPARAM_TYPE id, LONG* out) override
    {
        note("GetISDBParamArrayLength", id, -1);
        return *out = arrayLength, valueResult;
    }
    HRESULT IncrementISDBParam(LONG, ISDBPARAM_TYPE id, LONG index, LONG step, ISDBINCREMENT_TYPE type) override
    {
        return note("IncrementISDBParam", id, index, std::to_string(step) + " " + std::to_string(type)), valueResult;
    }
    HRESULT AddISDBParamNotification(LONG, LONG all, LONG id) override
    {
        return note("AddISDBParamNotification " + std::to_string(all) + " " + hex(id)), S_OK;
    }
    HRESULT RemoveISDBParamNotification(LONG, LONG all, LONG id) override
    {
        return note("RemoveISDBParamNotification " + std::to_string(all) + " " + hex(id)), S_OK;
    }
    HRESULT BeginISDBBatchTransaction(LONG) override { return note("BeginISDBBatchTransaction"), S_OK; }
    HRESULT AbortISDBBatchTransaction(LONG) override { return note("AbortISDBBatchTransaction"), S_OK; }
    HRESULT CommitISDBBatchTransaction(LONG) override { return note("CommitISDBBatchTransaction"), valueResult; }
    HRESULT SetRedirectionEx(LONG, ISDBPARAM_TYPE knob, ISDBPARAM_TYPE setId, LONG setIndex, ISDBPARAM_TYPE getId,
                             LONG getIndex) override
    {
        return note("SetRedirectionEx " + hex(knob) + " " + hex(setId) + " " + std::to_string(setIndex) + " " +
                    hex(getId) + " " + std::to_string(getIndex)),
               valueResult;
    }
    std::map<long, std::vector<LONG>> redirections;   // knob -> set id, set index, get id, get index
    HRESULT GetRedirectionEx(LONG, ISDBPARAM_TYPE knob, ISDBPARAM_TYPE* setId, LONG* setIndex, ISDBPARAM_TYPE* getId,
                             LONG* getIndex) override
    {
        note("GetRedirectionEx " + hex(knob));
        auto it = redirections.find(knob);
        if (it == redirections.end()) return E_INVALIDARG;
        *setId = static_cast<ISDBPARAM_TYPE>(it->second[0]);
        *setIndex = it->second[1];
        *getId = static_cast<ISDBPARAM_TYPE>(it->second[2]);
        *getIndex = it->second[3];
        return S_OK;
    }
    HRESULT GetScopeVersion(BSTR* v) override
    {
        *v = win32::bstrFromAnsi("1.2.3");
        return S_OK;
    }

    // the rest
    HRESULT GetISDBParamAsciiList(LONG, ISDBPARAM_TYPE, LONG, LONG, LONG, VARIANT*) override { return note("GetISDBParamAsciiList"), E_NOTIMPL; }
    HRESULT GetISDBParamString(LONG, ISDBPARAM_TYPE, LONG, BSTR*) override { return note("GetISDBParamString"), E_NOTIMPL; }
    HRESULT GetParamIdHashTag(ISDBPARAM_TYPE, LONG*) override { return note("GetParamIdHashTag"), E_NOTIMPL; }
    HRESULT GetParamIdType(ISDBPARAM_TYPE, LONG*) override { return note("GetParamIdType"), E_NOTIMPL; }
    HRESULT QueryISDBParams(LONG, LONG*, VARIANT*, VARIANT*) override { return note("QueryISDBParams"), E_NOTIMPL; }
    HRESULT GetEnumNameFromId(ISDBENUM_TYPE, BSTR*) override { return note("GetEnumNameFromId"), E_NOTIMPL; }
    HRESULT GetEnumIdFromName(BSTR, ISDBENUM_TYPE*) override { return note("GetEnumIdFromName"), E_NOTIMPL; }
    HRESULT GetParamNameFromId(ISDBPARAM_TYPE, BSTR*) override { return note("GetParamNameFromId"), E_NOTIMPL; }
    HRESULT GetParamIdFromName(BSTR, ISDBPARAM_TYPE*) override { return note("GetParamIdFromName"), E_NOTIMPL; }
    HRESULT GetEnumIconId(ISDBENUM_TYPE, LONG*) override { return note("GetEnumIconId"), E_NOTIMPL; }
    HRESULT GetISDBParamAsciiValue(LONG, ISDBPARAM_TYPE, LONG, BSTR*) override { return note("GetISDBParamAsciiValue"), E_NOTIMPL; }
    HRESULT GetLocalHostName(BSTR*) override { return note("GetLocalHostName"), E_NOTIMPL; }
    HRESULT GetLongLabel(LONG, ISDBPARAM_TYPE, LONG, BSTR*) override { return note("GetLongLabel"), E_NOTIMPL; }
    HRESULT GetShortLabel(LONG, ISDBPARAM_TYPE, LONG, BSTR*) override { return note("GetShortLabel"), E_NOTIMPL; }
    HRESULT ValidateSession(LONG, LONG*) override { return note("ValidateSession"), E_NOTIMPL; }
    HRESULT AreaSelect(LONG, LONG l, LONG t, LONG r, LONG b, LONG mode) override
    {
        return note("AreaSelect " + std::to_string(l) + " " + std::to_string(t) + " " + std::to_string(r) + " " +
                    std::to_string(b) + " " + std::to_string(mode)),
               pickHr;
    }
    HRESULT SetObject(LONG, LONG x, LONG y) override
    {
        return note("SetObject " + std::to_string(x) + " " + std::to_string(y)), pickHr;
    }
#pragma push_macro("GetObject")
#undef GetObject
    HRESULT GetObject(LONG, LONG x, LONG y, VARIANT* shape, LONG* l, LONG* t, LONG* r, LONG* b, LONG* rateOut,
                      LONG* dirOut, LONG* result) override
    {
        note("GetObject " + std::to_string(x) + " " + std::to_string(y));
        if (FAILED(pickHr)) return pickHr;
        pick(shape, l, t, r, b, rateOut, dirOut);
        return *result = pickResult, S_OK;
    }
#pragma pop_macro("GetObject")
    HRESULT ReleaseObject(LONG) override { return note("ReleaseObject"), pickHr; }
    HRESULT GetMeasureMessage(SHORT, BSTR*) override { return note("GetMeasureMessage"), E_NOTIMPL; }
    HRESULT Shutdown(LONG*) override { return note("Shutdown"), E_NOTIMPL; }
    HRESULT ISDBParamRefresh() override { return note("ISDBParamRefresh"), E_NOTIMPL; }
    HRESULT GetObjectEx(LONG, LONG x, LONG y, VARIANT* shape, LONG* l, LONG* t, LONG* r, LONG* b, LONG* rateOut,
                        LONG* dirOut, LONG* assignInOut, LONG* set1, LONG* get1, LONG* set2, LONG* get2, LONG* index,
                        LONG* result) override
    {
        note("GetObjectEx " + std::to_string(x) + " " + std::to_string(y) + " assign " + std::to_string(*assignInOut));
        if (FAILED(pickHr)) return pickHr;
        pick(shape, l, t, r, b, rateOut, dirOut);
        *assignInOut = assign;
        *set1 = knobs[0];
        *get1 = knobs[1];
        *set2 = knobs[2];
        *get2 = knobs[3];
        *index = knobs[4];
        return *result = pickResult, S_OK;
    }
    HRESULT GetScopeModel(LONG*, LONG*) override { return note("GetScopeModel"), E_NOTIMPL; }

    static std::string hex(long v)
    {
        char b[24];
        std::snprintf(b, sizeof b, "0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(v)));
        return b;
    }

private:
    void note(const std::string& call)
    {
        calls.push_back(call);
        if (journal) journal->push_back(tag + " " + call);
    }
    void note(const std::string& call, long id, long index, const std::string& more = "")
    {
        note(call + " " + hex(id) + " " + std::to_string(index) + (more.empty() ? "" : " " + more));
    }
    void pick(VARIANT* shape, LONG* l, LONG* t, LONG* r, LONG* b, LONG* rateOut, LONG* dirOut)
    {
        VariantClear(shape);
        shape->vt = VT_ARRAY | VT_I4;
        shape->parray = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(outline.size()));
        for (LONG i = 0; i < static_cast<LONG>(outline.size()); ++i)
            SafeArrayPutElement(shape->parray, &i, &outline[static_cast<size_t>(i)]);
        *l = box[0];
        *t = box[1];
        *r = box[2];
        *b = box[3];
        *rateOut = rate;
        *dirOut = direction;
    }
    HRESULT read(const char* call, long id, long index, VARIANT* v)
    {
        note(call, id, index);
        if (FAILED(valueResult)) return valueResult;
        VariantInit(v);
        auto it = values.find(id);
        return it == values.end() ? E_INVALIDARG : VariantCopy(v, &it->second);
    }
    HRESULT write(const char* call, long id, long index, const VARIANT& v)
    {
        note(call, id, index, "vt " + std::to_string(v.vt));
        VariantClear(&lastValue);
        VariantCopy(&lastValue, &v);
        return valueResult;
    }

    ULONG refs_ = 1;
};
