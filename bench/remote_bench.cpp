// A remote controller's round trip on the GPIB port of a booted board (rtboard with
// the firmware and the real start-up script): "*IDN?" and ":CH1:SCAle?" written,
// each answer read to its line feed; against a bare TCP echo of the same bytes on
// loopback.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "bench_support.h"

// Times two queries over one TCP connection, each sent only after the previous answer's line feed
// has arrived. roundTrips is the timed loop for both benchmarks, which differ in the port and in
// how strictly the answer is checked. RemoteRoundTrip talks to the process that Board spawns on
// first use and keeps until the program exits; the baseline talks to an Echo thread built and
// joined within one benchmark call. The board's port is chosen here and handed over in
// MVL_GPIB_PORT, so it must be set before the spawn.
extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kMessages[] = {"*IDN?\n", ":CH1:SCAle?\n"};

// Binds to port 0, left by the zeroed address, so the kernel picks a port that getsockname reads
// back. The socket is closed before returning so that the board can bind the number itself.
int freePort()
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        mvlbench::fatal("no free port");
    ::close(s);
    return ntohs(a.sin_port);
}

// Returns -1 on a refused connection instead of ending the program, because Board polls with it
// while the port is still closed.
int connectTo(int port)
{
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(s);
        return -1;
    }
    // Without TCP_NODELAY the kernel may hold back these small messages, and the delay would be
    // counted in the round trip.
    const int one = 1;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Bounds each recv to 5 s, so a silent peer makes readLine return empty rather than hang.
    timeval limit{5, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    return s;
}

bool sendAll(int s, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // send may take only part of the text, so the loop resumes at done. MSG_NOSIGNAL turns a
        // closed peer into an error return instead of a SIGPIPE.
        const ssize_t n = ::send(s, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// One answer up to its line feed; empty on a time-out or a closed connection.
std::string readLine(int s)
{
    std::string line;
    char c = 0;
    // Reading byte by byte leaves anything after the line feed in the socket for the next call. A
    // partial line is dropped at line end failure, so a non-empty result always ends in a line
    // feed.
    while (::recv(s, &c, 1, 0) == 1) {
        line += c;
        if (c == '\n')
            return line;
    }
    return {};
}

// The booted board, started once for the program and ended with the shell's "exit".
class Board {
public:
    Board()
    {
        work_ = mvlbench::scratchFolder() / ("remote" + std::to_string(::getpid()));
        fs::remove_all(work_);
        fs::create_directories(work_);
        port_ = freePort();
        int in[2];
        if (::pipe(in) != 0)
            mvlbench::fatal("no pipe");
        shell_ = in[1];
        const std::string startupDir = MVL_STARTUP_DIR;
        const std::string script = startupDir + "/startup.cmd";
        const std::string root = (work_ / "data").string();
        const std::string out = (work_ / "board.out").string();
        const char* argv[] = {MVL_RTBOARD_PATH, "--firmware", MVL_INSTFW_PATH, "--startup-dir", startupDir.c_str(),
                              "--script", script.c_str(), "--data-root", root.c_str(), nullptr};
        ::setenv("MVL_GPIB_PORT", std::to_string(port_).c_str(), 1);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        // The child must not keep the write end, or its standard input would never reach end of
        // file after the parent closes shell_.
        posix_spawn_file_actions_addclose(&actions, in[1]);
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Must follow the open of descriptor 1, so that errors land in the same board.out.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        const int rc = posix_spawn(&pid_, MVL_RTBOARD_PATH, &actions, nullptr, const_cast<char**>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(in[0]);
        if (rc != 0)
            mvlbench::fatal("rtboard did not start");
        // The port takes a connection once the start-up script has put it on line.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (std::chrono::steady_clock::now() < until) {
            const int s = connectTo(port_);
            if (s >= 0) {
                // A connection alone does not count as ready: "*IDN?" must be answered too. A
                // silent try costs up to 5 s plus the 200 ms pause.
                const bool answered = sendAll(s, kMessages[0]) && !readLine(s).empty();
                ::close(s);
                if (answered)
                    return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        mvlbench::fatal("the GPIB port of the booted board did not answer (" + out + ")");
    }

    ~Board()
    {
        ::signal(SIGPIPE, SIG_IGN);
        (void)!::write(shell_, "exit\n", 5);
        ::close(shell_);
        int status = 0;
        ::waitpid(pid_, &status, 0);
        // Only after waitpid, since the board's data root and output file lie in this folder.
        fs::remove_all(work_);
    }

    int port() const { return port_; }

private:
    fs::path work_;
    int port_ = 0;
    int shell_ = -1;
    pid_t pid_ = 0;
};

Board& board()
{
    // Built on the first call, so a run of the baseline alone boots no board.
    static Board b;
    return b;
}

void roundTrips(benchmark::State& state, int port, bool checkAnswers)
{
    const int s = connectTo(port);
    if (s < 0) {
        state.SkipWithError("no connection");
        return;
    }
    for (auto _ : state) {
        for (const std::string& m : kMessages) {
            if (!sendAll(s, m)) {
                state.SkipWithError("the message was not sent");
                break;
            }
            const std::string answer = readLine(s);
            // With checkAnswers false the answer must equal the message, as an echo gives it; with
            // true, two characters suffice, that is, anything beyond a bare line feed.
            if (answer.size() < 2 || (!checkAnswers && answer != m)) {
                state.SkipWithError(("no answer to " + m).c_str());
                break;
            }
        }
    }
    ::close(s);
    // Two messages per iteration, so the items rate counts single queries.
    state.SetItemsProcessed(state.iterations() * 2);
}

void RemoteRoundTrip(benchmark::State& state) { roundTrips(state, board().port(), true); }
// Real time, because the answering is done in another process whose work this thread's CPU time
// leaves out.
BENCHMARK(RemoteRoundTrip)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A loopback echo of every byte it is sent, one client at a time.
class Echo {
public:
    Echo()
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener_, 1) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&a), &len) != 0)
            mvlbench::fatal("no echo port");
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] {
            const int c = ::accept(listener_, nullptr, nullptr);
            const int one = 1;
            ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            char buffer[256];
            // Ends when recv returns 0, once roundTrips has closed its socket; the join in the
            // destructor relies on that.
            for (ssize_t n; (n = ::recv(c, buffer, sizeof buffer, 0)) > 0;)
                if (::send(c, buffer, static_cast<size_t>(n), MSG_NOSIGNAL) != n)
                    break;
            ::close(c);
        });
    }
    ~Echo()
    {
        thread_.join();
        ::close(listener_);
    }
    int port() const { return port_; }

private:
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
};

void RemoteRoundTripBaseline(benchmark::State& state)
{
    Echo echo;
    roundTrips(state, echo.port(), false);
    state.SetLabel("TCP echo of the same bytes on loopback");
}
BENCHMARK(RemoteRoundTripBaseline)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

MVL_BENCHMARK_MAIN()
