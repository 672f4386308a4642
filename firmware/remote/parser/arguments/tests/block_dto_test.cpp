// Block data read and written, binary curve input read in chunks, arbitrary
// ASCII and deferred responses: the forms on the wire, their errors and what
// they leave in the input, and lent storage living until its free request.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hostlink/gpib/grammar_stubs.h"
#include "memory_driver_srun.h"
#include "parse_helpers.h"
#include "remote/parser/arguments/arb_ascii_dto.h"
#include "remote/parser/arguments/async_dto.h"
#include "remote/parser/arguments/block_dto.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "run_in_task.h"

using argtest::restOf;
using parsertest::MemoryDriverSrun;

namespace {

constexpr auto S = ParseStatusSrun::SuccessSrun;
constexpr auto F = ParseStatusSrun::FailureSrun;
constexpr auto E = ParseStatusSrun::ErrorSrun;

int runs(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)); }

// Bytes that are no text: every value, line feeds and ";" among them.
std::string pattern(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += static_cast<char>((i * 7 + 3) & 0xFF);
    return s;
}

struct BlockRow {
    const char* name;
    std::string input;   // followed by END
    int32_t capacity;
    PMTStyleSrun style;
    ParseStatusSrun::State state;
    int code;
    const char* detail;
    std::string data;   // what the block holds afterwards
    const char* rest;
};

TEST(BlockDTO, ReadsDefiniteAndIndefiniteBlocksAndReportsEachMalformedForm)
{
    const std::string big = pattern(2000);
    const std::string full = pattern(1023) + "\n";
    const BlockRow rows[] = {
        {"definite", "#15hello", 64, NLOnlyPMTSrun, S, 0, "", "hello", "|"},
        {"definite, then a unit", "#15a\nb;c;*RST", 64, NLOnlyPMTSrun, S, 0, "", "a\nb;c", ";*RST|"},
        {"indefinite keeps its line feed", "#0hello\n", 64, NLOnlyPMTSrun, S, 0, "", "hello\n", "|"},
        {"indefinite without a line feed", "#0hello", 64, NLOnlyPMTSrun, E, 161,
         "Illegal indefinite block terminator", "hello", "|"},
        {"empty", "#10", 64, NLOnlyPMTSrun, S, 0, "", "", "|"},
        {"white space first", "  #13abc", 64, NLOnlyPMTSrun, S, 0, "", "abc", "|"},
        {"length field ends", "#2", 64, NLOnlyPMTSrun, E, 161, "End of message encountered in block length field",
         "", "|"},
        {"length field letter", "#2x", 64, NLOnlyPMTSrun, E, 161,
         "Illegal character encountered in block length field", "", "x|"},
        {"no digit count", "#x", 64, NLOnlyPMTSrun, F, 161, "Illegal header", "", "#x|"},
        {"END after #", "#", 64, NLOnlyPMTSrun, F, 161, "End of message encountered after number sign", "", "#|"},
        {"not a block", "abc", 64, NLOnlyPMTSrun, F, 104, "Unrecognized block data", "", "abc|"},
        {"declared beyond the buffer", "#42000" + big + ";*RST", 1024, NLOnlyPMTSrun, E, 161, "Block too large",
         big.substr(0, 1024), ";*RST|"},
        {"indefinite filling the buffer", "#0" + full, 1024, NLOnlyPMTSrun, E, 160, "Block too large", full, "|"},
        {"definite cut short", "#15hel", 64, NLOnlyPMTSrun, E, 161, "Premature termination", "hel", "|"},
        {"indefinite where CR ends messages", "#0hello\n", 64, NLOrCRPMTSrun, E, 161,
         "Cannot read indefinite length blocks from device", "", "hello\n|"},
    };
    for (const BlockRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(runs([&] {
                      BlockDTO block(nullptr, r.capacity, TrueSrun, TrueSrun);
                      MemoryDriverSrun driver;
                      driver.style = r.style;
                      driver.input(r.input, true);
                      ParseStatusSrun status;
                      block.parse(&driver, status, nullptr);
                      EXPECT_EQ(status.state(), r.state);
                      if (r.state != S) {
                          EXPECT_EQ(status.errorCode(), r.code);
                          EXPECT_EQ(argtest::detailOf(status), r.detail);
                      }
                      EXPECT_EQ(std::string(block.buffer(), static_cast<size_t>(block.dataLength())), r.data);
                      EXPECT_EQ(restOf(driver), r.rest);
                  }),
                  0);
    }
}

