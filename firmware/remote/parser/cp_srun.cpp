#include "remote/parser/cp_srun.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <deque>

#include "platform/sys_assert.h"
#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/buffer_stream_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/host_services_srun.h"
#include "remote/parser/kw_def_srun.h"
#include "remote/parser/status_handler_srun.h"
#include "remote/parser/stub_driver_srun.h"

namespace {

constexpr size_t kMaxUnit = 4 * 1024 * 1024;   // a unit beyond this is dropped
constexpr size_t kMaxKeywordArgument = 64;

std::string upper(const std::string& text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || (c >= 0 && c < ' ' && c != '\n'); }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isMnemonicChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_'; }

// The stand-in tables write a keyword that takes a numeric suffix as "CH<x>",
// and the first keyword without its ":"; as a header definition text that is
// ":CH?" (any suffix; the actions check the range).
std::string definitionText(const std::string& legacy)
{
    std::string text;
    if (legacy.empty() || (legacy[0] != '*' && legacy[0] != ':' && legacy[0] != '[' && legacy[0] != '('))
        text += ':';
    for (size_t k = 0; k < legacy.size(); ++k) {
        if (legacy.compare(k, 3, "<x>") == 0) {
            text += '?';
            k += 2;
        } else {
            text += legacy[k];
        }
    }
    return text;
}

}  // namespace

RecordIABSrun::RecordIABSrun(const CommandRecordSrun* record, int32_t package)
    : CommandIABSrun(new uint32_t[3]{0, 1, 1}, INHERIT_CRR_SRUN, package), legacy(record)
{
    words = const_cast<uint32_t*>(this->record);
    updateMask();
}

RecordIABSrun::~RecordIABSrun()
{
    delete legacy;
    delete[] words;
}

// Bits 4 and 6 (a value word): settable and queryable without an action word.
void RecordIABSrun::updateMask()
{
    const bool set = legacy != nullptr ? static_cast<bool>(legacy->set) : textSet != nullptr;
    const bool query = legacy != nullptr ? static_cast<bool>(legacy->query) : textQuery != nullptr;
    words[0] = (set ? 1u << IAB_CV_SRUN : 0u) | (query ? 1u << IAB_QV_SRUN : 0u);
}

bool RecordIABSrun::setTextAction(bool query, TextActionSrun action)
{
    TextActionSrun& slot = query ? textQuery : textSet;
    if (legacy != nullptr || slot != nullptr || action == nullptr)
        return false;
    slot = action;
    updateMask();
    return true;
}

void RecordIABSrun::buildDTOPool(DTOPoolSrun* pool) const
{
    if (legacy == nullptr)
        return;
    if (legacy->setGrammar != nullptr)
        DTONodeHelperSrun::buildDTOPool(legacy->setGrammar, pool);
    if (legacy->queryGrammar != nullptr)
        DTONodeHelperSrun::buildDTOPool(legacy->queryGrammar, pool);
}

bool ParseTreeSrun::addCommand(const CommandRecordSrun& record, PTErrorSrun* error)
{
    const std::string text = definitionText(record.definition);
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
    return insert(text.c_str(), new RecordIABSrun(new CommandRecordSrun(record), record.package),
                  record.package, error);
}

bool ParseTreeSrun::addHeader(const char* header, ActionSrun action)
{
    std::string text = header != nullptr ? header : "";
    const bool query = !text.empty() && text.back() == '?';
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
    for (int i = 0; node != nullptr && i < def.size(); ++i) {
        ParseTreeNodeSrun* child = nullptr;
        node->isMatchWithSubNode(*def[i], child);
        node = child;
    }
    if (node != nullptr && node->getIAB() != nullptr) {
        auto* existing = dynamic_cast<RecordIABSrun*>(node->getIAB());
        return existing != nullptr && existing->packageID() == 0 && existing->setTextAction(query, action);
    }
    auto* iab = new RecordIABSrun(nullptr, 0);
    iab->setTextAction(query, action);
    return insert(text.c_str(), iab, 0, &error);
}

