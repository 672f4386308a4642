// Entry points of the definition compiler.
#include "dbf_compiler.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <unistd.h>

#include "dbf_layout.h"
#include "dbf_source.h"

bool dbfCompile(const std::string& sourceText, const std::string& sourceName, std::vector<uint8_t>& dbfOut,
                std::string& error) {
    dbfOut.clear();
    try {
        dbfOut = dbfgen::buildDefinitionFile(dbfgen::parseDefinition(sourceText));
        return true;
    } catch (const dbfgen::SourceError& e) {
        error = sourceName + ":" + (e.line() > 0 ? std::to_string(e.line()) + ":" : std::string()) + " " + e.what();
    }
    dbfOut.clear();
    return false;
}

bool dbfWriteFileAtomic(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string temp = path + ".tmp." + std::to_string(::getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = "cannot create " + temp + ": " + std::strerror(errno);
            return false;
        }
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            error = "cannot write " + temp;
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        error = "cannot rename " + temp + " to " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

uint32_t dbfCrc32(const uint8_t* data, std::size_t length, uint32_t crc) {
    return dbfgen::crc32Update(data, length, crc);
}
