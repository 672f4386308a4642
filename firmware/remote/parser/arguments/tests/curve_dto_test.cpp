// Waveform curves: the binary response converted chunk by chunk into one block,
// the ASCII response written in chunks without a trailing comma, and ASCII
// curve input collected a chunk at a time during and after parsing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "hostlink/drivers/driver_abstractions.h"
#include "memory_driver_srun.h"
#include "parse_helpers.h"
#include "remote/parser/arguments/block_dto.h"
#include "remote/parser/arguments/curve_dto.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_node_helper_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "run_in_task.h"

using argtest::restOf;
using parsertest::MemoryDriverSrun;

namespace {

// Hands the body to a task and returns that task's result, which each caller expects to be 0. A
// failed ASSERT inside the body leaves only the lambda, so a test that loops over rows still goes
// on to the next row.
int runs(std::function<void()> body) { return fwtest::runInTaskState(std::move(body)); }

// Shared by the whole file and never reset by the converter, so a test that checks it has to zero
// it just before format.
int conversions = 0;

// Each point's output bytes: the first source byte of its sample, then the
// byte count of the point counting down (so every byte shows where it came from).
void toBytes(int32_t outputBytes, int32_t points, int32_t perPoint, int32_t perSample, uint32_t encoding,
             const char* source, char* destination)
{
    // Counted ahead of the checks, so a call with wrong arguments still shows up in the count.
    ++conversions;
    // Each call must cover whole points: a 300 byte chunk of two byte points arrives as
    // outputBytes 300 and points 150.
    ASSERT_EQ(outputBytes, points * perPoint);
    ASSERT_EQ(encoding, 7u);
    // With perPoint 8 and perSample 1, point p becomes source[p] followed by 7, 6, 5, 4, 3, 2, 1.
    // A point written at the wrong offset or read with the wrong stride therefore changes the
    // result.
    for (int32_t p = 0; p < points; ++p)
        for (int32_t b = 0; b < perPoint; ++b)
            destination[p * perPoint + b] = b == 0 ? source[p * perSample] : static_cast<char>(perPoint - b);
}

// Reference: what the records give when each point is converted on its own.
std::string expectedCurve(const std::vector<char>& source, int records, int distance, int points, int perPoint,
                          int perSample)
{
    std::string out;
    // Record r starts at r * distance, so the bytes lying between two records must never reach the
    // output.
    for (int r = 0; r < records; ++r)
        for (int p = 0; p < points; ++p)
            for (int b = 0; b < perPoint; ++b)
                out += b == 0 ? source[static_cast<size_t>(r * distance + p * perSample)]
                              : static_cast<char>(perPoint - b);
    return out;
}

// Output and source widths are separate because a point may grow or shrink in conversion; the
// chunk is measured on the output side.
struct BinaryRow {
    int perPoint;
    int perSample;
    int chunk;   // output bytes
};

TEST(BlockWfmDTO, AnnouncesEveryRecordInOneBlockAndChunksGiveTheSameBytesAsWholeRecords)
{
    constexpr int kPoints = 1000;
    constexpr int kRecords = 2;
    const BinaryRow rows[] = {
        {2, 2, 2000},   // one chunk per record
        {2, 2, 300},    // chunks smaller than a record, the last one shorter
        {2, 1, 300},    // fewer source bytes per sample than output bytes per point
        {1, 2, 64},
        {8, 1, 4096},
    };
    for (const BinaryRow& r : rows) {
        SCOPED_TRACE(::testing::Message() << r.perPoint << " out, " << r.perSample << " in, chunk " << r.chunk);
        EXPECT_EQ(runs([&] {
                      // Records a distance apart with other bytes between them.
                      const int distance = kPoints * r.perSample + 40;
                      std::vector<char> source(static_cast<size_t>(distance * kRecords));
                      // The multiplier alone would repeat every 256 bytes; adding i / 256 shifts
                      // each such stretch by one, so a read that is off by 256 bytes is noticed as
                      // well.
                      for (size_t i = 0; i < source.size(); ++i)
                          source[i] = static_cast<char>(i * 13 + i / 256);
                      // The length given to the constructor counts output bytes, not source bytes:
                      // the row with 8 out and 1 in has 8000 here for 1000 source bytes.
                      const int perRecord = kPoints * r.perPoint;
                      BlockWfmDTO curve(source.data(), perRecord, r.chunk, kPoints, r.perPoint, r.perSample, 7,
                                        kRecords, distance, &toBytes);
                      // This writer holds free requests back until told, which lets the busy check
                      // below see the curve while its storage is still lent.
                      MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
                      ParseStatusSrun status;
                      conversions = 0;
                      curve.format(&driver, status);
                      EXPECT_TRUE(status.isSuccess());
                      const std::string total = std::to_string(perRecord * kRecords);
                      // The digit count comes first, then the total over both records: 4000 bytes
                      // give "#44000" and 16000 give "#516000".
                      const std::string header = "#" + std::to_string(total.size()) + total;
                      EXPECT_EQ(driver.bytes(), header + expectedCurve(source, kRecords, distance, kPoints, r.perPoint,
                                                                       r.perSample));
                      // Chunks are rounded up within each record and do not run across records.
                      // For 2000 bytes in chunks of 300 that is (2000 + 299) / 300 = 7 calls, the
                      // last for 200 bytes, so 14 for two records.
                      EXPECT_EQ(conversions, kRecords * ((perRecord + r.chunk - 1) / r.chunk));
                      EXPECT_EQ(curve.isBusy(), TrueSrun) << "kept until the driver's free request";
                      // No free request is returned in this test, so the hold that format left is
                      // given back by hand before the curve goes out of scope.
                      curve.unlock();
                  }),
                  0);
    }
}

TEST(BlockWfmDTO, TwoRecordsOfAThousandTwoBytePointsAreAnnouncedAsFourThousandBytes)
{
    EXPECT_EQ(runs([] {
                  std::vector<char> source(4000);
                  // The chunk is far larger than a record of 2000 bytes, and the distance equals
                  // the record length, so the records lie back to back.
                  BlockWfmDTO curve(source.data(), 2000, 65536, 1000, 2, 2, 7, 2, 2000, &toBytes);
                  MemoryDriverSrun driver(MemoryDriverSrun::Writer::WhenTold);
                  ParseStatusSrun status;
                  curve.format(&driver, status);
                  EXPECT_EQ(driver.bytes().substr(0, 6), "#44000");
                  // Six header bytes and 4000 data bytes; nothing is written after the block.
                  EXPECT_EQ(driver.bytes().size(), 4006u);
                  curve.unlock();

                  // No output bytes: an empty block, nothing lent.
                  BlockWfmDTO empty(source.data(), 0, 65536, 0, 2, 2, 7, 2, 0, &toBytes);
                  MemoryDriverSrun other;
                  empty.format(&other, status);
                  EXPECT_TRUE(status.isSuccess());
                  EXPECT_EQ(other.bytes(), "#10");
                  // Nothing was lent, so this object needs no unlock, unlike the curve above.
                  EXPECT_EQ(empty.isBusy(), FalseSrun);
              }),
              0);
}

int asciiCalls = 0;

// Signed bytes as "%d,", as the command set writes them.
void toText(int32_t points, int32_t again, uint32_t passThrough, int32_t perSample, const char* source, char* text)
{
    ++asciiCalls;
    // The converter receives the point count twice, and both must be the size of this chunk, not
    // of the record.
    ASSERT_EQ(points, again);
    ASSERT_EQ(passThrough, 3u);
    // The text is ended first because each append finds its place with strlen; without it,
    // leftovers in the buffer would come before the points.
    text[0] = '\0';
    for (int32_t p = 0; p < points; ++p)
        std::sprintf(text + std::strlen(text), "%d,", static_cast<signed char>(source[p * perSample]));
}

// Here the chunk counts points, not bytes as in BinaryRow, and calls is the number of conversions
// expected.
struct AsciiRow {
    const char* name;
    int chunk;
    int records;
    int distance;
    const char* expected;
    int calls;
};

TEST(NrfWfmDTO, WritesTheConvertedPointsInChunksWithoutATrailingComma)
{
    // The 99 lies in the gap: records of three points start at index 0 and index 4, so it must not
    // appear in any expected text.
    static const char source[] = {1, 2, 3, 99, -4, -5, -6};
    const AsciiRow rows[] = {
        {"one chunk", 32, 1, 4, "1,2,3", 1},
        {"chunks of two", 2, 1, 4, "1,2,3", 2},
        {"two records a distance apart", 2, 2, 4, "1,2,3,-4,-5,-6", 4},
    };
    for (const AsciiRow& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(runs([&] {
                      NrfWfmDTO curve(source, r.chunk, 3, 3, 1, r.records, r.distance, &toText);
                      EXPECT_EQ(curve.classType(), nrfDTO);
                      MemoryDriverSrun driver;
                      ParseStatusSrun status;
                      asciiCalls = 0;
                      curve.format(&driver, status);
                      EXPECT_TRUE(status.isSuccess());
                      // The converter ends every chunk with a comma. Those between chunks and
                      // records are kept as separators, and just the very last one is dropped:
                      // "1,2," and "3," become "1,2,3".
                      EXPECT_EQ(driver.bytes(), r.expected);
                      // Three points in chunks of two take two calls per record, so two records
                      // take four; six points packed across records would have taken three.
                      EXPECT_EQ(asciiCalls, r.calls);
                  }),
                  0);
    }
}

// A chunk buffer that cannot be had ends the response with an error and
// nothing written, rather than a write through no buffer.
TEST(CurveResponses, NoMemoryForTheChunkBufferIsOutOfMemoryAndWritesNothing)
{
    EXPECT_EQ(runs([] {
                  static char source[64] = {};
                  BlockWfmDTO binary(source, 32, 16, 16, 2, 2, 7, 2, 32, &toBytes);
                  NrfWfmDTO ascii(source, 8, 16, 3, 1, 2, 16, &toText);
                  for (DTO* curve : std::vector<DTO*>{&binary, &ascii}) {
                      MemoryDriverSrun driver;
                      ParseStatusSrun status;
                      // Armed right before format, so that the allocation that fails is one made
                      // by format and not one of the test's own setup.
                      gpibMallocFailNext(1);
                      curve->format(&driver, status);
                      gpibMallocFailNext(0);
                      EXPECT_TRUE(status.isErrorType(225));
                      EXPECT_EQ(argtest::detailOf(status), "Out of memory");
                      EXPECT_EQ(driver.bytes(), "");
                      // A failed format must not keep the object busy, since no free request would
                      // ever come to release it.
                      EXPECT_EQ(curve->isBusy(), FalseSrun);
                  }
              }),
              0);
}

// ---- ASCII curve input

DTO* makeCurveIn(const GrammarWordSrun*, CPSrun*, char, int) { return new NrfWfmInDTO(256, EngineeringOutputSrun); }

// Gives "1,2,3" for 1 to 3, with no comma at either end, and an empty string when from is above
// to.
std::string numbers(int from, int to)
{
    std::string s;
    for (int i = from; i <= to; ++i)
        s += (i > from ? "," : "") + std::to_string(i);
    return s;
}

TEST(NrfWfmInDTO, ParsingFillsOneChunkAndTheRestIsReadChunkByChunk)
{
    EXPECT_EQ(runs([] {
                  const GrammarWordSrun grammar[] = {reinterpret_cast<GrammarWordSrun>("Rs"),
                                                     reinterpret_cast<GrammarWordSrun>(&makeCurveIn)};
                  CPSrun cp(nullptr, 0, nullptr, nullptr, FalseSrun, 0);
                  DTONodeHelperSrun::buildDTOPool(grammar, cp.getDTOPool());
                  MemoryDriverSrun driver;
                  // 300 numbers against a chunk of 256 leave 44 for the second read.
                  driver.input(numbers(1, 300) + "\n", true);
                  DTOListSrun args;
                  ParseStatusSrun status;
                  DTONodeHelperSrun::parse(grammar, &cp, &driver, &args, status);
                  ASSERT_TRUE(status.isSuccess());
                  ASSERT_GT(args.size(), 0);
                  NrfWfmInDTO* curve = args.fetch(0)->asNrfWfmInDTO();
                  ASSERT_NE(curve, nullptr);
                  EXPECT_EQ(cp.suppressFlag, TrueSrun) << "the rest of the unit is the action's";
                  EXPECT_EQ(curve->storedCount(), 256);
                  EXPECT_EQ(curve->numPointsParsed(), 256);
                  EXPECT_FLOAT_EQ(curve->data()[255], 256.0f);

                  EXPECT_EQ(curve->readNextAsciiChunk(&driver, status), 0);
                  EXPECT_TRUE(status.isSuccess());
                  // storedCount covers the current chunk only, while numPointsParsed runs on: 256
                  // + 44 = 300.
                  EXPECT_EQ(curve->storedCount(), 44);
                  EXPECT_EQ(curve->numPointsParsed(), 300);
                  // A new chunk overwrites the buffer from index 0, so an action has to use the
                  // data before it asks for more.
                  EXPECT_FLOAT_EQ(curve->data()[0], 257.0f);
                  EXPECT_FLOAT_EQ(curve->data()[43], 300.0f);
                  // The line feed that ends the list stays in the input; the bar marks END.
                  EXPECT_EQ(restOf(driver), "\n|");
                  args.clear();
                  cp.getCPDTOList()->freeDTOs();
              }),
              0);
}

struct ChunkRow {
    const char* input;   // after a first chunk, END follows
    int returned;
    ParseStatusSrun::State state;
    int code;
    int stored;
    const char* rest;
};

TEST(NrfWfmInDTO, ALaterChunkStopsAtTheListsEndAndReportsWhatFollows)
{
    constexpr auto S = ParseStatusSrun::SuccessSrun;
    constexpr auto E = ParseStatusSrun::ErrorSrun;
    // The comma that joins a chunk to the previous one is still unread when the call starts. In
    // the second row four points fill the buffer and ",5" is left, so the next call would again
    // begin at a comma.
    const ChunkRow rows[] = {
        {",1, 2 ,3;*CLS", 0, S, 0, 3, ";*CLS|"},
        {",1,2,3,4,5", 1, S, 0, 4, ",5|"},   // a full chunk: more may follow
        {",1,x", 0, E, 104, 1, "x|"},
        {",1 x", 0, E, 121, 1, "x|"},
        {"", 0, S, 0, 0, "|"},
    };
    for (const ChunkRow& r : rows) {
        SCOPED_TRACE(r.input);
        EXPECT_EQ(runs([&] {
                      NrfWfmInDTO curve(4, EngineeringOutputSrun);
                      MemoryDriverSrun driver;
                      driver.input(r.input, true);
                      ParseStatusSrun status;
                      EXPECT_EQ(curve.readNextAsciiChunk(&driver, status), r.returned);
                      EXPECT_EQ(status.state(), r.state);
                      if (r.code != 0) {
                          EXPECT_TRUE(status.isErrorType(r.code));
                      }
                      // Points read ahead of the faulty character stay stored: ",1,x" fails with 1
                      // held.
                      EXPECT_EQ(curve.storedCount(), r.stored);
                      EXPECT_EQ(restOf(driver), r.rest);
                  }),
                  0);
    }
}

TEST(NrfWfmInDTO, EatingTheRestLeavesTheInputAtTheNextMessage)
{
    EXPECT_EQ(runs([] {
                  NrfWfmInDTO curve(4, EngineeringOutputSrun);
                  MemoryDriverSrun driver;
                  // 2000 numbers are far more than the four the object can hold, so eating has to
                  // go on well past one chunk.
                  driver.input("," + numbers(1, 2000), true);
                  driver.input("*IDN?\n", true);
                  curve.eatRestOfData(&driver);
                  // Eating stops at END without passing it; consumeMsg is what moves the driver on
                  // to the next message.
                  EXPECT_EQ(restOf(driver), "|");
                  driver.consumeMsg();
                  EXPECT_EQ(restOf(driver), "*IDN?\n|");
              }),
              0);
}

}  // namespace
