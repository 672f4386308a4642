// The command-file task: runs the remote commands of a file (a user-mask file)
// as transactions of its own client queue, then sets a completion parameter and
// a status parameter in one last transaction. The commands it knows are those a
// user-mask file holds: the :MASK:USER settings and segments and the mask-autoset
// standard.
#pragma once
#include <cstddef>
#include <cstdint>

// Status of a file run.
constexpr int16_t GPIB_FILE_OK = 0;
constexpr int16_t GPIB_FILE_PARSE_ERROR = 250;
constexpr int16_t GPIB_FILE_NOT_FOUND = 256;

// The longest command-file path.
constexpr size_t kGpibFilePathMax = 126;

// Queues fileName (a disk path, at most kGpibFilePathMax characters) to the
// command-file task; when its commands have run, completionParam gets
// completionValue and statusParam (a short) the status. 0 when queued, -1 when
// the path is longer, or the task or its queue is missing.
int32_t gpibFilePseudoParser(const char* fileName, uint32_t completionParam, uint32_t completionValue,
                             uint32_t statusParam);

// Tests run files without the transaction manager: when set, gpibFilePseudoParser
// hands its request here instead of to the task and returns what this returns.
extern int32_t (*gpibFileQueueHook)(const char* fileName, uint32_t completionParam, uint32_t completionValue,
                                    uint32_t statusParam);

// One parsed command: a set of data (size bytes) on element elem of paramId. A
// nonzero result stops the run with a parse error.
typedef int32_t (*GpibFileSink)(void* context, uint32_t paramId, int32_t elem, const void* data, uint32_t size);
// Parses fileName and hands every command to sink in file order; stops at the
// first command it cannot run. The status; where parsing stopped goes to stopText
// (128 bytes) when not null.
int16_t gpibRunCommandFile(const char* fileName, GpibFileSink sink, void* context, char* stopText);
