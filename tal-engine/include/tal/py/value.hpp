#pragma once
// py/value: the runtime's dynamic value. A `PyValue` is a one-byte kind and one word: None, Bool,
// Int and Float live inline, every other kind is an intrusively counted heap object. Counts are
// plain integers: a value never leaves the thread that made it.
#include "tal/heap.hpp"
#include "tal/result.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tal::py {

enum class Kind : uint8_t {
    None,
    Bool,
    Int,
    BigInt,
    Float,
    Complex,
    Fraction,
    Str,
    List,
    Tuple,
    Dict,
    Set,
    Function,
    Pattern,
    Match,
    Expr,
    Poly,
    Mpf,
};

using tal::HeapObject;
using tal::Ref;
using tal::release_heap_object;

class PyValue {
public:
    PyValue() noexcept : m_kind(Kind::None), m_int(0) {}
    // A copy may stop as a defect (a count at its limit, a value on a foreign thread), so it is
    // not noexcept; moves never touch a count.
    // Copies and releases are on every path of the runtime; they stay inline even in large callers.
    [[gnu::always_inline]] PyValue(const PyValue& other) : m_kind(other.m_kind), m_int(other.m_int) {
        if (is_heap()) m_heap->ref();
    }
    PyValue(PyValue&& other) noexcept : m_kind(other.m_kind), m_int(other.m_int) { other.m_kind = Kind::None; }
    PyValue& operator=(const PyValue& other) {
        PyValue copy(other);
        swap(copy);
        return *this;
    }
    PyValue& operator=(PyValue&& other) noexcept {
        PyValue moved(std::move(other));
        swap(moved);
        return *this;
    }
    [[gnu::always_inline]] ~PyValue() {
        if (is_heap()) m_heap->unref();
    }
    void swap(PyValue& other) noexcept {
        std::swap(m_kind, other.m_kind);
        std::swap(m_int, other.m_int);
    }

    static PyValue from_bool(bool b) {
        PyValue v;
        v.m_kind = Kind::Bool;
        v.m_int = b ? 1 : 0;
        return v;
    }
    static PyValue from_int(int64_t i) {
        PyValue v;
        v.m_kind = Kind::Int;
        v.m_int = i;
        return v;
    }
    static PyValue from_float(double d) {
        PyValue v;
        v.m_kind = Kind::Float;
        v.m_float = d;
        return v;
    }
    // Takes over the one reference the caller holds.
    static PyValue adopt(Kind kind, HeapObject* object) {
        PyValue v;
        v.m_kind = kind;
        v.m_heap = object;
        return v;
    }

    Kind kind() const { return m_kind; }
    static constexpr bool heap_kind(Kind k) { return k > Kind::Int && k != Kind::Float; }
    bool is_heap() const { return heap_kind(m_kind); }
    bool is(Kind k) const { return m_kind == k; }
    bool is_small_int() const { return m_kind == Kind::Int || m_kind == Kind::Bool; }
    bool is_int_like() const { return is_small_int() || m_kind == Kind::BigInt; }

    bool as_bool() const { return m_int != 0; }
    int64_t as_int() const { return m_int; }  // Bool or Int
    double as_float() const { return m_float; }
    HeapObject* heap() const { return m_heap; }
    template <typename T>
    T& as() const {
        return *static_cast<T*>(m_heap);
    }

private:
    Kind m_kind;
    union {
        int64_t m_int;
        double m_float;
        HeapObject* m_heap;
    };
};
static_assert(sizeof(PyValue) == 16);

using ValueResult = PyResult<PyValue>;
using ValueVector = std::vector<PyValue>;
using ValuePair = std::pair<PyValue, PyValue>;

// Reading and writing the three mutable containers. Readers may overlap; a writer overlaps nothing.
// A conflict is a defect of the calling code, never a PyError.
class BorrowState {
public:
    void begin_shared() {
        TAL_VERIFY(m_state >= 0 && m_state < INT32_MAX);
        ++m_state;
    }
    void end_shared() { --m_state; }
    void begin_exclusive() {
        TAL_VERIFY(m_state == 0);
        m_state = -1;
    }
    void end_exclusive() { m_state = 0; }
    int32_t state() const { return m_state; }

private:
    int32_t m_state = 0;
};

class SharedBorrow {
public:
    explicit SharedBorrow(BorrowState& s) : m_state(s) { m_state.begin_shared(); }
    ~SharedBorrow() { m_state.end_shared(); }
    SharedBorrow(const SharedBorrow&) = delete;
    SharedBorrow& operator=(const SharedBorrow&) = delete;

private:
    BorrowState& m_state;
};

class ExclusiveBorrow {
public:
    explicit ExclusiveBorrow(BorrowState& s) : m_state(s) { m_state.begin_exclusive(); }
    ~ExclusiveBorrow() { m_state.end_exclusive(); }
    ExclusiveBorrow(const ExclusiveBorrow&) = delete;
    ExclusiveBorrow& operator=(const ExclusiveBorrow&) = delete;

private:
    BorrowState& m_state;
};

// Per-thread operation budget: + - * / < <= charge one unit each.
struct WorkLimit {
    uint64_t counter = 0;
    uint64_t limit = UINT64_MAX;
    bool hit = false;
};
inline thread_local WorkLimit t_work_limit;
inline WorkLimit& work_limit() { return t_work_limit; }

// Charges one unit; false (and the hit flag set) when the counter is now past the limit.
inline bool charge_unit() {
    WorkLimit& w = t_work_limit;
    if (++w.counter > w.limit) [[unlikely]] {
        w.hit = true;
        return false;
    }
    return true;
}
PyError work_limit_error();

// The operations the rest of the runtime builds on: copying and dropping, truth, integer reading, iteration
// and the makers.
PyValue clone_value(const PyValue& v);
void drop_value(PyValue&& v);
bool truth_value(const PyValue& v);
PyResult<int64_t> to_i64(const PyValue& v);
PyResult<ValueVector> collect_items(const PyValue& v);
// The next character at `cursor` of `text` as a one-character Str, advancing the cursor.
std::optional<PyValue> next_char_value(std::string_view text, size_t& cursor);

// Constructors of values.
inline PyValue make_none() { return PyValue(); }
inline PyValue make_bool(bool b) { return PyValue::from_bool(b); }
inline PyValue make_int(int64_t i) { return PyValue::from_int(i); }
inline PyValue make_float(double d) { return PyValue::from_float(d); }
PyValue make_complex(double re, double im);
PyValue make_str(std::string text);
PyValue make_list(ValueVector items);
PyValue make_tuple(ValueVector items);
PyValue make_dict(std::vector<ValuePair> entries);  // keys distinct: a repeated key is a defect
PyValue make_set(ValueVector items);                // items distinct: a repeated item is a defect
PyValue make_float_list(std::span<const double> values);

// Text used inside defect reports only.
std::string error_debug_text(const PyError& error);

}  // namespace tal::py
