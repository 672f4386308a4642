// The mask and user-mask groups on the harness: segment points in and out of the
// big-endian boundary blocks (and blocks whose count does not fit them), segment
// delete, the standard and serial-trigger keywords, the headers that write one
// setting and read another, the lock's wait, mask file paths, the eye
// measurements' signal type and noise, counters and the test status.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "command_group_test.h"
#include "hostlink/gpib/gpib_enums.h"
#include "paramdb/debug/dbms_logger_names.h"
#include "remote/commands/maskRecall_ids.h"
#include "remote/commands/masks_actions.h"
#include "remote/commands/masks_ids.h"
#include "vxWorks.h"
#include "tickLib.h"

using namespace masksIds;

namespace {

// The standard-mask keyword rows, keyword=enumerator.
const char* const kStandardRows =
    "NONe=MASKnone G703DS1=MASKDS1G703 E1Symmetrical=MASKE1Sym E1Coax=MASKE1Coax CLOCKSymmetrical=MASKClkSym "
    "CLOCKCoax=MASKClkCoax DS2RATESymmetrical=MASKDS2RateSym DS2RATECoax=MASKDS2RateCoax E2=MASKE2 "
    "RATE32Mbit=MASKG703_32M E3=MASKE3 G703DS3=MASKDS3G703 RATE97Mbit=MASKG703_97M E4_0=MASKE4Bin0 "
    "E4_1=MASKE4Bin1 STM1E_0=MASKSTM1E0 STM1E_1=MASKSTM1E1 E5=MASKE5 DS1=MASKDS1 DS1A=MASKDS1A DS1C=MASKDS1C "
    "DS2=MASKDS2 DS3=MASKDS3 DS4NA=MASKDS4NA DS4NA_Max=MASKDS4NAMAX STS1Pulse=MASKSTS1Pulse "
    "STS1Eye=MASKSTS1Eye STS3=MASKSTS3 STS3_Max=MASKSTS3MAX ENET100STP=MASK100BTSTP ENET100UTP=MASK100BTUTP "
    "ENET1250=MASKGBOPT FC133=MASKFC133OPT FC266=MASKFC266OPT FC531=MASKFC531OPT FC1063=MASKFC1063OPT "
    "FC1063Draft=MASKFC1063OPTDraft FC2125=MASKFC2125OPT FC133E=MASKFC133E FC266E=MASKFC266E "
    "FC531E=MASKFC531E FC1063E=MASKFC1063E FC1063E_NBT=MASKFC1063E_NBT FC1063E_NDT=MASKFC1063E_NDT "
    "FC1063E_NGT=MASKFC1063E_NGT FC1063E_ABT=MASKFC1063E_ABT FC1063E_ADT=MASKFC1063E_ADT "
    "FC1063E_AGT=MASKFC1063E_AGT FC1063E_ABR=MASKFC1063E_ABR FC1063E_ADR=MASKFC1063E_ADR "
    "FC1063E_AGR=MASKFC1063E_AGR FC2125E_NBT=MASKFC2125E_NBT FC2125E_NDT=MASKFC2125E_NDT "
    "FC2125E_NGT=MASKFC2125E_NGT FC2125E_ABT=MASKFC2125E_ABT FC2125E_ADT=MASKFC2125E_ADT "
    "FC2125E_AGT=MASKFC2125E_AGT FC2125E_ABR=MASKFC2125E_ABR FC2125E_ADR=MASKFC2125E_ADR "
    "FC2125E_AGR=MASKFC2125E_AGR OC1=MASKOC1 OC3=MASKOC3 OC12=MASKOC12 OC48=MASKOC48 INF2_5G=MASKinf2_5G "
    "INF2_5GE=MASKinf2_5GE ATATXG1=MASKserialATATxG1 ATARXG1=MASKserialATARxG1 ATATXG2=MASKserialATATxG2 "
    "ATARXG2=MASKserialATARxG2 ATATXG3=MASKserialATATxG3 ATARXG3=MASKserialATARxG3 FST1=MASKusbFST1 "
    "FST2=MASKusbFST2 FST3=MASKusbFST3 FST4=MASKusbFST4 FST5=MASKusbFST5 FST6=MASKusbFST6 HST1=MASKusbHST1 "
    "HST2=MASKusbHST2 HST3=MASKusbHST3 HST4=MASKusbHST4 HST5=MASKusbHST5 HST6=MASKusbHST6 "
    "FW1394BS400BT1=MASK1394bS400bT1 FW1394BS400BT2=MASK1394bS400bT2 FW1394BS800BT1=MASK1394bS800bT1 "
    "FW1394BS800BT2=MASK1394bS800bT2 FW1394BS1600BT1=MASK1394bS1600bT1 FW1394BS1600BT2=MASK1394bS1600bT2 "
    "FW1394BS400B=MASK1394bS400b FW1394BS800B=MASK1394bS800b FW1394BS1600B=MASK1394bS1600b "
    "ENET1000BCX_NTP2=MASK1000BCX_NTP2 ENET1000BCX_ATP2=MASK1000BCX_ATP2 ENET1000BCX_ATP3=MASK1000BCX_ATP3 "
    "ENETXAUI_Near=MASKXAUI_Near ENETXAUI_Far=MASKXAUI_Far USERMask=MASKuser OC48_FEC=MASKOC48_FEC "
    "RIO_DRV500M=MASKRIO_DRV500M RIO_DRV750M=MASKRIO_DRV750M RIO_DRV1G=MASKRIO_DRV1G "
    "RIO_DRV1_5G=MASKRIO_DRV1_5G RIO_DRV2G=MASKRIO_DRV2G RIO_EDRV500M=MASKRIO_Edrv500M "
    "RIO_EDRV750M=MASKRIO_Edrv750M RIO_EDRV1G=MASKRIO_Edrv1G RIO_EDRV1_5G=MASKRIO_Edrv1_5G "
    "RIO_EDRV2G=MASKRIO_Edrv2G RIO_RCV500M=MASKRIO_RCV500M RIO_RCV750M=MASKRIO_RCV750M "
    "RIO_RCV1G=MASKRIO_RCV1G RIO_RCV1_5G=MASKRIO_RCV1_5G RIO_RCV2G=MASKRIO_RCV2G "
    "RIO_SERIAL_1G=MASKRIO_Serial_1G RIO_SERIAL_2G=MASKRIO_Serial_2G RIO_SERIAL_3G=MASKRIO_Serial_3G "
    "SFI5_XMITADATA2=MASKSFI5_XmitAdata2 SFI5_XMITCDATA2=MASKSFI5_XmitCdata2 "
    "SFI5_XMITACLK2=MASKSFI5_XmitAclk2 SFI5_XMITCCLK2=MASKSFI5_XmitCclk2 SFI5_RCVBDATA2=MASKSFI5_RcvBdata2 "
    "SFI5_RCVDDATA2=MASKSFI5_RcvDdata2 SFI5_RCVBCLK2=MASKSFI5_RcvBclk2 SFI5_RCVDCLK2=MASKSFI5_RcvDclk2 "
    "SFI5_XMITADATA3=MASKSFI5_XmitAdata3 SFI5_XMITCDATA3=MASKSFI5_XmitCdata3 "
    "SFI5_XMITACLK3=MASKSFI5_XmitAclk3 SFI5_XMITCCLK3=MASKSFI5_XmitCclk3 SFI5_RCVBDATA3=MASKSFI5_RcvBdata3 "
    "SFI5_RCVDDATA3=MASKSFI5_RcvDdata3 SFI5_RCVBCLK3=MASKSFI5_RcvBclk3 SFI5_RCVDCLK3=MASKSFI5_RcvDclk3 "
    "VSROC192=MASKVSROC192 TFI5_2=MASKTFI5_2 TFI5_3=MASKTFI5_3 PCIEXPRESS_Xmit=MASK3GIO_Xmit "
    "PCIEXPRESS_Rcv=MASK3GIO_Rcv"
;

// Builds a boundary block: a big-endian count of points, then the values as big-endian floats,
// with zeros up to the length. The count is written as given and not checked against the values or
// the length, so tests can make blocks that claim more than they hold. A block that just fits 3
// points has 4 + 8 * 3 = 28 bytes.
std::vector<uint8_t> segmentBlock(uint32_t n, const std::vector<float>& values, size_t length)
{
    std::vector<uint8_t> bytes(length, 0);
    // Bytes past the length are dropped, so a block may end in the middle of a word. With a length
    // of 3 even the count is cut short.
    auto put = [&](size_t at, uint32_t w) {
        for (int b = 0; b < 4 && at + static_cast<size_t>(b) < length; ++b)
            bytes[at + static_cast<size_t>(b)] = static_cast<uint8_t>(w >> (24 - 8 * b));
    };
    put(0, n);
    for (size_t i = 0; i < values.size(); ++i) {
        uint32_t w;
        // Copies the float's bits unchanged; a cast would convert the value to an integer instead.
        std::memcpy(&w, &values[i], sizeof w);
        put(4 + 4 * i, w);
    }
    return bytes;
}

// Reads a big-endian word whatever the host's byte order is. The cast to an unsigned byte keeps
// bytes of 0x80 and above from being sign-extended over the higher ones, and at() throws if the
// block is too short.
uint32_t wordAt(const std::string& bytes, size_t at)
{
    uint32_t w = 0;
    for (size_t b = 0; b < 4; ++b)
        w = (w << 8) | static_cast<uint8_t>(bytes.at(at + b));
    return w;
}

// Splits at the commas and takes each item as a number. Text that is no number comes out as 0, so
// callers compare the size or the whole list as well.
std::vector<double> numbersOf(const std::string& answer)
{
    std::vector<double> out;
    std::stringstream in(answer);
    std::string item;
    while (std::getline(in, item, ','))
        out.push_back(std::strtod(item.c_str(), nullptr));
    return out;
}

// Gives count numbers that rise by one, written with six decimals: numberList(3, 0.5) is
// "0.500000,1.500000,2.500000".
std::string numberList(int count, double first)
{
    std::string s;
    for (int i = 0; i < count; ++i)
        s += (i ? "," : "") + std::to_string(first + i);
    return s;
}

class MaskCmds : public cmdtest::CommandGroupTest {
protected:
    // The tests compare whole answers, so headers are turned off and keywords asked for in their
    // long form.
    void SetUp() override { ASSERT_EQ(h.send(0, ":HEADER OFF;:VERBOSE ON"), ""); }

