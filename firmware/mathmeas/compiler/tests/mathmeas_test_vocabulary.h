// A small vocabulary of the tests' own for the token, code-block, analyzer and
// assembly tests: operands CH1, CH2, MATH1, MEAS0 (slot 13), VAR1, the ten
// waveform and persistent temporaries, numbers, the operators "+" (either
// way), "#" (non-threaded only), "@" (threaded only), "=", ".=" and the
// anonymous iterator, each with an analyzer of the tests' own. Built once:
// analyzers, elements and code generators live until the process ends.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "mathmeas/compiler/mathmeas_characteristics.h"
#include "mathmeas/compiler/mathmeas_code_blocks.h"
#include "mathmeas/compiler/mathmeas_code_generators.h"
#include "mathmeas/compiler/mathmeas_elements.h"
#include "mathmeas/compiler/mathmeas_semantic_analyzer.h"
#include "mathmeas/compiler/mathmeas_status.h"
#include "mathmeas/compiler/mathmeas_tokens.h"
#include "mathmeas/runtime/mathmeas_code.h"
#include "waveform/wfm_facade.h"

namespace vocab {

// Analyzers and generators live until power-off; objects the tests make of
// them are kept here, where the leak checker still finds them at exit.
inline void* keptObjects[512];
// Number of slots in use, and also the index of the next free one. It goes from 0 to 512 at most,
// because keep() tests it before storing.
inline int keptObjectCount = 0;

// Hands back the pointer it was given, so it can wrap a new expression in place. It only registers
// the address and deletes nothing. Once 512 objects are held, further ones are still returned but
// no longer entered in the array.
template <typename T>
T* keep(T* object)
{
    if (keptObjectCount < 512)
        keptObjects[keptObjectCount++] = object;
    return object;
}

// Operands report this length for dimension 0, and operators and the iterator copy it from their
// last operand, so it passes unchanged through nested operators to the statement end.
constexpr uint32_t kRecordLength = 2500;   // what every operand yields

// A code body that carries only a capability mask and a size. The mask is what distinguishes the
// generators built in vocabulary(), as they all use the default size of 8.
class Body : public MathMeasTokenCodeBody {
public:
    explicit Body(uint32_t capabilities, size_t size = 8) : MathMeasTokenCodeBody(capabilities), size_(size) {}
    // Both clone and create return a new heap object with the same mask and size; create ignores
    // its argument. Any field added to this class has to be passed on in both, or copies would
    // lose it.
    MathMeasTokenCodeBody* clone() override { return new Body(ulCapabilityListGet(), size_); }
    MathMeasTokenCodeBody* create(uintptr_t) override { return new Body(ulCapabilityListGet(), size_); }
    // Reports the size given to the constructor, so a test can choose a size without supplying
    // code of that length.
    size_t howbig() override { return size_; }

private:
    size_t size_;
};

// Operands: their generator joins both lists of their block.
class OperandStrategy : public MathMeasSemanticStrategyForAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForAnalyzersWithCodeGenerators::MathMeasSemanticStrategyForAnalyzersWithCodeGenerators;
    // Sets one dimension of kRecordLength at index 0. The token stack is not consulted, since an
    // operand's length does not depend on its neighbours.
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack*) override
    {
        token->MathMeasFetchSemanticState()->setTargetNumberOfDimensions(1);
        token->MathMeasFetchSemanticState()->setTargetRecordLength(kRecordLength, 0);
    }
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack*,
                                         MathMeas_Environment_Manager*, MathMeasTokenStackCharacteristics*,
                                         MathMeasStatus* status) override
    {
        // The same generator is entered by two routes: first through the semantic state, as a
        // source for live and static waveforms, then through the token itself. Only the second
        // call takes the status, so only it can report an error there.
        token->MathMeasFetchSemanticState()->addFirstSourceForLiveandStaticWfms(MathMeasFetchTokenCodeGenerator());
        token->MathMeasAddTokenCodeGenerator(MathMeasFetchTokenCodeGenerator(), status);
    }
};

