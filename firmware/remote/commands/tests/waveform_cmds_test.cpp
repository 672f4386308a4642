// The waveform group: the curve converters and the engineering text on their own,
// then on the harness the preamble bindings (two names of one setting, the
// combined preamble's two parameters), the data-source list, the identification
// and allocation queries with their errors, the learn string's members, the
// curve query's empty record and the curve command's refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <chrono>
#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "constraints/conversions/wfm_enum.h"
#include "gpib_harness.h"
#include "remote/commands/gpib_ship.h"
#include "remote/commands/waveform_ids.h"
#include "remote/parser/arguments/curve_dto.h"
#include "waveform/sr_wfm_slots.h"
#include "waveform/wfm_facade.h"

using namespace waveformIds;

namespace {

// Samples as a record holds them: each a value of the host.
template <typename T>
std::vector<char> record(const std::vector<T>& samples)
{
    std::vector<char> bytes(samples.size() * sizeof(T));
    std::memcpy(bytes.data(), samples.data(), bytes.size());
    return bytes;
}

std::vector<uint8_t> binary(const std::vector<char>& source, int32_t width, int32_t sampleSize, uint32_t encoding)
{
    const int32_t points = static_cast<int32_t>(source.size()) / sampleSize;
    std::vector<char> out(static_cast<size_t>(points * width), '\x55');
    gpibCurveChunker(points * width, points, width, sampleSize, encoding, source.data(), out.data());
    return std::vector<uint8_t>(out.begin(), out.end());
}

std::string text(const std::vector<char>& source, uint32_t width, int32_t sampleSize)
{
    const int32_t points = static_cast<int32_t>(source.size()) / sampleSize;
    std::string out(static_cast<size_t>(points * NRF_WFM_POINT_TEXT_SRUN + 1), '\x55');
    gpibAsciiCurveChunker(points, points, width, sampleSize, source.data(), out.data());
    return out.substr(0, out.find('\0'));
}

TEST(WaveformConverters, BinaryEncodingsByWidth)
{
    const auto words = record<uint16_t>({0x0000, 0x8000, 0x7FFF, 0x1234});
    struct Case {
        const char* name;
        uint32_t encoding;
        int32_t width;
        std::vector<uint8_t> wire;
    } cases[] = {
        {"RPBinary 1", WFMDATArpBinary, 1, {0x80, 0x00, 0xFF, 0x92}},
        {"SRPbinary 1", WFMDATAsrpBinary, 1, {0x80, 0x00, 0xFF, 0x92}},
        {"RIBinary 1", WFMDATAriBinary, 1, {0x00, 0x80, 0x7F, 0x12}},
        {"FAStest 1", WFMDATAfastest, 1, {0x00, 0x80, 0x7F, 0x12}},
        {"RIBinary 2", WFMDATAriBinary, 2, {0x00, 0x00, 0x80, 0x00, 0x7F, 0xFF, 0x12, 0x34}},
        {"SRIbinary 2", WFMDATAsriBinary, 2, {0x00, 0x00, 0x00, 0x80, 0xFF, 0x7F, 0x34, 0x12}},
        {"RPBinary 2", WFMDATArpBinary, 2, {0x80, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x92, 0x34}},
        {"SRPbinary 2", WFMDATAsrpBinary, 2, {0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF, 0x34, 0x92}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(binary(words, c.width, 2, c.encoding), c.wire);
    }
    // Eight-byte counts: as they are, or each reversed.
    const auto counts = record<uint64_t>({0x0102030405060708ull});
    EXPECT_EQ(binary(counts, 8, 8, WFMDATArpBinary), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(binary(counts, 8, 8, WFMDATAsriBinary), (std::vector<uint8_t>{8, 7, 6, 5, 4, 3, 2, 1}));
    // Floats at their own width.
    const auto floats = record<float>({1.0f});
    EXPECT_EQ(binary(floats, 4, 4, WFMDATAfpBinary), (std::vector<uint8_t>{0x3F, 0x80, 0x00, 0x00}));
    EXPECT_EQ(binary(floats, 4, 4, WFMDATAsfpBinary), (std::vector<uint8_t>{0x00, 0x00, 0x80, 0x3F}));
}

TEST(WaveformConverters, TextByWidthEachPointFollowedByAComma)
{
    EXPECT_EQ(text(record<int16_t>({-5, 0, 32767}), 2, 2), "-5,0,32767,");
    EXPECT_EQ(text(record<int16_t>({-32768, 0x7F00}), 1, 2), "-128,127,");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    EXPECT_EQ(text(record<float>({nan, 0.5f, 1.5f, 2500.0f, -inf, inf, 0.0f}), 4, 4),
              "9.9100E+37,500.0000E-3,1.5000,2.5000E+3,-9.9000E+37,9.9000E+37,0.0000,");
    // Unsigned, and the widest value with its comma stays within its share.
    EXPECT_EQ(text(record<uint64_t>({0xFFFFFFFFFFFFFFFFull, 7}), 8, 8), "18446744073709551615,7,");
}

TEST(WaveformConverters, SwizzleReversesEachElement)
{
    char data[] = {1, 2, 3, 4, 5, 6, 7, 8};
    gpibSwizzleData(data, 8, 4);
    EXPECT_EQ(std::string(data, 8), std::string("\x04\x03\x02\x01\x08\x07\x06\x05", 8));
    gpibSwizzleData(data, 8, 1);
    EXPECT_EQ(std::string(data, 8), std::string("\x04\x03\x02\x01\x08\x07\x06\x05", 8));
}

TEST(WaveformConverters, EngineeringText)
{
    struct Case {
        double value;
        const char* units;
        const char* text;
    } cases[] = {
        {0.1, "V", "100.0mV"}, {2E-6, "s", "2.000us"}, {0.0, "V", "0.000V"},   {5.0, "V", "5.000V"},
        {25.0, "V", "25.00V"}, {2500.0, "s", "2.500Ks"}, {-0.02, "V", "-20.00mV"}, {5E-10, "s", "500.0ps"},
    };
    for (const Case& c : cases) {
        char out[kGpibEngValueChars];
        gpibFormatEngValue(c.value, c.units, out);
        EXPECT_STREQ(out, c.text) << c.value;
    }
}

class WaveformCmds : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(h.send(0, ":HEADER OFF"), ""); }

    std::string ask(const std::string& query)
    {
        std::string answer = h.send(0, query);
        if (!answer.empty() && answer.back() == '\n')
            answer.pop_back();
        return answer;
    }

    cmdtest::GpibHarness h;
};

TEST_F(WaveformCmds, TwoNamesOfOneSettingAndTheCombinedPreamble)
{
    EXPECT_EQ(ask(":DATa:WIDth 1;:WFMOutpre:BYT_Nr?"), "1");
    EXPECT_EQ(h.number(saveRecallWfm_preOutByteNr), 1);
    // The combined form sets the input preamble and reads the output one.
    h.send(0, ":WFMPre:NR_Pt 1234");
    EXPECT_EQ(h.number(saveRecallWfm_preInNrPt), 1234);
    EXPECT_EQ(ask(":WFMPre:NR_Pt?"), std::to_string(h.number(saveRecallWfm_preOutNrPt)));
    EXPECT_EQ(ask(":WFMInpre:NR_Pt?"), "1234");
    // Except the X zero, which reads the input value.
    h.send(0, ":WFMInpre:XZEro 2.5E-3");
    EXPECT_DOUBLE_EQ(std::stod(ask(":WFMPre:XZEro?")), 2.5E-3);
    h.send(0, ":WFMPre:BYT_Or LSB");
    EXPECT_EQ(h.number(saveRecallWfm_preInByteOrder), WFMDATAlsb);
    // References by suffix: the label at waveform index 8 + x - 1.
    h.send(0, ":REF2:LABel:NAMe \"sweep\";:REF2:VERTical:SCAle 0.5;:DATa:TARget REF3");
    EXPECT_EQ(h.text(wfmMgr_wfmLabels, 9), "sweep");
    EXPECT_DOUBLE_EQ(h.real(refMgr_vertScale, 1), 0.5);
    EXPECT_EQ(ask(":DATa:DESTination?"), "REF3");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(WaveformCmds, LearnStringHoldsDataSettingsButNoInputPreambleNorWidth)
{
    const std::string learn = ask("*LRN?");
    // The group's own :DATA headers (other groups have :DATA below their own nodes).
    size_t data = learn.find(";:DATA:");
    ASSERT_NE(data, std::string::npos) << learn;
    ++data;
    // Headers below :DATA are written relative to it up to the next absolute one.
    const std::string dataPart = learn.substr(data, learn.find(";:", data + 1) - data);
    EXPECT_NE(dataPart.find(";ENCDG "), std::string::npos) << dataPart;
    EXPECT_NE(dataPart.find(";START "), std::string::npos) << dataPart;
    EXPECT_EQ(dataPart.find("WIDTH"), std::string::npos) << dataPart;
    EXPECT_EQ(dataPart.find("TARGET"), std::string::npos) << dataPart;
    EXPECT_EQ(learn.find("WFMINPRE"), std::string::npos);
    EXPECT_EQ(learn.find("WFMPRE"), std::string::npos);
}

TEST_F(WaveformCmds, DataSourcesEndWithNoneAndReadBackAsKeywords)
{
    h.send(0, ":DATa:SOUrce CH1,REF1,MATH2");
    // Kept in waveform order.
    EXPECT_EQ(ask(":DATa:SOUrce?"), "CH1,MATH2,REF1");
    EXPECT_EQ(static_cast<uint32_t>(h.number(saveRecallWfm_dataSources, 3)), WFMnone);
    h.send(0, ":DATa:SOUrce REF4");
    EXPECT_EQ(ask(":DATa:SOUrce?"), "REF4");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(WaveformCmds, AllocationOfAReferenceThatIsOffIsZeroAndPerfCurveAnswersNothing)
{
    h.put(refMgr_recordLength, 10000, 1);
    EXPECT_EQ(ask(":ALLOcate:WAVEform:REF2?"), "0");
    EXPECT_EQ(ask(":PERFCurve?"), "");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(WaveformCmds, IdentificationOfAChannelAndTheErrorsOfOthers)
{
    h.put(saveRecallWfm_source, ::WFMch1);
    const std::string id = ask(":WFMOutpre:WFId?");
    EXPECT_EQ(id.substr(0, 32), "\"Ch1, DC coupling, 100.0mV/div, ") << id;
    EXPECT_NE(id.find(std::to_string(h.number(horzCmdr_mainRecLength)) + " points, Sample mode\""), std::string::npos)
        << id;
    EXPECT_EQ(ask(":WFMPre:WFId?"), id);
    EXPECT_TRUE(h.events(0).empty());

    struct Case {
        const char* name;
        uint32_t source;
        int32_t code;
    } cases[] = {
        {"channel off", ::WFMch2, 2241},
        {"empty reference", ::WFMref1, 2241},
        {"histogram left as the source", ::MEAShistogram, 2241},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.put(saveRecallWfm_source, c.source);
        EXPECT_EQ(ask(":WFMOutpre:WFId?"), "");
        EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{c.code});
    }
    // A saved reference that is off.
    h.put(refMgr_defined, WFMdefined, 0);
    h.put(saveRecallWfm_source, ::WFMref1);
    EXPECT_EQ(ask(":WFMOutpre:WFId?"), "");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2244});
}

TEST_F(WaveformCmds, CurveQueryChecksEverySourceFirst)
{
    h.send(0, ":DATa:SOUrce CH1,CH2");
    EXPECT_EQ(ask(":CURVe?"), "");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2244});
    h.send(0, ":DATa:SOUrce CH1,REF3");
    EXPECT_EQ(ask(":WAVFrm?"), "");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2241});
}