    void openService()
    {
        // Service access is opened once per test, and only by tests that use stored blocks. The
        // fixture is made anew for each test, so the flag starts false every time.
        if (!serviceOpen) {
            ASSERT_EQ(ask(":PASSWord MELVOK"), "");
        }
        serviceOpen = true;
    }

    // The stored block of a segment, through the service group as a peer reads it.
    std::string storedBlock(uint32_t parameter, int element)
    {
        openService();
        char query[64];
        // The service query takes the parameter as a hexadecimal number and the element counted
        // from zero, so segment 3 is element 2.
        std::snprintf(query, sizeof query, ":PARAMeter:ELEMent? #H%X,%d", parameter, element);
        const std::string answer = h.send(0, query);
        // The answer is a definite-length block: a '#', one digit that tells how many digits the
        // length has, the length, then the bytes. For "#3404..." that is 3 digits and 404 bytes.
        // An answer of another form gives an empty string, which fails the callers' size check.
        if (answer.size() < 2 || answer[0] != '#')
            return "";
        const size_t digits = static_cast<size_t>(answer[1] - '0');
        const size_t length = std::stoul(answer.substr(2, digits));
        return answer.substr(2 + digits, length);
    }

    // Writes a block as the service group lets a peer do.
    void storeBlock(uint32_t parameter, int element, const std::vector<uint8_t>& bytes)
    {
        openService();
        char head[64];
        const std::string length = std::to_string(bytes.size());
        // Writes the same block form that storedBlock reads: 28 bytes become "#228" and 404 become
        // "#3404".
        std::snprintf(head, sizeof head, ":PARAMeter:ELEMent #H%X,%d,#%zu%s", parameter, element, length.size(),
                      length.c_str());
        // The bytes are appended by iterator because they contain zeros, and formatting them as
        // text would stop at the first one.
        ASSERT_EQ(h.send(0, std::string(head) + std::string(bytes.begin(), bytes.end())), "");
        // An event here would mean the block was not taken as sent, and the test would go on with
        // another segment than it thinks.
        ASSERT_TRUE(h.events(0).empty());
    }

