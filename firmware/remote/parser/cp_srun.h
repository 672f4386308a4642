// The command processor: one per remote channel, over the shared keyword tree,
// with its own status handler and alias table when none is given. Its
// parse-and-execute loop reads program messages from a driver, splits them into
// units at ";" (a unit without a leading ":" or "*" is first looked up beside the
// previous unit's header), matches each header against the tree (short or long
// keyword forms in any case, numeric suffixes where a keyword takes one, "?" for
// queries, "*" common commands), builds the argument objects and runs the
// record's set or query action. Query responses of one message go out together,
// joined by ";", at its end. Errors become events of the status handler.
#pragma once
#include <cstdint>
#include <map>
#include <functional>
#include <string>
#include <vector>

#include "remote/parser/alias_srun.h"
#include "remote/parser/bool_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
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
};

// A command of the stand-in tables (above) or text actions of the least form, as
// an attachment of the keyword tree: settable and queryable as its actions say.
class RecordIABSrun : public CommandIABSrun {
public:
    RecordIABSrun(const CommandRecordSrun* record, int32_t package);
    ~RecordIABSrun() override;
    const CommandRecordSrun* legacyRecord() const override { return legacy; }
    void buildDTOPool(DTOPoolSrun* pool) const override;
    // Sets a text action of one form; false when that form has one already.
    bool setTextAction(bool query, TextActionSrun action);
    TextActionSrun textAction(bool query) const { return query ? textQuery : textSet; }

private:
    void updateMask();
    const CommandRecordSrun* legacy;   // owned; null for text actions
    uint32_t* words;                   // owned record words
    TextActionSrun textSet = nullptr;
    TextActionSrun textQuery = nullptr;
};


class CPSrun {
public:
    // tree may be null (nothing defined); null handler or aliases: the processor
    // makes its own and deletes them with itself. The two integers are stored only.
    CPSrun(ParseTreeSrun* tree, int32_t spare1, StatusHandlerSrun* statusHandler,
           AliasesSrun* aliases, int aliasFlag, int32_t spare2);
    ~CPSrun();
    CPSrun(const CPSrun&) = delete;
    CPSrun& operator=(const CPSrun&) = delete;

    // Runs the loop on the driver until its input ends (end of file) or a unit ends
    // in an error or a driver event, which is left in status (success otherwise).
    // The caller decides what to report.
    void startupUntilErrorEvent(GenericDriverSrun* driver, ParseStatusSrun& status, int level);
    // Runs the loop until the driver ends its input or shuts down; errors and
    // driver events become events of the status handler.
    void startup(GenericDriverSrun* driver, int level);

    StatusHandlerSrun* getStatusHandler() const { return statusHandler; }
    AliasesSrun* getAliases() const { return aliases; }
    ParseTreeSrun* getTree() const { return tree; }

    // Response headers on (1) or off; long (1) or short keyword forms.
    int headerFlag = 1;
    int verboseFlag = 1;
    int aliasFlag;
    // Set while a block argument is still arriving (gpibStartAsynchXfer).
    int asynchXferFlag = 0;

    // The grammar runner's state (dto_node_helper_srun.h).
    // Set when an argument took the rest of the unit: its tail is not checked.
    BoolSrun suppressFlag = FalseSrun;
    // Separator state while arguments are parsed (SepFirstSrun and its kin).
    int32_t separatorState = 0;
    // The shared "s" objects of the tree's grammars (owned).
    DTOPoolSrun* getDTOPool() const { return dtoPool; }
    // Every object a grammar fetched in the current unit, released with it (owned).
    DTOListSrun* getCPDTOList() const { return cpDTOList; }

private:
    struct MessageState;
    // One message (up to its terminator). False when the input has ended.
    bool runMessage(GenericDriverSrun* driver, ParseStatusSrun& status, bool stopOnError);
    // The header of a query's response: the unit's header in canonical form,
    // long or short as the verbose flag says, with its leading ":".
    std::string responseHeader(const HeaderSrun& full, const HeaderSrun& canonical) const;
    // One unit's text, without its separator; an event in status on failure.
    void executeUnit(const std::string& unit, GenericDriverSrun* driver, ParseStatusSrun& status,
                     MessageState& message);

    DTOPoolSrun* dtoPool;
    DTOListSrun* cpDTOList;
    ParseTreeSrun* tree;
    StatusHandlerSrun* statusHandler;
    bool ownsStatusHandler;
    AliasesSrun* aliases;
    bool ownsAliases;
    int32_t spare1;
    int32_t spare2;
};
