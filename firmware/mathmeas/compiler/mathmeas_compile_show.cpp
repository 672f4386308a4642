// The shell's look at one compile: the code blocks a statement compiles to, or
// why it does not compile.
#include <cstdio>

#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_parser.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "platform/log/sys_log.h"
#include "shellSym.h"

namespace {

void logErrors(const MathMeasStatus& status)
{
    // The log call takes word-sized arguments, hence the casts on numbers and strings alike.
    // Errors are fetched from index 0 but shown from 1.
    const uint16_t n = status.MathMeasFetchErrorCount();
    SYS_syncLogMsg("mathmeasCompileShow: %d error(s), %s, error code %d\n", static_cast<_Vx_usr_arg_t>(n),
                   reinterpret_cast<_Vx_usr_arg_t>(status.MathMeasIsNonRecoverable() ? "non-recoverable"
                                                                                     : "recoverable"),
                   static_cast<_Vx_usr_arg_t>(status.MathMeasFetchErrorCode()));
    for (uint16_t i = 0; i < n; ++i)
        SYS_syncLogMsg("    error %d: \"%s\" at %d\n", static_cast<_Vx_usr_arg_t>(i + 1),
                       reinterpret_cast<_Vx_usr_arg_t>(status.MathMeasFetchErrorMessage(i)),
                       static_cast<_Vx_usr_arg_t>(status.MathMeasFetchErrorPosition(i)));
}

// The program's blocks as the executor reads them: mode and identifiers.
void logProgram(MathMeas_RTL_Data* program)
{
    const uint16_t blocks = program->MathMeas_FetchNumberOfCodeBlocks();
    SYS_syncLogMsg("mathmeasCompileShow: %d code block(s), %d source(s), %d constant(s)\n",
                   static_cast<_Vx_usr_arg_t>(blocks),
                   static_cast<_Vx_usr_arg_t>(program->MathMeas_FetchNumberOfSources()),
                   static_cast<_Vx_usr_arg_t>(program->MathMeas_FetchNumberOfScalarConstants()));
    for (uint16_t b = 0; b < blocks; ++b) {
        MathMeas_RTL_Data::CodeGenInfo* info = program->MathMeas_FetchCodeGenInfo(b);
        // Starts as an empty string, so a block without identifiers still prints cleanly.
        char ids[200] = "";
        size_t used = 0;
        // At least 9 bytes are free on entry to the body, enough for a space, a 16-bit number with
        // its sign and the terminator. Longer lists are cut without notice: with three-digit
        // identifiers the loop ends after 48 of them, at 192 characters.
        for (uint16_t i = 0; i < info->usDepth && used + 8 < sizeof ids; ++i)
            used += static_cast<size_t>(
                std::snprintf(ids + used, sizeof ids - used, " %d", static_cast<int>(info->usCodeGeneratorIds[i])));
        SYS_syncLogMsg("    program block %d: mode %d, identifiers%s\n", static_cast<_Vx_usr_arg_t>(b),
                       static_cast<_Vx_usr_arg_t>(info->usExecutionMode), reinterpret_cast<_Vx_usr_arg_t>(ids));
    }
}

}  // namespace

// Returns 0 when the statement compiles and -1 when it does not or text is null. The stack and the
// program both belong to this function.
int mathmeasCompileShow(const char* text)
{
    if (text == nullptr) {
        SYS_syncLogMsg("mathmeasCompileShow: no statement given\n");
        return -1;
    }
    MathMeasStatus status;
    MathMeasDBptrs outputs{};
    outputs.kind = 0;   // nothing is published
    // The compiler's two steps, so that the analysed stack's blocks can be shown.
    MathMeasTokenStack* stack = MathMeas_Expression_Tokenizer(text, &status);
    // Stays null when tokenizing fails as well, so the one test below covers both steps.
    MathMeas_RTL_Data* program = nullptr;
    if (stack != nullptr && !status.MathMeasIsError())
        program = MathMeas_Expression_Analyzier(stack, &outputs, &status);
    if (program == nullptr) {
        logErrors(status);
        // The tokenizer may have returned no stack; deleting null does nothing.
        delete stack;
        return -1;
    }
    if (MathMeasTokenStackElem* end = stack->MathMeasFetchTail())
        end->MathMeasFetchSemanticState()->MathMeasSemanticStateDisplay();
    // The stack's blocks are shown with their handles, then the program's with bare identifiers,
    // so the two forms can be compared. The stack must outlive this loop.
    for (uint16_t j = 0; j < stack->MathMeasFetchCodeBlockCount(); ++j)
        stack->MathMeasFetchCodeBlock(j)->MathMeasCodeBlockDisplay();
    logProgram(program);
    // Neither object is released before both displays are done.
    delete program;
    delete stack;
    return 0;
}

SHELL_FUNC(mathmeasCompileShow);
