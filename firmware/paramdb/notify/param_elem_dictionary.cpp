#include "paramdb/param_elem_dictionary.h"

void ParamElemDictionary::remove(uint32_t paramId, int32_t elem)
{
    auto it = dict.find(paramId);
    if (it == dict.end())
        return;
    it->second.remove(elem);
    if (it->second.isEmpty())
        dict.erase(it);
}

bool ParamElemDictionary::contains(uint32_t paramId, int32_t elem) const
{
    auto it = dict.find(paramId);
    return it != dict.end() && it->second.contains(elem);
}

int32_t ParamElemDictionary::numPairs() const
{
    int32_t n = 0;
    for (const auto& entry : dict)
        n += entry.second.entries();
    return n;
}

void ParamElemDictionary::getPairs(dbmsParameterChangeNoticeType* out) const
{
    for (const auto& entry : dict)
        for (int32_t elem : entry.second)
            *out++ = {entry.first, elem};
}
