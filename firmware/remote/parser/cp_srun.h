// The command processor: one per remote channel, over the shared keyword tree,
// with its own status handler and alias table when none is given. It reads a
// channel's driver messages, splits them into program message units at ";" and
// at terminators, matches each header against the tree (a relative header after
// ";" from the previous unit's node), parses the unit's arguments with the
// command's grammar, runs the command's set or query action and writes the
// responses of one message as one response message. Errors and driver events go
// to the channel's status handler; nested parses (aliases, the trigger text,
// command files) run on the same processor.
#pragma once
#include <cstdint>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "remote/parser/alias_srun.h"
#include "remote/parser/bool_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/parse_tree_srun.h"

class CPSrun;
class GenericDriverSrun;
class ParseStatusSrun;
class StatusHandlerSrun;
class EnumListSrun;
class DTOListSrun;
class DTOPoolSrun;
class HeaderSrun;
class ParseTreeSrun;

// Actions of command records; extra values of the command table are bound in
// when the record is made.
using SetActionSrun = std::function<void(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver,
                                         HeaderSrun* header, ParseStatusSrun& status)>;
using QueryActionSrun =
    std::function<void(CPSrun* cp, DTOListSrun* args, DTOListSrun* responses,
                       GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)>;

// What one argument of a record may be. Numeric: a number (NumericDTO);
// String, Block; Boolean: ON, OFF or a number (BoolDTO); Keyword: a keyword of the
// list (EnumDTO; any keyword when the list is null); KeywordOrNumeric: either;
// Any: whatever the input is (the action checks it).
enum class ArgKindSrun { Numeric, String, Block, Boolean, Keyword, KeywordOrNumeric, Any };

struct ArgSpecSrun {
    ArgKindSrun kind = ArgKindSrun::Numeric;
    const EnumListSrun* keywords = nullptr;
    bool optional = false;
};

// A command of one package: its header definition in mixed case with "<x>" after
// a keyword that takes a numeric suffix ("CH<x>:SCAle", "*OPC"), its actions (a
// missing one makes that form an undefined header) and its arguments.
struct CommandRecordSrun {
    std::string definition;
    int32_t package = 0;
    SetActionSrun set;
    QueryActionSrun query;
    std::vector<ArgSpecSrun> setArgs;
    std::vector<ArgSpecSrun> queryArgs;
    // Argument grammars (dto_node_helper_srun.h); when given they read the
    // arguments of that form in place of the kinds above.
    const GrammarWordSrun* setGrammar = nullptr;
    const GrammarWordSrun* queryGrammar = nullptr;
    // Learn-string and branch-query membership: bits IAB_BQ_FIXED_SRUN to
    // IAB_LRN_VALUE_SRUN (15 to 18) of the record mask. A common command ("*")
    // is kept out of the learn string unless these bits say otherwise.
    uint32_t selectBits = 0;
};

// A command of the tables above, or text actions of the least form, as an
// attachment of the keyword tree: settable and queryable as its actions say.
// Each form's arguments are read by a grammar: the record's own, or one built
// from its argument kinds (a text action reads the unit's rest as its text).
class RecordIABSrun : public CommandIABSrun {
public:
    RecordIABSrun(const CommandRecordSrun* record, int32_t package);
    ~RecordIABSrun() override;
    const CommandRecordSrun* legacyRecord() const override { return legacy; }
    void buildDTOPool(DTOPoolSrun* pool) const override;
    const GrammarWordSrun* commandDTONode(const HeaderSrun* header) const override;
    const GrammarWordSrun* queryDTONode(const HeaderSrun* header) const override;
    void dispatchCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                    ParseStatusSrun& status) const override;
    void dispatchQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* results, GenericDriverSrun* driver,
                    HeaderSrun* header, ParseStatusSrun& status) const override;
    // Sets a text action of one form; false when that form has one already.
    bool setTextAction(bool query, TextActionSrun action);
    TextActionSrun textAction(bool query) const { return query ? textQuery : textSet; }

