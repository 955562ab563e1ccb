#pragma once
// dispatch: the compute entry of the biology model. A capability key finds its procedure's row;
// the row's pack inputs become runtime values in pack order, the procedure runs, and its wrapper
// turns the result into the outcome the engine reads.
//
// The table is data: each procedure topic lists its rows in procedures/<topic>_rows.cpp, and the
// option table (the fixed extra argument that 29 procedures take) is one list here.
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "tal/entry.hpp"
#include "tal/py/value.hpp"

namespace bio {

// A compute function takes its arguments (the pack inputs in order, then the option if it has
// one) and owns them.
using ComputeFunction = tal::py::ValueResult (*)(tal::py::ValueVector args);

// The default of a procedure option. Every run gets a freshly built value.
enum class OptionDefault : uint8_t { False, True, Competitive, Average, HelixTurnSheet };

struct ProcedureOption {
    std::string_view key;   // the capability key
    std::string_view name;  // the option's name
    OptionDefault value;
};

// The 29 procedures that take an option, with the value the dispatcher always passes.
std::span<const ProcedureOption> option_table();
tal::py::PyValue make_option_value(OptionDefault value);

struct DispatchRow {
    std::string_view key;
    ComputeFunction compute;
    std::vector<std::string_view> inputs;  // pack input symbols, in pack order
};

// Rows of one table with their options attached, searched by key length and then byte for byte.
class DispatchTable {
public:
    struct Entry {
        const DispatchRow* row;
        const ProcedureOption* option;  // null for a procedure without an option
    };
    explicit DispatchTable(std::span<const DispatchRow> rows);
    const Entry* find(std::string_view key) const;

    static constexpr size_t shortest_key = 7;
    static constexpr size_t longest_key = 32;

private:
    std::vector<Entry> m_by_length[longest_key + 1];
};

// Runs a key through a table: Failed for an unknown key or a missing input (no procedure runs).
tal::ProcedureOutcome dispatch_in(const DispatchTable& table, std::string_view key, const tal::TypedInputs& inputs);

// The model's compute entry, over the rows of every procedure topic.
tal::ProcedureOutcome dispatch_procedure(std::string_view key, const tal::TypedInputs& inputs);

// Runs a key through a table with only its input checks: nothing when a procedure that stops after its
// checks passed them; otherwise what dispatch_in gives (a refusal, a failure, or the rows of a procedure
// that has no separate checks and so computed).
std::optional<tal::ProcedureOutcome> check_in(const DispatchTable& table, std::string_view key,
                                              const tal::TypedInputs& inputs);

// The model's check entry, over the same rows.
std::optional<tal::ProcedureOutcome> check_procedure(std::string_view key, const tal::TypedInputs& inputs);

// Whether the running procedure is wanted for its input checks alone. A procedure whose work costs far more
// than its checks (an alignment's table) asks once they have passed, and then returns None instead of
// computing: a value judged before it is set need not wait for an answer nobody will read.
bool only_checking_inputs();

// The rows each topic contributes (procedures/<topic>_rows.cpp).
std::span<const DispatchRow> sequence_rows();
std::span<const DispatchRow> alignment_rows();
std::span<const DispatchRow> ecology_rows();
std::span<const DispatchRow> kinetics_rows();
std::span<const DispatchRow> genetics_rows();
std::span<const DispatchRow> phylogenetics_rows();

// Adapts a compute function written with one parameter per argument to the row's form.
namespace detail {
template <auto F, size_t... I>
tal::py::ValueResult call_unpacked(tal::py::ValueVector& args, std::index_sequence<I...>) {
    return F(std::move(args[I])...);
}
template <typename F>
struct Arity;
template <typename R, typename... A>
struct Arity<R (*)(A...)> {
    static constexpr size_t value = sizeof...(A);
};
}  // namespace detail

template <auto F>
tal::py::ValueResult unpack_arguments(tal::py::ValueVector args) {
    constexpr size_t n = detail::Arity<decltype(F)>::value;
    TAL_VERIFY(args.size() == n);
    return detail::call_unpacked<F>(args, std::make_index_sequence<n>{});
}

}  // namespace bio
