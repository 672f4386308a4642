#include "base/journal.h"

#include <fcntl.h>
#include <fstream>
#include <unistd.h>

#include "base/settings.h"

namespace win32 {

std::string journalPath()
{
    return runtimeDir() + "/journal.log";
}

void journal(const std::string& call, const std::string& detail)
{
    std::string line = std::to_string(::getpid()) + ' ' + call + ' ';
    for (char c : detail) {
        if (c == '\n')
            line += "\\n";
        else if (c == '\\')
            line += "\\\\";
        else
            line += c;
    }
    line += '\n';
    int fd = ::open(journalPath().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // O_APPEND makes the one write land whole at the end, whatever else appends.
    ssize_t n = ::write(fd, line.data(), line.size());
    (void)n;
    ::close(fd);
}

std::vector<JournalEntry> readJournal()
{
    std::vector<JournalEntry> out;
    std::ifstream in(journalPath());
    std::string line;
    while (std::getline(in, line)) {
        size_t a = line.find(' ');
        size_t b = a == std::string::npos ? a : line.find(' ', a + 1);
        if (b == std::string::npos)
            continue;
        JournalEntry e{std::atol(line.substr(0, a).c_str()), line.substr(a + 1, b - a - 1), {}};
        for (size_t i = b + 1; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                e.detail += line[i + 1] == 'n' ? '\n' : line[i + 1];
                ++i;
            } else {
                e.detail += line[i];
            }
        }
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace win32