private:
    // A grammar built from argument kinds: its program text and slot words.
    struct BuiltGrammar {
        std::string program;
        std::vector<GrammarWordSrun> words;
    };
    void updateMask();
    void buildGrammar(BuiltGrammar& built, const std::vector<ArgSpecSrun>& kinds, bool text);
    const CommandRecordSrun* legacy;   // owned; null for text actions
    uint32_t* words;                   // owned record words
    TextActionSrun textSet = nullptr;
    TextActionSrun textQuery = nullptr;
    BuiltGrammar setBuilt;
    BuiltGrammar queryBuilt;
};

// How a message unit is handled.
enum CommandTypeSrun : int32_t {
    QueryCommandTypeSrun = 1,
    CommandCommandTypeSrun = 2,
    BranchQueryCommandTypeSrun = 3,
    AliasCommandTypeSrun = 4,
    NotFoundCommandTypeSrun = 5,
};

// Which walk answers a command: the learn string or a branch query.
enum LrnOrBQSrun : int32_t { LrnSrun = 0, BQSrun = 1 };

class CPSrun {
public:
    // tree may be null (nothing defined); null handler or aliases: the processor
    // makes its own and deletes them with itself. The two integers are stored only.
    CPSrun(ParseTreeSrun* tree, int32_t spare1, StatusHandlerSrun* statusHandler,
           AliasesSrun* aliases, int aliasFlag, int32_t spare2);
    ~CPSrun();
    CPSrun(const CPSrun&) = delete;
    CPSrun& operator=(const CPSrun&) = delete;

    // Runs the processor until the driver reports the end of its stream; errors
    // and driver events go to the status handler (level: alias nesting, 1 for a
    // channel task).
    void startup(GenericDriverSrun* driver, int level);
    // One pass of the unit loop: returns at the end of the stream or at the first
    // error or event, left in status (not reported).
    void startupUntilErrorEvent(GenericDriverSrun* driver, ParseStatusSrun& status, int level);

    // One response message unit: header (when forced, or when the header flag is
    // on and the header is not a common command's), echoed arguments, results.
    // Writes ";" before it when a response is already pending in this message.
    void outputHeaderAndParameters(HeaderSrun* header, DTOListSrun* echoed, DTOListSrun* results,
                                   GenericDriverSrun* driver, ParseStatusSrun& status, BoolSrun forceHeader);

    // The learn-string action: every setting that takes part, as one response.
    void doStarLRN(HeaderSrun* header, GenericDriverSrun* driver, ParseStatusSrun& status);
    // Answers one command of a learn string or branch query; true when the walk
    // must stop.
    BoolSrun executeLrnOrBQ(GenericDriverSrun* driver, IABSrun* iab, HeaderSrun* header, ParseStatusSrun& status,
                            LrnOrBQSrun kind);
    // The default header suffix generator: with first, the count of suffix
    // combinations into countOrIndex; else the suffixes of combination countOrIndex.
    static void standardHSG(CPSrun* processor, const CanonicalHeaderDefSrun* def, HeaderSrun* header,
                            int32_t& countOrIndex, BoolSrun first, ParseStatusSrun& status);
    // Device reset: clears the alias flag and the stored trigger text.
    void executeRST();
    // Group execute trigger: runs the stored trigger text and ends its response.
    void executeTRG(GenericDriverSrun* driver, ParseStatusSrun& status);
    void selfCheck() const;
    // Not supported here (no help queries, processors are not cloned): assertions.
    void doHelp();
    void prepareForClone();

    StatusHandlerSrun* getStatusHandler() const { return statusHandler; }
    AliasesSrun* getAliases() const { return aliases; }
    ParseTreeSrun* getTree() const { return tree; }
    // The attachment of the unit being executed; null between units.
    IABSrun* getCurrentIAB() const { return currentIAB; }
    void setCurrentIAB(IABSrun* iab) { currentIAB = iab; }
    // The full header of the last non-common unit: the base of relative headers.
    HeaderSrun& getPathHeader() { return pathHeader; }
    // The last header a learn string or branch query wrote.
    HeaderSrun& getLearnHeader() { return learnHeader; }
    void resetLearnHeader();

    // Response headers on (1) or off; long (1) or short keyword forms.
    int headerFlag = 1;
    int verboseFlag = 1;
    // Alias labels are expanded.
    int aliasFlag;
    // A response has been written in this program message and not yet terminated.
    BoolSrun responsePending = FalseSrun;
    // An action that wrote its own response (outputHeaderAndParameters) sets this;
    // the query step then writes nothing more and clears it.
    int32_t answerSent = 0;

