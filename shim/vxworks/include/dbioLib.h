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
