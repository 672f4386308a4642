#include "remote/commands/app_menu_actions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "hostlink/gpib/grammar_stubs.h"
#include "hostlink/gpib/variable_dictionary.h"
#include "platform/sys_assert.h"
#include "remote/parser/dto_srun.h"
#include "remote/parser/ee_info_srun.h"
#include "rw/collstr.h"

namespace {

constexpr int32_t kEventVariableChanged = 472;
// Why a set was refused, from the variables' own bounds.
std::string refusedText()
{
    return "Variable not stored: names up to " + std::to_string(VariableDictionary::kMaxNameLength) +
           " and values up to " + std::to_string(VariableDictionary::kMaxValueLength) + " characters, at most " +
           std::to_string(VariableDictionary::kMaxVariables) + " variables";
}

// Holds a semaphore for one scope.
class Hold {
public:
    explicit Hold(SemaphoreSrun* lock) : lock(lock) { lock->lock(); }
    ~Hold() { lock->unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    SemaphoreSrun* lock;
};

// The text of string argument i, cut to its first kGpibVariableTextMax characters.
std::string textArgument(DTOListSrun* arguments, int i)
{
    DTO* argument = arguments != nullptr ? arguments->fetch(i) : nullptr;
    StringBufDTO* text = argument != nullptr ? argument->asStringBufDTO() : nullptr;
    SYS_ASSERT(text != nullptr);
    int length = 0;
    const char* characters = text->value(length);
    return std::string(characters, static_cast<size_t>(std::clamp(length, 0, kGpibVariableTextMax)));
}

VariableDictionary& variables()
{
    SYS_ASSERT(AppsVarValueDictPtr != nullptr);
    return *AppsVarValueDictPtr;
}

bool defined(const std::string& name)
{
    const RWCollectableString key(name.c_str());
    return variables().findValue(&key) != nullptr;
}

// Event 472 on every registered processor but the sender; the caller holds
// AppsCmdSemaphore, so the events of one change go out before the next change.
void announce(CPSrun* sender, const std::string& text)
{
    gpibLockParserRegistry();
    for (GpibParser* p = gpibGetNextParser(nullptr); p != nullptr; p = gpibGetNextParser(p))
        if (p->processor != sender)
            gpibReportEvent(p->processor, p->driver, kEventVariableChanged, text.c_str());
    gpibUnlockParserRegistry();
}

}  // namespace

void gpibVariableValueReset(CPSrun*, DTOListSrun*, GenericDriverSrun*, HeaderSrun*, ParseStatusSrun& status)
{
    Hold hold(AppsCmdSemaphore);
    variables().resetAll();
    status.setSuccess();
}

void gpibVariableValueSet(CPSrun* processor, DTOListSrun* arguments, GenericDriverSrun*, HeaderSrun*,
                          ParseStatusSrun& status)
{
    const std::string name = textArgument(arguments, 0);
    const std::string value = textArgument(arguments, 1);
    Hold hold(AppsCmdSemaphore);
    const bool existed = defined(name);
    char previous[VariableDictionary::kMaxValueLength + 1];
    const int changed = variables().value(name.c_str(), value.c_str(), previous, sizeof previous);
    if (changed == 0) {
        // Unchanged leaves an existing variable at the new value; anything else
        // was refused under the variables' bounds.
        if (!existed || std::strcmp(variables().value(name.c_str()), value.c_str()) != 0) {
            status.setError(kEventProgramError, refusedText().c_str(), 1);
            return;
        }
        status.setSuccess();
        return;
    }
    announce(processor, " - " + name + "," + previous + "," + value);
    status.setSuccess();
}

void gpibVariableValueGet(CPSrun*, DTOListSrun* arguments, DTOListSrun* responses, GenericDriverSrun*,
                          HeaderSrun*, ParseStatusSrun& status)
{
    const std::string name = textArgument(arguments, 0);
    std::string value;
    {
        Hold hold(AppsCmdSemaphore);
        value = variables().value(name.c_str());
    }
    auto* answer = new StringBufDTO(value.c_str(), static_cast<int>(value.size()), TrueSrun, TrueSrun);
    answer->makeDynamic();
    responses->add(answer, status);
}

void gpibVariableValueRemove(CPSrun*, DTOListSrun* arguments, GenericDriverSrun*, HeaderSrun*,
                             ParseStatusSrun& status)
{
    const std::string name = textArgument(arguments, 0);
    Hold hold(AppsCmdSemaphore);
    variables().remove(name.c_str());
    status.setSuccess();
}
