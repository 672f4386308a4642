// The journal: calls that would change the machine (clock, restart, security) are
// written here instead, one line each, in the runtime folder; every process of the
// runtime appends to the same file.
#pragma once

#include <string>
#include <vector>

namespace win32 {

// Appends "<pid> <call> <detail>" in one write, so lines of processes never mix.
// A line break in the detail is written as "\n".
void journal(const std::string& call, const std::string& detail);

struct JournalEntry {
    long pid;
    std::string call;
    std::string detail;
};

// Every line of the journal so far (for tests and tools).
std::vector<JournalEntry> readJournal();

// The journal file's path.
std::string journalPath();

}  // namespace win32