ParseTreeSrun::ActionSrun ParseTreeSrun::find(const char* header) const
{
    const std::string text = header != nullptr ? header : "";
    HeaderSrun parsed;
    ParseStatusSrun status;
    parsed.parseToken(text.c_str(), static_cast<int>(text.size()), status);
    if (status.state() != ParseStatusSrun::SuccessSrun)
        return nullptr;
    HeaderSrun canonical;
    const IABSrun* iab = match(parsed, canonical);
    const CommandIABSrun* command = iab != nullptr ? iab->currentIAB(&canonical) : nullptr;
    const auto* record = dynamic_cast<const RecordIABSrun*>(command);
    return record != nullptr ? record->textAction(parsed.isQuery() == TrueSrun) : nullptr;
}


CPSrun::CPSrun(ParseTreeSrun* tree, int32_t spare1, StatusHandlerSrun* statusHandler,
               AliasesSrun* aliases, int aliasFlag, int32_t spare2)
    : aliasFlag(aliasFlag),
      tree(tree),
      spare1(spare1),
      statusHandler(statusHandler != nullptr ? statusHandler : new StatusHandlerSrun),
      ownsStatusHandler(statusHandler == nullptr),
      aliases(aliases != nullptr ? aliases : new AliasesSrun),
      ownsAliases(aliases == nullptr),
      spare2(spare2)
{
    dtoPool = new DTOPoolSrun;
    if (tree != nullptr)
        tree->buildDTOPool(dtoPool);
    cpDTOList = new DTOListSrun;
}

CPSrun::~CPSrun()
{
    // The unit's objects go back first: some of them live in the pool.
    delete cpDTOList;
    delete dtoPool;
    if (ownsStatusHandler)
        delete statusHandler;
    if (ownsAliases)
        delete aliases;
}

namespace {

// Releases a unit's grammar objects when the unit ends, however it ends.
struct UnitObjects {
    DTOListSrun* args;
    DTOListSrun* cpList;   // null: the argument list owns its objects
    ~UnitObjects()
    {
        if (cpList == nullptr)
            return;
        args->clear();
        cpList->freeDTOs();
    }
};

bool canStartData(const DriverMsgSrun& msg)
{
    if (msg.getType() != CharMsgSrun)
        return false;
    const char c = msg.getChar();
    return (ParserCharacterSetsSrun[static_cast<uint8_t>(c)] & (CC_ALPHA_SRUN | CC_DIGIT_SRUN)) != 0 ||
           c == '#' || c == '"' || c == '\'' || c == '(' || c == '+' || c == '-';
}

// A unit's arguments read by the record's grammar from the unit's text, then the
// check that nothing but the unit's end follows.
void parseUnitParameters(CPSrun* cp, const GrammarWordSrun* grammar, const std::string& text,
                     GenericDriverSrun* driver, DTOListSrun& args, ParseStatusSrun& status)
{
    const std::string unit = text + "\n";
    AliasDriverSrun input(driver, unit.c_str(), static_cast<int32_t>(unit.size()), nullptr);
    cp->suppressFlag = FalseSrun;
    input.skipWhiteSpace();
    cp->separatorState = SepFirstSrun;
    DTONodeHelperSrun::parse(grammar, cp, &input, &args, status);
    if (status.isFailure()) {
        const DriverMsgSrun next = input.peek();
        if (next.getType() == CharMsgSrun || next.isPMT() == TrueSrun) {
            status.changeFailureToError();
        } else {
            input.consumeMsg();
            status.setEvent(next);
        }
    }
    if (status.isSuccess() && cp->separatorState == SepCommaSeenSrun) {
        input.skipWhiteSpace();
        if (input.peek().isPMT() == TrueSrun)
            status.setError(103, "Unexpected comma found", nullptr);
        else
            status.setError(108, "Unexpected character found", nullptr);
    }
    if (!status.isSuccess()) {
        for (int i = 0; i < cp->getCPDTOList()->size(); ++i)
            cp->getCPDTOList()->fetch(i)->prematureParameterTermination();
        return;
    }
    if (cp->suppressFlag == TrueSrun) {
        cp->suppressFlag = FalseSrun;
        return;
    }
    input.skipWhiteSpace();
    const DriverMsgSrun next = input.peek();
    if (next.isPMT() == TrueSrun || next.isChar(';'))
        return;
    if (next.isChar(',') && args.size() == 0)
        status.setError(103, "Illegal comma detected", nullptr);
    else if (next.isChar(',') || canStartData(next))
        status.setError(108, "Too many parameters", nullptr);
    else if (next.getType() == CharMsgSrun)
        status.setError(101, "Unexpected character found", nullptr);
    else {
        input.consumeMsg();
        status.setEvent(next);
    }
}

}  // namespace

