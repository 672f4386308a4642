// The shell's call path against a stand-in firmware object loaded as rtboard loads
// the real one.
#include "shell.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shellLib.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vxsim.h"

namespace {

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_GLOBAL lets dlsym(RTLD_DEFAULT, ...) in hostData() find the firmware's symbols.
        // RTLD_NOW makes an unresolved function fail here and not at its first call.
        ASSERT_NE(nullptr, dlopen(RTBOARD_TESTFW_PATH, RTLD_NOW | RTLD_GLOBAL)) << dlerror();
    }

    void SetUp() override
    {
        out_ = open_memstream(&buffer_, &size_);
        shell_ = std::make_unique<Shell>(out_);
    }

    void TearDown() override
    {
        // The shell goes before the stream it prints to, and the buffer is freed last because
        // fclose() still updates it.
        shell_.reset();
        std::fclose(out_);
        std::free(buffer_);
    }

    // Runs one line; returns what the shell printed for it.
    std::string run(const std::string& line, Shell::Result expected = Shell::Result::Ok)
    {
        // The stream keeps the output of the whole test, so the text of this line is what was
        // added behind the old length. An unexpected result is recorded as a failure, but the text
        // is still returned.
        size_t before = printed().size();
        EXPECT_EQ(expected, shell_->execute(line)) << line;
        return printed().substr(before);
    }

    std::string printed()
    {
        // A memory stream brings buffer_ and size_ up to date only on a flush or close.
        std::fflush(out_);
        return std::string(buffer_, size_);
    }

    // T must match the firmware's own declaration, since dlsym() knows nothing of types.
    template <typename T>
    T& hostData(const char* name)
    {
        return *static_cast<T*>(dlsym(RTLD_DEFAULT, name));
    }

    FILE* out_ = nullptr;
    char* buffer_ = nullptr;
    size_t size_ = 0;
    std::unique_ptr<Shell> shell_;
};

TEST_F(ShellTest, TypedCallsPassFloatingPointInTheirOwnRegisters)
{
    EXPECT_EQ("value = 4.5\n", run("scaleBy 1.5, 3"));
    EXPECT_EQ("value = 4.5\n", run("scaleBy(1.5, 3)"));
    // Conversion goes both ways: 3 becomes floating point and 2.9 is cut to 2, hence 3 * 2 = 6.
    EXPECT_EQ("value = 6\n", run("scaleBy 3, 2.9")) << "an int parameter takes the float truncated";
    EXPECT_EQ("value = 1.25\n", run("halfOf 2.5"));
    EXPECT_EQ("value = 3 = 0x3\n", run("sum3 1, 2")) << "missing arguments are 0";
    // The decimal form keeps the sign, and the hex form of this small negative number is shown
    // with 32 bits.
    EXPECT_EQ("value = -1 = 0xffffffff\n", run("sum3 -4, 3"));
}

TEST_F(ShellTest, UntypedCallsTakeTenWords)
{
    // The sum of 1 to 10 is 55, so a lost or swapped-out word, the tenth included, would show.
    EXPECT_EQ("value = 55 = 0x37\n", run("testfwWordSum 1,2,3,4,5,6,7,8,9,10"));
    // After the escapes the string is a, tab, b and a quote, four characters, which matches the
    // returned 4.
    EXPECT_EQ("value = 4 = 0x4\n", run("testfwRemember \"a\\tb\\\"\""));
    EXPECT_STREQ("a\tb\"", hostData<char[64]>("testfwText"));
    EXPECT_EQ("value = -2 = 0xfffffffe\n", run("testfwWordSum -2"));
}

TEST_F(ShellTest, VariablesAndAddresses)
{
    EXPECT_NE(std::string::npos, run("x = sum3 1, 2, 3").find("x = 0x"));
    ASSERT_NE(nullptr, shell_->variable("x"));
    EXPECT_EQ(6, shell_->variable("x")->i);
    // x holds 6 from the assignment above, so the sum is 6 + 6 + 16 = 28.
    EXPECT_EQ("value = 28 = 0x1c\n", run("sum3 x, x, 0x10"));
    EXPECT_NE(std::string::npos, run("x").find(": value = 6 = 0x6"));

    run("f = 2.5");
    EXPECT_EQ("value = 5\n", run("scaleBy f, 2")) << "a shell variable keeps its float";

    // "&" passes the address, so the function writes into the firmware's own variable. The change
    // is checked from the host side and by showing the variable in the shell.
    run("testfwPoke &testfwData, 9");
    EXPECT_EQ(9, hostData<int>("testfwData"));
    EXPECT_NE(std::string::npos, run("testfwData").find("value = 9 = 0x9"));
    // Assigning to a name the firmware defines writes to the firmware's memory and does not create
    // a shell variable.
    run("testfwData = -4");
    EXPECT_EQ(-4, hostData<int>("testfwData"));

    const ShellSym* gain = shellSymFind("gain");
    ASSERT_NE(nullptr, gain);
    run("gain = 3");
    // The published variable is a double, so the integer 3 must be converted when stored; copying
    // its bits would give another number.
    EXPECT_EQ(3.0, *static_cast<double*>(gain->address));
    EXPECT_EQ("value = 9\n", run("scaleBy gain, 3"));
    run("testfwPoke &counter, 41");
    EXPECT_EQ("value = 42 = 0x2a\n", run("bump"));
}

