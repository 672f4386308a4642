// The link devices between the PC and the board ("/dbios/DBIO008" ...
// "/dbios/DBIO010"). Each is a named pipe under the data root's "dbios" folder,
// made on first open; the host program that plays the PC opens the same pipe.
#pragma once
#include <cstddef>
#include <string>

// Opens a link device for reading and writing (it does not wait for the PC's
// end). -1 with errno ENOENT for a name that is no link device.
int dbioOpen(const char* name);
// Reads until n bytes arrived: n, or the count read before a failure (-1 when
// none). An interrupted read is repeated.
long dbioRead(int fd, void* buffer, size_t n);
// One write of up to n bytes: the count written, -1 on failure.
long dbioWrite(int fd, const void* buffer, size_t n);
int dbioClose(int fd);
// The host path of a link device under the data root ("" for no such device).
std::string dbioHostPath(const char* name);

// The command channels' link devices: the terminal "/dbios/GPIBTTY" and the pipe
// "/dbios/GPIBPIPE" (command text both ways), and the virtual GPIB channel's
// "/dbios/GPIBIO" (data) and
// "/dbios/GPIBCTL" (control): two named pipes each in the "dbios" folder,
// "<device>.in" from the PC and "<device>.out" to the PC, made on first open.
// Opening one side waits until the PC opens the other end of that pipe, so both
// ends open in one order: the data device's input, its output, the control output.
// Reading ends at end of file once the PC closes its end; a write after the PC
// closed fails with EPIPE (the process ignores SIGPIPE from then on). A descriptor,
// or -1 (errno ENOENT for a name that is no such device).
int dbioOpenStream(const char* name, bool forWriting);
// The host path of one side ("" for no such device).
std::string dbioStreamHostPath(const char* name, bool forWriting);
