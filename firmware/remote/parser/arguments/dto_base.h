// The base of every argument and response object of the remote parser: storage
// class, busy flag and the lock that keeps an object to one command at a time,
// the end-of-unit check, the class codes and downcasts, and the character class
// table the kinds read their bytes with.
#pragma once
#include <cstdint>
#include <string>

#include "remote/parser/host_services_srun.h"
#include "remote/parser/bool_srun.h"

class DriverSrun;
class ParseStatusSrun;
class HelpBufferSrun;

typedef int32_t ErrorCodeSrun;

// Kind codes as classType reports them.
enum DTOClassSrun : int32_t {
    suffixDTO = 0,
    nrfDTO = 1,
    numericDTO = 2,
    stringDTO = 3,
    measureDTO = 4,
    channelDTO = 5,
    charDTO = 6,
    nonDecimalDTO = 7,
    blockDTO = 8,
    intSetDTO = 9,
    boolDTO = 10,
    boolOnceDTO = 11,
    enumDTO = 12,
    arbAsciiDTO = 13,
    nrfArrayDTO = 14,
    tagDTO = 15,
    asyncDTO = 16,
};

// How an object lives: static (a processor's pool entry, reused), dynamic (made
// for one use, deleted when freed), predefined (made and kept by its owner).
enum DTOStorageClassSrun : int32_t {
    StaticStorageSrun = 0,
    DynamicStorageSrun = 1,
    PredefinedStorageSrun = 2,
};

// Character classes, one byte of bits per byte value (128..255 repeat 0..127).
constexpr uint8_t CC_ANY_SRUN = 0x01;
constexpr uint8_t CC_ALPHA_SRUN = 0x02;
constexpr uint8_t CC_DIGIT_SRUN = 0x04;
constexpr uint8_t CC_HEADER_SRUN = 0x08;   // * : ? _
constexpr uint8_t CC_NUMBER_SRUN = 0x10;   // + - .
constexpr uint8_t CC_WHITE_SRUN = 0x20;    // 0..9 and 11..32, not line feed
extern const uint8_t ParserCharacterSetsSrun[256];

class SuffixDTO;
class BlockDTO;
class BlockWfmInDTO;
class BoolDTO;
class BoolOnceDTO;
class ChannelListDTO;
class CharDTO;
class EnumDTO;
class IntSetDTO;
class MeasureDTO;
class NonDecimalDTO;
class NrfDTO;
class NumericDTO;
class StringBufDTO;
class StringConstDTO;
class ArbAsciiDTO;
class TagDTO;
class NrfArrayDTO;
class NrfWfmInDTO;

class DTO {
public:
    DTO() = default;
    // A copy is a new object: predefined, not busy, with a lock of its own.
    DTO(const DTO&) {}
    DTO& operator=(const DTO&) { return *this; }

    // Destroying a busy object is an assertion.
    virtual ~DTO();
    // One program data unit from the driver; suffix, when given, reads the unit
    // suffix after a number.
    virtual void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) = 0;
    virtual DTOClassSrun classType() const = 0;
    // The data unit must end here: white space, then ";", "," or a terminator.
    virtual void parseToPDUS(DriverSrun* driver, ParseStatusSrun& status);
    // The error the end-of-unit check reports for this kind.
    virtual void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) = 0;
    virtual void initializeForRepetition() {}
    virtual void terminateFromRepetition() {}
    virtual void prematureParameterTermination() {}
    // An error here: the object takes no further value in this repetition.
    virtual void storeForRepetition(ParseStatusSrun&) {}
    virtual void generateHelpString(HelpBufferSrun& help) = 0;
    // Releases the object after use: sub-objects first, then unlocked; a dynamic
    // object then deletes itself.
    virtual void freeSelf();
    virtual void deleteDynamicSubDTOs() {}

    virtual BlockDTO* asBlockDTO() { return nullptr; }
    virtual BlockWfmInDTO* asBlockWfmInDTO() { return nullptr; }
    virtual BoolDTO* asBoolDTO() { return nullptr; }
    virtual BoolOnceDTO* asBoolOnceDTO() { return nullptr; }
    virtual ChannelListDTO* asChannelListDTO() { return nullptr; }
    virtual CharDTO* asCharDTO() { return nullptr; }
    virtual EnumDTO* asEnumDTO() { return nullptr; }
    virtual IntSetDTO* asIntSetDTO() { return nullptr; }
    virtual MeasureDTO* asMeasureDTO() { return nullptr; }
    virtual NonDecimalDTO* asNonDecimalDTO() { return nullptr; }
    virtual NrfDTO* asNrfDTO() { return nullptr; }
    virtual NumericDTO* asNumericDTO() { return nullptr; }
    virtual StringBufDTO* asStringBufDTO() { return nullptr; }
    virtual StringConstDTO* asStringConstDTO() { return nullptr; }
    virtual SuffixDTO* asSuffixDTO() { return nullptr; }
    virtual ArbAsciiDTO* asArbAsciiDTO() { return nullptr; }
    virtual TagDTO* asTagDTO() { return nullptr; }
    virtual NrfArrayDTO* asNrfArrayDTO() { return nullptr; }
    virtual NrfWfmInDTO* asNrfWfmInDTO() { return nullptr; }

    virtual void selfCheck() const = 0;
    // Writes the response element; see format.
    virtual void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) = 0;

    // The remote form as text, for the kinds that can give it (an assertion for
    // the others).
    virtual void format(std::string& out) const;

    // Takes the object for one use: success and busy, or the driver event that
    // ended a wait for the object's earlier output.
    void lock(DriverSrun* driver, ParseStatusSrun& status);
    // Not busy; unless dynamic, gives the lock back once.
    void unlock();
    // Writes the response element unless the driver takes no more output (440).
    void format(DriverSrun* driver, ParseStatusSrun& status);
    // The driver has written the object's bytes.
    void outputComplete() { busy = FalseSrun; }
    BoolSrun isBusy() const { return busy; }

    void makePredefined() { storageClass = PredefinedStorageSrun; }
    void makeDynamic() { storageClass = DynamicStorageSrun; }
    virtual void makeStatic() { storageClass = StaticStorageSrun; }
    bool isPredefined() const { return storageClass == PredefinedStorageSrun; }
    bool isDynamic() const { return storageClass == DynamicStorageSrun; }
    bool isStatic() const { return storageClass == StaticStorageSrun; }
    DTOStorageClassSrun getStorageClass() const { return storageClass; }

    // For tests and the shell: how often the owning task holds the lock.
    int32_t lockCount() const { return semaphore.getLockCount(); }

protected:
    // A formatter that lends the object's own storage to the driver (putBuf)
    // calls this first: an object no command holds (a response an action made
    // for one use) is taken, so that it stays busy until the driver's free
    // request for it comes back instead of being released while its bytes wait.
    void lockForLentOutput(DriverSrun* driver, ParseStatusSrun& status);

    DTOStorageClassSrun storageClass = PredefinedStorageSrun;
    BoolSrun busy = FalseSrun;
    SemaphoreSrun semaphore;
};
