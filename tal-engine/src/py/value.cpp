// The value protocols: release, copy, truth, small-integer extraction, iteration, constructors.
#include "tal/py/value.hpp"

#include "tal/text.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/symbolic.hpp"

#include <fmt/format.h>

#include <bit>

namespace tal::py {

// Creates runtime values and carries out the operations that depend on their kind, such as truth,
// item collection and integer extraction. The makers allocate an object and pass its ownership to
// PyValue::adopt. Dicts and sets keep their contents in an ordered vector, while a KeyIndex, a
// hash table with linear probing, holds positions into that vector. The two must change together:
// a lookup fills a hint, the entry is appended to the vector, and only then does the index record
// it. After other changes of position, reindex builds the table anew.
std::string fill(std::string_view templ, std::string_view part) {
    std::string out;
    size_t at = templ.find("{}");
    if (at == std::string_view::npos) return std::string(templ);
    out.reserve(templ.size() + part.size());
    // Only the first pair of braces is replaced: "{} or {}" with "x" gives "x or {}".
    out.append(templ.substr(0, at)).append(part).append(templ.substr(at + 2));
    return out;
}

PyError work_limit_error() { return unsupported(std::string(msg::work_limit)); }

PyValue clone_value(const PyValue& v) { return v; }
// The local takes over the reference, so it is released by the end of this call.
void drop_value(PyValue&& v) { PyValue gone(std::move(v)); }

PyValue make_complex(double re, double im) { return PyValue::adopt(Kind::Complex, new PyComplex(re, im)); }
PyValue make_str(std::string text) { return PyValue::adopt(Kind::Str, new PyStr(std::move(text))); }
PyValue make_list(ValueVector items) { return PyValue::adopt(Kind::List, new PyList(std::move(items))); }
PyValue make_tuple(ValueVector items) { return PyValue::adopt(Kind::Tuple, new PyTuple(std::move(items))); }
// Lookups find the first equal key while iteration sees them all, so a repeated key would make the two
// disagree: the makers' callers promise distinct keys, and a broken promise is a defect. (The objects
// themselves allow repeats, for throw-away indexes over a plain list of values.)
PyValue make_dict(std::vector<ValuePair> entries) {
    auto* dict = new PyDict(std::move(entries));
    // From here `made` owns the object, and the raw pointer serves only for the check below.
    PyValue made = PyValue::adopt(Kind::Dict, dict);
    for (size_t i = 1; i < dict->entries.size(); ++i) {
        // Keys a, b, a give first = 0 at i = 2, which fails the check. Entry 0 has nothing before
        // it, so the loop starts at 1.
        size_t first = dict->find(dict->entries[i].first);
        TAL_VERIFY(first == i || first == KeyIndex::npos);  // npos: a key unequal to itself (NaN)
    }
    return made;
}
PyValue make_set(ValueVector items) {
    auto* set = new PySet(std::move(items));
    PyValue made = PyValue::adopt(Kind::Set, set);
    for (size_t i = 1; i < set->items.size(); ++i) {
        size_t first = set->find(set->items[i]);
        TAL_VERIFY(first == i || first == KeyIndex::npos);
    }
    return made;
}
PyValue make_float_list(std::span<const double> values) {
    ValueVector items;
    items.reserve(values.size());
    for (double d : values) items.push_back(make_float(d));
    return make_list(std::move(items));
}
PyValue make_bigint_raw(BigInt value) { return PyValue::adopt(Kind::BigInt, new PyBigInt(std::move(value))); }
PyValue make_fraction(Rational value) { return PyValue::adopt(Kind::Fraction, new PyFraction(std::move(value))); }
PyValue make_mpf(const mpfr_t value) {
    // The new object gets the precision of the source, so the copy below has nothing to round.
    auto* object = new PyMpf(mpfr_get_prec(value));
    mpfr_set(object->value, value, MPFR_RNDN);
    return PyValue::adopt(Kind::Mpf, object);
}

bool truth_value(const PyValue& v) {
    switch (v.kind()) {
    case Kind::None: return false;
    case Kind::Bool:
    case Kind::Int: return v.as_int() != 0;
    // The number itself is not looked at, so a zero must not be stored as a BigInt;
    // make_bigint_raw stores whatever it is given.
    case Kind::BigInt: return true;
    case Kind::Float: return v.as_float() != 0.0;  // NaN is true, -0.0 false
    case Kind::Complex: {
        const auto& c = v.as<PyComplex>();
        return c.re != 0.0 || c.im != 0.0;
    }
    case Kind::Fraction: return !v.as<PyFraction>().value.is_zero();
    case Kind::Str: return !v.as<PyStr>().text.empty();
    case Kind::List: {
        auto& list = v.as<PyList>();
        SharedBorrow borrow(list.borrow);
        return !list.items.empty();
    }
    case Kind::Tuple: return !v.as<PyTuple>().items.empty();
    case Kind::Dict: {
        auto& dict = v.as<PyDict>();
        SharedBorrow borrow(dict.borrow);
        return !dict.entries.empty();
    }
    case Kind::Set: {
        auto& set = v.as<PySet>();
        SharedBorrow borrow(set.borrow);
        return !set.items.empty();
    }
    case Kind::Function:
    case Kind::Pattern:
    case Kind::Match: return true;
    case Kind::Expr: {
        const auto& e = v.as<SymExpr>();
        // Only a literal zero is false; other expressions are not evaluated and count as true.
        return !(e.kind == SymKind::Number && e.number.is_zero());
    }
    case Kind::Poly: {
        // A polynomial with symbolic coefficients keeps them apart from its (empty) rational list.
        const Poly& p = v.as<Poly>();
        return !p.coefficients.empty() || (p.symbolic_coeffs && !p.symbolic_coeffs->items.empty());
    }
    // NaN is not zero to MPFR, so it is true, as for Float.
    case Kind::Mpf: return !mpfr_zero_p(v.as<PyMpf>().value);
    }
    return true;
}

PyResult<int64_t> to_i64(const PyValue& v) {
    if (v.is_small_int()) return v.as_int();
    // A BigInt is an integer, only too wide, so it gets a different error from a value of the
    // wrong type.
    if (v.is(Kind::BigInt)) return unsupported(std::string(msg::integer_beyond_64_bits));
    return type_error(std::string(msg::integer_required));
}

std::optional<PyValue> next_char_value(std::string_view text, size_t& cursor) {
    if (cursor >= text.size()) return std::nullopt;
    size_t start = cursor;
    // The cursor counts bytes and must stand at the start of a character; a two-byte character
    // moves it by 2.
    cursor += text::decode_at(text, cursor).length;
    return make_str(std::string(text.substr(start, cursor - start)));
}

PyResult<ValueVector> collect_items(const PyValue& v) {
    switch (v.kind()) {
    case Kind::Str: {
        const std::string& text = v.as<PyStr>().text;
        ValueVector out;
        // The byte count is an upper bound on the number of characters, so the vector does not
        // regrow.
        out.reserve(text.size());
        size_t cursor = 0;
        while (auto c = next_char_value(text, cursor)) out.push_back(std::move(*c));
        return out;
    }
    case Kind::List: {
        auto& list = v.as<PyList>();
        SharedBorrow borrow(list.borrow);
        // The copy is complete before the borrow ends, so callers can work on the items without
        // holding the list.
        return ValueVector(list.items);
    }
    case Kind::Tuple: return ValueVector(v.as<PyTuple>().items);
    case Kind::Set: {
        auto& set = v.as<PySet>();
        SharedBorrow borrow(set.borrow);
        return ValueVector(set.items);
    }
    case Kind::Dict: {
        auto& dict = v.as<PyDict>();
        SharedBorrow borrow(dict.borrow);
        ValueVector keys;
        keys.reserve(dict.entries.size());
        for (const auto& entry : dict.entries) keys.push_back(entry.first);
        return keys;
    }
    default: return type_error(std::string(msg::not_iterable));
    }
}

std::string error_debug_text(const PyError& error) {
    std::string out(error_kind_name(error.kind));
    switch (error.kind) {
    case ErrorKind::ZeroDivision:
    case ErrorKind::Overflow:
    case ErrorKind::Index: return out;
    default: break;
    }
    out += "(\"";
    // Read as unsigned so that bytes from 0x80 up do not fall below 0x20 as negative chars; they
    // pass through and UTF-8 text stays whole.
    for (unsigned char c : error.message) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7F) out += fmt::format("\\x{:02x}", c);
            else out += static_cast<char>(c);
        }
    }
    out += "\")";
    return out;
}

