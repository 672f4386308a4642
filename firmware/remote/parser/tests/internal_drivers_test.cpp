// The drivers that sit on another driver: the alias driver over a text, the pseudo
// drivers over a buffer, a stream (the terminal) and a command file, with their
// escapes, push-back and free-request storage, the terminal's output form, the
// command file's limits and the operation-complete wait through the stub.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "hostlink/drivers/driver_abstractions.h"
#include "memory_driver_srun.h"
#include "platform/tests/run_in_task.h"
#include "ramDrv.h"
#include "remote/parser/alias_driver_srun.h"
#include "remote/parser/buffer_driver_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/file_pseudo_driver_srun.h"
#include "remote/parser/stream_driver_srun.h"
#include "remote/parser/stub_driver_srun.h"
#include "vxfs.h"

using parsertest::MemoryDriverSrun;
namespace fs = std::filesystem;

namespace {

// A response object that counts its releases; busy as if it had lent its bytes.
class CountedDTO : public TextFormDTO {
public:
    // Being busy, the object is not finished when its output completes; it is held until a free
    // request releases it, which is what these tests count.
    CountedDTO() { busy = TrueSrun; }
    DTOClassSrun classType() const override { return stringDTO; }
    void format(std::string& out) const override { out += "x"; }
    // Nothing is deleted here, since the tests keep these objects on the stack. The release is
    // counted and the object is told that its output is complete.
    void freeSelf() override
    {
        ++freed;
        outputComplete();
    }
    int freed = 0;
};

// One message as text: a character as itself, any other by its name.
std::string describe(const DriverMsgSrun& msg)
{
    // The message type is the index, so the order must follow the enumeration, and a new type
    // needs its name at the same place. "Char" just holds its position, as characters are returned
    // before the lookup.
    static const char* const names[] = {"NoMsg", "Char", "EOI", "RST", "DCL", "INT", "UNT", "UNTIndef",
                                        "DLK",   "GET",  "EOF", "EOM", "FreeObj", "Ready", "RMT"};
    if (msg.getType() == CharMsgSrun)
        return std::string(1, static_cast<char>(msg.getChar8Bit()));
    return std::string("<") + names[msg.getType()] + ">";
}

// Messages up to the end of the input: the end message once, however often it
// then repeats.
std::string readAll(DriverSrun& driver, int limit = 100)
{
    std::string seen;
    MsgTypeSrun last = NoMsgSrun;
    // The limit ends the loop for a driver that never repeats its end message. It also lets a
    // caller read an exact number of messages: 3 for "ab" and its end.
    for (int i = 0; i < limit; ++i) {
        DriverMsgSrun msg;
        driver.nextMsg(msg);
        const MsgTypeSrun type = msg.getType();
        // An end message is added the first time and stops the loop when it comes again. Two
        // different ends in a row are both kept, so EOF, EOM, EOF, EOF reads as <EOF><EOM><EOF>.
        if ((type == EOFMsgSrun || type == EOMMsgSrun) && type == last)
            break;
        seen += describe(msg);
        last = type;
    }
    return seen;
}

// The terminal over the bytes of text, read to its end.
std::string terminalReads(const std::string& text, TranslationModeSrun mode = TranslateControlsSrun)
{
    StubDriverSrun stub;
    // The stream reads straight from the caller's bytes, which must outlive it. Mode "r" never
    // writes to them, so casting the const away does no harm.
    FILE* in = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    StreamDriverSrun terminal(&stub, in, nullptr, mode, TrueSrun);
    std::string seen = readAll(terminal);
    std::fclose(in);
    return seen;
}

// Gives 0 when the body ran to its end and 1 when a failed check suspended its task.
int suspends(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)); }

}  // namespace

