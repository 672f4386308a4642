// The field database.
#include "outside/rasvendt.h"

#include <cstdio>
#include <sstream>
#include <string>

#include "files/file.h"
#include "kernel/handle.h"
#include "outside/core.h"

using namespace outside;

namespace {

// Parses the field file into the map that GetField searches. Load reads the whole file, checks it
// line by line and collects the entries in a local map. The member map is emptied at the start and
// filled only after the last check, so a failure at any point leaves the database empty. Both
// calls write a record, whether they succeed or not.
bool readAll(LPCSTR path, std::string& text)
{
    HANDLE f = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE)
        return false;
    char buf[4096];
    DWORD got = 0;
    bool ok = true;
    while ((ok = ReadFile(f, buf, sizeof buf, &got, nullptr) != 0) && got > 0)
        text.append(buf, got);
    CloseHandle(f);
    return ok;
}

// A decimal number within [0, max], the whole word.
bool number(const std::string& word, unsigned long max, unsigned long& out)
{
    // Six digits at most keep stoul from overflowing and still cover 65535. Leading zeros count
    // towards the length: "065535" passes, "0000014" does not.
    if (word.empty() || word.size() > 6 || word.find_first_not_of("0123456789") != std::string::npos)
        return false;
    out = std::stoul(word);
    return out <= max;
}

}  // namespace

CFDBFile::CFDBFile() = default;
CFDBFile::~CFDBFile() = default;

BOOL CFDBFile::Load(LPCSTR path)
{
    fields_.clear();
    std::string text;
    std::string problem;
    if (path == nullptr || !readAll(path, text))
        problem = "cannot be read";
    std::map<WORD, CFDBField> loaded;
    std::istringstream in(text);
    std::string line;
    bool headerSeen = false;
    // n counts comment and blank lines too, so the number in a problem matches the line in the
    // file.
    for (int n = 1; problem.empty() && std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream words(line);
        if (!headerSeen) {
            std::string magic, version, extra;
            words >> magic >> version;
            if (magic != "MVLFDB" || version != "1" || (words >> extra))
                problem = "line " + std::to_string(n) + ": no \"MVLFDB 1\" header";
            headerSeen = true;
            continue;
        }
        std::string fidWord, tagWord;
        words >> fidWord >> tagWord;
        unsigned long fid = 0, tag = 0;
        if (!number(fidWord, 65535, fid) || !number(tagWord, 255, tag)) {
            problem = "line " + std::to_string(n) + ": not \"<fid> <tag> [<name>]\": " + line;
            break;
        }
        std::string name;
        std::getline(words, name);
        // getline leaves the blanks after the tag in front of the name. When there is nothing but
        // blanks, find_first_not_of gives npos and erase clears the whole string.
        name.erase(0, name.find_first_not_of(" \t"));
        CFDBField f;
        f.fid = static_cast<WORD>(fid);
        f.type = static_cast<int>(tag);
        f.name = name.c_str();
        // emplace leaves an existing entry alone and reports false, which is how a repeated FID is
        // noticed.
        if (!loaded.emplace(f.fid, f).second)
            problem = "line " + std::to_string(n) + ": FID " + std::to_string(fid) + " given twice";
    }
    if (problem.empty() && !headerSeen)
        problem = "no \"MVLFDB 1\" header";
    if (!problem.empty()) {
        std::fprintf(stderr, "Rasvendt: %s: %s\n", path ? path : "(null)", problem.c_str());
        record("CFDBFile::Load", {arg(path)}, "0 " + arg(problem), false);
        return FALSE;
    }
    fields_ = std::move(loaded);
    record("CFDBFile::Load", {arg(path)}, "1 " + std::to_string(fields_.size()) + " fields", false);
    return TRUE;
}

BOOL CFDBFile::GetField(WORD fid, CFDBField& field) const
{
    auto it = fields_.find(fid);
    bool found = it != fields_.end();
    // When the FID is not found, field keeps its old contents.
    if (found)
        field = it->second;
    record("CFDBFile::GetField", {arg(long(fid))}, found ? "1 " + std::to_string(it->second.type) : "0", false);
    return found ? TRUE : FALSE;
}
