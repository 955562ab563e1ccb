#pragma once
// py/objects: the heap payloads of the runtime's shared kinds.
// Dicts and sets are ordered vectors searched with the runtime's == (first equal key in insertion
// order wins). A hash index whose hash agrees with == makes the search O(1); keys that have no
// consistent hash (mutable containers, arbitrary-precision floats, symbolic values) are kept on a
// side list and always compared, so every result is the one a linear search gives.
#include "tal/py/rational.hpp"
#include "tal/py/value.hpp"

#include <mpfr.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tal::py {

bool values_equal(const PyValue& a, const PyValue& b);
// A hash that equal values share; nothing for a value whose equality no hash can follow.
std::optional<uint64_t> value_hash(const PyValue& v);

struct PyBigInt final : HeapObject {
    explicit PyBigInt(BigInt v) : value(std::move(v)) {}
    BigInt value;
};

struct PyComplex final : HeapObject {
    PyComplex(double r, double i) : re(r), im(i) {}
    double re, im;
};

struct PyFraction final : HeapObject {
    explicit PyFraction(Rational v) : value(std::move(v)) {}
    Rational value;
};

// Text is immutable once made, so what is learned of it (hash, character count, whether it is
// all ASCII or valid UTF-8, where its characters start) is computed on first use and kept.
struct PyStr final : HeapObject {
    explicit PyStr(std::string t) : text(std::move(t)) {}
    const std::string text;

    uint64_t hash() const {
        if (!(m_flags & hashed_flag)) compute_hash();
        return m_hash;
    }
    // Equal texts; the hashes (when both are known) and the sizes are compared before the bytes.
    bool equals(const PyStr& other) const {
        if (this == &other) return true;
        if ((m_flags & other.m_flags & hashed_flag) && m_hash != other.m_hash) return false;
        size_t n = text.size();
        if (n != other.text.size()) return false;
        // One-letter texts (a subscript against another) are the common case.
        return n == 0 || (text[0] == other.text[0] && (n == 1 || text.compare(1, n - 1, other.text, 1, n - 1) == 0));
    }
    bool is_ascii() const { return (measured() & ascii_flag) != 0; }
    bool is_valid_utf8() const { return (measured() & valid_flag) != 0; }
    size_t char_count() const {
        uint8_t f = measured();
        return (f & ascii_flag) ? text.size() : m_wide->char_count;
    }
    // The byte offset where character `index` (0 <= index <= char_count()) starts.
    size_t byte_offset(size_t index) const;
    // The number of characters that start before byte `offset` (clamped to the text).
    size_t char_index(size_t offset) const;

private:
    static constexpr uint8_t hashed_flag = 1, measured_flag = 2, ascii_flag = 4, valid_flag = 8;
    // Positions of a text that is not all ASCII: the byte offset of every `stride`-th character,
    // made on the first position asked for.
    struct WideIndex {
        static constexpr size_t stride = 64;
        size_t char_count = 0;
        std::vector<size_t> starts;
    };
    uint8_t measured() const {
        if (!(m_flags & measured_flag)) measure();
        return m_flags;
    }
    void compute_hash() const;
    void measure() const;
    const WideIndex& wide_index() const;
    mutable uint64_t m_hash = 0;
    mutable std::unique_ptr<WideIndex> m_wide;
    mutable uint8_t m_flags = 0;
};

struct PyList final : HeapObject {
    explicit PyList(ValueVector v) : items(std::move(v)) {}
    BorrowState borrow;
    ValueVector items;
};

struct PyTuple final : HeapObject {
    explicit PyTuple(ValueVector v) : items(std::move(v)) {}
    ValueVector items;
};