TEST(TerminalInput, ControlsAndEscapesBecomeMessages)
{
    // A backslash with two hex digits is that byte, so \4A and \4a are both 0x4A, 'J'. With one
    // digit, or a letter outside hex, the characters come through unchanged, as do unknown or
    // lower-case names after \&. The bytes 0x05, 0x07 and 0x18 become EOI, GET and RST. Their
    // literals are split in the source because \x05b would be read as one longer hex escape.
    struct Row {
        std::string input;
        std::string messages;   // then the end of the input
    } rows[] = {
        {"*IDN?\n", "*IDN?\n"},
        {"*IDN?\\&EOI", "*IDN?<EOI>"},
        {"\\n", "\n"},
        {"\\r", "\r"},
        {"\\&XYZ", "\\&XYZ"},
        {"\\4A", "J"},
        {"\\4a", "J"},
        {"\\4", "\\4"},
        {"\\4G", "\\4G"},
        {"\\", "\\"},
        {"\\\\", "\\"},
        {"\\q", "\\q"},
        {"\\&EO", "\\&EO"},
        {"\\&eoi", "\\&eoi"},
        {"\\&EOIx", "<EOI>x"},
        {"a\x05" "b\x07" "c\x18", "a<EOI>b<GET>c<RST>"},
        {"\\&CLR\\&DCL", "<DCL><DCL>"},
        {"\\&GET\\&RST\\&UNT\\&INT\\&DLK", "<GET><RST><UNT><INT><DLK>"},
        {"\\&EOF\\&EOM", "<EOF><EOM>"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.input);
        // The stream's own end follows the row's messages. Even after an escaped EOF and EOM it
        // comes once more, as the escapes do not close the input.
        EXPECT_EQ(terminalReads(r.input), r.messages + "<EOF>");
    }
    // Without translation both the control byte and the backslash sequence arrive as plain
    // characters.
    EXPECT_EQ(terminalReads("\x18\\n", NoTranslationSrun), "\x18\\n<EOF>") << "untranslated bytes are characters";
}

TEST(TerminalInput, CharactersCarryThePrimarysStyleAndTheEndHasNone)
{
    MemoryDriverSrun primary;
    primary.style = NLOrCRPMTSrun;
    // The length -1 leaves the driver to find the end of the text itself; the second read below is
    // already the end.
    BufferDriverSrun driver(&primary, "a", -1, TranslateControlsSrun, FalseSrun);
    DriverMsgSrun msg;
    driver.nextMsg(msg);
    EXPECT_EQ(msg.getStyle(), NLOrCRPMTSrun);
    driver.nextMsg(msg);
    EXPECT_EQ(msg.getType(), EOFMsgSrun);
    EXPECT_EQ(msg.getStyle(), UNINITIALIZED_SRUN);
}

TEST(PseudoDriver, AfterAFlushOnlyTheTerminalEndsItsInput)
{
    for (BoolSrun eofOnFlush : {TrueSrun, FalseSrun}) {
        SCOPED_TRACE(eofOnFlush);
        MemoryDriverSrun primary;
        // The buffer holds "ab" and one character is read before the flush. With the last argument
        // true, the 'b' is given up and the input is at its end; with false, reading goes on with
        // 'b'.
        BufferDriverSrun driver(&primary, "ab", 2, NoTranslationSrun, eofOnFlush);
        DriverMsgSrun msg;
        driver.nextMsg(msg);
        driver.terminateFlushMode();
        EXPECT_EQ(primary.flushEnds, 1) << "the primary is told too";
        if (eofOnFlush == TrueSrun) {
            EXPECT_EQ(readAll(driver, 3), "<EOF>");
            driver.nextMsg(msg);
            EXPECT_EQ(msg.getType(), EOFMsgSrun) << "every later read too";
            // An event and a free request still come first.
            primary.inject(DCLMsgSrun);
            driver.putFreeReq(4);
            // One message comes per call: first the event from the primary, then the driver's own
            // free request. Input that has ended holds back neither.
            EXPECT_EQ(driver.getHighPriorityEvent(msg), TrueSrun);
            EXPECT_EQ(msg.getType(), DCLMsgSrun);
            EXPECT_EQ(driver.getHighPriorityEvent(msg), TrueSrun);
            EXPECT_EQ(msg.getType(), FreeObjMsgSrun);
        } else {
            EXPECT_EQ(readAll(driver), "b<EOF>");
        }
    }
}

