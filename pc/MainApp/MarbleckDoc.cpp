/*
 * Lets the framework create the document from its runtime class.
 */
#include "MarbleckDoc.h"

IMPLEMENT_DYNCREATE(CMarbleckDoc, CDocument)
