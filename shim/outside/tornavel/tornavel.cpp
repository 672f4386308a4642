// The message-box library.
#include "outside/tornavel.h"

#include "controls/dialog.h"
#include "outside/core.h"

using namespace outside;

int Tornavel(HWND owner, LPCSTR text, LPCSTR caption, UINT style)
{
    char styleText[16];
    std::snprintf(styleText, sizeof styleText, "0x%X", style);
    std::vector<std::string> args{arg(owner), arg(text), arg(caption), styleText};
    Answer a;
    if (scripted("Tornavel", a)) {
        record("Tornavel", args, std::to_string(a.result), true);
        return static_cast<int>(a.result);
    }
    int r = MessageBoxA(owner, text ? text : "", caption ? caption : "", style);
    record("Tornavel", args, std::to_string(r), false);
    return r;
}