// Takes the shape of the operand at index 0, the last one, and ignores any others: with two
// operands of different lengths the last one decides. There is no null check, so at least one
// operand must be on the stack.
inline void copyLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands)
{
    MathMeasSemanticState* from = operands->MathMeasFetchTok(0)->MathMeasFetchSemanticState();
    MathMeasSemanticState* to = token->MathMeasFetchSemanticState();
    to->setTargetNumberOfDimensions(from->getTargetNumberOfDimensions());
    for (uint16_t d = 0; d < from->getTargetNumberOfDimensions(); ++d)
        to->setTargetRecordLength(from->getTargetRecordLength(d), d);
}

// Overrides only the record lengths. Adding the operator's generator to a code block is left to
// the base class, so these tests exercise its real behaviour for "+", "#", "@" and the
// assignments.
class OperatorStrategy : public MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators::
        MathMeasSemanticStrategyForOperatorAnalyzersWithCodeGenerators;
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override
    {
        copyLengths(token, operands);
    }
};

// The statement end: takes its operand's list of the block's kind, adds its
// own generator and hands the block to the operand stack as a target block.
class IteratorStrategy : public MathMeasSemanticStrategyForAnalyzersWithCodeGenerators {
public:
    using MathMeasSemanticStrategyForAnalyzersWithCodeGenerators::MathMeasSemanticStrategyForAnalyzersWithCodeGenerators;
    void MathMeasGenerateRecordLengths(MathMeasTokenStackElem* token, MathMeasTokenStack* operands) override
    {
        copyLengths(token, operands);
    }
    // Works in a fixed order: choose the kind, take over the operand's generators, add the
    // iterator's own, then detach the block and pass it on. An error in either adding step leaves
    // early, while the block still belongs to the token's state.
    void mathmeasModifySemanticBehaviour(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                         MathMeas_Environment_Manager*, MathMeasTokenStackCharacteristics*,
                                         MathMeasStatus* status) override
    {
        MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
        MathMeasCodeBlock* from = operands->MathMeasFetchTok(0)->MathMeasFetchSemanticState()->MathMeasFetchCodeBlock();
        MathMeasCodeBlock* own = state->MathMeasFetchCodeBlock();
        // Only a block marked exactly NONTHREADABLE takes the non-threaded path. Whatever else the
        // capability may be, including a block that could run either way, the statement is treated
        // as threaded.
        const bool nonThreaded = from->fetchBlockCapability() == NONTHREADABLE;
        state->setCodeCapabilities(nonThreaded ? NONTHREADABLE : THREADABLE);
        // The operand's generators are taken before the iterator adds its own, matching the
        // postfix order in which the operand precedes the statement end.
        if (nonThreaded)
            own->addNonThreadedCodeGenerators(from, status);
        else
            own->addThreadedCodeGenerators(from, status);
        // Turns a pending error into a non-recoverable one and stops here, so the iterator's
        // generator is never added to an incomplete list.
        if (status->MathMeasTestAndSetNonRecoverable())
            return;
        if (nonThreaded)
            own->addNonThreadedCodeGenerator(MathMeasFetchTokenCodeGenerator(), status,
                                             state->fetchRelativeCodeGenerator(), state->fetchAddressType(),
                                             NONTHREADABLE);
        else
            own->addThreadedCodeGenerator(MathMeasFetchTokenCodeGenerator(), status,
                                          state->fetchRelativeCodeGenerator(), state->fetchAddressType(), THREADABLE);
        if (status->MathMeasTestAndSetNonRecoverable())
            return;
        // From here until the operand stack has accepted the block, this function is responsible
        // for it, as the state no longer holds it.
        MathMeasCodeBlock* block = state->MathMeasDetachCodeBlock();
        operands->MathMeasAddTargetCodeBlock(block, status);
        // The two checks above have already returned on earlier errors, so one seen here stems
        // from handing over the block. The block is deleted because the state has given it up; on
        // success it must be left to the stack.
        if (status->MathMeasIsError())
            delete block;
    }
};

