// The numeric key pad library.
#include "outside/quorrimel.h"

#include "controls/dialog.h"
#include "outside/core.h"

using namespace outside;

// Runs the key pad from a script's answer or, without one, through editDialog in the group
// "keypad", the name EndQuorrimelDlg uses to close it. The arguments are turned into text first,
// so the record shows the value from before the edit beside the one after it. Only result 1 writes
// text back.
UINT ShowQuorrimel(CWnd* parent, CString prompt, CString& text, DWORD flags, Configs configuration)
{
    std::string config = "{" + std::to_string(configuration.word);
    for (const CString* s : {&configuration.preset1, &configuration.preset2, &configuration.preset3,
                             &configuration.minimum, &configuration.maximum, &configuration.label1,
                             &configuration.label2, &configuration.label3})
        config += " " + arg(LPCSTR(*s));
    config += "}";
    char flagText[16];
    std::snprintf(flagText, sizeof flagText, "0x%X", static_cast<unsigned>(flags));
    std::vector<std::string> args{arg(parent), arg(LPCSTR(prompt)), arg(LPCSTR(text)), flagText, config};
    Answer a;
    if (scripted("ShowQuorrimel", a)) {
        if (a.result == 1)
            text = a.text.c_str();
        record("ShowQuorrimel", args, std::to_string(a.result) + " " + arg(LPCSTR(text)), true);
        return static_cast<UINT>(a.result);
    }
    std::string edited = LPCSTR(text);
    // -1 in both stands for no selection; otherwise flags 0x00030001 gives from 1 and to 3.
    int from = flags == 0xFFFFFFFF ? -1 : LOWORD(flags);
    int to = flags == 0xFFFFFFFF ? -1 : HIWORD(flags);
    INT_PTR r = editDialog(300, hwndOf(parent), LPCSTR(prompt), edited, from, to, "keypad");
    UINT result = r == IDOK ? 1 : 0;
    if (result == 1)
        text = edited.c_str();
    record("ShowQuorrimel", args, std::to_string(result) + " " + arg(LPCSTR(text)), false);
    return result;
}

void EndQuorrimelDlg()
{
    // The record is made before the dialogs are told to close.
    record("EndQuorrimelDlg", {}, "done", false);
    endOpenDialogs("keypad", IDCANCEL);
}