// What one program message collects as it runs.
struct CPSrun::MessageState {
    HeaderSrun path;   // the previous unit's full header (not of common commands)
    std::string response;
    bool queried = false;
};

namespace {

enum class TokenKind { Number, String, Block, Keyword };

struct Token {
    TokenKind kind;
    std::string text;   // number or keyword text; string or block contents
};

// Splits the argument text at "," outside strings and blocks; 0 or an error code.
int32_t tokenize(const std::string& text, std::vector<Token>& tokens)
{
    size_t k = 0;
    auto skip = [&] {
        while (k < text.size() && isSpace(text[k]))
            ++k;
    };
    skip();
    if (k == text.size())
        return 0;
    for (;;) {
        skip();
        if (k == text.size())
            return 109;   // a "," without an argument after it
        Token t;
        char c = text[k];
        if (c == '"' || c == '\'') {
            t.kind = TokenKind::String;
            ++k;
            for (;;) {
                if (k == text.size())
                    return 151;   // unterminated string
                if (text[k] == c) {
                    if (k + 1 < text.size() && text[k + 1] == c) {
                        t.text += c;
                        k += 2;
                        continue;
                    }
                    ++k;
                    break;
                }
                t.text += text[k++];
            }
        } else if (c == '#' && k + 1 < text.size() && isDigit(text[k + 1])) {
            t.kind = TokenKind::Block;
            const int n = text[k + 1] - '0';
            k += 2;
            if (n == 0) {   // indefinite: the rest of the unit
                t.text = text.substr(k);
                k = text.size();
            } else {
                if (k + static_cast<size_t>(n) > text.size())
                    return 161;
                size_t length = 0;
                for (int i = 0; i < n; ++i) {
                    if (!isDigit(text[k]))
                        return 161;
                    length = length * 10 + static_cast<size_t>(text[k++] - '0');
                }
                if (length > text.size() - k)
                    return 161;
                t.text = text.substr(k, length);
                k += length;
            }
        } else if (isAlpha(c)) {
            t.kind = TokenKind::Keyword;
            while (k < text.size() && isMnemonicChar(text[k]))
                t.text += text[k++];
            if (t.text.size() > kMaxKeywordArgument)
                return 144;
        } else if (isDigit(c) || c == '+' || c == '-' || c == '.' || c == '#') {
            t.kind = TokenKind::Number;
            while (k < text.size() && text[k] != ',' && !isSpace(text[k]))
                t.text += text[k++];
        } else {
            return 101;   // invalid character
        }
        tokens.push_back(t);
        skip();
        if (k == text.size())
            return 0;
        if (text[k] != ',')
            return 103;   // invalid separator
        ++k;
    }
}

// The argument object of a token for its record entry; null and an error code.
DTO* makeArgument(const Token& t, const ArgSpecSrun& want, int32_t& error)
{
    error = 0;
    const bool any = want.kind == ArgKindSrun::Any;
    const bool wantsNumber = any || want.kind == ArgKindSrun::Numeric || want.kind == ArgKindSrun::Boolean ||
                             want.kind == ArgKindSrun::KeywordOrNumeric;
    switch (t.kind) {
    case TokenKind::Number: {
        if (!wantsNumber) {
            error = 128;
            return nullptr;
        }
        // The number reader reads the token as it would read the channel.
        const bool integral = t.text.find_first_of(".eE") == std::string::npos;
        auto* n = new NumericDTO(0.0, integral ? IntegerOutputSrun : EngineeringOutputSrun);
        n->makeDynamic();
        // A terminator after the token: what the reader puts back (a unit's
        // first letter) goes back into the text, never into the stub below.
        const std::string unit = t.text + "\n";
        StubDriverSrun below;
        AliasDriverSrun reader(&below, unit.data(), static_cast<int32_t>(unit.size()), nullptr);
        ParseStatusSrun st;
        n->lock(&reader, st);
        n->parse(&reader, st, nullptr);
        if (st.isSuccess())
            n->parseToPDUS(&reader, st);
        if (!st.isSuccess()) {
            error = st.isEvent() || st.errorCode() == 0 ? 120 : st.errorCode();
            n->freeSelf();
            return nullptr;
        }
        n->unlock();
        if (want.kind == ArgKindSrun::Boolean) {
            const double v = n->fetchValue();
            n->freeSelf();
            return new BoolDTO(v < -0.5 || v >= 0.5 ? TrueSrun : FalseSrun);
        }
        return n;
    }
    case TokenKind::String:
        if (want.kind != ArgKindSrun::String && !any) {
            error = 158;
            return nullptr;
        }
        return new StringBufDTO(t.text.data(), static_cast<int32_t>(t.text.size()));
    case TokenKind::Block: {
        if (want.kind != ArgKindSrun::Block && !any) {
            error = 168;
            return nullptr;
        }
        auto* b = new BlockDTO(nullptr, 8192, 0, 0);
        b->setValue(t.text.data(), static_cast<int32_t>(t.text.size()), 1, 1);
        return b;
    }
    case TokenKind::Keyword:
        if (want.kind == ArgKindSrun::Boolean) {
            const std::string u = upper(t.text);
            if (u == "ON" || u == "OFF")
                return new BoolDTO(u == "ON" ? TrueSrun : FalseSrun);
            error = 224;
            return nullptr;
        }
        if (want.kind == ArgKindSrun::Keyword || want.kind == ArgKindSrun::KeywordOrNumeric || any) {
            // Without a list any word goes: a list of that word alone.
            const std::string word = upper(t.text);
            auto* e = want.keywords != nullptr ? new EnumDTO(const_cast<EnumListSrun*>(want.keywords))
                                               : new EnumDTO(word.c_str());
            ParseStatusSrun st;
            e->setValue(t.text.c_str(), st);
            if (st.state() != ParseStatusSrun::SuccessSrun) {
                delete e;
                error = 224;
                return nullptr;
            }
            return e;
        }
        error = 148;
        return nullptr;
    }
    error = 104;
    return nullptr;
}

}  // namespace

