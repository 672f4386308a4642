// The front-panel link: the ring, the packet parser and what it posts to a
// recording window, the LED command bytes, and the whole link through the
// front-panel stand-in (discovery, control values, reads, stop).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "FPMain.h"
#include "base/last_error.h"
#include "files/file.h"
#include "kernel/event.h"
#include "kernel/handle.h"
#include "kernel/wait.h"
#include "ui_style.h"
#include "user/message.h"
#include "user/window.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

// Private message numbers from the WM_APP range. SetUp hands them to the device, and recordPosts
// picks out the same two.
constexpr UINT kKnob = WM_APP + 11;
constexpr UINT kKey = WM_APP + 12;

// One recorded message, with both parameters held as signed numbers so that a knob value such as
// -15 compares directly.
struct Post {
    UINT message;
    long long w;
    long long l;
    bool operator==(const Post& o) const { return message == o.message && w == o.w && l == o.l; }
};
// Lets a failed comparison print readable posts, such as "knob -15 1", instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Post& p)
{
    return os << (p.message == kKnob ? "knob " : "key ") << p.w << " " << p.l;
}

// Filled by the window procedure, which runs on the test's own thread while it dispatches
// messages, so no lock is needed.
std::vector<Post> g_posts;

LRESULT CALLBACK recordPosts(HWND hwnd, UINT message, WPARAM w, LPARAM l)
{
    if (message == kKnob || message == kKey) {
        // WPARAM is unsigned; going through LPARAM first brings back the sign of a negative knob
        // value.
        g_posts.push_back({message, static_cast<long long>(static_cast<LPARAM>(w)), static_cast<long long>(l)});
        return 0;
    }
    return DefWindowProcA(hwnd, message, w, l);
}

// Fresh runtime and drive folders for the whole program (named objects, devices).
class FolderEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        const char* tmp = std::getenv("MVL_TEST_TMP");
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root = fs::path(tmp ? tmp : "/tmp") / ("mainapp_fp." + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "runtime");
        fs::create_directories(root / "c");
        setenv("MVL_WIN32_RUNTIME", (root / "runtime").c_str(), 1);
        // Maps drive C: to a folder under root, which is where the LED test later finds its
        // "C:\leds.bin".
        setenv("MVL_DRIVES", ("C=" + (root / "c").string()).c_str(), 1);
    }
    void TearDown() override { fs::remove_all(root); }
    static fs::path root;
};
fs::path FolderEnvironment::root;
const auto* g_env = ::testing::AddGlobalTestEnvironment(new FolderEnvironment);

class FrontPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The window class lasts for the whole process and a second registration of the name would
        // fail, so only the first test registers it.
        static bool registered = false;
        if (!registered) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = recordPosts;
            wc.lpszClassName = "FrontPanelRecorder";
            ASSERT_NE(RegisterClassA(&wc), 0);
            registered = true;
        }
        window = CreateWindowExA(0, "FrontPanelRecorder", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                                 nullptr);
        ASSERT_NE(window, nullptr);
        g_posts.clear();
        device = std::make_unique<CFrontPanelDevice>();
        // The device gets the addresses of the two handles, not their values. A test can therefore
        // open or replace a handle later and the device sees the change.
        device->Attach(&command, &read);
        device->SetPostTarget(window, kKnob, kKey);
    }
    void TearDown() override
    {
        // The device goes first, while the window it posts to and the handles it points at still
        // exist.
        device.reset();
        DestroyWindow(window);
    }

    // Pumps until n posts arrived (at most 20 s: a bound, not a pace).
    bool pumpUntil(size_t n)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (g_posts.size() < n && std::chrono::steady_clock::now() < end) {
            MSG msg;
            // Empties the queue completely, so more than n posts may have been recorded on return.
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return g_posts.size() >= n;
    }
    // Pumps for the whole span whatever arrives; used to show that nothing does.
    void pumpFor(std::chrono::milliseconds span)
    {
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageA(&msg);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    // Into the ring once there is room for the whole chunk.
    void feed(const std::string& bytes)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // A refused chunk leaves nothing in the ring, so trying again neither repeats nor splits
        // it. A chunk over 63 bytes would never fit and would end at the time limit.
        while (!device->PutBytes(static_cast<int>(bytes.size()), reinterpret_cast<const BYTE*>(bytes.data()))) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "no room for " << bytes;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The posts of bytes, up to the sentinel key 1 that follows them.
    std::vector<Post> postsOf(const std::string& bytes)
    {
        g_posts.clear();
        feed(bytes);
        feed("K01");
        // Waits for one post more on each pass until the newest is the sentinel, then returns
        // everything before it. For "LA0F01" that leaves the single knob post.
        for (size_t n = 1; pumpUntil(n); ++n)
            if (g_posts.back() == Post{kKey, 1, 0})
                return {g_posts.begin(), g_posts.end() - 1};
        ADD_FAILURE() << "the sentinel never came for " << bytes;
        return g_posts;
    }

    // Returns once the parser has taken everything fed so far: 63 bytes of no packet
    // kind fit only into an empty ring, and a second such batch only once the first
    // (and so whatever came before it) has been taken.
    void drain()
    {
        const std::string filler(63, 'z');
        for (int batch = 0; batch < 2; ++batch) {
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!device->PutBytes(63, reinterpret_cast<const BYTE*>(filler.data()))) {
                ASSERT_LT(std::chrono::steady_clock::now(), end) << "the parser never emptied the ring";
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
    }

    HWND window = nullptr;
    HANDLE command = nullptr;
    HANDLE read = nullptr;
    std::unique_ptr<CFrontPanelDevice> device;
};

TEST_F(FrontPanel, PacketsBecomeKnobAndKeyPosts)
{
    ASSERT_TRUE(device->Start());
    device->userInterfaceReady = 1;
    struct Case {
        const char* bytes;
        std::vector<Post> posts;
    };
    // A knob packet is 'A', two hexadecimal digits for the knob and two for a signed count. In
    // "A0F01" 0F is 15, posted as -15, and 01 is 1; FF would be -1 and 80 is -128. A key packet is
    // 'K' and two digits: 3E is 62.
    const Case cases[] = {
        {"A0F01", {{kKnob, -15, 1}}},
        {"A0FFF", {{kKnob, -15, -1}}},
        {"A0a7f", {{kKnob, -10, 127}}},    // lower-case digits; the largest count
        {"A0180", {{kKnob, -1, -128}}},    // the most negative count
        {"K3E", {{kKey, 62, 0}}},          // FPprintWait does not exist yet: made signalled
        {"LA0F01", {{kKnob, -15, 1}}},     // a stray 'L' starts no packet
        {"QK05", {{kKey, 5, 0}}},          // nor a 'Q'
        {"o1234K07", {{kKey, 7, 0}}},      // 'o' is read and dropped by its length
        {"v12345K08", {{kKey, 8, 0}}},     // 'v' is 6 bytes
        {"rK0K09", {{kKey, 9, 0}}},        // 'r' is 3 bytes and swallows a 'K'
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(postsOf(c.bytes), c.posts);
    }
    // A packet split across chunks is put together.
    feed("A0");
    EXPECT_EQ(postsOf("F01"), (std::vector<Post>{{kKnob, -15, 1}}));
}

TEST_F(FrontPanel, NothingIsPostedBeforeTheViewIsReadyOrWhileSuppressed)
{
    ASSERT_TRUE(device->Start());
    // Parsed while userInterfaceReady is still unset, so both packets are to be dropped, not kept
    // for later.
    feed("A0F01K3E");
    // Without this wait the packets might still be in the ring when the flag changes, and would
    // then be judged by the new setting.
    drain();
    device->userInterfaceReady = 1;
    device->suppressPosting = 1;
    feed("A0501K02");
    drain();
    device->suppressPosting = 0;
    // No messages were pumped until here, so a post let through earlier would still be in the
    // window's queue and show up in this result. Only knob 2 may appear.
    EXPECT_EQ(postsOf("A0201"), (std::vector<Post>{{kKnob, -2, 1}}));
}

TEST_F(FrontPanel, PrintKeyWaitsForThePreviousPrint)
{
    // Created unsignalled, and before the key is parsed; otherwise the event would be made
    // signalled and the key would not wait. It is manual-reset, so a wait alone does not clear it:
    // the timeout checked at the end shows that the device resets it.
    HANDLE printWait = CreateEventA(nullptr, TRUE, FALSE, "FPprintWait");
    ASSERT_NE(printWait, nullptr);
    ASSERT_TRUE(device->Start());
    device->userInterfaceReady = 1;
    feed("K3E");
    feed("A0301");
    // Held behind the print request: neither the key nor what follows it arrives.
    pumpFor(std::chrono::milliseconds(300));
    EXPECT_TRUE(g_posts.empty());
    // Releases the held key, and the knob packet behind it follows in its original order.
    SetEvent(printWait);
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_EQ(g_posts, (std::vector<Post>{{kKey, 62, 0}, {kKnob, -3, 1}}));
    // Taken for this request: the next one waits again.
    EXPECT_EQ(WaitForSingleObject(printWait, 0), WAIT_TIMEOUT);
    CloseHandle(printWait);
}

TEST_F(FrontPanel, RingHoldsAtMost63BytesAndDropsAChunkWhole)
{
    // No parser: the test is the consumer.
    std::vector<BYTE> sixty(60);
    for (int round = 0; round < 2; ++round) {   // the second round wraps the indices
        for (int k = 0; k < 60; ++k)
            sixty[k] = static_cast<BYTE>(round * 60 + k);
        ASSERT_TRUE(device->PutBytes(60, sixty.data()));
        const BYTE five[5] = {1, 2, 3, 4, 5};
        // 60 and 5 make 65, over the limit of 63, so all five are refused. The three that follow
        // fill the ring exactly, and then not even one more byte fits.
        EXPECT_FALSE(device->PutBytes(5, five));
        const BYTE three[3] = {200, 201, 202};
        EXPECT_TRUE(device->PutBytes(3, three));
        EXPECT_FALSE(device->PutBytes(1, three));
        BYTE b = 0xFF;
        for (int k = 0; k < 60; ++k) {
            ASSERT_TRUE(device->GetByte(b));
            EXPECT_EQ(b, sixty[k]);
        }
        for (BYTE expected : three) {
            ASSERT_TRUE(device->GetByte(b));
            EXPECT_EQ(b, expected);
        }
        // The variable still holds 202 from the last successful read, so the zero checked next was
        // stored by the failed read.
        EXPECT_FALSE(device->GetByte(b));
        EXPECT_EQ(b, 0);
    }
}

std::string fileBytes(const fs::path& p)
{
    // Binary mode keeps the bytes exactly as written, with no line-end translation.
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST_F(FrontPanel, LedCommandsCarryBothWordsLittleEndian)
{
    // Without a device the bits still change and nothing is written.
    EXPECT_FALSE(device->leds.Set(61));
    EXPECT_TRUE(device->leds.Test(61));
    // The result is the bit's earlier state, not the success of a write: false the first time,
    // true now that it is already set. Clear reports the same way.
    EXPECT_TRUE(device->leds.Set(61));
    EXPECT_FALSE(device->leds.Write());
    EXPECT_TRUE(device->leds.Clear(61));
    EXPECT_FALSE(device->leds.Test(61));

    // Assigning the member is enough to give the LED code a device, since it follows the address
    // given to Attach.
    command = CreateFileA("C:\\leds.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(command, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(device->leds.Set(61));
    EXPECT_FALSE(device->leds.Set(0));
    EXPECT_TRUE(device->leds.Test(0));
    device->leds.Reset();
    CloseHandle(command);
    // Cleared because the device still points at this member and would otherwise find a closed
    // handle there.
    command = nullptr;
    const std::string bytes = fileBytes(FolderEnvironment::root / "c" / "leds.bin");
    // Two Set calls and the Reset each write one command of 9 bytes: 'L' and two 32-bit words.
    ASSERT_EQ(bytes.size(), 27u);
    // LED 61 lands in data byte 61 / 8 = 7 with the mask 0x80 >> 5 = 0x04; LED 0 gives byte 0 and
    // 0x80. The explicit length keeps the zero bytes in the expected strings.
    EXPECT_EQ(bytes.substr(0, 9), std::string("L\0\0\0\0\0\0\0\x04", 9));
    EXPECT_EQ(bytes.substr(9, 9), std::string("L\x80\0\0\0\0\0\0\x04", 9));
    EXPECT_EQ(bytes.substr(18, 9), std::string("L\0\0\0\0\0\0\0\0", 9));

    // A handle of -1 is no device: success without a write.
    command = INVALID_HANDLE_VALUE;
    EXPECT_TRUE(device->leds.Write());
    command = nullptr;
}

TEST(SizedBoldFont, FollowsTheProgramScaleAndRoundsHalfUp)
{
    // The scale is shared by the whole program, so it is put back at the end for other tests.
    const double saved = g_sizedFontScale;
    LOGFONT lf;
    g_sizedFontScale = 1.0;
    // Points become pixels by 96 / 72 times the scale: 10 gives 13.33 and 7.5 at 1.2 gives 12. The
    // height is negative because Windows then takes it as character height rather than cell
    // height.
    GetSizedBoldLogFont(&lf, 10.0, nullptr);   // 13.33 px
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_STREQ(lf.lfFaceName, GetBoldFontName());
    EXPECT_EQ(lf.lfWeight, 0);
    GetSizedBoldLogFont(&lf, 9.375, nullptr);  // 12.5 px: half rounds up
    EXPECT_EQ(lf.lfHeight, -13);
    g_sizedFontScale = 1.2;
    GetSizedBoldLogFont(&lf, 7.5, nullptr);    // 12.0 px exactly
    EXPECT_EQ(lf.lfHeight, -12);
    g_sizedFontScale = 0.0;                    // before the view sets it
    GetSizedBoldLogFont(&lf, 10.0, nullptr);
    EXPECT_EQ(lf.lfHeight, 0);
    g_sizedFontScale = saved;
}

// The stand-in program, started and ended by pid.
class StandIn {
public:
    // Creates the pipe, starts the program and opens the writing end last. Opening a FIFO for
    // writing blocks until something reads from it, so a program that never came up is caught
    // first by the timed wait for "ready".
    bool start(const fs::path& dir)
    {
        fifo = dir / "frontpanel.in";
        log = dir / "frontpanel.log";
        mkfifo(fifo.c_str(), 0600);
        const std::string program = FRONTPANEL;
        std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>(fifo.c_str()),
                                   const_cast<char*>(log.c_str()), nullptr};
        if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
            return false;
        if (!waitLogged("ready"))
            return false;
        input = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        return input >= 0;
    }
    ~StandIn()
    {
        if (input >= 0)
            close(input);
        // The test matters: pid stays -1 if nothing was started, and kill with -1 would signal
        // every process it may reach. The waitpid call collects the ended child.
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
    void send(const std::string& line) { ASSERT_EQ(write(input, (line + "\n").data(), line.size() + 1), (ssize_t)line.size() + 1); }
    std::vector<std::string> lines() const
    {
        std::vector<std::string> out;
        std::ifstream in(log);
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    }
    bool waitLogged(const std::string& line, size_t times = 1) const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end) {
            auto l = lines();
            // Counts whole lines that match exactly, so "control 1" is not found inside a longer
            // line.
            if (static_cast<size_t>(std::count(l.begin(), l.end(), line)) >= times)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    pid_t pid = -1;
    int input = -1;
    fs::path fifo, log;
};

TEST_F(FrontPanel, WholeLinkThroughTheStandIn)
{
    DWORD error = 0;
    EXPECT_EQ(OpenFrontPanelDevice(kFrontPanelInterface, 0, error, 0), INVALID_HANDLE_VALUE);
    EXPECT_NE(error, 0u);

    const fs::path dir = FolderEnvironment::root / "standin";
    fs::create_directories(dir);
    StandIn panel;
    ASSERT_TRUE(panel.start(dir));
    command = OpenFrontPanelDevice(kFrontPanelInterface, 0, error, FILE_ATTRIBUTE_NORMAL);
    ASSERT_NE(command, INVALID_HANDLE_VALUE);
    EXPECT_EQ(error, 0u);
    // A second handle for reading, opened overlapped so that a read can stay pending while
    // commands go out on the other handle.
    read = OpenFrontPanelDevice(kFrontPanelInterface, 0, error, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED);
    ASSERT_NE(read, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(device->Start());
    // The later of the two control values; once it is logged, the search for "control 0" and the
    // comparison of their positions can be made on one copy of the log.
    ASSERT_TRUE(panel.waitLogged("control 1"));
    auto l = panel.lines();
    auto zero = std::find(l.begin(), l.end(), "control 0");
    ASSERT_NE(zero, l.end());
    EXPECT_LT(zero - l.begin(), std::find(l.begin(), l.end(), "control 1") - l.begin());

    device->userInterfaceReady = 1;
    panel.send("A0F01");
    panel.send("K3E");
    ASSERT_TRUE(pumpUntil(2));
    EXPECT_EQ(g_posts, (std::vector<Post>{{kKnob, -15, 1}, {kKey, 62, 0}}));

    device->leds.Set(61);
    EXPECT_TRUE(panel.waitLogged("leds 61"));
    // Stop switches the LEDs off through the command handle, so it has to come before the handles
    // are closed.
    device->Stop();
    EXPECT_TRUE(panel.waitLogged("leds none"));
    CloseHandle(command);
    CloseHandle(read);
    // Cleared before TearDown destroys the device, which still holds the addresses of both.
    command = read = nullptr;
}

}  // namespace
