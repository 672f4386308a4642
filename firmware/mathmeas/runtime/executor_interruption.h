// The table of interruptible executor tasks: each entry a task id and the context
// its interruption resumes at (a host sigjmp_buf, filled by the state-machine run
// time's xSetInterruptContext). The task signal's routine drops the task's entry and
// jumps there; a task without an entry is left alone.
#pragma once
#include <cstddef>

constexpr int EXECUTOR_INTERRUPT_TABLE_SIZE = 100;
// Bytes of a context buffer: the host's sigjmp_buf.
extern const size_t executorContextBytes;
// 1 once the table has been cleared (0 at load).
extern int executorIdJmpBufTranslationArrayInitialized;

// Frees every entry and sets the flag. Called once, by the first set-up; the
// buffers are fixed storage, so nothing is freed.
void initExecutorIdJmpBufTranslationArray();
// The context buffer of taskId's entry, claiming the lowest free entry when it has
// none (a full table is a failed assertion: the blocks start far fewer executors).
void* getExecutorSetjmpEnvPtr(int taskId);
// Clears taskId's entry and returns its buffer (still valid storage, which the
// next claim of that entry reuses); null when the task has none.
void* removeExecutorSetjmpTableEntries(int taskId);
// The calling task's context buffer, made with its entry on first use; installs
// the routine and opens the signal and the task's kernel waits to it.
void* executorSetupForInterruption();
// Drops the calling task's entry (nothing when it has none): a signal arriving
// afterwards does nothing.
void deleteExecutorSetjmpTableEntries();
// The routine of the task signal: with an entry, drops it and resumes the task at
// its context (never returns); otherwise returns.
void executorSigUser1Hand(int signal);
// Entries in use; for tests.
int executorInterruptEntries();
// The index of taskId's entry, -1 when it has none; for tests.
int executorInterruptEntryIndex(int taskId);