    bool serviceOpen = false;
};

TEST_F(MaskCmds, PointsStoreABigEndianBlockOfAllNumbersAndAnswerThePairs)
{
    // An odd last number makes no point: 7 numbers are 3 points and 99 are 49. The most a segment
    // takes is 100 numbers, 50 points. SEG and MASK are two names for one segment, both counted
    // from one, so SEG3 and MASK3 share element 2.
    struct Case {
        const char* header;        // before " <numbers>" and "?"
        uint32_t parameter;
        int element;
        int numbers;
        uint32_t points;
    } cases[] = {
        {":MASK:SEG3:POINTS", maskPre_boundaryPoints, 2, 6, 3},
        {":MASK:MASK3:POINTS", maskPre_boundaryPoints, 2, 8, 4},
        {":MASK:USER:SEG1:POINTS", maskUser_boundaryPoints, 0, 7, 3},
        {":MASK:USER:MASK2:POINTS", maskUser_boundaryPoints, 1, 100, 50},
        {":MASK:SEG16:POINTS", maskPre_boundaryPoints, 15, 99, 49},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        const int before = h.transactions(0);
        EXPECT_EQ(h.send(0, std::string(c.header) + " " + numberList(c.numbers, 0.5)), "");
        EXPECT_EQ(h.transactions(0) - before, 1);
        EXPECT_TRUE(h.events(0).empty());
        const std::string block = storedBlock(c.parameter, c.element);
        // The block has its full size however few points were sent: 4 bytes of count and 100
        // floats of 4 bytes.
        ASSERT_EQ(block.size(), 404u);
        EXPECT_EQ(wordAt(block, 0), c.points);
        // Every number received is there, an odd last one after the last pair.
        for (int i = 0; i < c.numbers; ++i) {
            const float want = static_cast<float>(0.5 + i);
            uint32_t bits;
            std::memcpy(&bits, &want, sizeof bits);
            // Compared as bits, so that the byte order is checked along with the value.
            EXPECT_EQ(wordAt(block, 4 + 4 * static_cast<size_t>(i)), bits) << "number " << i;
        }
        const std::vector<double> answer = numbersOf(ask(std::string(c.header) + "?"));
        // The query answers whole points alone. Of the 7 numbers sent to the first user segment it
        // gives back 6, though the seventh is in the block.
        ASSERT_EQ(answer.size(), 2 * c.points);
        for (size_t i = 0; i < answer.size(); ++i)
            EXPECT_DOUBLE_EQ(answer[i], 0.5 + static_cast<double>(i));
        std::string count = c.header;
        // The last occurrence is replaced, which turns ":MASK:SEG3:POINTS" into
        // ":MASK:SEG3:NR_Pt?".
        count.replace(count.rfind("POINTS"), 6, "NR_Pt?");
        EXPECT_EQ(ask(count), std::to_string(c.points));
    }
}

TEST_F(MaskCmds, TheExampleSegmentReadsBackAsNr3AndItsBlockHoldsOneAtBytesTwelve)
{
    h.send(0, ":MASK:SEG3:POINTS 0,0,1,1,2,0");
    const std::string block = storedBlock(maskPre_boundaryPoints, 2);
    ASSERT_EQ(block.size(), 404u);
    EXPECT_EQ(wordAt(block, 0), 3u);
    // Byte 12 is 4 + 4 * 2, the third number sent and so the x of the second point. 0x3F800000 is
    // 1.0 as a single-precision float.
    EXPECT_EQ(wordAt(block, 12), 0x3F800000u);
    const std::string answer = ask(":MASK:SEG3:POINTS?");
    EXPECT_EQ(numbersOf(answer), (std::vector<double>{0, 0, 1, 1, 2, 0}));
    // Written as SEG3 and asked as MASK3, so the two names have to reach the same segment.
    EXPECT_EQ(ask(":MASK:MASK3:NR_Pt?"), "3");
}

TEST_F(MaskCmds, TooFewOrTooManyNumbersLeaveTheSegmentAsItWas)
{
    // A known segment of three points, so that a refused set which wrote even part of its numbers
    // would show against the kept block.
    h.send(0, ":MASK:USER:SEG1:POINTS 1,2,3,4,5,6");
    const std::string kept = storedBlock(maskUser_boundaryPoints, 0);
    // A segment needs three whole points, so five numbers are still too few: two points and an odd
    // one. The hundred and first number is turned down with another code, 100, as one argument too
    // many.
    struct Case {
        std::string numbers;
        int32_t code;
    } cases[] = {
        {"9,9,9,9", 2620},
        {"9,9,9,9,9", 2620},
        {"9", 2620},
        {numberList(101, 1), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.numbers.substr(0, 20));
        h.send(0, ":MASK:USER:SEG1:POINTS " + c.numbers);
        const std::vector<cmdtest::Event> events = h.events(0);
        ASSERT_FALSE(events.empty());
        // Just the first event is compared, so the message may report more after it.
        EXPECT_EQ(events.front().code, c.code);
        EXPECT_EQ(storedBlock(maskUser_boundaryPoints, 0), kept);
        EXPECT_EQ(ask(":MASK:USER:SEG1:NR_Pt?"), "3");
    }
    // The rows above compare codes; this one more refusal is for the text that goes with the code.
    h.send(0, ":MASK:USER:SEG1:POINTS 1,2");
    ask("*ESR?");
    const std::string text = ask(":EVMsg?");
    EXPECT_NE(text.find("Mask error, too few points received"), std::string::npos) << text;
}

// Blocks a peer, the constraint or a file may leave: short ones, empty ones, and
// ones whose count claims more points than they hold, are read as no segment.
TEST_F(MaskCmds, ASegmentWithoutThreePointsItHoldsAnswersOnePointAtZero)
{
    // Two kinds of block count as no segment: those with fewer than three points, even when they
    // are all there (2 points in 20 bytes), and those whose count goes past the bytes or past
    // fifty. Four points would need 36 bytes and get 28. A count of all ones would pass a signed
    // comparison as -1, or overflow once multiplied by the point size.
    struct Case {
        const char* what;
        uint32_t n;
        size_t length;
    } cases[] = {
        {"never written", 0, 0},
        {"count only", 0, 4},
        {"two points", 2, 20},
        {"count past a short block", 50, 12},
        {"count past its bytes by one", 4, 4 + 8 * 3},
        {"count above fifty in a full block", 51, 404},
        {"count of all ones", 0xFFFFFFFFu, 404},
    };
    // Each case has an element of its own, from SEG4 on, so none can read what the one before it
    // stored. The first case stores nothing and must find its element untouched.
    int element = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.length > 0)
            storeBlock(maskPre_boundaryPoints, element, segmentBlock(c.n, {1, 2, 3, 4, 5, 6, 7, 8}, c.length));
        const std::string segment = ":MASK:SEG" + std::to_string(element + 1);
        // The points query gives one point at zero so that the answer is never empty, while the
        // count query says 0. A controller tells the two apart by the count.
        EXPECT_EQ(numbersOf(ask(segment + ":POINTS?")), (std::vector<double>{0, 0}));
        EXPECT_EQ(ask(segment + ":NR_Pt?"), "0");
        EXPECT_TRUE(h.events(0).empty());
        ++element;
    }
    // A short block whose count fits is read.
    storeBlock(maskPre_boundaryPoints, 12, segmentBlock(3, {1, 2, 3, 4, 5, 6}, 28));
    // 28 bytes are exactly 4 + 8 * 3. The full 404 bytes are not required for a block to be read,
    // only enough for its count.
    EXPECT_EQ(numbersOf(ask(":MASK:SEG13:POINTS?")), (std::vector<double>{1, 2, 3, 4, 5, 6}));
}

