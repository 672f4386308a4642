/*
 * Reads and writes block data in two forms: "#", a digit count, a length and that many bytes, or
 * "#0" and bytes up to the end of the message. BlockDTO::parse reads the header and hands the data
 * to reader methods, which BlockWfmInDTO replaces to take a large block in chunks. Its first chunk
 * is read during parse; while the state is BlockWfmReadSrun, readNextBlockChunk fetches the next
 * one over the previous one, or flushData drops the rest. BlockWfmDTO works the other way,
 * converting records through one chunk buffer as it writes them.
 */
#include "remote/parser/arguments/block_dto.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

// Bytes dropped per read when a block is thrown away.
constexpr int32_t kDiscardRun = 256;

bool isDigit(const DriverMsgSrun& msg)
{
    return msg.getType() == CharMsgSrun && msg.getChar() >= '0' && msg.getChar() <= '9';
}

// The message after a short run: a terminator is "Premature termination", any
// other message an event taken out of the input.
void shortRun(DriverSrun* driver, ParseStatusSrun& status)
{
    const DriverMsgSrun next = driver->peek();
    if (next.isPMT() == TrueSrun) {
        status.setError(161, "Premature termination", nullptr);
        return;
    }
    // The terminator above is only peeked at and stays in the input, while an event is taken out
    // because the status now carries it.
    driver->consumeMsg();
    status.setEvent(next);
}

}  // namespace

// ---- BlockDTO

BlockDTO::BlockDTO(char* data, int32_t length, BoolSrun copy, BoolSrun ownerFlag) : bufferSize(length)
{
    SYS_ASSERT(length >= 0 && "block of negative length");
    if (copy == FalseSrun && data != nullptr) {
        buffer_ = data;
        owner = ownerFlag;
        dataLength_ = length;
    } else {
        // A new buffer is zeroed and one byte longer than bufferSize tells. Without data the block
        // still counts as length zero bytes until parse or setValue changes that.
        buffer_ = new char[static_cast<size_t>(length) + 1]();
        owner = TrueSrun;
        dataLength_ = length;
        if (data != nullptr)
            setValue(data, length, TrueSrun, TrueSrun);
    }
}

BlockDTO::~BlockDTO()
{
    SYS_ASSERT(buffer_ != nullptr && "block without a buffer");
    releaseBuffer();
}

void BlockDTO::releaseBuffer()
{
    if (owner == TrueSrun)
        delete[] buffer_;
    buffer_ = nullptr;
}

void BlockDTO::setValue(char* data, int32_t length, BoolSrun copy, BoolSrun ownerFlag)
{
    SYS_ASSERT(data != nullptr && length >= 0 && "block value missing");
    if (copy == TrueSrun) {
        SYS_ASSERT(length <= bufferSize && "block value larger than its buffer");
        // memmove allows data to point into this same buffer.
        std::memmove(buffer_, data, static_cast<size_t>(length));
    } else {
        // Passing the current buffer again must not delete it, since it is kept as the new one.
        if (data != buffer_)
            releaseBuffer();
        buffer_ = data;
        bufferSize = length;
        owner = ownerFlag;
    }
    dataLength_ = length;
    selfCheck();
}

void BlockDTO::selfCheck() const
{
    SYS_ASSERT(classType() == blockDTO);
    SYS_ASSERT(buffer_ != nullptr && bufferSize >= 0 && dataLength_ >= 0 && dataLength_ <= bufferSize);
}

void BlockDTO::makeStatic()
{
    SYS_ASSERT(owner == FalseSrun && "a block that owns its buffer made static");
    DTO::makeStatic();
}

void BlockDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& text)
{
    code = 161;
    text = "Unexpected input following block data";
}

void BlockDTO::generateHelpString(HelpBufferSrun& help) { help << "<block>"; }

void BlockDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr && suffix == nullptr);
    status.setSuccess();
    dataLength_ = 0;
    driver->skipWhiteSpace();
    const DriverMsgSrun first = driver->peek();
    // An event ahead of the block is taken out and reported. A terminator is left in the input and
    // falls through to the "#" test, which fails on it.
    if (first.getType() != CharMsgSrun && first.isPMT() == FalseSrun) {
        driver->consumeMsg();
        status.setEvent(first);
        return;
    }
    // This is a failure and not an error: at most white space has been consumed, so another
    // alternative can still try the same input.
    if (!first.isChar('#')) {
        status.setFailure(104, "Unrecognized block data", nullptr);
        return;
    }
    driver->consumeMsg();
    const DriverMsgSrun next = driver->peek();
    if (next.isChar('0')) {
        driver->consumeMsg();
        blockFormat = IndefiniteBlockSrun;
        readIndefiniteBlock(driver, status);
        return;
    }
    if (isDigit(next)) {
        driver->consumeMsg();
        blockFormat = DefiniteBlockSrun;
        // The digit after "#" tells how many length digits follow: in #41024 the 4 announces four
        // digits, giving 1024. Nine digits are the most, so length stays at or below 999999999 and
        // fits the int32_t it is cast to below.
        int64_t length = 0;
        for (int digits = next.getChar() - '0'; digits > 0; --digits) {
            const DriverMsgSrun d = driver->peek();
            if (isDigit(d)) {
                length = length * 10 + (d.getChar() - '0');
                driver->consumeMsg();
            } else if (d.isPMT() == TrueSrun) {
                status.setError(161, "End of message encountered in block length field", nullptr);
                return;
            } else if (d.getType() == CharMsgSrun) {
                status.setError(161, "Illegal character encountered in block length field", nullptr);
                return;
            } else {
                driver->consumeMsg();
                status.setEvent(d);
                return;
            }
        }
        // #10 declares no bytes: no reader runs, the status is still the success set at the top
        // and dataLength_ is 0.
        if (length > 0)
            readDefiniteBlock(static_cast<int32_t>(length), driver, status);
        return;
    }
    if (next.getType() != CharMsgSrun && next.isPMT() == FalseSrun) {
        driver->consumeMsg();
        status.setEvent(next);
        return;
    }
    // Only the "#" has been consumed, since next was just peeked at. If the "#" cannot be put
    // back, no alternative could read the argument from its start, so the failure becomes an
    // error.
    if (next.getType() == EOIMsgSrun)
        status.setFailure(161, "End of message encountered after number sign", nullptr);
    else
        status.setFailure(161, "Illegal header", nullptr);
    // Another alternative may read the "#".
    if (driver->unGetMsg(first) == FalseSrun)
        status.changeFailureToError();
}

// One getBuf call may bring fewer bytes than asked for, so the loop goes on as long as the next
// message is a character. A result below length therefore means that something other than data
// comes next, and the callers build their end and error checks on that.
int32_t BlockDTO::readRun(DriverSrun* driver, char* into, int32_t length)
{
    int32_t total = 0;
    while (total < length) {
        total += driver->getBuf(into + total, length - total, ParserCharacterSetsSrun, CC_ANY_SRUN, TrueSrun,
                                FalseSrun);
        // Once the run is full, the message after it is not looked at.
        if (total < length && driver->peek().getType() != CharMsgSrun)
            break;
    }
    return total;
}

// Returns how many bytes were really dropped, which is less than count when the data ends early. A
// count of INT64_MAX thus means everything up to the next message that is no character.
int64_t BlockDTO::discard(DriverSrun* driver, int64_t count)
{
    char scratch[kDiscardRun];
    int64_t dropped = 0;
    while (dropped < count) {
        // A count of 600 is dropped as 256, 256 and 88 bytes.
        const auto want = static_cast<int32_t>(std::min<int64_t>(kDiscardRun, count - dropped));
        const int32_t got = readRun(driver, scratch, want);
        dropped += got;
        if (got < want)
            break;
    }
    return dropped;
}

void BlockDTO::readDefiniteBlock(int32_t length, DriverSrun* driver, ParseStatusSrun& status)
{
    // With a declared length of 1000 and a buffer of 400, 400 bytes are stored, the error is set
    // and the other 600 are dropped. If the input ends within the first 400, the short run is
    // reported instead of the size.
    const int32_t want = std::min(length, bufferSize);
    const int32_t got = readRun(driver, buffer_, want);
    dataLength_ = got;
    if (got < want) {
        shortRun(driver, status);
        return;
    }
    if (length > bufferSize) {
        status.setError(161, "Block too large", nullptr);
        // The rest is data, not commands.
        discard(driver, static_cast<int64_t>(length) - bufferSize);
        return;
    }
    status.setSuccess();
}

