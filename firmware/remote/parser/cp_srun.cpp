/*
 * Turns a stream of program messages into calls of command and query actions, one unit at a time.
 * startup runs cpLoop, which reads a header, finds its tree node, parses the arguments and
 * dispatches, until an error, an event or the end of input stops it; endRun then releases the
 * unit's objects and handleMessage reports the cause. Alias texts go through the same loop,
 * nested. RecordIABSrun supplies the grammars and actions that the loop uses. The flags for
 * terminator, end of message, compound unit and pending response carry state from one unit to the
 * next, so the order in which they change matters.
 */
#include "remote/parser/cp_srun.h"

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/sys_assert.h"
#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/arguments/basic_dtos.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/error_tab_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/host_services_srun.h"
#include "remote/parser/kw_def_srun.h"
#include "remote/parser/status_handler_srun.h"

namespace {

// The stand-in tables write a keyword that takes a numeric suffix as "CH<x>",
// and the first keyword without its ":"; as a header definition text that is
// ":CH?" (any suffix; the actions check the range).
std::string definitionText(const std::string& legacy)
{
    // For example "CH<x>:SCAle" becomes ":CH?:SCAle", while a text that already starts with "*",
    // ":", "[" or "(" keeps its beginning.
    std::string text;
    if (legacy.empty() || (legacy[0] != '*' && legacy[0] != ':' && legacy[0] != '[' && legacy[0] != '('))
        text += ':';
    for (size_t k = 0; k < legacy.size(); ++k) {
        if (legacy.compare(k, 3, "<x>") == 0) {
            text += '?';
            // Together with the loop's own step this passes the three characters of "<x>".
            k += 2;
        } else {
            text += legacy[k];
        }
    }
    return text;
}

// ---- argument objects of the built grammars

// Any keyword: read as a keyword, handed to the action as an enumeration of
// that one word (what the actions of the tables expect).
class AnyWordDTO : public DTO {
public:
    // The first character is looked at without consuming it. A failure therefore leaves the input
    // as it was, and the next kind of an alternative can try the same data.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO*) override
    {
        status.setSuccess();
        const DriverMsgSrun& next = driver->peek();
        // The character may be negative as a plain char; the cast makes it a valid index into the
        // table of 256 character classes.
        if (next.getType() != CharMsgSrun || (ParserCharacterSetsSrun[static_cast<uint8_t>(next.getChar())] &
                                              CC_ALPHA_SRUN) == 0) {
            status.setFailure(104, "Unrecognized keyword data", nullptr);
            return;
        }
        word.parseEnum(driver, status);
    }
    DTOClassSrun classType() const override { return enumDTO; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override
    {
        code = 141;
        text = "Invalid Enumeration";
    }
    void generateHelpString(HelpBufferSrun&) override {}
    void selfCheck() const override {}
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override
    {
        char text[MAXKWSIZE_SRUN + 16];
        if (word.getUpperCaseForm(text, sizeof text) != nullptr)
            driver->putBufCopy(text);
        // The text went out as a copy, so the object can be declared finished at once, also when
        // no form was available and nothing was written.
        outputComplete();
        status.setSuccess();
    }
    using DTO::format;
    void format(std::string& out) const override
    {
        char text[MAXKWSIZE_SRUN + 16];
        if (word.getUpperCaseForm(text, sizeof text) != nullptr)
            out += text;
    }
    const KeywordSrun& value() const { return word; }

private:
    KeywordSrun word;
};

// The rest of a unit as it was typed, for text actions: up to ";" or the
// terminator, strings kept whole.
class RawTextDTO : public DTO {
public:
    // Reads up to a ";" outside quotes: from "b;c";d it takes "b;c" with its quotes and leaves ;d.
    // The quote variable holds the open delimiter, or 0 outside a string.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO*) override
    {
        status.setSuccess();
        text.clear();
        char quote = 0;
        for (;;) {
            const DriverMsgSrun& next = driver->peek();
            // This test comes before the one for quotes, so a terminator or an event ends the text
            // even inside an open string.
            if (next.getType() != CharMsgSrun || next.isPMT() == TrueSrun)
                break;
            const char c = next.getChar();
            if (quote == 0 && c == ';')
                break;
            // A doubled delimiter closes the string and opens it again at once, so "a"";b" is
            // still read as one string. The other quote character inside a string changes nothing.
            if (quote == 0 && (c == '"' || c == '\''))
                quote = c;
            else if (c == quote)
                quote = 0;
            // Characters beyond the limit are still consumed, so that the read gets to the end of
            // the unit, but they are not kept.
            if (text.size() < kMaxText)
                text += c;
            driver->consumeMsg();
        }
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
            text.pop_back();
        // A failure and not an error: the text grammar marks this argument optional, so a unit
        // without data still reaches its action, which then gets an empty text.
        if (text.empty())
            status.setFailure(104, "Data type error", nullptr);
    }
    DTOClassSrun classType() const override { return stringDTO; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& detail) override
    {
        code = 101;
        detail = "Unexpected character found";
    }
    void generateHelpString(HelpBufferSrun&) override {}
    void selfCheck() const override {}
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override
    {
        driver->putBufCopy(text.data(), static_cast<int32_t>(text.size()));
        outputComplete();
        status.setSuccess();
    }
    using DTO::format;
    void format(std::string& out) const override { out += text; }
    const std::string& value() const { return text; }

private:
    static constexpr size_t kMaxText = 4096;
    std::string text;
};

// The keyword lists of built "Keyword" leaves, by slot address (grammars are
// built at start-up and only read afterwards).
std::mutex listLock;
// makeKeyword receives a grammar and a slot but no list, so the slot's address is the key. Callers
// hold listLock around each use of the map. Being a local static, the map exists from its first
// use on.
std::map<const GrammarWordSrun*, const EnumListSrun*>& slotLists()
{
    static std::map<const GrammarWordSrun*, const EnumListSrun*> lists;
    return lists;
}

// The factories share one signature because the grammar words point to them. Each call makes a new
// object, so no parse sees the values of an earlier one.
DTO* makeNumber(const GrammarWordSrun*, CPSrun*, char, int) { return new NumericDTO(); }
DTO* makeBool(const GrammarWordSrun*, CPSrun*, char, int) { return new BoolDTO(FalseSrun); }
DTO* makeString(const GrammarWordSrun*, CPSrun*, char, int) { return new StringBufDTO(256, TrueSrun); }
DTO* makeBlock(const GrammarWordSrun*, CPSrun*, char, int) { return new BlockDTO(nullptr, 8192, TrueSrun, TrueSrun); }
DTO* makeAnyWord(const GrammarWordSrun*, CPSrun*, char, int) { return new AnyWordDTO; }
DTO* makeRawText(const GrammarWordSrun*, CPSrun*, char, int) { return new RawTextDTO; }
DTO* makeKeyword(const GrammarWordSrun* vector, CPSrun*, char, int slot)
{
    const EnumListSrun* list = nullptr;
    {
        std::lock_guard<std::mutex> hold(listLock);
        auto found = slotLists().find(&vector[slot]);
        // buildGrammar enters the slot of each makeKeyword word that has a list; a missing entry
        // means that the grammar was not built there or its owner is gone.
        SYS_ASSERT(found != slotLists().end());
        list = found->second;
    }
    // The object's constructor takes a pointer to a non-const list, hence the cast. The list stays
    // the property of the argument description it came from.
    return new EnumDTO(const_cast<EnumListSrun*>(list));
}

GrammarWordSrun factoryWord(DTOFactorySrun factory) { return reinterpret_cast<GrammarWordSrun>(factory); }

// The actions of the tables read an any-keyword argument as an enumeration of
// that word: the list they get has those in place of the objects read.
class ActionArguments {
public:
    // Copies the list of pointers, putting an enumeration in place of each any-keyword object. The
    // enumerations belong to this object, the others stay with the processor. A null list gives an
    // empty one.
    explicit ActionArguments(DTOListSrun* read)
    {
        for (int i = 0; read != nullptr && i < read->size(); ++i) {
            DTO* object = read->fetch(i);
            if (auto* any = dynamic_cast<AnyWordDTO*>(object)) {
                char text[MAXKWSIZE_SRUN + 16] = {};
                any->value().getUpperCaseForm(text, sizeof text);
                auto* e = new EnumDTO(text);
                ParseStatusSrun ignored;
                // The enumeration is defined from the same text that is then set as its value, so
                // the status of this call is not looked at.
                e->setValue(text, ignored);
                e->makeDynamic();
                // Kept in a second list as well, because the first mixes new objects with borrowed
                // ones and could not tell which to free.
                made.add(e);
                object = e;
            }
            list.add(object);
        }
    }
    ~ActionArguments()
    {
        // Clearing drops the pointers without freeing what they point to, so the processor's
        // objects survive; the second list then releases those made here.
        list.clear();
        made.freeDTOs();
    }
    DTOListSrun* get() { return &list; }

private:
    DTOListSrun list;
    DTOListSrun made;
};

// Gives the first raw text among the arguments, or an empty string when the optional text was
// absent or there is no list.
std::string rawText(DTOListSrun* args)
{
    for (int i = 0; args != nullptr && i < args->size(); ++i)
        if (auto* raw = dynamic_cast<RawTextDTO*>(args->fetch(i)))
            return raw->value();
    return std::string();
}

std::string headerText(const HeaderSrun* header)
{
    char text[MAX_KW_IN_HEADER_SRUN * (MAXKWSIZE_SRUN + 12) + 4] = {};
    if (header == nullptr)
        return std::string();
    // An absolute header that is not a common command starts with ":". Otherwise the first byte is
    // zero, so the strlen below gives 0 and the keywords start at the beginning of the array.
    text[0] = header->isAbsolute() == TrueSrun && header->isCommon() == FalseSrun ? ':' : '\0';
    char* at = text + std::strlen(text);
    if (header->asString(at, static_cast<int>(sizeof text - 2 - (at - text))) == nullptr)
        return std::string();
    std::string out = text;
    if (header->isQuery() == TrueSrun)
        out += '?';
    return out;
}

}  // namespace

// The base class wants its mask record as a constructor argument, before any member of this class
// exists. So the array is allocated in that argument and fetched back as a writable pointer in the
// body. The record passed in becomes this object's property.
RecordIABSrun::RecordIABSrun(const CommandRecordSrun* record, int32_t package)
    : CommandIABSrun(new uint32_t[3]{0, 1, 1}, INHERIT_CRR_SRUN, package), legacy(record)
{
    words = const_cast<uint32_t*>(this->record);
    if (legacy != nullptr) {
        // A grammar supplied with the record is used as it is; one is built from the argument
        // kinds only where it is missing.
        if (legacy->setGrammar == nullptr)
            buildGrammar(setBuilt, legacy->setArgs, false);
        if (legacy->queryGrammar == nullptr)
            buildGrammar(queryBuilt, legacy->queryArgs, false);
    }
    updateMask();
}

RecordIABSrun::~RecordIABSrun()
{
    {
        // The entries must go while the word arrays still exist, since their addresses are the
        // keys. Otherwise a later grammar placed at the same address could find a list that is not
        // its own.
        std::lock_guard<std::mutex> hold(listLock);
        for (BuiltGrammar* g : {&setBuilt, &queryBuilt})
            for (size_t i = 0; i < g->words.size(); ++i)
                slotLists().erase(&g->words[i]);
    }
    delete legacy;
    delete[] words;
}

// One leaf or alternative per kind, "O" before an optional one, a sequence of
// them all; no grammar for no arguments.
void RecordIABSrun::buildGrammar(BuiltGrammar& built, const std::vector<ArgSpecSrun>& kinds, bool text)
{
    built.program.clear();
    built.words.clear();
    // Remembers slot numbers, not addresses: the vector still grows, and the final address exists
    // only after the words are copied below.
    std::vector<std::pair<size_t, const EnumListSrun*>> lists;
    std::string body;
    std::vector<GrammarWordSrun> slots;
    if (text) {
        body = "Od";
        slots.push_back(factoryWord(&makeRawText));
    }
    for (const ArgSpecSrun& a : kinds) {
        if (a.optional)
            body += 'O';
        switch (a.kind) {
        case ArgKindSrun::Numeric: body += 'd'; slots.push_back(factoryWord(&makeNumber)); break;
        case ArgKindSrun::String: body += 'd'; slots.push_back(factoryWord(&makeString)); break;
        case ArgKindSrun::Block: body += 'd'; slots.push_back(factoryWord(&makeBlock)); break;
        case ArgKindSrun::Boolean: body += 'd'; slots.push_back(factoryWord(&makeBool)); break;
        case ArgKindSrun::Keyword:
            body += 'd';
            if (a.keywords != nullptr) {
                // Taken before the push, the size is the number of the slot about to be added.
                lists.emplace_back(slots.size(), a.keywords);
                slots.push_back(factoryWord(&makeKeyword));
            } else {
                slots.push_back(factoryWord(&makeAnyWord));
            }
            break;
        case ArgKindSrun::KeywordOrNumeric:
            // One argument with two slots: "A2" tries two kinds, the keyword first and then the
            // number, in the order in which the slots are pushed.
            body += "A2dd";
            if (a.keywords != nullptr) {
                lists.emplace_back(slots.size(), a.keywords);
                slots.push_back(factoryWord(&makeKeyword));
            } else {
                slots.push_back(factoryWord(&makeAnyWord));
            }
            slots.push_back(factoryWord(&makeNumber));
            break;
        case ArgKindSrun::Any:
            // Keywords before numbers, as the tables' actions expect words read as words.
            body += "A4dddd";
            slots.push_back(factoryWord(&makeAnyWord));
            slots.push_back(factoryWord(&makeNumber));
            slots.push_back(factoryWord(&makeString));
            slots.push_back(factoryWord(&makeBlock));
            break;
        }
    }
    size_t elements = kinds.size() + (text ? 1 : 0);
    // The word array stays empty, which commandDTONode and queryDTONode report as a null grammar.
    if (elements == 0)
        return;
    // A sequence counts at most 99 elements: longer ones nest, in order.
    std::vector<std::string> parts;
    // Cuts the program into one part per argument so that whole arguments can be grouped. A part
    // is the optional "O" with either an alternative or a single letter: "dOA2dd" gives "d" and
    // "OA2dd".
    for (size_t at = 0; at < body.size();) {
        size_t end = at;
        while (body[end] == 'O')
            ++end;
        end += body.compare(end, 4, "A2dd") == 0 ? 4 : body.compare(end, 6, "A4dddd") == 0 ? 6 : 1;
        parts.push_back(body.substr(at, end - at));
        at = end;
    }
    SYS_ASSERT(parts.size() == elements);
    // With 250 arguments one pass makes groups of 99, 99 and 52, and the program becomes Q3
    // followed by Q99, Q99 and Q52 with their parts. Letters keep their order, so the slots need
    // no change.
    while (parts.size() > 99) {
        std::vector<std::string> grouped;
        for (size_t i = 0; i < parts.size(); i += 99) {
            const size_t n = std::min<size_t>(99, parts.size() - i);
            // A group of one needs no sequence around it: the last of 100 arguments stands bare
            // beside a Q99.
            std::string group = n == 1 ? std::string() : "Q" + std::to_string(n);
            for (size_t k = 0; k < n; ++k)
                group += parts[i + k];
            grouped.push_back(group);
        }
        parts.swap(grouped);
    }
    elements = parts.size();
    body.clear();
    for (const std::string& part : parts)
        body += part;
    built.program = elements == 1 ? body : "Q" + std::to_string(elements) + body;
    built.words.reserve(slots.size() + 1);
    // Holds the place of the program's address. With it in front, slot k becomes word k + 1.
    built.words.push_back(0);
    for (GrammarWordSrun w : slots)
        built.words.push_back(w);
    // Set last, when the program text has its final form: changing the string afterwards could
    // move its characters and leave this word pointing at freed memory.
    built.words[0] = reinterpret_cast<GrammarWordSrun>(built.program.c_str());
    std::lock_guard<std::mutex> hold(listLock);
    // The array has its final size here, so the addresses stay valid. A keyword in slot 2 is
    // entered under word 3, the address that makeKeyword forms from the array and the slot number.
    for (const auto& l : lists)
        slotLists()[&built.words[l.first + 1]] = l.second;
}

// Bits 4 and 6 (a value word): settable and queryable without an action word;
// the record's learn and branch-query bits, a common command out of the learn string.
void RecordIABSrun::updateMask()
{
    // Either the record's functions or the two text actions decide what the command can do, so
    // this must run again whenever a text action is added.
    const bool set = legacy != nullptr ? static_cast<bool>(legacy->set) : textSet != nullptr;
    const bool query = legacy != nullptr ? static_cast<bool>(legacy->query) : textQuery != nullptr;
    uint32_t select = legacy != nullptr ? legacy->selectBits : 0u;
    constexpr uint32_t kLearnBits = (1u << IAB_LRN_FIXED_SRUN) | (1u << IAB_LRN_VALUE_SRUN);
    // A record that starts with "*" and chose no learn bit gets the fixed one; a choice already
    // made is kept.
    if (legacy != nullptr && !legacy->definition.empty() && legacy->definition[0] == '*' &&
        (select & kLearnBits) == 0)
        select |= 1u << IAB_LRN_FIXED_SRUN;
    constexpr uint32_t kSelectMask = (1u << IAB_BQ_FIXED_SRUN) | (1u << IAB_BQ_VALUE_SRUN) | kLearnBits;
    // The mask on the select bits keeps a record from setting the command and query bits, which
    // follow from its actions alone.
    words[0] = (set ? 1u << IAB_CV_SRUN : 0u) | (query ? 1u << IAB_QV_SRUN : 0u) | (select & kSelectMask);
}

// Adds one form to a header that may already have the other. It refuses when the object came from
// a table record, when that form is taken, or when the action is null, and then changes nothing.
bool RecordIABSrun::setTextAction(bool query, TextActionSrun action)
{
    TextActionSrun& slot = query ? textQuery : textSet;
    if (legacy != nullptr || slot != nullptr || action == nullptr)
        return false;
    slot = action;
    buildGrammar(query ? queryBuilt : setBuilt, {}, true);
    // Follows the assignment above, because the mask is computed from which actions are present.
    updateMask();
    return true;
}

const GrammarWordSrun* RecordIABSrun::commandDTONode(const HeaderSrun*) const
{
    // The record's own grammar goes before the built one; with neither, the null result means that
    // the command takes no arguments.
    if (legacy != nullptr && legacy->setGrammar != nullptr)
        return legacy->setGrammar;
    return setBuilt.words.empty() ? nullptr : setBuilt.words.data();
}

const GrammarWordSrun* RecordIABSrun::queryDTONode(const HeaderSrun*) const
{
    if (legacy != nullptr && legacy->queryGrammar != nullptr)
        return legacy->queryGrammar;
    return queryBuilt.words.empty() ? nullptr : queryBuilt.words.data();
}

void RecordIABSrun::dispatchCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver,
                               HeaderSrun* header, ParseStatusSrun& status) const
{
    // Set before the call, so an action that leaves the status alone counts as successful.
    status.setSuccess();
    if (legacy != nullptr && legacy->set) {
        // Must live until the action returns, since it owns the enumerations that the action may
        // read.
        ActionArguments args(arguments);
        legacy->set(processor, args.get(), driver, header, status);
    } else if (textSet != nullptr) {
        // The two temporary strings last until the call returns; an action that needs them later
        // has to copy them.
        textSet(processor, driver, headerText(header).c_str(), rawText(arguments).c_str(), status);
    }
}