TEST_F(MaskCmds, SegmentPointsOfABlockFollowTheCountOnlyAsFarAsTheBytesGo)
{
    struct Case {
        uint32_t n;
        size_t length;
        // What maskSegmentPointsOf returns, with 0 for a block it does not accept. One byte less
        // than needed is enough for that: 28 bytes hold 3 points and 27 none. 51 points would fit
        // their 412 bytes but exceed the limit of fifty. Two points in a full block give 2, so the
        // minimum of three is not applied by this function but by the queries.
        int32_t points;
    } cases[] = {
        {3, 28, 3}, {3, 27, 0}, {50, 404, 50}, {50, 403, 0}, {51, 412, 0}, {0, 4, 0}, {1, 3, 0}, {2, 404, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.length));
        const std::vector<uint8_t> block = segmentBlock(c.n, {1.5f, -2.0f, 3.0f, 4.0f, 5.0f, 6.0f}, c.length);
        // Exactly the block's bytes, so a read past them shows under the sanitizer.
        auto* copy = static_cast<uint8_t*>(std::malloc(block.size() + 1));
        std::memcpy(copy, block.data(), block.size());
        // Room for fifty points of two numbers, the most the function may write. A count taken
        // beyond that would run off the end of this array.
        float points[100] = {};
        EXPECT_EQ(maskSegmentPointsOf(copy, static_cast<int32_t>(block.size()), points), c.points);
        if (c.points >= 1) {
            EXPECT_FLOAT_EQ(points[0], 1.5f);
            EXPECT_FLOAT_EQ(points[1], -2.0f);
        }
        std::free(copy);
    }
}

