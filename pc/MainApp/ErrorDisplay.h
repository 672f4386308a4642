// The instrument's error reports on screen: a confirmer, a notification or the
// status line, by the report's type. Reports come on the client library's thread
// and may come before the main frame and view exist; then a short-lived worker
// waits for them.
#pragma once

#include <atomic>

#include "listeners.h"

class CWnd;

// What the display reaches of the program; the program's own unless a test sets another.
class ErrorDisplayHost {
public:
    virtual ~ErrorDisplayHost() = default;
    virtual bool FrameAndViewExist() = 0;
    // The frame's flag that a type-2 notice is on screen (null without a frame).
    virtual std::atomic<long>* ErrorShown() = 0;
    virtual void Confirm(const CString& text, const CString& name, long index) = 0;
    // "MvlScopeDifferentThread" to the main frame with code; the frame owns text.
    virtual void Post(unsigned code, CString* text) = 0;
    virtual void StatusLine(const CString& text, int seconds) = 0;
};
void SetErrorDisplayHostForTests(ErrorDisplayHost* host);

struct PendingError {
    long type = 0;
    long code = 0;
    long paramId = 0;
    long index = -1;
    CString confirmer;
    long confirmerIndex = -1;
    CString message;
};

class ErrorDisplayTarget : public CErrorTarget {
public:
    void Error(long code, long type, long paramId, long index, const CString& confirmer, long confirmerIndex,
               const CString& message) override;
    // One report on the user-interface side: 0 the confirmer; 1, 2 and 3 posted
    // to the main frame (codes 7, 8 and 9); any other type the status line for 4 s.
    static void ShowError(long type, const CString& confirmer, long confirmerIndex, const CString& message);
    virtual ~ErrorDisplayTarget() = default;
};