TEST_F(ShellTest, SuspendedOrEndedCallLeavesTheShellRunning)
{
    std::string text = run("suspendSelf", Shell::Result::Error);
    EXPECT_NE(std::string::npos, text.find("suspended")) << text;
    TASK_ID tid = 0;
    // Takes the task id out of the error text. The suspended task stays until someone deletes it,
    // so the test needs the id both to check its state and to remove it.
    EXPECT_EQ(1, std::sscanf(text.c_str() + text.find("(0x"), "(0x%x)", reinterpret_cast<unsigned*>(&tid)));
    EXPECT_TRUE(taskIsSuspended(tid));
    taskDelete(tid);

    EXPECT_NE(std::string::npos, run("endTask", Shell::Result::Error).find("ended without returning (exit status 5)"));
    EXPECT_NE(std::string::npos, run("y = suspendSelf", Shell::Result::Error).find("suspended"));
    EXPECT_EQ(nullptr, shell_->variable("y")) << "no value came back to assign";
    // After three calls that did not return, an ordinary one must still work in the same shell.
    EXPECT_EQ("value = 3 = 0x3\n", run("sum3 1, 1, 1"));
}

TEST_F(ShellTest, TaskSpawnReturnsAtOnceWithTheNewTasksId)
{
    // The spawned entry stops itself for good; the shell's call has returned by then.
    std::string text = run("taskSpawn \"tShellSpawn\", 100, 8, 80000, suspendSelf");
    unsigned tid = 0;
    // %*d skips the decimal form of the id, and the hex form is the one kept.
    ASSERT_EQ(1, std::sscanf(text.c_str(), "value = %*d = 0x%x", &tid)) << text;
    // Waits until the task has suspended itself, so its state is settled before it is inspected.
    // The result is 1 here, against 0 for the tasks in KernelLinesRunInTheServingShell that run to
    // their end.
    EXPECT_EQ(1, vxsimTaskWait(static_cast<TASK_ID>(tid), 10000));
    EXPECT_STREQ("tShellSpawn", taskName(static_cast<TASK_ID>(tid)));
    int priority = -1;
    EXPECT_EQ(OK, taskPriorityGet(static_cast<TASK_ID>(tid), &priority));
    EXPECT_EQ(100, priority);
    EXPECT_EQ(OK, taskDelete(static_cast<TASK_ID>(tid)));
}

TEST_F(ShellTest, MistakesGiveAnErrorLine)
{
    // The rows cover unknown names, wrong use of functions and variables, arguments that cannot be
    // passed, and syntax. The long sum3 line has eleven arguments, one more than kShellMaxArgs.
    struct Case {
        const char* line;
        const char* error;
    } cases[] = {
        {"noSuchFunction 1", "undefined symbol: noSuchFunction"},
        {"sum3 noSuchArg", "undefined symbol: noSuchArg"},
        {"sum3 &noSuchArg", "undefined symbol: noSuchArg"},
        {"sum3 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11", "too many arguments"},
        {"testfwWordSum 1.5", "floating-point arguments need SHELL_FUNC"},
        {"testfwData 1", "is a variable, not a function"},
        {"gain(2)", "is a variable, not a function"},
        {"sum3 = 4", "is a function, not a variable"},
        {"testfwRemember = 4", "is a function, not a variable"},
        {"sum3 (1", "syntax: expected ')'"},
        {"testfwLimit = 1", "testfwLimit is read-only"},
    };
    for (const Case& c : cases) {
        std::string text = run(c.line, Shell::Result::Error);
        // rfind() with position 0 matches only at the start, so the error must be the first thing
        // printed for the line.
        EXPECT_EQ(0u, text.rfind("error: ", 0)) << c.line << " gave: " << text;
        EXPECT_NE(std::string::npos, text.find(c.error)) << c.line << " gave: " << text;
    }
    EXPECT_EQ(Shell::Result::Exit, shell_->execute("exit"));
    EXPECT_EQ(Shell::Result::Exit, shell_->execute("quit  # done"));
    EXPECT_EQ(Shell::Result::Exit, shell_->execute("exit 1")) << "never the C library's exit";
}

