// Registry writers in other processes (registry_peer): concurrent writers lose
// nothing, and a value is on disk when its writer is killed.
#include "registry_fixture.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Peer {
    pid_t pid = -1;
    int out = -1;  // the peer's standard output
};

Peer startPeer(const char* key, const char* prefix, int count, bool more) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    Peer p;
    p.pid = fork();
    if (p.pid == 0) {
        dup2(fds[1], 1);
        close(fds[0]);
        close(fds[1]);
        std::string n = std::to_string(count);
        if (more)
            execl(REGISTRY_PEER, REGISTRY_PEER, key, prefix, n.c_str(), "more", static_cast<char*>(nullptr));
        else
            execl(REGISTRY_PEER, REGISTRY_PEER, key, prefix, n.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    p.out = fds[0];
    return p;
}

std::string readAll(int fd) {
    std::string s;
    char buf[64];
    for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        s.append(buf, static_cast<size_t>(n));
    }
    return s;
}

// The peer's exit: its code, or 128 + the signal that ended it.
int reap(const Peer& p) {
    int status = 0;
    while (waitpid(p.pid, &status, 0) < 0 && errno == EINTR) {
    }
    close(p.out);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST_F(RegistryTest, TwoProcessesWritingUnderOneKeyLoseNothing) {
    Peer a = startPeer("Software\\Morvantel\\MvlScope\\Shared", "a", 100, false);
    Peer b = startPeer("SOFTWARE\\morvantel\\mvlscope\\shared", "b", 100, false);
    EXPECT_EQ(readAll(a.out), "done\n");
    EXPECT_EQ(readAll(b.out), "done\n");
    EXPECT_EQ(reap(a), 0);
    EXPECT_EQ(reap(b), 0);

    HKEY key = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Shared", 0, KEY_READ, &key)),
              ERROR_SUCCESS);
    EXPECT_EQ(valueCount(key), 200u);
    for (const char* prefix : {"a", "b"})
        for (DWORD i = 0; i < 100; ++i) {
            Read r = query(key, (prefix + std::to_string(i)).c_str());
            EXPECT_EQ(r.rc, ERROR_SUCCESS) << prefix << i;
            EXPECT_EQ(r.bytes, std::string(reinterpret_cast<const char*>(&i), 4)) << prefix << i;
        }
    RegCloseKey(key);
}

TEST_F(RegistryTest, AWriterKilledAtAnyMomentLeavesEveryValueItFinished) {
    // The peer writes on after "done" until the kill comes, wherever it is then.
    Peer p = startPeer("Software\\Morvantel\\MvlScope\\Internal", "TRIGLEV", 5, true);
    char line[5] = {};
    size_t got = 0;
    while (got < sizeof line) {
        ssize_t n = read(p.out, line + got, sizeof line - got);
        if (n < 0 && errno == EINTR) continue;
        ASSERT_GT(n, 0);
        got += static_cast<size_t>(n);
    }
    ASSERT_EQ(std::string(line, 5), "done\n");
    kill(p.pid, SIGKILL);
    EXPECT_EQ(reap(p), 128 + SIGKILL);

    // The file is whole and holds an unbroken run of values from the first.
    HKEY key = nullptr;
    ASSERT_EQ(rc(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Morvantel\\MvlScope\\Internal", 0, KEY_READ, &key)),
              ERROR_SUCCESS);
    DWORD n = 0;
    for (;; ++n) {
        Read r = query(key, ("TRIGLEV" + std::to_string(n)).c_str());
        if (r.rc == ERROR_FILE_NOT_FOUND) break;
        ASSERT_EQ(r.rc, ERROR_SUCCESS);
        EXPECT_EQ(r.type, static_cast<DWORD>(REG_DWORD));
        EXPECT_EQ(r.bytes, std::string(reinterpret_cast<const char*>(&n), 4));
    }
    EXPECT_GE(n, 5u);
    EXPECT_EQ(valueCount(key), n);
    RegCloseKey(key);
}

}  // namespace
