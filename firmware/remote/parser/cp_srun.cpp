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

namespace {

constexpr size_t kMaxMnemonic = 64;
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

// One keyword of a definition.
struct KeywordDef {
    std::string mixed;   // without the suffix mark
    bool suffix = false;
    std::string longForm() const { return upper(mixed); }
    std::string shortForm() const
    {
        std::string s;
        for (char c : mixed) {
            if (std::islower(static_cast<unsigned char>(c)))
                break;
            s += c;
        }
        return s;
    }
};

// Splits a definition ("CH<x>:SCAle", "*OPC", ":ACQuire:MODe"); false when malformed.
bool parseDefinition(const std::string& text, bool& common, std::vector<KeywordDef>& defs)
{
    defs.clear();
    size_t k = 0;
    common = !text.empty() && text[0] == '*';
    if (common)
        ++k;
    else if (!text.empty() && text[0] == ':')
        ++k;
    for (;;) {
        KeywordDef d;
        if (k >= text.size() || !isAlpha(text[k]))
            return false;
        while (k < text.size() && isMnemonicChar(text[k]))
            d.mixed += text[k++];
        if (text.compare(k, 3, "<x>") == 0) {
            d.suffix = true;
            k += 3;
        }
        if (d.mixed.size() > kMaxMnemonic)
            return false;
        defs.push_back(d);
        if (k == text.size())
            return !(common && defs.size() > 1);
        if (text[k] != ':' || common)
            return false;
        ++k;
    }
}

// Whether the input mnemonic names the keyword; its suffix when it does.
bool keywordMatches(const KeywordDef& def, const std::string& input, int32_t& suffix)
{
    std::string base = upper(input);
    suffix = def.suffix ? 1 : 0;
    if (def.suffix) {
        size_t end = base.size();
        while (end > 0 && isDigit(base[end - 1]))
            --end;
        if (end < base.size()) {
            std::string digits = base.substr(end);
            if (digits.size() > 9)
                return false;
            int32_t value = static_cast<int32_t>(std::stol(digits));
            std::string stem = base.substr(0, end);
            if (stem == def.longForm() || stem == upper(def.shortForm())) {
                suffix = value;
                return true;
            }
        }
    }
    return base == def.longForm() || base == upper(def.shortForm());
}

}  // namespace

struct ParseTreeSrun::Node {
    struct Entry {
        std::vector<KeywordDef> defs;
        bool common = false;
        PackageIABSrun iab;
        std::deque<CommandRecordSrun> records;
    };
    std::deque<Entry> entries;

    Entry* exact(const std::vector<KeywordDef>& defs, bool common)
    {
        for (Entry& e : entries) {
            if (e.common != common || e.defs.size() != defs.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < defs.size() && same; ++i)
                same = e.defs[i].longForm() == defs[i].longForm() && e.defs[i].suffix == defs[i].suffix;
            if (same)
                return &e;
        }
        return nullptr;
    }
};

namespace {
const char* ptErrorText(int32_t code)
{
    static const char* const texts[] = {
        nullptr,
        "Conflicting command",
        "This command has a conflicting keyword",
        "This command is conflicting with a promoted keyword",
        "Conflicting default nodes",
        "Illegal keyword definition",
        "Too many keywords in header definition",
        "System not configured for packages",
        "Can not modified a command with a FIXED CCR",
        "Both conflicting commands are specified with an INHERIT CCR rule",
        "Package conflict rule are not compatible",
        "Package ID conflicts - are you trying to load the same package twice?",
        "Too many requests occurred for loading/unloading packages",
    };
    if (code <= 0 || code >= static_cast<int32_t>(sizeof texts / sizeof texts[0]))
        return "Unknown parse tree error (call 555-1212)";
    return texts[code];
}
constexpr size_t kMaxPTErrorDetail = 100;
}  // namespace

const char* PTErrorSrun::getErrorString(char* buffer) const
{
    if (buffer == nullptr)
        return buffer;
    if (code == 0)
        std::snprintf(buffer, 256, "%s", text.c_str());
    else
        std::snprintf(buffer, 256, "%s %s\n", ptErrorText(code), text.c_str());
    return buffer;
}

void PTErrorSrun::init(int32_t errorCode, const char* detail)
{
    code = errorCode;
    text = detail != nullptr ? std::string(detail).substr(0, kMaxPTErrorDetail) : std::string();
}

void PTErrorSrun::init(int32_t errorCode, BufferStreamSrun& stream)
{
    char read[kMaxPTErrorDetail + 1];
    char unread[kMaxPTErrorDetail + 1];
    stream.copyReadPart(read, sizeof read);
    stream.copyUnreadPart(unread, sizeof unread);
    code = errorCode;
    text = (std::string(read) + "^" + unread).substr(0, kMaxPTErrorDetail);
}