std::string CPSrun::responseHeader(const HeaderSrun& full, const HeaderSrun& canonical) const
{
    HeaderSrun shown = canonical;
    if (verboseFlag == 0)
        tree->shortHeader(full, shown);
    shown.setAbsolute(TrueSrun);
    char text[MAX_KW_IN_HEADER_SRUN * (MAXKWSIZE_SRUN + 12) + 2];
    text[0] = ':';
    if (shown.asString(text + 1, sizeof text - 1) == nullptr)
        return std::string();
    return text;
}

void CPSrun::executeUnit(const std::string& unit, GenericDriverSrun* driver, ParseStatusSrun& status,
                         MessageState& message)
{
    size_t start = 0;
    while (start < unit.size() && isSpace(unit[start]))
        ++start;
    std::string text = unit.substr(start);
    status.setSuccess();
    if (text.empty())
        return;   // an empty unit does nothing
    HeaderSrun input;
    const size_t length = static_cast<size_t>(input.parse(text.data(), static_cast<int>(text.size()), status));
    if (status.state() != ParseStatusSrun::SuccessSrun)
        return;
    const bool query = input.isQuery() == TrueSrun;
    const bool common = input.isCommon() == TrueSrun;
    HeaderSrun header;   // canonical, long form: what the actions read
    HeaderSrun full = input;
    const IABSrun* iab = nullptr;
    if (tree != nullptr) {
        // A relative header after ";" first names a sibling of the previous one.
        if (!common && input.isAbsolute() == FalseSrun && message.path.numKeywords() > 0 &&
            message.path.numKeywords() - 1 + input.numKeywords() <= MAX_KW_IN_HEADER_SRUN) {
            HeaderSrun merged = message.path;
            merged.merge(input);
            iab = tree->match(merged, header);
            if (iab != nullptr)
                full = merged;
        }
        if (iab == nullptr)
            iab = tree->match(input, header);
    }
    if (iab == nullptr) {
        status.setError(kEventUndefinedHeader, nullptr, 0);
        return;
    }
    if (!common)
        message.path = full;
    size_t args = length;
    while (args < text.size() && isSpace(text[args]))
        ++args;
    size_t end = text.size();
    while (end > args && isSpace(text[end - 1]))
        --end;
    const std::string arguments = text.substr(args, end - args);

    const CommandIABSrun* command = iab->currentIAB(&header);
    const auto* recordIAB = dynamic_cast<const RecordIABSrun*>(command);
    const CommandRecordSrun* record = recordIAB != nullptr ? recordIAB->legacyRecord() : nullptr;
    if (recordIAB != nullptr && record == nullptr) {
        // Text actions of the least form.
        TextActionSrun textAction = recordIAB->textAction(query);
        if (textAction == nullptr) {
            status.setError(kEventUndefinedHeader, nullptr, 0);
            return;
        }
        textAction(this, driver, text.substr(0, length).c_str(), arguments.c_str(), status);
        return;
    }
    if ((query ? iab->hasQueryAction(&header) : iab->hasCommandAction(&header)) == FalseSrun) {
        status.setError(kEventUndefinedHeader, nullptr, 0);
        return;
    }
    // A supplement package may have no current member; its members' actions
    // still run, without a suffix check.
    if (record == nullptr && command != nullptr) {
        command->dispatchHSV(this, &header, status);
        if (!status.isSuccess())
            return;
    }
    DTOListSrun argList;
    const GrammarWordSrun* grammar = record != nullptr ? (query ? record->queryGrammar : record->setGrammar)
                                     : query           ? iab->queryDTONode(&header)
                                                       : iab->commandDTONode(&header);
    // The grammar's objects are released through the processor's list, whatever
    // the action does.
    UnitObjects unitObjects{&argList, grammar != nullptr ? cpDTOList : nullptr};
    if (grammar != nullptr) {
        parseUnitParameters(this, grammar, arguments, driver, argList, status);
        if (!status.isSuccess())
            return;
    }
    static const std::vector<ArgSpecSrun> kNoArguments;
    const std::vector<ArgSpecSrun>& wanted =
        record == nullptr ? kNoArguments : query ? record->queryArgs : record->setArgs;
    std::vector<Token> tokens;
    int32_t error = 0;
    if (grammar == nullptr)
        error = tokenize(arguments, tokens);
    if (error == 0 && tokens.size() > wanted.size())
        error = 108;
    if (error == 0 && grammar == nullptr)
        for (size_t i = tokens.size(); i < wanted.size(); ++i)
            if (!wanted[i].optional)
                error = 109;
    for (size_t i = 0; error == 0 && i < tokens.size(); ++i) {
        DTO* a = makeArgument(tokens[i], wanted[i], error);
        if (a != nullptr) {
            a->makeDynamic();
            argList.add(a);
        }
    }
    if (error != 0) {
        status.setError(error, nullptr, 0);
        return;
    }
    if (!query) {
        if (record != nullptr)
            record->set(this, &argList, driver, &header, status);
        else
            iab->dispatchCA(this, &argList, driver, &header, status);
        return;
    }
    message.queried = true;
    driver->signalMEPL(ValidQuerySignalSrun);
    DTOListSrun responses;
    if (record != nullptr)
        record->query(this, &argList, &responses, driver, &header, status);
    else
        iab->dispatchQA(this, &argList, &responses, driver, &header, status);
    if (status.state() == ParseStatusSrun::ErrorSrun || responses.count() == 0)
        return;
    std::string out;
    if (headerFlag && !header.isCommon()) {
        out += responseHeader(full, header);
        out += ' ';
    }
    for (int i = 0; i < responses.count(); ++i) {
        if (i > 0)
            out += ',';
        responses.fetch(i)->format(out);
    }
    if (!message.response.empty())
        message.response += ';';
    message.response += out;
}

