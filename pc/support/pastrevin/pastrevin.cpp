/*
 * Opens the current model's help file at a topic; the name buffer is freed on return.
 */
#include "pastrevin.h"

#include <memory>

#include "ulvastra.h"
#include "outside/shellapi.h"

BOOL CallWinHelp(long helpId)
{
    CUIFeatures features;
    std::unique_ptr<char[]> file(features.GetHelpFileName());
    return WinHelpA(nullptr, file.get(), HELP_CONTEXT, static_cast<ULONG_PTR>(helpId));
}
