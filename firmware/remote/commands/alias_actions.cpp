#include "remote/commands/alias_actions.h"

#include <algorithm>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/alias_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

// Longest label a catalog entry shows.
constexpr int kCatalogLabelMax = 20;

DTO* argument(DTOListSrun* arguments, int i)
{
    DTO* a = arguments != nullptr ? arguments->fetch(i) : nullptr;
    SYS_ASSERT(a != nullptr);
    return a;
}

const char* labelArgument(DTOListSrun* arguments, int& length)
{
    StringBufDTO* label = argument(arguments, 0)->asStringBufDTO();
    SYS_ASSERT(label != nullptr);
    return label->value(length);
}

AliasesSrun& aliasesOf(CPSrun* processor)
{
    SYS_ASSERT(processor != nullptr && processor->getAliases() != nullptr);
    return *processor->getAliases();
}

void addResponse(DTOListSrun* responses, DTO* answer, ParseStatusSrun& status)
{
    answer->makeDynamic();
    responses->add(answer, status);
}

}  // namespace

void aliasDefineCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun*, HeaderSrun*,
                   ParseStatusSrun& status)
{
    int labelLength = 0;
    const char* label = labelArgument(arguments, labelLength);
    DTO* body = argument(arguments, 1);
    const char* bodyText = nullptr;
    int bodyLength = 0;
    if (StringBufDTO* text = body->asStringBufDTO()) {
        bodyText = text->value(bodyLength);
    } else {
        BlockDTO* block = body->asBlockDTO();
        SYS_ASSERT(block != nullptr);
        bodyText = block->buffer();
        bodyLength = block->dataLength();
    }
    status.setSuccess();
    aliasesOf(processor).addAlias(label, labelLength, bodyText, bodyLength, processor->getTree(), status);
}

void aliasDefineQA(CPSrun* processor, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun*,
                   HeaderSrun*, ParseStatusSrun& status)
{
    int labelLength = 0;
    const char* label = labelArgument(arguments, labelLength);
    AliasSrun alias;
    const bool known = aliasesOf(processor).aliasFor(label, labelLength, alias) == TrueSrun;
    const int length = known ? alias.getBodySize() : 0;
    // A copy: the alias may be deleted before the response is written.
    addResponse(responses, new BlockDTO(const_cast<char*>(alias.getBody()), length, TrueSrun, TrueSrun), status);
}

void aliasDeleteNameCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun*, HeaderSrun*,
                       ParseStatusSrun& status)
{
    int labelLength = 0;
    const char* label = labelArgument(arguments, labelLength);
    aliasesOf(processor).deleteAlias(label, labelLength, status);
}

void aliasDeleteAllCA(CPSrun* processor, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    aliasesOf(processor).deleteAll();
    status.setSuccess();
}

void aliasCatalogQA(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                    ParseStatusSrun& status)
{
    AliasLabelSrun labels[MAX_ALIAS_DEFINITIONS_SRUN];
    int count = 0;
    aliasesOf(processor).catalog(labels, count);
    if (count == 0) {
        addResponse(responses, new StringBufDTO("", 0, TrueSrun, TrueSrun), status);
        return;
    }
    for (int i = 0; i < count; ++i) {
        char text[MAXKWSIZE_SRUN + 16];
        labels[i].getString(text, sizeof text);
        const int length = std::min(static_cast<int>(std::strlen(text)), kCatalogLabelMax);
        addResponse(responses, new StringBufDTO(text, length, TrueSrun, TrueSrun), status);
    }
}

void aliasStateCA(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun*, HeaderSrun*,
                  ParseStatusSrun& status)
{
    BoolDTO* on = argument(arguments, 0)->asBoolDTO();
    SYS_ASSERT(on != nullptr && processor != nullptr);
    processor->aliasFlag = on->isTrue() ? 1 : 0;
    status.setSuccess();
}

void aliasStateQA(CPSrun* processor, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun*, HeaderSrun*,
                  ParseStatusSrun& status)
{
    SYS_ASSERT(processor != nullptr);
    addResponse(responses, new BoolDTO(processor->aliasFlag != 0 ? TrueSrun : FalseSrun), status);
}
