/*
 * Splits a command file into single commands, turns each into a typed parameter value and passes
 * it to a sink. gpibRunCommandFile does the parsing and knows nothing of transactions; sendOne is
 * the sink that makes each value one transaction. gpibFilePseudoParser copies a request into a
 * message queue, and the task behind it works through the requests one at a time. The client
 * queue, its message and the semaphore are shared by sendOne and runRequest, which both run in
 * that task and wait for one transaction before they start the next.
 */
#include "hostlink/gpib_file_parser.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hostlink/gpib/gpib_enums.h"
#include "msgQLib.h"
#include "paramdb/dbms_records.h"
#include "paramdb/tmgr.h"
#include "paramdb/tmgr_input_queue.h"
#include "paramdb/tmgr_request_message.h"
#include "platform/sys_assert.h"
#include "semLib.h"
#include "shellSym.h"
#include "taskLib.h"
#include "vxfs.h"

namespace {

constexpr uint32_t maskUser_boundaryPoints = 0x018EC0ECu;

// Header keywords: the short form is the upper-case part; "#" stands for a
// segment number 1-16 after SEG or MASK.
struct Command {
    // Unused places at the end are null; findCommand counts up to the first null, or to four.
    const char* keywords[4];
    // Also selects the value's format: bits 2 to 6 hold the type number that runCommand switches
    // on.
    uint32_t paramId;
};
const Command kCommands[] = {
    {{"MASK", "USER", "AMPlitude"}, 0x018840DCu},
    {{"MASK", "USER", "BITRate"}, 0x01CF0060u},
    {{"MASK", "USER", "HSCAle"}, 0x0188C0E0u},
    {{"MASK", "USER", "HTRIGPOS"}, 0x018F015Cu},
    {{"MASK", "USER", "LABel"}, 0x01E28068u},
    {{"MASK", "USER", "PATTERNBITS"}, 0x018B40D0u},
    {{"MASK", "USER", "PRESAMPBITS"}, 0x018B00D0u},
    {{"MASK", "USER", "RECOrdlength"}, 0x018900D4u},
    {{"MASK", "USER", "SERIALTRIG"}, 0x018AC1F0u},
    {{"MASK", "USER", "TRIGTOSAMP"}, 0x018880E0u},
    {{"MASK", "USER", "VOFFSet"}, 0x018980DCu},
    {{"MASK", "USER", "VPOS"}, 0x0189C0DCu},
    {{"MASK", "USER", "VSCAle"}, 0x018A00DCu},
    {{"MASK", "USER", "WIDth"}, 0x018A80E0u},
    {{"MASK", "USER", "#", "POINTS"}, maskUser_boundaryPoints},
    {{"MASK", "AUTOSet", "STANdard"}, 0x01914270u},
};

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Accepts the full keyword or its exact short form, in any case: AMPlitude matches "amp" and
// "amplitude" but not "ampl". For "#" it also stores the number in segment, which is left alone
// when the word does not match.
bool keywordMatches(const char* pattern, const std::string& word, int32_t* segment)
{
    const std::string w = upper(word);
    if (std::strcmp(pattern, "#") == 0) {
        for (const char* stem : {"SEG", "MASK"}) {
            const size_t n = std::strlen(stem);
            // One or two characters may follow the stem, so value stays below 100: "SEG3" gives 3,
            // "MASK12" gives 12, and "SEG17" fails the range check below.
            if (w.size() > n && w.size() <= n + 2 && w.compare(0, n, stem) == 0) {
                int32_t value = 0;
                for (size_t i = n; i < w.size(); ++i) {
                    if (!std::isdigit(static_cast<unsigned char>(w[i])))
                        return false;
                    value = value * 10 + (w[i] - '0');
                }
                if (value < 1 || value > 16)
                    return false;
                *segment = value;
                return true;
            }
        }
        return false;
    }
    std::string shortForm;
    for (const char* p = pattern; *p && std::isupper(static_cast<unsigned char>(*p)); ++p)
        shortForm += *p;
    return w == upper(pattern) || w == shortForm;
}

const Command* findCommand(const std::string& header, int32_t* segment)
{
    // A header has to start at the root with a colon; the split below therefore begins at index 1.
    if (header.empty() || header[0] != ':')
        return nullptr;
    std::vector<std::string> words;
    size_t start = 1;
    // The <= keeps an empty last word after a trailing colon, so ":MASK:USER:" yields three words
    // and its empty third one matches no keyword.
    while (start <= header.size()) {
        const size_t end = header.find(':', start);
        words.push_back(header.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    for (const Command& c : kCommands) {
        size_t n = 0;
        while (n < 4 && c.keywords[n] != nullptr)
            ++n;
        // The word count must agree exactly. ":MASK:USER:SEG3:POINTS" gives four words and is
        // compared with the one four-word row.
        if (words.size() != n)
            continue;
        bool all = true;
        for (size_t i = 0; i < n && all; ++i)
            all = keywordMatches(c.keywords[i], words[i], segment);
        if (all)
            return &c;
    }
    return nullptr;
}

bool parseNumber(const std::string& text, double* value)
{
    if (text.empty())
        return false;
    // strtod reports a range error such as 1e400 through errno and does not clear it on success,
    // so an older error would otherwise refuse a good number.
    errno = 0;
    char* end = nullptr;
    *value = std::strtod(text.c_str(), &end);
    while (end != nullptr && *end != '\0' && std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    // Text left over after the number refuses it: "12 " passes, "12V" does not.
    return errno == 0 && end != nullptr && *end == '\0';
}

// A quoted string; a doubled quote stands for one quote character.
bool parseQuoted(const std::string& text, std::string* out)
{
    if (text.size() < 2 || text.front() != '"' || text.back() != '"')
        return false;
    out->clear();
    for (size_t i = 1; i + 1 < text.size(); ++i) {
        if (text[i] == '"') {
            // The partner of an inner quote must lie before the closing quote. "a""b" gives a"b,
            // while "a"" is refused because the second inner quote is already the closing one.
            if (i + 2 >= text.size() || text[i + 1] != '"')
                return false;
            ++i;
        }
        *out += text[i];
    }
    return true;
}

// Writes the high byte first whatever the processor's byte order: 3 becomes 00 00 00 03.
void putWord(uint8_t* p, uint32_t w)
{
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
}

// Runs one command; false for a parse error.
bool runCommand(const std::string& command, GpibFileSink sink, void* context)
{
    size_t split = 0;
    while (split < command.size() && !std::isspace(static_cast<unsigned char>(command[split])))
        ++split;
    const std::string header = command.substr(0, split);
    size_t argStart = split;
    while (argStart < command.size() && std::isspace(static_cast<unsigned char>(command[argStart])))
        ++argStart;
    const std::string arg = command.substr(argStart);
    // Stays 0 for commands without a segment; the sink then gets element -1, except for type 27,
    // which takes its element from here.
    int32_t segment = 0;
    const Command* c = findCommand(header, &segment);
    if (c == nullptr)
        return false;
    // For 0x018840DC the shift gives 0x621037, whose low five bits are 23, so the amplitude is
    // sent as a float.
    const uint32_t type = (c->paramId >> 2) & 31;
    double number = 0.0;
    switch (type) {
    case 20: {
        // The range is tested before the cast, because a finite double outside the target range
        // has no defined conversion. Fractions are cut off: 12.9 is sent as 12.
        if (!parseNumber(arg, &number) || number < -32768.0 || number > 32767.0)
            return false;
        const auto v = static_cast<int16_t>(number);
        return sink(context, c->paramId, -1, &v, sizeof v) == 0;
    }
    case 21: {
        if (!parseNumber(arg, &number) || number < -2147483648.0 || number > 2147483647.0)
            return false;
        const auto v = static_cast<int32_t>(number);
        return sink(context, c->paramId, -1, &v, sizeof v) == 0;
    }
    case 23: {
        if (!parseNumber(arg, &number))
            return false;
        const auto v = static_cast<float>(number);
        return sink(context, c->paramId, -1, &v, sizeof v) == 0;
    }
    case 24:
        return parseNumber(arg, &number) && sink(context, c->paramId, -1, &number, sizeof number) == 0;
    case 26: {
        std::string text;
        if (!parseQuoted(arg, &text))
            return false;
        dbmsNString s = {};
        s.fillWith(text.c_str());
        return sink(context, c->paramId, -1, &s, sizeof s) == 0;
    }
    case 28: {
        // -1 means that the text is no enumerator of this parameter, and the command is refused.
        const int32_t found = gpibGetEnumVal(c->paramId, arg.c_str());
        const uint32_t v = static_cast<uint32_t>(found);
        return found != -1 && sink(context, c->paramId, -1, &v, sizeof v) == 0;
    }
    case 27: {
        // x1,y1,...: at most 50 vertices, at least 3; an odd last number is dropped.
        std::vector<float> values;
        size_t p = 0;
        while (p <= arg.size()) {
            const size_t comma = arg.find(',', p);
            const std::string item = arg.substr(p, comma == std::string::npos ? std::string::npos : comma - p);
            // The 101st number is refused, which keeps the data within the 50 vertices that bytes
            // can hold. An empty item, as after a trailing comma, fails in parseNumber.
            if (!parseNumber(item, &number) || values.size() >= 100)
                return false;
            values.push_back(static_cast<float>(number));
            if (comma == std::string::npos)
                break;
            p = comma + 1;
        }
        // Integer division drops an odd number: 7 values make 3 vertices.
        const auto count = static_cast<uint32_t>(values.size() / 2);
        if (count < 3)
            return false;
        // Layout: a vertex count, then x and y of each vertex as 32-bit words. Three vertices take
        // 4 + 8 * 3 = 28 bytes.
        uint8_t bytes[4 + 8 * 50];
        putWord(bytes, count);
        for (uint32_t i = 0; i < 2 * count; ++i) {
            uint32_t w;
            // Copies the float's bits, not its numeric value; putWord then fixes their byte order.
            std::memcpy(&w, &values[i], 4);
            putWord(bytes + 4 + 4 * i, w);
        }
        // Segments count from 1 in the file and elements from 0, so SEG1 is element 0 and SEG16
        // element 15.
        return sink(context, c->paramId, segment - 1, bytes, 4 + 8 * count) == 0;
    }
    }
    return false;
}

std::string trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

}  // namespace

// Commands ahead of a failing one have already gone to the sink and are not taken back.
int16_t gpibRunCommandFile(const char* fileName, GpibFileSink sink, void* context, char* stopText)
{
    if (stopText != nullptr)
        stopText[0] = '\0';
    FILE* file = vxfsOnDisk(fileName) ? vxfsFopen(fileName, "rb") : nullptr;
    if (file == nullptr)
        return GPIB_FILE_NOT_FOUND;
    std::string text;
    char buffer[1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, n);
    std::fclose(file);

    std::string command;
    bool quoted = false;
    // Runs one step past the end with a made-up semicolon, so a last command without its own
    // semicolon is still run, even inside an open quote.
    for (size_t i = 0; i <= text.size(); ++i) {
        const char c = i < text.size() ? text[i] : ';';
        if (c == '"')
            quoted = !quoted;   // a doubled quote toggles twice
        // A semicolon within quotes belongs to the text, so a label may contain one. Line ends do
        // not separate commands.
        if ((c == ';' && !quoted) || i == text.size()) {
            const std::string one = trimmed(command);
            command.clear();
            if (one.empty())
                continue;
            if (!runCommand(one, sink, context)) {
                if (stopText != nullptr)
                    std::snprintf(stopText, 128, "%s", one.c_str());
                return GPIB_FILE_PARSE_ERROR;
            }
            continue;
        }
        command += c;
    }
    return GPIB_FILE_OK;
}

// The task and its client queue.
namespace {

constexpr uint32_t kCommandFileClientId = 0x1C000;
constexpr int kMaxRequests = 8;

// Travels through the message queue as raw bytes, so it must remain plain data with the name
// stored inside. 128 bytes hold the longest path of 126 characters and its terminator.
struct FileRequest {
    char fileName[128];
    uint32_t completionParam;
    uint32_t completionValue;
    uint32_t statusParam;
};

MSG_Q_ID requests = nullptr;
TmgrInputQueue* queue = nullptr;
TmgrRequestMessage* message = nullptr;
// Empty between transactions: the completion callback gives it and the waiting sender takes it.
SEM_ID transactionDone = nullptr;

void transactionComplete(void*) { semGive(transactionDone); }

// One set as one transaction; waits until "tmgr" has run it.
int32_t sendOne(void*, uint32_t paramId, int32_t elem, const void* data, uint32_t size)
{
    // This copy and the block below live until the wait has returned, so the pointers in the
    // message hold for the whole transaction.
    std::vector<uint8_t> value(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    dbmsBlock block = {0, nullptr};
    void* payload = value.data();
    uint32_t payloadSize = size;
    // Type 27 is passed as a length and a pointer; the other types pass the value itself. Three
    // vertices give a block of length 28.
    if (((paramId >> 2) & 31) == 27) {
        block = {static_cast<int32_t>(size), value.data()};
        payload = &block;
        payloadSize = sizeof block;
    }
    tmgrQueueLockQueue(queue, lockWait);
    // The same message object serves all transactions, so the entries of the previous one must go
    // first.
    tmgrReqMessClearList(message, false);
    tmgrReqMessAddRequest(message, paramId, elem, payloadSize, payload);
    tmgrReqMessSetRequestType(message, static_cast<TmgrRequestTypes>(0));
    tmgrQueueSendTransRequest(queue);
    semTake(transactionDone, WAIT_FOREVER);
    return 0;
}

// Runs for any status, a missing file included, so the requester still gets its completion value.
void runRequest(const FileRequest& r)
{
    const int16_t status = gpibRunCommandFile(r.fileName, sendOne, nullptr, nullptr);
    tmgrQueueLockQueue(queue, lockWait);
    tmgrReqMessClearList(message, false);
    uint32_t value = r.completionValue;
    int16_t statusValue = status;
    tmgrReqMessAddRequest(message, r.statusParam, -1, sizeof statusValue, &statusValue);
    tmgrReqMessAddRequest(message, r.completionParam, -1, sizeof value, &value);
    tmgrReqMessSetRequestType(message, static_cast<TmgrRequestTypes>(0));
    tmgrQueueSendTransRequest(queue);
    semTake(transactionDone, WAIT_FOREVER);
}

void commandFileTask()
{
    FileRequest r;
    while (msgQReceive(requests, reinterpret_cast<char*>(&r), sizeof r, WAIT_FOREVER) == sizeof r)
        runRequest(r);
}

// Creates the semaphore before the client queue whose callback gives it, and the request queue
// before the task that reads it. Once requests is set, later calls skip the setup.
bool started()
{
    if (requests != nullptr)
        return true;
    if (TmgrPtr == nullptr)
        return false;
    transactionDone = semBCreate(SEM_Q_FIFO, SEM_EMPTY);
    if (transactionDone == nullptr ||
        TmgrPtr->createInputQueue(kCommandFileClientId, 25, transactionComplete, nullptr, &queue, &message, 1) != 0)
        return false;
    requests = msgQCreate(kMaxRequests, sizeof(FileRequest), 0);
    if (requests == nullptr)
        return false;
    // VX_FP_TASK makes the kernel save the floating-point registers, which the task uses for
    // parsing numbers.
    return taskSpawn("tCmdFile", 120, VX_FP_TASK, 64 * 1024, commandFileTask) != ERROR;
}

}  // namespace

int32_t (*gpibFileQueueHook)(const char*, uint32_t, uint32_t, uint32_t) = nullptr;

int32_t gpibFilePseudoParser(const char* fileName, uint32_t completionParam, uint32_t completionValue,
                             uint32_t statusParam)
{
    // A path that does not fit is refused: cut short it would name another file.
    if (fileName == nullptr || std::strlen(fileName) > kGpibFilePathMax)
        return -1;
    // Stands after the path check, so a hook sees the same refusals, and before started, so no
    // transaction manager is needed.
    if (gpibFileQueueHook != nullptr)
        return gpibFileQueueHook(fileName, completionParam, completionValue, statusParam);
    if (!started())
        return -1;
    FileRequest r = {};
    std::snprintf(r.fileName, sizeof r.fileName, "%s", fileName);
    r.completionParam = completionParam;
    r.completionValue = completionValue;
    r.statusParam = statusParam;
    // With eight requests waiting, NO_WAIT makes this fail at once, and the caller gets -1 instead
    // of being blocked.
    return msgQSend(requests, reinterpret_cast<const char*>(&r), sizeof r, NO_WAIT, 0) == OK ? 0 : -1;
}