const CommandRecordSrun* PackageIABSrun::currentIAB(const HeaderSrun* header) const
{
    if (definitions.empty())
        return nullptr;
    if (definitions.size() == 1)
        return definitions.front();
    const int32_t active = CurrentInstrumentPackage(header);
    for (const CommandRecordSrun* r : definitions)
        if (r->package == active)
            return r;
    return nullptr;
}

ParseTreeSrun::ParseTreeSrun() : root(new Node) {}

ParseTreeSrun::~ParseTreeSrun() { delete root; }

void ParseTreeSrun::loadPackage(PackageLoaderSrun loader, int32_t package, PTErrorSrun* error)
{
    SYS_ASSERT(loader != nullptr);
    loader(this, package, error);
}

bool ParseTreeSrun::addCommand(const CommandRecordSrun& record, PTErrorSrun* error)
{
    bool common = false;
    std::vector<KeywordDef> defs;
    if (!parseDefinition(record.definition, common, defs) || (!record.set && !record.query)) {
        if (error != nullptr)
            error->setError("malformed command record " + record.definition);
        return false;
    }
    Node::Entry* e = root->exact(defs, common);
    if (e == nullptr) {
        root->entries.emplace_back();
        e = &root->entries.back();
        e->defs = defs;
        e->common = common;
    }
    for (const CommandRecordSrun* r : e->iab.definitions) {
        if (r->package == record.package) {
            if (error != nullptr)
                error->setError("header defined twice: " + record.definition);
            return false;
        }
    }
    e->records.push_back(record);
    e->iab.definitions.push_back(&e->records.back());
    return true;
}

bool ParseTreeSrun::addHeader(const char* header, ActionSrun action)
{
    std::string text = header != nullptr ? header : "";
    bool query = !text.empty() && text.back() == '?';
    if (query)
        text.pop_back();
    bool common = false;
    std::vector<KeywordDef> defs;
    if (action == nullptr || !parseDefinition(text, common, defs))
        return false;
    Node::Entry* e = root->exact(defs, common);
    if (e == nullptr) {
        root->entries.emplace_back();
        e = &root->entries.back();
        e->defs = defs;
        e->common = common;
    }
    ActionSrun& slot = query ? e->iab.textQuery : e->iab.textSet;
    if (slot != nullptr)
        return false;
    slot = action;
    return true;
}

ParseTreeSrun::ActionSrun ParseTreeSrun::find(const char* header) const
{
    std::string text = header != nullptr ? header : "";
    bool query = !text.empty() && text.back() == '?';
    if (query)
        text.pop_back();
    if (text.empty())
        return nullptr;
    bool common = text[0] == '*';
    size_t k = (common || text[0] == ':') ? 1 : 0;
    std::vector<std::string> words;
    std::string w;
    for (; k <= text.size(); ++k) {
        if (k == text.size() || text[k] == ':') {
            words.push_back(w);
            w.clear();
        } else {
            w += text[k];
        }
    }
    HeaderSrun parsed;
    const PackageIABSrun* iab = match(words, common, parsed);
    if (iab == nullptr)
        return nullptr;
    return query ? iab->textQuery : iab->textSet;
}

const PackageIABSrun* ParseTreeSrun::match(const std::vector<std::string>& keywords, bool common,
                                           HeaderSrun& parsed) const
{
    for (const Node::Entry& e : root->entries) {
        if (e.common != common || e.defs.size() != keywords.size())
            continue;
        HeaderSrun h;
        bool all = true;
        for (size_t i = 0; i < keywords.size() && all; ++i) {
            int32_t suffix = 0;
            all = keywordMatches(e.defs[i], keywords[i], suffix);
            h.add(KeywordSrun(e.defs[i].mixed, e.defs[i].suffix, suffix));
        }
        if (all) {
            h.common = common;
            h.query = parsed.query;
            parsed = h;
            return &e.iab;
        }
    }
    return nullptr;
}

int ParseTreeSrun::numHeaders() const { return static_cast<int>(root->entries.size()); }

void AliasesSrun::define(const char* name, const char* text) { aliases[upper(name)] = text; }

const char* AliasesSrun::find(const char* name) const
{
    auto it = aliases.find(upper(name));
    return it == aliases.end() ? nullptr : it->second.c_str();
}

void AliasesSrun::remove(const char* name) { aliases.erase(upper(name)); }

