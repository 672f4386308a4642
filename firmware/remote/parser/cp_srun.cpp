#include "remote/parser/cp_srun.h"

#include <cctype>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

std::string upper(const char* text)
{
    std::string s(text);
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || (c >= 0 && c < ' ' && c != '\n'); }

bool isMnemonicStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool isMnemonicChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The length of the header at the start of text (common "*" or compound ":"
// mnemonics, an optional "?"), or 0 when it is malformed.
size_t headerLength(const std::string& text)
{
    size_t k = 0;
    if (k < text.size() && text[k] == '*') {
        ++k;
        if (k == text.size() || !isMnemonicStart(text[k]))
            return 0;
        while (k < text.size() && isMnemonicChar(text[k]))
            ++k;
    } else {
        do {
            if (k < text.size() && text[k] == ':')
                ++k;
            if (k == text.size() || !isMnemonicStart(text[k]))
                return 0;
            while (k < text.size() && isMnemonicChar(text[k]))
                ++k;
        } while (k < text.size() && text[k] == ':');
    }
    if (k < text.size() && text[k] == '?')
        ++k;
    return k;
}

// The tree's key of a header: upper case, without a leading ":".
std::string headerKey(const std::string& header)
{
    return upper(header[0] == ':' ? header.c_str() + 1 : header.c_str());
}

}  // namespace

bool ParseTreeSrun::addHeader(const char* header, ActionSrun action)
{
    std::string text = header != nullptr ? header : "";
    if (action == nullptr || text.empty() || headerLength(text) != text.size())
        return false;
    return headers.emplace(headerKey(text), action).second;
}

ParseTreeSrun::ActionSrun ParseTreeSrun::find(const char* header) const
{
    if (header == nullptr || header[0] == '\0')
        return nullptr;
    auto it = headers.find(headerKey(header));
    return it == headers.end() ? nullptr : it->second;
}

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
}

CPSrun::~CPSrun()
{
    if (ownsStatusHandler)
        delete statusHandler;
    if (ownsAliases)
        delete aliases;
}

void CPSrun::executeUnit(const std::string& unit, GenericDriverSrun* driver, ParseStatusSrun& status)
{
    size_t start = 0;
    while (start < unit.size() && isSpace(unit[start]))
        ++start;
    std::string text = unit.substr(start);
    status.setSuccess();
    if (text.empty())
        return;   // an empty unit does nothing
    const size_t length = headerLength(text);
    if (length == 0 || (length < text.size() && !isSpace(text[length]))) {
        status.setError(kEventSyntaxError, nullptr, 0);
        return;
    }
    const std::string header = text.substr(0, length);
    ParseTreeSrun::ActionSrun action = tree != nullptr ? tree->find(header.c_str()) : nullptr;
    if (action == nullptr) {
        status.setError(kEventUndefinedHeader, nullptr, 0);
        return;
    }
    size_t args = length;
    while (args < text.size() && isSpace(text[args]))
        ++args;
    size_t end = text.size();
    while (end > args && isSpace(text[end - 1]))
        --end;
    const std::string arguments = text.substr(args, end - args);
    action(this, driver, header.c_str(), arguments.c_str(), status);
}

void CPSrun::startupUntilErrorEvent(GenericDriverSrun* driver, ParseStatusSrun& status, int)
{
    SYS_ASSERT(driver != nullptr);
    status.setSuccess();
    std::string unit;
    char quote = 0;
    for (;;) {
        DriverMsgSrun msg;
        driver->nextMsg(msg);
        bool endOfUnit = false;
        bool endOfInput = false;
        switch (msg.kind) {
        case CharMsgSrun: {
            const char c = static_cast<char>(msg.value);
            if (quote != 0) {
                unit += c;
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
                unit += c;
            } else if (c == ';' || c == '\n' || (c == '\r' && msg.style == PMTWithCRSrun)) {
                endOfUnit = true;
            } else {
                unit += c;
            }
            break;
        }
        case NoMsgSrun:
            break;
        case EOIMsgSrun:
            endOfUnit = true;
            break;
        case EOFMsgSrun:
            endOfUnit = endOfInput = true;
            break;
        case FreeObjMsgSrun:
            break;   // no response objects are held here
        default:
            // Any other driver event (device clear, trigger, ...) ends the run.
            status.setDriverEvent(msg.kind);
            return;
        }
        if (endOfUnit) {
            if (quote == 0 || endOfInput || msg.kind == EOIMsgSrun) {
                quote = 0;
                executeUnit(unit, driver, status);
                unit.clear();
                if (status.state() == ParseStatusSrun::ErrorSrun)
                    return;
            }
        }
        if (endOfInput)
            return;
    }
}