TEST_F(MaskCmds, DeleteSelectsTheSegmentInTheBatchThenDeletesAlone)
{
    struct Case {
        const char* command;
        // The segment is selected by its number in the header, counted from one, unlike the
        // element of the boundary blocks: SEG5 selects 5, while its points are in element 4.
        int64_t segment;
    } cases[] = {{":MASK:USER:SEG5 DELEte", 5}, {":MASK:MASK12 DELETE", 12}, {":MASK:USER:MASK1 DELE", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = h.transactions(0);
        EXPECT_EQ(h.send(0, c.command), "");
        EXPECT_TRUE(h.events(0).empty());
        // One transaction for the selection and one for the delete. The selection has to be in
        // force first, or the delete would act on the segment selected before.
        EXPECT_EQ(h.transactions(0) - before, 2);
        EXPECT_EQ(h.number(maskEdit_selectedSegment), c.segment);
    }
}

TEST_F(MaskCmds, SerialTriggerTakesNumbersOnOffAndLineCodes)
{
    // A number is a switch: 0 is EDGE and any other whole number is AMI, negative ones included.
    // 0.2 counts as 0, so the fraction is gone before the test. A line code named by its keyword
    // is stored as itself, in either case.
    struct Case {
        const char* argument;
        uint32_t code;
        const char* answer;
    } cases[] = {
        {"OFF", MASKcodeEDGE, "EDGE"}, {"0", MASKcodeEDGE, "EDGE"},   {"1", MASKcodeAMI, "AMI"},
        {"ON", MASKcodeAMI, "AMI"},    {"HDB3", MASKcodeHDB3, "HDB3"}, {"0.2", MASKcodeEDGE, "EDGE"},
        {"cmi", MASKcodeCMI, "CMI"},   {"-3", MASKcodeAMI, "AMI"},
    };
    // The preset and the user mask take the same arguments but store them in parameters of their
    // own, so the whole table is run for both.
    const struct {
        const char* header;
        uint32_t parameter;
    } headers[] = {{":MASK:MASKPRE:SERIALTRIG", maskPre_commTrigger},
                   {":MASK:USER:SERIALTRIG", maskRecallIds::maskUser_commTrigger}};
    for (const auto& hd : headers) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(hd.header) + " " + c.argument);
            h.send(0, std::string(hd.header) + " " + c.argument);
            EXPECT_TRUE(h.events(0).empty());
            EXPECT_EQ(static_cast<uint32_t>(h.number(hd.parameter)), c.code);
            EXPECT_EQ(ask(std::string(hd.header) + "?"), c.answer);
        }
    }
}

