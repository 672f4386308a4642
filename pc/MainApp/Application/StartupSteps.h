// The start-up steps of the main program that work on the registry and the disk:
// the data directories, the display gamma fix, the model-specific build version
// copy and the registry clean-ups.
#pragma once

#include "base/types.h"
#include "mfc/string.h"
#include "registry/registry.h"

// Counts the running processes named "MvlScope.exe" (any case).
int CountScopeInstances();

// The six DirPaths values: kept when they name a path that exists (or is
// refused), else set to their defaults. False when a default cannot be written.
bool InitDirectoryPaths();
void MakeDataDirectories();

// The instrument's gamma adjustment (72) from the table, -1 when its model and
// serial number match no row.
int LookUpGammaType(const CString& model, const CString& serial);
// Once per installation ("AdjustedGamma" in HKLM ...\MvlScope\Internal): on a
// listed instrument the display driver's file "CHIPSDSP.DAT" gets the correction.
void ApplyDisplayGamma(const CString& model, const CString& serial);

// Removes the subkey "TabPersistence" of HKLM "Software\Morvantel\MvlScope".
void DeleteTabPersistence();
// Deletes name's subkeys depth-first, then name itself.
LONG DeleteKeyTree(HKEY parent, const char* name);
