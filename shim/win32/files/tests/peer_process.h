// Starts a test peer program, waits for its "ready" line and ends it by pid.
#pragma once
#include <cerrno>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

class PeerProcess {
public:
    PeerProcess() = default;
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess() { kill(); }

    // Starts program with args; true when it printed "ready" within a minute
    // (a generous bound: it only catches a peer that never comes up).
    bool start(const std::string& program, const std::vector<std::string>& args)
    {
        int out[2];
        if (pipe(out) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        std::vector<char*> argv;
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        int r = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (r != 0) {
            pid_ = -1;
            close(out[0]);
            return false;
        }
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 60000) == 1) {
            char buf[64];
            ssize_t n = read(out[0], buf, sizeof buf);
            if (n <= 0)
                break;
            line.append(buf, static_cast<size_t>(n));
        }
        close(out[0]);
        return line.rfind("ready\n", 0) == 0;
    }

    // Waits for the peer to end by itself; its exit status, or -1.
    int waitExit()
    {
        if (pid_ <= 0)
            return -1;
        int st = 0;
        pid_t r;
        while ((r = waitpid(pid_, &st, 0)) < 0 && errno == EINTR) {
        }
        pid_ = -1;
        return r > 0 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    }

    // Ends the peer with SIGKILL and reaps it.
    void kill()
    {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};
