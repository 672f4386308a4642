// File access for firmware code: paths on kernel devices ("/nvram/x", "C:/vxBoot/x")
// resolve to files under the data root; relative names ("x", "sub/x") resolve under
// the I/O system's default path (ioLib.h). A path on no device, or one whose ".."
// climbs above its device, fails with errno S_iosLib_DEVICE_NOT_FOUND: nothing
// outside the volumes is ever reached. Names are matched without regard to case, as
// on a DOS disk, and a device's capacity is enforced: a write beyond it fails as on
// a full disk.
#pragma once
#include <cstdio>
#include <string>
#include <vector>
#include "vxWorks.h"

FILE* vxfsFopen(const char* path, const char* mode);
// Descriptor-level access on the same disks: vxfsOpen takes open(2) flags
// (O_RDWR | O_CREAT | O_TRUNC ...) and gives a descriptor, or -1. vxfsFdopen makes
// a stream over it that keeps the disk's capacity and full-disk switch; the stream
// then owns the descriptor (null and the descriptor still open when it fails, or
// when the descriptor did not come from vxfsOpen). vxfsClose closes a descriptor
// no stream has taken.
int vxfsOpen(const char* path, int flags, int mode);
FILE* vxfsFdopen(int fd, const char* mode);
int vxfsClose(int fd);
// Makes a file's written bytes and its name durable, as the disk's sync request does
// (flush the stream first): 0, or -1 when it cannot.
int vxfsSync(const char* path);
int vxfsRemove(const char* path);
int vxfsRename(const char* from, const char* to);
bool vxfsExists(const char* path);
// True when the path names a place on a kernel disk, whether or not a file is
// there: false for an unmapped drive, a path on no device, a ".." that climbs
// above its disk's root or a name DOS forbids. Code that opens files named by
// clients asks this first.
bool vxfsOnDisk(const char* path);
long vxfsFileSize(const char* path);          // -1 when missing
int vxfsMkdir(const char* path);
int vxfsRmdir(const char* path);             // an empty directory; -1 otherwise
std::vector<std::string> vxfsListDir(const char* path);   // file names as stored
// The same, but -1 when the directory cannot be opened (0 and the names otherwise).
int vxfsReadDir(const char* path, std::vector<std::string>* names);
std::string vxfsHostPath(const char* path);   // resolved host path (tests, diagnostics)

// Data root: folder holding one sub-folder per device. Set once before devices are made.
void vxfsSetDataRoot(const std::string& root);
const std::string& vxfsDataRoot();

// Test back doors.
void vxfsFailNextMount(const char* devName);   // next dosFsDevInit of that device returns NULL
void vxfsSetFull(const char* devName, bool full);   // every write fails while set
long vxfsFreeBytes(const char* devName);
void vxfsResetDevices();                       // forget every device (a new boot)
// Called with the host path just before each change a disk sees (a file created or
// truncated, each write, a rename, a removal, a folder made or removed): what the
// disks hold at that moment is what a board killed there leaves. Null: none.
void vxfsSetChangeHook(void (*hook)(const char* hostPath));
// Called with the host path after each vxfsSync that succeeded. Null: none.
void vxfsSetSyncHook(void (*hook)(const char* hostPath));