TEST(BlockDTO, AnEventInTheLengthFieldOrDataBecomesTheStatus)
{
    for (const char* input : {"#2", "#15he", "#0he"}) {
        SCOPED_TRACE(input);
        EXPECT_EQ(runs([&] {
                      BlockDTO block(nullptr, 64, TrueSrun, TrueSrun);
                      MemoryDriverSrun driver;
                      driver.input(input);
                      driver.inputMsg(DCLMsgSrun);
                      driver.input("*CLS", true);
                      ParseStatusSrun status;
                      block.parse(&driver, status, nullptr);
                      EXPECT_TRUE(status.isEvent());
                      EXPECT_EQ(status.eventCode(), DCLMsgSrun);
                      EXPECT_EQ(restOf(driver), "*CLS|") << "the event is taken out of the input";
                  }),
                  0);
    }
}

struct WriteRow {
    const char* name;
    std::string data;
    BlockFormatSrun format;
    std::string expected;
};

TEST(BlockDTO, WritesTheDefiniteHeaderOrTheIndefiniteFormAndLendsItsBytes)
{
    const std::string bytes = pattern(123);
    const WriteRow rows[] = {
        {"definite", bytes, DefiniteBlockSrun, "#3123" + bytes},
        {"five bytes", "hello", DefiniteBlockSrun, "#15hello"},
        {"empty definite", "", DefiniteBlockSrun, "#10"},
        {"indefinite", "ab\n", IndefiniteBlockSrun, "#0ab\n"},
    };
    for (const WriteRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(runs([&] {
                      BlockDTO block(const_cast<char*>(r.data.data()), static_cast<int32_t>(r.data.size()), FalseSrun,
                                     FalseSrun);
                      block.setFormat(r.format);
                      MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
                      ParseStatusSrun status;
                      block.format(&driver, status);
                      EXPECT_TRUE(status.isSuccess());
                      EXPECT_EQ(driver.bytes(), r.expected);
                      const bool lent = !r.data.empty();
                      EXPECT_EQ(block.isBusy(), lent ? TrueSrun : FalseSrun);
                      if (lent) {
                          EXPECT_FALSE(driver.output().back().copied) << "the data is lent, not copied";
                          block.unlock();
                      }
                      // After an indefinite block only the terminator may follow.
                      NrfDTO after(5, IntegerOutputSrun);
                      after.format(&driver, status);
                      if (r.format == IndefiniteBlockSrun) {
                          EXPECT_TRUE(status.isErrorType(440));
                          EXPECT_EQ(driver.bytes(), r.expected);
                      } else {
                          EXPECT_TRUE(status.isSuccess());
                      }
                  }),
                  0);
    }
}

// A response that counts its destruction, to see when its free request lets it go.
template <typename Base>
struct Counted : Base {
    template <typename... A>
    explicit Counted(int* deleted, A... a) : Base(a...), deleted(deleted)
    {
        this->makeDynamic();
    }
    ~Counted() override { ++*deleted; }
    int* deleted;
};

