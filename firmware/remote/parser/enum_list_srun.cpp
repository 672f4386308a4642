#include "enum_list_srun.h"

EnumListSrun::EnumListSrun(std::initializer_list<const char*> given)
{
    for (const char* k : given) {
        if (k == nullptr || *k == '\0' || count() == kMaxInitialKeywords)
            break;
        keywords.emplace_back(k);
    }
}

EnumListSrun::EnumListSrun(int n, const char* const* given)
{
    for (int i = 0; i < n && i < kMaxInitialKeywords && given != nullptr; ++i)
        keywords.emplace_back(given[i] != nullptr ? given[i] : "");
}

void EnumListSrun::addEnum(const char* keyword)
{
    if (keyword != nullptr)
        keywords.emplace_back(keyword);
}

const char* EnumListSrun::keyword(int i) const
{
    return i >= 0 && i < count() ? keywords[static_cast<size_t>(i)].c_str() : nullptr;
}
