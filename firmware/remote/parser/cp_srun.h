// The command processor in its least form: one per remote channel, over the shared
// keyword tree, with its own status handler and alias table when none is given.
// Its parse-and-execute loop splits the input into program message units at ";"
// and at program message terminators, reads each unit's header (common "*" or
// compound ":"-separated mnemonics, optional "?") and runs the tree's action for
// it; a malformed header is a syntax error (102), an unknown one an undefined
// header (113). Arguments reach the action as the unit's text after the header.
#pragma once
#include <cstdint>
#include <map>
#include <string>

class CPSrun;
class GenericDriverSrun;
class ParseStatusSrun;
class StatusHandlerSrun;

// The keyword tree: headers (case-insensitive, leading ":" optional) and their
// actions. Filled by the command groups; empty it defines nothing.
class ParseTreeSrun {
public:
    typedef void (*ActionSrun)(CPSrun* processor, GenericDriverSrun* driver, const char* header,
                               const char* arguments, ParseStatusSrun& status);

    // False when the header is malformed or already defined.
    bool addHeader(const char* header, ActionSrun action);
    ActionSrun find(const char* header) const;   // null when undefined

private:
    std::map<std::string, ActionSrun> headers;
};

// Alias names and their texts (names compared without regard to case).
class AliasesSrun {
public:
    void define(const char* name, const char* text);
    const char* find(const char* name) const;   // null when undefined
    void remove(const char* name);
    int count() const { return static_cast<int>(aliases.size()); }

private:
    std::map<std::string, std::string> aliases;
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

    StatusHandlerSrun* getStatusHandler() const { return statusHandler; }
    AliasesSrun* getAliases() const { return aliases; }
    ParseTreeSrun* getTree() const { return tree; }

    // Response headers on (1) or off; long (1) or short keyword forms.
    int headerFlag = 1;
    int verboseFlag = 1;
    int aliasFlag;
    // Set while a block argument is still arriving (gpibStartAsynchXfer).
    int asynchXferFlag = 0;

private:
    // One unit's text, without its separator: 0 on success, else an event in status.
    void executeUnit(const std::string& unit, GenericDriverSrun* driver, ParseStatusSrun& status);

    ParseTreeSrun* tree;
    StatusHandlerSrun* statusHandler;
    bool ownsStatusHandler;
    AliasesSrun* aliases;
    bool ownsAliases;
    int32_t spare1;
    int32_t spare2;
};
