// The area selector of the graticule area: its rubber band and the area commands
// come with the view's area selection; it is created with the display record and
// the view so that painting and presses always find one.
#pragma once

#include "SharedData.h"

class CDC;
class CWnd;

class CAreaSelector {
public:
    CAreaSelector(SharedData* data, CWnd* view) : m_data(data), m_view(view) {}
    void Draw(CDC*) {}
    SharedData* Data() const { return m_data; }
    CWnd* View() const { return m_view; }

private:
    SharedData* m_data;
    CWnd* m_view;
};
