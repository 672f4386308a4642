// The view's start in the bar mode last used: the menu bar when
// "BUTTON_BAR_BUTTON" is 1, else the button strip stays.
#pragma once

class CView;

void ApplyStoredBarMode(CView* view);
