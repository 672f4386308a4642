#include "PanelOperations.h"

#include "ControlWindowSlots.h"
#include "ExternalAppManager.h"
#include "GraticuleAreaManager.h"
#include "MarbleckView.h"

#include <cstdio>
#include <mutex>

namespace panelops {
namespace {
std::mutex s_mutex;

void record(const std::string& text)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    Log().push_back(text);
}

std::string num(double v)
{
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}
}  // namespace

std::vector<std::string>& Log()
{
    static std::vector<std::string> log;
    return log;
}

void SwapDelayKnobs(long delayMode) { record("SwapDelayKnobs " + std::to_string(delayMode)); }
CMarbleckView* programView()
{
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    return slots ? slots->View() : nullptr;
}
void CloseMultiZoomWindow()
{
    record("CloseMultiZoomWindow");
    if (CMarbleckView* view = programView()) view->CloseMultiZoomWindow();
}
void CloseCursorWindow()
{
    record("CloseCursorWindow");
    if (CMarbleckView* view = programView()) view->CloseCursorWindow();
}
void KnobIncrement(int widget, double steps, bool coarse)
{
    record("KnobIncrement " + std::to_string(widget) + " " + num(steps) + " " + (coarse ? "1" : "0"));
    // Widget 0 is the upper readout (MPK1), 1 the lower one (MPK2); each steps
    // whatever its knob is assigned to.
    CMarbleckView* view = programView();
    if (!view) return;
    CCvxMPK& knob = view->Knob(widget == 1 ? 2 : 1);
    if (!knob.m_hWnd) return;
    try {
        knob.KnobIncrement(steps, coarse ? 1 : 0);
    } catch (...) {
        // A readout that refuses the call leaves the setting as it was.
    }
}
void SetKnobActivity(long kind)
{
    record("SetKnobActivity " + std::to_string(kind));
    CGraticuleAreaManager::Program().SetKnobActivity(static_cast<int32_t>(kind));
}
void ExtKnobStep(int index, long steps)
{
    record("KnobStep " + std::to_string(index) + " " + std::to_string(steps));
    if (ExternalAppManager* apps = ExternalAppManager::Current()) apps->KnobStep(index, steps);
}
void ExtSetKnobMode(int index, long mode)
{
    record("SetKnobMode " + std::to_string(index) + " " + std::to_string(mode));
    if (ExternalAppManager* apps = ExternalAppManager::Current()) apps->SetKnobMode(mode, index);
}
void ExtRestoreFromMinimized()
{
    record("RestoreFromMinimized");
    if (ExternalAppManager* apps = ExternalAppManager::Current()) apps->RestoreFromMinimized();
}
int ExtScreenIndex()
{
    ExternalAppManager* apps = ExternalAppManager::Current();
    return apps ? apps->ScreenIndex() : 0;
}
void ExtLeaveHalfScreen()
{
    record("LeaveHalfScreen");
    if (ExternalAppManager* apps = ExternalAppManager::Current()) apps->LeaveHalfScreen();
}
void Record(const std::string& text) { record(text); }
}  // namespace panelops
