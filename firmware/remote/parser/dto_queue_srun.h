// The response objects a driver holds while their bytes wait in its output: each
// filed under the id of the free request that releases it.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"

class DTO;

constexpr int DTOQUEUELENGTHSRUN = 100;

// A ring of DTOQUEUELENGTHSRUN entries, oldest at head. The queue owns nothing:
// a removed object is released through its own freeSelf.
class DTOQueueSrun {
public:
    // An object that is not busy is released at once; a busy one is appended
    // (a full ring is an assertion).
    void add(DTO* object, int32_t id);
    // Removes the head: free releases its object, else only clears its busy flag.
    void clearHead(BoolSrun free);
    // Removes entries from the head while they carry id, releasing each object
    // except keep, whose busy flag is only cleared.
    void clear(int32_t id, DTO* keep);
    void clearAll();   // releases every entry
    void reset();      // empties the ring, releasing nothing
    void selfCheck() const;

    int count() const { return cnt; }

private:
    struct Entry {
        int32_t id;
        DTO* object;
    };
    Entry entries[DTOQUEUELENGTHSRUN] = {};
    int32_t cnt = 0;
    int32_t head = 0;
    int32_t tail = 0;
};
