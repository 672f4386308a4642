// Pixel-map libraries over a fresh pass of an environment, and numpy's reading
// of a map: the map saved as its counts and a script run on it that prints
// numbers.
#pragma once
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "mathmeas/compiler/mathmeas_environment.h"
#include "mathmeas/compiler/mathmeas_environment_manager.h"
#include "measurements/meas_library.h"
#include "measurements/tests/meas_record_fixture.h"

namespace meastest {

// The manager lends the environment, which the library would delete otherwise.
template <typename L>
struct MapLibrary {
    MapLibrary(PixelMap& map, MathMeas_Environment& env)
        : lib((env.qmlSrcGet(0).init(), map.s.get()), &env, &manager, nullptr)
    {
    }
    MathMeas_Environment_Manager manager;
    L lib;
};

inline double measure(Measurements& lib, MathMeas_MeasName name, Qual& q)
{
    q = QUAL_NOTYETCOMPUTED;
    return lib.calcMeasurement(name, &q, nullptr);
}

// In the script: a[column, row] the counts (row 0 at the bottom) and value(r)
// the level a row shows.
inline std::vector<double> numpyOnMap(PixelMap& m, const std::string& script)
{
    char dir[] = "/tmp/pixmaporacleXXXXXX";
    if (mkdtemp(dir) == nullptr)
        return {};
    const std::string base = dir;
    {
        std::ofstream cells(base + "/map.bin", std::ios::binary);
        cells.write(reinterpret_cast<const char*>(m.cells.data()),
                    static_cast<std::streamsize>(m.cells.size() * sizeof(uint64_t)));
        std::ofstream py(base + "/oracle.py");
        py << "import sys, numpy as np\n"
              "a = np.fromfile(sys.argv[1], dtype=np.uint64).reshape(500, 200)[:, ::-1].astype(float)\n"
              "value = lambda r: (np.asarray(r) - 99) * 0.01\n"
           << script;
    }
    FILE* pipe = popen(("/usr/bin/python3 " + base + "/oracle.py " + base + "/map.bin").c_str(), "r");
    std::vector<double> out;
    if (pipe != nullptr) {
        char buf[4096];
        std::string text;
        while (std::fgets(buf, sizeof buf, pipe) != nullptr)
            text += buf;
        pclose(pipe);
        std::istringstream in(text);
        for (double v; in >> v;)
            out.push_back(v);
    }
    std::remove((base + "/map.bin").c_str());
    std::remove((base + "/oracle.py").c_str());
    rmdir(dir);
    return out;
}

}  // namespace meastest
