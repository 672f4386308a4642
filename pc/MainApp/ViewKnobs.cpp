// The view's knob assignment (cursor readouts, the horizontal pair). Each call
// is also kept in PanelOperations' log.
#include <memory>
#include <string>

#include "ExternalAppManager.h"
#include "FrontPanelBindings.h"
#include "GraticuleAreaManager.h"
#include "MarbleckView.h"
#include "PanelOperations.h"
#include "ostrivel.h"
#include "param_base.h"

namespace {

// The front panel's bound object when there is one, else a read of its own.
bool ReadParam(const char* name, long& value)
{
    // A bound object's answer is final: when its GetValue fails, no object of its own is tried.
    if (CFrontPanelBindings* b = CFrontPanelBindings::Current())
        if (CParamBase* p = b->Get(name)) return p->GetValue(value, -1) == 0;
    std::unique_ptr<CParamBase> p{CreateParam(name, "", 3)};
    return p && p->IsConnected() && p->GetValue(value, -1) == 0;
}

// Gives an empty name for a knob without a window or one that throws. That matches none of the
// names the callers compare with, so such a knob is left alone.
CString KnobSets(CCvxMPK& knob)
{
    if (!knob.m_hWnd) return CString();
    try {
        return knob.GetParamName();
    } catch (...) {
        return CString();
    }
}

// Exceptions stop here, so trouble with the first knob does not keep the second from being
// released.
void Release(CCvxMPK& knob)
{
    if (!knob.m_hWnd) return;
    try {
        knob.SetMPK(0, -1);
    } catch (...) {
    }
}

// One parameter name both set and shown, without an index.
void Assign(CCvxMPK& knob, const char* name)
{
    if (!knob.m_hWnd) return;
    try {
        knob.SetMPKEx(name, -1, name, -1);
    } catch (...) {
    }
}

}  // namespace

void CMarbleckView::ReleaseKnobs(int which)
{
    panelops::Record("ReleaseKnobs " + std::to_string(which));
    // 0 releases both knobs, 1 the first and 2 the second; another number is only logged.
    if (which == 0 || which == 1) Release(m_mpk1);
    if (which == 0 || which == 2) Release(m_mpk2);
}

void CMarbleckView::SyncCursorKnobs()
{
    panelops::Record("SyncCursorKnobs");
    long state = ENUM_OFF;
    // An unreadable state counts as OFF and leads to the releases below.
    if (!ReadParam("cursorMgr_state", state)) state = ENUM_OFF;
    if (state == ENUM_ON) {
        long function = -1, source = -1;
        if (!ReadParam("cursorMgr_function", function)) function = -1;
        // The vertical bar pair also serves when the function is unreadable or is one not tested
        // below.
        const char* upper = "cursorMgr_cursor1VBarPosReadOut";
        const char* lower = "cursorMgr_cursor2VBarPosReadOut";
        if (function == ENUM_CURSORhbar) {
            upper = "cursorMgr_cursor1HBarPosReadOut";
            lower = "cursorMgr_cursor2HBarPosReadOut";
        } else if (function == ENUM_CURSORscreen) {
            // In this mode both knobs belong to one cursor, its vertical position above and its
            // horizontal one below. A source other than ENUM_CURSOR1, an unreadable one included,
            // selects cursor 2.
            if (!ReadParam("cursorMgr_UISrcSelectorActive", source)) source = -1;
            const bool first = source == ENUM_CURSOR1;
            upper = first ? "cursorMgr_cursor1VBarPosReadOut" : "cursorMgr_cursor2VBarPosReadOut";
            lower = first ? "cursorMgr_cursor1HBarPosReadOut" : "cursorMgr_cursor2HBarPosReadOut";
        }
        Assign(m_mpk1, upper);
        Assign(m_mpk2, lower);
        return;
    }
    // With the cursors off, a knob is released only if it shows a readout that the branch above
    // can assign to it; a knob set to something else since then keeps its parameter. A new name
    // assigned above must be added to the matching list here.
    const CString top = KnobSets(m_mpk1);
    if (top == "cursorMgr_cursor1VBarPosReadOut" || top == "cursorMgr_cursor1HBarPosReadOut" ||
        top == "cursorMgr_cursor2VBarPosReadOut")
        Release(m_mpk1);
    const CString bottom = KnobSets(m_mpk2);
    if (bottom == "cursorMgr_cursor2VBarPosReadOut" || bottom == "cursorMgr_cursor2HBarPosReadOut" ||
        bottom == "cursorMgr_cursor1HBarPosReadOut")
        Release(m_mpk2);
}

void CMarbleckView::SwapDelayKnobs(long delayMode)
{
    // The first knob's present parameter decides for both knobs. If it is neither of the two
    // tested names, nothing changes. The second branch does not look at delayMode.
    const CString top = KnobSets(m_mpk1);
    if (delayMode == ENUM_OFF && top == "tposMgr_mainHRef") {
        Assign(m_mpk1, "horzCmdr_mainDTrigPosition");
        Assign(m_mpk2, "tposMgr_mainDelayHRef");
    } else if (top == "horzCmdr_mainDTrigPosition") {
        Assign(m_mpk1, "tposMgr_mainHRef");
        Assign(m_mpk2, "horzCmdr_mainTimePerDiv");
    }
}
bool CMarbleckView::SetFullHeight(int full)
{
    // When the graticule area refuses, the outside application's share stays as it was.
    if (!GraticuleArea().SetFullHeight(full)) return false;
    // An outside application beside the instrument learns how much of the screen the graticule has.
    if (ExternalAppManager* apps = ExternalAppManager::Current())
        apps->SetGraticuleShare(full ? ENUM_EXTAPPfullScreen : ENUM_EXTAPPhalfScreen);
    return true;
}
void CMarbleckView::ShowNoMomentaryReadout() { GraticuleArea().SetKnobActivity(0); }