// Plays the save/recall executor for one curve query on channel 0: once the
// query has asked (the wrapper), the read set is handed up as the executor does
// (the handle, then the GPIB write flag toggled), and after the curve has gone
// out the wrapper is returned to OFF. Returns the query's response.
std::string serveCurveQuery(cmdtest::GpibHarness& h, const std::string& message, WfmFacade* read)
{
    constexpr uint32_t kDataPtr = 0x00F38054, kWriteGpib = 0x01E6C070, kTrue = 0x008B4004, kFalse = 0x008B0004;
    constexpr uint32_t kOff = 0x00264004;
    h.start(0, message);
    // Polled: the query's transaction ends in another task.
    for (int i = 0; i < 5000 && static_cast<uint32_t>(h.number(saveRecallWfm_modeWrapper)) != WFMcurveQuery; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(static_cast<uint32_t>(h.number(saveRecallWfm_modeWrapper)), WFMcurveQuery);
    const int32_t handle = read != nullptr ? wfmHandleBorrow(read) : 0;
    h.put(kDataPtr, handle, 0);
    h.put(kWriteGpib, static_cast<uint32_t>(h.number(kWriteGpib)) == kTrue ? kFalse : kTrue);
    h.put(saveRecallWfm_modeWrapper, kOff);
    std::string answer = h.finish(0);
    if (handle != 0)
        wfmHdrDelete(handle);
    return answer;
}

TEST_F(WaveformCmds, CurveQueryShipsTheSetTheExecutorRead)
{
    std::vector<int16_t> samples(16 + 20 + 16, 0);
    for (int i = 0; i < 20; ++i)
        samples[static_cast<size_t>(16 + i)] = static_cast<int16_t>(0x0102 * (i + 1));
    WfmFacade read(WFMDATA_VECTOR, 1);
    read.setWaveformSizeAndOffsets(EXPLICIT_INT16, 16, 20, 16, 0, 0, 0, 0);
    read.setCurveStorage(samples.data(), static_cast<unsigned>(samples.size() * 2));
    read.setSrSource(::WFMch1);
    h.send(0, ":DATa:SOUrce CH1;:DATa:ENCdg RIBinary;:DATa:WIDth 2;:DATa:STARt 2;:DATa:STOP 3");
    // Points 2 and 3, big-endian; again, so the first query left nothing behind.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(serveCurveQuery(h, ":CURVe?", &read), std::string("#14\x02\x04\x03\x06\n", 7));
        EXPECT_EQ(h.number(saveRecallWfm_modeWrapper), static_cast<int64_t>(DONE));
    }
    // Nothing handed up for the source: an empty block, and the next query is answered.
    std::string empty = serveCurveQuery(h, ":CURVe?", nullptr);
    if (!empty.empty() && empty.back() == '\n')
        empty.pop_back();
    EXPECT_EQ(empty, "#10");
    EXPECT_EQ(ask(":DATa:SOUrce?"), "CH1");
    EXPECT_TRUE(h.events(0).empty());
}