// Pushed-back messages form a stack in front of the buffer: "abcde" comes back as "edcba", and the
// buffer's 'z' follows.
TEST(PseudoDriver, FiveMessagesAreHeldNewestFirstAndASixthIsRefused)
{
    MemoryDriverSrun primary;
    BufferDriverSrun driver(&primary, "z", 1, TranslateControlsSrun, FalseSrun);
    const std::string pushed = "abcde";
    for (char c : pushed)
        EXPECT_EQ(driver.pushBack(DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, c)), TrueSrun);
    // A full store answers false and keeps its five messages; no <EOI> turns up in the read below.
    EXPECT_EQ(driver.pushBack(DriverMsgSrun(EOIMsgSrun)), FalseSrun);
    EXPECT_EQ(driver.pushBack(DriverMsgSrun(NoMsgSrun)), TrueSrun) << "nothing to hold";
    EXPECT_EQ(readAll(driver), "edcbaz<EOF>");
}

TEST(PseudoDriver, FreeRequestsComeBackOldestFirstBeforeTheNextCharacter)
{
    MemoryDriverSrun primary;
    BufferDriverSrun driver(&primary, "q", 1, TranslateControlsSrun, FalseSrun);
    CountedDTO first, second;
    // The first object gets identifier 0 and the second 1. Completing the output of a busy object
    // does not release it but posts a free request with its identifier.
    driver.queueDTO(&first);
    driver.outputCompleted();
    driver.queueDTO(&second);
    driver.outputCompleted();
    EXPECT_TRUE(primary.output().empty()) << "the requests stay in the pseudo driver";
    DriverMsgSrun msg;
    ASSERT_EQ(driver.getHighPriorityEvent(msg), TrueSrun);
    EXPECT_EQ(describe(msg) + std::to_string(msg.getId()), "<FreeObj>0");
    // Fetching the request frees nothing by itself. The reader must pass the identifier to
    // handleFree, and that releases this one object and leaves the second alone.
    driver.handleFree(msg.getId(), nullptr);
    EXPECT_EQ(first.freed, 1);
    EXPECT_EQ(second.freed, 0);
    // A request is already pending, so the call returns it and does not block.
    driver.waitForEvent(msg);
    EXPECT_EQ(describe(msg) + std::to_string(msg.getId()), "<FreeObj>1");
    driver.handleFree(msg.getId(), nullptr);
    EXPECT_EQ(second.freed, 1);
    driver.nextMsg(msg);
    EXPECT_EQ(describe(msg), "q");

    // Read through the lookahead, pending requests release their objects first.
    BufferDriverSrun reader(&primary, "r", 1, TranslateControlsSrun, FalseSrun);
    CountedDTO third, fourth;
    reader.queueDTO(&third);
    reader.outputCompleted();
    reader.queueDTO(&fourth);
    reader.outputCompleted();
    // getMsg handles both requests on the way and returns the character, so its caller sees no
    // free message, unlike the calls above that hand the requests out.
    reader.getMsg(msg);
    EXPECT_EQ(describe(msg), "r");
    EXPECT_EQ(third.freed, 1);
    EXPECT_EQ(fourth.freed, 1);
    reader.selfCheck();
}

