// Formatted console input of the kernel: a line read from standard input (fd 0),
// the console the shell reads its commands from. A shell call's task may read the
// lines that follow its command: the shell waits on the call meanwhile.
#pragma once
#include <cstdio>

#define STD_IN 0

// Reads one line (its newline dropped) into string, at most maxbytes - 1 characters,
// the rest of a longer line discarded. Answers the length, or EOF (-1) at end of input
// or for another fd.
int fioRdString(int fd, char string[], int maxbytes);
// The stream behind fd 0 (stdin until set); rtboard sets its shell's input.
void fioSetConsoleInput(FILE* in);
