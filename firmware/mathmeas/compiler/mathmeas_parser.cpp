#include "mathmeas/compiler/mathmeas_parser.h"

#include <cctype>
#include <cstring>
#include <memory>

#include "mathmeas/compiler/mathmeas_characteristics.h"
#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_db_headers.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/math_rtl_data.h"
#include "mathmeas/runtime/mathmeas_assert.h"

#define PARSER_ASSERT(expr) MATHMEAS_ASSERT("mathmeas/mathmeas_parser", expr)

namespace {

// What every production of one statement shares.
struct Parse {
    const char* text;
    uint16_t length;
    MathMeas_Environment_Manager* manager;
    MathMeasStatus* status;
    uint16_t depth;   // expressions open around the current position
};

char fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

void record(Parse& p, const char* message, uint16_t pos, ErrorRecoverability recoverability)
{
    p.status->MathMeasSetError(message, p.text, pos, recoverability);
}

// The recoverability the record already has: an error after an inner
// non-recoverable one stays non-recoverable.
ErrorRecoverability current(const Parse& p) { return p.status->MathMeasFetchRecoverability(); }

// Records message as non-recoverable, restores the position and fails.
bool failHard(Parse& p, uint16_t* pos, uint16_t start, const char* message)
{
    record(p, message, *pos, NONRECOVERABLE);
    *pos = start;
    return false;
}

// Records message with the record's recoverability, restores the position and fails.
bool failCurrent(Parse& p, uint16_t* pos, uint16_t start, const char* message)
{
    record(p, message, *pos, current(p));
    *pos = start;
    return false;
}

// After a failed alternative: false when the record is non-recoverable (the
// caller fails at once); otherwise clears it and restores the position.
bool recover(Parse& p, uint16_t* pos, uint16_t start)
{
    if (!p.status->MathMeasIsRecoverableAndClearError())
        return false;
    *pos = start;
    return true;
}

void skipWhiteSpace(const Parse& p, uint16_t* pos)
{
    while (*pos < p.length) {
        const unsigned char c = static_cast<unsigned char>(p.text[*pos]);
        if (!std::isspace(c) && !std::iscntrl(c))
            break;
        ++*pos;
    }
}

// A production's work stacks, on the heap: the productions recurse once per
// operator and parenthesis, and the compiling task's stack holds only their
// frames.
template <int N>
struct WorkStacks {
    MathMeasTokenStack stacks[N];
};
template <int N>
std::unique_ptr<WorkStacks<N>> workStacks()
{
    return std::make_unique<WorkStacks<N>>();
}

// Moves every operator left on ops to out, top of the stack first.
void moveOperators(MathMeasTokenStack* ops, MathMeasTokenStack* out)
{
    while (MathMeasTokenStackElem* op = ops->MathMeasPopTok())
        out->MathMeasPushTok(op);
}

}  // namespace

int mathmeas_strcasecmp(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return a == b ? 0 : 1;
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (fold(*a) != fold(*b))
            return 1;
    return *a == *b ? 0 : 1;
}