// Letters, digits, the punctuation listed and white space go out as they are; the other bytes
// become a backslash and two upper-case hex digits, so 0x07 is written \07. The terminator is the
// literal text \n\&EOI followed by a real newline.
TEST(TerminalOutput, ResponsesEndInTheEscapedTerminatorAndOddBytesAreEscaped)
{
    StubDriverSrun stub;
    char* text = nullptr;
    size_t size = 0;
    FILE* out = open_memstream(&text, &size);
    {
        // The scope ends the terminal before its stream is closed.
        StreamDriverSrun terminal(&stub, nullptr, out, TranslateControlsSrun, TrueSrun);
        terminal.putBuf("Az09", 4);
        terminal.putBufCopy(",;:\"'#?", 7);
        terminal.putBuf(" \t\n\v\f\r", 6);
        terminal.putChr('\x07');
        // The length is given because the first byte is zero and would end a C string at once.
        terminal.putBuf("\x00\x1F\x7F\x80\xFF", 5);
        terminal.putRMT();
        terminal.putChr('1');
        terminal.putRMT();
    }
    // The text pointer and size are dependable only after the stream is flushed or closed, so this
    // must come before the comparison. The buffer then belongs to the caller, who frees it.
    std::fclose(out);
    EXPECT_EQ(std::string(text, size), "Az09,;:\"'#? \t\n\v\f\r\\07\\00\\1F\\7F\\80\\FF\\n\\&EOI\n1\\n\\&EOI\n");
    std::free(text);

    // A failed stream takes the rest without harm.
    FILE* closed = std::fopen("/dev/null", "r");
    // The stream was opened for reading, so writing to it fails. Getting through both calls is the
    // whole check.
    StreamDriverSrun broken(&stub, nullptr, closed, TranslateControlsSrun, TrueSrun);
    broken.putBuf("abc", 3);
    broken.putRMT();
    std::fclose(closed);
}

TEST(AliasDriver, ReadsItsTextThenEndsWithEOMAndWritesIntoThePrimary)
{
    MemoryDriverSrun primary(MemoryDriverSrun::Writer::AtOnce);
    primary.style = NLOrCRPMTSrun;
    // A text of length 0 is valid and gives its end at the first read. An alias ends with EOM,
    // where the buffer, stream and file drivers end with EOF.
    AliasDriverSrun empty(&primary, "", 0, nullptr);
    DriverMsgSrun msg;
    empty.nextMsg(msg);
    EXPECT_EQ(msg.getType(), EOMMsgSrun);

    const char text[] = "ab";
    AliasDriverSrun alias(&primary, text, 2, nullptr);
    primary.inject(DCLMsgSrun);
    alias.nextMsg(msg);
    EXPECT_EQ(msg.getType(), DCLMsgSrun) << "the primary's event comes first";
    alias.nextMsg(msg);
    EXPECT_EQ(describe(msg), "a");
    EXPECT_EQ(msg.getStyle(), NLOrCRPMTSrun);
    EXPECT_EQ(alias.pushBack(msg), TrueSrun);
    // The limit of 3 covers the pushed-back 'a', the 'b' and the end message exactly.
    EXPECT_EQ(readAll(alias, 3), "ab<EOM>");

    // Output and response objects are the primary's.
    alias.putBuf("resp", 4);
    alias.putChr('!');
    alias.putRMT();
    // The terminator adds nothing to the collected bytes here.
    EXPECT_EQ(primary.bytes(), "resp!");
    CountedDTO busy;
    alias.queueDTO(&busy);
    alias.outputCompleted();
    EXPECT_EQ(primary.getFreeId(), 1);
    // A different alias over the same primary picks up the release. The busy object therefore
    // belongs to the primary and can outlast the alias it was queued through.
    AliasDriverSrun next(&primary, "c", 1, nullptr);
    next.getMsg(msg);
    EXPECT_EQ(describe(msg), "c");
    EXPECT_EQ(busy.freed, 1) << "released by the primary's free request";

    // Flushing ends the text and reaches the primary.
    AliasDriverSrun flushed(&primary, "abc", 3, nullptr);
    // None of "abc" has been read, and all of it is dropped: the next message is the end.
    flushed.terminateFlushMode();
    EXPECT_EQ(primary.flushEnds, 1);
    flushed.nextMsg(msg);
    EXPECT_EQ(msg.getType(), EOMMsgSrun);
}