bool CPSrun::runMessage(GenericDriverSrun* driver, ParseStatusSrun& status, bool stopOnError)
{
    MessageState message;
    std::string unit;
    char quote = 0;
    size_t blockLeft = 0;     // bytes of a definite block still to come
    int blockDigits = -1;     // digits of a block's length still to come; -1 none
    std::string blockLength;
    bool indefiniteBlock = false;
    bool failed = false;      // an error: the rest of the message is skipped
    bool endOfInput = false;

    auto finishUnit = [&](const DriverMsgSrun& terminator) {
        if (failed)
            return;
        if (unit.size() > kMaxUnit) {
            status.setError(223, nullptr, 0);
        } else {
            // The terminator goes back so that an action's look-ahead sees it.
            driver->unGetMsg(terminator);
            executeUnit(unit, driver, status, message);
            DriverMsgSrun next;
            driver->peek(next);
            if (next.getType() == terminator.getType() &&
                (next.getType() != CharMsgSrun || next.getChar8Bit() == terminator.getChar8Bit()))
                driver->consumeMsg();
        }
        unit.clear();
        if (status.state() == ParseStatusSrun::ErrorSrun) {
            failed = true;
            if (!stopOnError && status.type() == EEI_ERROR_SRUN) {
                statusHandler->addEvent(status, driver);
                // Execution and device-dependent errors leave the rest of the message to run.
                failed = statusHandler->shouldResyncOnError(status) == TrueSrun;
            }
        }
    };

    // Error reports quote the input of this message only.
    driver->clearHistory();
    for (;;) {
        DriverMsgSrun msg;
        driver->getMsg(msg);
        if (msg.getType() == CharMsgSrun) {
            const char c = static_cast<char>(msg.getChar8Bit());
            if (blockLeft > 0) {
                if (unit.size() <= kMaxUnit)
                    unit += c;
                --blockLeft;
                continue;
            }
            if (msg.isPMT()) {
                quote = 0;
                indefiniteBlock = false;
                blockDigits = -1;
                finishUnit(msg);
                break;
            }
            if (blockDigits > 0) {
                unit += c;
                if (!isDigit(c)) {
                    blockDigits = -1;   // malformed: the unit's parser says so
                } else {
                    blockLength += c;
                    if (--blockDigits == 0) {
                        blockLeft = blockLength.size() < 10 ? std::stoul(blockLength) : kMaxUnit + 1;
                        blockDigits = -1;
                    }
                }
                continue;
            }
            if (blockDigits == 0) {   // "#" seen: a block's digit count, or a radix
                unit += c;
                blockDigits = -1;
                if (c == '0') {
                    indefiniteBlock = true;
                } else if (isDigit(c)) {
                    blockDigits = c - '0';
                    blockLength.clear();
                }
                continue;
            }
            if (indefiniteBlock) {
                if (unit.size() <= kMaxUnit)
                    unit += c;
                continue;
            }
            if (quote != 0) {
                if (unit.size() <= kMaxUnit)
                    unit += c;
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
                unit += c;
            } else if (c == ';') {
                finishUnit(msg);
            } else if (c == '#') {
                unit += c;
                blockDigits = 0;
            } else if (unit.size() <= kMaxUnit) {
                unit += c;
            }
            continue;
        }
        if (msg.getType() == NoMsgSrun || msg.getType() == FreeObjMsgSrun)
            continue;
        if (msg.getType() == EOIMsgSrun || msg.getType() == EOFMsgSrun || msg.getType() == EOMMsgSrun) {
            // EOM ends a nested run (an alias or trigger text) as EOF ends a channel's.
            endOfInput = msg.getType() != EOIMsgSrun;
            finishUnit(msg);
            break;
        }
        // A driver event ends the message.
        status.setDriverEvent(msg.getType());
        if (stopOnError)
            return false;
        switch (msg.getType()) {
        case DCLMsgSrun:
            driver->terminateFlushMode();
            break;
        case INTMsgSrun:
        case UNTMsgSrun:
        case DLKMsgSrun: {
            EEInfoSrun event;
            event.setErrorInfo(msg.getType() == INTMsgSrun ? 410
                               : msg.getType() == UNTMsgSrun ? 420 : 430,
                               nullptr, nullptr, FalseSrun);
            statusHandler->addEvent(event, driver);
            driver->terminateFlushMode();
            break;
        }
        case GETMsgSrun:
            GETActionSrun(this, driver, status);
            break;
        default:
            break;
        }
        status.setSuccess();
        return true;
    }
    if (stopOnError && failed)
        return false;
    driver->signalMEPL(EOMParsedSignalSrun);
    if (!message.response.empty() && !failed) {
        driver->putBufCopy(message.response.data(), static_cast<int32_t>(message.response.size()));
        driver->putRMT();
    }
    return !endOfInput;
}