TEST(LentResponses, ABlockAndArbitraryAsciiLiveUntilTheirFreeRequestEvenWhenTheWriterIsLate)
{
    for (auto writer : {MemoryDriverSrun::Writer::WhenTold, MemoryDriverSrun::Writer::Task}) {
        SCOPED_TRACE(writer == MemoryDriverSrun::Writer::Task ? "late writer" : "writer told");
        EXPECT_EQ(runs([&] {
                      static char id[] = "MAKER,MODEL,0,1.0";
                      int deleted = 0;
                      MemoryDriverSrun driver(writer, 3);
                      auto* block = new Counted<BlockDTO>(&deleted, const_cast<char*>("hello"), 5, TrueSrun, TrueSrun);
                      auto* ascii = new Counted<ArbAsciiDTO>(&deleted, id, static_cast<int32_t>(sizeof id - 1),
                                                             FalseSrun, FalseSrun);
                      DTOListSrun results;
                      results.add(block);
                      results.add(ascii);
                      ParseStatusSrun status;
                      results.format(nullptr, &driver, status, nullptr);
                      EXPECT_TRUE(status.isSuccess());
                      EXPECT_EQ(driver.bytes(), std::string("#15hello,") + id);
                      EXPECT_EQ(deleted, 0) << "both are lent to the driver";
                      if (writer == MemoryDriverSrun::Writer::WhenTold)
                          driver.returnFreeRequests();
                      else
                          driver.waitUntilWritten();
                      DriverMsgSrun msg;
                      EXPECT_EQ(driver.checkForHighPriorityEvent(msg), FalseSrun);
                      EXPECT_EQ(deleted, 2) << "released by their free request";
                  }),
                  0);
    }
}

TEST(ArbAsciiDTO, WritesItsBytesUnquotedAndNothingMayFollow)
{
    EXPECT_EQ(runs([] {
                  static char prepared[] = "MAKER,MODEL,0,\"1.0\"";
                  ArbAsciiDTO ascii(prepared, static_cast<int32_t>(sizeof prepared - 1), FalseSrun, FalseSrun);
                  int32_t length = 0;
                  int32_t size = 0;
                  EXPECT_EQ(ascii.value(length, size), prepared) << "no copy over a prepared text";
                  MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
                  ParseStatusSrun status;
                  ascii.format(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(driver.bytes(), prepared);
                  EXPECT_EQ(ascii.isBusy(), TrueSrun);
                  ascii.unlock();
                  ArbAsciiDTO second("again");
                  second.format(&driver, status);
                  EXPECT_TRUE(status.isErrorType(440));
                  EXPECT_EQ(driver.bytes(), prepared);
              }),
              0);

    // The text form copies; -1 takes the zero-terminated length.
    ArbAsciiDTO copy("abc");
    char longer[] = "abcdef";
    ArbAsciiDTO sized(nullptr, 8, TrueSrun, TrueSrun);
    sized.setValue(longer, -1, TrueSrun, TrueSrun);
    int32_t length = 0;
    int32_t size = 0;
    EXPECT_NE(copy.value(length, size), nullptr);
    EXPECT_EQ(length, 3);
    const char* bytes = sized.value(length, size);
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), "abcdef");
    EXPECT_EQ(size, 8);
}

struct AsyncCall {
    CPSrun* processor = nullptr;
    DriverSrun* driver = nullptr;
    std::vector<intptr_t> words;
};
AsyncCall lastCall;

void writeListing(CPSrun* processor, DriverSrun* driver, ParseStatusSrun& status, intptr_t a0, intptr_t a1,
                  intptr_t a2, intptr_t a3, intptr_t a4, intptr_t a5, intptr_t a6, intptr_t a7, intptr_t a8,
                  intptr_t a9)
{
    lastCall = AsyncCall{processor, driver, {a0, a1, a2, a3, a4, a5, a6, a7, a8, a9}};
    driver->putBufCopy("\"a.txt\",\"b.txt\"");
    // The writer's own status is a copy.
    status.setError(225, "Out of memory", nullptr);
}