// The table marks the digits with 1, and the mask passed is 1, so the run takes "12" and stops at
// 'a'. The byte that stops a run is not consumed, and peek still finds it.
TEST(AliasDriver, RunsOfBytesStopAtTheFirstByteOutsideTheClasses)
{
    MemoryDriverSrun primary;
    AliasDriverSrun alias(&primary, "12ab", 4, nullptr);
    uint8_t classes[256] = {};
    for (int c = '0'; c <= '9'; ++c)
        classes[c] = 1;
    char buf[8];
    EXPECT_EQ(alias.getBuf(buf, 8, classes, 1, FalseSrun, FalseSrun), 2);
    EXPECT_EQ(std::string(buf, 2), "12");
    EXPECT_EQ(describe(alias.peek()), "a");
    // Without a table no byte class ends the run. It takes the remaining "ab" and leaves the end
    // message to be read.
    EXPECT_EQ(alias.getBuf(buf, 8, nullptr, 0, TrueSrun, FalseSrun), 2);
    EXPECT_EQ(alias.peek().getType(), EOMMsgSrun);
}

// Each body must fail its check and suspend its task, hence state 1 for every row. The push-back
// case fails because nothing has been read yet, so the alias has no character to step back over.
TEST(InternalDrivers, BrokenContractsAreAssertions)
{
    struct Case {
        const char* name;
        std::function<void(MemoryDriverSrun&)> body;
    } cases[] = {
        {"an alias driver posting a free request", [](MemoryDriverSrun& p) { AliasDriverSrun(&p, "", 0, nullptr).putFreeReq(1); }},
        {"a third pending free request",
         [](MemoryDriverSrun& p) {
             // Two requests may wait together, with identifiers 0 and 1; the third, with
             // identifier 2, is the one that fails.
             BufferDriverSrun d(&p, "", 0, TranslateControlsSrun, FalseSrun);
             for (int id = 0; id < 3; ++id)
                 d.putFreeReq(id);
         }},
        {"a buffer driver without a buffer",
         [](MemoryDriverSrun& p) { BufferDriverSrun(&p, nullptr, 0, TranslateControlsSrun, FalseSrun); }},
        {"a secondary driver without a primary", [](MemoryDriverSrun&) { AliasDriverSrun(nullptr, "", 0, nullptr); }},
        {"an alias pushing back a character at its start",
         [](MemoryDriverSrun& p) { AliasDriverSrun(&p, "a", 1, nullptr).pushBack(DriverMsgSrun(CharMsgSrun, NLOnlyPMTSrun, 'a')); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new primary for each case, because a suspended body never finishes and may leave the
        // one it used half changed.
        MemoryDriverSrun primary;
        EXPECT_EQ(suspends([&] { c.body(primary); }), 1);
    }
}

TEST(OperationComplete, AWaitThroughTheTerminalEndsWhenAnotherTaskSignals)
{
    StubDriverSrun stub;
    StreamDriverSrun terminal(&stub, nullptr, nullptr, TranslateControlsSrun, TrueSrun);
    AliasDriverSrun alias(&terminal, "", 0, nullptr);
    // A signal before the wait lets it through (the *OPC? action clears the event so).
    alias.signalOPCSrun();
    // The earlier signal was kept, so this returns without blocking. It also uses the signal up;
    // otherwise the waiter below would run straight through.
    alias.waitOnOPCSrun();

    // Atomic, because the waiting task writes it while the test reads it.
    std::atomic<bool> woke{false};
    std::function<void()> waiter = [&] {
        terminal.waitOnOPCSrun();
        woke = true;
    };
    // The task gets a pointer to the local function object, which must live until the task has
    // ended; the last wait below makes sure of that.
    TASK_ID tid = fwtest::spawnFunction("tOpcWait", &waiter);
    ASSERT_NE(tid, ERROR);
    // The short wait is expected to run out, giving -1, which shows that the task is blocked.
    EXPECT_EQ(vxsimTaskWait(tid, 200), -1) << "nothing signalled yet";
    EXPECT_FALSE(woke);
    // The signal is given through the alias while the waiter sits on the terminal. It arrives
    // because both pass the event down to the same stub.
    std::function<void()> signaller = [&] { alias.signalOPCSrun(); };
    ASSERT_TRUE(fwtest::runInTask(signaller));
    // A long limit, so that a lost signal fails the test and does not hang it.
    EXPECT_EQ(vxsimTaskWait(tid, 10000), 0);
    EXPECT_TRUE(woke);
}

TEST(TerminalPipe, BytesFromAnotherTaskArriveInOrderAndResponsesComeOutEscaped)
{
    int toDriver[2];
    int fromDriver[2];
    ASSERT_EQ(pipe(toDriver), 0);
    ASSERT_EQ(pipe(fromDriver), 0);
    // Each stream takes over its descriptor, and fclose closes it. The other two pipe ends stay
    // plain descriptors and are closed by hand.
    FILE* in = fdopen(toDriver[0], "r");
    FILE* out = fdopen(fromDriver[1], "w");
    ASSERT_TRUE(in != nullptr && out != nullptr);

    // Holds both forms of EOI: the escape in the middle, followed directly by an 'x', and the
    // control byte 0x05 at the end.
    const std::string sent = "*ESE 5;*ESE?\\&EOIx\x05";
    std::function<void()> feeder = [&] {
        // One byte at a time, so the reader waits on the pipe between them.
        for (char c : sent)
            if (write(toDriver[1], &c, 1) != 1)
                break;
        // Closing the write end is what gives the terminal its end of input; without it readAll
        // would wait on the pipe for good.
        close(toDriver[1]);
    };
    TASK_ID tid = fwtest::spawnFunction("tFeeder", &feeder);
    ASSERT_NE(tid, ERROR);
    StubDriverSrun stub;
    std::string seen;
    {
        StreamDriverSrun terminal(&stub, in, out, TranslateControlsSrun, TrueSrun);
        seen = readAll(terminal);
        terminal.putBuf("5\x07", 2);
        terminal.putRMT();
    }
    EXPECT_EQ(vxsimTaskWait(tid, 10000), 0);
    EXPECT_EQ(seen, "*ESE 5;*ESE?<EOI>x<EOI><EOF>");
    // This flushes the response and closes the last write end. It has to come before the read
    // loop, which ends only when the pipe reports its end.
    std::fclose(out);
    std::string answer;
    char buf[64];
    for (ssize_t n; (n = read(fromDriver[0], buf, sizeof buf)) > 0;)
        answer.append(buf, static_cast<size_t>(n));
    EXPECT_EQ(answer, "5\\07\\n\\&EOI\n");
    std::fclose(in);
    close(fromDriver[0]);
}

// Gives each test its own directory with a RAM disk in it, so no files are shared between tests.
class CommandFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* base = std::getenv("MVL_TEST_TMP");
        fs::path parent = base && *base ? base : "/tmp";
        fs::create_directories(parent);
        std::string tmpl = (parent / "cmdfile-XXXXXX").string();
        // mkdtemp replaces the six X's in place, which is why it gets the string's writable data.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        // Devices left from earlier use are dropped before the new root is set.
        vxfsResetDevices();
        vxfsSetDataRoot(root);
        // 1024 blocks of 512 bytes make a disk of 512 KiB.
        ASSERT_NE(dosFsMkfs("C:/vxBoot", ramDevCreate(nullptr, 512, 0, 1024, 0)), nullptr);
        // A file outside every disk, which no path may reach.
        FILE* outside = std::fopen((fs::path(root) / "x").c_str(), "wb");
        ASSERT_NE(outside, nullptr);
        std::fputs("*RST\n", outside);
        std::fclose(outside);
    }
    void TearDown() override
    {
        // Cancels an allocation failure that a test armed but did not use up, so it cannot strike
        // in a later test.
        gpibMallocFailNext(0);
        vxfsResetDevices();
        fs::remove_all(root);
    }
    // The ASSERT macros need a function returning void. A failure leaves this helper alone, and
    // the calling test goes on.
    static void write(const char* path, const std::string& data)
    {
        FILE* f = vxfsFopen(path, "wb");
        ASSERT_NE(f, nullptr);
        ASSERT_EQ(std::fwrite(data.data(), 1, data.size(), f), data.size());
        std::fclose(f);
    }

    std::string root;
    StubDriverSrun stub;
};

