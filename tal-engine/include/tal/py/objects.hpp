#pragma once
// py/objects: the heap payloads of the runtime's shared kinds.
// Dicts and sets are ordered vectors searched with the runtime's == (first equal key in insertion
// order wins). A hash index whose hash agrees with == makes the search O(1); keys that have no
// consistent hash (mutable containers, arbitrary-precision floats, symbolic values) are kept on a
// side list and always compared, so every result is the one a linear search gives.
#include "tal/py/rational.hpp"
#include "tal/py/value.hpp"

#include <mpfr.h>

#include <optional>
#include <string>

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

struct PyStr final : HeapObject {
    explicit PyStr(std::string t) : text(std::move(t)) {}
    std::string text;
    uint64_t hash() const {
        if (!m_hashed) compute_hash();
        return m_hash;
    }

private:
    void compute_hash() const;
    mutable uint64_t m_hash = 0;
    mutable bool m_hashed = false;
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
class KeyIndex {
public:
    static constexpr size_t linear_below = 8;
    static constexpr size_t npos = SIZE_MAX;

    // `key_at(i)` gives the stored key at position i of `count`. The wanted key's hash, when it
    // has one and it was computed, is left in `*hash_out` for a following `appended`.
    template <typename KeyAt>
    size_t find(const PyValue& wanted, size_t count, KeyAt key_at, std::optional<uint64_t>* hash_out = nullptr) const {
        if (count < linear_below || m_slots.empty()) return linear_find(wanted, count, key_at);
        std::optional<uint64_t> h = key_hash(wanted);
        if (hash_out != nullptr) *hash_out = h;
        if (!h) return linear_find(wanted, count, key_at);
        size_t best = npos;
        size_t mask = m_slots.size() - 1;
        // Equal keys share one hash and so one home slot, and keys enter the table in position
        // order: along a probe run the first equal key is the earliest one.
        auto tag = static_cast<uint32_t>(*h >> 32);
        for (size_t slot = *h & mask;; slot = (slot + 1) & mask) {
            Slot s = m_slots[slot];
            if (s.entry == 0) break;
            size_t pos = s.entry - 1;
            if (s.tag == tag && values_equal(key_at(pos), wanted)) {
                best = pos;
                break;
            }
        }
        for (uint32_t pos : m_unhashed)
            if (pos < best && values_equal(key_at(pos), wanted)) best = pos;
        return best;
    }

    // Records the key just appended at position `count - 1`.
    template <typename KeyAt>
    void appended(size_t count, KeyAt key_at, std::optional<uint64_t> known_hash = std::nullopt) {
        if (count < linear_below) return;
        if (m_slots.empty() || m_hashes.size() + 1 != count) {
            // Not in step with the container: nothing recorded can be trusted.
            clear();
            rebuild(count, key_at);
            return;
        }
        if ((m_used + 1) * 3 > m_slots.size() * 2) {
            rebuild(count, key_at);
            return;
        }
        insert(key_at(count - 1), count - 1, known_hash);
    }

    // Indexes the first `count` keys anew, reusing the hashes recorded for the positions so far
    // (call clear() first when the keys at those positions may have changed).
    template <typename KeyAt>
    void rebuild(size_t count, KeyAt key_at) {
        std::vector<uint64_t> known = std::move(m_hashes);
        std::vector<uint32_t> unhashed = std::move(m_unhashed);
        size_t known_count = known.size();
        clear();
        if (count < linear_below) return;
        size_t capacity = 16;
        while (capacity < count * 2) capacity *= 2;
        m_slots.assign(capacity, Slot{});
        m_hashes.reserve(capacity * 2 / 3);
        // Hashes already known are reused, so growing never touches the keys again.
        size_t next_unhashed = 0;
        for (size_t i = 0; i < count; ++i) {
            std::optional<uint64_t> h;
            if (i < known_count) {
                bool was_unhashed = next_unhashed < unhashed.size() && unhashed[next_unhashed] == i;
                if (was_unhashed) ++next_unhashed;
                else h = known[i];
            }
            insert(key_at(i), i, h);
        }
    }

    void clear() {
        m_slots.clear();
        m_hashes.clear();
        m_unhashed.clear();
        m_used = 0;
    }

private:
    // Text keys are the common case; their hash is cached in the object.
    static std::optional<uint64_t> key_hash(const PyValue& key) {
        if (key.is(Kind::Str)) return static_cast<const PyStr*>(key.heap())->hash();
        return value_hash(key);
    }
    template <typename KeyAt>
    static size_t linear_find(const PyValue& wanted, size_t count, KeyAt key_at) {
        for (size_t i = 0; i < count; ++i)
            if (values_equal(key_at(i), wanted)) return i;
        return npos;
    }
    void insert(const PyValue& key, size_t pos, std::optional<uint64_t> known_hash) {
        std::optional<uint64_t> h = known_hash ? known_hash : key_hash(key);
        m_hashes.push_back(h.value_or(0));
        if (!h) {
            m_unhashed.push_back(static_cast<uint32_t>(pos));
            return;
        }
        size_t mask = m_slots.size() - 1;
        size_t slot = *h & mask;
        while (m_slots[slot].entry != 0) slot = (slot + 1) & mask;
        m_slots[slot] = Slot{static_cast<uint32_t>(pos + 1), static_cast<uint32_t>(*h >> 32)};
        ++m_used;
    }

    struct Slot {
        uint32_t entry = 0;   // 0 is empty, otherwise position + 1
        uint32_t tag = 0;     // the upper half of the key's hash
    };
    std::vector<Slot> m_slots;
    std::vector<uint64_t> m_hashes;     // by position (0 for keys without a hash), kept for growing
    std::vector<uint32_t> m_unhashed;   // positions of keys without a consistent hash, ascending
    size_t m_used = 0;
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
    void weak_ref() { TAL_VERIFY(weak_count != UINT32_MAX); ++weak_count; }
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
    std::string text;                  // the searched text
    size_t start = 0, end = 0;         // byte offsets of the whole match
    std::vector<std::optional<std::pair<size_t, size_t>>> groups;   // byte spans
    // The searched text; a derived match may share it with the searched str instead of copying it.
    virtual std::string_view searched_text() const { return text; }
};

struct PyMpf final : HeapObject {
    explicit PyMpf(mpfr_prec_t precision) { mpfr_init2(value, precision); }
    ~PyMpf() override { mpfr_clear(value); }
    mpfr_t value;
};

PyValue make_bigint_raw(BigInt value);        // no normalisation: only for values beyond 64 bits
PyValue make_fraction(Rational value);
PyValue make_mpf(const mpfr_t value);

}  // namespace tal::py
