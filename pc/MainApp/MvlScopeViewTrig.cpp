// The view's Trig menu: the setup windows, the quick-select trigger types and the
// setup items that select their type before their window opens.
#include "MarbleckView.h"

#include "ViewCommandSupport.h"
#include "ostrivel.h"

namespace {

// Both tables below write this one parameter, so a quick selection and a setup item for the same
// type have the same effect on it.
constexpr const char* kMainType = "trigMgr_uiMainType";

// "Wi&ndow Setup..." leaves the type as it is.
constexpr viewcmd::OpenRow kTrigOpens[] = {
    {32817, 32817}, {40150, 40150}, {33409, 33409}, {32830, 32830}, {32831, 32831}, {33408, 33408}, {33407, 33407},
};

// These commands write the type and open nothing, so TrigWindowOf gives 0 for them.
constexpr viewcmd::WriteRow kQuickSelect[] = {
    {40160, kMainType, -1, ENUM_TRIGedge},    {40161, kMainType, -1, ENUM_TRIGglitch},
    {40162, kMainType, -1, ENUM_TRIGwidth},   {40163, kMainType, -1, ENUM_TRIGrunt},
    {40165, kMainType, -1, ENUM_TRIGtimeout}, {40166, kMainType, -1, ENUM_TRIGtransition},
    {40167, kMainType, -1, ENUM_TRIGsetupHold}, {40168, kMainType, -1, ENUM_TRIGpattern},
    {40169, kMainType, -1, ENUM_TRIGstate},   {40170, kMainType, -1, ENUM_TRIGvideoType},
    {40171, kMainType, -1, ENUM_TRIGcomm},    {40172, kMainType, -1, ENUM_TRIGserial},
};

// The id serves twice, as menu command and as window to open: 32819 selects ENUM_TRIGedge and then
// opens window 32819.
constexpr viewcmd::WriteOpenRow kSetups[] = {
    {32819, kMainType, ENUM_TRIGedge},    {32820, kMainType, ENUM_TRIGglitch},
    {32821, kMainType, ENUM_TRIGwidth},   {33300, kMainType, ENUM_TRIGrunt},
    {32822, kMainType, ENUM_TRIGtimeout}, {32823, kMainType, ENUM_TRIGtransition},
    {32824, kMainType, ENUM_TRIGsetupHold}, {32825, kMainType, ENUM_TRIGpattern},
    {32826, kMainType, ENUM_TRIGstate},   {32827, kMainType, ENUM_TRIGvideoType},
    {32828, kMainType, ENUM_TRIGcomm},    {33498, kMainType, ENUM_TRIGserial},
};

// Quick-select "Wi&ndow" has no type of its own to select.
constexpr UINT kQuickSelectWindow = 40164;

}  // namespace

// Follows the same run convention as MeasCommand: false only asks whether the id is known. Command
// 40164 passes the first test but matches no branch, so it is reported as handled and the trigger
// type stays as it was.
bool CMarbleckView::TrigCommand(UINT id, bool run)
{
    const auto* open = viewcmd::Find<viewcmd::OpenRow>(kTrigOpens, id);
    const auto* quick = viewcmd::Find<viewcmd::WriteRow>(kQuickSelect, id);
    const auto* setup = viewcmd::Find<viewcmd::WriteOpenRow>(kSetups, id);
    if (!open && !quick && !setup && id != kQuickSelectWindow) return false;
    if (!run) return true;
    if (open) {
        OpenControlWindow(open->opens);
    } else if (quick) {
        viewcmd::Write(quick->name, quick->value, quick->index);
    } else if (setup) {
        // The type is set first, so the window opens on the trigger it is meant to set up. The
        // result of the write is not looked at: the window opens either way.
        viewcmd::Write(setup->name, setup->value);
        OpenControlWindow(setup->id);
    }
    return true;
}

// Finds the window a command belongs to without running it; 0 means none. It must agree with what
// TrigCommand opens, so a new setup row serves both.
UINT CMarbleckView::TrigWindowOf(UINT id) const
{
    if (const auto* open = viewcmd::Find<viewcmd::OpenRow>(kTrigOpens, id)) return open->opens;
    return viewcmd::Find<viewcmd::WriteOpenRow>(kSetups, id) ? id : 0;
}
