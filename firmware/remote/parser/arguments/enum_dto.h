// An enumeration argument and response: one word out of a list, in keyword
// notation, answered with the short form of the chosen word.
#pragma once
#include "platform/sys_assert.h"
#include "remote/parser/arguments/dto_base.h"
#include "remote/parser/enum_list_srun.h"
#include "remote/parser/header_srun.h"

class EnumDTO : public DTO {
public:
    // A list of its own from up to eight names (the first must be given).
    template <typename... More>
    explicit EnumDTO(const char* name, More... more)
    {
        static_assert(sizeof...(More) < 8, "at most eight names");
        list = new EnumListSrun(name, more...);
    }
    // A shared list (given, sound; its count goes up) and an optional value,
    // which must be one of its words.
    explicit EnumDTO(EnumListSrun* shared, const char* value = nullptr);
    EnumDTO(const EnumDTO&) = delete;
    EnumDTO& operator=(const EnumDTO&) = delete;
    ~EnumDTO() override;

    // Failure 104 when no letter starts the data; error 141 for a word that is
    // not in the list.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return enumDTO; }
    EnumDTO* asEnumDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    // Writes a copy: the object is free again at once.
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;
    using DTO::format;
    void format(std::string& out) const override;

    // Error 141 "Invalid Enumeration" (and an empty value) for a word not in the list.
    void setValue(const char* text, ParseStatusSrun& status);
    const KeywordSrun& getValue() const { return value; }
    // The value in upper case with its suffix when typed.
    void getValue(char* buffer, int size) const;
    // The long form of the matching word ("" when none matches).
    void getLongValue(char* buffer, int size) const;
    // The text names the same word of the list as the value.
    bool isMatch(const char* text) const;
    EnumListSrun* fetchEnumList() const { return list; }

private:
    KeywordSrun value;
    EnumListSrun* list = nullptr;
};