void RecordIABSrun::dispatchQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* results,
                               GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status) const
{
    status.setSuccess();
    if (legacy != nullptr && legacy->query) {
        // The arguments are wrapped for the call, but the results list is passed through, so what
        // the query adds reaches the processor directly.
        ActionArguments args(arguments);
        legacy->query(processor, args.get(), results, driver, header, status);
    } else if (textQuery != nullptr) {
        textQuery(processor, driver, headerText(header).c_str(), rawText(arguments).c_str(), status);
    }
}

void RecordIABSrun::buildDTOPool(DTOPoolSrun* pool) const
{
    if (legacy == nullptr)
        return;
    // Grammars supplied with the record are offered to the pool. Built ones are left out, as their
    // factories allocate an object when asked.
    if (legacy->setGrammar != nullptr)
        DTONodeHelperSrun::buildDTOPool(legacy->setGrammar, pool);
    if (legacy->queryGrammar != nullptr)
        DTONodeHelperSrun::buildDTOPool(legacy->queryGrammar, pool);
}
bool ParseTreeSrun::addCommand(const CommandRecordSrun& record, PTErrorSrun* error)
{
    const std::string text = definitionText(record.definition);
    // At least one of the two actions must be present. The refusal comes before anything is
    // allocated, with the package and the definition in the error's detail.
    if (!record.set && !record.query) {
        // A record that can do nothing is a fault of its table.
        if (error != nullptr) {
            char detail[PT_MAX_DETAIL_SRUN + 1];
            std::snprintf(detail, sizeof detail, " - In Package %d,  at  %s", static_cast<int>(record.package),
                          text.c_str());
            error->init(PT_ILLEGAL_KWDEF_SRUN, detail);
        }
        return false;
    }
    // The tree works on a copy of the record, so the caller's may go after this call.
    return insert(text.c_str(), new RecordIABSrun(new CommandRecordSrun(record), record.package),
                  record.package, error);
}

