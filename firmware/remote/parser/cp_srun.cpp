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

// A node of the keyword tree: its definition and parent (ParseTreeNodeSrun), its
// children in insertion order and the command that ends here, if any.
struct ParseTreeSrun::Node : ParseTreeNodeSrun {
    Node(KWDefSrun* def, Node* parent) : ParseTreeNodeSrun(def, parent) {}
    ~Node() override
    {
        for (Node* child : children)
            delete child;
    }

    // The child whose definition equals def; made when there is none.
    Node* childFor(const KWDefSrun& def)
    {
        for (Node* child : children)
            if (child->getKWDef()->isEqual(def) == TrueSrun)
                return child;
        KWDefSrun* copy = def.isAliasedKWDef() == TrueSrun ? new AliasedKWDefSrun : new KWDefSrun;
        copy->ROMClone(&def);
        children.push_back(new Node(copy, this));
        return children.back();
    }

    std::vector<Node*> children;
    bool hasCommand = false;
    PackageIABSrun iab;
    std::deque<CommandRecordSrun> records;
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

ParseTreeSrun::ParseTreeSrun() : root(new Node(nullptr, nullptr)) {}

ParseTreeSrun::~ParseTreeSrun() { delete root; }

void ParseTreeSrun::loadPackage(PackageLoaderSrun loader, int32_t package, PTErrorSrun* error)
{
    SYS_ASSERT(loader != nullptr);
    loader(this, package, error);
}

namespace {

// The node of a header definition text, made as needed; null (and the error)
// when the text is not a header definition.
template <typename NodeT>
NodeT* insertDefinition(NodeT* root, const std::string& legacy, PTErrorSrun* error)
{
    HeaderDefSrun defs;
    PTErrorSrun local;
    PTErrorSrun& e = error != nullptr ? *error : local;
    if (defs.init(definitionText(legacy).c_str(), e) == FalseSrun)
        return nullptr;
    NodeT* node = root;
    for (int i = 0; i < defs.size(); ++i)
        node = node->childFor(*defs[i]);
    return node;
}

}  // namespace

bool ParseTreeSrun::addCommand(const CommandRecordSrun& record, PTErrorSrun* error)
{
    if (!record.set && !record.query) {
        if (error != nullptr)
            error->setError("malformed command record " + record.definition);
        return false;
    }
    Node* node = insertDefinition(root, record.definition, error);
    if (node == nullptr)
        return false;
    for (const CommandRecordSrun* r : node->iab.definitions) {
        if (r->package == record.package) {
            if (error != nullptr)
                error->setError("header defined twice: " + record.definition);
            return false;
        }
    }
    if (!node->hasCommand)
        ++headerCount;
    node->hasCommand = true;
    node->records.push_back(record);
    node->iab.definitions.push_back(&node->records.back());
    return true;
}

bool ParseTreeSrun::addHeader(const char* header, ActionSrun action)
{
    std::string text = header != nullptr ? header : "";
    bool query = !text.empty() && text.back() == '?';
    if (query)
        text.pop_back();
    if (action == nullptr || text.empty())
        return false;
    Node* node = insertDefinition(root, text, nullptr);
    if (node == nullptr)
        return false;
    ActionSrun& slot = query ? node->iab.textQuery : node->iab.textSet;
    if (slot != nullptr)
        return false;
    if (!node->hasCommand)
        ++headerCount;
    node->hasCommand = true;
    slot = action;
    return true;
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
    const PackageIABSrun* iab = match(parsed, canonical);
    if (iab == nullptr)
        return nullptr;
    return parsed.isQuery() == TrueSrun ? iab->textQuery : iab->textSet;
}

const ParseTreeSrun::Node* ParseTreeSrun::findLeaf(const HeaderSrun& input) const
{
    // Depth first: several definitions of one level may accept a keyword.
    struct Walk {
        const HeaderSrun& input;
        const Node* operator()(const Node* node, int level) const
        {
            if (level == input.numKeywords())
                return node->hasCommand ? node : nullptr;
            for (const Node* child : node->children) {
                if (child->getKWDef()->isMatch(*input.keyword(level)) == FalseSrun)
                    continue;
                if (const Node* leaf = (*this)(child, level + 1))
                    return leaf;
            }
            return nullptr;
        }
    };
    if (input.numKeywords() == 0)
        return nullptr;
    return Walk{input}(root, 0);
}

const PackageIABSrun* ParseTreeSrun::match(const HeaderSrun& input, HeaderSrun& canonical) const
{
    const Node* leaf = findLeaf(input);
    if (leaf == nullptr)
        return nullptr;
    CanonicalHeaderDefSrun(leaf).buildCanonicalHeader(canonical, input, TrueSrun);
    return &leaf->iab;
}

bool ParseTreeSrun::shortHeader(const HeaderSrun& input, HeaderSrun& canonical) const
{
    const Node* leaf = findLeaf(input);
    if (leaf == nullptr)
        return false;
    CanonicalHeaderDefSrun(leaf).buildCanonicalHeader(canonical, input, FalseSrun);
    return true;
}

int ParseTreeSrun::numHeaders() const { return headerCount; }

namespace {

template <typename NodeT>
void addPoolEntries(const NodeT* node, DTOPoolSrun* pool)
{
    for (const CommandRecordSrun& r : node->records) {
        if (r.setGrammar != nullptr)
            DTONodeHelperSrun::buildDTOPool(r.setGrammar, pool);
        if (r.queryGrammar != nullptr)
            DTONodeHelperSrun::buildDTOPool(r.queryGrammar, pool);
    }
    for (const NodeT* child : node->children)
        addPoolEntries(child, pool);
}

}  // namespace

void ParseTreeSrun::buildDTOPool(DTOPoolSrun* pool) const { addPoolEntries(root, pool); }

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
            return new BoolDTO(v < -0.5 || v >= 0.5);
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
    const PackageIABSrun* iab = nullptr;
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
