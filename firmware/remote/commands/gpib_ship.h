// Curve responses: a waveform record's samples sent as the response of the curve
// query whose context a command action stored, converted a chunk at a time by the
// converters below and written straight to that query's driver while its channel
// waits for the transaction that ships the curve.
#pragma once
#include <cstddef>
#include <cstdint>

class CPSrun;
class DTOListSrun;
class GenericDriverSrun;
class HeaderSrun;
class WfmFacade;

// Bytes of binary response, and points of text, per chunk.
constexpr int32_t GpibWfmChunkSize = 65536;
constexpr int32_t GpibWfmAsciiChunkSize = 32768;

// The query a curve goes out for: filled by its action before the transaction
// that ships it, read during that transaction.
struct GpibWfmOutContext {
    CPSrun* cp = nullptr;                 // GpibWfmCp
    GenericDriverSrun* driver = nullptr;  // GpibWfmDriver
    HeaderSrun* header = nullptr;         // GpibWfmHeader: the query's own, valid while it waits
    DTOListSrun* inputList = nullptr;     // GpibWfmInputlist
    DTOListSrun* outputList = nullptr;    // GpibWfmOutputList
};

// The transfer contexts are one per instrument: a transfer owns them from filling
// until its transaction has completed. Begin waits while another transfer holds
// them, then fills the outgoing context; End lets the next one in.
void gpibWfmTransferBegin(const GpibWfmOutContext& out);
void gpibWfmTransferEnd();
// The outgoing context as it is now (tests).
GpibWfmOutContext gpibWfmOutContext();

// Sends points start..stop (from 1, clipped to the record, either order) of the
// record in encoding (a saveRecallWfm_dataEncoding enumerator) at width bytes
// per point. continuation 1: the curve continues the response of the same query
// (a further data source): no header, no ";", and for text a "," first.
// recordLength is not used: the record's own length counts. Without a query
// waiting (no transfer holds the context) nothing is sent.
void gpibShipData(const WfmFacade* waveform, uint32_t encoding, int16_t width, int32_t recordLength, int32_t start,
                  int32_t stop, uint8_t continuation);

// The source of the last curve shipped (0 before the first).
extern uint32_t lastWfm_source;

// Reverses the bytes of each width-byte element of data; width 1 is left alone.
void gpibSwizzleData(char* data, int32_t bytes, int32_t width);
// One chunk of a binary response: outputBytes bytes of points points at width
// bytes from big-endian samples of sampleSize bytes.
void gpibCurveChunker(int32_t outputBytes, int32_t points, int32_t width, int32_t sampleSize, uint32_t encoding,
                      const char* source, char* destination);
// One chunk of a text response: each point's text followed by ",", at most
// NRF_WFM_POINT_TEXT_SRUN characters a point, then a terminator.
void gpibAsciiCurveChunker(int32_t points, int32_t pointsAgain, uint32_t width, int32_t sampleSize,
                           const char* source, char* text);

// Room for gpibFormatEngValue's text with units of up to 16 characters.
constexpr size_t kGpibEngValueChars = 48;
// "100.0mV", "2.000us", "0.000V": three or four digits with an engineering prefix.
void gpibFormatEngValue(double value, const char* units, char* out);
