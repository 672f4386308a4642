// sdtShow (sdt.h): each process describes itself in its own task, which alone
// touches its instance; the shell's task collects the answers.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "sdt_internal.h"
#include "shellSym.h"
#include "taskLib.h"

namespace {

// Meeting place of the asking shell and the processes that answer. An entry lives only while an
// sdtShow call waits for it: sdtShow inserts and erases entries, sdtServeShow only fills one it
// finds. m guards both answers and next.
struct Shows {
    std::mutex m;
    std::condition_variable cv;
    std::map<int32_t, std::string> answers;   // token -> text ("" until served)
    int32_t next = 0;
};

Shows& shows()
{
    static Shows* s = new Shows;   // outlives processes still running at exit
    return *s;
}

// Reads the instance without a lock, so it must run in the process's own task. A process in Idle,
// inside procedure Collect at Wait, with signals 1 and 4 saved, gives "state Idle > Collect:Wait;
// saved 2: 1 4; queued 0".
std::string describe(const Instance* in)
{
    std::string text = "state ";
    text += in->state ? in->state : "(start)";
    // Innermost procedure first on the stack: print from the outermost.
    std::vector<const xPrdNode*> frames;
    for (const xPrdNode* f = in->prdTop; f; f = f->caller) frames.push_back(f);
    for (auto it = frames.rbegin(); it != frames.rend(); ++it) {
        text += " > ";
        text += (*it)->proc ? (*it)->proc->name() : "?";
        text += ":";
        text += (*it)->state ? (*it)->state : "(running)";
    }
    char buf[32];
    std::snprintf(buf, sizeof buf, "; saved %d:", in->saveCount);
    text += buf;
    // Lists at most 16 ids: with 20 saved, the count says 20, then come 16 ids and " ...".
    for (int k = 0; k < in->saveCount && k < 16; ++k) {
        std::snprintf(buf, sizeof buf, " %d", xSavedId(in, k));
        text += buf;
    }
    if (in->saveCount > 16) text += " ...";
    std::snprintf(buf, sizeof buf, "; queued %d", msgQNumMsgs(in->queue));
    text += buf;
    return text;
}

}  // namespace

// True means the record was a show request and has been dealt with, even if nobody waits for the
// answer any more. The record is not released here.
bool sdtServeShow(Instance* in, xSignalNode sig)
{
    if (sig->id != SDT_SHOW) return false;
    std::string text = describe(in);
    Shows& s = shows();
    std::lock_guard<std::mutex> hold(s.m);
    auto it = s.answers.find(xGetWord(sig, 5));
    if (it != s.answers.end()) {   // a shell that gave up has gone
        // The text starts with "state ", so it is never empty and the waiting shell can tell it
        // from an unserved entry.
        it->second = text;
        s.cv.notify_all();
    }
    return true;
}

void sdtShow()
{
    struct Asked {
        SDL_PId pid;
        const char* set;
        TASK_ID task;
        int32_t token;
    };
    std::vector<Asked> asked;
    {
        xRuntime& r = sdtRuntime();
        // Copies what is needed and drops the registry lock before anything is sent or waited for.
        xRegistryLock hold(r.m);
        for (const auto& [set, list] : r.live)
            for (const xPrsDescriptor* d : list)
                if (set) asked.push_back({d->pid, set->name(), d->task, 0});
    }
    std::sort(asked.begin(), asked.end(), [](const Asked& a, const Asked& b) { return a.pid < b.pid; });
    Shows& s = shows();
    for (Asked& a : asked) {
        {
            std::lock_guard<std::mutex> hold(s.m);
            // The entry must exist before the request goes out, or a quick answer would find no
            // token and be dropped. A new token per request keeps a late answer to an earlier call
            // out of this one.
            a.token = ++s.next;
            s.answers[a.token] = "";
        }
        unsigned char buf[SDT_HEADER_BYTES + 4] = {};
        auto sig = reinterpret_cast<xSignalNode>(buf);
        sig->id = SDT_SHOW;
        sig->receiver = a.pid;
        xPutWord(sig, 5, a.token);
        int error = 0;
        if (sdtSend(a.pid, buf, sizeof buf, MSG_PRI_NORMAL, &error) != OK) {
            std::lock_guard<std::mutex> hold(s.m);
            s.answers[a.token] = "(gone)";
        }
    }
    std::unique_lock<std::mutex> hold(s.m);
    // One second for all processes together, not for each. Those still empty afterwards are
    // printed as not waiting for input.
    s.cv.wait_for(hold, std::chrono::seconds(1), [&] {
        for (const Asked& a : asked)
            if (s.answers[a.token].empty()) return false;
        return true;
    });
    for (const Asked& a : asked) {
        std::string& text = s.answers[a.token];
        std::printf("%-12s pid %-5u task 0x%lx %s\n", a.set, a.pid, static_cast<unsigned long>(a.task),
                    text.empty() ? "(not waiting for input)" : text.c_str());
        // The lock is still held from the wait, so an answer arriving later finds no entry.
        s.answers.erase(a.token);
    }
    std::fflush(stdout);
}

SHELL_FUNC(sdtShow);
