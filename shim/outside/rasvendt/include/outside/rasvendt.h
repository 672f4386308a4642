// The field database: which value type each report field (FID) has. The file is
// text (code page 1252), one entry a line:
//   MVLFDB 1                 the first line that is no comment or blank
//   <fid> <tag> [<name>]     a FID (0..65535), its type tag (0..255) and a name
// '#' starts a comment line. A FID given twice, a number out of range or any other
// line makes Load fail, naming the line (in the call record and on standard error).
// Tags the programs read: 14 integer, 15 double, 16 and 17 text, 22 double with text.
#pragma once

#include <map>

#include "mfc/string.h"

class CFDBField {
public:
    WORD fid = 0;
    int type = 0;  // the type tag
    CString name;
};

class CFDBFile {
public:
    CFDBFile();
    ~CFDBFile();
    // Nonzero when the file was loaded; a failed load leaves no entries.
    BOOL Load(LPCSTR path);
    // Nonzero when fid is in the database; field then describes it.
    BOOL GetField(WORD fid, CFDBField& field) const;

private:
    std::map<WORD, CFDBField> fields_;
};
