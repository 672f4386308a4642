// Module state of the absolute sets, shared with the set-up recall.
#pragma once

#define DBMS_BUF_SIZE 4096

// Set while a set-up of another database version is recalled value by value: an
// enumerator that is in its list but disabled is then refused.
extern unsigned char foreignRecallInProgress;

// Message buffer of the float and double rounding; shared without a lock, as the
// sets run in the transaction manager's task only.
extern char DbmsBuf[DBMS_BUF_SIZE];