// Expected headers: an operand's own (a temporary keeps the one it was given),
// an operator's a copy of its last operand's.
class Analyzer : public MathMeasSemanticAnalyzerWithCodeGenerators {
public:
    // The operand flag selects the header rule below and does not affect the strategy. The caller
    // has to pair them sensibly: true goes with OperandStrategy, false with OperatorStrategy and
    // IteratorStrategy.
    Analyzer(const char* name, MathMeasSemanticStrategyForAnalyzersWithCodeGenerators* strategy, bool operand)
        : MathMeasSemanticAnalyzerWithCodeGenerators(name, strategy, nullptr, nullptr), operand_(operand)
    {
    }
    void MathMeasGenerateExpectedHeader(MathMeasTokenStackElem* token, MathMeasTokenStack* operands,
                                        MathMeasTokenStackCharacteristics*, MathMeasStatus*) override
    {
        MathMeasSemanticState* state = token->MathMeasFetchSemanticState();
        if (operand_) {
            // A header already present is left alone, which is how a temporary keeps the one it
            // was given. Replacing it unconditionally would discard that header in favour of the
            // scalar constant created here.
            if (state->getExpectedWaveform(false) == nullptr)
                state->setExpectedWaveform(new WfmFacade(WFMDATA_SCALAR_CONST, 1));
        } else if (MathMeasTokenStackElem* p0 = operands->MathMeasFetchTok(0)) {
            // The waveform obtained here is handed to a second state, and the call passes true;
            // the call above passes false and merely compares the result with null. With no
            // operand at index 0 the token's header stays as it was.
            state->setExpectedWaveform(p0->MathMeasFetchSemanticState()->getExpectedWaveform(true));
        }
    }

private:
    // Fixed at construction. One analyzer serves many tokens, so nothing that belongs to a single
    // token may be stored beside it.
    bool operand_;
};

// Holds the generators, factories and elements together for the whole process. The factories are
// members by value, so they live as long as the struct, and the library roots set by
// WithVocabulary come from them.
struct Vocabulary {
    MathMeasTokenCodeGenerator* operandCode;      // universal, reference threaded and non-threaded
    MathMeasTokenCodeGenerator* eitherCode;       // "+": threaded and non-threaded
    MathMeasTokenCodeGenerator* nonThreadedCode;  // "#"
    MathMeasTokenCodeGenerator* threadedCode;     // "@"
    MathMeasTokenCodeGenerator* assignCode;       // "=" and ".=": both lists, reference addressing
    MathMeasTokenCodeGenerator* iteratorCode;     // universal
    MathMeasOperandElementFactory operands;
    MathMeasUserConstElementFactory userConstants;
    MathMeasOperatorElementFactory operators;
    MathMeasScalerElement* scaler;
    MathMeasIteratorElement* iterator;
    // CH1 and MATH1 are kept by pointer so a test can name these elements directly; the other
    // operands are not stored here individually.
    MathMeasElement* ch1;
    MathMeasElement* math1;
};

