// The readout manager of the Pandrel library: the main program hands it its display
// record and the view and has it draw the readouts. The operations are in their
// fixed slot order (no destructor slot: the caller frees the object with the
// run-time allocator after Disconnect).
#pragma once

#include <cstdint>

#include "SharedData.h"
#include "base/types.h"
#include "mfc/string.h"

class CDC;

class IReadoutManager {
public:
    virtual void Connect(SharedData* data, HWND view, UINT paintMessage) = 0;  // 0
    virtual void Draw(CDC* dc) = 0;                                            // 1
    virtual void UpdateLayout() = 0;                                           // 2
    virtual void DrawSideReadouts(CDC* dc) = 0;                                // 3
    virtual void SetLowerWindowShown(int shown) = 0;                           // 4
    virtual int HitTest(int x, int y) = 0;                                     // 5
    virtual void ButtonUp(int x, int y) = 0;                                   // 6
    virtual void MouseMove(int x, int y) = 0;                                  // 7
    virtual void Disconnect() = 0;                                             // 8
    // 1 intensity, 4 record length, 0 none.
    virtual void SetKnobActivity(int32_t kind) = 0;  // 9
    // The caller keeps the two integers.
    virtual void HandleObjectMessage(int kind, const int32_t* pair) = 0;  // 10
    virtual CString GetGroupText(int group) = 0;                          // 11
    virtual CString GetGroupTitle(int group) = 0;                         // 12
    virtual double GetGroupNumber(int index) = 0;                         // 13
    virtual double GetGroupLimit(int index) = 0;                          // 14
    // The readout background: 1 and 2 are the meaningful modes.
    virtual void SetMode(int mode) = 0;  // 15

protected:
    ~IReadoutManager() = default;
};

// Exported by name; a new manager or null.
extern "C" IReadoutManager* GetReadoutManagerInterface();
using GetReadoutManagerInterfaceFn = IReadoutManager* (*)();