// A line handed in by firmware through the kernel's execute() runs in this shell,
// echoed like a console line; console lines run holding the shell lock.
TEST_F(ShellTest, KernelLinesRunInTheServingShell)
{
    EXPECT_EQ(ERROR, execute("sum3 1, 2, 3")) << "no interpreter yet";
    shell_->serveKernelLines();
    struct Outcome {
        STATUS status;
        std::string printed;
    };
    // Runs a line from a kernel task of its own, as firmware would. The task entry must be a plain
    // function and cannot capture, so line and status travel through statics; that allows one call
    // at a time.
    auto fromTask = [this](const char* line) {
        static STATUS status;
        static const char* text;
        text = line;
        TASK_ID tid = taskSpawn("tKernelLine", 100, 0, 40000, +[]() {
            status = execute(text);
            return 0;
        });
        // The wait must come before status is read, because the task writes it. The returned text
        // is all the output so far, so the checks search in it and do not compare it whole.
        EXPECT_EQ(0, vxsimTaskWait(tid, 10000));
        return Outcome{status, printed()};
    };
    Outcome ran = fromTask("sum3 1, 2, 3");
    EXPECT_EQ(OK, ran.status);
    EXPECT_NE(std::string::npos, ran.printed.find("-> sum3 1, 2, 3\nvalue = 6 = 0x6\n")) << ran.printed;
    Outcome failed = fromTask("noSuchFunction");
    EXPECT_EQ(ERROR, failed.status);
    EXPECT_NE(std::string::npos, failed.printed.find("error: undefined symbol: noSuchFunction"));
    EXPECT_EQ(OK, fromTask("exit").status) << "exit from firmware stops nothing";

    // testfwShellLocked is run twice to show the difference: through executeLocked() it reports 1,
    // through plain execute() it reports 0.
    EXPECT_EQ(Shell::Result::Ok, shell_->executeLocked("testfwShellLocked"));
    EXPECT_NE(std::string::npos, printed().rfind("value = 1 = 0x1\n")) << "the console line held the lock";
    EXPECT_FALSE(vxsimShellLocked()) << "and let it go";
    run("testfwShellLocked");
    EXPECT_NE(std::string::npos, printed().rfind("value = 0 = 0x0\n"));

    // Destroying the shell must also withdraw it from the kernel's execute(), which would
    // otherwise call into a dead object.
    shell_.reset();
    EXPECT_EQ(ERROR, execute("sum3 1")) << "a shell that is gone serves no more";
}

TEST_F(ShellTest, ScriptGoesOnAfterAFailingLine)
{
    const char* tmp = std::getenv("MVL_TEST_TMP");
    std::filesystem::path dir = std::filesystem::path(tmp ? tmp : "/tmp");
    std::filesystem::create_directories(dir);
    std::filesystem::path script = dir / ("rtboard_script_" + std::to_string(getpid()) + ".cmd");
    // counter goes from 0 to 1 at the first bump, and the second can print 2 only if the script
    // went on after the failing line. The last line ends in \r\n, so the carriage return must not
    // become part of the command or its echo.
    std::ofstream(script) << "# boot order\n"
                             "testfwPoke &counter, 0\n"
                             "bump\n"
                             "missingInitFunction\n"
                             "\n"
                             "bump\r\n";
    // A failing line does not make the script fail; a script that cannot be opened does, as the
    // last check shows.
    EXPECT_EQ(Shell::Result::Ok, shell_->runScript(script.string()));
    std::string text = printed();
    EXPECT_NE(std::string::npos, text.find("-> missingInitFunction\nerror: undefined symbol: missingInitFunction\n"));
    EXPECT_NE(std::string::npos, text.find("-> bump\nvalue = 2 = 0x2\n")) << text;
    EXPECT_EQ(std::string::npos, text.find("-> # boot order"));
    std::filesystem::remove(script);

    EXPECT_EQ(Shell::Result::Error, shell_->runScript((dir / "no_such_script.cmd").string()));
}

