#include "remote/commands/cursor_actions.h"

#include <cstdint>

#include "hostlink/gpib/gpib_actions.h"
#include "platform/sys_assert.h"
#include "remote/commands/cursor_ids.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

namespace {

using namespace cursorIds;

// POSITION, POS and HPOS are the third keyword of every position header.
constexpr int32_t kCursorKeyword = 2;

// The setting of cursor 1 or cursor 2 by the suffix of the position keyword.
uint32_t byCursor(HeaderSrun* header, uint32_t first, uint32_t second)
{
    const int32_t cursor = header != nullptr ? header->suffix(kCursorKeyword) : 1;
    SYS_ASSERT(cursor == 1 || cursor == 2);
    return cursor == 2 ? second : first;
}

void setPosition(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status, uint32_t parameter)
{
    // No range check here: the database limits the readout and converts it.
    gpibSimpleSet(processor, arguments, driver, header, status, parameter, -1, GpibSuffixMinusOne, GpibAddToBatch);
    status.setSuccess();
}

void getPosition(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status, uint32_t parameter)
{
    gpibSimpleGet(processor, arguments, responses, driver, header, status, parameter, -1, GpibSuffixMinusOne);
}

}  // namespace

void gpibSetCursorFunction(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status)
{
    gpibNoteChannel(processor, driver);
    EnumDTO* keyword = arguments != nullptr ? dynamic_cast<EnumDTO*>(arguments->fetch(0)) : nullptr;
    SYS_ASSERT(keyword != nullptr);
    if (keyword->isMatch("OFF")) {
        NrfDTO off;
        off.setLongLongValue(static_cast<int64_t>(OFF));
        gpibSet(cursorMgr_state, &off, driver, -1, GpibAddToBatch, GpibLookAhead);
        status.setSuccess();
        return;
    }
    // Choosing a kind does not itself show the cursors.
    gpibSetEnum(processor, arguments, driver, header, status, cursorMgr_function, -1, GpibSuffixMinusOne,
                GpibAddToBatch, GpibLookAhead);
}

void cursorSetVbarPosition(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status)
{
    setPosition(processor, arguments, driver, header, status,
                byCursor(header, cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut));
}

void cursorGetVbarPosition(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                           GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    getPosition(processor, arguments, responses, driver, header, status,
                byCursor(header, cursorMgr_cursor1VBarPosReadOut, cursorMgr_cursor2VBarPosReadOut));
}

void cursorSetHbarPosition(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun* driver, HeaderSrun* header,
                           ParseStatusSrun& status)
{
    setPosition(processor, arguments, driver, header, status,
                byCursor(header, cursorMgr_cursor1HBarPosReadOut, cursorMgr_cursor2HBarPosReadOut));
}

void cursorGetHbarPosition(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                           GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    getPosition(processor, arguments, responses, driver, header, status,
                byCursor(header, cursorMgr_cursor1HBarPosReadOut, cursorMgr_cursor2HBarPosReadOut));
}

void cursorGetPairedHPosition(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses,
                              GenericDriverSrun* driver, HeaderSrun* header, ParseStatusSrun& status)
{
    cursorGetHbarPosition(processor, arguments, responses, driver, header, status);
}
