#include "ExternalAppManager.h"

#include "entry_points.h"
#include "ostrivel.h"
#include "param_base.h"

namespace {
ExternalAppManager* s_current = nullptr;

// A binding kept only when its parameter is connected.
CParamBase* bindConnected(const char* name)
{
    CParamBase* p = CreateParam(CString(name), CString(""), 3);
    if (p && !p->IsConnected()) {
        delete p;
        p = nullptr;
    }
    return p;
}
}  // namespace

ExternalAppManager::ExternalAppManager()
    : m_windowShare(bindConnected("extAppMgr_windowAppFullScreen")), m_graticuleShare(bindConnected("extAppMgr_grendavik"))
{
    s_current = this;
}

ExternalAppManager::~ExternalAppManager()
{
    if (s_current == this) s_current = nullptr;
    for (CParamBase* p : {m_windowShare, m_graticuleShare}) {
        if (!p) continue;
        p->Disconnect();
        delete p;
    }
}

ExternalAppManager* ExternalAppManager::Current() { return s_current; }

bool ExternalAppManager::IsMinimized()
{
    long share = -1;
    return m_windowShare && m_windowShare->GetValue(share, -1) == 0 && share == ENUM_EXTAPPminimized;
}

void ExternalAppManager::SetFullScreen()
{
    if (m_windowShare) m_windowShare->SetValue(static_cast<long>(ENUM_EXTAPPfullScreen), -1);
}

void ExternalAppManager::SetMinimized()
{
    if (m_windowShare) m_windowShare->SetValue(static_cast<long>(ENUM_EXTAPPminimized), -1);
}

void ExternalAppManager::SetGraticuleShare(long value)
{
    if (m_graticuleShare) m_graticuleShare->SetValue(value, -1);
}
