#include "enum_list_srun.h"

#include <cstdio>
#include <cstring>

#include "platform/sys_assert.h"
#include "remote/parser/buffer_stream_srun.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "remote/parser/header_srun.h"
#include "remote/parser/help_buffer_srun.h"

namespace {

constexpr int kResponseFormSize = 21;

char toUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char toLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool takesSuffix(const KWDefSrun& def) { return def.hasSuffix() == TrueSrun || def.hasIndefSuffix() == TrueSrun; }

}  // namespace

EnumListSrun::EnumListSrun(std::initializer_list<const char*> names)
{
    for (const char* n : names) {
        if (n == nullptr || numEnums == kMaxInitialKeywords)
            break;
        addEnum(n);
    }
}

EnumListSrun::EnumListSrun(int n, const char* const* names)
{
    SYS_ASSERT(n > 0 && names != nullptr && "enumerator names missing");
    for (int i = 0; i < n; ++i)
        addEnum(names[i]);
}

void EnumListSrun::addEnum(const char* name)
{
    SYS_ASSERT(numEnums < MAX_ENUM_LIST_SRUN && "enumeration list is full");
    SYS_ASSERT(name != nullptr && "enumerator name missing");
    SYS_ASSERT(name[0] != '\0' && "enumerator name empty");
    // The definition parser reads from a stream over a copy of its own.
    char copy[MAXKWSIZE_SRUN + 8];
    const size_t length = strnlen(name, sizeof copy);
    SYS_ASSERT(length < sizeof copy && "enumerator name too long");
    std::memcpy(copy, name, length + 1);
    BufferStreamSrun stream(copy, static_cast<int>(length));
    PTErrorSrun error;
    const BoolSrun parsed = enums[numEnums].parsePlainKWDef(stream, error);
    SYS_ASSERT(parsed == TrueSrun && "enumerator name is not a keyword");
    SYS_ASSERT(stream.isEmpty() && "enumerator name not consumed");
    ++numEnums;
}

const KWDefSrun& EnumListSrun::at(int index) const
{
    SYS_ASSERT(index >= 0 && index < numEnums && "enumerator index outside the list");
    return enums[index];
}

int EnumListSrun::matchEnum(const KeywordSrun* keyword) const
{
    SYS_ASSERT(keyword != nullptr);
    for (int i = 0; i < numEnums; ++i) {
        const KWDefSrun& def = enums[i];
        if (def.isMatch(*keyword) == FalseSrun)
            continue;
        // CH4 takes only CH4; an open suffix ("E4_?") stands for the digit 0
        // alone, so that E4_1 never selects E4_0.
        if (def.hasIndefSuffix() == TrueSrun ? keyword->getSuffix() == 0
                                             : keyword->getSuffix() == def.suffixRange())
            return i;
    }
    return -1;
}

void EnumListSrun::fetchEnum(int index, char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > 0);
    const KWDefSrun& def = at(index);
    if (def.hasShortForm() == TrueSrun)
        def.shortForm(buffer, size);
    else
        def.longForm(buffer, size);
}

void EnumListSrun::fetchLongEnum(int index, char* buffer, int size) const
{
    SYS_ASSERT(buffer != nullptr && size > 0);
    const KWDefSrun& def = at(index);
    if (takesSuffix(def)) {
        const int suffix = def.hasIndefSuffix() == TrueSrun ? 0 : static_cast<int>(def.suffixRange());
        std::snprintf(buffer, static_cast<size_t>(size), "%s%d", def.asString(), suffix);
    } else {
        def.longForm(buffer, size);
    }
    buffer[size - 1] = '\0';
}

void EnumListSrun::format(int index, DriverSrun* driver, ParseStatusSrun& status) const
{
    SYS_ASSERT(driver != nullptr);
    status.setSuccess();
    if (index == -1)
        return;
    char form[kResponseFormSize];
    fetchEnum(index, form, sizeof form);
    for (char* c = form; *c != '\0'; ++c)
        *c = toUpper(*c);
    driver->putBufCopy(form);
}

void EnumListSrun::generateHelpString(HelpBufferSrun& help) const
{
    for (int i = 0; i < numEnums; ++i) {
        const KWDefSrun& def = enums[i];
        char form[MAXKWSIZE_SRUN + 1];
        def.longForm(form, sizeof form);
        for (int k = def.shortFormLength(); form[k] != '\0'; ++k)
            form[k] = toLower(form[k]);
        if (i > 0)
            help << '|';
        help << form;
        if (takesSuffix(def))
            help << "[1]";
    }
}

void EnumListSrun::selfCheck() const
{
    SYS_ASSERT(refCount > 0 && "enumeration list without references");
    SYS_ASSERT(numEnums >= 0 && numEnums <= MAX_ENUM_LIST_SRUN && "enumerator count out of range");
    for (int i = 0; i < numEnums; ++i)
        enums[i].selfCheck();
}

void EnumListSrun::decRefCount()
{
    const int32_t before = refCount.fetch_sub(1);
    SYS_ASSERT(before > 0);
    if (before == 1)
        delete this;
}
