// The generic query and set of enumerated parameters by keyword.
#include <cctype>
#include <cstring>
#include <string>

#include "hostlink/gpib/gpib_actions.h"
#include "hostlink/gpib/gpib_control_layer.h"
#include "hostlink/gpib/gpib_enums.h"
#include "paramdb/dbms_records.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"

void gpibGetEnum(CPSrun* cp, DTOListSrun*, DTOListSrun* responses, GenericDriverSrun* driver,
                 HeaderSrun* header, ParseStatusSrun& status, uint32_t parameterId,
                 int32_t keywordIndex, int32_t rule)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    dbmsInOutCurrValueDataType v = {};
    if (gpibAddGetToBatch(parameterId, element, &v) != 0)
        return;
    // gpibGetEnumStr logs the value when the parameter has no row for it; the
    // controller is told through the event queue instead of waiting for an answer.
    const char* stored = gpibGetEnumStr(parameterId, v.enumValue);
    if (stored == nullptr) {
        status.setError(kEventParameterError, kNoKeywordText, nullptr);
        return;
    }
    std::string keyword = stored;
    // The GPIB port's processor decides the form for every channel.
    CPSrun* port = gpibPortProcessor();
    if (port != nullptr && port->verboseFlag) {
        for (char& c : keyword)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // A keyword ending in 0 after a non-digit is written with "?" in keyword lists.
    std::string listKeyword = keyword;
    const size_t n = listKeyword.size();
    if (n >= 2 && listKeyword[n - 1] == '0' &&
        !std::isdigit(static_cast<unsigned char>(listKeyword[n - 2])))
        listKeyword[n - 1] = '?';
    auto* response = new EnumDTO(listKeyword.c_str());
    ParseStatusSrun matchStatus;
    response->setValue(keyword.c_str(), matchStatus);
    response->makeDynamic();
    if (responses != nullptr)
        responses->add(response);
    else
        delete response;
    status.setSuccess();
}

void gpibSetEnum(CPSrun* cp, DTOListSrun* args, GenericDriverSrun* driver, HeaderSrun* header,
                 ParseStatusSrun& status, uint32_t parameterId, int32_t keywordIndex, int32_t rule,
                 int32_t termination, int32_t mode)
{
    gpibNoteChannel(cp, driver);
    const int32_t element = gpibComputeElement(header, keywordIndex, rule);
    auto* arg = dynamic_cast<EnumDTO*>(args != nullptr ? args->fetch(0) : nullptr);
    if (arg == nullptr)
        return;
    char keyword[64] = {};
    arg->getLongValue(keyword, sizeof keyword);
    const int32_t value = gpibGetEnumVal(parameterId, keyword);
    if (value == -1)
        return;   // logged by the lookup
    NrfDTO number;
    number.setLongLongValue(static_cast<int64_t>(static_cast<uint32_t>(value)));
    gpibSet(parameterId, &number, driver, element, termination, mode);
    status.setSuccess();
}
