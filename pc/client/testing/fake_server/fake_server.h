// A fake instrument server for the tests of the user-interface modules: an
// in-process server of the services server's class ("ISDBParams.ISDBParams")
// that a test registers in its own copy of the build's registry, so that the
// client library runs over it unchanged. It serves the parameters of the client
// library's dictionary from a table (the text file named by MVL_FAKE_SERVER, or
// this API), applies sets, steps and knob changes as the instrument would and
// notifies them later from the creating thread's message loop, and journals
// every call ("Method 0xID INDEX ...", also in "<table>.journal").
//
// Table file, one line each ('#' starts a comment; INDEX -1 for a scalar):
//   state up|down|absent
//   value NAME INDEX VALUE           integer, real (with a point) or "text"
//   units NAME INDEX TEXT
//   limits NAME INDEX MIN MAX RES
//   offer NAME INDEX ENUMID[=SHORT][!]...   the offered enumerators (! unavailable now)
//   knob 1|2 SETNAME SETINDEX GETNAME GETINDEX
//   fail METHOD 0xHRESULT [COUNT]     the next COUNT calls (all without) fail with it
//   absent NAME                      not in this instrument's database: its calls fail with E_INVALIDARG
// The file is read again when its text changes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "com/objbase.h"
#include "com/oleauto.h"

namespace fakeisdb {

enum class State { Absent, LinkDown, Up };

// The display object the server reports under any point inside its bounds
// (instrument coordinates, edges included).
struct ScreenObject {
    std::vector<long> outline;  // x, y pairs
    long left = 0, top = 0, right = 0, bottom = 0;
    long direction = 2;
    long assignKnobs = 0;
    long setTop = 0, getTop = 0, setBottom = 0, getBottom = 0, knobIndex = -1;
};

struct Offered {
    long id;
    std::string shortText;
    bool valid = true;
};

// The server's table; one per process, shared by every object of the class.
class Table {
public:
    static Table& instance();

    // Back to an empty table in state Up (no file), journal cleared.
    void reset();
    // Reads a table file (false with the reason); its journal is "<path>.journal".
    bool load(const std::string& path, std::string& why);

    void setState(State s);
    State state();

    // Values of any parameter of the dictionary, by name or id.
    void setValue(const std::string& name, long index, const VARIANT& v);
    void setLong(const std::string& name, long index, long v);
    void setReal(const std::string& name, long index, double v);
    void setText(const std::string& name, long index, const std::string& v);
    bool value(const std::string& name, long index, VARIANT& out);   // a copy; false for an unknown name
    long longValue(const std::string& name, long index);
    void setUnits(const std::string& name, long index, const std::string& units);
    void setLimits(const std::string& name, long index, double min, double max, double res);
    void setOffered(const std::string& name, long index, const std::vector<Offered>& offered);
    void setKnob(int knob, long setId, long setIndex, long getId, long getIndex);
    // GetObjectEx picks it (journalled "GetObjectEx X Y"); SetObject, AreaSelect
    // and ReleaseObject are journalled with their arguments.
    void setScreenObject(const ScreenObject& object);
    void clearScreenObject();

    // A parameter this instrument's database lacks (or has again): every call
    // naming it fails with E_INVALIDARG, as the services server answers an
    // unknown identifier, and it never notifies.
    void setAbsent(const std::string& name, bool absent = true);

    // The next count calls of the method (every later one when count < 0) fail with hr.
    void failOn(const std::string& method, HRESULT hr, int count = -1);
    // Runs inside every later call of the method (none when empty), as the
    // caller's messages run while a call to the real server waits for its reply.
    void whileCalling(const std::string& method, std::function<void()> during);

    // A change notification of any element, delivered from the message loop.
    void notify(const std::string& name, long index);
    // The same without its change record (a null IChgNotifyData).
    void notifyWithoutRecord(const std::string& name, long index);

    std::vector<std::string> journal();
    void clearJournal();
    // Journal lines starting with prefix.
    size_t count(const std::string& prefix);

    // The path of the server library (for InprocServer32).
    static std::string libraryPath();
};

// Registers the fake under the services server's class and ProgID in the
// registry of MVL_REGISTRY_DIR (never the build's own); S_OK.
HRESULT registerServer();

}  // namespace fakeisdb
