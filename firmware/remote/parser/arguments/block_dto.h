// Arbitrary block data ("#<n><length><bytes>" or "#0<bytes><NL><END>") as
// program and response data, and the two binary waveform-curve forms built on
// it: a curve response converted from the record chunk by chunk, and curve
// input read in chunks while the rest waits in the driver.
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/arguments/dto_base.h"

enum BlockFormatSrun : int32_t {
    DefiniteBlockSrun = 0,
    IndefiniteBlockSrun = 1,
};

class BlockDTO : public DTO {
public:
    // Without copy and with data, data becomes the buffer (deleted with the
    // object when owner); otherwise a new owned buffer of length bytes, filled
    // from data when given. Owned buffers come from new[].
    BlockDTO(char* data, int32_t length, BoolSrun copy, BoolSrun owner);
    BlockDTO(const BlockDTO&) = delete;
    BlockDTO& operator=(const BlockDTO&) = delete;
    ~BlockDTO() override;

    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return blockDTO; }
    BlockDTO* asBlockDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    // The definite form as text.
    void format(std::string& out) const override;
    // An owned buffer may not be shared as a static object.
    void makeStatic() override;

    // The bytes of one block after the "#<n><length>" header.
    virtual void readDefiniteBlock(int32_t length, DriverSrun* driver, ParseStatusSrun& status);
    // The bytes up to the line feed before END.
    virtual void readIndefiniteBlock(DriverSrun* driver, ParseStatusSrun& status);

    // With copy the bytes go into the buffer (length at most its size); without,
    // data replaces the buffer (an owned one is deleted first).
    void setValue(char* data, int32_t length, BoolSrun copy, BoolSrun owner);
    char* value(int32_t& size, int32_t& length) const
    {
        size = bufferSize;
        length = dataLength_;
        return buffer_;
    }
    char* buffer() const { return buffer_; }
    int32_t dataLength() const { return dataLength_; }
    int32_t size() const { return bufferSize; }
    void setFormat(BlockFormatSrun f) { blockFormat = f; }
    BlockFormatSrun getFormat() const { return blockFormat; }

protected:
    // Writes "#", the digit count and the decimal length.
    static void writeDefiniteHeader(DriverSrun* driver, int64_t length);
    // Reads up to length bytes, every byte taken, not recorded; stops early only
    // at a message that is not a character.
    static int32_t readRun(DriverSrun* driver, char* into, int32_t length);
    // Reads and drops up to count bytes; answers how many came.
    static int64_t discard(DriverSrun* driver, int64_t count);
    void setDataLength(int32_t n) { dataLength_ = n; }

private:
    void releaseBuffer();

    int32_t bufferSize;
    int32_t dataLength_ = 0;
    char* buffer_ = nullptr;
    BoolSrun owner = FalseSrun;
    BlockFormatSrun blockFormat = DefiniteBlockSrun;
};

// Converts one chunk of a record into the requested binary encoding: output
// bytes, points, output bytes per point, source bytes per sample, encoding,
// source position, destination.
using BlockWfmConvertSrun = void (*)(int32_t outputBytes, int32_t points, int32_t outputBytesPerPoint,
                                     int32_t sourceBytesPerSample, uint32_t encoding, const char* source,
                                     char* destination);

// A binary curve response: one definite block over every record, converted and
// handed to the driver a chunk at a time so that no copy of a record is made.
class BlockWfmDTO : public BlockDTO {
public:
    BlockWfmDTO(char* source, int32_t outputBytesPerRecord, int32_t chunkSize, int32_t pointsPerRecord,
                int32_t outputBytesPerPoint, int32_t sourceBytesPerSample, uint32_t encoding,
                int32_t records, int32_t recordDistance, BlockWfmConvertSrun convert);

    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

private:
    int32_t chunkSize;
    int32_t pointsPerRecord;
    int32_t outputBytesPerPoint;
    int32_t sourceBytesPerSample;
    uint32_t encoding;
    int32_t records;
    int32_t recordDistance;   // source bytes from one record's start to the next
    BlockWfmConvertSrun convert;
};

enum BlockWfmInStateSrun : int32_t {
    BlockWfmReadSrun = 0,       // more data waits in the input
    BlockWfmTooLargeSrun = 1,   // longer than declared; the rest was dropped
    BlockWfmFailedSrun = 2,
    BlockWfmCompleteSrun = 3,
};

// Binary curve input: the first chunk is read as the argument; while more waits
// in the input the unit's tail is left unchecked and the command's action reads
// on with readNextBlockChunk.
class BlockWfmInDTO : public BlockDTO {
public:
    explicit BlockWfmInDTO(int32_t size);

    BlockWfmInDTO* asBlockWfmInDTO() override { return this; }
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    void readDefiniteBlock(int32_t length, DriverSrun* driver, ParseStatusSrun& status) override;
    void readIndefiniteBlock(DriverSrun* driver, ParseStatusSrun& status) override;
    void parseToPDUS(DriverSrun* driver, ParseStatusSrun& status) override;
    // The unit ended before its action: the data still waiting is no command.
    void prematureParameterTermination() override;

    // The next chunk into the buffer; answers the state.
    BlockWfmInStateSrun readNextBlockChunk(DriverSrun* driver, ParseStatusSrun& status);
    // Drops what is left of a block still being read.
    void flushData(DriverSrun* driver, ParseStatusSrun& status);
    char* getCurrBlkPtr() const { return buffer(); }
    BlockWfmInStateSrun parseState() const { return state; }
    int64_t totalRead() const { return totalBytes; }
    int64_t expectedTotal() const { return expected; }

private:
    // After a full chunk with more to come: the processor on the driver leaves
    // the unit's tail alone.
    void moreDataWaiting(DriverSrun* driver);
    void readIndefiniteChunk(DriverSrun* driver, ParseStatusSrun& status);

    BlockWfmInStateSrun state = BlockWfmReadSrun;
    int32_t chunkSize;
    int64_t totalBytes = 0;
    int64_t expected = 0;
    DriverSrun* pending = nullptr;   // the driver the rest waits in, while Read
};
