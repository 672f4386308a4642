// The kernel's typed symbol table for the shell: functions and variables that the
// shell and the start-up script call or set by name. Each function is registered
// with its real signature, so the shell passes integer, pointer and floating-point
// arguments as the function expects them.
#pragma once
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

struct ShellValue {
    enum Kind { Int, Float, Str } kind = Int;
    intptr_t i = 0;      // integers, addresses, and a string's address when kind == Str
    double d = 0.0;
    intptr_t asInt() const { return kind == Float ? static_cast<intptr_t>(d) : i; }
    double asDouble() const { return kind == Float ? d : static_cast<double>(i); }
};

// Calls the function with the arguments (missing ones are 0); stores its result.
using ShellInvoker = void (*)(void* fn, const std::vector<ShellValue>& args, ShellValue* result);

enum class ShellVarType { Int8, Int16, Int32, Int64, Float, Double, Pointer };

struct ShellSym {
    std::string name;
    void* address = nullptr;
    ShellInvoker invoke = nullptr;   // null for variables
    ShellVarType varType = ShellVarType::Int32;
    bool returnsFloat = false;
    bool returnsVoid = false;
    uint32_t pointerArgs = 0;   // bit k: parameter k is a pointer
};

// A registered name is kept, not copied: it must live as long as the program (a literal).
void shellSymRegisterFunc(const char* name, void* fn, ShellInvoker invoker, bool returnsFloat,
                          bool returnsVoid, uint32_t pointerArgs = 0);
void shellSymRegisterVar(const char* name, void* address, ShellVarType type);
const ShellSym* shellSymFind(const char* name);   // null when not registered
// Every registered symbol whose name contains the text, in name order.
std::vector<const ShellSym*> shellSymMatching(const std::string& text);

namespace shellsym_detail {
template <typename A>
A argAs(const std::vector<ShellValue>& args, size_t k)
{
    ShellValue v = k < args.size() ? args[k] : ShellValue{};
    if constexpr (std::is_floating_point_v<A>)
        return static_cast<A>(v.asDouble());
    else if constexpr (std::is_pointer_v<A>)
        return reinterpret_cast<A>(v.asInt());
    else
        return static_cast<A>(v.asInt());
}

template <typename R, typename... A, size_t... K>
void call(R (*f)(A...), const std::vector<ShellValue>& args, ShellValue* result,
          std::index_sequence<K...>)
{
    if constexpr (std::is_void_v<R>) {
        f(argAs<std::remove_cv_t<std::remove_reference_t<A>>>(args, K)...);
        *result = ShellValue{};
    } else {
        R r = f(argAs<std::remove_cv_t<std::remove_reference_t<A>>>(args, K)...);
        ShellValue v;
        if constexpr (std::is_floating_point_v<R>) {
            v.kind = ShellValue::Float;
            v.d = static_cast<double>(r);
        } else if constexpr (std::is_pointer_v<R>) {
            v.i = reinterpret_cast<intptr_t>(r);
        } else {
            v.i = static_cast<intptr_t>(r);
        }
        *result = v;
    }
}

template <typename R, typename... A>
void invoker(void* fn, const std::vector<ShellValue>& args, ShellValue* result)
{
    call(reinterpret_cast<R (*)(A...)>(fn), args, result, std::index_sequence_for<A...>{});
}

template <typename... A>
constexpr uint32_t pointerArgsOf()
{
    constexpr bool isPointer[] = {false, std::is_pointer_v<std::remove_cv_t<std::remove_reference_t<A>>>...};
    uint32_t mask = 0;
    for (size_t k = 1; k < sizeof isPointer; ++k)
        if (isPointer[k])
            mask |= 1u << (k - 1);
    return mask;
}

template <typename R, typename... A>
bool registerFunc(const char* name, R (*f)(A...))
{
    shellSymRegisterFunc(name, reinterpret_cast<void*>(f), &invoker<R, A...>,
                         std::is_floating_point_v<R>, std::is_void_v<R>, pointerArgsOf<A...>());
    return true;
}

template <typename T>
constexpr ShellVarType varTypeOf()
{
    if constexpr (std::is_pointer_v<T>) return ShellVarType::Pointer;
    else if constexpr (std::is_same_v<T, float>) return ShellVarType::Float;
    else if constexpr (std::is_same_v<T, double>) return ShellVarType::Double;
    else if constexpr (sizeof(T) == 1) return ShellVarType::Int8;
    else if constexpr (sizeof(T) == 2) return ShellVarType::Int16;
    else if constexpr (sizeof(T) == 4) return ShellVarType::Int32;
    else return ShellVarType::Int64;
}
}  // namespace shellsym_detail

#define SHELLSYM_CAT2(a, b) a##b
#define SHELLSYM_CAT(a, b) SHELLSYM_CAT2(a, b)

// Publishes a function to the shell under its own name (place at namespace scope).
#define SHELL_FUNC(fn) \
    static const bool SHELLSYM_CAT(shellsym_reg_, __COUNTER__) = \
        shellsym_detail::registerFunc(#fn, &fn)
// Publishes an overloaded or differently named function: SHELL_FUNC_AS("name", ptr).
#define SHELL_FUNC_AS(name, ptr) \
    static const bool SHELLSYM_CAT(shellsym_reg_, __COUNTER__) = \
        shellsym_detail::registerFunc(name, ptr)
// Publishes a global variable so the shell can read and assign it.
#define SHELL_VAR(var) \
    static const bool SHELLSYM_CAT(shellsym_reg_, __COUNTER__) = \
        (shellSymRegisterVar(#var, (void*)&var, shellsym_detail::varTypeOf<decltype(var)>()), true)
