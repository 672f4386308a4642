// The text of a command group's table: plain cells, argument specifications and
// header keywords.
#include "dbf_gpib_args.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <sstream>

namespace gpibtable {

void refuse(const std::string& message) { throw Refusal(message); }

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos)
        return std::string();
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

std::string plain(std::string s)
{
    replaceAll(s, "\xE2\x88\x92", "-");      // minus sign
    replaceAll(s, "\xE2\x80\xA6", "...");    // ellipsis
    replaceAll(s, "\xE2\x80\x94", "-");      // em dash
    replaceAll(s, "\xE2\x80\x93", "-");      // en dash
    s.erase(std::remove(s.begin(), s.end(), '`'), s.end());
    return trim(s);
}

bool isIdentifier(const std::string& s)
{
    return !s.empty() && (std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_') &&
           std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// ---- argument specifications

const char* leafName(Leaf l)
{
    switch (l) {
    case Leaf::Nrf: return "Nrf";
    case Leaf::Numeric: return "Numeric";
    case Leaf::Boolean: return "Boolean";
    case Leaf::String: return "String";
    case Leaf::Block: return "Block";
    case Leaf::Keywords: return "Keywords";
    case Leaf::SharedList: return "SharedList";
    case Leaf::NrfArray: return "NrfArray";
    case Leaf::CurveBlock: return "CurveBlock";
    case Leaf::CurveNumbers: return "CurveNumbers";
    }
    return "";
}

bool isKeywordText(const std::string& k)
{
    if (k.empty() || k.size() >= 64 || !std::isalpha(static_cast<unsigned char>(k[0])))
        return false;
    bool hasUpper = false;
    for (char c : k) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
        hasUpper = hasUpper || std::isupper(static_cast<unsigned char>(c));
    }
    return hasUpper && k != "NRf" && k != "Boolean";
}

namespace {

struct Tok {
    enum Kind { Word, Max, Chunk, LBr, RBr, LPar, RPar, Comma, Bar, Ellipsis, Colon, End } kind;
    std::string text;
    int number = 0;
    bool bytes = false;
};

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '?' || c == '=' || c == '+'; }

std::vector<Tok> tokenize(const std::string& s)
{
    std::vector<Tok> out;
    for (size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 3, "...") == 0) {
            out.push_back({Tok::Ellipsis, "...", 0, false});
            i += 3;
        } else if (c == '(') {
            const size_t close = s.find(')', i);
            std::istringstream inner(close == std::string::npos ? std::string() : s.substr(i + 1, close - i - 1));
            std::string word, unit;
            long n = 0;
            if (inner >> word && (word == "max" || word == "chunk") && inner >> n) {
                inner >> unit;
                // The largest argument of the command set is a 3,000,000-byte file block.
                if (n <= 0 || n > 3000000 || (!unit.empty() && unit != "bytes"))
                    refuse("bad size in " + s.substr(i, close - i + 1));
                out.push_back({word == "max" ? Tok::Max : Tok::Chunk, word, static_cast<int>(n), unit == "bytes"});
                i = close + 1;
            } else {
                out.push_back({Tok::LPar, "(", 0, false});
                ++i;
            }
        } else if (c == ')' || c == '[' || c == ']' || c == ',' || c == '|' || c == ':') {
            static const std::map<char, Tok::Kind> kinds = {{')', Tok::RPar}, {'[', Tok::LBr}, {']', Tok::RBr},
                                                            {',', Tok::Comma}, {'|', Tok::Bar}, {':', Tok::Colon}};
            out.push_back({kinds.at(c), std::string(1, c), 0, false});
            ++i;
        } else if (wordChar(c)) {
            size_t e = i;
            while (e < s.size() && wordChar(s[e]))
                ++e;
            out.push_back({Tok::Word, s.substr(i, e - i), 0, false});
            i = e;
        } else {
            refuse(std::string("unexpected '") + c + "' in the argument " + s);
        }
    }
    out.push_back({Tok::End, "", 0, false});
    return out;
}

class ArgParser {
public:
    explicit ArgParser(const std::string& text) : toks(tokenize(text)), text(text) {}