// The first call builds everything and later calls return the same object. The static is a pointer
// that is never deleted, so no destructor runs at exit and the contents stay reachable through it.
inline Vocabulary& vocabulary()
{
    static Vocabulary* v = [] {
        auto* v = new Vocabulary;
        v->operandCode = new MathMeasTokenCodeVectorGen(
            "OPERAND", new Body(UNIVERSAL_CODE | THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE), 12);
        v->eitherCode = new MathMeasTokenCodeVectorGen("PLUS", new Body(THREADED_CODE | NONTHREADED_CODE), 1);
        v->nonThreadedCode = new MathMeasTokenCodeVectorGen("NT", new Body(NONTHREADED_CODE), 1);
        v->threadedCode = new MathMeasTokenCodeVectorGen("TH", new Body(THREADED_CODE), 1);
        v->assignCode = new MathMeasTokenCodeVectorGen(
            "ASSIGN",
            new Body(THREADED_CODE | NONTHREADED_CODE | THREADED_REFERENCE_CODE | NONTHREADED_REFERENCE_CODE), 1);
        v->iteratorCode = new MathMeasTokenCodeVectorGen("ITER", new Body(UNIVERSAL_CODE), 1);
        // One analyzer is shared by numbers, operands, temporaries and user constants. They
        // therefore behave alike in analysis, with the same generator and the same record length.
        auto* operand = new Analyzer("OPERAND", new OperandStrategy(v->operandCode), true);
        // Gives each operator an analyzer and strategy of its own, so operators differ only in
        // name and generator. "=" and ".=" go one step further and share assignCode while keeping
        // separate analyzers.
        auto analyzerOf = [](const char* name, MathMeasTokenCodeGenerator* code) {
            return new Analyzer(name, new OperatorStrategy(code), false);
        };
        v->scaler = new MathMeasScalerElement("LIB", operand, nullptr);
        v->ch1 = v->operands.MathMeasAddElement("CH1", "LIB", operand, 1);
        v->operands.MathMeasAddElement("CH2", "LIB", operand, 2);
        v->math1 = v->operands.MathMeasAddElement("MATH1", "LIB", operand, 5);
        v->operands.MathMeasAddElement("MEAS0", "LIB", operand, 13);
        // The longest name, "MATH_PERS_WFM_TEMP9", has 19 characters plus the terminator, so 32
        // bytes suffice for both loops.
        char name[32];
        for (int i = 0; i < 10; ++i) {
            std::snprintf(name, sizeof name, "MATH_TEMP%d", i);
            v->operands.MathMeasAddElement(name, "LIB", operand, 0);
        }
        for (int i = 0; i < 10; ++i) {
            std::snprintf(name, sizeof name, "MATH_PERS_WFM_TEMP%d", i);
            v->operands.MathMeasAddElement(name, "LIB", operand, 0);
        }
        v->userConstants.MathMeasAddElement("VAR1", "LIB", operand, 0);
        v->userConstants.MathMeasAddElement("VAR2", "LIB", operand, 1);
        v->operators.MathMeasAddElement("+", "LIB", analyzerOf("PLUS", v->eitherCode), 10);
        v->operators.MathMeasAddElement("#", "LIB", analyzerOf("NT", v->nonThreadedCode), 10);
        v->operators.MathMeasAddElement("@", "LIB", analyzerOf("TH", v->threadedCode), 10);
        v->operators.MathMeasAddElement("=", "LIB", analyzerOf("ASSIGN", v->assignCode), 1);
        v->operators.MathMeasAddElement(".=", "LIB", analyzerOf("DOTASSIGN", v->assignCode), 1);
        v->iterator = new MathMeasIteratorElement("", "LIB", new Analyzer("ITER", new IteratorStrategy(v->iteratorCode), false),
                                                  nullptr);
        return v;
    }();
    return *v;
}

// Puts the vocabulary in the library roots for a test and restores them after.
class WithVocabulary : public ::testing::Test {
protected:
    // Tests find tokens through process-wide roots, so replacing the roots is what makes the small
    // vocabulary visible. A derived fixture with its own SetUp has to call this one before
    // recognising any text.
    void SetUp() override
    {
        Vocabulary& v = vocabulary();
        saved_[0] = popnelmMathMeasScalerLibRoot;
        saved_[1] = popnelmMathMeasOperandLibRoot;
        saved_[2] = popnelmMathMeasUserConstLibRoot;
        saved_[3] = poprelmMathMeasOperatorLibRoot;
        saved_[4] = pitelmMathMeasIteratorLibRoot;
        popnelmMathMeasScalerLibRoot = v.scaler;
        // For the libraries built by a factory the root is the factory's last element, so entries
        // have to be added before this point. The scaler and the iterator are single elements and
        // serve as roots themselves.
        popnelmMathMeasOperandLibRoot = v.operands.MathMeasFetchLastElement();
        popnelmMathMeasUserConstLibRoot = v.userConstants.MathMeasFetchLastElement();
        poprelmMathMeasOperatorLibRoot = v.operators.MathMeasFetchLastElement();
        pitelmMathMeasIteratorLibRoot = v.iterator;
    }
    // The index of each root must match the one used in SetUp. GoogleTest runs this after a failed
    // assertion too, so a failing test does not leave the vocabulary in place for the next one.
    void TearDown() override
    {
        popnelmMathMeasScalerLibRoot = saved_[0];
        popnelmMathMeasOperandLibRoot = saved_[1];
        popnelmMathMeasUserConstLibRoot = saved_[2];
        poprelmMathMeasOperatorLibRoot = saved_[3];
        pitelmMathMeasIteratorLibRoot = saved_[4];
    }