// Positions of keys by hash. Containers below a few entries are searched without it.
//
// An open-addressing table with linear probing, at most two thirds full. A slot holds a position
// and the upper half of the key's hash; a key's home slot is given by the top bits of that half,
// so when the table doubles, old slot j moves to new slot 2j or 2j + 1 and the table is rebuilt in
// one sequential pass without touching a key. Equal keys share one hash and so one home slot, and
// keys enter the table in position order (a rebuild keeps their order along each probe run): along
// a probe run the first equal key is the earliest one.
class KeyIndex {
public:
    static constexpr size_t linear_below = 8;
    static constexpr size_t npos = SIZE_MAX;

    // What a failed search learned, handed to the `appended` that follows it: the key's hash and
    // the empty slot where its probe run ended.
    struct InsertHint {
        uint64_t hash = 0;
        size_t slot = npos;
        bool hashed = false;
    };

    // `key_at(i)` gives the stored key at position i of `count`.
    template <typename KeyAt>
    size_t find(const PyValue& wanted, size_t count, KeyAt key_at, InsertHint* hint = nullptr) const {
        if (count < linear_below || m_slots.empty()) return linear_find(wanted, count, key_at);
        std::optional<uint64_t> h = key_hash(wanted);
        if (!h) return linear_find(wanted, count, key_at);
        size_t best = npos;
        size_t mask = m_slots.size() - 1;
        const Slot* slots = m_slots.data();
        auto tag = static_cast<uint32_t>(*h >> 32);
        size_t slot = home(tag);
        for (;; slot = (slot + 1) & mask) {
            Slot s = slots[slot];
            if (s.entry == 0) break;
            if (s.tag == tag && keys_equal(key_at(s.entry - 1), wanted)) {
                best = s.entry - 1;
                break;
            }
        }
        if (hint != nullptr) *hint = InsertHint{*h, best == npos ? slot : npos, true};
        for (uint32_t pos : m_unhashed)
            if (pos < best && values_equal(key_at(pos), wanted)) best = pos;
        return best;
    }

    // Records the key just appended at position `count - 1`; `hint` comes from the failed find
    // of that key, with nothing changed in between.
    template <typename KeyAt>
    void appended(size_t count, KeyAt key_at, const InsertHint& hint) {
        if (count < linear_below) return;
        if (m_slots.empty() || m_indexed + 1 != count) {
            // Not in step with the container: nothing recorded can be trusted.
            clear();
            rebuild(count, key_at);
            return;
        }
        std::optional<uint64_t> h = hint.hashed ? std::optional<uint64_t>(hint.hash) : key_hash(key_at(count - 1));
        if (h && (m_used + 1) * 3 > m_slots.size() * 2) {
            grow();
            record(h, count - 1, npos);
            return;
        }
        record(h, count - 1, hint.hashed ? hint.slot : npos);
    }

    // Indexes the first `count` keys anew (call clear() first when the keys may have changed).
    template <typename KeyAt>
    void rebuild(size_t count, KeyAt key_at) {
        clear();
        if (count < linear_below) return;
        size_t capacity = 16;
        while (capacity < count * 2) capacity *= 2;
        allocate(capacity);
        for (size_t i = 0; i < count; ++i) record(key_hash(key_at(i)), i, npos);
    }

    void clear() {
        m_slots.clear();
        m_unhashed.clear();
        m_used = 0;
        m_indexed = 0;
    }

private:
    struct Slot {
        uint32_t entry = 0;  // 0 is empty, otherwise position + 1
        uint32_t tag = 0;    // the upper half of the key's hash
    };

