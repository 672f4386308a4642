// A fixed set of argument objects handed out by class: the measurement argument
// keeps one object per kind it may read and takes them in turn.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/bool_srun.h"

class DTOSetSrun {
public:
    explicit DTOSetSrun(int32_t n);
    // Deletes its objects.
    ~DTOSetSrun();
    DTOSetSrun(const DTOSetSrun&) = delete;
    DTOSetSrun& operator=(const DTOSetSrun&) = delete;

    // Places object at position (0 <= position < n, the position free).
    void add(int32_t position, DTO* object);
    // The first object of that class not in use, now in use; null when none.
    DTO* getDto(DTOClassSrun type);
    // The object is free again.
    void returnDto(DTO* object);
    // Every object free.
    void reset();
    // Every object's storage class.
    void setTypes(DTOStorageClassSrun storage);
    void selfCheck() const;

private:
    int32_t n;
    DTO** objects;
    BoolSrun* inUse;
};
