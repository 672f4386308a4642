// The log task. logMsg only queues the format pointer and six words; a separate
// thread formats them later with its own formatter, because the words are not a
// va_list and because "%n" must be stored by us (the host C library may refuse it).
// Float conversions cannot travel as words: they consume one word and print 0;
// logMsgTyped carries doubles as doubles so that they print their value.
// "%n" counts are stored only after the line is out, with release order: a caller
// that waits for its count (acquire) may then reuse everything the message named.
#include "logLib.h"
#include "taskSigLib.h"
#include "vxsim.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct LogRecord {
    const char* format;
    LOG_ARG args[6];
};

// Never destroyed: the log thread may still wait on it while the process exits.
struct LogState {
    std::mutex lock;
    std::condition_variable changed;
    std::deque<LogRecord> queue;
    size_t capacity = 50;
    unsigned long long queued = 0;    // messages accepted so far
    unsigned long long printed = 0;   // messages printed so far
    std::function<void(const char*)> refusal;
    bool paused = false;
    bool started = false;
    FILE* stream = nullptr;           // null: stdout
    std::function<void(const std::string&)> capture;
};

LogState& state()
{
    static LogState* s = new LogState;
    return *s;
}

class MessageArgs {
public:
    explicit MessageArgs(const LOG_ARG* args) : args_(args) {}
    LOG_ARG nextArg() { return used_ < 6 ? args_[used_++] : LOG_ARG{}; }
    _Vx_usr_arg_t next() { return nextArg().word; }

private:
    const LOG_ARG* args_;
    int used_ = 0;
};

// A "%n" conversion met while formatting, stored once the line is out.
struct CountStore {
    std::string length;
    _Vx_usr_arg_t where;
    size_t count;
};

// Appends one conversion formatted by the host with a conversion pattern we built ourselves.
template <typename T>
void appendConverted(std::string& out, const std::string& pattern, T value)
{
    char small[128];
    int n = std::snprintf(small, sizeof small, pattern.c_str(), value);
    if (n < 0)
        return;
    if (static_cast<size_t>(n) < sizeof small) {
        out.append(small, n);
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), pattern.c_str(), value);
    out.append(big.data(), n);
}

template <typename T>
void releaseStore(_Vx_usr_arg_t where, size_t count)
{
    std::atomic_ref<T>(*reinterpret_cast<T*>(where)).store(static_cast<T>(count),
                                                           std::memory_order_release);
}

void storeCount(const CountStore& c)
{
    if (c.where == 0)
        return;
    if (c.length == "hh")
        releaseStore<signed char>(c.where, c.count);
    else if (c.length == "h")
        releaseStore<short>(c.where, c.count);
    else if (c.length == "l")
        releaseStore<long>(c.where, c.count);
    else if (c.length == "ll" || c.length == "q" || c.length == "j")
        releaseStore<long long>(c.where, c.count);
    else if (c.length == "z" || c.length == "t")
        releaseStore<ptrdiff_t>(c.where, c.count);
    else
        releaseStore<int>(c.where, c.count);
}

constexpr int kMaxField = 4096;   // width and precision beyond this are garbage words

// The text of one message; "%n" conversions are added to counts, not stored.
std::string formatMessage(const char* fmt, const LOG_ARG* given, std::vector<CountStore>& counts)
{
    std::string out;
    MessageArgs args(given);
    const char* p = fmt;
    while (*p) {
        if (*p != '%') {
            const char* q = std::strchr(p, '%');
            size_t n = q ? static_cast<size_t>(q - p) : std::strlen(p);
            out.append(p, n);
            p += n;
            continue;
        }
        const char* start = p++;
        std::string flags;
        while (*p && std::strchr("-+ #0", *p))
            flags += *p++;
        int width = -1;
        if (*p == '*') {
            ++p;
            long long w = args.next();
            if (w < 0) {
                flags += '-';
                w = -w;
            }
            width = static_cast<int>(w > kMaxField ? kMaxField : w);
        } else {
            while (*p >= '0' && *p <= '9') {
                width = (width < 0 ? 0 : width) * 10 + (*p++ - '0');
                if (width > kMaxField)
                    width = kMaxField;
            }
        }
        int precision = -1;
        if (*p == '.') {
            ++p;
            precision = 0;
            if (*p == '*') {
                ++p;
                long long pr = args.next();
                precision = pr < 0 ? -1 : static_cast<int>(pr > kMaxField ? kMaxField : pr);
            } else {
                while (*p >= '0' && *p <= '9') {
                    precision = precision * 10 + (*p++ - '0');
                    if (precision > kMaxField)
                        precision = kMaxField;
                }
            }
        }
        std::string length;
        if ((p[0] == 'h' && p[1] == 'h') || (p[0] == 'l' && p[1] == 'l')) {
            length.assign(p, 2);
            p += 2;
        } else if (*p && std::strchr("hlLqjzt", *p)) {
            length.assign(p, 1);
            ++p;
        }
        char conv = *p;
        if (conv == '\0') {   // a lone '%' at the end prints as it stands
            out.append(start);
            break;
        }
        ++p;
        std::string pattern = "%" + flags;
        if (width >= 0)
            pattern += std::to_string(width);
        if (precision >= 0)
            pattern += "." + std::to_string(precision);
        bool wide = !length.empty() && length != "h" && length != "hh";
        switch (conv) {
        case '%':
            out += '%';
            break;
        case 'n':
            counts.push_back(CountStore{length, args.next(), out.size()});
            break;
        case 'd':
        case 'i': {
            long long v = args.next();
            if (length == "hh")
                v = static_cast<signed char>(v);
            else if (length == "h")
                v = static_cast<short>(v);
            else if (!wide)
                v = static_cast<int>(v);
            appendConverted(out, pattern + "ll" + conv, v);
            break;
        }
        case 'u':
        case 'o':
        case 'x':
        case 'X': {
            unsigned long long v = static_cast<uintptr_t>(args.next());
            if (length == "hh")
                v = static_cast<unsigned char>(v);
            else if (length == "h")
                v = static_cast<unsigned short>(v);
            else if (!wide)
                v = static_cast<unsigned int>(v);
            appendConverted(out, pattern + "ll" + conv, v);
            break;
        }
        case 'c':
            appendConverted(out, pattern + 'c', static_cast<int>(static_cast<unsigned char>(args.next())));
            break;
        case 's': {
            const char* s = reinterpret_cast<const char*>(args.next());
            appendConverted(out, pattern + 's', s ? s : "(null)");
            break;
        }
        case 'p':
            appendConverted(out, pattern + 'p', reinterpret_cast<void*>(args.next()));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A': {
            LOG_ARG a = args.nextArg();   // a word cannot carry a double: it prints 0
            appendConverted(out, pattern + conv, a.isDouble ? a.value : 0.0);
            break;
        }
        default:   // unknown conversion: print it as written
            out.append(start, p);
            break;
        }
    }
    return out;
}

