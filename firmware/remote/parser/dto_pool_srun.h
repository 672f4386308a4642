// A command processor's shared argument objects: one static object for each "s"
// slot of each grammar of its keyword tree, found again by the slot's address.
#pragma once
#include <cstdint>

#include "remote/parser/bool_srun.h"
#include "remote/parser/dto_node_helper_srun.h"

class DTOPoolSrun {
public:
    DTOPoolSrun();
    // Deletes the objects it made and its arrays.
    ~DTOPoolSrun();
    DTOPoolSrun(const DTOPoolSrun&) = delete;
    DTOPoolSrun& operator=(const DTOPoolSrun&) = delete;

    // Makes the slot's object with its factory, marks it static and files it
    // under the slot's address (the arrays grow by 16 when full).
    // The factory is called with the vector and the slot index when given.
    void add(const GrammarWordSrun* slot, const GrammarWordSrun* vector = nullptr, int index = 0);
    // The object of the first entry of that slot; a missing entry is an assertion.
    DTO* lookup(const GrammarWordSrun* slot) const;
    void selfCheck() const;

    int32_t size() const { return pos; }
    int32_t capacity() const { return len; }

private:
    int32_t len;
    DTO** addr;
    const GrammarWordSrun** func;
    BoolSrun inRom = FalseSrun;
    int32_t pos = 0;
    int32_t clonePos = 0;
};
