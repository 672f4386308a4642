// Basic types and return conventions of the real-time kernel interface.
#pragma once
#include <cstdint>
#include <cstddef>

typedef int STATUS;
typedef int BOOL;
typedef unsigned char UINT8;
typedef unsigned short UINT16;
typedef uint32_t UINT32;
typedef uint64_t UINT64;
typedef int8_t INT8;
typedef int16_t INT16;
typedef int32_t INT32;
typedef int64_t INT64;
typedef unsigned int UINT;
typedef unsigned char UCHAR;
typedef unsigned short USHORT;
typedef uint32_t ULONG;   // the board's long is 32 bits
typedef int32_t LONG;

// Word-sized call argument: pointer-sized on this host.
typedef intptr_t _Vx_usr_arg_t;

typedef int (*FUNCPTR)(...);
typedef void (*VOIDFUNCPTR)(...);

#ifndef OK
#define OK 0
#endif
#ifndef ERROR
#define ERROR (-1)
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define WAIT_FOREVER (-1)
#define NO_WAIT 0

// errno values the kernel sets (errnoGet) for its own failures.
#define S_objLib_OBJ_ID_ERROR        0x3d0001
#define S_objLib_OBJ_UNAVAILABLE     0x3d0002
#define S_objLib_OBJ_DELETED         0x3d0003
#define S_objLib_OBJ_TIMEOUT         0x3d0004
#define S_semLib_NOT_ISR_CALLABLE    0x160004
#define S_semLib_INVALID_OPERATION   0x160068
#define S_msgQLib_INVALID_MSG_LENGTH 0x410001
#define S_msgQLib_NON_ZERO_TIMEOUT_AT_INT_LEVEL 0x410002
#define S_taskLib_NAME_NOT_FOUND     0x30065
#define S_taskLib_ILLEGAL_PRIORITY   0x30066
#define S_intLib_NOT_ISR_CALLABLE    0x360001
#define S_memLib_NOT_ENOUGH_MEMORY   0x110001
#define S_dosFsLib_DISK_FULL         0x380007
#define S_ioLib_DEVICE_ERROR         0x0a000a
#define S_iosLib_DEVICE_NOT_FOUND    0x0d0001


int errnoGet();
STATUS errnoSet(int value);
// The name of an error number (a kernel one by its S_ name, a host one by its
// description, any other "unknown error"); static text, valid for the process's life.
const char* errnoText(int number);