// ---- Functions and their weak references --------------------------------------------------------

bool PyFunction::on_last_strong_ref() {
    // The captured values go now; the object itself stays while a closure cell still points here.
    Callable gone = std::move(call);
    // Moving from `call` need not leave it empty, so it is cleared explicitly.
    call = nullptr;
    // Must be set before `gone` is destroyed at the end of the function: the captured values may
    // hold the last weak reference, and weak_unref deletes the object only if it sees this flag.
    m_strong_released = true;
    // Computed before `gone` is destroyed. If a cell inside it holds the only weak reference, this
    // is false and that cell's weak_unref does the deleting, so the object is deleted once.
    return weak_count == 0;
}

void PyFunction::weak_unref() {
    TAL_VERIFY(weak_count > 0);
    // While strong references remain, a weak count of zero deletes nothing. No member may be
    // touched after the delete.
    if (--weak_count == 0 && m_strong_released) delete this;
}

// ---- Ordered containers with a hash index ---------------------------------------------------------

void KeyIndex::allocate(size_t capacity) {
    // Positions and the home slot's bits both live in 32 bits.
    TAL_VERIFY(capacity >= 2 && capacity <= (size_t{1} << 32) && std::has_single_bit(capacity));
    m_slots.assign(capacity, Slot{});
    // Leaves as many top bits of a 32-bit tag as a slot number needs: 16 slots give a shift of 28,
    // so 4 bits.
    m_shift = static_cast<uint8_t>(32 - std::countr_zero(capacity));
}

