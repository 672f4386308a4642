#include "remote/parser/arguments/measure_dto.h"

#include "platform/sys_assert.h"
#include "remote/parser/arguments/char_dto.h"
#include "remote/parser/arguments/number_reading.h"
#include "remote/parser/arguments/nrf_dto.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_set_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

constexpr int kNumbers = 4;
constexpr int kWords = 2;

}  // namespace

MeasureDTO::MeasureDTO() : entries(new DTOSetSrun(kNumbers + kWords))
{
    for (int i = 0; i < kNumbers; ++i)
        entries->add(i, new NrfDTO);
    for (int i = 0; i < kWords; ++i)
        entries->add(kNumbers + i, new CharDTO);
    for (ChannelListDTO*& source : sources)
        source = new ChannelListDTO;
}

MeasureDTO::~MeasureDTO()
{
    delete entries;
    for (ChannelListDTO* source : sources)
        delete source;
}

void MeasureDTO::setSubTypes() { entries->setTypes(getStorageClass()); }

void MeasureDTO::reset()
{
    listsParsed = 0;
    entries->reset();
    for (int l = 0; l < MAX_LISTS_SRUN; ++l) {
        entryCount[l] = 0;
        listOf[l] = 0;
        for (DTO*& entry : listEntries[l])
            entry = nullptr;
    }
    for (BoolSrun& flag : present)
        flag = FalseSrun;
}

void MeasureDTO::parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix)
{
    SYS_ASSERT(driver != nullptr);
    SYS_ASSERT(suffix == nullptr && "a measurement argument takes no unit");
    setSubTypes();
    reset();
    status.setSuccess();

    bool sourcesBegun = false;
    while (listsParsed < MAX_LISTS_SRUN) {
        driver->skipWhiteSpace();
        if (numreading::takeEvent(driver, status))
            return;
        if (listsParsed > 0) {
            if (!driver->peek().isChar(','))
                break;
            driver->consumeMsg();
            driver->skipWhiteSpace();
        }
        if (!driver->peek().isChar('(')) {
            parseList(driver, status);
            if (!status.isSuccess())
                return;
            break;
        }
        const DriverMsgSrun paren = driver->peek();
        driver->consumeMsg();
        driver->skipWhiteSpace();
        if (driver->peek().isChar('@')) {
            // The sources begin; the channel list reads its own "(".
            if (driver->unGetMsg(paren) == FalseSrun) {
                status.setError(102, "", nullptr);
                return;
            }
            sourcesBegun = true;
            break;
        }
        parseList(driver, status);
        if (!status.isSuccess())
            return;
        driver->skipWhiteSpace();
        if (!driver->peek().isChar(')')) {
            if (!numreading::takeEvent(driver, status))
                status.setError(102, "Expected ')'", nullptr);
            return;
        }
        driver->consumeMsg();
    }

    for (int s = 0; s < MAX_SRC_LISTS_SRUN; ++s) {
        driver->skipWhiteSpace();
        if (!sourcesBegun) {
            if (!driver->peek().isChar(','))
                break;
            driver->consumeMsg();
            driver->skipWhiteSpace();
        }
        sourcesBegun = false;
        if (!driver->peek().isChar('('))
            break;
        sources[s]->parse(driver, status, nullptr);
        if (!status.isSuccess())
            return;
        present[FirstSourceListSrun + s] = TrueSrun;
    }

    processParameters();
    status.setSuccess();
}

void MeasureDTO::parseList(DriverSrun* driver, ParseStatusSrun& status)
{
    for (;;) {
        parseDTO(driver, status);
        if (!status.isSuccess())
            return;
        driver->skipWhiteSpace();
        if (!driver->peek().isChar(','))
            break;
        const DriverMsgSrun comma = driver->peek();
        driver->consumeMsg();
        driver->skipWhiteSpace();
        if (driver->peek().isChar('(')) {
            // The next parenthesised list or a source: the comma is its lead.
            if (driver->unGetMsg(comma) == FalseSrun) {
                status.setError(102, "", nullptr);
                return;
            }
            break;
        }
    }
    ++listsParsed;
    status.setSuccess();
}

void MeasureDTO::parseDTO(DriverSrun* driver, ParseStatusSrun& status)
{
    int32_t& count = entryCount[listsParsed];
    if (count >= MAX_LIST_ENTRIES_SRUN) {
        status.setError(102, "Parameters exceeded memory", nullptr);
        return;
    }
    for (DTOClassSrun kind : {nrfDTO, charDTO}) {
        DTO* entry = entries->getDto(kind);
        if (entry == nullptr)
            continue;
        entry->parse(driver, status, nullptr);
        if (status.isError() || status.isEvent())
            return;
        if (status.isSuccess()) {
            listEntries[listsParsed][count++] = entry;
            return;
        }
        if (numreading::takeEvent(driver, status))
            return;
        entries->returnDto(entry);
    }
    status.setError(104, "Unrecognized measurement data", nullptr);
}

void MeasureDTO::processParameters()
{
    static const MeasureParameterSrun kOne[] = {FunctionParametersSrun};
    static const MeasureParameterSrun kTwo[] = {FundamentalParametersSrun, FunctionParametersSrun};
    static const MeasureParameterSrun kThree[] = {PresentationParametersSrun, FundamentalParametersSrun,
                                                  FunctionParametersSrun};
    const MeasureParameterSrun* kinds = listsParsed == 1 ? kOne : listsParsed == 2 ? kTwo : kThree;
    for (int l = 0; l < listsParsed; ++l) {
        present[kinds[l]] = TrueSrun;
        listOf[kinds[l]] = l;
    }
}

bool MeasureDTO::hasParameter(MeasureParameterSrun kind) const
{
    SYS_ASSERT(kind >= 0 && kind < MAX_LISTS_SRUN + MAX_SRC_LISTS_SRUN);
    return present[kind] == TrueSrun;
}

int MeasureDTO::numDTOs(MeasureParameterSrun kind) const
{
    SYS_ASSERT(hasParameter(kind) && "asking for a measurement parameter not given");
    if (kind >= FirstSourceListSrun)
        return 1;
    return entryCount[listOf[kind]];
}

DTO* MeasureDTO::getParameter(MeasureParameterSrun kind, int n)
{
    SYS_ASSERT(hasParameter(kind) && "asking for a measurement parameter not given");
    if (kind >= FirstSourceListSrun) {
        SYS_ASSERT(n == 0);
        return sources[kind - FirstSourceListSrun];
    }
    SYS_ASSERT(n >= 0 && n < entryCount[listOf[kind]]);
    return listEntries[listOf[kind]][n];
}

void MeasureDTO::errorForParseToPDUS(ErrorCodeSrun& code, const char*& t)
{
    code = 102;
    t = "Unexpected input following measurement data";
}

void MeasureDTO::generateHelpString(HelpBufferSrun& help)
{
    help << "[[[(<presentation parameters>)]";
    help << ",(<fundamental measurement parameters>)]";
    help << ",<measurement function parameters>]";
    help << "[,<source list>]";
}

void MeasureDTO::selfCheck() const
{
    SYS_ASSERT(classType() == measureDTO);
    entries->selfCheck();
}

void MeasureDTO::dtoFormatter(DriverSrun*, ParseStatusSrun&)
{
    SYS_ASSERT(false && "a measurement argument is never written");
}
