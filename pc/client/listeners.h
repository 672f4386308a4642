// The listener interfaces of the client library: change notifications of a
// parameter object and the instrument's error reports. The library keeps
// pointers only; a listener is removed before it is destroyed.
#pragma once

#include "atl/atlbase.h"
#include "mfc/string.h"

struct IChgNotifyData;
class CParamBase;

class CParamUpdateTarget {
public:
    CParamUpdateTarget() = default;
    CParamUpdateTarget(const CParamUpdateTarget&) = default;
    CParamUpdateTarget& operator=(const CParamUpdateTarget&) = default;

    // The callee holds its own reference to the change data for the call.
    virtual void ParamChanged(long changedFields, long paramId, long index, CComPtr<IChgNotifyData> data,
                              CParamBase* param) = 0;
    // No virtual destructor: listeners are destroyed through their own type.
};

class CErrorTarget {
public:
    CErrorTarget() = default;
    CErrorTarget(const CErrorTarget&) = default;
    CErrorTarget& operator=(const CErrorTarget&) = default;

    virtual void Error(long /*code*/, long /*type*/, long /*paramId*/, long /*index*/, const CString& /*confirmer*/,
                       long /*confirmerIndex*/, const CString& /*message*/)
    {
    }
    // Nonzero lets the report through to Error; by default every report.
    virtual int Filter(long /*code*/, long /*type*/) { return 1; }
};

// A scope-trace record that records nothing here.
class Trace {
public:
    explicit Trace(const char* /*text*/) {}
    Trace(const Trace&) = default;
    Trace& operator=(const Trace&) = default;
    ~Trace() {}
    void Indent() {}

    static long m_indent;

private:
    long m_depth = 0;
    long m_time = 0;
    CString m_text;
};