namespace {

bool mathmeas_ParseTerminal(Parse& p, uint16_t* pos, const char* terminal)
{
    skipWhiteSpace(p, pos);
    if (*terminal == '\0')
        return true;
    PARSER_ASSERT(*pos <= p.length);
    const size_t n = std::strlen(terminal);
    bool found = static_cast<size_t>(p.length - *pos) >= n;
    for (size_t i = 0; found && i < n; ++i)
        found = fold(p.text[*pos + i]) == fold(terminal[i]);
    if (!found) {
        record(p, "Failed to find an expected token", *pos, RECOVERABLE);
        return false;
    }
    *pos = static_cast<uint16_t>(*pos + n);
    return true;
}

// ---- Terminal readers: one token of the reader's type onto out.

bool readToken(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenType type, uint16_t operands,
               MathMeasTokenStackElem** made = nullptr)
{
    const uint16_t start = *pos;
    auto* token = new MathMeasTokenStackElem(type, p.text, pos, operands, p.status);
    if (p.status->MathMeasIsError()) {
        *pos = start;
        delete token;
        return false;
    }
    out->MathMeasPushTok(token);
    if (made != nullptr)
        *made = token;
    return true;
}

bool mathmeas_Scaler(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    return readToken(p, pos, out, MATHMEAS_SCALER_TOKEN, 0);
}
bool mathmeas_UserConst(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    return readToken(p, pos, out, MATHMEAS_USER_CONSTANT_TOKEN, 0);
}
bool mathmeas_Wfm(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    return readToken(p, pos, out, MATHMEAS_WFM_SOURCE_TOKEN, 0);
}
bool mathmeas_RefWfm(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    return readToken(p, pos, out, MATHMEAS_TARGET_TOKEN, 0);
}
bool mathmeas_BinaryOperator(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    return readToken(p, pos, out, MATHMEAS_OPERATOR_TOKEN, 2);
}
bool mathmeas_AssignmentOperator(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    return readToken(p, pos, out, MATHMEAS_ASSIGNMENT_TOKEN, 2);
}
bool mathmeas_UnaryOperator(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    return readToken(p, pos, out, MATHMEAS_UNARY_OPERATOR_TOKEN, 1);
}
bool mathmeas_FunctionName(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStackElem** function)
{
    return readToken(p, pos, out, MATHMEAS_FUNCTION_TOKEN, 0, function);
}

// ---- Support for the spectral functions: one channel or math waveform only.

bool mathmeas_spectralArgOK(const char* name)
{
    static const char* const accepted[] = {"ch1", "ch2", "ch3", "ch4", "math1", "math2", "math3", "math4"};
    for (const char* a : accepted)
        if (mathmeas_strcasecmp(name, a) == 0)
            return true;
    return false;
}

bool mathmeas_spectralFuncSyntaxOK(MathMeasTokenStackElem* function, MathMeasTokenStack* normalizable)
{
    const char* name = function->MathMeasFetchTokenText();
    static const char spectral[] = "SPECTRAL";
    for (size_t i = 0; i + 1 < sizeof spectral; ++i)
        if (name == nullptr || fold(name[i]) != spectral[i])
            return true;   // (also stops at the name's end)
    MathMeasTokenStackElem* only = normalizable->MathMeasFetchHead();
    return only != nullptr && only == normalizable->MathMeasFetchTail() &&
           only->MathMeasFetchTokenType() == MATHMEAS_WFM_SOURCE_TOKEN &&
           mathmeas_spectralArgOK(only->MathMeasFetchTokenText());
}

// ---- Productions

bool mathmeas_Expression(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStack* ops);

bool mathmeas_ApplyFunctions(Parse& p, uint16_t* pos)
{
    record(p, "No Support for Apply function", *pos, NONRECOVERABLE);
    return false;
}

bool mathmeas_ApplyOperator(Parse& p, uint16_t* pos) { return mathmeas_ApplyFunctions(p, pos); }

bool mathmeas_ApplyExpr(Parse& p, uint16_t* pos)
{
    const uint16_t start = *pos;
    if (!mathmeas_ParseTerminal(p, pos, "APPLY"))
        return failCurrent(p, pos, start, "APPLY declaration expected");
    if (!mathmeas_ParseTerminal(p, pos, "("))
        return failHard(p, pos, start, "Missing Left Parenthesis following APPLY declaration");
    mathmeas_ApplyOperator(p, pos);
    return failHard(p, pos, start, "At least one Apply operation must be declared in an APPLY, ");
}

bool mathmeas_Parameters(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStackElem* function);

bool mathmeas_RParameters(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStackElem* function)
{
    const uint16_t start = *pos;
    if (!mathmeas_ParseTerminal(p, pos, ","))
        return recover(p, pos, start);
    if (!mathmeas_Parameters(p, pos, out, function))
        return failHard(p, pos, start, "Expression or Parameter Expected");
    return true;
}

bool mathmeas_Parameters(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStackElem* function)
{
    const uint16_t start = *pos;
    auto work = workStacks<3>();
    MathMeasTokenStack &ops = work->stacks[0], &parameter = work->stacks[1], &rest = work->stacks[2];
    if (!mathmeas_Expression(p, pos, &parameter, &ops)) {
        if (p.status->MathMeasIsNonRecoverable()) {
            *pos = start;
            return false;
        }
        return failCurrent(p, pos, start, "Parameter or Expression expected");
    }
    function->MathMeasCountOperand();
    if (!mathmeas_RParameters(p, pos, &rest, function))
        return failHard(p, pos, start, "Parameter error encountered");
    *out += rest;
    *out += parameter;
    moveOperators(&ops, out);
    return true;
}

bool mathmeas_RegularParameters(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStackElem* function)
{
    const uint16_t start = *pos;
    if (!mathmeas_ParseTerminal(p, pos, ";"))
        return recover(p, pos, start);
    if (!mathmeas_Parameters(p, pos, out, function))
        return failHard(p, pos, start, "Expression or Parameter Expected");
    return true;
}

bool mathmeas_NormalizeableParameters(Parse& p, uint16_t* pos, MathMeasTokenStack* out,
                                      MathMeasTokenStackElem* function);

bool mathmeas_NParameters(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStackElem* function)
{
    const uint16_t start = *pos;
    if (!mathmeas_ParseTerminal(p, pos, ","))
        return recover(p, pos, start);
    if (!mathmeas_NormalizeableParameters(p, pos, out, function))
        return failHard(p, pos, start, "Expression or Parameter Expected");
    return true;
}

bool mathmeas_NormalizeableParameters(Parse& p, uint16_t* pos, MathMeasTokenStack* out,
                                      MathMeasTokenStackElem* function)
{
    const uint16_t start = *pos;
    auto work = workStacks<3>();
    MathMeasTokenStack &ops = work->stacks[0], &parameter = work->stacks[1], &rest = work->stacks[2];
    if (!mathmeas_Expression(p, pos, &parameter, &ops))
        return failCurrent(p, pos, start, "Parameter Expression Expected");
    function->MathMeasCountOperand();
    if (!mathmeas_NParameters(p, pos, &rest, function))
        return failHard(p, pos, start, "Invalid parameters encountered");
    moveOperators(&ops, &parameter);
    *out += rest;
    *out += parameter;
    return true;
}

bool mathmeas_FunctionExpr(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    const uint16_t start = *pos;
    auto work = workStacks<3>();
    MathMeasTokenStack &name = work->stacks[0], &normalizable = work->stacks[1], &regular = work->stacks[2];
    MathMeasTokenStackElem* function = nullptr;
    if (!mathmeas_FunctionName(p, pos, &name, &function))
        return failCurrent(p, pos, start, "Function Name expected");
    if (!mathmeas_ParseTerminal(p, pos, "("))
        return failHard(p, pos, start, "Left Parenthesis Expected following Function Name");
    if (!mathmeas_NormalizeableParameters(p, pos, &normalizable, function))
        return failHard(p, pos, start, "Missing function normalizable parameter(s)");
    if (!mathmeas_RegularParameters(p, pos, &regular, function))
        return failHard(p, pos, start, "Missing function regular parameter(s)");
    if (!mathmeas_ParseTerminal(p, pos, ")"))
        return failHard(p, pos, start, "Right Parenthesis Expected");
    if (!mathmeas_spectralFuncSyntaxOK(function, &normalizable)) {
        failHard(p, pos, start, "SPECTRAL: single argument expected (Ch or Math)");
        p.status->MathMeasSetErrorCode(67);
        return false;
    }
    *out += regular;
    *out += normalizable;
    *out += name;
    return true;
}

bool mathmeas_Term(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    const uint16_t start = *pos;
    if (mathmeas_Wfm(p, pos, out))
        return true;
    if (!recover(p, pos, start))
        return false;
    if (mathmeas_UserConst(p, pos, out))
        return true;
    if (!recover(p, pos, start))
        return false;
    if (mathmeas_Scaler(p, pos, out))
        return true;
    if (!recover(p, pos, start))
        return false;
    if (mathmeas_ApplyExpr(p, pos))
        return true;
    if (!recover(p, pos, start))
        return false;
    if (mathmeas_FunctionExpr(p, pos, out))
        return true;
    if (!recover(p, pos, start))
        return false;

    if (!mathmeas_ParseTerminal(p, pos, "(")) {
        p.status->MathMeasClearError();
        return failCurrent(p, pos, start, "Expected a Waveform, UserConst, Scaler, APPLY, Function or (Expression)");
    }
    auto work = workStacks<2>();
    MathMeasTokenStack &ops = work->stacks[0], &expression = work->stacks[1];
    if (!mathmeas_Expression(p, pos, &expression, &ops))
        return failHard(p, pos, start, "Expression Expected following (");
    if (!mathmeas_ParseTerminal(p, pos, ")"))
        return failHard(p, pos, start, "Missing Right Parenthesis");
    moveOperators(&ops, &expression);
    *out += expression;
    return true;
}

bool mathmeas_UnaryExpr(Parse& p, uint16_t* pos, MathMeasTokenStack* out)
{
    const uint16_t start = *pos;
    auto work = workStacks<2>();
    MathMeasTokenStack &term = work->stacks[0], &unary = work->stacks[1];
    if (mathmeas_Term(p, pos, &term)) {
        *out += term;
        return true;
    }
    if (!recover(p, pos, start))
        return false;
    if (!mathmeas_UnaryOperator(p, pos, &unary))
        return failCurrent(p, pos, start, "Expression or Unary Operator Expected");
    if (!mathmeas_Term(p, pos, &term))
        return failHard(p, pos, start, "Expression Expected following Unary Operator");
    *out += term;
    *out += unary;
    return true;
}

bool mathmeas_BinaryExpr(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStack* ops)
{
    const uint16_t start = *pos;
    auto work = workStacks<3>();
    MathMeasTokenStack &op = work->stacks[0], &moved = work->stacks[1], &expression = work->stacks[2];
    if (!mathmeas_BinaryOperator(p, pos, &op))
        return recover(p, pos, start);
    MathMeasTokenStackElem* binary = op.MathMeasPopTok();
    const int16_t precedence = binary->MathMeasFetchToken().sPrecedence;
    // Equal precedence leaves first: it groups from the left.
    for (MathMeasTokenStackElem* top = ops->MathMeasFetchTok(0);
         top != nullptr && top->MathMeasFetchToken().sPrecedence >= precedence; top = ops->MathMeasFetchTok(0))
        moved.MathMeasPushTok(ops->MathMeasPopTok());
    ops->MathMeasPushTok(binary);
    if (!mathmeas_Expression(p, pos, &expression, ops))
        return failHard(p, pos, start, "Expression Expected following Binary Operator");
    *out += moved;
    *out += expression;
    return true;
}

bool mathmeas_Expression(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStack* ops)
{
    const uint16_t start = *pos;
    // Each level costs stack in the compiling task: a text nested deeper than
    // any admitted statement is refused before it can run out.
    if (p.depth >= MATHMEAS_MAX_EXPRESSION_DEPTH)
        return failHard(p, pos, start, pszTooComplexErrorMessage);
    struct Level {
        Parse& p;
        explicit Level(Parse& parse) : p(parse) { ++p.depth; }
        ~Level() { --p.depth; }
    } level(p);
    auto work = workStacks<2>();
    MathMeasTokenStack &first = work->stacks[0], &tail = work->stacks[1];
    if (!mathmeas_UnaryExpr(p, pos, &first))
        return failCurrent(p, pos, start, "Expression syntax error occurred");
    if (!mathmeas_BinaryExpr(p, pos, &tail, ops))
        return failHard(p, pos, start, "Expression syntax error occurred");
    *out += first;
    *out += tail;
    return true;
}

bool mathmeas_Statement(Parse& p, uint16_t* pos, MathMeasTokenStack* out, MathMeasTokenStack* ops)
{
    const uint16_t start = *pos;
    MathMeasTokenStack end, target, assignment, expression;
    uint16_t none = 0;
    // The iterator's one element matches the empty text.
    end.MathMeasPushTok(new MathMeasTokenStackElem(MATHMEAS_STATEMENT_END_TOKEN, "", &none, 1, p.status));
    if (p.status->MathMeasIsError()) {
        *pos = start;
        return false;
    }
    if (!mathmeas_RefWfm(p, pos, &target))
        return failCurrent(p, pos, start, "Invalid or Missing Target");
    if (!mathmeas_AssignmentOperator(p, pos, &assignment))
        return failHard(p, pos, start, "Missing assignment operator");
    if (!mathmeas_Expression(p, pos, &expression, ops))
        return failHard(p, pos, start, "Missing or invalid expression");
    skipWhiteSpace(p, pos);
    if (*pos != p.length)
        return failHard(p, pos, start, "Unexpected data found at end of expression string");
    moveOperators(ops, &expression);
    expression.MathMeasFetchTail()->MathMeasSetFinalResult(true);
    *out += expression;
    *out += target;
    *out += assignment;
    *out += end;
    return true;
}

}  // namespace

