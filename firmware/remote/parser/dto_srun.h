// Argument and response objects of remote commands, and the lists that carry them
// between the command processor and an action. The processor builds the argument
// objects from a unit's text; a query action adds response objects, which the
// processor writes out in their remote form. Objects added with ownedByList set
// are deleted by the list.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "remote/parser/bool_srun.h"

class ParseStatusSrun;
class EnumListSrun;

// Class numbers of the objects.
enum DTOClassSrun : int32_t {
    DTONrfSrun = 1,
    DTONumericSrun = 2,
    DTOStringSrun = 3,
    DTOBlockSrun = 8,
    DTOKeywordSrun = 12,
    DTOBoolSrun = 13,
    DTONonDecimalSrun = 14,
};

// How an object lives: static (a processor's pool entry, reused), dynamic (made
// for one use, deleted when freed), predefined (made and kept by its owner).
enum DTOStorageClassSrun : int32_t {
    StaticStorageSrun = 0,
    DynamicStorageSrun = 1,
    PredefinedStorageSrun = 2,
};

class DTO {
public:
    DTO() = default;
    // A copy is a new object: predefined and not busy.
    DTO(const DTO& other) : ownedByList(other.ownedByList) {}
    DTO& operator=(const DTO& other)
    {
        ownedByList = other.ownedByList;
        return *this;
    }
    // Destroying a busy object is an assertion.
    virtual ~DTO();
    virtual DTOClassSrun classNumber() const = 0;
    // The object's remote form, appended to out.
    virtual void format(std::string& out) const = 0;
    // Releases the object after use: sub-objects first, then not busy; a
    // dynamic object then deletes itself.
    virtual void freeSelf();
    virtual void deleteDynamicSubDTOs() {}

    // Busy: in use by a command, or its bytes still wait in a driver's output.
    BoolSrun isBusy() const { return busy; }
    // The driver has written the object's bytes.
    void outputComplete() { busy = FalseSrun; }

    void makePredefined() { storageClass = PredefinedStorageSrun; }
    void makeDynamic() { storageClass = DynamicStorageSrun; }
    void makeStatic() { storageClass = StaticStorageSrun; }
    bool isPredefined() const { return storageClass == PredefinedStorageSrun; }
    bool isDynamic() const { return storageClass == DynamicStorageSrun; }
    bool isStatic() const { return storageClass == StaticStorageSrun; }

    bool ownedByList = false;

protected:
    DTOStorageClassSrun storageClass = PredefinedStorageSrun;
    BoolSrun busy = FalseSrun;
};

// A number. Output forms: NR1 (integer), NR3 (exponent).
class NrfDTO : public DTO {
public:
    enum Form : int32_t { NR1 = 0, NR2 = 1, NR3 = 2 };

    NrfDTO() = default;
    explicit NrfDTO(double value, Form form = NR3) : value(value), outputForm(form) {}

    DTOClassSrun classNumber() const override { return DTONrfSrun; }
    void format(std::string& out) const override;

    // Conversions saturate at the target type's range; NaN gives 0.
    int32_t getLongValue() const;
    int64_t getLongLongValue() const;
    float getFloatValue() const { return static_cast<float>(value); }
    double getDoubleValue() const { return value; }
    void setValue(int32_t v) { value = v; }
    void setValue(int64_t v) { value = static_cast<double>(v); }
    void setValue(float v) { value = v; }
    void setValue(double v) { value = v; }

    double value = 0.0;
    Form outputForm = NR1;
};

// A number as the parser reads it (decimal with optional exponent, or #H/#Q/#B).
class NumericDTO : public NrfDTO {
public:
    using NrfDTO::NrfDTO;
    DTOClassSrun classNumber() const override { return DTONumericSrun; }
    // Parses the text; false (and the object unchanged) when it is not a number.
    bool parse(const std::string& text);
};

// A number written in another radix (16: "#H1F"); responses only.
class NonDecimalDTO : public NrfDTO {
public:
    NonDecimalDTO(int radix, uint32_t value) : NrfDTO(value, NR1), radix(radix), bits(value) {}
    DTOClassSrun classNumber() const override { return DTONonDecimalSrun; }
    void format(std::string& out) const override;