bool ParseTreeSrun::addHeader(const char* header, ActionSrun action)
{
    std::string text = header != nullptr ? header : "";
    const bool query = !text.empty() && text.back() == '?';
    // The question mark selects the query form and is not part of the definition: "ID" and "ID?"
    // both end at the node for ":ID".
    if (query)
        text.pop_back();
    if (action == nullptr || text.empty())
        return false;
    text = definitionText(text);
    // The other form of a header already defined by text actions goes beside it.
    HeaderDefSrun def;
    PTErrorSrun error;
    if (def.init(text.c_str(), error) == FalseSrun)
        return false;
    ParseTreeNodeSrun* node = root;
    // Follows the definition one keyword at a time from the root; the first keyword without a
    // matching child makes the node null, and the header is then new to the tree.
    for (int i = 0; node != nullptr && i < def.size(); ++i) {
        ParseTreeNodeSrun* child = nullptr;
        node->isMatchWithSubNode(*def[i], child);
        node = child;
    }
    if (node != nullptr && node->getIAB() != nullptr) {
        auto* existing = dynamic_cast<RecordIABSrun*>(node->getIAB());
        // The node is taken. It can be shared only if it was made here, which package 0 and the
        // type tell, and if the wanted form is still free.
        return existing != nullptr && existing->packageID() == 0 && existing->setTextAction(query, action);
    }
    auto* iab = new RecordIABSrun(nullptr, 0);
    // Cannot be refused: the action was checked above and the new object has neither a record nor
    // an action yet.
    iab->setTextAction(query, action);
    return insert(text.c_str(), iab, 0, &error);
}

