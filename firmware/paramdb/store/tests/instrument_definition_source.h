// The instrument's definition source as text, for tests that compile, parse or
// edit it (MVL_DBDEF_SOURCE names the file).
#pragma once
#include <fstream>
#include <sstream>
#include <string>
#include "mvl_test_paths.h"

namespace storetest {

inline std::string instrumentDefinitionSource()
{
    std::ifstream in(MVL_DBDEF_SOURCE);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace storetest
