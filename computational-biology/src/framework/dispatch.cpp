/*
 * Finds the procedure for a capability key, builds its arguments and hands its result to
 * run_wrapper, which makes the outcome. The table is built once from the topics' rows, each joined
 * to its fixed option, and is only read afterwards. A dispatch and a check share the lookup and
 * the argument building; a check also raises a per-thread flag around the first run, which a
 * procedure can read to stop after its input checks. An unknown key or a missing input ends in a
 * failure before any procedure runs.
 */
#include "framework/dispatch.hpp"

#include <array>

#include "framework/wrapper.hpp"
#include "tal/py/boundary.hpp"

namespace bio {

using tal::py::PyValue;
using tal::py::ValueVector;

namespace {

// An entry takes effect only when its key equals a row's key exactly; one that matches no row is
// passed over silently, and that procedure then gets one argument fewer. The array length is part
// of the type, so it has to change along with the number of entries.
constexpr std::array<ProcedureOption, 29> k_options = {{
    {"bio_ace", "no_gamma", OptionDefault::False},
    {"bio_beta_diversity", "similarity", OptionDefault::False},
    {"bio_brillouin_diversity", "log10", OptionDefault::False},
    {"bio_chao1", "swap", OptionDefault::False},
    {"bio_chemostat_steady_state", "no_residual", OptionDefault::False},
    {"bio_competitive_inhibition_fit", "model", OptionDefault::Competitive},
    {"bio_cross_phenotype_ratio", "complete", OptionDefault::True},
    {"bio_dominance_indices", "wrong", OptionDefault::False},
    {"bio_faith_pd", "unrooted", OptionDefault::False},
    {"bio_fitch_parsimony", "lower_bound", OptionDefault::False},
    {"bio_flux_balance_analysis", "box_only", OptionDefault::False},
    {"bio_hill_fit", "fixed_n", OptionDefault::False},
    {"bio_leslie_growth_rate", "use_r0", OptionDefault::False},
    {"bio_leslie_projection", "transpose", OptionDefault::False},
    {"bio_michaelis_menten_progress", "first_order", OptionDefault::False},
    {"bio_michaelis_menten_time", "zero_order", OptionDefault::False},
    {"bio_neighbor_joining", "corrected", OptionDefault::True},
    {"bio_petersen_estimate", "ceil", OptionDefault::False},
    {"bio_rarefaction", "with_replacement", OptionDefault::False},
    {"bio_richness_indices", "log10", OptionDefault::False},
    {"bio_robinson_foulds", "one_way", OptionDefault::False},
    {"bio_schumacher_eschmeyer", "schnabel", OptionDefault::False},
    {"bio_secondary_structure_fraction", "order", OptionDefault::HelixTurnSheet},
    {"bio_shannon_diversity", "wrong", OptionDefault::False},
    {"bio_simpson_diversity", "swap", OptionDefault::False},
    {"bio_species_area", "no_exp", OptionDefault::False},
    {"bio_tajima_d", "sqrt_denominator", OptionDefault::True},
    {"bio_upgma", "linkage", OptionDefault::Average},
    {"bio_watterson_theta", "harmonic_to_n", OptionDefault::False},
}};

// Set on this thread while check_in runs a procedure.
thread_local bool t_only_checking = false;

// Raises the flag for one scope and puts back the value it found, so a check nested in another
// does not clear the outer one's flag. Being a destructor's work, this also happens when the scope
// is left by an exception.
class OnlyCheckingInputs {
public:
    OnlyCheckingInputs() : m_was(t_only_checking) { t_only_checking = true; }
    ~OnlyCheckingInputs() { t_only_checking = m_was; }
    // A copy would restore the flag a second time, at the end of its own life.
    OnlyCheckingInputs(const OnlyCheckingInputs&) = delete;
    OnlyCheckingInputs& operator=(const OnlyCheckingInputs&) = delete;

private:
    bool m_was;
};

// A plain scan is enough, since it runs once per row while a table is built. The pointer goes into
// a static array, so table entries can keep it.
const ProcedureOption* option_of(std::string_view key) {
    for (const ProcedureOption& option : k_options)
        if (option.key == key) return &option;
    return nullptr;
}

}  // namespace

std::span<const ProcedureOption> option_table() { return k_options; }

PyValue make_option_value(OptionDefault value) {
    // There is no default case, so a compiler can warn when a new enumerator is not handled.
    switch (value) {
    case OptionDefault::False: return tal::py::make_bool(false);
    case OptionDefault::True: return tal::py::make_bool(true);
    case OptionDefault::Competitive: return tal::py::make_str("competitive");
    case OptionDefault::Average: return tal::py::make_str("average");
    case OptionDefault::HelixTurnSheet:
        return tal::py::make_tuple({tal::py::make_str("helix"), tal::py::make_str("turn"), tal::py::make_str("sheet")});
    }
    TAL_PANIC("unknown option default");
}

// Entries point at the caller's rows instead of copying them, so the storage behind the span must
// outlive the table and stay where it is.
DispatchTable::DispatchTable(std::span<const DispatchRow> rows) {
    for (const DispatchRow& row : rows) {
        // This has to hold before the key is stored: the length is the index into m_by_length,
        // which has slots 0 to 32.
        TAL_VERIFY(row.key.size() >= shortest_key && row.key.size() <= longest_key);
        // Two rows with one key would leave the second unreachable, as find returns the first
        // match.
        TAL_VERIFY(find(row.key) == nullptr);
        m_by_length[row.key.size()].push_back(Entry{&row, option_of(row.key)});
    }
}

const DispatchTable::Entry* DispatchTable::find(std::string_view key) const {
    // Guards the array index below: a key of 40 characters would read beyond slot 32.
    if (key.size() < shortest_key || key.size() > longest_key) return nullptr;
    for (const Entry& entry : m_by_length[key.size()])
        if (entry.row->key == key) return &entry;
    return nullptr;
}

namespace {

// The row's arguments: the pack inputs in order, then the option; nothing when an input is missing.
std::optional<ValueVector> row_arguments(const DispatchTable::Entry& entry, const tal::TypedInputs& inputs) {
    ValueVector args;
    // Leaves room for the option behind the inputs.
    args.reserve(entry.row->inputs.size() + 1);
    for (std::string_view name : entry.row->inputs) {
        auto found = inputs.find(name);
        if (found == inputs.end()) return std::nullopt;
        args.push_back(tal::py::typed_input_to_value(found->second));
    }
    // The option goes last, the same place the second run in run_wrapper gives it; procedures tell
    // their arguments apart by position.
    if (entry.option != nullptr) args.push_back(make_option_value(entry.option->value));
    return args;
}

const DispatchTable& model_table() {
    // Initialised once, even when several threads arrive together. It must be declared before the
    // table and never change afterwards, because the table holds pointers into this vector.
    static const std::vector<DispatchRow> rows = [] {
        std::vector<DispatchRow> all;
        for (auto topic : {sequence_rows(), alignment_rows(), ecology_rows(), kinetics_rows(), genetics_rows(),
                           phylogenetics_rows()})
            all.insert(all.end(), topic.begin(), topic.end());
        return all;
    }();
    static const DispatchTable table(rows);
    return table;
}

}  // namespace

tal::ProcedureOutcome dispatch_in(const DispatchTable& table, std::string_view key, const tal::TypedInputs& inputs) {
    const DispatchTable::Entry* entry = table.find(key);
    if (entry == nullptr) return tal::ProcedureFailed{};
    std::optional<ValueVector> args = row_arguments(*entry, inputs);
    if (!args) return tal::ProcedureFailed{};
    // The procedure takes over the arguments, so args is spent after this call. The wrapper gets
    // the original inputs because it builds a second set to run the procedure again.
    tal::py::ValueResult first = entry->row->compute(std::move(*args));
    return run_wrapper(*entry, std::move(first), inputs);
}

std::optional<tal::ProcedureOutcome> check_in(const DispatchTable& table, std::string_view key,
                                              const tal::TypedInputs& inputs) {
    const DispatchTable::Entry* entry = table.find(key);
    if (entry == nullptr) return tal::ProcedureFailed{};
    std::optional<ValueVector> args = row_arguments(*entry, inputs);
    if (!args) return tal::ProcedureFailed{};
    // The lambda limits the flag to this one call. Were it still raised in run_wrapper, the second
    // run there could stop after its checks and return None, and the comparison of the two results
    // would fail.
    tal::py::ValueResult first = [&] {
        OnlyCheckingInputs checking;
        return entry->row->compute(std::move(*args));
    }();
    // None is the sign that the procedure stopped after its checks passed. It must be caught here,
    // since run_wrapper turns any result that is not a dict into a failure.
    if (first && first->is(tal::py::Kind::None)) return std::nullopt;
    // A refusal, or the answer of a procedure with no checks of its own to stop after: judged as every
    // run is.
    return run_wrapper(*entry, std::move(first), inputs);
}

tal::ProcedureOutcome dispatch_procedure(std::string_view key, const tal::TypedInputs& inputs) {
    return dispatch_in(model_table(), key, inputs);
}

std::optional<tal::ProcedureOutcome> check_procedure(std::string_view key, const tal::TypedInputs& inputs) {
    return check_in(model_table(), key, inputs);
}

// The flag belongs to the calling thread, so a procedure has to ask on the thread it was started
// on; another thread would see its own value.
bool only_checking_inputs() { return t_only_checking; }

}  // namespace bio