ParseTreeSrun::ActionSrun ParseTreeSrun::find(const char* header) const
{
    const std::string text = header != nullptr ? header : "";
    HeaderSrun parsed;
    ParseStatusSrun status;
    parsed.parseToken(text.c_str(), static_cast<int>(text.size()), status);
    // Any result but success, a plain failure included, means that the text is not a header.
    if (status.state() != ParseStatusSrun::SuccessSrun)
        return nullptr;
    HeaderSrun canonical;
    const IABSrun* iab = match(parsed, canonical);
    const CommandIABSrun* command = iab != nullptr ? iab->currentIAB(&canonical) : nullptr;
    const auto* record = dynamic_cast<const RecordIABSrun*>(command);
    // The query mark of the header asked for selects the action. A header whose command is of
    // another type gives null, like an unknown one.
    return record != nullptr ? record->textAction(parsed.isQuery() == TrueSrun) : nullptr;
}


CPSrun::CPSrun(ParseTreeSrun* tree, int32_t spare1, StatusHandlerSrun* statusHandler, AliasesSrun* aliases,
               int aliasFlag, int32_t spare2)
    : aliasFlag(aliasFlag),
      tree(tree),
      spare1(spare1),
      statusHandler(statusHandler != nullptr ? statusHandler : new StatusHandlerSrun),
      ownsStatusHandler(statusHandler == nullptr),
      aliases(aliases != nullptr ? aliases : new AliasesSrun),
      ownsAliases(aliases == nullptr),
      spare2(spare2)
{
    // The pool is filled once from the whole tree; without a tree it stays empty and no header can
    // be found.
    dtoPool = new DTOPoolSrun;
    if (tree != nullptr)
        tree->buildDTOPool(dtoPool);
    // No command of this system is coupled: the list holds none.
    coupled = new IABCoupledActionSrun[coupledCapacity > 0 ? coupledCapacity : 1];
    cpDTOList = new DTOListSrun;
}

CPSrun::~CPSrun()
{
    // The unit's objects go back first: some of them live in the pool.
    delete cpDTOList;
    delete dtoPool;
    delete[] coupled;
    if (ownsStatusHandler)
        delete statusHandler;
    if (ownsAliases)
        delete aliases;
}

// ---- main loops

void CPSrun::endRun(ParseStatusSrun& status, HeaderSrun& canonical, DTOListSrun& args, DTOListSrun& results)
{
    // The flag is set once the arguments have been parsed and cleared just before an action is
    // called. So the objects hear of a unit that ended in between, not of an action that failed.
    if (!status.isSuccess() && argumentsParsed == TrueSrun)
        for (int i = 0; i < cpDTOList->size(); ++i)
            cpDTOList->fetch(i)->prematureParameterTermination();
    // The candidate is likewise dropped before the action runs, so the command's error handler
    // sees errors of its arguments and preparation. It still gets the argument list, hence the
    // clearing below.
    if (status.isError() && errorHandlerCandidate != nullptr)
        errorHandlerCandidate->dispatchCEH(this, &canonical, &args);
    errorHandlerCandidate = nullptr;
    argumentsParsed = FalseSrun;
    clearCoupledIA();
    // The argument list holds pointers into the processor's list, so it lets go of them before
    // that list frees the objects.
    args.clear();
    cpDTOList->freeDTOs();
    results.freeDTOs();
    currentIAB = nullptr;
}

// Runs until the input ends. Each pass handles units until one fails or an event arrives, cleans
// up, reports, and discards the rest of the message if the report asks for it.
void CPSrun::startup(GenericDriverSrun* driver, int level)
{
    SYS_ASSERT(driver != nullptr);
    ParseStatusSrun status;
    DTOListSrun args;
    DTOListSrun results;
    HeaderSrun canonical;
    pmtSeen = FalseSrun;
    eomSeen = FalseSrun;
    validQueryUnsignalled = FalseSrun;
    for (;;) {
        status.setSuccess();
        cpLoop(driver, status, args, results, canonical, level);
        // Comes before the report, so the unit's objects are released and the waiting coupled
        // actions cancelled whatever the cause.
        endRun(status, canonical, args, results);
        EndOfMessageSrun(this);
        if (driver->atEndOfStream() == TrueSrun) {
            // An error of the input's last unit is still the channel's to read.
            if (status.isError())
                handleMessage(status, canonical, driver);
            return;
        }
        bool resync = handleMessage(status, canonical, driver);
        // Discards input up to the terminator. If the terminator with the end of message was
        // already consumed there is nothing left to discard, and going on would eat the next
        // message.
        while (resync && pmtSeen == FalseSrun) {
            resync = false;
            driver->resync();
            // A copy, as the message is still examined after consumeMsg has taken it from the
            // driver.
            const DriverMsgSrun next = driver->peek();
            if (next.isPMT() == TrueSrun) {
                driver->consumeMsg();
                consumedPMT(next);
                break;
            }
            if (next.getType() == DCLMsgSrun)
                break;   // reported as the next message
            driver->consumeMsg();
            if (next.getType() == GETMsgSrun) {
                resync = true;   // ignored while discarding
                continue;
            }
            // Another event met while discarding is reported like any other, and the discarding
            // goes on after it.
            status.setEvent(next);
            handleMessage(status, canonical, driver);
            resync = true;
        }
    }
}

void CPSrun::startupUntilErrorEvent(GenericDriverSrun* driver, ParseStatusSrun& status, int level)
{
    SYS_ASSERT(driver != nullptr);
    // A nested run (alias, trigger text) leaves the enclosing message's state alone.
    const BoolSrun outerPMT = pmtSeen;
    // The flags describe the enclosing message, which goes on after the nested text. Without
    // restoring them, the rest of the outer unit would be read under the state the inner text left
    // behind.
    const BoolSrun outerEOM = eomSeen;
    const BoolSrun outerCompound = compound;
    const BoolSrun outerQuery = validQueryUnsignalled;
    ParseTreeNodeSrun* const outerNode = currentNode;
    DTOListSrun args;
    DTOListSrun results;
    HeaderSrun canonical;
    // Cleared so that the nested run does not act on the outer terminator, which would signal the
    // end of a message or close a response too early.
    pmtSeen = FalseSrun;
    eomSeen = FalseSrun;
    status.setSuccess();
    cpLoop(driver, status, args, results, canonical, level);
    endRun(status, canonical, args, results);
    // The nested run has no alternative left to try, so a plain failure must reach the caller as
    // an error.
    if (status.isFailure())
        status.changeFailureToError();
    pmtSeen = outerPMT;
    eomSeen = outerEOM;
    compound = outerCompound;
    // A nested query that failed says nothing about the enclosing one's answer.
    validQueryUnsignalled = outerQuery;
    currentNode = outerNode;
}

