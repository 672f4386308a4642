#include "remote/parser/dto_node_helper_srun.h"

#include "platform/sys_assert.h"
#include "remote/parser/cp_srun.h"
#include "remote/parser/driver_srun.h"
#include "remote/parser/dto_pool_srun.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"

namespace {

// One run of a grammar: what every element needs.
struct Run {
    const GrammarWordSrun* vector;
    CPSrun* cp;
    DriverSrun* driver;
    DTOListSrun* args;
};

int readCount(const char*& cursor)
{
    SYS_ASSERT(*cursor >= '0' && *cursor <= '9' && "grammar count missing");
    int n = *cursor++ - '0';
    if (*cursor >= '0' && *cursor <= '9')
        n = n * 10 + (*cursor++ - '0');
    return n;
}

bool canStartData(const DriverMsgSrun& msg)
{
    if (msg.getType() != CharMsgSrun)
        return false;
    const char c = msg.getChar();
    if ((ParserCharacterSetsSrun[static_cast<uint8_t>(c)] & (CC_ALPHA_SRUN | CC_DIGIT_SRUN)) != 0)
        return true;
    return c == '#' || c == '"' || c == '\'' || c == '(' || c == '+' || c == '-';
}

DTO* fetchDTO(Run& r, char code, int slot)
{
    DTO* object = nullptr;
    switch (code) {
    case 'd': {
        auto factory = reinterpret_cast<DTOFactorySrun>(r.vector[slot]);
        object = factory(r.vector, r.cp, code, slot);
        SYS_ASSERT(object != nullptr);
        object->makeDynamic();
        break;
    }
    case 'p':
        object = reinterpret_cast<DTO*>(r.vector[slot]);
        break;
    case 's':
        object = r.cp->getDTOPool()->lookup(&r.vector[slot]);
        break;
    default:
        SYS_ASSERT(false && "grammar leaf code unknown");
    }
    SYS_ASSERT(object != nullptr);
    return object;
}

// Fetches and locks; inside a repetition only the first fetch locks and
// initialises. Null with the driver event in status when a lock wait ended.
DTO* fetchLockAndInitializeDTO(Run& r, char code, int slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    DTO* object = fetchDTO(r, code, slot);
    DTOListSrun* cpList = r.cp->getCPDTOList();
    if (repetition == nullptr || repetition->isEntered(object) == FalseSrun) {
        object->lock(r.driver, status);
        if (!status.isSuccess()) {
            if (object->isDynamic())
                delete object;
            return nullptr;
        }
        if (repetition != nullptr) {
            object->initializeForRepetition();
            repetition->add(object, status);
            if (!status.isSuccess()) {
                object->freeSelf();
                return nullptr;
            }
        }
    }
    if (cpList->isEntered(object) == FalseSrun) {
        // The processor's list holds as many objects as an argument list.
        cpList->add(object, status);
        if (!status.isSuccess()) {
            object->freeSelf();
            return nullptr;
        }
    }
    return object;
}

void parsePDUS(Run& r, ParseStatusSrun& status)
{
    int32_t& state = r.cp->separatorState;
    status.setSuccess();
    if (state == SepFirstSrun || state == SepCommaSeenSrun)
        return;
    DriverMsgSrun next = r.driver->peek();
    if (next.isChar(',')) {
        r.driver->consumeMsg();
        r.driver->skipWhiteSpace();
        state = SepCommaSeenSrun;
        return;
    }
    if (next.getType() == CharMsgSrun || next.isPMT() == TrueSrun) {
        if (state == SepOptionalSrun) {
            state = SepAfterArgumentSrun;
            status.setFailure(102, "Missing separator", nullptr);
        } else {
            status.setError(109, "Comma not found", nullptr);
        }
        return;
    }
    r.driver->consumeMsg();
    status.setEvent(next);
}

void parseElement(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status);

// Runs the element at cursor and leaves cursor and slot past it, however it ended.
void runElement(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    const char* c = cursor;
    int s = slot;
    parseElement(r, c, s, repetition, status);
    DTONodeHelperSrun::movePast(cursor, slot);
}

void closeUnit(Run& r, DTO* object, ParseStatusSrun& status)
{
    object->storeForRepetition(status);
    // A number array refuses the value past its capacity: the command fails
    // with that error rather than run without it. Curve input is chunked: its
    // full chunk hands the rest of the unit to the action.
    if (status.state() == ParseStatusSrun::ErrorSrun && object->asNrfArrayDTO() != nullptr &&
        object->asNrfWfmInDTO() == nullptr)
        return;
    if (status.state() == ParseStatusSrun::ErrorSrun) {
        // The object takes no further value: the rest of the unit is its own.
        status.setSuccess();
        object->parseToPDUS(r.driver, status);
        r.cp->suppressFlag = TrueSrun;
    } else {
        object->parseToPDUS(r.driver, status);
    }
    if (!status.isSuccess())
        return;
    r.cp->separatorState = SepAfterArgumentSrun;
    r.args->add(object, status);
}

void parseLeaf(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    const char code = *cursor++;
    const int s = slot++;
    // The separator comes before the object is fetched, so that an attempt that
    // finds no further argument makes no object.
    parsePDUS(r, status);
    if (!status.isSuccess())
        return;
    const DriverMsgSrun& next = r.driver->peek();
    if (next.isPMT() == TrueSrun || next.isChar(';')) {
        status.setFailure(109, "Unexpected termination detected", nullptr);
        return;
    }
    DTO* object = fetchLockAndInitializeDTO(r, code, s, repetition, status);
    if (object == nullptr)
        return;
    status.setSuccess();
    object->parse(r.driver, status, nullptr);
    if (!status.isSuccess() && object->isDynamic()) {
        // Made for this attempt and holding nothing: release it now, or a
        // grammar trying alternatives would fill the processor's list.
        r.cp->getCPDTOList()->remove(object);
        if (repetition != nullptr)
            repetition->remove(object);
        object->freeSelf();
    }
    if (status.isFailure()) {
        DriverMsgSrun after = r.driver->peek();
        if (after.getType() == CharMsgSrun) {
            if (!canStartData(after))
                status.setError(101, "Unexpected character found", nullptr);
        } else if (after.isPMT() == FalseSrun) {
            r.driver->consumeMsg();
            status.setEvent(after);
        }
        return;
    }
    if (!status.isSuccess())
        return;
    closeUnit(r, object, status);
}

void parseSuffix(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    ++cursor;   // S
    const char xCode = *cursor++;
    const int xSlot = slot++;
    const char yCode = *cursor++;
    const int ySlot = slot++;
    DTO* object = fetchLockAndInitializeDTO(r, xCode, xSlot, repetition, status);
    if (object == nullptr)
        return;
    DTO* suffix = fetchDTO(r, yCode, ySlot);
    SYS_ASSERT(suffix->asSuffixDTO() != nullptr && "suffix element is not a suffix object");
    // A suffix made for this use is released with the unit's other objects.
    if (suffix->isDynamic() && r.cp->getCPDTOList()->isEntered(suffix) == FalseSrun)
        r.cp->getCPDTOList()->add(suffix);
    parsePDUS(r, status);
    if (!status.isSuccess())
        return;
    object->parse(r.driver, status, suffix->asSuffixDTO());
    if (!status.isSuccess())
        return;
    object->storeForRepetition(status);
    if (!status.isSuccess())
        return;
    object->parseToPDUS(r.driver, status);
    if (!status.isSuccess())
        return;
    r.cp->separatorState = SepAfterArgumentSrun;
    r.args->add(object, status);
}

void parseOpt(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    ++cursor;   // O
    int32_t& state = r.cp->separatorState;
    const int32_t before = state;
    if (state == SepAfterArgumentSrun)
        state = SepOptionalSrun;
    runElement(r, cursor, slot, repetition, status);
    if (status.isFailure()) {
        status.setSuccess();   // the argument is absent
        if (state != SepCommaSeenSrun)
            state = before;
    }
}

void parseRep(Run& r, const char*& cursor, int& slot, DTOListSrun*, ParseStatusSrun& status)
{
    ++cursor;   // R
    int32_t& state = r.cp->separatorState;
    DTOListSrun repetition;
    bool first = true;
    for (;;) {
        const int32_t before = state;
        if (state == SepAfterArgumentSrun)
            state = SepOptionalSrun;
        const int added = r.args->size();
        const char* c = cursor;
        int s = slot;
        status.setSuccess();
        parseElement(r, c, s, &repetition, status);
        if (status.isFailure()) {
            if (first) {
                // Once at least: the first run's failure is the element's.
                state = before;
                break;
            }
            status.setSuccess();
            if (state != SepCommaSeenSrun)
                state = before;
            for (int i = 0; i < repetition.size(); ++i)
                repetition.fetch(i)->terminateFromRepetition();
            break;
        }
        if (!status.isSuccess() || r.cp->suppressFlag == TrueSrun)
            break;
        if (r.args->size() == added) {
            for (int i = 0; i < repetition.size(); ++i)
                repetition.fetch(i)->terminateFromRepetition();
            break;
        }
        first = false;
    }
    // The repetition list only tracks first fetches; the processor's list releases.
    repetition.clear();
    DTONodeHelperSrun::movePast(cursor, slot);
}

void parseSeq(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    ++cursor;   // Q
    const int n = readCount(cursor);
    const int before = r.args->size();
    for (int k = 0; k < n; ++k) {
        runElement(r, cursor, slot, repetition, status);
        if (status.isSuccess())
            continue;
        if (k > 0 && status.isFailure() && r.args->size() > before)
            status.changeFailureToError();
        return;
    }
}

void parseAlt(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    ++cursor;   // A
    const int n = readCount(cursor);
    int32_t& state = r.cp->separatorState;
    const int32_t before = state;
    for (int k = 0; k < n; ++k) {
        if (state != SepCommaSeenSrun)
            state = before;
        status.setSuccess();
        runElement(r, cursor, slot, repetition, status);
        if (!status.isFailure()) {
            for (++k; k < n; ++k)
                DTONodeHelperSrun::movePast(cursor, slot);
            return;
        }
    }
    status.setFailure(104, "No Alternate Data Types Succeeded", nullptr);
}

void parseElement(Run& r, const char*& cursor, int& slot, DTOListSrun* repetition, ParseStatusSrun& status)
{
    switch (*cursor) {
    case 'd':
    case 'p':
    case 's': parseLeaf(r, cursor, slot, repetition, status); break;
    case 'S': parseSuffix(r, cursor, slot, repetition, status); break;
    case 'O': parseOpt(r, cursor, slot, repetition, status); break;
    case 'R': parseRep(r, cursor, slot, repetition, status); break;
    case 'Q': parseSeq(r, cursor, slot, repetition, status); break;
    case 'A': parseAlt(r, cursor, slot, repetition, status); break;
    default: SYS_ASSERT(false && "grammar code unknown");
    }
}

void addPoolEntries(const GrammarWordSrun* vector, const char*& cursor, int& slot, DTOPoolSrun* pool)
{
    const char code = *cursor++;
    switch (code) {
    case 's': pool->add(&vector[slot], vector, slot); ++slot; break;
    case 'd':
    case 'p': ++slot; break;
    case 'S':
        addPoolEntries(vector, cursor, slot, pool);
        addPoolEntries(vector, cursor, slot, pool);
        break;
    case 'O':
    case 'R': addPoolEntries(vector, cursor, slot, pool); break;
    case 'Q':
    case 'A': {
        const int n = readCount(cursor);
        for (int k = 0; k < n; ++k)
            addPoolEntries(vector, cursor, slot, pool);
        break;
    }
    default: SYS_ASSERT(false && "grammar code unknown");
    }
}

}  // namespace