    // The grammar runner's state (dto_node_helper_srun.h).
    // Set when an argument took the rest of the unit: its tail is not checked.
    BoolSrun suppressFlag = FalseSrun;
    // Separator state while arguments are parsed (SepFirstSrun and its kin).
    int32_t separatorState = 0;
    // The shared "s" objects of the tree's grammars (owned).
    DTOPoolSrun* getDTOPool() const { return dtoPool; }
    // Every object a grammar fetched in the current unit, released with it (owned).
    DTOListSrun* getCPDTOList() const { return cpDTOList; }

    // Coupled actions collected in this message; capacity 0 here, so adding one
    // is error 200.
    void addCoupledIA(IABCoupledActionSrun action, ParseStatusSrun& status);
    void invokeCoupledIA(ParseStatusSrun& status);
    void clearCoupledIA();

private:
    // Tells the driver's message exchange that the current query answers, once.
    void signalValidQuery(GenericDriverSrun* driver);
    void cpLoop(GenericDriverSrun* driver, ParseStatusSrun& status, DTOListSrun& args, DTOListSrun& results,
                HeaderSrun& canonical, int level);
    // 0: loop again, 1: a header follows, 2: return.
    int preCommandBusiness(GenericDriverSrun* driver, ParseStatusSrun& status);
    ParseTreeNodeSrun* findPTNode(const HeaderSrun& parsed);
    CommandTypeSrun figureCommandType(const HeaderSrun& parsed, ParseTreeNodeSrun* node, IABSrun* iab) const;
    void parseStuffAfterHeader(CommandTypeSrun type, ParseTreeNodeSrun* node, IABSrun* iab, HeaderSrun& canonical,
                               const HeaderSrun& parsed, GenericDriverSrun* driver, DTOListSrun& args,
                               ParseStatusSrun& status);
    void parseParameters(CommandTypeSrun type, IABSrun* iab, HeaderSrun& canonical, GenericDriverSrun* driver,
                         DTOListSrun& args, ParseStatusSrun& status);
    void parseTailEnd(GenericDriverSrun* driver, const DTOListSrun& args, ParseStatusSrun& status);
    void recurseAndExecuteAlias(const char* text, int32_t length, GenericDriverSrun* driver,
                                ParseStatusSrun& status, int level);
    // Reports a status that is an error or event; true when the input must be
    // resynchronised to the next terminator.
    bool handleMessage(ParseStatusSrun& status, HeaderSrun& canonical, GenericDriverSrun* driver);
    void consumedPMT(const DriverMsgSrun& msg);
    void consumedPMUS();
    // Sets the status to the error and reports it as handleMessage does errors.
    void report(ParseStatusSrun& status, ErrorCodeSrun code, const char* detail, GenericDriverSrun* driver);
    // The end of a run: error handler, premature termination, release of the objects.
    void endRun(ParseStatusSrun& status, HeaderSrun& canonical, DTOListSrun& args, DTOListSrun& results);

    ParseTreeSrun* tree;
    DTOPoolSrun* dtoPool;
    IABCoupledActionSrun* coupled = nullptr;
    int32_t coupledCount = 0;
    int32_t coupledCapacity = 0;
    IABSrun* errorHandlerCandidate = nullptr;
    IABSrun* currentIAB = nullptr;
    int32_t spare1;
    BoolSrun pmtSeen = FalseSrun;
    BoolSrun eomSeen = FalseSrun;
    HeaderSrun pathHeader;
    HeaderSrun learnHeader;
    BoolSrun compound = FalseSrun;
    BoolSrun argumentsParsed = FalseSrun;
    ParseTreeNodeSrun* currentNode = nullptr;
    StatusHandlerSrun* statusHandler;
    bool ownsStatusHandler;
    AliasesSrun* aliases;
    bool ownsAliases;
    int32_t spare2;
    DTOListSrun* cpDTOList;
    // A query is running whose answer the message exchange has not yet been told
    // of: it is told when the answer begins, so a query that fails before
    // answering leaves the exchange as a command would.
    BoolSrun validQueryUnsignalled = FalseSrun;
};
