// The argument of a measurement command: up to three parenthesised lists of
// parameters (presentation, fundamental measurement, measurement function),
// each holding numbers and words, then up to two source channel lists. The list
// entries come from a fixed set of four numbers and two words, shared by all
// lists of one argument.
#pragma once
#include <cstdint>

#include "remote/parser/arguments/channel_list_dto.h"
#include "remote/parser/arguments/dto_base.h"

class DTOSetSrun;

enum MeasureParameterSrun : int32_t {
    PresentationParametersSrun = 0,
    FundamentalParametersSrun = 1,
    FunctionParametersSrun = 2,
    FirstSourceListSrun = 3,
    SecondSourceListSrun = 4,
};

constexpr int MAX_LISTS_SRUN = 3;
constexpr int MAX_SRC_LISTS_SRUN = 2;
constexpr int MAX_LIST_ENTRIES_SRUN = 5;

class MeasureDTO : public DTO {
public:
    MeasureDTO();
    ~MeasureDTO() override;
    MeasureDTO(const MeasureDTO&) = delete;
    MeasureDTO& operator=(const MeasureDTO&) = delete;

    void parse(DriverSrun* driver, ParseStatusSrun& status, SuffixDTO* suffix) override;
    DTOClassSrun classType() const override { return measureDTO; }
    MeasureDTO* asMeasureDTO() override { return this; }
    void errorForParseToPDUS(ErrorCodeSrun& code, const char*& text) override;
    void generateHelpString(HelpBufferSrun& help) override;
    void selfCheck() const override;
    // An input object only: writing it is an assertion.
    void dtoFormatter(DriverSrun* driver, ParseStatusSrun& status) override;

    // Every entry back to the set, nothing given.
    void reset();
    // The entries take this object's storage class.
    void setSubTypes();

    bool hasParameter(MeasureParameterSrun kind) const;
    // 1 for a source list, else the number of entries of the kind's list.
    int numDTOs(MeasureParameterSrun kind) const;
    // A source list's ChannelListDTO (n 0), or entry n of the kind's list.
    DTO* getParameter(MeasureParameterSrun kind, int n);

private:
    void processParameters();
    void parseList(DriverSrun* driver, ParseStatusSrun& status);
    void parseDTO(DriverSrun* driver, ParseStatusSrun& status);

    DTOSetSrun* entries;
    ChannelListDTO* sources[MAX_SRC_LISTS_SRUN];
    int32_t listsParsed = 0;
    int32_t entryCount[MAX_LISTS_SRUN] = {};
    DTO* listEntries[MAX_LISTS_SRUN][MAX_LIST_ENTRIES_SRUN] = {};
    BoolSrun present[MAX_LISTS_SRUN + MAX_SRC_LISTS_SRUN] = {};
    int32_t listOf[MAX_LISTS_SRUN] = {};
};
