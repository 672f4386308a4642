// The report host's stand-in against a data source with its own WinMain: the
// command line arrives as written, the single-instance mutex, a FID list's reply
// decoded by FID, ERROR, a stray type, Close with its acknowledge and exit code,
// and a source that never answers.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// A program started with its output on a pipe, ended by its pid.
class Program {
public:
    ~Program() { end(); }
    bool start(const std::vector<std::string>& args)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int r = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        fd_ = out[0];
        return r == 0;
    }
    // Reads on until the output holds `text` or ends (a minute at most).
    bool waitFor(const std::string& text)
    {
        pollfd p{fd_, POLLIN, 0};
        while (output.find(text) == std::string::npos) {
            if (poll(&p, 1, 60000) != 1)
                return false;
            char buf[256];
            ssize_t n = read(fd_, buf, sizeof buf);
            if (n <= 0)
                return false;
            output.append(buf, static_cast<size_t>(n));
        }
        return true;
    }
    // The exit status once the output ended (every writer of it is gone).
    int finish()
    {
        waitFor(std::string(1, '\0'));
        int st = 0;
        while (waitpid(pid_, &st, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }
    void end()
    {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (fd_ >= 0)
            close(fd_);
        fd_ = -1;
    }
    std::string output;

private:
    pid_t pid_ = -1;
    int fd_ = -1;
};

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::string l;
    for (char c : text) {
        if (c == '\n') {
            out.push_back(l);
            l.clear();
        } else {
            l += c;
        }
    }
    return out;
}

class Scrivane : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        base = fs::path(tmp ? tmp : fs::temp_directory_path().c_str()) / ("scrivane_test." + std::to_string(getpid()));
        fs::remove_all(base);
        fs::create_directories(base / "runtime");
        fs::create_directories(base / "registry");
        setenv("MVL_WIN32_RUNTIME", (base / "runtime").c_str(), 1);
        setenv("MVL_REGISTRY_DIR", (base / "registry").c_str(), 1);
        std::ofstream(base / "fields.fdb") << "MVLFDB 1\n100 14 record length\n101 15\n102 16 label\n"
                                              "103 17 title\n104 22 amplitude\n105 9 other\n";
        setenv("ECHO_SOURCE_FDB", (base / "fields.fdb").c_str(), 1);
    }
    void TearDown() override { fs::remove_all(base); }
    fs::path base;
};

TEST_F(Scrivane, ServesASessionAndClosesWithExitCodeZero)
{
    Program host;
    ASSERT_TRUE(host.start({SCRIVANE, ECHO_SOURCE_NAME, "my scope /m 7 /a  app", "--fdb", (base / "fields.fdb").string(),
                            "--fids", "104,100,999,101,102,103,105,100", "--stray", "9", "--error", "--fids", "102"}));
    EXPECT_EQ(host.finish(), 0) << host.output;
    std::vector<std::string> got = lines(host.output);
    // The source's own line comes whenever it runs; the host's follow its requests.
    std::vector<std::string> hostLines;
    int seen = 0;
    for (const std::string& l : got) {
        if (l.rfind("command line ", 0) == 0) {
            EXPECT_EQ(l, "command line [my scope /m 7 /a  app]");
            ++seen;
        } else if (l.rfind("started ", 0) != 0) {
            hostLines.push_back(l);
        }
    }
    EXPECT_EQ(seen, 1) << host.output;
    // Entries by FID, each once, the values the source makes from their FIDs.
    std::vector<std::string> want = {
        "reply 100 0 1000", "reply 101 0 101.5", "reply 102 0 \"t102\"", "reply 103 0 \"t103\"",
        "reply 104 0 104.25 \"d104\"", "reply 105 0", "reply 999 255",
        "error \"warning \"", "reply 102 0 \"t102\"", "closeack", "exit 0"};
    EXPECT_EQ(hostLines, want) << host.output;
}

TEST_F(Scrivane, ASecondSourceFindsTheMutexAndASilentOneTimesOut)
{
    Program host;
    ASSERT_TRUE(host.start({SCRIVANE, ECHO_SOURCE_NAME, "x /m 7 /a silent", "--timeout", "1000", "--fids", "100"}));
    ASSERT_TRUE(host.waitFor("command line [x /m 7 /a silent]\n")) << host.output;
    Program second;
    ASSERT_TRUE(second.start({ECHO_SOURCE, "y /m 7 /a app"}));
    EXPECT_EQ(second.finish(), 0);
    EXPECT_EQ(second.output, "already running\n");
    // The host gives up on the silent source and ends it: its output then ends.
    EXPECT_EQ(host.finish(), 2) << host.output;
    std::vector<std::string> got = lines(host.output);
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), "timeout reply");
}

}  // namespace
