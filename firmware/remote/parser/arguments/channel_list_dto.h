// Channel lists: "(@" followed by channel ranges, paths and module channels and
// ")". The list is kept as a compact text of items, each led by its kind letter
// and separated by ";", e.g. '(@1!2:3!4, FRONT, 5(1:4,7))' is kept as
// C1!2:3!4;PFRONT;M5(1:4,7); callers take the items back with the readers.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/dto_base.h"

enum ChannelListItemSrun : int32_t {
    CLI_NoItemSrun = 0,
    CLI_PathSrun = 1,           // "P" and the word
    CLI_ChannelRangeSrun = 2,   // "C", a channel address, optionally ":" and a second channel address
    CLI_ModuleChannelSrun = 3,  // "M", the module, "(", ranges separated by ",", ")"
};

constexpr int CHANNEL_LIST_TEXT_SIZE_SRUN = 128;   // 127 characters and the zero

class ChannelListDTO : public DTO {
public:
    ChannelListDTO() = default;

    // Failure 104 when no "(" starts the data, failure 171 (the "(" put back)
    // when no "@" follows it; every other error is numbered 171, except 170 for
    // a list that did not fit, reported after the whole list was read.
    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return channelDTO; }
    ChannelListDTO* asChannelListDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    // "(@", the items without their kind letters separated by ",", ")".
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

    // The internal text; a character is refused when 127 are stored, a string
    // when the text would grow past 126 (either sets the overflow flag).
    void append(char c);
    void append(const char* s);
    void append(int32_t v);
    const char* text() const { return list; }
    BoolSrun overflowed() const { return overflow; }

    // Item n (from 0); asking for an item of another kind is an assertion.
    ChannelListItemSrun getItemType(int n) const;
    bool isPath(int n) const { return getItemType(n) == CLI_PathSrun; }
    bool isChannelRange(int n) const { return getItemType(n) == CLI_ChannelRangeSrun; }
    bool isModuleChannel(int n) const { return getItemType(n) == CLI_ModuleChannelSrun; }
    // The word of a path (out holds at least 128 bytes).
    void getPath(int n, char* out) const;
    // The first channel address's values and count and, when the item is a range, the
    // second's (its count is left alone otherwise). The counts give the arrays'
    // sizes on entry; 0 when a channel address does not fit.
    int getChannelRange(int n, int* first, int& firstCount, int* second, int& secondCount) const;
    // 1 when the module is a number, 0 when it is a word.
    int getModuleSpecType(int n) const;
    void getModuleSpec(int n, char* out) const;
    void getModuleSpec(int n, int& out) const;
    // Up to ranges entries (first and second channel addresses, a second count of 0 when
    // there is none); ranges becomes the number filled. firstCounts and
    // secondCounts give each array's size on entry. 1 when every range was read.
    int getModuleChannels(int n, int& ranges, int** first, int* firstCounts, int** second,
                          int* secondCounts) const;

private:
    const char* findItem(int n) const;
    const char* checkItemType(const char* item, ChannelListItemSrun kind) const;
    // Copies up to the next of ";", ",", ":", "(", ")", "!".
    static void getData(const char*& pos, char* out);
    // Numbers separated by "!" into values; count gives the size on entry.
    static int getChannelSpec(const char*& pos, int& count, int* values);

    void parseItems(DriverSrun* driver, ParseStatusSrun& status);
    bool parseSpec(DriverSrun* driver, ParseStatusSrun& status);
    bool parseRange(DriverSrun* driver, ParseStatusSrun& status);

    BoolSrun overflow = FalseSrun;
    int32_t writePos = 0;
    char list[CHANNEL_LIST_TEXT_SIZE_SRUN] = {};
};