CPSrun::CPSrun(ParseTreeSrun* tree, int32_t spare1, StatusHandlerSrun* statusHandler,
               AliasesSrun* aliases, int aliasFlag, int32_t spare2)
    : aliasFlag(aliasFlag),
      tree(tree),
      statusHandler(statusHandler != nullptr ? statusHandler : new StatusHandlerSrun),
      ownsStatusHandler(statusHandler == nullptr),
      aliases(aliases != nullptr ? aliases : new AliasesSrun),
      ownsAliases(aliases == nullptr),
      spare1(spare1),
      spare2(spare2)
{
    dtoPool = new DTOPoolSrun;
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
void parseParameters(CPSrun* cp, const GrammarWordSrun* grammar, const std::string& text,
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
    std::vector<std::string> path;   // the previous compound header's keywords but its last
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
        NumericDTO n;
        if (!n.parse(t.text)) {
            error = 120;
            return nullptr;
        }
        if (want.kind == ArgKindSrun::Boolean)
            return new BoolDTO(n.value < -0.5 || n.value >= 0.5);
        return new NumericDTO(n);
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
                return new BoolDTO(u == "ON");
            error = 224;
            return nullptr;
        }
        if (want.kind == ArgKindSrun::Keyword || want.kind == ArgKindSrun::KeywordOrNumeric || any) {
            auto* e = new EnumDTO(want.keywords);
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

// Header of a unit: the mnemonics, whether common, absolute and a query; the
// length taken, or 0 with an error code.
size_t parseHeader(const std::string& text, std::vector<std::string>& words, bool& common,
                   bool& absolute, bool& query, int32_t& error)
{
    size_t k = 0;
    words.clear();
    common = absolute = query = false;
    error = kEventSyntaxError;
    if (k < text.size() && text[k] == '*') {
        common = true;
        ++k;
    } else if (k < text.size() && text[k] == ':') {
        absolute = true;
        ++k;
    }
    for (;;) {
        if (k == text.size() || !isAlpha(text[k]))
            return 0;
        std::string w;
        while (k < text.size() && isMnemonicChar(text[k]))
            w += text[k++];
        if (w.size() > kMaxMnemonic) {
            error = 112;
            return 0;
        }
        words.push_back(w);
        if (k < text.size() && text[k] == ':' && !common) {
            ++k;
            continue;
        }
        break;
    }
    if (k < text.size() && text[k] == '?') {
        query = true;
        ++k;
    }
    if (k < text.size() && !isSpace(text[k]))
        return 0;
    error = 0;
    return k;
}

}  // namespace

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
    std::vector<std::string> words;
    bool common = false, absolute = false, query = false;
    int32_t error = 0;
    const size_t length = parseHeader(text, words, common, absolute, query, error);
    if (length == 0) {
        status.setError(error, nullptr, 0);
        return;
    }
    HeaderSrun header;
    header.query = query;
    const PackageIABSrun* iab = nullptr;
    if (tree != nullptr) {
        if (!common && !absolute && !message.path.empty()) {
            std::vector<std::string> full = message.path;
            full.insert(full.end(), words.begin(), words.end());
            iab = tree->match(full, false, header);
            if (iab != nullptr)
                words = full;
        }
        if (iab == nullptr)
            iab = tree->match(words, common, header);
    }
    if (iab == nullptr) {
        status.setError(kEventUndefinedHeader, nullptr, 0);
        return;
    }
    if (!common) {
        message.path.assign(words.begin(), words.end() - 1);
    }
    size_t args = length;
    while (args < text.size() && isSpace(text[args]))
        ++args;
    size_t end = text.size();
    while (end > args && isSpace(text[end - 1]))
        --end;
    const std::string arguments = text.substr(args, end - args);

    const CommandRecordSrun* record = iab->currentIAB(&header);
    if (record == nullptr) {
        // Text actions of the least form.
        TextActionSrun textAction = query ? iab->textQuery : iab->textSet;
        if (textAction == nullptr) {
            status.setError(kEventUndefinedHeader, nullptr, 0);
            return;
        }
        textAction(this, driver, text.substr(0, length).c_str(), arguments.c_str(), status);
        return;
    }
    if ((query && !record->query) || (!query && !record->set)) {
        status.setError(kEventUndefinedHeader, nullptr, 0);
        return;
    }
    DTOListSrun argList;
    const GrammarWordSrun* grammar = query ? record->queryGrammar : record->setGrammar;
    // The grammar's objects are released through the processor's list, whatever
    // the action does.
    UnitObjects unitObjects{&argList, grammar != nullptr ? cpDTOList : nullptr};
    if (grammar != nullptr) {
        parseParameters(this, grammar, arguments, driver, argList, status);
        if (!status.isSuccess())
            return;
    }
    const std::vector<ArgSpecSrun>& wanted = query ? record->queryArgs : record->setArgs;
    std::vector<Token> tokens;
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
        record->set(this, &argList, driver, &header, status);
        return;
    }
    message.queried = true;
    driver->signalMEPL(ValidQuerySignalSrun);
    DTOListSrun responses;
    record->query(this, &argList, &responses, driver, &header, status);
    if (status.state() == ParseStatusSrun::ErrorSrun || responses.count() == 0)
        return;
    std::string out;
    if (headerFlag && !header.isCommon()) {
        out += header.responseText(verboseFlag != 0);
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
            if (!stopOnError && status.type() == EEI_ERROR_SRUN)
                statusHandler->addEvent(status, driver);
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
        if (msg.getType() == EOIMsgSrun || msg.getType() == EOFMsgSrun) {
            endOfInput = msg.getType() == EOFMsgSrun;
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
