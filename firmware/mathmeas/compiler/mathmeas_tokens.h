// The tokens of a statement and the token stack that holds them in postfix
// order (first token at the head, the top of the stack at the tail). The same
// class serves as the parser's and the semantic pass's work stacks. A token is
// recognised in the text by the keyword library its type selects.
#pragma once
#include <cstdint>

#include "mathmeas/compiler/mathmeas_semantic_state.h"
#include "waveform/wfm_slot_id.h"

class MathMeasCodeBlock;
class MathMeasElement;
class MathMeasStatus;
class MathMeasTokenCodeGenerator;
class MathMeasTokenStackCharacteristics;
class MathMeas_Environment_Manager;
class MathMeas_RTL_Data;

enum MathMeasTokenType : int32_t {
    MATHMEAS_SCALER_TOKEN = 0,
    MATHMEAS_USER_CONSTANT_TOKEN = 1,
    MATHMEAS_WFM_SOURCE_TOKEN = 2,
    MATHMEAS_TARGET_TOKEN = 3,
    MATHMEAS_WFM_TEMP_SOURCE_TOKEN = 4,
    MATHMEAS_WFM_TEMP_TARGET_TOKEN = 5,
    MATHMEAS_PERSISTENT_WFM_TEMP_TOKEN = 6,
    MATHMEAS_OPERATOR_TOKEN = 7,
    MATHMEAS_ASSIGNMENT_TOKEN = 8,
    MATHMEAS_UNARY_OPERATOR_TOKEN = 9,
    MATHMEAS_FUNCTION_TOKEN = 10,
    MATHMEAS_APPLY_BEGIN_TOKEN = 11,
    MATHMEAS_APPLY_FUNCTION_TOKEN = 12,
    MATHMEAS_APPLY_END_TOKEN = 13,
    MATHMEAS_STATEMENT_END_TOKEN = 14
};

// The library roots; null until the libraries are built.
extern MathMeasElement* popnelmMathMeasScalerLibRoot;
extern MathMeasElement* popnelmMathMeasOperandLibRoot;
extern MathMeasElement* popnelmMathMeasUserConstLibRoot;
extern MathMeasElement* poprelmMathMeasOperatorLibRoot;
extern MathMeasElement* poprelmMathMeasUnaryOperatorLibRoot;
extern MathMeasElement* pfunelmMathMeasFunctionLibRoot;
extern MathMeasElement* pfunelmMathMeasApplyFunctionLibRoot;
extern MathMeasElement* pitelmMathMeasIteratorLibRoot;

// What an element fills in while it recognises its keyword.
struct MathMeasToken {
    const char* pcTerminal = nullptr;   // the element's keyword text
    double dValue = 0.0;                // numbers only
    int16_t sPrecedence = 0;            // operators only
    MathMeasElement* pelmElement = nullptr;
};

constexpr int MATHMEAS_VALUE_TEXT_LENGTH = 20;

class MathMeasTokenStackElem {
public:
    // Recognises one token of the type at *pos and moves *pos past it. When
    // nothing matches the token is still whole and the status holds the
    // recoverable "Failed to recognize a token".
    MathMeasTokenStackElem(MathMeasTokenType type, const char* text, uint16_t* pos, uint16_t operands,
                           MathMeasStatus* status);
    // A number token for value, recognised from its "%g" text.
    MathMeasTokenStackElem(double value, MathMeasStatus* status);
    // Shares the semantic state; not linked.
    MathMeasTokenStackElem(const MathMeasTokenStackElem& from);
    MathMeasTokenStackElem& operator=(const MathMeasTokenStackElem&) = delete;
    // (noexcept(false): the stopped task is unwound through the assertions.)
    ~MathMeasTokenStackElem() noexcept(false);

    void MathMeasInitTokenStackElem(MathMeasTokenType type, const char* text, uint16_t* pos, uint16_t operands,
                                    MathMeasStatus* status);
    void MathMeasReInitTokenStackElem();
    // Links token right before this one (which must have a previous token),
    // marked as inserted; with steps, before the token that many places back.
    void MathMeasInsertToken(MathMeasTokenStackElem* token);
    void MathMeasInsertToken(MathMeasTokenStackElem* token, uint16_t steps);
    // Unlinks this token from its neighbours (never the first or last).
    void MathMeasRemoveToken();
    static MathMeasElement* MathMeasSelectLibrary(MathMeasTokenType type);
    // Offers the generator to both lists of this token's code block.
    void MathMeasAddTokenCodeGenerator(MathMeasTokenCodeGenerator* generator, MathMeasStatus* status);

