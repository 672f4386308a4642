// ASCII waveform curves: the response, a comma-separated list of numbers
// produced a chunk at a time by a function of the command set, and the input,
// numbers collected in chunks of a fixed count while the rest waits in the driver.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/nrf_array_dto.h"
#include "remote/parser/arguments/nrf_dto.h"

// Writes points of one chunk as text, each followed by ",", and terminates the
// text: points, points, the pass-through value, source bytes per sample, source
// position, text buffer.
using NrfWfmConvertSrun = void (*)(int32_t points, int32_t pointsAgain, uint32_t passThrough,
                                   int32_t sourceBytesPerSample, const char* source, char* text);

class NrfWfmDTO : public NrfDTO {
public:
    NrfWfmDTO(const char* source, int32_t chunkSize, int32_t pointsPerRecord, uint32_t passThrough,
              int32_t sourceBytesPerSample, int32_t records, int32_t recordDistance, NrfWfmConvertSrun convert);

    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

private:
    const char* source;
    int32_t chunkSize;   // points
    uint32_t passThrough;
    int32_t pointsPerRecord;
    int32_t sourceBytesPerSample;
    int32_t records;
    int32_t recordDistance;   // bytes from one record's start to the next
    NrfWfmConvertSrun convert;
};

// Text room per point: the widest 64-bit decimal and its comma, with spare.
constexpr int NRF_WFM_POINT_TEXT_SRUN = 24;

class NrfWfmInDTO : public NrfArrayDTO {
public:
    NrfWfmInDTO(int32_t capacity, NumericOutputTypesSrun format);

    NrfWfmInDTO* asNrfWfmInDTO() override { return this; }
    // A full chunk is error 100 "Too much data": the grammar ends the repetition
    // and leaves the rest of the unit to readNextAsciiChunk.
    void storeForRepetition(ParseStatusSrun& status) override;
    void parseToPDUS(DriverSrun* driver, ParseStatusSrun& status) override;

    // The next chunk of numbers: 1 when it filled and more may follow, else 0.
    int readNextAsciiChunk(DriverSrun* driver, ParseStatusSrun& status);
    // Drops the input up to the next terminator.
    void eatRestOfData(DriverSrun* driver);
    int32_t numPointsParsed() const { return pointsParsed; }

private:
    int32_t pointsParsed = 0;
};