// Processes units for as long as they succeed. It returns with an error or event in the status, or
// with success when the input has ended; the caller does the cleaning up in each case.
void CPSrun::cpLoop(GenericDriverSrun* driver, ParseStatusSrun& status, DTOListSrun& args, DTOListSrun& results,
                    HeaderSrun& canonical, int level)
{
    currentIAB = nullptr;
    compound = FalseSrun;
    coupledCount = 0;
    argumentsParsed = FalseSrun;
    driver->clearHistory();
    canonical.init();
    pathHeader.init();
    for (;;) {
        // The answers mean: 0, something without a header was consumed, look again; 1, a header is
        // next; 2, stop.
        const int next = preCommandBusiness(driver, status);
        if (next == 0)
            continue;
        if (next == 2)
            return;
        HeaderSrun parsed;
        parsed.parse(driver, status);
        if (!status.isSuccess())
            return;
        if (parsed.numKeywords() == 0)
            continue;
        ParseTreeNodeSrun* node = findPTNode(parsed);
        IABSrun* iab = node != nullptr ? node->findVisibleIAB() : nullptr;
        currentIAB = iab;
        const CommandTypeSrun type = figureCommandType(parsed, node, iab);
        switch (type) {
        case QueryCommandTypeSrun:
            // Reached for a leaf, which figureCommandType calls a query whether or not it has a
            // query action.
            if (iab->hasQueryAction(&parsed) == FalseSrun) {
                status.setError(100, "Query not allowed", nullptr);
                return;
            }
            parseStuffAfterHeader(type, node, iab, canonical, parsed, driver, args, status);
            if (!status.isSuccess())
                return;
            // Coupled settings wait for the end of the message. They are carried out here first,
            // so that the query answers with the values set earlier in the same message.
            invokeCoupledIA(status);
            if (!status.isSuccess())
                return;
            // Announced when the first output is about to go out, not now: the action may still
            // fail, and then nothing is signalled.
            validQueryUnsignalled = TrueSrun;
            errorHandlerCandidate = nullptr;
            argumentsParsed = FalseSrun;
            answerSent = 0;
            iab->dispatchQA(this, &args, &results, driver, &canonical, status);
            if (!status.isSuccess()) {
                validQueryUnsignalled = FalseSrun;
                return;
            }
            if (answerSent != 0) {
                // The action wrote its own response.
                answerSent = 0;
                validQueryUnsignalled = FalseSrun;
                break;
            }
            // With verbose off the header is built again from the definition, with FalseSrun where
            // the parse used TrueSrun. A common command uses its own parsed header because it
            // never enters the path.
            if (verboseFlag == 0 && iab->headerDefConst() != nullptr) {
                const BoolSrun common = canonical.isCommon();
                iab->headerDefConst()->buildCanonicalHeader(canonical, common == TrueSrun ? parsed : pathHeader,
                                                            FalseSrun);
                canonical.setCommon(common);
            }
            // The header in the answer counts as starting at the root, even if the query was typed
            // relative to the unit before it.
            canonical.setAbsolute(TrueSrun);
            outputHeaderAndParameters(&canonical, &args, &results, driver, status, FalseSrun);
            validQueryUnsignalled = FalseSrun;
            if (!status.isSuccess())
                return;
            break;
        case CommandCommandTypeSrun:
            if (iab->hasCommandAction(&parsed) == FalseSrun) {
                status.setError(100, "Command not allowed", nullptr);
                return;
            }
            parseStuffAfterHeader(type, node, iab, canonical, parsed, driver, args, status);
            if (!status.isSuccess())
                return;
            // Adds the command's coupled actions to the waiting list. They run at the end of the
            // message, before a query, or before a global command, whichever comes first.
            if (iab->hasCoupledCommand(&canonical) == TrueSrun) {
                iab->addCoupledCommands(this, &canonical, status);
                if (!status.isSuccess())
                    return;
            }
            // A global command must find the settings before it in effect, so the waiting actions
            // run now and their error stops it.
            if (iab->isGlobal(&canonical) == TrueSrun) {
                invokeCoupledIA(status);
                if (!status.isSuccess())
                    return;
            }
            // From here on an error belongs to the action itself, so neither the command's error
            // handler nor the argument objects are told by endRun.
            errorHandlerCandidate = nullptr;
            argumentsParsed = FalseSrun;
            iab->dispatchCA(this, &args, driver, &canonical, status);
            if (!status.isSuccess())
                return;
            break;
        case BranchQueryCommandTypeSrun: {
            parseStuffAfterHeader(type, node, iab, canonical, parsed, driver, args, status);
            if (!status.isSuccess())
                return;
            validQueryUnsignalled = TrueSrun;
            errorHandlerCandidate = nullptr;
            argumentsParsed = FalseSrun;
            // Each branch query collects its learn header anew, without keywords from an earlier
            // walk.
            resetLearnHeader();
            // A branch keyword typed without a suffix names no one of its suffixes:
            // the walk then answers every one (CH? every channel).
            const KeywordSrun* typed = parsed.keyword(parsed.numKeywords() - 1);
            KeywordSrun* branch = canonical.keyword(canonical.numKeywords() - 1);
            if (typed != nullptr && branch != nullptr && typed->hasSuffix() == FalseSrun)
                branch->setSystemCreated(TrueSrun);
            const BoolSrun answered = node->doBranchQuery(this, &canonical, driver, status);
            validQueryUnsignalled = FalseSrun;
            if (!status.isSuccess())
                return;
            // The walk succeeded but found nothing below the node that could answer, which is
            // reported like a query on a command without one.
            if (answered == FalseSrun) {
                status.setError(100, "Query not allowed", nullptr);
                return;
            }
            break;
        }
        case AliasCommandTypeSrun: {
            if (parsed.isQuery() == TrueSrun) {
                status.setError(113, "Aliases can not be queries", nullptr);
                return;
            }
            // A copy: the table may change while the expansion runs.
            AliasSrun alias;
            if (aliases->aliasFor(parsed, alias) == FalseSrun) {
                status.setError(kEventUndefinedHeader, "Command not found", nullptr);
                return;
            }
            parseStuffAfterHeader(type, node, nullptr, canonical, parsed, driver, args, status);
            // There is no grammar without a command object, so data after the name fails in
            // parseTailEnd with 108; only the wording is replaced here.
            if (status.isErrorType(108)) {
                status.setError(108, "Aliases cannot have parameters", nullptr);
                return;
            }
            if (!status.isSuccess())
                return;
            errorHandlerCandidate = nullptr;
            argumentsParsed = FalseSrun;
            // Runs the body as a nested text on the same processor. The separator after the alias
            // name is still unread and is handled below, as for any other unit.
            recurseAndExecuteAlias(alias.getBody(), alias.getBodySize(), driver, status, level);
            if (!status.isSuccess())
                return;
            break;
        }
        case NotFoundCommandTypeSrun:
            status.setError(kEventUndefinedHeader, "Command not found", nullptr);
            return;
        }
        // The unit is done.
        cpDTOList->freeDTOs();
        results.freeDTOs();
        args.clear();
        currentIAB = nullptr;
        driver->skipWhiteSpace();
        // A ";" makes the next unit a compound one, a terminator ends that state, and in both
        // cases the loop goes on with the next header.
        const DriverMsgSrun end = driver->peek();
        if (end.isChar(';')) {
            driver->consumeMsg();
            consumedPMUS();
        } else if (end.isPMT() == TrueSrun) {
            driver->consumeMsg();
            consumedPMT(end);
        } else if (end.getType() != CharMsgSrun) {
            // An event an action left unread.
            driver->consumeMsg();
            status.setEvent(end);
            return;
        } else {
            // Only an action that reads the rest of its unit (curve input) can
            // leave data here: what it left is one parameter too many.
            status.setError(108, "Too many parameters", nullptr);
            return;
        }
    }
}

