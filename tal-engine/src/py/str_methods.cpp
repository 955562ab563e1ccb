// The str methods at the level of values: the arguments are read into the core's own argument
// form, and its results become new values.
#include "tal/py/str_methods.hpp"

#include "tal/py/objects.hpp"
#include "tal/pystr.hpp"

#include <deque>

namespace tal::py {

using pystr::StrArg;
using pystr::StrMethodResult;

namespace {

// Arguments as the core reads them. Texts are borrowed from the values, which `m_keep` holds for
// the length of the call (the items of a list, set or dict are copies taken here).
class StrArguments {
public:
    std::vector<StrArg> read(std::span<const PyValue> args) {
        std::vector<StrArg> out;
        out.reserve(args.size());
        for (const PyValue& v : args) out.push_back(convert(v, true));
        return out;
    }

private:
    StrArg convert(const PyValue& v, bool top) {
        switch (v.kind()) {
        case Kind::None: return StrArg::none();
        case Kind::Bool: return StrArg::boolean(v.as_bool());
        case Kind::Int: return StrArg::int64(v.as_int());
        case Kind::BigInt: return StrArg::bigint();
        case Kind::Str: return StrArg::str(v.as<PyStr>().text);
        case Kind::Tuple:
            if (top) return StrArg::tuple(items_of(v.as<PyTuple>().items));
            return StrArg::other();
        case Kind::List:
        case Kind::Set:
        case Kind::Dict:
            // Only the items of an argument itself are read, never those of an item.
            if (top) {
                const ValueVector& items = m_keep.emplace_back(MUST(collect_items(v)));
                return StrArg::iterable(items_of(items));
            }
            return StrArg::other();
        default: return StrArg::other();
        }
    }
    std::vector<StrArg> items_of(const ValueVector& items) {
        std::vector<StrArg> out;
        out.reserve(items.size());
        for (const PyValue& item : items) out.push_back(convert(item, false));
        return out;
    }

    std::deque<ValueVector> m_keep;
};

}  // namespace

ValueResult str_method(std::string_view text, std::string_view name, std::span<const PyValue> args) {
    StrArguments reader;
    std::vector<StrArg> read = reader.read(args);
    StrMethodResult result = TRY(pystr::str_method(text, name, std::span<const StrArg>(read)));
    return std::visit(
        [](auto&& r) -> PyValue {
            using T = std::decay_t<decltype(r)>;
            if constexpr (std::is_same_v<T, bool>) return make_bool(r);
            else if constexpr (std::is_same_v<T, int64_t>) return make_int(r);
            else if constexpr (std::is_same_v<T, std::string>) return make_str(std::move(r));
            else {
                ValueVector items;
                items.reserve(r.size());
                for (std::string& piece : r) items.push_back(make_str(std::move(piece)));
                return make_list(std::move(items));
            }
        },
        std::move(result));
}

}  // namespace tal::py
