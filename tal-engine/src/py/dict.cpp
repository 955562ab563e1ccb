// Item assignment and dict update.
#include "tal/py/containers.hpp"
#include "tal/py/messages.hpp"
#include "tal/py/objects.hpp"

namespace tal::py {

// Stores values into dicts and lists by key or index. set_item writes one entry under an exclusive
// borrow, and dict_update sends the pairs of a dict, or of a list or tuple of two-item sequences,
// through it. An error ends the update there, with the earlier pairs already stored.
PyResult<void> set_item(const PyValue& container, const PyValue& key, PyValue value) {
    if (container.is(Kind::Dict)) {
        auto& dict = container.as<PyDict>();
        ExclusiveBorrow borrow(dict.borrow);
        dict.assign(key, std::move(value));
        return {};
    }
    if (container.is(Kind::List)) {
        int64_t index = key.is_small_int() ? key.as_int() : TRY(to_i64(key));
        auto& list = container.as<PyList>();
        ExclusiveBorrow borrow(list.borrow);
        auto length = static_cast<int64_t>(list.items.size());
        // With three items, index -1 becomes 2, while -4 becomes -1 and is refused. The error
        // names the index as it was given.
        int64_t at = index < 0 ? index + length : index;
        if (at < 0 || at >= length) return PyError{ErrorKind::Index, std::to_string(index)};
        list.items[static_cast<size_t>(at)] = std::move(value);
        return {};
    }
    return type_error(std::string(msg::no_item_assignment));
}

PyResult<void> dict_update(const PyValue& target, const PyValue& source) {
    if (source.is(Kind::Dict)) {
        std::vector<ValuePair> pairs;
        {
            // The entries are copied and the borrow ends with this block, because set_item borrows
            // the target exclusively and the target may be this same dict.
            auto& dict = source.as<PyDict>();
            SharedBorrow borrow(dict.borrow);
            pairs = dict.entries;
        }
        for (auto& [key, value] : pairs) TRY(set_item(target, key, std::move(value)));
        return {};
    }
    if (source.is(Kind::List) || source.is(Kind::Tuple)) {
        ValueVector items = TRY(collect_items(source));
        for (const PyValue& item : items) {
            ValueVector parts = TRY(collect_items(item));
            if (parts.size() != 2) return value_error(fill(msg::update_sequence_length, std::to_string(parts.size())));
            TRY(set_item(target, parts[0], std::move(parts[1])));
        }
        return {};
    }
    return type_error(std::string(msg::not_a_mapping));
}

}  // namespace tal::py