void logTask()
{
    LogState& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    for (;;) {
        s.changed.wait(hold, [&] { return !s.paused && !s.queue.empty(); });
        LogRecord rec = s.queue.front();
        s.queue.pop_front();
        FILE* stream = s.stream ? s.stream : stdout;
        auto capture = s.capture;
        hold.unlock();

        std::vector<CountStore> counts;
        std::string text = rec.format ? formatMessage(rec.format, rec.args, counts) : std::string();
        std::fwrite(text.data(), 1, text.size(), stream);
        std::fflush(stream);
        if (capture)
            capture(text);
        // The line is out; from here on nothing of the caller's is read.
        for (const CountStore& c : counts)
            storeCount(c);

        hold.lock();
        ++s.printed;
        s.changed.notify_all();
    }
}

// Messages queued just before the process exits still reach the log, unless the
// log task is held or stuck.
void drainAtExit()
{
    LogState& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    unsigned long long target = s.queued;
    // A loaded host can keep the log task from the processor for a while.
    s.changed.wait_for(hold, std::chrono::seconds(10), [&] { return s.paused || s.printed >= target; });
}

// Caller holds the lock.
void startLogTask(LogState& s)
{
    if (s.started)
        return;
    s.started = true;
    std::thread(logTask).detach();
    std::atexit(drainAtExit);
}

}  // namespace

int logMsgTyped(const char* format, const LOG_ARG* args, int count)
{
    VxSigHold signalHold;   // a task signal's jump never leaves the log locked
    if (!format || count < 0 || count > 6 || (count > 0 && !args))
        return ERROR;
    LogRecord rec{format, {}};
    for (int k = 0; k < count; ++k)
        rec.args[k] = args[k];
    LogState& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    startLogTask(s);
    if (s.queue.size() >= s.capacity) {
        if (s.refusal) {
            std::function<void(const char*)> refusal = s.refusal;
            hold.unlock();
            refusal(format);
        }
        return ERROR;
    }
    s.queue.push_back(rec);
    ++s.queued;
    s.changed.notify_all();
    return static_cast<int>(sizeof(LogRecord));
}

int logMsg(const char* format, _Vx_usr_arg_t a1, _Vx_usr_arg_t a2, _Vx_usr_arg_t a3,
           _Vx_usr_arg_t a4, _Vx_usr_arg_t a5, _Vx_usr_arg_t a6)
{
    const LOG_ARG args[6] = {{false, a1, 0.0}, {false, a2, 0.0}, {false, a3, 0.0},
                             {false, a4, 0.0}, {false, a5, 0.0}, {false, a6, 0.0}};
    return logMsgTyped(format, args, 6);
}

void vxsimLogSetStream(FILE* out)
{
    LogState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.stream = out;
}

void vxsimLogSetCapture(std::function<void(const std::string&)> capture)
{
    LogState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.capture = std::move(capture);
}

// Must not be called from the capture callback, nor while the log task is paused.
void vxsimLogFlush()
{
    LogState& s = state();
    std::unique_lock<std::mutex> hold(s.lock);
    unsigned long long target = s.queued;
    s.changed.wait(hold, [&] { return s.printed >= target; });
}

void vxsimLogSetCapacity(int messages)
{
    LogState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.capacity = messages < 1 ? 1 : static_cast<size_t>(messages);
}

void vxsimLogSetRefusalHook(std::function<void(const char*)> refusal)
{
    LogState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.refusal = std::move(refusal);
}

void vxsimLogPause(bool paused)
{
    LogState& s = state();
    std::lock_guard<std::mutex> hold(s.lock);
    s.paused = paused;
    s.changed.notify_all();
}