TEST_F(CommandFile, TheWholeFileUpToItsLimitIsRead)
{
    // Two bytes short of the limit, and the Ctrl-X and newline added next make the file exactly
    // the limit long.
    std::string full(MAX_COMMAND_FILE_SRUN - 2, 'A');
    full += "\x18\n";
    write("C:/vxBoot/full.txt", full);
    ParseStatusSrun status;
    // The file was written as full.txt and is opened in capitals, so the disk must match names
    // without regard to case.
    FilePseudoDriverSrun file(&stub, "C:/vxBoot/FULL.TXT", status, NoTranslationSrun, FalseSrun);
    EXPECT_TRUE(status.isSuccess());
    EXPECT_EQ(file.dataLength(), MAX_COMMAND_FILE_SRUN);
    std::string read;
    DriverMsgSrun msg;
    // The loop stops at the first message that is not a character. A Ctrl-X turned into a reset
    // would end it one byte before the newline and fail the two checks below.
    for (file.nextMsg(msg); msg.getType() == CharMsgSrun; file.nextMsg(msg))
        read += static_cast<char>(msg.getChar8Bit());
    EXPECT_EQ(msg.getType(), EOFMsgSrun);
    EXPECT_EQ(read, full) << "the command file's bytes are characters, Ctrl-X included";
}

