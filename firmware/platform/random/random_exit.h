// The random library's error exit: ends the calling task only, never the board.
#pragma once

[[noreturn]] void randomLibExit(int code);
