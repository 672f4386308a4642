// CParamInfo: one dictionary entry as the client library reports it to its users.
#pragma once

#include "mfc/string.h"
#include "mfc/wnd.h"

class CParamInfo : public CCmdTarget {
    DECLARE_DYNCREATE(CParamInfo)
public:
    CParamInfo() = default;
    CParamInfo(const CParamInfo& other);
    CParamInfo& operator=(const CParamInfo& other);

    void AddName(const CString& name) { m_name = name; }
    void AddIndexCount(int count) { m_indexCount = count; }
    void AddIdValue(long id) { m_id = id; }
    void AddType(long type) { m_type = type; }
    // The type as text: "Short/Enum", "Long", ... or "[n]" for the others.
    CString TypeName() const;

    CString m_name;
    int m_indexCount = 0;
    long m_id = 0;
    long m_type = 0;

    DECLARE_MESSAGE_MAP()
};
