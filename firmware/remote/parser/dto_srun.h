// Argument and response objects of remote commands, and the lists that carry them
// between the command processor and an action. The grammar runner collects the
// argument objects of a unit in a list; a query action appends response objects,
// which the list writes out in their remote form and hands to the driver.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/basic_dtos.h"
#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/bool_srun.h"

class CPSrun;
class DriverSrun;
class ParseStatusSrun;

constexpr int MAX_DTO_LIST_SIZE_SRUN = 256;

// An argument or result list: up to 256 objects, the same object possibly more
// than once (a repeated argument). The list owns nothing until freeDTOs; a list
// destroyed while it still holds objects releases them.
class DTOListSrun {
public:
    DTOListSrun() = default;
    ~DTOListSrun() { freeDTOs(); }
    DTOListSrun(const DTOListSrun&) = delete;
    DTOListSrun& operator=(const DTOListSrun&) = delete;

    // Appends; error 100 "Too many parameters" when the list is full.
    void add(DTO* object, ParseStatusSrun& status);
    // Appends; the list must not be full.
    void add(DTO* object);
    // Removes the first occurrence (later entries move up); absent is no change.
    void remove(DTO* object);
    // Removes the first occurrence of each object of other.
    void remove(const DTOListSrun& other);
    // Object i; null outside 0 <= i < size().
    DTO* fetch(int i) const;
    int size() const { return cnt; }
    int count() const { return cnt; }
    BoolSrun isEntered(const DTO* object) const;
    // Each object once, in order of first occurrence, into array (at least size()
    // entries); answers how many.
    int buildUniqueList(DTO** array) const;
    // This list made of the distinct objects of other.
    void createUniqueList(const DTOListSrun& other);
    // freeSelf once per distinct object, then empty.
    void freeDTOs();
    // Writes the objects separated by ",", hands each distinct one to the driver,
    // tells it the output is complete, takes them out of cpList when given and
    // empties the list.
    void format(CPSrun* processor, DriverSrun* driver, ParseStatusSrun& status, DTOListSrun* cpList);
    // Forgets the objects without releasing them.
    void clear();
    void selfCheck() const;

private:
    DTO* objects[MAX_DTO_LIST_SIZE_SRUN] = {};
    int32_t cnt = 0;
};
