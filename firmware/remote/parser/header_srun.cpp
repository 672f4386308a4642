#include "remote/parser/header_srun.h"

#include <cctype>

#include "remote/parser/ee_info_srun.h"

std::string KeywordSrun::text(bool longForm) const
{
    std::string s;
    for (char c : definition) {
        if (!longForm && std::islower(static_cast<unsigned char>(c)))
            break;
        s += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    if (takesSuffix)
        s += std::to_string(suffix);
    return s;
}

KeywordSrun* HeaderSrun::keyword(int i)
{
    return i >= 0 && i < numKeywords() ? &keywords[static_cast<size_t>(i)] : nullptr;
}

const KeywordSrun* HeaderSrun::keyword(int i) const
{
    return i >= 0 && i < numKeywords() ? &keywords[static_cast<size_t>(i)] : nullptr;
}

int32_t HeaderSrun::suffix(int i) const
{
    const KeywordSrun* k = keyword(i);
    return k != nullptr ? k->getSuffix() : 0;
}

void HeaderSrun::init()
{
    for (KeywordSrun& k : keywords)
        k.setSuffix(k.hasSuffix() ? 1 : 0);
}

bool HeaderSrun::selfCheck(ParseStatusSrun& status) const
{
    if (keywords.empty()) {
        status.setError(kEventUndefinedHeader, nullptr, 0);
        return false;
    }
    for (const KeywordSrun& k : keywords) {
        if (k.hasSuffix() && (k.getSuffix() < 1 || k.getSuffix() > 99999)) {
            status.setError(114, nullptr, 0);
            return false;
        }
    }
    status.setSuccess();
    return true;
}

std::string HeaderSrun::responseText(bool longForm) const
{
    std::string s;
    for (const KeywordSrun& k : keywords) {
        if (!common)
            s += ':';
        s += k.text(longForm);
    }
    return s;
}
