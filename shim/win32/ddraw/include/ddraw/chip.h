// The display driver's private escape and the graphics chip's I/O ports, through
// which the PC programs set the chip's registers for full- and half-height video.
// Neither reaches hardware: each call goes to the journal and answers success.
#pragma once

#include "gdi/gdi.h"

// Escape 0x494F (the chip's register write) copies its record to lpOutData and
// answers 1; any other escape answers 0 (not implemented), as the driver does.
int ExtEscape(HDC hdc, int iEscape, int cjInput, LPCSTR lpInData, int cjOutput, LPSTR lpOutData);
// A byte written to an I/O port; returns the byte.
int _outp(unsigned short port, int databyte);