void CPSrun::startupUntilErrorEvent(GenericDriverSrun* driver, ParseStatusSrun& status, int)
{
    SYS_ASSERT(driver != nullptr);
    status.setSuccess();
    while (runMessage(driver, status, true)) {
    }
    if (status.state() != ParseStatusSrun::ErrorSrun)
        status.setSuccess();
}

void CPSrun::startup(GenericDriverSrun* driver, int)
{
    SYS_ASSERT(driver != nullptr);
    ParseStatusSrun status;
    while (runMessage(driver, status, false)) {
    }
}

void CPSrun::outputHeaderAndParameters(HeaderSrun* header, DTOListSrun* echoed, DTOListSrun* results,
                                       GenericDriverSrun* driver, ParseStatusSrun& status, BoolSrun forceHeader)
{
    status.setSuccess();
    const bool showHeader =
        forceHeader == TrueSrun || (headerFlag != 0 && header != nullptr && header->isCommon() == FalseSrun);
    const bool showEchoed = showHeader && echoed != nullptr && echoed->size() > 0;
    const bool showResults = results != nullptr && results->size() > 0;
    if (!showHeader && !showEchoed && !showResults)
        return;
    if (driver->okToOutputData() == FalseSrun) {
        status.setError(440, "No further parameters allowed following output of arbitrary data", nullptr);
        return;
    }
    if (responsePending == TrueSrun)
        driver->putChr(';');
    responsePending = TrueSrun;
    if (showHeader && header != nullptr) {
        header->format(driver);
        if (showEchoed || showResults)
            driver->putChr(' ');
    }
    if (showEchoed) {
        echoed->format(this, driver, status, cpDTOList);
        if (!status.isSuccess())
            return;
        if (showResults)
            driver->putChr(',');
    }
    if (showResults)
        results->format(this, driver, status, cpDTOList);
}

