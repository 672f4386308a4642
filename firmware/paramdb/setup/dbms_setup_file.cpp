/*
 * Recognises store file names and loads a set-up file into memory, checking its structure on the
 * way. The reader takes in the whole file, tests the header, then each present table's element
 * size and bounds, and only then walks the packed string and block records. That order matters:
 * indexRecords relies on the bounds tests to keep its length reads inside the buffer.
 */
#include "paramdb/dbms_setup_file.h"

#include <cctype>
#include <cstring>
#include <string>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_ids.h"
#include "paramdb/dbms_nv_table.h"
#include "paramdb/dbms_records.h"

namespace {

struct NvTableKind {
    uint16_t elementSize;
    uint32_t typeCode;
};

// Indexed by table number minus one, so the order is fixed. Size 0 marks a table of packed
// records, whose numElements counts bytes.
const NvTableKind kNvTables[DBMS_NUM_NV_VALUE_TABLES] = {
    {2, evalShort},     {4, evalLong},     {4, evalEnumList},  {4, evalFloat},
    {0, evalNString},   {8, evalDouble},   {8, evalLongLong},  {0, evalBlock},
    {4, evalLongList},  {4, evalFloatList}, {8, evalDoubleList},
};

std::string lowerCase(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Walks the packed records of a table; false when one reaches past its end.
bool indexRecords(const dbmsSetupFileImage& image, const dbmsNvTocEntryType& e, uint32_t maxLength,
                  std::vector<uint32_t>* starts)
{
    uint64_t position = e.offset;
    uint64_t end = static_cast<uint64_t>(e.offset) + e.numElements;
    while (position < end) {
        // A record is a 4-byte length and its data. In a table of 10 bytes at offset 1000, a
        // record of length 2 fills 1000 to 1005, and the next, at 1006, can only have length 0.
        if (end - position < 4)
            return false;
        uint32_t length = image.recordLength(static_cast<uint32_t>(position));
        if (length > maxLength || end - position - 4 < length)
            return false;
        starts->push_back(static_cast<uint32_t>(position));
        position += 4 + static_cast<uint64_t>(length);
    }
    return true;
}

}  // namespace

int dbmsSetupSlotOfName(const char* name)
{
    if (name == nullptr)
        return -1;
    // The match is exact: Qrs3.DBS gives 3, while qrs3.dbs and Qrs03.DBS give -1.
    for (int slot = 0; slot <= 10; ++slot)
        if (std::strcmp(name, ("Qrs" + std::to_string(slot) + ".DBS").c_str()) == 0)
            return slot;
    return -1;
}

// Looks at the last path component only and ignores case, unlike dbmsSetupSlotOfName: C:\QRS3.dbs.
// is reduced to qrs3.dbs and matches. For qrs5100.cv the beginning of the name is enough.
bool dbmsIsStoreFileName(const char* path)
{
    if (path == nullptr)
        return false;
    const char* base = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\' || *p == ':')
            base = p + 1;
    // A DOS disk drops trailing dots and blanks from a name.
    std::string name = lowerCase(base);
    while (!name.empty() && (name.back() == '.' || name.back() == ' '))
        name.pop_back();
    if (name == "mvlscope.dbf" || name.rfind("qrs5100.cv", 0) == 0)
        return true;
    for (int slot = 0; slot <= 10; ++slot)
        if (name == "qrs" + std::to_string(slot) + ".dbs")
            return true;
    return false;
}

uint16_t dbmsNvElementSize(int nvTable)
{
    return nvTable >= 1 && nvTable <= DBMS_NUM_NV_VALUE_TABLES ? kNvTables[nvTable - 1].elementSize : 0;
}

uint32_t dbmsNvTypeCode(int nvTable)
{
    return nvTable >= 1 && nvTable <= DBMS_NUM_NV_VALUE_TABLES ? kNvTables[nvTable - 1].typeCode : 0;
}

uint32_t dbmsSetupFileImage::recordLength(uint32_t start) const
{
    return dbmsGetBE32(bytes.data() + start);
}

// Returns nullptr on success, otherwise a phrase giving the reason; the image may then be partly
// filled, so use it only after nullptr.
const char* dbmsReadSetupFileImage(FILE* file, dbmsSetupFileImage* image)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return "cannot be read";
    long length = std::ftell(file);
    if (length < DBMS_NV_FIRST_DATA_OFFSET)
        return "too short";
    // Tested before the buffer is allocated, so the limit also bounds the memory taken.
    if (length > DBMS_MAX_SETUP_FILE_BYTES)
        return "too long";
    image->bytes.assign(static_cast<size_t>(length), 0);
    std::rewind(file);
    if (std::fread(image->bytes.data(), image->bytes.size(), 1, file) != 1)
        return "cannot be read";

    const uint8_t* header = image->bytes.data();
    // The recorded size must equal the real one, which refuses a file cut short or extended.
    if (dbmsGetBE32(header + DBMS_HDR_MAGIC) != DBMS_MAGIC ||
        dbmsGetBE32(header + DBMS_HDR_SIZE) != static_cast<uint32_t>(length) ||
        dbmsGetBE32(header + DBMS_HDR_TOC_OFFSET) != DBMS_TOC_OFFSET ||
        header[DBMS_HDR_TOC_ENTRY_SIZE] != DBMS_NV_TOC_ENTRY_SIZE ||
        dbmsGetBE16(header + DBMS_HDR_TOC_ENTRIES) != DBMS_NUMBER_OF_NV_TPRS)
        return "not a set-up file header";

    uint64_t fileSize = static_cast<uint64_t>(length);
    for (int nv = 1; nv <= DBMS_NUMBER_OF_NV_TPRS; ++nv) {
        dbmsNvTocEntryType& e = image->entry[nv - 1];
        e = dbmsNvTocEntryType::decode(header + DBMS_TOC_OFFSET + (nv - 1) * DBMS_NV_TOC_ENTRY_SIZE);
        if (!(e.flags & DBMS_TBL_PRESENT))
            continue;
        uint16_t elementSize = nv == dbmsNvSetupHashTbl ? 8 : dbmsNvElementSize(nv);
        if (e.elementSize != elementSize)
            return "table with a wrong element size";
        // Widened to 64 bits because 0x20000000 elements of 8 bytes would wrap to 0 in 32 bits and
        // pass the bounds test.
        uint64_t bytes = elementSize == 0 ? e.numElements : static_cast<uint64_t>(e.numElements) * elementSize;
        if (e.offset < DBMS_NV_FIRST_DATA_OFFSET || e.offset + bytes > fileSize)
            return "table outside the file";
    }

    image->stringRecords.clear();
    image->blockRecords.clear();
    const dbmsNvTocEntryType& strings = image->entry[dbmsNvStringTbl - 1];
    if ((strings.flags & DBMS_TBL_PRESENT) &&
        !indexRecords(*image, strings, DBMS_NSTRING_MAX_CHARS - 1, &image->stringRecords))
        return "string record outside its table";
    const dbmsNvTocEntryType& blocks = image->entry[dbmsNvBlockTbl - 1];
    // Blocks have no length limit of their own; the end of the table still bounds each record.
    if ((blocks.flags & DBMS_TBL_PRESENT) &&
        !indexRecords(*image, blocks, UINT32_MAX, &image->blockRecords))
        return "block record outside its table";
    return nullptr;
}
