// Finding, checking and stamping the header of a database file. The CRC
// (CRC-32/MPEG-2) covers the header start to position 19 and header start + 24 to
// position size - 1: everything but the CRC field itself.
#include <cstdio>

#include "paramdb/dbms_byte_order.h"
#include "paramdb/dbms_crc.h"
#include "paramdb/dbms_db_object.h"
#include "paramdb/dbms_file_write.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "vxfs.h"

namespace {

// Reads the 64-byte header at position; false when it cannot be read.
bool readHeader(FILE* file, int32_t position, uint8_t* header)
{
    if (std::fseek(file, position, SEEK_SET) != 0)
        return false;
    return std::fread(header, DBMS_HEADER_SIZE, 1, file) == 1;
}

// The CRC of the file as its header describes it; false when a range is unreadable.
bool computeFileCrc(FILE** file, int32_t position, const uint8_t* header, uint32_t* crc)
{
    int32_t size = static_cast<int32_t>(dbmsGetBE32(header + DBMS_HDR_SIZE));
    uint32_t running = 0xFFFFFFFFu;
    if (crc32AddressAddressFp(file, position, DBMS_HDR_CRC - 1, &running) != 0)
        return false;
    if (crc32AddressAddressFp(file, position + DBMS_HDR_STAMP, size - 1, &running) != 0)
        return false;
    *crc = running;
    return true;
}

}  // namespace

int32_t dbmsDbObject::dbmsFindDbStart(FILE** file, int32_t* position)
{
    std::rewind(*file);
    uint32_t window = 0x30303030u;   // "0000"
    for (int32_t n = 0; n < DBMS_MAGIC_SEARCH_LIMIT; ++n) {
        uint8_t byte;
        size_t status = std::fread(&byte, 1, 1, *file);
        // A file that ends first (an empty one too) has no header, like a damaged one.
        if (status != 1 && std::feof(*file))
            return 1;
        SYS_ASSERT(status == 1);
        window = (window << 8) | byte;
        if (window == DBMS_MAGIC) {
            *position = n - 3;
            return 0;
        }
    }
    return 1;
}

int32_t dbmsDbObject::dbmsCheckCrc(FILE** file, bool checkStamp, int32_t headerPosition)
{
    uint8_t header[DBMS_HEADER_SIZE];
    if (!readHeader(*file, headerPosition, header))
        return 1;
    uint32_t crc;
    if (!computeFileCrc(file, headerPosition, header, &crc))
        return 1;
    uint32_t stored = dbmsGetBE32(header + DBMS_HDR_CRC);
    if (crc != stored) {
        SYS_syncLogMsg("DB file CRC FAILED\n");
        SYS_syncLogMsg("seed is 0x%lx\n", static_cast<_Vx_usr_arg_t>(crc));
        SYS_syncLogMsg("original db crc is 0x%lx\n", static_cast<_Vx_usr_arg_t>(stored));
        exitStatus = DBMS_DB_CRC_FAILED;
        return 1;
    }
    if (checkStamp && dbmsGetBE32(header + DBMS_HDR_STAMP) != databaseStamp)
        return 1;
    return 0;
}

int32_t dbmsDbObject::dbmsStampCrc(FILE** file, int32_t headerPosition)
{
    uint8_t header[DBMS_HEADER_SIZE];
    uint32_t crc;
    if (!readHeader(*file, headerPosition, header) ||
        !computeFileCrc(file, headerPosition, header, &crc))
        return DBMS_CANT_READ_HEADER;
    uint8_t field[4];
    dbmsPutBE32(field, crc);
    if (std::fseek(*file, DBMS_HDR_CRC, SEEK_SET) != 0 || std::fwrite(field, 4, 1, *file) != 1 ||
        std::fflush(*file) != 0)
        return DBMS_CANT_WRITE_FILE;
    return 0;
}

bool dbmsStampBytes(std::vector<uint8_t>& bytes)
{
    if (bytes.size() < DBMS_HEADER_SIZE)
        return false;
    uint32_t size = dbmsGetBE32(bytes.data() + DBMS_HDR_SIZE);
    if (size <= DBMS_HDR_STAMP || size > bytes.size())
        return false;
    // The same ranges dbmsStampCrc reads back from the disk, taken from what goes there.
    uint32_t crc = 0xFFFFFFFFu;
    crc32AddressAddressMem(bytes.data(), bytes.data() + DBMS_HDR_CRC - 1, &crc);
    crc32AddressAddressMem(bytes.data() + DBMS_HDR_STAMP, bytes.data() + size - 1, &crc);
    dbmsPutBE32(bytes.data() + DBMS_HDR_CRC, crc);
    return true;
}

bool dbmsWriteStampedFile(FILE* file, const char* path, std::vector<uint8_t>& bytes)
{
    if (!dbmsStampBytes(bytes))
        return false;
    return std::fseek(file, 0, SEEK_SET) == 0 && std::fwrite(bytes.data(), bytes.size(), 1, file) == 1 &&
           std::fflush(file) == 0 && vxfsSync(path) == 0;
}