void CPSrun::executeRST()
{
    aliasFlag = FalseSrun;
    RSTActionSrun(this);
}

void CPSrun::executeTRG(GenericDriverSrun* driver, ParseStatusSrun& status)
{
    GETActionSrun(this, driver, status);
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
    dtoPool->selfCheck();
    if (tree != nullptr)
        tree->selfCheck();
    statusHandler->selfCheck();
    aliases->selfCheck();
}

void CPSrun::doHelp() { SYS_ASSERT(!"help queries are not supported"); }

void CPSrun::prepareForClone() { SYS_ASSERT(!"processors are not cloned"); }

void CPSrun::addCoupledIA(IABCoupledActionSrun action, ParseStatusSrun& status)
{
    for (int32_t i = 0; i < coupledCount; ++i)
        if (coupled[i] == action)
            return;
    if (coupledCount >= coupledCapacity) {
        status.setError(200, "Too many coupled commands", nullptr);
        return;
    }
    coupled[coupledCount++] = action;
}

void CPSrun::invokeCoupledIA(ParseStatusSrun& status)
{
    BoolSrun execute = TrueSrun;
    for (int32_t i = 0; i < coupledCount; ++i) {
        ParseStatusSrun own;
        coupled[i](execute == TrueSrun ? status : own, execute);
        if (execute == TrueSrun && !status.isSuccess())
            execute = FalseSrun;
    }
    coupledCount = 0;
}

void CPSrun::clearCoupledIA()
{
    for (int32_t i = 0; i < coupledCount; ++i) {
        ParseStatusSrun ignored;
        coupled[i](ignored, FalseSrun);
    }
    coupledCount = 0;
}