TEST_F(ShellTest, LkupListsPublishedNamesContainingTheText)
{
    // Other libraries of the program (the simulated board, depending on the linker)
    // publish names too: a listing is checked for its own properties and for the
    // names of this firmware and the kernel it must hold.
    auto checkListing = [](const std::string& line, const std::string& text, const std::string& listing,
                           std::vector<std::string> mustHold) {
        std::istringstream in(listing);
        std::string row;
        std::vector<std::string> names;
        size_t kindColumn = 0, longest = 0;
        while (std::getline(in, row)) {
            size_t end = row.find(' ');
            // An assertion in the lambda leaves the lambda alone, so the checks after the call
            // still run.
            ASSERT_NE(std::string::npos, end) << line << ": " << row;
            std::string name = row.substr(0, end);
            EXPECT_NE(std::string::npos, name.find(text)) << line << ": " << row;
            size_t kind = row.find_first_not_of(' ', end);
            // A symbol with an invoke entry is a function, one without is a variable; the listing
            // must agree with the table.
            EXPECT_EQ(row.substr(kind), shellSymFind(name.c_str())->invoke ? "function" : "variable") << row;
            // The first row sets the column for the others. It must lie two blanks behind the
            // longest name, so with a longest name of 10 characters the kinds start at index 12.
            if (kindColumn == 0)
                kindColumn = kind;
            EXPECT_EQ(kindColumn, kind) << line << ": the kinds stand in one column: " << row;
            longest = std::max(longest, name.size());
            names.push_back(name);
        }
        EXPECT_EQ(longest + 2, kindColumn) << line;
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << line;
        for (const std::string& held : mustHold)
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), held)) << line << " lacks " << held;
    };
    checkListing("lkup \"um\"", "um", run("lkup \"um\""), {"bump", "sum3", "taskResume"});
    EXPECT_EQ(run("lkup \"um\""), run("lkup(\"um\")"));
    checkListing("lkup \"counte\"", "counte", run("lkup \"counte\""), {"counter"});
    EXPECT_EQ(run("lkup \"counte\""), run("lkup \"counte\" # counter"));
    // testfwData can be used in the shell, as VariablesAndAddresses shows, but it is not in the
    // published table, which is what lkup searches.
    EXPECT_EQ("no published name contains \"testfwData\"\n", run("lkup \"testfwData\""));

    // Every published name, the kernel's own commands among them, in name order.
    std::istringstream all(run("lkup \"\""));
    std::vector<std::string> names;
    std::string name, kind;
    // Reading by words ignores the column padding, so a row must consist of exactly a name and a
    // kind to keep the pairs in step.
    while (all >> name >> kind) {
        names.push_back(name);
        EXPECT_EQ(shellSymFind(name.c_str())->invoke ? "function" : "variable", kind) << name;
    }
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const char* published : {"counter", "gain", "sum3", "taskSuspend", "i"})
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), published)) << published;

    // Unlike the mistakes in MistakesGiveAnErrorLine, a wrongly used lkup prints its error line
    // and still counts as Ok.
    for (const char* wrong : {"lkup", "lkup um", "lkup \"a\", \"b\"", "lkup 1"}) {
        std::string text = run(wrong, Shell::Result::Ok);
        EXPECT_EQ(0u, text.rfind("error: lkup takes the text to look for in quotes", 0)) << wrong << " gave: " << text;
    }
    EXPECT_NE(std::string::npos, run("help").find("lkup \"text\" lists the published functions"));
}

