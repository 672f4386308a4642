// The kernel's doubly linked list library: the caller embeds a NODE at the start
// of its own record and owns the records; the list only links them. No locking:
// the caller serialises every use of one list.
#pragma once
#include "vxWorks.h"

typedef struct node {
    struct node* next;
    struct node* previous;
} NODE;

typedef struct {
    NODE node;   // node.next: first, node.previous: last
    int count;
} LIST;

void lstInit(LIST* list);
void lstAdd(LIST* list, NODE* node);      // at the end
void lstDelete(LIST* list, NODE* node);   // the node must be in the list
NODE* lstFirst(LIST* list);               // NULL when empty
NODE* lstLast(LIST* list);
NODE* lstNext(NODE* node);                // NULL after the last
NODE* lstPrevious(NODE* node);
int lstCount(LIST* list);