void DTONodeHelperSrun::parse(const GrammarWordSrun* vector, CPSrun* processor, DriverSrun* driver,
                              DTOListSrun* arguments, ParseStatusSrun& status)
{
    SYS_ASSERT(vector != nullptr && processor != nullptr && driver != nullptr && arguments != nullptr);
    Run r{vector, processor, driver, arguments};
    const char* cursor = reinterpret_cast<const char*>(vector[0]);
    int slot = 1;
    processor->separatorState = SepFirstSrun;
    status.setSuccess();
    parseElement(r, cursor, slot, nullptr, status);
}

void DTONodeHelperSrun::buildDTOPool(const GrammarWordSrun* vector, DTOPoolSrun* pool)
{
    SYS_ASSERT(vector != nullptr && pool != nullptr);
    const char* cursor = reinterpret_cast<const char*>(vector[0]);
    int slot = 1;
    addPoolEntries(vector, cursor, slot, pool);
}

void DTONodeHelperSrun::movePast(const char*& cursor, int& slot)
{
    const char code = *cursor++;
    switch (code) {
    case 'd':
    case 'p':
    case 's': ++slot; break;
    case 'S':
        movePast(cursor, slot);
        movePast(cursor, slot);
        break;
    case 'O':
    case 'R': movePast(cursor, slot); break;
    case 'Q':
    case 'A': {
        const int n = readCount(cursor);
        for (int k = 0; k < n; ++k)
            movePast(cursor, slot);
        break;
    }
    default: SYS_ASSERT(false && "grammar code unknown");
    }
}