MathMeasTokenStack* MathMeas_Expression_Tokenizer(const char* text, MathMeasStatus* status)
{
    PARSER_ASSERT(status != nullptr);
    auto* stack = new MathMeasTokenStack(new MathMeas_Environment_Manager());
    if (text == nullptr) {
        delete stack;
        return nullptr;
    }
    const size_t length = std::strlen(text);
    if (length > MATHMEAS_MAX_STATEMENT_LENGTH) {
        status->MathMeasSetError(pszTooComplexErrorMessage, text, 0, NONRECOVERABLE);
        delete stack;
        return nullptr;
    }
    Parse p{text, static_cast<uint16_t>(length), stack->MathMeasFetchEnvironmentManager(), status, 0};
    MathMeasTokenStack ops;
    uint16_t pos = 0;
    if (mathmeas_Statement(p, &pos, stack, &ops))
        return stack;
    PARSER_ASSERT(status->MathMeasIsError());
    delete stack;
    return nullptr;
}

MathMeas_RTL_Data* MathMeas_Expression_Analyzier(MathMeasTokenStack* stack, MathMeasDBptrs* outputs,
                                                 MathMeasStatus* status)
{
    PARSER_ASSERT(stack != nullptr && status != nullptr);
    // The stack becomes the owner of this analysis' temporary generators; this
    // one is released with them by the re-initialisation below.
    new MathMeasTokenCodeGenerator(true, stack);
    auto* program = new MathMeas_RTL_Data();
    PARSER_ASSERT(program != nullptr);
    MathMeas_Environment_Manager* manager = stack->MathMeasFetchEnvironmentManager();
    PARSER_ASSERT(manager != nullptr);
    manager->resetToBaseEnvironment();
    stack->MathMeasTokenStackReInit();

    MathMeasTokenStackCharacteristics characteristics(stack);
    stack->MathMeasSemanticAnalizer(manager, &characteristics, status, 0);
    if (!status->MathMeasIsError()) {
        stack->MathMeasBuildRTLData(&characteristics, program, status);
        if (!status->MathMeasIsError()) {
            // Without outputs or a target header there is nothing to publish.
            if (outputs != nullptr && program->MathMeas_FetchWfmTarget() != nullptr)
                storeHeaderIntoDB(program->MathMeas_FetchWfmTarget(), outputs);
            return program;
        }
    }
    delete program;
    return nullptr;
}

MathMeas_RTL_Data* MathMeas_Expression_Compiler(const char* text, MathMeasStatus* status, MathMeasDBptrs* outputs)
{
    MathMeasTokenStack* stack = MathMeas_Expression_Tokenizer(text, status);
    MathMeas_RTL_Data* program = nullptr;
    if (stack != nullptr && !status->MathMeasIsError())
        program = MathMeas_Expression_Analyzier(stack, outputs, status);
    delete stack;
    return program;
}
