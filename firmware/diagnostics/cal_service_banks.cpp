#include "diagnostics/cal_service_banks.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "diagnostics/cal_bank_store.h"
#include "diagnostics/cal_const_ids.h"
#include "diagnostics/cal_eeprom.h"
#include "diagnostics/cal_manager_steps.h"
#include "platform/sys_assert.h"
#include "platform/sys_log.h"
#include "shellSym.h"

namespace {

int32_t endId(int32_t bank) { return bank + 1 < CC_BANKS ? cc_bankFirstId(bank + 1) : CC_CONSTANT_COUNT; }

uint32_t getBig(const uint8_t* p) { return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]; }

}  // namespace

int32_t cc_extendedInit(int32_t bank, uint32_t offset, int32_t length)
{
    auto* dstP = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(length)));
    SYS_ASSERT(dstP != NULL);
    SYS_logMsg("Reading %ld bytes of service cal data from EEPROM[%d] into %p\n", static_cast<_Vx_usr_arg_t>(length),
               static_cast<_Vx_usr_arg_t>(offset), reinterpret_cast<_Vx_usr_arg_t>(dstP));
    const int32_t read = nvMem_read(offset, dstP, static_cast<uint32_t>(length));
    SYS_logMsg("nvMem_read %sed\n", reinterpret_cast<_Vx_usr_arg_t>(read != 0 ? "succeed" : "fail"));
    spcExtendedMismatch = 0;
    if (read == 0) {
        extndTag = 0;
        std::free(dstP);
        return -1;
    }
    uint32_t sum = 0x42;
    uint32_t at = 0;
    uint8_t bytes[4];
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id) {
        const auto n = static_cast<uint32_t>(cc_getSize(id));
        std::memcpy(bytes, dstP + at, n);
        cc_constFromBytes(id, bytes);
        sum += cc_chksum(sum, bytes, n);
        at += n;
    }
    extndTag = sum;
    const uint32_t stored = getBig(dstP + at);
    std::free(dstP);
    if (stored != sum) {
        SYS_logMsg("extd chksum failed, stored = 0x%08lx calc = 0x%08lx\n", static_cast<_Vx_usr_arg_t>(stored),
                   static_cast<_Vx_usr_arg_t>(sum));
        return 0;
    }
    return 1;
}

int32_t cc_extCommitBank(int32_t bank, uint32_t offset, int32_t length)
{
    const auto doubled = static_cast<size_t>(2 * length);
    auto* buffer = static_cast<uint8_t*>(std::malloc(doubled));
    if (buffer == nullptr) {
        SYS_logMsg("cc_extCommitBank failed to allocate %ld-byte buffer\n", static_cast<_Vx_usr_arg_t>(doubled));
        return 0;
    }
    uint32_t sum = 0x42;
    uint32_t at = 0;
    for (int32_t id = cc_bankFirstId(bank); id < endId(bank); ++id) {
        if (cc_statRecord(id).updated != 0)
            cc_statFold(id);
        const auto n = static_cast<uint32_t>(cc_getSize(id));
        cc_constBytes(id, buffer + at);
        sum += cc_chksum(sum, buffer + at, n);
        at += n;
    }
    extndTag = sum;
    for (int i = 0; i < 4; ++i)
        buffer[at + static_cast<uint32_t>(i)] = static_cast<uint8_t>(sum >> (24 - 8 * i));
    SYS_logMsg("Storing %ld bytes of service cal data from %p into EEPROM[%d].\n", static_cast<_Vx_usr_arg_t>(length),
               reinterpret_cast<_Vx_usr_arg_t>(buffer), static_cast<_Vx_usr_arg_t>(offset));
    const auto n = static_cast<uint32_t>(length);
    const bool written = nvMem_writeEnable() != 0 && nvMem_write(offset, buffer, n) != 0;
    const bool verified = written && nvMem_read(offset, buffer + n, n) != 0 && std::memcmp(buffer, buffer + n, n) == 0;
    SYS_logMsg("EEPROM service cal data %s.\n", reinterpret_cast<_Vx_usr_arg_t>(verified ? "verified" : "FAILED to verify"));
    if (!written)
        SYS_logMsg("Service cal data write to EEPROM failed.\n");
    std::free(buffer);
    return verified ? 1 : 0;
}

int32_t initServiceBank(int32_t mode, int32_t bank, uint32_t offset, int32_t length)
{
    if (mode != 1) {
        const int32_t loaded = cc_extendedInit(bank, offset, length);
        if (loaded == 1)
            return 0;
        if (loaded < 0) {
            // A silent EEPROM holds no valid calibration: the bank counts as
            // invalid, keeps factory values in memory and the device is not
            // written to.
            SYS_logMsg("cc_init: extended bank%d unreadable\n", static_cast<_Vx_usr_arg_t>(bank));
            cc_toFactoryBank(bank, 0);
            return 1 << bank;
        }
    }
    cc_toFactoryBank(bank, 0);
    if (mode == 2) {
        SYS_logMsg("cc_init: extended bank%d chksum failed, NOT reset to factory\n", static_cast<_Vx_usr_arg_t>(bank));
        return 1 << bank;
    }
    SYS_logMsg("cc_init: extended bank%d reset to factory\n", static_cast<_Vx_usr_arg_t>(bank));
    if (cc_extCommitBank(bank, offset, length) == 0)
        SYS_logMsg("cc_init: cc_extCommitBank failed\n");
    return 1 << bank;
}

int32_t cc_extendedCommit()
{
    factoryCalDate = static_cast<int32_t>(calGmtSeconds());
    const int32_t serviceLength = cc_sizeBank(CC_SERVICE_BANK) + 4;
    const int32_t first = cc_extCommitBank(CC_SERVICE_BANK, 0, serviceLength);
    bank1ExtndTag = extndTag;
    const int32_t second = cc_extCommitBank(CC_SERVICE2_BANK_NUMBER, static_cast<uint32_t>(serviceLength),
                                            cc_sizeBank(CC_SERVICE2_BANK_NUMBER) + 4);
    return first == 1 && second == 1 ? 0 : 1;
}

SHELL_FUNC(cc_extendedCommit);