void BlockDTO::readIndefiniteBlock(DriverSrun* driver, ParseStatusSrun& status)
{
    // Without a length only the end of the message closes the block, so this terminator style is
    // refused before any data is read.
    if (driver->pmtStyle() == NLOrCRPMTSrun) {
        status.setError(161, "Cannot read indefinite length blocks from device", nullptr);
        return;
    }
    const int32_t got = readRun(driver, buffer_, bufferSize);
    dataLength_ = got;
    // A run that just fills the buffer counts as too large: with 100 bytes of room, at most 99 can
    // be accepted, the closing newline among them.
    if (got == bufferSize) {
        // No room left to tell the terminator from data.
        status.setError(160, "Block too large", nullptr);
        return;
    }
    const DriverMsgSrun next = driver->peek();
    if (next.isPMT() == FalseSrun) {
        driver->consumeMsg();
        status.setEvent(next);
        return;
    }
    // The newline that closes the block was read into the buffer with the data. The test on got
    // keeps the index valid and also refuses a block with no bytes at all.
    if (got > 0 && buffer_[got - 1] == '\n')
        status.setSuccess();
    else
        status.setError(161, "Illegal indefinite block terminator", nullptr);
}

void BlockDTO::writeDefiniteHeader(DriverSrun* driver, int64_t length)
{
    // The digit count is written as one digit, hence the limit of nine: 1024 gives n = 4 and
    // "#41024", and 0 gives "#10".
    SYS_ASSERT(length >= 0 && length <= 999999999 && "block length beyond nine digits");
    char digits[16];
    const int n = std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(length));
    driver->putChr('#');
    driver->putChr(static_cast<char>('0' + n));
    // digits is a local array, so the driver must get a copy.
    driver->putBufCopy(digits, n);
}

void BlockDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && "writing a block without a driver");
    status.setSuccess();
    if (blockFormat == IndefiniteBlockSrun) {
        driver->putChr('#');
        driver->putChr('0');
        if (dataLength_ > 0) {
            // The data goes out from the block's own buffer and not as a copy, so the object is
            // locked before the buffer is lent.
            lockForLentOutput(driver, status);
            if (!status.isSuccess())
                return;
            driver->putBuf(buffer_, dataLength_);
        } else {
            outputComplete();
        }
        // The reader has no length to go by and takes everything up to the terminator as data, so
        // nothing else may follow in this response.
        driver->arbDataNLRequired();
        status.setSuccess();
        return;
    }
    writeDefiniteHeader(driver, dataLength_);
    if (dataLength_ > 0) {
        lockForLentOutput(driver, status);
        if (!status.isSuccess())
            return;
        driver->putBuf(buffer_, dataLength_);
    } else {
        // An empty block lends no buffer, so there is no output to wait for.
        outputComplete();
    }
    status.setSuccess();
}

// The text is in the definite form whatever blockFormat says: 12 bytes give "#212" and then the
// data.
void BlockDTO::format(std::string& out) const
{
    const std::string count = std::to_string(dataLength_);
    out += '#';
    out += static_cast<char>('0' + count.size());
    out += count;
    out.append(buffer_, static_cast<size_t>(dataLength_));
}

// ---- BlockWfmDTO

BlockWfmDTO::BlockWfmDTO(char* source, int32_t outputBytesPerRecord, int32_t chunkSize, int32_t pointsPerRecord,
                         int32_t outputBytesPerPoint, int32_t sourceBytesPerSample, uint32_t encoding,
                         int32_t records, int32_t recordDistance, BlockWfmConvertSrun convert)
    : BlockDTO(source, outputBytesPerRecord, FalseSrun, FalseSrun),
      chunkSize(chunkSize),
      pointsPerRecord(pointsPerRecord),
      outputBytesPerPoint(outputBytesPerPoint),
      sourceBytesPerSample(sourceBytesPerSample),
      encoding(encoding),
      records(records),
      recordDistance(recordDistance),
      convert(convert)
{
    // The base class is given the source as a buffer it does not own, but with the output bytes
    // per record as its length. dataLength() is therefore an output size and says nothing about
    // the size of the source.
    SYS_ASSERT(source != nullptr && convert != nullptr && records >= 0);
}