    // One token recognised from text; the test fails when it is not.
    static MathMeasTokenStackElem* tok(MathMeasTokenType type, const char* text, uint16_t operands = 0)
    {
        // The status lives only for this call, so errors from one token do not mix with those of
        // the next. A failure is reported with the text but does not end the test, and the token
        // is returned either way.
        MathMeasStatus status;
        // Each word is a text of its own, so recognition starts at index 0. Where it ends is not
        // checked.
        uint16_t pos = 0;
        auto* token = new MathMeasTokenStackElem(type, text, &pos, operands, &status);
        EXPECT_FALSE(status.MathMeasIsError()) << text;
        return token;
    }

    // A postfix statement written as words: numbers, operands (the one right
    // before "=" or ".=" is the target), the operators (binary; "#" and "@"
    // take one operand, "@2" is "@" with two) and ";" for the statement end.
    static void build(MathMeasTokenStack& stack, const std::vector<std::string>& words)
    {
        // For example, "CH1 CH2 + MATH1 = ;" gives two waveform sources, an operator with two
        // operands, MATH1 as a target because "=" follows it, an assignment with two operands and
        // a statement end with one.
        for (size_t i = 0; i < words.size(); ++i) {
            const std::string& w = words[i];
            // The bound is tested first, so the last word never reads past the vector and is never
            // taken for a target.
            const bool targetNext = i + 1 < words.size() && (words[i + 1] == "=" || words[i + 1] == ".=");
            MathMeasTokenStackElem* t;
            if (w == ";")
                t = tok(MATHMEAS_STATEMENT_END_TOKEN, "", 1);
            else if (w == "=" || w == ".=")
                t = tok(MATHMEAS_ASSIGNMENT_TOKEN, w.c_str(), 2);
            else if (w == "+")
                t = tok(MATHMEAS_OPERATOR_TOKEN, "+", 2);
            else if (w == "#" || w == "@")
                t = tok(MATHMEAS_OPERATOR_TOKEN, w.c_str(), 1);
            else if (w == "@2")   // the threaded operator with two operands
                t = tok(MATHMEAS_OPERATOR_TOKEN, "@", 2);
            else if ((w[0] >= '0' && w[0] <= '9') || w[0] == '-')
                t = tok(MATHMEAS_SCALER_TOKEN, w.c_str());
            else if (w.rfind("VAR", 0) == 0)
                t = tok(MATHMEAS_USER_CONSTANT_TOKEN, w.c_str());
            else if (w.rfind("MATH_TEMP", 0) == 0)
                t = tok(targetNext ? MATHMEAS_WFM_TEMP_TARGET_TOKEN : MATHMEAS_WFM_TEMP_SOURCE_TOKEN, w.c_str());
            else if (w.rfind("MATH_PERS", 0) == 0)
                t = tok(MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN, w.c_str());
            else
                t = tok(targetNext ? MATHMEAS_TARGET_TOKEN : MATHMEAS_WFM_SOURCE_TOKEN, w.c_str());
            stack.MathMeasPushTok(t);
        }
    }

    // The texts of the tokens from head to tail, with the types of inserted ones.
    static std::string texts(const MathMeasTokenStack& stack)
    {
        std::string out;
        // Follows the links from the head and changes nothing, so a test can compare the stack
        // before and after a step.
        for (MathMeasTokenStackElem* t = stack.MathMeasFetchHead(); t != nullptr; t = t->MathMeasFetchNext()) {
            if (!out.empty())
                out += ' ';
            const char* text = t->MathMeasFetchTokenText();
            // A null text and an empty one both print as ";", so the statement end stays visible
            // in the result and no two blanks run together.
            out += text != nullptr && *text != '\0' ? text : ";";
            // Only inserted tokens carry a slash and their numeric type, so a comparison fails if
            // a token was added unexpectedly or with the wrong type. Tokens pushed as "CH1 MATH1 =
            // ;" with nothing inserted print without any slash.
            if (t->MathMeasIsInserted())
                out += "/" + std::to_string(t->MathMeasFetchTokenType());
        }
        return out;
    }

private:
    // The previous roots in the order scaler, operand, user constant, operator, iterator. The
    // fixture only borrows these pointers and deletes none of them.
    MathMeasElement* saved_[5] = {};
};

}  // namespace vocab
