// The overlay's picture for remote-control programs that copy the screen: they
// cannot see an overlay, so while the snapshot mode is on the view copies the
// overlay surface into a bitmap of its own a few times a second and paints that.
#pragma once

#include "mfc/gdi.h"

class CView;

class CRemoteSnapshot {
public:
    explicit CRemoteSnapshot(CView* view) : m_view(view) {}
    ~CRemoteSnapshot();
    CRemoteSnapshot(const CRemoteSnapshot&) = delete;
    CRemoteSnapshot& operator=(const CRemoteSnapshot&) = delete;

    // Makes the snapshot bitmap and turns the mode on: 1, or 0 with nothing made.
    int Begin();
    // Turns the mode off and releases the bitmap.
    void End();
    // Copies the overlay's picture of the graticules onto target (OR-ed with what
    // is there), or into the snapshot bitmap when there is no target.
    void Take(CDC* target);
    // Paints the held snapshot onto target.
    void Draw(CDC* target);

    // 0: a new snapshot is wanted; 2: one is held.
    int GetState() const { return m_state; }
    void RequestNew() { m_state = 0; }
    void MarkHeld() { m_state = 2; }

private:
    CView* m_view;
    int m_state = 2;
    CDC m_memory;
    CBitmap m_bitmap;
    HGDIOBJ m_replaced = nullptr;   // the context's own bitmap
    bool m_begun = false;
};

// The short hard-copy handshake around a snapshot: hardcopyMgr_toggle is asked
// to start unless it reads ready, then polled for ready for at most 1 s; done
// afterwards.
void WaitHardcopyReadyShort();
void SetHardcopyDone();
// At each painting of the graticule area while the mode is on: a new snapshot
// when one is wanted, then the held one onto target.
void PaintRemoteSnapshot(CRemoteSnapshot* snapshot, CDC* target);

// Whether the snapshot mode is on, and the idle request for a new snapshot then.
bool IsSnapshotModeOn();
void RequestNewRemoteSnapshot();
// 1 when the instrument is set up for a remote-control program ("VNCpcAnywhere").
int IsRemoteViewAvailable();