void BlockWfmDTO::dtoFormatter(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(driver != nullptr && getFormat() == DefiniteBlockSrun);
    status.setSuccess();
    const int32_t perRecord = dataLength();
    // Records without bytes still need a valid answer, so "#10" is written, and no chunk buffer is
    // needed.
    if (perRecord == 0) {
        writeDefiniteHeader(driver, 0);
        outputComplete();
        return;
    }
    SYS_ASSERT(chunkSize > 0 && outputBytesPerPoint > 0);
    // Taken before anything is written: a header without its data would leave
    // the reader waiting for bytes that never come.
    char* chunk = static_cast<char*>(GpibMalloc(static_cast<size_t>(chunkSize)));
    if (chunk == nullptr) {
        status.setError(225, "Out of memory", nullptr);
        return;
    }
    // One header covers all records: 3 records of 500 bytes give "#41500". The product is formed
    // in 64 bits so that it cannot overflow before the header's range check.
    writeDefiniteHeader(driver, static_cast<int64_t>(perRecord) * records);
    lockForLentOutput(driver, status);
    if (!status.isSuccess()) {
        // The chunk buffer belongs to this method, so this early return has to free it too.
        GpibFree(chunk);
        return;
    }
    // Source bytes per output chunk; multiplied first, since one source byte
    // per sample at two output bytes per point is a ratio below one.
    const int64_t sourcePerChunk = static_cast<int64_t>(chunkSize) * sourceBytesPerSample / outputBytesPerPoint;
    const char* recordStart = buffer();
    for (int32_t r = 0; r < records; ++r) {
        const char* position = recordStart;
        for (int32_t left = perRecord; left > 0;) {
            const int32_t n = std::min(chunkSize, left);
            // The source is converted piece by piece into the same chunk buffer, so the memory
            // needed does not grow with the record. The second argument is the number of points in
            // this piece.
            convert(n, n / outputBytesPerPoint, outputBytesPerPoint, sourceBytesPerSample, encoding, position,
                    chunk);
            // The chunk is overwritten by the next piece and freed at the end, so the driver must
            // get a copy.
            driver->putBufCopy(chunk, n);
            left -= n;
            // With a chunkSize of 1000, one source byte per sample and two output bytes per point,
            // each full chunk moves on 500 source bytes. After a shorter last chunk the step is
            // too long, but position is not used again because left is then 0.
            position += sourcePerChunk;
        }
        // recordDistance counts source bytes from the start of one record to the start of the
        // next, so it does not depend on where position ended.
        recordStart += recordDistance;
    }
    GpibFree(chunk);
    status.setSuccess();
}

// ---- BlockWfmInDTO

BlockWfmInDTO::BlockWfmInDTO(int32_t size) : BlockDTO(nullptr, size, TrueSrun, TrueSrun), chunkSize(size) {}

void BlockWfmInDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    // An empty block is complete; the readers set their own state.
    state = BlockWfmCompleteSrun;
    pending = nullptr;
    totalBytes = 0;
    expected = 0;
    BlockDTO::parse(driver, status, suffix);
    // The readers set the failed state along with their own errors. A bad status with the state
    // still complete therefore means that the header was refused before a reader ran.
    if (!status.isSuccess() && state == BlockWfmCompleteSrun)
        state = BlockWfmFailedSrun;
}

void BlockWfmInDTO::moreDataWaiting(DriverSrun* driver)
{
    state = BlockWfmReadSrun;
    // The driver is kept because prematureParameterTermination is given none and may have to drop
    // the rest of the data.
    pending = driver;
    // The block may be read through a driver that sits on another one, so the transfer is started
    // on the primary.
    gpibStartAsynchXfer(dynamic_cast<GenericDriverSrun*>(driver->getPrimaryDriver()));
}

void BlockWfmInDTO::readDefiniteBlock(int32_t length, DriverSrun* driver, ParseStatusSrun& status)
{
    expected = length;
    totalBytes = 0;
    pending = nullptr;
    // A block longer than the buffer is no error here: with a chunkSize of 1000 and 2500 bytes
    // declared, 1000 are read now and 1000 and 500 by later calls of readNextBlockChunk.
    const auto want = static_cast<int32_t>(std::min<int64_t>(chunkSize, expected));
    const int32_t got = readRun(driver, buffer(), want);
    setDataLength(got);
    totalBytes = got;
    if (got < want) {
        state = BlockWfmFailedSrun;
        shortRun(driver, status);
        return;
    }
    // Success is reported even if data is still waiting, so callers must look at the state to know
    // whether the block is complete.
    status.setSuccess();
    if (totalBytes < expected)
        moreDataWaiting(driver);
    else
        state = BlockWfmCompleteSrun;
}

void BlockWfmInDTO::readIndefiniteBlock(DriverSrun* driver, ParseStatusSrun& status)
{
    totalBytes = 0;
    expected = 0;
    pending = nullptr;
    state = BlockWfmReadSrun;
    if (driver->pmtStyle() == NLOrCRPMTSrun) {
        state = BlockWfmFailedSrun;
        status.setError(161, "Cannot read indefinite length blocks from device", nullptr);
        return;
    }
    readIndefiniteChunk(driver, status);
}