TEST_F(MaskCmds, StandardsAreSentAtOnceAndFsIsTheFirstFullSpeedMask)
{
    // FS is a second name for FST1 and is stored as the same value, so the query answers FST1.
    // E4_0 and STM1E_1 are here for the underscore and digit in their keywords.
    struct Case {
        const char* command;
        uint32_t parameter;
        uint32_t enumerator;
        const char* query;
        const char* answer;
    } cases[] = {
        {":MASK:STANdard FS", mask_selectionGPIB, MASKusbFST1, ":MASK:STANdard?", "FST1"},
        {":MASK:STANdard FST4", mask_selectionGPIB, MASKusbFST4, ":MASK:STANdard?", "FST4"},
        {":MASK:STANdard OC12", mask_selectionGPIB, MASKOC12, ":MASK:STANdard?", "OC12"},
        {":MASK:STANdard E4_0", mask_selectionGPIB, MASKE4Bin0, ":MASK:STANdard?", "E4_0"},
        {":MASK:STANdard STM1E_1", mask_selectionGPIB, MASKSTM1E1, ":MASK:STANdard?", "STM1E_1"},
        {":MASK:AUTOSet:STANdard FS", maskRecallIds::maskAutoset_selection, MASKusbFST1, ":MASK:AUTOSet:STANdard?",
         "FST1"},
        {":MASK:AUTOSet:STANdard FST2", maskRecallIds::maskAutoset_selection, MASKusbFST2,
         ":MASK:AUTOSet:STANdard?", "FST2"},
        {":MASK:AUTOSet:STANdard E4_0", maskRecallIds::maskAutoset_selection, MASKE4Bin0,
         ":MASK:AUTOSet:STANdard?", "E4_0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // A pending set travels first, the standard alone after it.
        const int before = h.transactions(0);
        // The autoset position is put in front so that there is something pending when the
        // standard arrives. Sent alone, the standard would give one transaction whether it flushes
        // or not.
        EXPECT_EQ(h.send(0, std::string(":MASK:AUTOSet:HPOS ON;") + c.command), "");
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_EQ(h.transactions(0) - before, 2);
        // A standard set through mask_selectionGPIB is looked for in mask_selection, so the check
        // also covers its passage from one to the other. The autoset standard is read where it was
        // written.
        if (c.parameter == mask_selectionGPIB)
            EXPECT_EQ(static_cast<uint32_t>(h.number(mask_selection)), c.enumerator);
        else
            EXPECT_EQ(static_cast<uint32_t>(h.number(c.parameter)), c.enumerator);
        EXPECT_EQ(ask(c.query), c.answer);
    }
}

TEST_F(MaskCmds, TheStandardKeywordRowsNameTheirEnumerators)
{
    std::stringstream rows(kStandardRows);
    std::string row;
    int count = 0;
    for (uint32_t parameter : {mask_selectionGPIB, mask_selection, maskRecallIds::maskAutoset_selection}) {
        // The last read ran into the end and left the stream failed, and a seek on a failed stream
        // does nothing. Without the clear the second and third parameter would see no rows.
        rows.clear();
        rows.seekg(0);
        count = 0;
        while (rows >> row) {
            const size_t eq = row.find('=');
            const std::string keyword = row.substr(0, eq);
            SCOPED_TRACE(keyword);
            const int32_t value = gpibGetEnumVal(parameter, keyword.c_str());
            ASSERT_NE(value, -1);
            const char* name = dbmsLoggerEnumName(static_cast<uint32_t>(value));
            // Checked before the comparison below, since making a string from a null pointer is
            // undefined.
            ASSERT_NE(name, nullptr);
            EXPECT_EQ(std::string(name), row.substr(eq + 1));
            ++count;
        }
        // The loop above finds keywords missing from the table. This count finds the opposite, a
        // row in the table that the list does not have, so a new standard must be added to both.
        int tableRows = 0;
        for (const GpibEnumEntry& e : gpibEnums)
            tableRows += e.paramId == parameter;
        EXPECT_EQ(tableRows, count);
    }
    // Keeps the list itself from shrinking: a keyword taken out of both the list and the table
    // would pass all the checks above.
    EXPECT_EQ(count, 139);
}

TEST_F(MaskCmds, InvertIsNegativePolarityByKeywordOrNumber)
{
    // Any number but 0 means negative polarity, so -2 inverts just as 1 does. The answer is 1 or 0
    // whichever form was sent.
    struct Case {
        const char* argument;
        uint32_t polarity;
        const char* answer;
    } cases[] = {
        {"ON", MASKpolarityNegative, "1"},  {"OFF", MASKpolarityPositive, "0"}, {"1", MASKpolarityNegative, "1"},
        {"0", MASKpolarityPositive, "0"},   {"-2", MASKpolarityNegative, "1"},  {"on", MASKpolarityNegative, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        h.send(0, std::string(":MASK:INVert ") + c.argument);
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_EQ(static_cast<uint32_t>(h.number(mask_invertMask)), c.polarity);
        EXPECT_EQ(ask(":MASK:INVert?"), c.answer);
    }
}

TEST_F(MaskCmds, AutofitAndFilterWriteOneSettingAndReadAnother)
{
    struct Case {
        const char* header;
        uint32_t written;
        uint32_t read;
    } cases[] = {
        {":MASK:AUTOFit", mask_maskAutoFitMode, maskAutoset_oneAutofit},
        {":MASK:FILTer", mask_filterOptionRequested, mask_filterOption},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // Off before the set and again after it, so that the query below finds the two settings
        // apart: the written one ON, the read one OFF. An answer of 0 then proves which of them it
        // reads.
        h.put(c.read, OFF);
        h.send(0, std::string(c.header) + " ON");
        EXPECT_EQ(static_cast<uint32_t>(h.number(c.written)), ON);
        h.put(c.read, OFF);
        EXPECT_EQ(ask(std::string(c.header) + "?"), "0");
        h.put(c.read, ON);
        EXPECT_EQ(ask(std::string(c.header) + "?"), "1");
    }
}

TEST_F(MaskCmds, LockWaitsTwelveTicksBeforeLockingAndAfterUnlocking)
{
    struct Case {
        const char* argument;
        uint32_t value;
    } cases[] = {{"ON", ON}, {"OFF", OFF}, {"1", ON}, {"0", OFF}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const ULONG start = tickGet();
        h.send(0, std::string(":MASK:LOCk ") + c.argument);
        // Measured around the whole command, so it shows that the wait took place but not on which
        // side of the write. The unsigned difference stays right if the tick count wraps between
        // the two readings.
        EXPECT_GE(tickGet() - start, 12u);
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_EQ(static_cast<uint32_t>(h.number(mask_lockToWfm)), c.value);
        EXPECT_EQ(ask(":MASK:LOCk?"), c.value == ON ? "1" : "0");
    }
}

TEST_F(MaskCmds, MaskFileNamesBecomePathsSentBeforeTheStart)
{
    // A bare name goes into the mask folder and an empty one becomes "untitled" there. A path with
    // a drive is kept as it is. A path that starts with either slash gets the drive, and just that
    // first slash is turned round: "/tmp/b" becomes "C:\tmp/b".
    struct Case {
        const char* command;
        const char* path;
    } cases[] = {
        {":SAVe:MASK \"OC12\"", "C:\\MvlScope\\Masks\\OC12"},
        {":SAVe:MASK \"D:\\m\\a.msk\"", "D:\\m\\a.msk"},
        {":SAVe:MASK \"\\tmp\\a\"", "C:\\tmp\\a"},
        {":SAVe:MASK \"/tmp/b\"", "C:\\tmp/b"},
        {":SAVe:MASK \"\"", "C:\\MvlScope\\Masks\\untitled"},
        {":RECAll:MASK \"OC12\"", "C:\\MvlScope\\Masks\\OC12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const int before = h.transactions(0);
        h.send(0, c.command);
        h.events(0);   // a file the mask subsystem cannot open is its own report
        // The path travels in the first transaction and the start in the second, so the save or
        // recall finds the new name and not the one before it.
        EXPECT_EQ(h.transactions(0) - before, 2);
        EXPECT_EQ(h.text(mask_fileName), c.path);
    }
}

TEST_F(MaskCmds, APathLongerThanTheBufferIsRefusedAndNothingIsWritten)
{
    // Gives the file name a known text before the first case, and the events of that save are
    // thrown away so that they are not taken for the cases' own.
    h.send(0, ":SAVe:MASK \"kept\"");
    h.events(0);
    // The folder takes 18 characters, which leaves 109 for the name to reach 127, the longest path
    // accepted. One more letter makes 128 and is refused. The limit is on the finished path, so a
    // name with its own drive may be longer: 3 + 124 passes and 3 + 125 does not.
    const std::string fits(127 - std::strlen("C:\\MvlScope\\Masks\\"), 'a');
    struct Case {
        std::string name;
        bool refused;
    } cases[] = {
        {fits, false},
        {fits + "b", true},
        {std::string(200, 'x'), true},
        {"C:\\" + std::string(124, 'y'), false},
        {"C:\\" + std::string(125, 'y'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        const std::string before = h.text(mask_fileName);
        const int transactions = h.transactions(0);
        for (const char* header : {":SAVe:MASK \"", ":RECAll:MASK \""}) {
            h.send(0, header + c.name + "\"");
            const std::vector<int32_t> codes = h.eventCodes(0);
            if (c.refused) {
                // The refusal has to be the only event and leave the transaction count alone: the
                // length is checked before anything is sent, for the recall as for the save.
                EXPECT_EQ(codes, std::vector<int32_t>{257});
                EXPECT_EQ(h.transactions(0), transactions);
                EXPECT_EQ(h.text(mask_fileName), before);
            } else {
                // The events are not compared for accepted names, since the file need not be one
                // that can be opened. The full length shows that the path was stored without being
                // cut.
                EXPECT_EQ(h.text(mask_fileName).size(), 127u);
            }
        }
    }
}

TEST_F(MaskCmds, SignalTypeAndNoiseGoToTheirMeasurementsElement)
{
    // MEASn uses element n and IMMed element 0. A header without either writes every element,
    // which the rows check at 5, 6 and 7, and its query reads element 0. SOUrce without a number
    // is SOUrce1; the second source has a parameter of its own.
    struct Case {
        const char* command;
        uint32_t parameter;
        int element;
        uint32_t value;
        const char* query;
        uint32_t readParameter;
        int readElement;
    } cases[] = {
        {":MEASUrement:MEAS3:SOUrce2:SIGType EYE", zizIR_signalTypeSource2, 3, ZIZirEye,
         ":MEASUrement:MEAS3:SOUrce2:SIGType?", zizIR_signalTypeSource2, 3},
        {":MEASUrement:MEAS8:SOUrce:SIGType EYE", zizIR_signalType, 8, ZIZirEye, ":MEASUrement:MEAS8:SOUrce1:SIGType?",
         zizIR_signalType, 8},
        {":MEASUrement:IMMed:SOUrce:SIGType PULse", zizIR_signalType, 0, ZIZirPulse,
         ":MEASUrement:IMMed:SOUrce1:SIGType?", zizIR_signalType, 0},
        {":MEASUrement:IMMed:SOUrce2:SIGType EYE", zizIR_signalTypeSource2, 0, ZIZirEye,
         ":MEASUrement:IMMed:SOUrce2:SIGType?", zizIR_signalTypeSource2, 0},
        // The all-measurements set reaches every measurement's element.
        {":MEASUrement:SOUrce2:SIGType EYE", zizIR_signalTypeSource2, 5, ZIZirEye, ":MEASUrement:SOUrce2:SIGType?",
         zizIR_signalTypeSource2, 0},
        {":MEASUrement:SOUrce:SIGType EYE", zizIR_signalType, 6, ZIZirEye, ":MEASUrement:SOUrce:SIGType?",
         zizIR_signalType, 0},
        {":MEASUrement:MEAS5:NOISe LOW", measMgr_noiseLocation, 5, MEASnoiseLow, ":MEASUrement:MEAS5:NOISe?",
         measMgr_noiseLocation, 5},
        {":MEASUrement:IMMed:NOISe LOW", measMgr_noiseLocation, 0, MEASnoiseLow, ":MEASUrement:IMMed:NOISe?",
         measMgr_noiseLocation, 0},
        {":MEASUrement:NOISe HIGH", measMgr_noiseLocation, 7, MEASnoiseHigh, ":MEASUrement:NOISe?",
         measMgr_noiseLocation, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // The other value first, so the command's write shows.
        const uint32_t other = c.value == ZIZirEye        ? ZIZirPulse
                               : c.value == ZIZirPulse    ? ZIZirEye
                               : c.value == MEASnoiseLow ? MEASnoiseHigh
                                                          : MEASnoiseLow;
        h.put(c.parameter, other, c.element);
        // Makes sure the opposite value really got in. If it had not, the element might already
        // hold the expected one and the command would prove nothing.
        ASSERT_EQ(static_cast<uint32_t>(h.number(c.parameter, c.element)), other);
        h.send(0, c.command);
        EXPECT_TRUE(h.events(0).empty());
        EXPECT_EQ(static_cast<uint32_t>(h.number(c.parameter, c.element)), c.value);
        // The query reads its own element: flip it and see the answer follow.
        for (uint32_t shown : {ZIZirPulse, ZIZirEye}) {
            // The loop runs over the two signal types, and for a noise row they are exchanged for
            // low and high. This changes the loop's copy alone, so the next round starts from its
            // own value.
            if (c.readParameter == measMgr_noiseLocation)
                shown = shown == ZIZirPulse ? MEASnoiseLow : MEASnoiseHigh;
            // Put straight into the element the query should read, without a command, so an answer
            // taken from the last set or from another element would not follow.
            h.put(c.readParameter, shown, c.readElement);
            const char* word = shown == ZIZirPulse ? "PULSE"
                               : shown == ZIZirEye ? "EYE"
                               : shown == MEASnoiseLow ? "LOW"
                                                       : "HIGH";
            EXPECT_EQ(ask(c.query), word);
        }
    }
}

TEST_F(MaskCmds, CountersReadTheirSegmentAndTheStatusAnswersItsKeywords)
{
    for (int segment : {1, 5, 16}) {
        // Counters are stored from zero and named from one, so SEG16 is element 15. The value
        // contains the segment's number, which makes an answer from a neighbour differ.
        h.put(maskCount_hitsPerSegmentOnTheSource, 1000 + segment, segment - 1);
        EXPECT_EQ(ask(":MASK:COUNt:SEG" + std::to_string(segment) + ":HITS?"), std::to_string(1000 + segment));
    }
    // More than 32 bits can hold, so a counter narrowed anywhere on its way to the answer would
    // come out as another number.
    h.put(maskCount_hitsPerSegmentOnTheSource, 5000000000LL, 4);
    EXPECT_EQ(ask(":MASK:COUNt:SEG5:HITS?"), "5000000000");
    // Of these keywords only DELAY has a shorter form, DEL. The others answer the same with
    // VERBOSE on or off, and the table pins that as well.
    struct Case {
        uint32_t status;
        const char* longForm;
        const char* shortForm;
    } cases[] = {
        {OFF, "OFF", "OFF"},          {MASKdelay, "DELAY", "DEL"},     {MASKpassing, "PASSING", "PASSING"},
        {MASKfailing, "FAILING", "FAILING"}, {MASKpass, "PASSED", "PASSED"}, {MASKfail, "FAILED", "FAILED"},
        {MASKviolation, "VIOLATION", "VIOLATION"}, {START, "START", "START"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longForm);
        h.put(maskCount_testStatus, c.status);
        // VERBOSE goes in the same message as the query and has to take effect before the query is
        // answered.
        EXPECT_EQ(ask(":VERBOSE ON;:MASK:TESt:STATUS?"), c.longForm);
        EXPECT_EQ(ask(":VERBOSE OFF;:MASK:TESt:STATUS?"), c.shortForm);
    }
}

TEST_F(MaskCmds, UserBitRateAnswersAnInteger)
{
    h.send(0, ":MASK:USER:BITRate 155.52E6");
    EXPECT_TRUE(h.events(0).empty());
    // The rate is stored as a real number, and it is the answer alone that is written as an
    // integer, without a decimal point or exponent.
    EXPECT_DOUBLE_EQ(h.real(maskRecallIds::maskUser_commBitRate), 155.52e6);
    EXPECT_EQ(ask(":MASK:USER:BITRate?"), "155520000");
}

}  // namespace