// Reads lines through serve() from in; returns what the shell printed.
std::string served(FILE* in)
{
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    // The shell is a temporary that is gone at the end of this statement, so it no longer uses out
    // when the stream is closed.
    Shell(out).serve(in);
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

TEST_F(ShellTest, LinesFromAPipeAreEchoedAfterThePrompt)
{
    std::string input = "sum3 1, 2, 3\n\nlkup \"sum3\"\nexit\nsum3 1, 1, 1\n";
    FILE* in = fmemopen(input.data(), input.size(), "r");
    ASSERT_NE(nullptr, in);
    std::string text = served(in);
    std::fclose(in);
    // The empty line shows as a prompt and a line break with no value. Only the start of the text
    // is compared; the check below covers the line after exit.
    EXPECT_EQ(0u, text.rfind("-> sum3 1, 2, 3\nvalue = 6 = 0x6\n-> \n-> lkup \"sum3\"\nsum3  function\n-> exit\n", 0))
        << text;
    EXPECT_EQ(std::string::npos, text.find("value = 3")) << "a line after exit ran";
}

// From a pipe nothing of a line's transcript is written before the line is read:
// another task logging while the shell waits can never split "-> " from its line.
TEST_F(ShellTest, APipedLineGoesOutWithItsPromptAfterTheRead)
{
    // An input whose reads can be observed: at each one it stores what the shell has written so
    // far. outText and outSize point to the stream's variables and not to the buffer, because the
    // buffer may move as it grows.
    struct Source {
        std::string input;
        size_t at = 0;
        char** outText;
        size_t* outSize;
        std::vector<std::string> seenAtRead;
    };
    char* buffer = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&buffer, &size);
    Source src{"sum3 1, 2, 3\nsum3 2, 2, 2\n", 0, &buffer, &size, {}};
    cookie_io_functions_t io{};
    io.read = [](void* c, char* dst, size_t n) -> ssize_t {
        auto* s = static_cast<Source*>(c);
        // The snapshot holds what the shell has flushed up to this read, which is what another
        // task's log line would be written behind.
        s->seenAtRead.emplace_back(*s->outText ? std::string(*s->outText, *s->outSize) : std::string());
        if (s->at >= s->input.size())
            return 0;
        // One line per read, as a pipe delivers it.
        size_t end = s->input.find('\n', s->at) + 1;
        // n is the room in the caller's buffer, so a longer line would be handed over in several
        // reads. find() above succeeds because the input ends in a line break.
        size_t len = std::min(n, end - s->at);
        std::memcpy(dst, s->input.data() + s->at, len);
        s->at += len;
        return static_cast<ssize_t>(len);
    };
    FILE* in = fopencookie(&src, "r", io);
    ASSERT_NE(nullptr, in);
    Shell(out).serve(in);
    std::fclose(in);
    std::fclose(out);
    const std::string text(buffer, size);
    std::free(buffer);
    EXPECT_EQ("-> sum3 1, 2, 3\nvalue = 6 = 0x6\n-> sum3 2, 2, 2\nvalue = 6 = 0x6\n-> \n", text);
    // Two reads deliver the lines and the third finds the end of the input. A prompt written too
    // early would leave a snapshot ending in a blank and not in a line break.
    ASSERT_EQ(src.seenAtRead.size(), 3u);
    for (const std::string& seen : src.seenAtRead)
        EXPECT_TRUE(seen.empty() || seen.back() == '\n') << "waiting after: '" << seen << "'";
}

TEST_F(ShellTest, LinesFromATerminalAreNotEchoed)
{
    // A pseudo-terminal pair: the test types into the master and the shell reads the slave, which
    // it sees as a real terminal. O_NOCTTY keeps it from becoming the controlling terminal of the
    // test process.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0) << std::strerror(errno);
    ASSERT_EQ(0, grantpt(master));
    ASSERT_EQ(0, unlockpt(master));
    int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave, 0) << std::strerror(errno);
    const char typed[] = "sum3 1, 2, 3\nexit\n";
    // Both lines are typed ahead and wait in the terminal, so one thread can write first and serve
    // afterwards. The - 1 leaves out the string's terminating zero.
    ASSERT_EQ(static_cast<ssize_t>(sizeof typed - 1), write(master, typed, sizeof typed - 1));
    FILE* in = fdopen(slave, "r");
    ASSERT_NE(nullptr, in);
    std::string text = served(in);
    // Closes the slave as well, since fdopen() took over its descriptor.
    std::fclose(in);
    close(master);
    EXPECT_EQ("-> value = 6 = 0x6\n-> ", text) << "the terminal already shows what was typed";
}

TEST(ShellValueText, IntegersAndFloats)
{
    // -1 and 0xFFFFFFFF share their hex form and differ in the decimal one. A value that needs
    // more than 32 bits, such as 0x123456789A, is printed with all its digits.
    struct Case {
        ShellValue v;
        const char* text;
    } cases[] = {
        {{ShellValue::Int, 0, 0.0}, "value = 0 = 0x0"},
        {{ShellValue::Int, -1, 0.0}, "value = -1 = 0xffffffff"},
        {{ShellValue::Int, 0xFFFFFFFF, 0.0}, "value = 4294967295 = 0xffffffff"},
        {{ShellValue::Int, 0x123456789A, 0.0}, "value = 78187493530 = 0x123456789a"},
        {{ShellValue::Float, 0, 0.1}, "value = 0.1"},
        {{ShellValue::Float, 0, -2.0}, "value = -2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, shellValueText(c.v));
}

}  // namespace
