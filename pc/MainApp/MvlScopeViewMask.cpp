// The view's Masks menu and the mask-edit indicator.
#include "MarbleckView.h"

#include "ControlWindowSlots.h"
#include "ViewCommandSupport.h"
#include "ostrivel.h"
#include "outside/notify.h"
#include "param_base.h"

namespace {

// Each row pairs a command with the window it opens. The two are equal throughout this table, yet
// MaskCommand and MaskWindowOf use the second, so a row may differ.
constexpr viewcmd::OpenRow kMaskOpens[] = {
    {33474, 33474}, {33515, 33515}, {33475, 33475}, {33478, 33478}, {33476, 33476}, {33477, 33477},
    {33499, 33499}, {33479, 33479}, {33480, 33480}, {33481, 33481},
};
constexpr viewcmd::ToggleRow kMaskToggles[] = {{33500, "mask_displayMask", ENUM_ON, ENUM_OFF}};
// Editing opens only while the instrument allows it.
constexpr UINT kMaskEdit[] = {33508, 33509};

}  // namespace

bool CMarbleckView::MaskCommand(UINT id, bool run)
{
    const auto* open = viewcmd::Find<viewcmd::OpenRow>(kMaskOpens, id);
    const auto* toggle = viewcmd::Find<viewcmd::ToggleRow>(kMaskToggles, id);
    const bool edit = id == kMaskEdit[0] || id == kMaskEdit[1];
    if (!open && !toggle && !edit) return false;
    // With run false the call only answers whether the command belongs to this menu, and nothing
    // is opened or changed.
    if (!run) return true;
    if (open) {
        OpenControlWindow(open->opens);
    } else if (toggle) {
        viewcmd::Toggle(*toggle);
    } else {
        long allowed = ENUM_DBMStrue;
        {
            // An instrument that cannot say is not taken as forbidding it.
            viewcmd::Transient editing("mask_isEditingAllowed");
            // Resets the value after a failed read, in case the call altered it. If the parameter
            // cannot be bound, the initial true stands.
            if (editing && editing->SyncGetValue(allowed, -1) != 0) allowed = ENUM_DBMStrue;
        }
        if (allowed == ENUM_DBMSfalse) {
            Informer(this, static_cast<short>(261));
            // True although nothing opened: the command was recognised and the user has been told.
            return true;
        }
        OpenControlWindow(id);
    }
    return true;
}

UINT CMarbleckView::MaskWindowOf(UINT id) const
{
    if (const auto* open = viewcmd::Find<viewcmd::OpenRow>(kMaskOpens, id)) return open->opens;
    // 0 means no window, which is also the answer for the display toggle 33500.
    return id == kMaskEdit[0] || id == kMaskEdit[1] ? id : 0;
}

void CMarbleckView::UpdateMaskEditIndicator()
{
    viewcmd::Param indicator("extAppMgr_UIctrlWin");
    long value = 0;
    // Without a known current value nothing is written, since the steps below depend on it.
    if (!indicator || indicator->SyncGetValue(value, -1) != 0) return;
    ControlWindowSlots* slots = ControlWindowSlots::Current();
    if (slots && slots->HasMaskEditWindow()) {
        // Written only over none, so an indicator already set is left alone and repeated calls
        // cause no further writes.
        if (value == ENUM_EXTAPPnone) indicator->SetValue(static_cast<long>(ENUM_EXTAPPmaskEditHSCW), -1);
    } else if (value != ENUM_EXTAPPnone) {
        indicator->SetValue(static_cast<long>(ENUM_EXTAPPnone), -1);
    }
}
