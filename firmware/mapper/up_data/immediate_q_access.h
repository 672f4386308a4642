// Per-task access to the immediate up-data queue for producers that send from
// several nesting levels: everything a task sends between its outermost open and
// close is one batch.
#pragma once

// Enters the task's access (a nested open only counts); the outermost one locks
// the immediate queue.
void openImmediateQ();
// Every close matches an open of the same task; the outermost one ends the batch
// and unlocks the queue.
void closeImmediateQ();
// Whether the calling task has the queue open.
bool immedQ_isOpen();
// Returns once every batch handed over on the queue before the call has been
// through "tmgr"; sends nothing. Not for a task that has the queue open.
void immediateQSettle();
