// The pieces of a command group's table that are text: cells in plain characters,
// argument specifications parsed into their program and leaves, and header keywords.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

namespace gpibtable {

// A row the compiler refuses; the message says why.
struct Refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};
[[noreturn]] void refuse(const std::string& message);

std::string trim(const std::string& s);
std::string upper(std::string s);
void replaceAll(std::string& s, const std::string& from, const std::string& to);
// The table's typography in plain characters (minus, ellipsis and dashes become
// "-", "..." and "-"), without backticks, trimmed.
std::string plain(std::string s);
inline bool isDash(const std::string& s) { return s == "-"; }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isIdentifier(const std::string& s);
// A keyword in header notation: letters, digits and "_", at least one upper case.
bool isKeywordText(const std::string& k);

enum class Leaf { Nrf, Numeric, Boolean, String, Block, Keywords, SharedList, NrfArray, CurveBlock, CurveNumbers };
const char* leafName(Leaf l);

struct Pair {
    std::string keyword;
    std::string enumerator;   // empty: a keyword without one
};

struct Node {
    char type = 'd';          // d leaf, A alternatives, Q sequence, O optional, R repeated
    std::vector<Node> children;
    Leaf leaf = Leaf::Nrf;
    int size = 0;
    std::vector<Pair> pairs;  // Keywords: the words; SharedList: pairs named for the check
    std::string list;         // SharedList
};

// An argument specification in words ("NRf | ECL | TTL", "label string (max 50)");
// refuses what it cannot read.
Node parseArguments(const std::string& text);
// The code (d, A<n>, Q<n>, O, R; s for a curve-numbers leaf, one object kept by
// the processor across a repetition) and the leaves in code order.
std::string programOf(const Node& n);
void leavesOf(const Node& n, std::vector<const Node*>& out);

// The keywords of a header in order: optional keywords count, alternatives are one.
std::vector<std::string> headerKeywords(const std::string& header);
// A keyword without its suffix range, in upper case: "GPKNOB2", "CH?" and "CH<x>"
// are GPKNOB and CH.
std::string keywordBase(std::string k);
bool hasSuffixRange(const std::string& k);

}  // namespace gpibtable