// Does what is due between two units: closing a finished message, passing over blanks and empty
// units, and finding the next header or event. While pmtSeen is set, the previous message has
// ended and the next has not begun.
int CPSrun::preCommandBusiness(GenericDriverSrun* driver, ParseStatusSrun& status)
{
    if (pmtSeen == TrueSrun) {
        // The end of the message is the last chance for its coupled actions, and an error of
        // theirs must be reported before the message is signalled as parsed.
        invokeCoupledIA(status);
        if (!status.isSuccess())
            return 2;
    }
    if (eomSeen == TrueSrun) {
        driver->signalMEPL(EOMParsedSignalSrun);
        // Cleared at once, so that passing here again before the next message does not repeat the
        // signal.
        eomSeen = FalseSrun;
    }
    if (driver->atEndOfStream() == TrueSrun) {
        DriverMsgSrun event;
        // The stream may have ended because of an event, which is then handed on in place of a
        // plain end.
        if (driver->checkForHighPriorityEvent(event) == TrueSrun)
            status.setEvent(event);
        return 2;
    }
    if (pmtSeen == TrueSrun) {
        if (responsePending == TrueSrun) {
            // The terminator follows the last answer of the message. With no answer pending
            // nothing is sent, so a message of commands alone stays silent.
            driver->putRMT();
            responsePending = FalseSrun;
        }
        // The next message starts again at the root, for the lookup as well as for the canonical
        // path.
        currentNode = nullptr;
        driver->clearHistory();
        driver->parserIsReady();
        pathHeader.init();
    }
    DriverMsgSrun next = driver->peek();
    if (next.getType() == CharMsgSrun) {
        const char c = next.getChar();
        // A letter, digit, ":" or "*" begins a header, so no blanks need skipping; the flag is
        // cleared because a new message has now begun.
        if ((ParserCharacterSetsSrun[static_cast<uint8_t>(c)] & (CC_ALPHA_SRUN | CC_DIGIT_SRUN)) != 0 || c == ':' ||
            c == '*') {
            if (next.isPMT() == FalseSrun) {
                pmtSeen = FalseSrun;
                return 1;
            }
        }
    }
    // A trigger is allowed only between messages. Later it falls through to the end of this
    // function and is reported as an illegal one, so the test must come before the flag is
    // cleared.
    if (next.getType() == GETMsgSrun && pmtSeen == TrueSrun) {
        driver->consumeMsg();
        executeTRG(driver, status);
        // The trigger hook reports the text's own error; the input goes on.
        status.setSuccess();
        return 0;
    }
    pmtSeen = FalseSrun;
    driver->skipWhiteSpace();
    next = driver->peek();
    // An empty message: just its terminator is noted, and the next call closes it.
    if (next.isPMT() == TrueSrun) {
        driver->consumeMsg();
        consumedPMT(next);
        return 0;
    }
    if (next.isChar(';')) {
        driver->consumeMsg();
        consumedPMUS();
        return 0;
    }
    // Any other character is left to the header parser, which reports it.
    if (next.getType() == CharMsgSrun)
        return 1;
    driver->consumeMsg();
    status.setEvent(next);
    return 2;
}

void CPSrun::consumedPMT(const DriverMsgSrun& msg)
{
    // A terminator that does not end the message still ends the compound state, so the next header
    // is looked up from the root; the closing work waits for the real end.
    compound = FalseSrun;
    if (msg.isEOM() == TrueSrun) {
        pmtSeen = TrueSrun;
        eomSeen = TrueSrun;
    }
}

// After this a header without a leading ":" continues from the level of the last one: in A:B 1;C 2
// the second unit means A:C.
void CPSrun::consumedPMUS() { compound = TrueSrun; }

// ---- one unit

ParseTreeNodeSrun* CPSrun::findPTNode(const HeaderSrun& parsed)
{
    if (tree == nullptr)
        return nullptr;
    ParseTreeNodeSrun* ignored = nullptr;
    // Common commands are looked up from the root without touching the current node, so in A:B
    // 1;*X;C 2 the last unit still continues beside B.
    if (parsed.isCommon() == TrueSrun)
        return tree->getRoot()->isMatch(parsed, ignored, 0);
    // The position moves only when the relative header is found; a failed lookup leaves it where
    // it was.
    if (parsed.isAbsolute() == FalseSrun && compound == TrueSrun && currentNode != nullptr) {
        ParseTreeNodeSrun* current = currentNode;
        ParseTreeNodeSrun* node = currentNode->isMatch(parsed, current, 0);
        if (node != nullptr)
            currentNode = current;
        return node;
    }
    ParseTreeNodeSrun* current = nullptr;
    ParseTreeNodeSrun* node = tree->getRoot()->isMatch(parsed, current, 0);
    // Stored even when nothing was found, so an unsuccessful lookup from the root also replaces
    // the old position.
    currentNode = current;
    return node;
}

CommandTypeSrun CPSrun::figureCommandType(const HeaderSrun& parsed, ParseTreeNodeSrun* node, IABSrun* iab) const
{
    const bool query = parsed.isQuery() == TrueSrun;
    // The tree goes first: an alias with the name of an existing header is not reached. Aliases
    // also need to be switched on.
    if (node == nullptr) {
        AliasSrun alias;
        if (aliases->aliasFor(parsed, alias) == FalseSrun || aliasFlag == 0)
            return NotFoundCommandTypeSrun;
        // Labels are whole headers: absolute, or the first of a message.
        if (compound == TrueSrun && currentNode != nullptr && parsed.isAbsolute() == FalseSrun)
            return NotFoundCommandTypeSrun;
        return AliasCommandTypeSrun;
    }
    // The node exists but carries no command of its own, so it can only be asked for what lies
    // below it.
    if (iab == nullptr)
        return query ? BranchQueryCommandTypeSrun : NotFoundCommandTypeSrun;
    if (!query)
        return CommandCommandTypeSrun;
    // A node with children that has a query of its own answers that; without one the query goes to
    // its branch. For a leaf there is no branch, so it stays a query and is refused later if it
    // has no action.
    if (node->isLeafNode() == TrueSrun || iab->hasQueryAction(&parsed) == TrueSrun)
        return QueryCommandTypeSrun;
    return BranchQueryCommandTypeSrun;
}

void CPSrun::parseStuffAfterHeader(CommandTypeSrun type, ParseTreeNodeSrun* node, IABSrun* iab,
                                   HeaderSrun& canonical, const HeaderSrun& parsed, GenericDriverSrun* driver,
                                   DTOListSrun& args, ParseStatusSrun& status)
{
    canonical.init();
    // The path is left alone, so a common command between two units does not disturb the relative
    // header after it.
    if (parsed.isCommon() == TrueSrun && iab != nullptr && iab->headerDefConst() != nullptr) {
        iab->headerDefConst()->buildCanonicalHeader(canonical, parsed, TrueSrun);
    } else {
        // A merge replaces the last keyword of the path: A:B with C:D gives A:C:D, 2 - 1 + 2 = 3
        // keywords. If the sum exceeds the maximum, or there is nothing to continue, the header
        // starts a new path.
        if (parsed.isAbsolute() == TrueSrun || compound == FalseSrun || pathHeader.numKeywords() == 0 ||
            pathHeader.numKeywords() - 1 + parsed.numKeywords() > MAX_KW_IN_HEADER_SRUN)
            pathHeader = parsed;
        else
            pathHeader.merge(parsed);
        switch (type) {
        case QueryCommandTypeSrun:
        case CommandCommandTypeSrun:
            if (iab->headerDefConst() != nullptr)
                iab->headerDefConst()->buildCanonicalHeader(canonical, pathHeader, TrueSrun);
            break;
        case BranchQueryCommandTypeSrun: {
            // The node has no single command whose definition could be used, so one is made from
            // the node itself for this call.
            CanonicalHeaderDefSrun def(node);
            def.buildCanonicalHeader(canonical, pathHeader, TrueSrun);
            break;
        }
        default:
            canonical = parsed;
            break;
        }
    }
    // Set before the parameters are read, so that an error in them reaches the command's own
    // handler through endRun.
    errorHandlerCandidate = iab;
    parseParameters(type, iab, canonical, driver, args, status);
    argumentsParsed = TrueSrun;
    // Runs after the arguments, when header and data are both complete; an error here still counts
    // as one before the action.
    if (status.isSuccess() && iab != nullptr)
        iab->dispatchHSV(this, &canonical, status);
}