    // Text keys are the common case; their hash is cached in the object.
    static std::optional<uint64_t> key_hash(const PyValue& key) {
        if (key.is(Kind::Str)) return static_cast<const PyStr*>(key.heap())->hash();
        return value_hash(key);
    }
    static bool keys_equal(const PyValue& stored, const PyValue& wanted) {
        if (stored.is(Kind::Str) && wanted.is(Kind::Str))
            return static_cast<const PyStr*>(stored.heap())->equals(*static_cast<const PyStr*>(wanted.heap()));
        return values_equal(stored, wanted);
    }
    template <typename KeyAt>
    static size_t linear_find(const PyValue& wanted, size_t count, KeyAt key_at) {
        for (size_t i = 0; i < count; ++i)
            if (values_equal(key_at(i), wanted)) return i;
        return npos;
    }
    size_t home(uint32_t tag) const { return static_cast<size_t>(tag >> m_shift); }
    void allocate(size_t capacity);
    void grow();
    // Enters position `pos` with hash `h` (nothing: a key without a consistent hash). `empty_slot`,
    // when known, is where the key's probe run ends.
    void record(std::optional<uint64_t> h, size_t pos, size_t empty_slot) {
        ++m_indexed;
        if (!h) {
            m_unhashed.push_back(static_cast<uint32_t>(pos));
            return;
        }
        place(*h, pos, empty_slot);
    }
    void place(uint64_t h, size_t pos, size_t empty_slot);

    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_unhashed;  // positions of keys without a consistent hash, ascending
    size_t m_used = 0;                 // slots in use
    size_t m_indexed = 0;              // positions recorded, with or without a hash
    uint8_t m_shift = 32;              // 32 - log2(capacity)
};

// Code that changes `entries` (or a set's `items`) other than through assign/add calls reindex().
struct PyDict final : HeapObject {
    explicit PyDict(std::vector<ValuePair> e);
    BorrowState borrow;
    std::vector<ValuePair> entries;

    size_t find(const PyValue& key) const;
    // Replaces the value of the first equal key, or appends the pair. The caller holds the
    // exclusive borrow.
    void assign(PyValue key, PyValue value);
    void reindex();

private:
    KeyIndex m_index;
};

struct PySet final : HeapObject {
    explicit PySet(ValueVector v);
    BorrowState borrow;
    ValueVector items;

    size_t find(const PyValue& item) const;
    bool contains(const PyValue& item) const { return find(item) != KeyIndex::npos; }
    // Appends an item equal to no element; false when one is equal already.
    bool add(PyValue item);
    void reindex();

private:
    KeyIndex m_index;
};

// A callable taking the argument values. The strong count is the HeapObject's; weak references
// (closure cells) keep the object but not the callable.
struct PyFunction final : HeapObject {
    using Callable = std::function<ValueResult(std::span<const PyValue>)>;
    explicit PyFunction(Callable c) : call(std::move(c)) {}
    Callable call;
    uint32_t weak_count = 0;
    bool alive() const { return ref_count() > 0 && static_cast<bool>(call); }
    bool on_last_strong_ref() override;
    void weak_ref() {
        TAL_VERIFY(weak_count != UINT32_MAX);
        ++weak_count;
    }
    void weak_unref();

private:
    // Set once the release of the last strong reference has run. Until then the object may still
    // wait on the release queue, and the last weak reference must leave the freeing to it.
    bool m_strong_released = false;
};

// The regular-expression module derives its compiled forms from these.
struct CompiledPattern : HeapObject {
    explicit CompiledPattern(std::string s) : source(std::move(s)) {}
    std::string source;
    size_t group_count = 0;
};

struct MatchObject : HeapObject {
    std::string text;                                              // the searched text
    size_t start = 0, end = 0;                                     // byte offsets of the whole match
    std::vector<std::optional<std::pair<size_t, size_t>>> groups;  // byte spans
    // The searched text; a derived match may share it with the searched str instead of copying it.
    virtual std::string_view searched_text() const { return text; }
};

struct PyMpf final : HeapObject {
    explicit PyMpf(mpfr_prec_t precision) { mpfr_init2(value, precision); }
    ~PyMpf() override { mpfr_clear(value); }
    mpfr_t value;
};

PyValue make_bigint_raw(BigInt value);  // no normalisation: only for values beyond 64 bits
PyValue make_fraction(Rational value);
PyValue make_mpf(const mpfr_t value);

}  // namespace tal::py