    int radix;        // 2, 8 or 16
    uint32_t bits;
};

// A string. Capacity bounds the text unless growable.
class StringBufDTO : public DTO {
public:
    explicit StringBufDTO(int32_t capacity = 256, bool growable = false)
        : capacity(capacity), growable(growable)
    {
    }
    StringBufDTO(const char* text, int32_t length);

    DTOClassSrun classNumber() const override { return DTOStringSrun; }
    void format(std::string& out) const override;   // quoted, inner quotes doubled

    // Copies length bytes (cut to the capacity unless growable).
    void setValue(const char* text, int32_t length, int copy = 1, int spare = 0);
    const char* getValue() const { return text.c_str(); }
    int32_t length() const { return static_cast<int32_t>(text.size()); }

    int32_t capacity;
    bool growable;

private:
    std::string text;
};

// Arbitrary bytes ("#<n><length><bytes>").
class BlockDTO : public DTO {
public:
    explicit BlockDTO(const char* data = nullptr, int32_t capacity = 8192, int spare1 = 0, int spare2 = 0);

    DTOClassSrun classNumber() const override { return DTOBlockSrun; }
    void format(std::string& out) const override;

    // Copies length bytes (the capacity grows as needed).
    void setValue(const char* bytes, int32_t length, int copy = 1, int spare = 1);
    const char* getValue() const { return bytes.data(); }
    int32_t length() const { return static_cast<int32_t>(bytes.size()); }

    int32_t capacity;

private:
    std::string bytes;
};

// On or off ("1"/"0" out; ON, OFF or a number in).
class BoolDTO : public DTO {
public:
    explicit BoolDTO(bool value = false) : value(value) {}
    DTOClassSrun classNumber() const override { return DTOBoolSrun; }
    void format(std::string& out) const override { out += value ? '1' : '0'; }

    bool value;
};

// A keyword out of a list. A "?" as a list keyword's last character stands for the
// digit 0. As an argument its value is the list keyword the input matched; as a
// response it writes its value's short form (the leading part before the first
// lower-case letter), so a value given in upper case goes out whole.
class EnumDTO : public DTO {
public:
    // A list of one keyword (responses), or a shared list (arguments; not owned).
    explicit EnumDTO(const char* keyword);
    explicit EnumDTO(const EnumListSrun* list);
    ~EnumDTO() override;

    DTOClassSrun classNumber() const override { return DTOKeywordSrun; }
    void format(std::string& out) const override;

    // Matches the keyword against the list (short or long form, any case); sets the
    // value and success, or error 224 and leaves the value.
    void setValue(const char* keyword, ParseStatusSrun& status);
    // The matched keyword's long form in upper case, "?" written as 0, cut to fit.
    void getLongValue(char* buffer, int32_t size) const;
    // Whether a keyword (short or long form, any case) names the matched one.
    bool isMatch(const char* keyword) const;
    const char* getValue() const { return value.c_str(); }

    // True when input names the list keyword def (short or long form, any case).
    static bool keywordMatches(const char* def, const char* input);

private:
    const EnumListSrun* list;
    EnumListSrun* ownList = nullptr;
    std::string value;   // the list keyword as written in the list, or the given value
};

// An argument or response list.
class DTOListSrun {
public:
    DTOListSrun() = default;
    ~DTOListSrun() { clear(); }
    DTOListSrun(const DTOListSrun&) = delete;
    DTOListSrun& operator=(const DTOListSrun&) = delete;

    // Object i (0-based); null outside the list.
    DTO* fetch(int i) const;
    // Appends (null objects are refused with error 225); status success otherwise.
    void add(DTO* object, ParseStatusSrun& status);
    void add(DTO* object);
    int count() const { return static_cast<int>(objects.size()); }
    // Deletes the objects owned by the list and empties it.
    void clear();

private:
    std::vector<DTO*> objects;
};