void CPSrun::parseParameters(CommandTypeSrun type, IABSrun* iab, HeaderSrun& canonical, GenericDriverSrun* driver,
                             DTOListSrun& args, ParseStatusSrun& status)
{
    status.setSuccess();
    const GrammarWordSrun* grammar = nullptr;
    // Branch queries use the query grammar too if the node has a command object. Aliases have none
    // and go directly to the check of the unit's end.
    if (iab != nullptr)
        grammar = type == CommandCommandTypeSrun ? iab->commandDTONode(&canonical) : iab->queryDTONode(&canonical);
    if (grammar != nullptr) {
        driver->skipWhiteSpace();
        // The state is left over from the previous unit, so it must be reset or the first argument
        // would be treated as following a comma.
        separatorState = SepFirstSrun;
        DTONodeHelperSrun::parse(grammar, this, driver, &args, status);
        if (status.state() == ParseStatusSrun::ErrorSrun)
            return;
        // The data did not fit the grammar. If a character or the terminator is next, the data
        // itself is wrong and the failure becomes an error; otherwise an event interrupted it, and
        // that event is what gets reported.
        if (status.isFailure()) {
            // The objects stay in the processor's list, which releases them.
            args.clear();
            const DriverMsgSrun next = driver->peek();
            if (next.getType() == CharMsgSrun || next.isPMT() == TrueSrun) {
                status.changeFailureToError();
            } else {
                driver->consumeMsg();
                status.setEvent(next);
            }
            return;
        }
        // A comma was read but no argument followed. In "1," the terminator comes next and gives
        // 103; with anything else next it gives 108.
        if (separatorState == SepCommaSeenSrun) {
            driver->skipWhiteSpace();
            if (driver->peek().isPMT() == TrueSrun)
                status.setError(103, "Unexpected comma found", nullptr);
            else
                status.setError(108, "Unexpected character found", nullptr);
            return;
        }
    }
    if (suppressFlag == TrueSrun) {
        // The request holds for one unit, so it is cleared before any of the returns below.
        suppressFlag = FalseSrun;
        // Curve input hands the rest of the unit to its action.
        for (int i = 0; i < args.size(); ++i)
            if (args.fetch(i)->asNrfWfmInDTO() != nullptr || args.fetch(i)->asBlockWfmInDTO() != nullptr)
                return;
        // Any other argument that took no further value (a full array) ended
        // the grammar early: whatever data is left is one parameter too many.
        driver->skipWhiteSpace();
        const DriverMsgSrun next = driver->peek();
        if (next.isPMT() == TrueSrun || next.isChar(';'))
            return;
        if (next.getType() != CharMsgSrun) {
            driver->consumeMsg();
            status.setEvent(next);
            return;
        }
        status.setError(108, "Too many parameters", nullptr);
        return;
    }
    parseTailEnd(driver, args, status);
}

// Decides whether the unit ends here and, if not, what is wrong with it. The terminator and ";"
// are left for cpLoop to consume; an event is consumed and handed on.
void CPSrun::parseTailEnd(GenericDriverSrun* driver, const DTOListSrun& args, ParseStatusSrun& status)
{
    driver->skipWhiteSpace();
    const DriverMsgSrun next = driver->peek();
    if (next.isPMT() == TrueSrun || next.isChar(';'))
        return;
    if (next.getType() != CharMsgSrun) {
        driver->consumeMsg();
        status.setEvent(next);
        return;
    }
    // With no argument read, a comma is misplaced: 103 for "X ,1". After an argument the comma, or
    // any legal data character, starts a parameter too many: 108 for "X 1,2" with a grammar of
    // one. Anything else is 101.
    if (next.isChar(',') && args.size() == 0)
        status.setError(103, "Illegal comma detected", nullptr);
    else if (next.isChar(',') || next.isLegalDataChar() == TrueSrun)
        status.setError(108, "Too many parameters", nullptr);
    else
        status.setError(101, "Unexpected character found", nullptr);
}

void CPSrun::recurseAndExecuteAlias(const char* text, int32_t length, GenericDriverSrun* driver,
                                    ParseStatusSrun& status, int level)
{
    // An alias that names itself would recurse without end. Each nesting adds one to the level, so
    // from level 0 eleven expansions run inside each other and the twelfth is refused.
    if (level > 10) {
        status.setError(2276, "Too many levels of alias expansion", nullptr);
        return;
    }
    AliasDriverSrun expansion(driver, text, length, driver->getDataHandle());
    // The nested run clears the path but does not restore it, so that is done here, for a relative
    // header after the alias.
    const HeaderSrun savedPath = pathHeader;
    startupUntilErrorEvent(&expansion, status, level + 1);
    pathHeader = savedPath;
    // Codes 100 to 199 concern the text of the body, which the sender did not type, so they become
    // one error for the alias. Others, such as the 2276 for the depth, pass unchanged.
    if (status.isError() && status.errorCode() >= 100 && status.errorCode() <= 199)
        status.setError(2271, nullptr, nullptr);
}

// ---- events and errors

namespace {

// The immediate-console form of an error: written at once instead of queued.
void writeImmediate(const ParseStatusSrun& status, GenericDriverSrun* driver)
{
    // Code 108 with text T and detail D gives 108,"T; D;" and two blanks; a third part E would
    // follow the detail as T; D; E.
    std::string line = std::to_string(status.errorCode()) + ",\"";
    if (const char* text = status.primaryString())
        line += text;
    line += "; ";
    if (const char* d = status.secondaryString())
        line += d;
    if (status.ternaryLength() > 0) {
        line += "; ";
        // Appended by its length, so a zero byte in it does not cut the line.
        line.append(status.ternaryString(), static_cast<size_t>(status.ternaryLength()));
    }
    line += ";\"  ";
    driver->putBufCopy(line.data(), static_cast<int32_t>(line.size()));
}

}  // namespace

// Turns an event into an error with a number. This overwrites the event in the status, so callers
// must have read its code before.
void CPSrun::report(ParseStatusSrun& status, ErrorCodeSrun code, const char* detail, GenericDriverSrun* driver)
{
    status.setError(code, detail, nullptr);
    if (driver->isICONFmode() == TrueSrun) {
        writeImmediate(status, driver);
        return;
    }
    // An extra text already present is kept; otherwise the status builds one with the driver's
    // help.
    if (status.ternaryLength() == 0)
        status.buildTernaryString(driver);
    statusHandler->addEvent(status, driver);
}

