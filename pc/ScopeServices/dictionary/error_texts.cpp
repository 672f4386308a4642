// The instrument's error texts: a map from type code to text, built once.
#include "isdb_dictionary.h"

#include "mfc/collections.h"

namespace osv {

namespace {

struct ErrorTextRow {
    int32_t code;
    const char* text;
};

constexpr ErrorTextRow kErrorTexts[] = {
#include "error_text_rows.inc"
};

using ErrorTextMap = CMap<long, long, const char*, const char*>;

const ErrorTextMap& errorTexts()
{
    static ErrorTextMap map;
    static const bool built = [] {
        map.InitHashTable(17);
        for (const ErrorTextRow& r : kErrorTexts) map.SetAt(r.code, r.text);
        return true;
    }();
    (void)built;
    return map;
}

}  // namespace

const char* instrumentErrorText(int32_t code)
{
    const char* text = "";
    errorTexts().Lookup(code, text);
    return text;
}

}  // namespace osv
