// The zoom entries of the Vertical and Horiz/Acq menus and the marks of the
// zoom graticule split.
#include "MarbleckView.h"

#include "ViewCommandSupport.h"
#include "ostrivel.h"

namespace {

// Several commands can share a window: 33293 and 33266 both open 40239, so the second id has to be
// used, not the command.
constexpr viewcmd::OpenRow kZoomOpens[] = {
    {33293, 40239}, {33266, 40239}, {33398, 40308}, {33399, 40240}, {40222, 40222},
};

constexpr const char* kSplit = "zoomMgr_graticuleSplit";
// Two menus offer the same three splits, as 40187 to 40189 and 40190 to 40192. Ids three apart
// write the same value.
constexpr viewcmd::WriteRow kZoomWrites[] = {
    {40187, kSplit, -1, ENUM_GRAT5050}, {40190, kSplit, -1, ENUM_GRAT5050},
    {40188, kSplit, -1, ENUM_GRAT2080}, {40191, kSplit, -1, ENUM_GRAT2080},
    {40189, kSplit, -1, ENUM_GRAT100},  {40192, kSplit, -1, ENUM_GRAT100},
};

}  // namespace

bool CMarbleckView::ZoomCommand(UINT id, bool run)
{
    const auto* open = viewcmd::Find<viewcmd::OpenRow>(kZoomOpens, id);
    const auto* write = viewcmd::Find<viewcmd::WriteRow>(kZoomWrites, id);
    if (!open && !write) return false;
    if (!run) return true;
    if (open)
        OpenControlWindow(open->opens);
    else
        viewcmd::Write(write->name, write->value, write->index);
    return true;
}

// Returns the shared window id, so 33293 and 33266 both answer 40239; the split commands answer 0.
UINT CMarbleckView::ZoomWindowOf(UINT id) const
{
    const auto* open = viewcmd::Find<viewcmd::OpenRow>(kZoomOpens, id);
    return open ? open->opens : 0;
}

// Each call marks both groups, whichever item is being updated. With ENUM_GRAT2080 the marks go to
// 40188 and 40191.
void CMarbleckView::OnUpdateGraticuleSplit(CCmdUI* ui)
{
    long split = -1;
    if (!viewcmd::Read(kSplit, split)) split = -1;
    // MFC sets m_pMenu only while it updates a menu item; for other controls there is no menu to
    // mark.
    if (!ui->m_pMenu) return;
    // Both groups (the Vertical and the Horiz/Acq menu) carry the same mark.
    UINT first = 40187, second = 40190;
    if (split == ENUM_GRAT2080) {
        first = 40188;
        second = 40191;
    } else if (split == ENUM_GRAT100) {
        first = 40189;
        second = 40192;
    } else if (split != ENUM_GRAT5050) {
        first = second = ui->m_nID;
    }
    ui->m_pMenu->CheckMenuRadioItem(40190, 40192, second, MF_BYCOMMAND);
    ui->m_pMenu->CheckMenuRadioItem(40187, 40189, first, MF_BYCOMMAND);
}