TEST_F(WaveformCmds, CurveCommandRefusals)
{
    // A saved reference that is off: the data is dropped with the command.
    h.put(refMgr_defined, WFMdefined, 0);
    h.send(0, ":DATa:DESTination REF1;:DATa:STARt 3");
    EXPECT_EQ(ask(":CURVe #14abcd;:DATa:STARt 5;:DATa:STARt?"), "5");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2244});
    // The same with numbers.
    // Numbers are dropped up to the end of the message.
    EXPECT_EQ(ask(":CURVe 1,2,3,4;:DATa:STARt 6;:DATa:STARt?"), "");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2244});
    EXPECT_EQ(h.number(saveRecallWfm_dataStart), 5);

    // The file destination takes no curve from here; its block runs as no command.
    h.put(saveRecallWfm_destination, ::WFMfile);
    EXPECT_EQ(ask(":CURVe #14abcd;:DATa:STARt 7;:DATa:STARt?"), "7");
    EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{2244});

    // No data at all is a missing parameter.
    for (const char* message : {":CURVe", ":CURVe;:DATa:STARt 8", ":CURVe ;:DATa:STARt 8"}) {
        SCOPED_TRACE(message);
        h.send(0, message);
        EXPECT_EQ(h.eventCodes(0), std::vector<int32_t>{109});
    }
}

}  // namespace