void BlockWfmInDTO::readIndefiniteChunk(DriverSrun* driver, ParseStatusSrun& status)
{
    // The byte before a run that comes back empty is the last one of the chunk before.
    const char previous = dataLength() > 0 ? buffer()[dataLength() - 1] : '\0';
    // This read overwrites the chunk before it, which is why its last byte was saved first. With a
    // chunkSize of 4 and the data "abc" plus newline, the first run is full and the second returns
    // 0 bytes, so the saved newline decides that the block is complete.
    const int32_t got = readRun(driver, buffer(), chunkSize);
    setDataLength(got);
    totalBytes += got;
    // A full chunk does not show whether the data ends there, so another read is needed even if
    // nothing more comes.
    if (got == chunkSize) {
        status.setSuccess();
        moreDataWaiting(driver);
        return;
    }
    pending = nullptr;
    // Failed is set in advance for both the event and the bad ending; only a closing newline
    // changes it to complete.
    state = BlockWfmFailedSrun;
    const DriverMsgSrun next = driver->peek();
    if (next.isPMT() == FalseSrun) {
        driver->consumeMsg();
        status.setEvent(next);
        return;
    }
    const char last = got > 0 ? buffer()[got - 1] : previous;
    if (last == '\n') {
        state = BlockWfmCompleteSrun;
        status.setSuccess();
    } else {
        status.setError(161, "Illegal indefinite block terminator", nullptr);
    }
}

BlockWfmInStateSrun BlockWfmInDTO::readNextBlockChunk(DriverSrun* driver, ParseStatusSrun& status)
{
    // May be called only while the state is BlockWfmReadSrun. The caller must be done with the
    // previous chunk, since the buffer is used again.
    SYS_ASSERT(driver != nullptr && state == BlockWfmReadSrun && "no block data waiting");
    if (getFormat() == IndefiniteBlockSrun) {
        readIndefiniteChunk(driver, status);
        return state;
    }
    // The last chunk asks only for what is still missing, so the units after the block are not
    // read as data.
    const auto want = static_cast<int32_t>(std::min<int64_t>(chunkSize, expected - totalBytes));
    const int32_t got = readRun(driver, buffer(), want);
    setDataLength(got);
    totalBytes += got;
    if (got < want) {
        pending = nullptr;
        state = BlockWfmFailedSrun;
        shortRun(driver, status);
        return state;
    }
    status.setSuccess();
    if (totalBytes < expected)
        return state;
    pending = nullptr;
    state = BlockWfmCompleteSrun;
    const DriverMsgSrun next = driver->peek();
    // After the declared bytes only a terminator, an event, ";" or "," is accepted; any other
    // character is taken as more data.
    if (next.getType() == CharMsgSrun && next.isPMT() == FalseSrun && !next.isChar(';') && !next.isChar(',')) {
        // Longer than declared: the rest is data too, not commands.
        state = BlockWfmTooLargeSrun;
        status.setError(161, "Block too large", nullptr);
        discard(driver, INT64_MAX);
    }
    return state;
}

void BlockWfmInDTO::flushData(DriverSrun* driver, ParseStatusSrun& status)
{
    SYS_ASSERT(state >= BlockWfmReadSrun && state <= BlockWfmCompleteSrun && "block input in no known state");
    status.setSuccess();
    // With no data waiting this does nothing, so it can be called again after a block has ended,
    // and driver is not needed then.
    if (state != BlockWfmReadSrun)
        return;
    SYS_ASSERT(driver != nullptr);
    if (getFormat() == IndefiniteBlockSrun)
        discard(driver, INT64_MAX);   // its data runs to the message's end
    else
        totalBytes += discard(driver, expected - totalBytes);   // the units after it still run
    pending = nullptr;
    // Dropped data counts as complete, and the status stays at success even if the input ended
    // before all expected bytes came.
    state = BlockWfmCompleteSrun;
}

void BlockWfmInDTO::parseToPDUS(DriverSrun* driver, ParseStatusSrun& status)
{
    if (state == BlockWfmReadSrun) {
        // The rest of the data is still in the input: nothing to check yet.
        status.setSuccess();
        return;
    }
    // In every state but BlockWfmReadSrun no more data is awaited, so the base class can check
    // what follows the block.
    BlockDTO::parseToPDUS(driver, status);
}

void BlockWfmInDTO::prematureParameterTermination()
{
    // pending is set while data is waiting and cleared when the reading ends, so a finished or
    // failed block leaves the input untouched.
    if (state != BlockWfmReadSrun || pending == nullptr)
        return;
    // There is no caller's status to report to, so flushData gets a local one that is thrown away.
    ParseStatusSrun ignored;
    flushData(pending, ignored);
}