    Node parse()
    {
        Node n = seq();
        if (toks[pos].kind != Tok::End)
            refuse("unexpected '" + toks[pos].text + "' in the argument " + text);
        return n;
    }

private:
    const Tok& peek() const { return toks[pos]; }
    bool accept(Tok::Kind k)
    {
        if (toks[pos].kind != k)
            return false;
        ++pos;
        return true;
    }
    void expect(Tok::Kind k, const char* what)
    {
        if (!accept(k))
            refuse(std::string("expected ") + what + " in the argument " + text);
    }

    Node seq()
    {
        std::vector<Node> elements{element()};
        while (accept(Tok::Comma))
            elements.push_back(element());
        if (elements.size() == 1)
            return elements[0];
        Node n;
        n.type = 'Q';
        n.children = std::move(elements);
        return n;
    }

    Node element()
    {
        Node a = alternatives();
        if (!accept(Tok::Ellipsis))
            return a;
        Node r;
        r.type = 'R';
        r.children.push_back(std::move(a));
        return r;
    }

    Node alternatives()
    {
        std::vector<Node> prims{primary()};
        while (accept(Tok::Bar))
            prims.push_back(primary());
        // Keywords of one alternation form one enumeration: of the leaf's own words,
        // or the pairs named for a shared list.
        std::vector<Node> merged;
        int keywords = -1;
        for (Node& p : prims) {
            const bool word = p.type == 'd' && p.leaf == Leaf::Keywords;
            const bool shared = p.type == 'd' && p.leaf == Leaf::SharedList;
            if (word || shared) {
                if (keywords >= 0) {
                    Node& into = merged[static_cast<size_t>(keywords)];
                    if (shared && into.leaf == Leaf::SharedList)
                        refuse("two shared lists in one alternation: " + text);
                    if (shared) {
                        p.pairs.insert(p.pairs.begin(), into.pairs.begin(), into.pairs.end());
                        into = p;
                    } else {
                        into.pairs.insert(into.pairs.end(), p.pairs.begin(), p.pairs.end());
                    }
                    continue;
                }
                keywords = static_cast<int>(merged.size());
            }
            merged.push_back(std::move(p));
        }
        if (merged.size() == 1)
            return merged[0];
        Node n;
        n.type = 'A';
        n.children = std::move(merged);
        return n;
    }

    Node primary()
    {
        if (accept(Tok::LBr)) {
            Node inner = seq();
            expect(Tok::RBr, "]");
            Node o;
            o.type = 'O';
            if (accept(Tok::Ellipsis)) {   // none or more
                Node r;
                r.type = 'R';
                r.children.push_back(std::move(inner));
                o.children.push_back(std::move(r));
            } else {
                o.children.push_back(std::move(inner));
            }
            return o;
        }
        if (accept(Tok::LPar)) {
            Node inner = seq();
            expect(Tok::RPar, ")");
            return inner;
        }
        return leaf();
    }

