#include "FrameCommands.h"

#include "MainFrame.h"
#include "OpenByCommand.h"

void CloseForEndSession(CMainFrame& frame) { CloseTransients(frame); }

void CloseTransients(CMainFrame& frame)
{
    CloseLongOperation(frame);
    CloseDiagnosticsInProgress(frame);
}

void OnClockChanged(CMainFrame& frame) { frame.Invalidate(); }

CString ExpandParameterText(const CString& text) { return text; }

void PerformAutoset(CMainFrame&) {}

void ShowLongOperation(CMainFrame& frame, const CString& text)
{
    frame.longOperationShown = true;
    frame.longOperationText = text;
}

void CloseLongOperation(CMainFrame& frame)
{
    frame.longOperationShown = false;
    frame.longOperationText.Empty();
}

void ShowDiagnosticsInProgress(CMainFrame& frame) { frame.diagnosticsShown = true; }
void CloseDiagnosticsInProgress(CMainFrame& frame) { frame.diagnosticsShown = false; }

void OnBarCommand(CMainFrame&, int button, short)
{
    OpenByCommand(static_cast<UINT>(button));
}

void ReadFrameRegistryDivisors() {}
