/*
 * Puts zeroed record areas on a mapper list and registers the functions that fill them.
 */
#include <cstdlib>
#include <cstring>

#include "mapper/dsy_map_layers.h"
#include "platform/sys_assert.h"

void* dsyMapCreateItem(MapperRtlDataList& list, int32_t identifier, int32_t size)
{
    // Zeroed: reserved words and fields no function writes read as 0.
    void* area = std::calloc(1, static_cast<size_t>(size));
    SYS_ASSERT(area != nullptr);
    list.addRtlData(*new MapperRtlData(identifier, area, size));
    // The list item and the caller share this one area.
    return area;
}

void dsyMapSubscribe(MapperRtlDataList& list, uint32_t paramId, int32_t elem, MapperMappingFunction function)
{
    // Hookups can run only once the mapper control exists.
    SYS_ASSERT(MapperControlPtr != nullptr);
    MapperControlPtr->addTransformer(*new MapperTransformer(CNotifyParamRecordType{paramId, elem}, list, function));
}
