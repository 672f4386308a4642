#include "param_info.h"

#include <cstdio>

IMPLEMENT_DYNCREATE(CParamInfo, CCmdTarget)

// An empty message map, written out: the macros' handler alias would go unused.
const AFX_MSGMAP* CParamInfo::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_MSGMAP* CParamInfo::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr, AfxSig_end, {nullptr}}};
    static const AFX_MSGMAP map = {&CCmdTarget::GetThisMessageMap, entries};
    return &map;
}

CParamInfo::CParamInfo(const CParamInfo& other)
    : CCmdTarget(), m_name(other.m_name), m_indexCount(other.m_indexCount), m_id(other.m_id), m_type(other.m_type)
{
}

CParamInfo& CParamInfo::operator=(const CParamInfo& other)
{
    if (this != &other) {
        m_name = other.m_name;
        m_indexCount = other.m_indexCount;
        m_id = other.m_id;
        m_type = other.m_type;
    }
    return *this;
}

CString CParamInfo::TypeName() const
{
    switch (m_type) {
    case 20: return "Short/Enum";
    case 21: return "Long";
    case 23: return "Float";
    case 24: return "Double";
    case 26: return "String";
    case 28: return "EnumList";
    case 29: return "LongList";
    case 30: return "FloatList";
    default: {
        char buf[24];
        std::snprintf(buf, sizeof buf, "[%ld]", m_type);
        return buf;
    }
    }
}
