#pragma once
// result: failures as values. A `Result<T>` holds a T or a `PyError`; `TRY` passes an error up.
// Exceptions are for defects only: `TAL_VERIFY` and `panic` run the crash hook and throw `Defect`; an
// exception of any other type that reaches a thread's entry is reported as a defect there.
#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>
#include <new>
#include <source_location>

namespace tal {

enum class ErrorKind : uint8_t { Value, ZeroDivision, Overflow, Type, Key, Index, Unsupported, Other };

struct PyError {
    ErrorKind kind;
    std::string message;
    bool operator==(const PyError&) const = default;
};

std::string_view error_kind_name(ErrorKind kind);

// An error of the program's own rather than of the language: a file that could not be read or
// written, an outside program that failed, a step that cannot be carried out. Its kind is Other, so
// it never passes for one of Python's exceptions.
inline PyError other_error(std::string message) { return PyError{ErrorKind::Other, std::move(message)}; }

// Runs the crash hook and throws Defect.
[[noreturn]] void panic_at(std::string message, const char* file, int line, int column = 0);

// The defect of taking the value of a result that holds an error.
[[noreturn]] void failed_value_taken(const PyError& error, std::source_location where);

// Member names follow std::expected, so a later switch is a rename. The storage is a plain union
// with a flag: every runtime operation returns one, and its destruction stays a single inline test.
template <typename T>
class [[nodiscard]] Result {
public:
    using value_type = T;
    Result(const T& value) : m_has_value(true) { new (&m_value) T(value); }
    Result(T&& value) : m_has_value(true) { new (&m_value) T(std::move(value)); }
    template <typename U>
    requires(std::is_constructible_v<T, U&&> && !std::is_same_v<std::remove_cvref_t<U>, T> &&
             !std::is_same_v<std::remove_cvref_t<U>, PyError> && !std::is_same_v<std::remove_cvref_t<U>, Result<T>>)
        Result(U&& value)
        : m_has_value(true) {
        new (&m_value) T(std::forward<U>(value));
    }
    Result(PyError error) : m_has_value(false) { new (&m_error) PyError(std::move(error)); }
    Result(const Result& other) : m_has_value(other.m_has_value) {
        if (m_has_value) new (&m_value) T(other.m_value);
        else new (&m_error) PyError(other.m_error);
    }
    Result(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T>) : m_has_value(other.m_has_value) {
        if (m_has_value) new (&m_value) T(std::move(other.m_value));
        else new (&m_error) PyError(std::move(other.m_error));
    }
    Result& operator=(const Result& other) {
        if (this != &other) {
            Result copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Result& operator=(Result&& other) noexcept(std::is_nothrow_move_constructible_v<T>) {
        if (this != &other) {
            destroy();
            m_has_value = other.m_has_value;
            if (m_has_value) new (&m_value) T(std::move(other.m_value));
            else new (&m_error) PyError(std::move(other.m_error));
        }
        return *this;
    }
    ~Result() { destroy(); }

    bool has_value() const { return m_has_value; }
    explicit operator bool() const { return has_value(); }
    // The place in a crash report is the caller's, which is where the missing check belongs.
    T& value(std::source_location where = std::source_location::current()) & { return checked_value(where); }
    const T& value(std::source_location where = std::source_location::current()) const& {
        return const_cast<Result*>(this)->checked_value(where);
    }
    T&& value(std::source_location where = std::source_location::current()) && {
        return std::move(checked_value(where));
    }
    PyError& error() & { return checked_error(); }
    const PyError& error() const& { return const_cast<Result*>(this)->checked_error(); }
    PyError&& error() && { return std::move(checked_error()); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }

private:
    void destroy() {
        if (m_has_value) m_value.~T();
        else m_error.~PyError();
    }
    // Reading the side that is not there is a defect: it reaches the crash hook like any other.
    T& checked_value(std::source_location where) {
        if (!m_has_value) [[unlikely]]
            failed_value_taken(m_error, where);
        return m_value;
    }
    PyError& checked_error() {
        if (m_has_value) [[unlikely]]
            panic_at("the error of a successful result was taken", __FILE__, __LINE__);
        return m_error;
    }

    union {
        T m_value;
        PyError m_error;
    };
    bool m_has_value;
};

template <>
class [[nodiscard]] Result<void> {
public:
    using value_type = void;
    Result() = default;
    Result(PyError error) : m_error(std::move(error)), m_failed(true) {}
    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }
    void value(std::source_location where = std::source_location::current()) const {
        if (m_failed) [[unlikely]]
            failed_value_taken(m_error, where);
    }
    PyError& error() & { return checked_error(); }
    const PyError& error() const& { return const_cast<Result*>(this)->checked_error(); }
    PyError&& error() && { return std::move(checked_error()); }

private:
    PyError& checked_error() {
        if (!m_failed) [[unlikely]]
            panic_at("the error of a successful result was taken", __FILE__, __LINE__);
        return m_error;
    }

    PyError m_error{ErrorKind::Other, {}};
    bool m_failed = false;
};

// The runtime's name for the same type.
template <typename T>
using PyResult = Result<T>;

// A broken invariant. Only worker jobs and main catch it.
class Defect : public std::exception {
public:
    Defect(std::string message, const char* file, int line, int column = 0);
    const char* what() const noexcept override { return m_message.c_str(); }
    const std::string& message() const { return m_message; }
    const char* file() const { return m_file; }
    int line() const { return m_line; }
    int column() const { return m_column; }

private:
    std::string m_message;
    const char* m_file;
    int m_line;
    int m_column;
};

// Called with every defect before it is thrown; the desktop installs one that writes a crash report.
using CrashHook = void (*)(const Defect&);
// Installs `hook` (null for none) and gives back the one it replaces, so a caller can put that back.
CrashHook set_crash_hook(CrashHook hook);
bool crash_hook_installed();

// The exception being handled, as a Defect. A Defect comes back as thrown: the crash hook saw it then. Any
// other exception escaped the failure values without being reported, so it becomes a Defect at the given
// place and the crash hook runs for it here. Call it only inside a catch block.
Defect defect_from_current_exception(const char* file, int line);

// The exit status of a process that a defect ended.
inline constexpr int defect_exit_status = 101;

// Ends the process for a defect nobody caught. Without a crash hook nothing has reported it yet, so it
// is written to standard error first, with the name of the thread it happened on.
[[noreturn]] void exit_on_defect(const Defect& defect);

}  // namespace tal

#define TAL_PANIC(message) ::tal::panic_at((message), __FILE__, __LINE__)
#define TAL_VERIFY(cond)                                                                 \
    do {                                                                                 \
        if (!(cond)) ::tal::panic_at("verification failed: " #cond, __FILE__, __LINE__); \
    } while (0)

// Unwraps a Result or returns its error from the enclosing function. One TRY per statement.
#define TRY(expr)                                                                    \
    __extension__({                                                                  \
        auto _tal_try_result = (expr);                                               \
        if (!_tal_try_result.has_value()) return std::move(_tal_try_result).error(); \
        std::move(_tal_try_result).value();                                          \
    })

// Unwraps a Result whose failure would be a defect.
#define MUST(expr)                                                                                   \
    __extension__({                                                                                  \
        auto _tal_must_result = (expr);                                                              \
        if (!_tal_must_result.has_value())                                                           \
            ::tal::panic_at("MUST failed: " + _tal_must_result.error().message, __FILE__, __LINE__); \
        std::move(_tal_must_result).value();                                                         \
    })