    static bool isLabel(const std::string& w)
    {
        static const std::set<std::string> kinds = {"number", "string", "block", "enumeration", "curve"};
        return !w.empty() && kinds.count(w) == 0 &&
               std::all_of(w.begin(), w.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    }

    Node keywordLeaf(const std::string& w)
    {
        Node n;
        n.leaf = Leaf::Keywords;
        const size_t eq = w.find('=');
        Pair p{w.substr(0, eq), eq == std::string::npos ? std::string() : w.substr(eq + 1)};
        if (!isKeywordText(p.keyword) || (eq != std::string::npos && !isIdentifier(p.enumerator)))
            refuse("'" + w + "' is no argument kind or KEYWORD=enumerator");
        n.pairs.push_back(p);
        return n;
    }

    Node leaf()
    {
        while (peek().kind == Tok::Word && isLabel(peek().text)) {
            ++pos;
            accept(Tok::Colon);
        }
        if (peek().kind != Tok::Word)
            refuse("an argument kind is missing in " + text);
        const std::string w = toks[pos++].text;
        Node n;
        if (w == "enumeration") {
            if (peek().kind == Tok::Word && peek().text == "on") {
                ++pos;
                if (peek().kind != Tok::Word || !isIdentifier(peek().text))
                    refuse("a shared list name is missing in " + text);
                n.leaf = Leaf::SharedList;
                n.list = toks[pos++].text;
                if (accept(Tok::Colon)) {
                    if (peek().kind != Tok::Word)
                        refuse("a keyword is missing after the list in " + text);
                    n.pairs = keywordLeaf(toks[pos++].text).pairs;
                }
                return n;
            }
            if (peek().kind != Tok::Word)
                refuse("a keyword is missing after enumeration in " + text);
            return keywordLeaf(toks[pos++].text);
        }
        if (w == "NRf") {
            if (peek().kind == Tok::Word && peek().text == "array") {
                ++pos;
                n.leaf = Leaf::NrfArray;
                n.size = sizeOf(Tok::Max, false, "NRf array");
            } else {
                n.leaf = Leaf::Nrf;
            }
        } else if (w == "number") {
            n.leaf = Leaf::Numeric;
        } else if (w == "Boolean") {
            n.leaf = Leaf::Boolean;
        } else if (w == "string") {
            n.leaf = Leaf::String;
            n.size = sizeOf(Tok::Max, false, "string");
        } else if (w == "block") {
            n.leaf = Leaf::Block;
            n.size = sizeOf(Tok::Max, true, "block");
        } else if (w == "curve") {
            if (peek().kind != Tok::Word || (peek().text != "block" && peek().text != "numbers"))
                refuse("curve block or curve numbers expected in " + text);
            const bool block = toks[pos++].text == "block";
            n.leaf = block ? Leaf::CurveBlock : Leaf::CurveNumbers;
            n.size = sizeOf(Tok::Chunk, false, block ? "curve block" : "curve numbers");
        } else {
            return keywordLeaf(w);
        }
        return n;
    }

    int sizeOf(Tok::Kind kind, bool bytes, const char* what)
    {
        const Tok& t = peek();
        if (t.kind != kind || t.bytes != bytes)
            refuse(std::string(what) + (kind == Tok::Chunk ? " needs (chunk N)" : bytes ? " needs (max N bytes)" : " needs (max N)") +
                   " in " + text);
        ++pos;
        return t.number;
    }

    std::vector<Tok> toks;
    size_t pos = 0;
    std::string text;
};

}  // namespace

Node parseArguments(const std::string& text) { return ArgParser(text).parse(); }

std::string programOf(const Node& n)
{
    switch (n.type) {
    case 'd': return n.leaf == Leaf::CurveNumbers ? "s" : "d";
    case 'R':
        // A repeated number array fills one object over the repetition: the
        // processor's pooled object, not a fresh one per number.
        if (n.children[0].type == 'd' && n.children[0].leaf == Leaf::NrfArray)
            return "Rs";
        return "R" + programOf(n.children[0]);
    case 'O': return std::string(1, n.type) + programOf(n.children[0]);
    default: {
        if (n.children.size() > 99)
            refuse("more than 99 elements in one sequence or alternation");
        std::string s = std::string(1, n.type) + std::to_string(n.children.size());
        for (const Node& c : n.children)
            s += programOf(c);
        return s;
    }
    }
}

void leavesOf(const Node& n, std::vector<const Node*>& out)
{
    if (n.type == 'd')
        out.push_back(&n);
    for (const Node& c : n.children)
        leavesOf(c, out);
}

// ---- headers

std::vector<std::string> headerKeywords(const std::string& header)
{
    std::vector<std::string> segments;
    std::string cur;
    int depth = 0;
    auto flush = [&] {
        if (!cur.empty())
            segments.push_back(cur);
        cur.clear();
    };
    for (char c : header) {
        if (depth == 0 && (c == ':' || c == '[' || c == '('))
            flush();
        if (c == '[' || c == '(')
            ++depth;
        if (c == ']' || c == ')')
            --depth;
        cur += c;
    }
    flush();
    std::vector<std::string> keywords;
    for (std::string s : segments) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '[' || c == ']' || c == '(' || c == ')'; }),
                s.end());
        s = s.substr(0, s.find('|'));
        while (!s.empty() && s[0] == ':')
            s.erase(0, 1);
        if (!s.empty())
            keywords.push_back(s);
    }
    return keywords;
}

std::string keywordBase(std::string k)
{
    replaceAll(k, "<x>", "");
    while (!k.empty() && (k.back() == '?' || std::isdigit(static_cast<unsigned char>(k.back()))))
        k.pop_back();
    return upper(k);
}

bool hasSuffixRange(const std::string& k)
{
    return !k.empty() && (k.back() == '?' || std::isdigit(static_cast<unsigned char>(k.back())) ||
                          k.find("<x>") != std::string::npos);
}

}  // namespace gpibtable