TEST(AsyncDTO, CallsItsWriterAtOutputTimeWithItsArgumentsAndAStatusOfItsOwn)
{
    EXPECT_EQ(runs([] {
                  lastCall = AsyncCall{};
                  CPSrun processor(nullptr, 0, nullptr, nullptr, FalseSrun, 0);
                  static const char name[] = "dir";
                  AsyncDTO nine(&processor, &writeListing, 9, 1, -2, name, 4L, 5, 6, 7, 8, 9);
                  EXPECT_EQ(nine.classType(), asyncDTO);
                  EXPECT_TRUE(lastCall.words.empty()) << "nothing is written before output";
                  MemoryDriverSrun driver;
                  ParseStatusSrun status;
                  nine.format(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(nine.isBusy(), FalseSrun);
                  EXPECT_EQ(driver.bytes(), "\"a.txt\",\"b.txt\"");
                  EXPECT_EQ(lastCall.processor, &processor);
                  EXPECT_EQ(lastCall.driver, &driver);
                  EXPECT_EQ(lastCall.words, (std::vector<intptr_t>{1, -2, reinterpret_cast<intptr_t>(name), 4, 5, 6,
                                                                   7, 8, 9, 0}));
                  AsyncDTO none(&processor, &writeListing, 0);
                  none.format(&driver, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(lastCall.words, std::vector<intptr_t>(10, 0));
              }),
              0);
}

// ---- binary curve input

struct ChunkFixture {
    explicit ChunkFixture(const std::string& input) { driver.input(input, true); }
    // Every chunk read until the state leaves Read; the bytes gathered.
    std::string readAll()
    {
        std::string all(block.buffer(), static_cast<size_t>(block.dataLength()));
        while (block.parseState() == BlockWfmReadSrun) {
            block.readNextBlockChunk(&driver, status);
            all.append(block.getCurrBlkPtr(), static_cast<size_t>(block.dataLength()));
        }
        return all;
    }
    BlockWfmInDTO block{1024};
    MemoryDriverSrun driver;
    ParseStatusSrun status;
};

struct ChunkRow {
    const char* name;
    std::string input;
    BlockWfmInStateSrun state;
    int code;
    const char* detail;
    std::string data;
};

TEST(BlockWfmInDTO, ReadsOnInChunksToTheDeclaredEndAndReportsLongAndShortBlocks)
{
    const std::string data = pattern(3000);
    const std::string lined = pattern(2499) + "\n";
    const ChunkRow rows[] = {
        {"declared length", "#43000" + data, BlockWfmCompleteSrun, 0, "", data},
        {"longer than declared", "#42000" + data, BlockWfmTooLargeSrun, 161, "Block too large", data.substr(0, 2000)},
        {"shorter than declared", "#43000" + data.substr(0, 1500), BlockWfmFailedSrun, 161, "Premature termination",
         data.substr(0, 1500)},
        {"indefinite", "#0" + lined, BlockWfmCompleteSrun, 0, "", lined},
        {"indefinite of whole chunks", "#0" + lined.substr(452), BlockWfmCompleteSrun, 0, "", lined.substr(452)},
        {"one chunk", "#3100" + data.substr(0, 100), BlockWfmCompleteSrun, 0, "", data.substr(0, 100)},
    };
    for (const ChunkRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(runs([&] {
                      ChunkFixture f(r.input);
                      f.block.parse(&f.driver, f.status, nullptr);
                      ASSERT_TRUE(f.status.isSuccess());
                      EXPECT_EQ(f.readAll(), r.data);
                      EXPECT_EQ(f.block.parseState(), r.state);
                      if (r.code == 0) {
                          EXPECT_TRUE(f.status.isSuccess());
                      } else {
                          EXPECT_TRUE(f.status.isErrorType(r.code));
                          EXPECT_EQ(argtest::detailOf(f.status), r.detail);
                      }
                      EXPECT_EQ(restOf(f.driver), "|") << "nothing of the block is left";
                  }),
                  0);
    }
}

TEST(BlockWfmInDTO, WhileDataWaitsTheTailIsNotCheckedAndFlushingLeavesTheInputAtTheNextMessage)
{
    EXPECT_EQ(runs([] {
                  // Data with line feeds and text that reads as a command.
                  const std::string data = std::string(1500, 'x') + "\n*RST\n" + std::string(500, 'y');
                  ChunkFixture f("#42006" + data);
                  f.driver.input("*IDN?\n", true);
                  f.block.parse(&f.driver, f.status, nullptr);
                  ASSERT_TRUE(f.status.isSuccess());
                  EXPECT_EQ(f.block.parseState(), BlockWfmReadSrun);
                  f.block.parseToPDUS(&f.driver, f.status);
                  EXPECT_TRUE(f.status.isSuccess()) << "data, not a unit's tail";
                  f.block.flushData(&f.driver, f.status);
                  EXPECT_TRUE(f.status.isSuccess());
                  EXPECT_EQ(f.block.parseState(), BlockWfmCompleteSrun);
                  EXPECT_EQ(restOf(f.driver), "|");
                  f.driver.consumeMsg();
                  EXPECT_EQ(restOf(f.driver), "*IDN?\n|");
                  f.driver.consumeMsg();
                  // Once complete the end-of-unit check is the block's.
                  f.driver.input("x", true);
                  f.block.parseToPDUS(&f.driver, f.status);
                  EXPECT_TRUE(f.status.isErrorType(161));
              }),
              0);
}

// A definite block dropped part way leaves the input just after its data: the
// units after it in the same message still run.
TEST(BlockWfmInDTO, FlushingADefiniteBlockStopsAtTheEndOfItsData)
{
    EXPECT_EQ(runs([] {
                  const std::string data = std::string(1500, 'x') + "\n;*RST\n" + std::string(493, 'y');
                  ASSERT_EQ(data.size(), 2000u);
                  ChunkFixture f("#42000" + data + ";*CLS");
                  f.block.parse(&f.driver, f.status, nullptr);
                  ASSERT_EQ(f.block.parseState(), BlockWfmReadSrun);
                  f.block.flushData(&f.driver, f.status);
                  EXPECT_TRUE(f.status.isSuccess());
                  EXPECT_EQ(f.block.parseState(), BlockWfmCompleteSrun);
                  EXPECT_EQ(f.block.totalRead(), 2000);
                  EXPECT_EQ(restOf(f.driver), ";*CLS|");
              }),
              0);
}

// A unit that fails after its block's first chunk: the rest of the block is
// dropped with it, so nothing in the data is read as a command.
TEST(BlockWfmInDTO, AUnitEndedEarlyDropsTheBlockStillWaiting)
{
    EXPECT_EQ(runs([] {
                  const std::string data = std::string(1100, 'x') + "\n*RST\n" + std::string(100, 'y');
                  ChunkFixture f("#41206" + data);
                  f.driver.input("*CLS\n", true);
                  f.block.parse(&f.driver, f.status, nullptr);
                  ASSERT_EQ(f.block.parseState(), BlockWfmReadSrun);
                  f.block.prematureParameterTermination();
                  EXPECT_EQ(f.block.parseState(), BlockWfmCompleteSrun);
                  EXPECT_EQ(restOf(f.driver), "|");
                  f.driver.consumeMsg();
                  EXPECT_EQ(restOf(f.driver), "*CLS\n|");
                  // Complete or never read: nothing to drop.
                  f.block.prematureParameterTermination();
                  BlockWfmInDTO fresh(16);
                  fresh.prematureParameterTermination();
              }),
              0);
}

TEST(BlockWfmInDTO, AChunkedBlockMarksTheProcessorOfItsDriverOnly)
{
    EXPECT_EQ(runs([] {
                  CPSrun processor(nullptr, 0, nullptr, nullptr, FalseSrun, 0);
                  ChunkFixture registered("#42000" + pattern(2000));
                  GpibParser* node = gpibRegisterParser(&processor, &registered.driver);
                  registered.block.parse(&registered.driver, registered.status, nullptr);
                  EXPECT_EQ(processor.suppressFlag, TrueSrun);

                  processor.suppressFlag = FalseSrun;
                  ChunkFixture whole("#3100" + pattern(100));
                  GpibParser* other = gpibRegisterParser(&processor, &whole.driver);
                  whole.block.parse(&whole.driver, whole.status, nullptr);
                  EXPECT_EQ(processor.suppressFlag, FalseSrun) << "a block read whole leaves the processor alone";
                  gpibUnregisterParser(other);

                  ChunkFixture unregistered("#42000" + pattern(2000));
                  unregistered.block.parse(&unregistered.driver, unregistered.status, nullptr);
                  EXPECT_TRUE(unregistered.status.isSuccess());
                  EXPECT_EQ(processor.suppressFlag, FalseSrun);
                  gpibUnregisterParser(node);
              }),
              0);
}

}  // namespace
