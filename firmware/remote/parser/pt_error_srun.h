// Construction errors of a keyword tree: a code and a detail text of at most 100
// characters.
#pragma once
#include <cstdint>

class BufferStreamSrun;

typedef int32_t PTErrSrun;
constexpr PTErrSrun PT_NO_ERROR_SRUN = 0;
constexpr PTErrSrun PT_CONFLICTING_COMMAND_SRUN = 1;
constexpr PTErrSrun PT_CONFLICTING_KEYWORD_SRUN = 2;
constexpr PTErrSrun PT_CONFLICTING_PROMOTED_SRUN = 3;
constexpr PTErrSrun PT_CONFLICTING_DEFAULTS_SRUN = 4;
// 5 and 6 (definition errors) are in kw_def_srun.h.
constexpr PTErrSrun PT_NO_PACKAGES_SRUN = 7;
constexpr PTErrSrun PT_FIXED_CRR_SRUN = 8;
constexpr PTErrSrun PT_BOTH_INHERIT_SRUN = 9;
constexpr PTErrSrun PT_RULES_INCOMPATIBLE_SRUN = 10;
constexpr PTErrSrun PT_PACKAGE_ID_CONFLICT_SRUN = 11;
constexpr PTErrSrun PT_TOO_MANY_REQUESTS_SRUN = 12;

constexpr int PT_MAX_DETAIL_SRUN = 100;

class PTErrorSrun {
public:
    explicit PTErrorSrun(PTErrSrun code = PT_NO_ERROR_SRUN) { init(code); }
    PTErrorSrun(PTErrSrun code, const char* detail) { init(code, detail); }
    PTErrorSrun(PTErrSrun code, BufferStreamSrun& stream) { init(code, stream); }

    void init(PTErrSrun code, const char* detail = nullptr);
    // The detail is the part of the definition read, "^", then the part unread.
    void init(PTErrSrun code, BufferStreamSrun& stream);
    bool hasError() const { return code != PT_NO_ERROR_SRUN; }
    // The code's text, the detail and a newline, into buffer (at least 256 bytes);
    // returns buffer.
    const char* getErrorString(char* buffer) const;
    // The text of a code; "Unknown parse tree error (call 555-1212)" for 0 and
    // codes above 12.
    static const char* codeText(PTErrSrun code);

    PTErrSrun errorCode() const { return code; }
    const char* detail() const { return text; }
    void setDetail(const char* detail);

private:
    PTErrSrun code = PT_NO_ERROR_SRUN;
    char text[PT_MAX_DETAIL_SRUN + 1] = {};
};