TEST_F(CommandFile, FilesThatCannotRunGiveTheirErrorAndReadAsEmptyInput)
{
    // One byte above the limit, next to the test above that reads a file of exactly the limit.
    write("C:/vxBoot/big.txt", std::string(MAX_COMMAND_FILE_SRUN + 1, 'A'));
    write("C:/vxBoot/empty.txt", "");
    write("C:/vxBoot/ok.txt", "*CLS\n");
    // The prefix "C:/vxBoot/" has 10 characters, so 247 more make a path of 257.
    const std::string longPath = "C:/vxBoot/" + std::string(257 - 10, 'a');
    ASSERT_EQ(longPath.size(), 257u);
    // Size errors, empty files included, give 2259, paths that cannot be opened give 256, and a
    // failed allocation gives 225. The path with the two ".." steps aims at the file SetUp puts
    // beside the disk; if it got through, its *RST would show up in the read.
    struct Row {
        std::string path;
        int32_t code;
        int mallocFailures;
    } rows[] = {
        {"C:/vxBoot/big.txt", 2259, 0},
        {"C:/vxBoot/empty.txt", 2259, 0},
        {longPath, 256, 0},
        {"C:/vxBoot/missing.txt", 256, 0},
        {"/etc/passwd", 256, 0},
        {"C:/vxBoot/../../x", 256, 0},
        {"C:/vxBoot/ok.txt", 225, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.path);
        // Armed anew for each row, so a 0 also clears what the row before may have left.
        gpibMallocFailNext(r.mallocFailures);
        ParseStatusSrun status;
        FilePseudoDriverSrun file(&stub, r.path.c_str(), status, NoTranslationSrun, FalseSrun);
        EXPECT_TRUE(status.isErrorType(r.code)) << status.errorCode();
        if (r.path == longPath) {
            EXPECT_FALSE(file.isOpen()) << "an overlong path opens nothing";
        }
        // After an error the driver must still be usable: it gives its end and nothing of the
        // file, even where the file itself is readable.
        EXPECT_EQ(readAll(file), "<EOF>");
    }
    ParseStatusSrun status;
    // The same path as the last row, so the 225 came from the failed allocation and not from the
    // file.
    FilePseudoDriverSrun file(&stub, "C:/vxBoot/ok.txt", status, NoTranslationSrun, FalseSrun);
    EXPECT_TRUE(status.isSuccess()) << "the allocation works again";
    EXPECT_EQ(readAll(file), "*CLS\n<EOF>");
}