void KeyIndex::place(uint64_t h, size_t pos, size_t empty_slot) {
    auto tag = static_cast<uint32_t>(h >> 32);
    size_t slot = empty_slot;
    // An empty slot in range is taken as it is, so it must come from a probe for this hash in the
    // present table. An index past the end asks for a fresh probe.
    if (slot >= m_slots.size() || m_slots[slot].entry != 0) {
        size_t mask = m_slots.size() - 1;
        slot = home(tag);
        while (m_slots[slot].entry != 0) slot = (slot + 1) & mask;
    }
    // Entry 0 marks a free slot, so positions are stored plus one: position 0 becomes 1.
    m_slots[slot] = Slot{static_cast<uint32_t>(pos + 1), tag};
    ++m_used;
}

// Doubles the table using the stored tags alone, so no key is hashed or compared again. The same
// entries move over, so m_used stays as it is.
void KeyIndex::grow() {
    std::vector<Slot> old = std::move(m_slots);
    size_t old_mask = old.size() - 1;
    allocate(old.size() * 2);
    size_t mask = m_slots.size() - 1;
    // The walk starts right after an empty slot, so each probe run is met from its beginning and
    // equal keys enter the new table in the order they had.
    size_t first = 0;
    while (old[first].entry != 0) ++first;
    // Visits each old slot once and ends at the empty one: with 8 slots and first = 5 the order is
    // 6, 7, 0 and on to 5.
    for (size_t k = 1; k <= old.size(); ++k) {
        Slot s = old[(first + k) & old_mask];
        if (s.entry == 0) continue;
        size_t slot = home(s.tag);
        while (m_slots[slot].entry != 0) slot = (slot + 1) & mask;
        m_slots[slot] = s;
    }
}

PyDict::PyDict(std::vector<ValuePair> e) : entries(std::move(e)) { reindex(); }

size_t PyDict::find(const PyValue& key) const {
    return m_index.find(key, entries.size(), [this](size_t i) -> const PyValue& { return entries[i].first; });
}

void PyDict::assign(PyValue key, PyValue value) {
    KeyIndex::InsertHint hint;
    size_t at = m_index.find(
        key, entries.size(), [this](size_t i) -> const PyValue& { return entries[i].first; }, &hint);
    if (at != KeyIndex::npos) {
        // Only the value is replaced; the key stored first and its position stay.
        entries[at].second = std::move(value);
        return;
    }
    entries.emplace_back(std::move(key), std::move(value));
    // Has to follow the append, since the new size and the callback must already cover the new
    // entry. The hint spares a second probe.
    m_index.appended(
        entries.size(), [this](size_t i) -> const PyValue& { return entries[i].first; }, hint);
}

void PyDict::reindex() {
    // The old slots hold positions that may no longer match the vector, so they are dropped before
    // the rebuild.
    m_index.clear();
    m_index.rebuild(entries.size(), [this](size_t i) -> const PyValue& { return entries[i].first; });
}

PySet::PySet(ValueVector v) : items(std::move(v)) { reindex(); }

size_t PySet::find(const PyValue& item) const {
    return m_index.find(item, items.size(), [this](size_t i) -> const PyValue& { return items[i]; });
}

bool PySet::add(PyValue item) {
    KeyIndex::InsertHint hint;
    auto item_at = [this](size_t i) -> const PyValue& { return items[i]; };
    // An equal item already present stays, and the one passed in is discarded.
    if (m_index.find(item, items.size(), item_at, &hint) != KeyIndex::npos) return false;
    items.push_back(std::move(item));
    m_index.appended(items.size(), item_at, hint);
    return true;
}

void PySet::reindex() {
    m_index.clear();
    m_index.rebuild(items.size(), [this](size_t i) -> const PyValue& { return items[i]; });
}

}  // namespace tal::py