// Acts on the event or error that ended a run and tells startup whether to discard the rest of the
// message. A status of success does nothing but cancel waiting coupled actions.
bool CPSrun::handleMessage(ParseStatusSrun& status, HeaderSrun&, GenericDriverSrun* driver)
{
    bool resync = false;
    if (status.isEvent()) {
        switch (status.eventCode()) {
        case RSTMsgSrun:
            executeRST();
            // The reset was taken out of the middle of the input, so the rest of the unit it
            // interrupted has no meaning and is discarded.
            resync = true;
            break;
        case DCLMsgSrun:
            driver->terminateFlushMode();
            suppressFlag = FalseSrun;
            // The clear dropped the response begun: the next answer starts a new
            // one, without a separator before it.
            responsePending = FalseSrun;
            break;
        case INTMsgSrun:
        case UNTMsgSrun:
            // The status is both read and overwritten by this call; the code is chosen from the
            // event while the argument is evaluated, before report changes it.
            report(status, status.eventCode() == INTMsgSrun ? 410 : 420, nullptr, driver);
            driver->terminateFlushMode();
            suppressFlag = FalseSrun;
            responsePending = FalseSrun;
            break;
        case UNTIndefMsgSrun:
            report(status, 440, nullptr, driver);
            resync = true;
            break;
        case DLKMsgSrun:
            report(status, 430, nullptr, driver);
            driver->terminateFlushMode();
            suppressFlag = FalseSrun;
            break;
        case GETMsgSrun:
            report(status, 105, "Illegal Group Execute Trigger", driver);
            resync = true;
            break;
        default:
            break;
        }
    } else if (status.isError()) {
        // The status handler decides by the error whether what follows can still be understood or
        // must be skipped.
        resync = statusHandler->shouldResyncOnError(status) == TrueSrun;
        if (driver->isICONFmode() == TrueSrun) {
            writeImmediate(status, driver);
        } else {
            if (status.ternaryLength() == 0)
                status.buildTernaryString(driver);
            statusHandler->addEvent(status, driver);
        }
    }
    clearCoupledIA();
    return resync;
}

// ---- responses

void CPSrun::outputHeaderAndParameters(HeaderSrun* header, DTOListSrun* echoed, DTOListSrun* results,
                                       GenericDriverSrun* driver, ParseStatusSrun& status, BoolSrun forceHeader)
{
    status.setSuccess();
    // Common commands answer without a header unless it is forced; others follow the header
    // setting.
    const bool showHeader =
        header != nullptr && (forceHeader == TrueSrun || (headerFlag != 0 && header->isCommon() == FalseSrun));
    // Arguments without an output form (measurements) are not echoed.
    DTOListSrun echo;
    // The query's arguments are repeated only together with a header, so without one the answer
    // holds the results alone.
    for (int i = 0; showHeader && echoed != nullptr && i < echoed->size(); ++i)
        if (echoed->fetch(i)->asMeasureDTO() == nullptr)
            echo.add(echoed->fetch(i));
    const bool showEchoed = echo.size() > 0;
    const bool showResults = results != nullptr && results->size() > 0;
    if (!showHeader && !showEchoed && !showResults)
        return;
    // Arbitrary data has no end mark that a further answer could follow, so anything after it is
    // refused before a byte is sent.
    if (driver->okToOutputData() == FalseSrun) {
        echo.clear();
        status.setError(440, "No further parameters allowed following output of arbitrary data", nullptr);
        return;
    }
    // Comes before the first byte, so the signal precedes the answer it announces.
    signalValidQuery(driver);
    // Separates the answers within one message: two queries give a;b. The flag stays set until the
    // response terminator has gone out or an event drops the response.
    if (responsePending == TrueSrun)
        driver->putChr(';');
    responsePending = TrueSrun;
    if (showHeader) {
        header->format(driver);
        if (showEchoed || showResults)
            driver->putChr(' ');
    }
    if (showEchoed) {
        // The echoed objects go to the driver: the arguments list lets go of them.
        for (int i = 0; i < echo.size(); ++i)
            echoed->remove(echo.fetch(i));
        echo.format(this, driver, status, cpDTOList);
        if (!status.isSuccess()) {
            // The results will not be sent any more, so they are released here and not formatted
            // after a broken first part.
            if (results != nullptr)
                results->freeDTOs();
            return;
        }
        // The echoed part may itself have been arbitrary data, so the check is repeated before the
        // comma.
        if (showResults) {
            if (driver->okToOutputData() == FalseSrun) {
                results->freeDTOs();
                status.setError(440, "No further parameters allowed following output of arbitrary data", nullptr);
                return;
            }
            driver->putChr(',');
        }
    }
    if (showResults)
        results->format(this, driver, status, cpDTOList);
}

void CPSrun::signalValidQuery(GenericDriverSrun* driver)
{
    // Sends the signal at most once per query: the flag is set before the action is called and
    // cleared by the first output or at the end.
    if (validQueryUnsignalled == FalseSrun)
        return;
    validQueryUnsignalled = FalseSrun;
    driver->signalMEPL(ValidQuerySignalSrun);
}

// ---- reset, trigger and the rest

void CPSrun::executeRST()
{
    // A reset also switches aliases off; their table is not touched here.
    aliasFlag = FalseSrun;
    RSTActionSrun(this);
}

void CPSrun::executeTRG(GenericDriverSrun* driver, ParseStatusSrun& status)
{
    GETActionSrun(this, driver, status);
    // The trigger's text is not part of any message, so an answer it produced is ended here with a
    // terminator of its own. An error leaves the pending flag as it is.
    if (status.isSuccess() && responsePending == TrueSrun) {
        driver->signalMEPL(EOMParsedSignalSrun);
        driver->putRMT();
        driver->parserIsReady();
        responsePending = FalseSrun;
    }
}

void CPSrun::resetLearnHeader() { learnHeader.init(); }

void CPSrun::selfCheck() const
{
    // The tree is checked only if there is one; the other three exist in any processor, supplied
    // or made by the constructor.
    dtoPool->selfCheck();
    if (tree != nullptr)
        tree->selfCheck();
    statusHandler->selfCheck();
    aliases->selfCheck();
}

// A negated string literal is false, so the assertion fails on any call, with the text as its
// explanation.
void CPSrun::doHelp() { SYS_ASSERT(!"help queries are not supported"); }

void CPSrun::prepareForClone() { SYS_ASSERT(!"processors are not cloned"); }

void CPSrun::addCoupledIA(IABCoupledActionSrun action, ParseStatusSrun& status)
{
    status.setSuccess();
    // An action added by several commands of a message runs once, at the place of its first entry.
    for (int32_t i = 0; i < coupledCount; ++i)
        if (coupled[i] == action)
            return;
    // Checked after the search for duplicates, so adding an action already in a full list still
    // succeeds.
    if (coupledCount >= coupledCapacity) {
        status.setError(200, "Too many coupled commands", nullptr);
        return;
    }
    coupled[coupledCount++] = action;
}

// Runs the waiting actions in the order added. After the first failure the others are still
// called, but with FalseSrun, to drop their work: if the second of three fails, the third is
// cancelled and the status keeps the second's error.
void CPSrun::invokeCoupledIA(ParseStatusSrun& status)
{
    status.setSuccess();
    bool execute = true;
    for (int32_t i = 0; i < coupledCount; ++i) {
        if (execute) {
            coupled[i](status, TrueSrun);
            execute = status.isSuccess();
        } else {
            ParseStatusSrun ignored;
            coupled[i](ignored, FalseSrun);
        }
    }
    coupledCount = 0;
}

void CPSrun::clearCoupledIA()
{
    // Each action hears that it will not be carried out, with a status of its own, so the caller's
    // error is not overwritten. An empty list makes repeated calls harmless.
    for (int32_t i = 0; i < coupledCount; ++i) {
        ParseStatusSrun ignored;
        coupled[i](ignored, FalseSrun);
    }
    coupledCount = 0;
}
