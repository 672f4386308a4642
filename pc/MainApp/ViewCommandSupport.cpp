/*
 * Each read, write or toggle builds a Param for one call: it borrows the front panel's bound
 * object if there is one, and otherwise owns a Transient that is disconnected and deleted on
 * return.
 */
#include "ViewCommandSupport.h"

#include <memory>

#include "FrontPanelBindings.h"
#include "entry_points.h"
#include "param_base.h"

namespace viewcmd {

Transient::Transient(const char* name) : m_param(CreateParam(name, LocalHostName(), 3))
{
    // An object that never connected is deleted without Disconnect; the null pointer left behind
    // is what the bool conversion reports.
    if (m_param && !m_param->IsConnected()) {
        delete m_param;
        m_param = nullptr;
    }
}

Transient::~Transient()
{
    if (!m_param) return;
    m_param->Disconnect();
    delete m_param;
}

Param::Param(const char* name)
{
    if (CFrontPanelBindings* b = CFrontPanelBindings::Current()) m_bound = b->Get(name);
    if (!m_bound) {
        m_own = std::make_unique<Transient>(name);
        if (!*m_own) m_own.reset();
    }
}

CParamBase* Param::get() const { return m_bound ? m_bound : m_own ? m_own->operator->() : nullptr; }

bool Write(const char* name, long value, long index)
{
    Param p(name);
    return p && p->SetValue(value, index) == 0;
}

bool WriteText(const char* name, const CString& text, long index)
{
    Param p(name);
    return p && p->SetValue(text, index) == 0;
}

bool Read(const char* name, long& value, long index)
{
    Param p(name);
    return p && p->GetValue(value, index) == 0;
}

void Toggle(const ToggleRow& row)
{
    long now = 0;
    // A failed read writes nothing. With a=1 and b=0, a reading of 1 becomes 0, and a reading of 0
    // or 5 becomes 1.
    if (!Read(row.name, now)) return;
    Write(row.name, now == row.a ? row.b : row.a);
}

}  // namespace viewcmd
