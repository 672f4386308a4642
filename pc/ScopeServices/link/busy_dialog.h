// The box shown while a request waits long for its reply: it reads the reply
// channel on every tick of its timer and closes once a read gave something.
#pragma once

#include "mfc/dialog.h"

class AsyncSocketProxy;

class BusyDialog : public CDialog {
public:
    static constexpr UINT kTemplateId = 201;
    static constexpr UINT kAnimationId = 202;
    static constexpr UINT kAnimationResource = 122;
    static constexpr UINT_PTR kTimerId = 1;
    static constexpr UINT kTimerMs = 750;
    static constexpr COLORREF kGround = RGB(39, 78, 117);
    static constexpr COLORREF kLightEdge = RGB(125, 163, 197);

    // Each read goes into buffer (size bytes).
    BusyDialog(AsyncSocketProxy* channel, BYTE* buffer, int size);
    ~BusyDialog() override;

    // The last read: its byte count, or -1 when the box closed without one.
    int LastRead() const { return lastRead_; }
    // "MvlScopeDifferentThread".
    static UINT DifferentThreadMessage();

protected:
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR nIDEvent);
    void OnDestroy();
    void OnPaint();
    HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    void OnLButtonDown(UINT nFlags, CPoint point);
    DECLARE_MESSAGE_MAP()

private:
    void Raise();

    AsyncSocketProxy* channel_;
    BYTE* buffer_;
    int size_;
    int lastRead_ = -1;
    HBRUSH ground_ = nullptr;
    CAnimateCtrl animation_;
};
