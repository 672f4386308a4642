/*
 * Routes each report to the current ErrorDisplayHost, either at once on the calling thread or
 * later from a worker thread. Error shows a report directly when the frame and view exist and, for
 * type 2, when it can also set the shared "shown" flag; otherwise it hands a heap copy to
 * showLater, which polls until both conditions hold. Both paths end in ShowError, which picks the
 * host call by type.
 */
#include "ErrorDisplay.h"

#include <memory>

#include "FrameCommands.h"
#include "MainFrame.h"
#include "MarbleckView.h"
#include "kernel/handle.h"
#include "kernel/thread.h"
#include "kernel/wait.h"
#include "kernel/time.h"
#include "outside/notify.h"

namespace {
constexpr DWORD kStepMs = 500;

CMainFrame* programFrame() { return dynamic_cast<CMainFrame*>(ProgramMainWindow()); }

CMarbleckView* programView()
{
    CMainFrame* frame = programFrame();
    return frame ? dynamic_cast<CMarbleckView*>(frame->GetActiveView()) : nullptr;
}

class ProgramDisplayHost : public ErrorDisplayHost {
public:
    bool FrameAndViewExist() override
    {
        CMainFrame* frame = programFrame();
        CMarbleckView* view = programView();
        return frame && frame->m_hWnd && view && view->m_hWnd;
    }
    std::atomic<long>* ErrorShown() override
    {
        CMainFrame* frame = programFrame();
        return frame ? &frame->errorShown : nullptr;
    }
    void Confirm(const CString& text, const CString& name, long index) override
    {
        ConfirmerNotification(programView(), text, name, index);
    }
    void Post(unsigned code, CString* text) override
    {
        CMainFrame* frame = programFrame();
        // The receiver owns the text only once the message is queued; with no frame or a failed
        // post it must be deleted here or it leaks.
        if (!frame || !::PostMessageA(frame->m_hWnd, FrameMessages::Get().differentThread, code,
                                      reinterpret_cast<LPARAM>(text)))
            delete text;
    }
    void StatusLine(const CString& text, int seconds) override
    {
        if (CMarbleckView* view = programView()) view->StatusLine().ShowMessage(text, seconds);
    }
};

ProgramDisplayHost s_programDisplay;
ErrorDisplayHost* s_displayHost = &s_programDisplay;

// One step: clear to set. Two reports at one moment cannot both find it clear.
bool claim(std::atomic<long>* shown)
{
    long clear = 0;
    // A null flag counts as not claimed, so a type 2 report keeps waiting while there is no frame.
    return shown && shown->compare_exchange_strong(clear, 1);
}

DWORD WINAPI showLater(LPVOID param)
{
    std::unique_ptr<PendingError> pending(static_cast<PendingError*>(param));
    while (!s_displayHost->FrameAndViewExist())
        Sleep(kStepMs);
    // Only type 2 waits for the flag, and claiming sets it, so two waiting workers go on one after
    // the other.
    if (pending->type == 2)
        while (!claim(s_displayHost->ErrorShown()))
            Sleep(kStepMs);
    ErrorDisplayTarget::ShowError(pending->type, pending->confirmer, pending->confirmerIndex, pending->message);
    return 0;
}

void queue(PendingError* pending)
{
    HANDLE thread = CreateThread(nullptr, 0, &showLater, pending, 0, nullptr);
    // Without a thread nobody else would free the report, so it is dropped here.
    if (!thread) {
        delete pending;
        return;
    }
    // Closing the handle does not stop the thread; it runs on and frees the report itself.
    CloseHandle(thread);
}
}  // namespace

void SetErrorDisplayHostForTests(ErrorDisplayHost* host) { s_displayHost = host ? host : &s_programDisplay; }

void ErrorDisplayTarget::Error(long code, long type, long paramId, long index, const CString& confirmer,
                               long confirmerIndex, const CString& message)
{
    if (s_displayHost->FrameAndViewExist() && (type != 2 || claim(s_displayHost->ErrorShown()))) {
        ShowError(type, confirmer, confirmerIndex, message);
        return;
    }
    // The values follow the member order of PendingError, type before code, the reverse of the
    // parameters.
    queue(new PendingError{type, code, paramId, index, confirmer, confirmerIndex, message});
}

void ErrorDisplayTarget::ShowError(long type, const CString& confirmer, long confirmerIndex, const CString& message)
{
    switch (type) {
    case 0:
        s_displayHost->Confirm(message, confirmer, confirmerIndex);
        break;
    case 1:
        s_displayHost->Post(kRequestStatusText, new CString(message));
        break;
    case 2:
        s_displayHost->Post(kRequestTimedNotice, new CString(message));
        break;
    case 3:
        s_displayHost->Post(kRequestFatalNotice, new CString(message));
        break;
    default:
        s_displayHost->StatusLine(message, 4);
        break;
    }
}