    MathMeasTokenType MathMeasFetchTokenType() const { return eType; }
    const MathMeasToken& MathMeasFetchToken() const { return token; }
    MathMeasElement* MathMeasFetchElement() const { return token.pelmElement; }
    const char* MathMeasFetchTokenText() const { return token.pcTerminal; }
    MathMeasSemanticState* MathMeasFetchSemanticState() const { return pssSemanticState; }
    double MathMeasFetchValue() const { return dValue; }
    const char* MathMeasFetchValueText() const { return szValueText; }
    uint16_t MathMeasFetchOperandCount() const { return usOperandCount; }
    uint16_t MathMeasFetchAddedOperandCount() const { return usAddedOperandCount; }
    void MathMeasSetAddedOperandCount(uint16_t count) { usAddedOperandCount = count; }
    // The parser counts a function's parameters in its token as it reads them.
    void MathMeasCountOperand() { ++usOperandCount; }
    bool MathMeasIsInserted() const { return bInserted; }
    bool MathMeasIsFinalResult() const { return bFinalResult; }
    void MathMeasSetFinalResult(bool final) { bFinalResult = final; }
    MathMeasTokenStackElem* MathMeasFetchPrevious() const { return ptsePrevious; }
    MathMeasTokenStackElem* MathMeasFetchNext() const { return ptseNext; }

private:
    friend class MathMeasTokenStack;
    void dropSemanticState();

    MathMeasTokenType eType;
    MathMeasToken token;
    MathMeasSemanticState* pssSemanticState;
    double dValue;
    char szValueText[MATHMEAS_VALUE_TEXT_LENGTH];
    uint16_t usOperandCount;
    uint16_t usAddedOperandCount;
    bool bInserted;
    bool bFinalResult;
    MathMeasTokenStackElem* ptsePrevious;
    MathMeasTokenStackElem* ptseNext;
};

constexpr uint16_t MATHMEAS_MAX_TARGET_CODE_BLOCKS = 19;

class MathMeasTokenStack {
public:
    // Owns the manager (null for a work stack).
    explicit MathMeasTokenStack(MathMeas_Environment_Manager* manager = nullptr);
    // Holds exactly token.
    explicit MathMeasTokenStack(MathMeasTokenStackElem* token);
    ~MathMeasTokenStack() noexcept(false);
    MathMeasTokenStack(const MathMeasTokenStack&) = delete;

    // Deep: destroys the tokens, the manager and the code blocks; shallow only
    // forgets the tokens and needs the code blocks moved out already. Both
    // destroy the temporary code generators.
    void MathMeasTokenStackInit(bool deep);
    // Removes inserted tokens, re-initialises the others, returns the manager
    // to its base environment and drops code blocks and temporaries.
    void MathMeasTokenStackReInit();
    void MathMeasReplaceToken(MathMeasTokenStackElem* old, MathMeasTokenStackElem* replacement);
    // Null empties the list without destroying; otherwise appends generator
    // (and those chained behind it) unless it is listed already.
    void recordTemporaryTokenCodeGenerators(MathMeasTokenCodeGenerator* generator);
    uint16_t MathMeasTokenStackDepth() const;
    // The n-th token from the top (0); null when there are fewer.
    MathMeasTokenStackElem* MathMeasFetchTok(uint16_t n) const;
    MathMeasTokenStackElem* MathMeasPopTok();
    void MathMeasPushTok(MathMeasTokenStackElem* token);
    // Moves tokens and code blocks in; source ends empty.
    MathMeasTokenStack& operator=(MathMeasTokenStack& source);
    MathMeasTokenStack& operator+=(MathMeasTokenStack& source);
    MathMeasTokenStack& operator+(MathMeasTokenStack& source);
    // At most 19; the 20th is refused as too complex and stays the caller's.
    void MathMeasAddTargetCodeBlock(MathMeasCodeBlock* block, MathMeasStatus* status);

    // The semantic pass, from the token after the pre-analysed ones.
    void MathMeasSemanticAnalizer(MathMeas_Environment_Manager* manager,
                                  MathMeasTokenStackCharacteristics* characteristics, MathMeasStatus* status,
                                  uint16_t preAnalysed);
    // Moves source's code blocks and temporary generators into this stack.
    void MathMeasTransferInternalInformation(MathMeasTokenStack* source, MathMeasStatus* status);
    void MathMeasBuildRTLData(MathMeasTokenStackCharacteristics* characteristics, MathMeas_RTL_Data* program,
                              MathMeasStatus* status);
    // Slot identifiers of the statement's sources in order of appearance.
    uint16_t MathMeasFetchSourcesIds(WfmSlotIdType* ids);

    MathMeasTokenStackElem* MathMeasFetchHead() const { return ptseHead; }
    MathMeasTokenStackElem* MathMeasFetchTail() const { return ptseTail; }
    uint16_t MathMeasFetchCodeBlockCount() const { return usCodeBlockCount; }
    MathMeasCodeBlock* MathMeasFetchCodeBlock(uint16_t i) const;
    MathMeas_Environment_Manager* MathMeasFetchEnvironmentManager() const { return pemEnvironmentManager; }
    MathMeasTokenCodeGenerator* MathMeasFetchTemporaryCodeGenerators() const { return ptcgTemporaries; }

private:
    void append(MathMeasTokenStack& source);
    void destroyTemporaries();
    void destroyCodeBlocks();

    MathMeasTokenStackElem* ptseHead;
    MathMeasTokenStackElem* ptseTail;
    uint16_t usCodeBlockCount;
    MathMeasCodeBlock* pcbCodeBlocks[MATHMEAS_MAX_TARGET_CODE_BLOCKS + 1];
    MathMeas_Environment_Manager* pemEnvironmentManager;   // owned
    MathMeasTokenCodeGenerator* ptcgTemporaries;            // owned
};

// Non-zero: program assembly logs the statement end's semantic state and every
// target code block.
extern int mathmeasCodeDump;
