/*
 * An intrusive doubly linked list: the links sit in the caller's nodes, and the list's own node
 * holds the first node in next and the last in previous, both null when empty. Nothing is
 * allocated or locked here.
 */
#include "lstLib.h"

void lstInit(LIST* list)
{
    list->node.next = nullptr;
    list->node.previous = nullptr;
    list->count = 0;
}

void lstAdd(LIST* list, NODE* node)
{
    node->next = nullptr;
    node->previous = list->node.previous;
    if (list->node.previous != nullptr)
        list->node.previous->next = node;
    else
        list->node.next = node;
    list->node.previous = node;
    list->count++;
}

// The node must be on this list, since a null neighbour link is taken to mean it is the first or
// last.
void lstDelete(LIST* list, NODE* node)
{
    if (node->previous != nullptr)
        node->previous->next = node->next;
    else
        list->node.next = node->next;
    if (node->next != nullptr)
        node->next->previous = node->previous;
    else
        list->node.previous = node->previous;
    node->next = node->previous = nullptr;
    list->count--;
}

NODE* lstFirst(LIST* list) { return list->node.next; }
NODE* lstLast(LIST* list) { return list->node.previous; }
NODE* lstNext(NODE* node) { return node->next; }
NODE* lstPrevious(NODE* node) { return node->previous; }
int lstCount(LIST* list) { return list->count; }
