// The compute entry: key lookup, arguments in pack order with the option, the wrapper's mapping of
// results and errors, the self-check residual and its debug lines, and the model record.
#include <gtest/gtest.h>

#include <cmath>
#include <mutex>
#include <set>
#include <thread>

#include "bio/lib.hpp"
#include "bio_test_util.hpp"
#include "figures/model_figures.hpp"
#include "framework/dispatch.hpp"
#include "framework/wrapper.hpp"
#include "pack_document.hpp"
#include "tal/engine/model_registry.hpp"
#include "tal/py/ops.hpp"

namespace {

// PrintTo accepts only types with a name member, as row_name does, so a case struct added below
// needs that member both for its test name and for readable failure reports.
BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using bio::DispatchRow;
using bio::DispatchTable;
using tal::ErrorKind;
using tal::ProcedureOutcome;
using tal::TypedInput;
using tal::TypedInputs;

// What the stubs saw. Tests run on one thread; the model-entry test touches no stub.
int g_calls = 0;
// Written by stub_echo alone, and overwritten by each call. After a successful run it therefore
// holds what the second call, the self-check, received.
ValueVector g_last_args;

// Answers with the number of arguments it got, so both runs agree and the residual is exactly 0.
// For bio_fst with its single input p the result is {"n": 1}; for bio_ace, two inputs and an
// option make it 3.
ValueResult stub_echo(ValueVector args) {
    ++g_calls;
    g_last_args = args;
    return D({{S("n"), I(static_cast<int64_t>(args.size()))}});
}
// Counts its calls so that a test can tell a rejection after one run from one that was run again.
ValueResult stub_reject(ValueVector) {
    ++g_calls;
    return tal::PyError{ErrorKind::Value, "rare_threshold must be a whole number >= 1"};
}
// Takes its error from the real division operator instead of building one by hand, so the wrapper
// sees the same error that a failing formula would give it.
ValueResult stub_divide_by_zero(ValueVector) {
    ++g_calls;
    return tal::py::truediv_values(I(1), I(0));
}
// The one-letter message is there to reappear, quoted, in the debug line that InternalError
// compares.
ValueResult stub_type_error(ValueVector) { return tal::PyError{ErrorKind::Type, "x"}; }
// A valid value of the wrong shape: the wrapper wants a dict, so this run counts as failed
// although no error was raised.
ValueResult stub_list(ValueVector) { return L({F(1.0)}); }
ValueResult stub_empty(ValueVector) { return D({}); }
// 1 on odd calls, 1.00001 on even ones: the two runs of one computation disagree.
ValueResult stub_drifting(ValueVector) {
    // The parity of g_calls picks the value, so a test must set the counter to 0 before the run.
    // Otherwise the first run could return 1.00001 and the re-run 1.0.
    ++g_calls;
    return D({{S("x"), F(g_calls % 2 == 1 ? 1.0 : 1.00001)}});
}
// Also depends on an even g_calls at the start: the first run then gives x alone and the re-run
// gives x and y.
ValueResult stub_extra_key_second(ValueVector) {
    ++g_calls;
    if (g_calls % 2 == 1) return D({{S("x"), F(1.0)}});
    return D({{S("x"), F(1.0)}, {S("y"), F(2.0)}});
}
// Twenty additions per run: a work limit between one and two runs stops the re-run.
ValueResult stub_adding(ValueVector args) {
    // Needs one input, since at(0) throws on an empty list. TRY returns the error of a failed
    // addition at once, which is how the work limit ends a run part way. Without a limit, 1.0
    // grows by twenty halves to 11.0.
    PyValue total = args.at(0);
    for (int i = 0; i < 20; ++i) total = TRY(tal::py::add_values(total, F(0.5)));
    return D({{S("total"), total}});
}

// A result with no number in it, as a step past the float range leaves one.
ValueResult stub_not_a_number(ValueVector) { return D({{S("x"), F(std::nan(""))}}); }
ValueResult stub_overflow(ValueVector) { return tal::PyError{ErrorKind::Overflow, "math range error"}; }

// Each row gives a key, its function and the input names in the order in which they are passed.
// Options are found by key, so the rows that test them use keys from the real option table. Keys
// such as bio_reject get no option and no inputs.
const std::vector<DispatchRow>& stub_rows() {
    static const std::vector<DispatchRow> rows = {
        {"bio_ace", stub_echo, {"counts", "rare_threshold"}},
        {"bio_fst", stub_echo, {"p"}},
        {"bio_upgma", stub_echo, {"D"}},
        {"bio_tajima_d", stub_echo, {"seqs"}},
        {"bio_secondary_structure_fraction", stub_echo, {"seq"}},
        {"bio_reject", stub_reject, {}},
        {"bio_divide", stub_divide_by_zero, {}},
        {"bio_type_error", stub_type_error, {}},
        {"bio_list_result", stub_list, {}},
        {"bio_empty", stub_empty, {}},
        {"bio_drifting", stub_drifting, {}},
        {"bio_extra_key", stub_extra_key_second, {}},
        {"bio_adding", stub_adding, {"x"}},
        {"bio_not_a_number", stub_not_a_number, {}},
        {"bio_overflow", stub_overflow, {}},
    };
    return rows;
}

// Built on first use and then shared, so every test that goes through run looks up its key in the
// same rows.
const DispatchTable& stub_table() {
    static const DispatchTable table(stub_rows());
    return table;
}

// Goes through the same lookup and wrapper code with the stub table in place of the real
// procedures. Stubs without inputs can leave the second argument out.
ProcedureOutcome run(std::string_view key, const TypedInputs& inputs = {}) {
    return bio::dispatch_in(stub_table(), key, inputs);
}

// Failed is the outcome for unknown keys, missing inputs and internal defects. A refusal of the
// user's values is ProcedureRejected, which carries a message and does not count here.
bool failed(const ProcedureOutcome& o) { return std::holds_alternative<tal::ProcedureFailed>(o); }

// ---- unknown keys and missing inputs ----

struct UnknownKeyCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and
    // must be unique within its suite. The same goes for the name field of the other case structs.
    const char* name;
    std::string key;
};
class UnknownKey : public ::testing::TestWithParam<UnknownKeyCase> {};
TEST_P(UnknownKey, FailsWithoutRunning) {
    g_calls = 0;
    // A complete set of inputs for bio_ace, so that nothing but the key can be the cause of the
    // failure.
    TypedInputs inputs = {{"counts", TypedInput::vector({1, 2})}, {"rare_threshold", TypedInput::integer(10)}};
    EXPECT_TRUE(failed(run(GetParam().key, inputs)));
    EXPECT_EQ(g_calls, 0);
}
// The lengths sit just outside those of the stub keys: the shortest, bio_ace, has 7 bytes and the
// longest, bio_secondary_structure_fraction, has 32. The last two rows have the length of bio_ace
// but other bytes, so the match must be exact, including case.
INSTANTIATE_TEST_SUITE_P(Dispatch, UnknownKey,
                         ::testing::Values(UnknownKeyCase{"empty", ""}, UnknownKeyCase{"six_bytes", "bio_ac"},
                                           UnknownKeyCase{"thirty_three_bytes", std::string(33, 'b')},
                                           UnknownKeyCase{"seven_bytes_not_in_table", "bio_xyz"},
                                           UnknownKeyCase{"other_letter_case", "BIO_ACE"}),
                         row_name<UnknownKeyCase>);

TEST(Dispatch, MissingInputRunsNoProcedure) {
    g_calls = 0;
    // Leaves out rare_threshold. The row requires both of its inputs, and the zero count shows
    // that the check comes before any call.
    EXPECT_TRUE(failed(run("bio_ace", {{"counts", TypedInput::vector({1, 2})}})));
    EXPECT_EQ(g_calls, 0);
}

TEST(Dispatch, InputsInPackOrderAndExtraEntriesIgnored) {
    g_calls = 0;
    // Given in the reverse of the row's order, with one name the row does not list. Position must
    // come from the row and not from the caller.
    TypedInputs inputs = {{"rare_threshold", TypedInput::integer(10)},
                          {"counts", TypedInput::vector({1, 2})},
                          {"zzz", TypedInput::text("extra")}};
    ProcedureOutcome o = run("bio_ace", inputs);
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRows>(o));
    EXPECT_EQ(std::get<tal::ProcedureRows>(o).residual, 0.0);
    EXPECT_EQ(g_calls, 2);  // the computation and its self-check
    // Two inputs plus the option, which is appended last. The size is asserted first because the
    // lines below index into the vector.
    ASSERT_EQ(g_last_args.size(), 3u);
    // Elements of a vector input arrive as floats, hence 1.0 and 2.0, while an integer input keeps
    // its kind and prints as 10.
    EXPECT_EQ(tal::py::repr_value(g_last_args[0]), "[1.0, 2.0]");
    EXPECT_EQ(tal::py::repr_value(g_last_args[1]), "10");
    EXPECT_EQ(tal::py::repr_value(g_last_args[2]), "False");
}

struct OptionCase {
    const char* name;
    const char* key;
    const char* input;
    // The option as repr_value writes it, so a string has its quotes and a tuple its parentheses.
    const char* option_repr;
};
class OptionPassed : public ::testing::TestWithParam<OptionCase> {};
TEST_P(OptionPassed, DefaultInBothRuns) {
    const OptionCase& c = GetParam();
    g_calls = 0;
    ProcedureOutcome o = run(c.key, {{c.input, TypedInput::text("AC")}});
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRows>(o));
    EXPECT_EQ(g_calls, 2);
    // One input and the option after it. The text given as input does not matter, as stub_echo
    // only counts its arguments.
    ASSERT_EQ(g_last_args.size(), 2u);
    EXPECT_EQ(tal::py::repr_value(g_last_args[1]), c.option_repr);
}
INSTANTIATE_TEST_SUITE_P(Dispatch, OptionPassed,
                         ::testing::Values(OptionCase{"upgma_average", "bio_upgma", "D", "'average'"},
                                           OptionCase{"tajima_true", "bio_tajima_d", "seqs", "True"},
                                           OptionCase{"secondary_structure_tuple", "bio_secondary_structure_fraction",
                                                      "seq", "('helix', 'turn', 'sheet')"}),
                         row_name<OptionCase>);

// The set drops repeated keys, so a duplicate row in the option table would lower the count below
// 29 and fail the test.
TEST(OptionTable, TwentyNineProceduresWithTheirDefaults) {
    std::set<std::string_view> keys;
    int true_defaults = 0;
    for (const bio::ProcedureOption& option : bio::option_table()) {
        keys.insert(option.key);
        if (option.value == bio::OptionDefault::True) ++true_defaults;
    }
    EXPECT_EQ(keys.size(), 29u);
    EXPECT_EQ(true_defaults, 3);  // complete, corrected, sqrt_denominator
}

// ---- the wrapper's mapping of the first result ----

TEST(Wrapper, ValueErrorIsRejectedWithItsTextAndNoRerun) {
    g_calls = 0;
    ProcedureOutcome o = run("bio_reject");
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRejected>(o));
    EXPECT_EQ(std::get<tal::ProcedureRejected>(o).message, "rare_threshold must be a whole number >= 1");
    // A single call: the self-check compares two results, and a rejected run has none to compare.
    EXPECT_EQ(g_calls, 1);
}

struct InternalErrorCase {
    const char* name;
    const char* key;
    bool debug;
    // Everything the run should write to stderr, compared in full; empty means that nothing may be
    // written.
    const char* stderr_text;
};
class InternalError : public ::testing::TestWithParam<InternalErrorCase> {};
TEST_P(InternalError, FailedWithDebugLine) {
    const InternalErrorCase& c = GetParam();
    // Must be in place before the run, because it decides whether the wrapper writes its line. The
    // destructor clears the variable again, so the setting does not leak into later tests.
    DebugVariable debug(c.debug);
    ::testing::internal::CaptureStderr();
    ProcedureOutcome o = run(c.key);
    std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(failed(o));
    EXPECT_EQ(written, c.stderr_text);
}
// Type prints its message in quotes while ZeroDivision prints its name only. The quiet row shows
// that the outcome stays Failed without the variable, and the list row that a result of the wrong
// shape gives no line even with it.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, InternalError,
    ::testing::Values(InternalErrorCase{"zero_division_debug", "bio_divide", true, "internal error: ZeroDivision\n"},
                      InternalErrorCase{"type_error_debug", "bio_type_error", true, "internal error: Type(\"x\")\n"},
                      InternalErrorCase{"zero_division_quiet", "bio_divide", false, ""},
                      InternalErrorCase{"list_result_debug", "bio_list_result", true, ""}),
    row_name<InternalErrorCase>);

// Extreme but valid numbers (beyond 1e150 or, not zero, below 1e-150) that carry a step past the
// float range are the input's limit: refused naming the inputs that hold them. Without such an
// input the same failure stays a defect.
struct ExtremeCase {
    const char* name;
    const char* key;
    TypedInputs inputs;
    const char* refusal;  // none: the outcome is what it is without extreme inputs
};
class ExtremeInputs : public ::testing::TestWithParam<ExtremeCase> {};
TEST_P(ExtremeInputs, RefusedByNameOrLeftAsTheyAre) {
    const ExtremeCase& c = GetParam();
    g_calls = 0;
    ProcedureOutcome o = run(c.key, c.inputs);
    // Without an expected refusal the row claims only that the input is not blamed. Failed passes,
    // as for a type error, and so does a result with rows.
    if (c.refusal == nullptr) {
        EXPECT_FALSE(std::holds_alternative<tal::ProcedureRejected>(o));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRejected>(o));
    EXPECT_EQ(std::get<tal::ProcedureRejected>(o).message,
              std::string("the numbers in ") + c.refusal +
                  " are too large or too small for this computation (a step of it passes the range of "
                  "floating-point numbers, about 1e-308 to 1e308)");
}
// Not extreme, though 1e150 lies exactly on the limit: only numbers beyond it count.
const TypedInputs plain_numbers = {{"a", TypedInput::number(2.0)}, {"b", TypedInput::vector({1.0, 1e150})}};
// The failing stubs take no inputs, so the names come from what the caller sent and not from what
// the procedure used. In the three-name row, 1e-310 is too small, -1e200 counts by its magnitude
// and -1.797e308 is the lowest double, while n = 5 is ordinary, giving "F, M and S". The last row
// shows that a disagreeing self-check is refused as well, instead of being returned with its
// residual.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, ExtremeInputs,
    ::testing::Values(
        ExtremeCase{"overflow_huge_number", "bio_overflow", {{"x", TypedInput::number(1e300)}}, "x"},
        ExtremeCase{"overflow_plain_numbers", "bio_overflow", plain_numbers, nullptr},
        ExtremeCase{"zero_division_subnormal_in_a_list",
                    "bio_divide",
                    {{"a", TypedInput::vector({1.0, 5e-324})}, {"b", TypedInput::number(3.0)}},
                    "a"},
        ExtremeCase{"zero_division_plain_numbers", "bio_divide", plain_numbers, nullptr},
        ExtremeCase{"type_error_stays_a_defect", "bio_type_error", {{"x", TypedInput::number(1e300)}}, nullptr},
        ExtremeCase{"not_a_number_names_every_extreme_input",
                    "bio_not_a_number",
                    {{"F", TypedInput::vector({1e-310})},
                     {"M", TypedInput::matrix({{1.0, 2.0}, {-1e200, 0.0}})},
                     {"n", TypedInput::integer(5)},
                     {"S", TypedInput::number(-1.7976931348623157e308)}},
                    "F, M and S"},
        ExtremeCase{"not_a_number_plain_numbers", "bio_not_a_number", plain_numbers, nullptr},
        ExtremeCase{"zero_is_not_extreme", "bio_not_a_number", {{"x", TypedInput::vector({0.0, -0.0})}}, nullptr},
        ExtremeCase{"disagreeing_check", "bio_drifting", {{"x", TypedInput::number(1e-200)}}, "x"}),
    row_name<ExtremeCase>);

// An empty result is a success. With no members to compare, the two runs cannot differ and the
// residual is 0.
TEST(Wrapper, EmptyDictIsOkWithoutRows) {
    ProcedureOutcome o = run("bio_empty");
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRows>(o));
    EXPECT_TRUE(std::get<tal::ProcedureRows>(o).rows.empty());
    EXPECT_EQ(std::get<tal::ProcedureRows>(o).residual, 0.0);
}

// Each dict entry becomes one row, with its key as the name. The count is an int, so its JSON is 1
// and not 1.0.
TEST(Wrapper, RowsAreTheFirstResultAsJson) {
    ProcedureOutcome o = run("bio_fst", {{"p", TypedInput::vector({0.5})}});
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRows>(o));
    const auto& rows = std::get<tal::ProcedureRows>(o).rows;
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].name, "n");
    EXPECT_EQ(tal::json::write(rows[0].value), "1");
}

// ---- the self-check ----

TEST(Wrapper, DisagreeingRerunGivesItsResidualAndLine) {
    DebugVariable debug(true);
    // Makes the first call odd, as stub_drifting needs.
    g_calls = 0;
    ::testing::internal::CaptureStderr();
    ProcedureOutcome o = run("bio_drifting");
    std::string written = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRows>(o));
    // The difference is taken relative to the larger value: 0.00001 / 1.00001 is about 9.9999e-6,
    // which lies 1e-10 from 1e-5 and so within the tolerance.
    EXPECT_NEAR(std::get<tal::ProcedureRows>(o).residual, 1e-5, 1e-9);
    EXPECT_EQ(written, "check failed: residual 0.0000099999000010655\n");
}

TEST(Wrapper, ExtraKeyInRerunIsInfinite) {
    DebugVariable debug(true);
    g_calls = 0;
    ::testing::internal::CaptureStderr();
    ProcedureOutcome o = run("bio_extra_key");
    std::string written = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRows>(o));
    // No number can measure a missing key, so the distance is infinite. The outcome still holds
    // rows: a failed check marks a result but does not withdraw it.
    EXPECT_TRUE(std::isinf(std::get<tal::ProcedureRows>(o).residual));
    EXPECT_EQ(written, "check failed: residual inf\n");
}

TEST(Wrapper, RerunPastTheWorkLimitGivesNaN) {
    DebugVariable debug(true);
    // A copy of the whole limit, put back before the assertions. A failing ASSERT leaves the test
    // at once and would otherwise keep the lowered limit in force for later tests.
    tal::py::WorkLimit saved = tal::py::work_limit();
    // The limit is an absolute counter value, so the room is added to the work already done. With
    // 30 units the first run's twenty additions fit, and the re-run stops about half way to forty.
    tal::py::work_limit().limit = tal::py::work_limit().counter + 30;
    ::testing::internal::CaptureStderr();
    ProcedureOutcome o = run("bio_adding", {{"x", TypedInput::number(1.0)}});
    std::string written = ::testing::internal::GetCapturedStderr();
    tal::py::work_limit() = saved;
    ASSERT_TRUE(std::holds_alternative<tal::ProcedureRows>(o));
    EXPECT_TRUE(std::isnan(std::get<tal::ProcedureRows>(o).residual));
    // Two lines: the error that ended the re-run, then the failed check. NaN says that no distance
    // could be computed, unlike inf, which says that the results do not match.
    EXPECT_EQ(written, "check error: Unsupported(\"work limit\")\ncheck failed: residual NaN\n");
}

// ---- result_distance ----

struct DistanceCase {
    const char* name;
    // Functions instead of values, so that each runtime value is built inside its own test and not
    // while the tests are being registered.
    PyValue (*a)();
    PyValue (*b)();
    double expected;
};
class Distance : public ::testing::TestWithParam<DistanceCase> {};
TEST_P(Distance, MatchesTheRules) {
    const DistanceCase& c = GetParam();
    ValueResult d = bio::result_distance(c.a(), c.b());
    ASSERT_TRUE(d.has_value()) << repr_of(d);
    ASSERT_TRUE(d->is(tal::py::Kind::Float)) << repr_of(d);
    if (std::isinf(c.expected)) EXPECT_TRUE(std::isinf(d->as_float())) << repr_of(d);
    else EXPECT_EQ(d->as_float(), c.expected) << repr_of(d);
}
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Numbers compare as |a - b| / max(|a|, |b|), so 2 and 3 give 1/3, and 0 against 1e-15 gives 1.
// Two numbers both below 1e-15 count as equal, which is why 0 against 1e-16 gives 0. Equal
// infinities give 0, but NaN does not match even itself. Values of kinds that cannot be compared
// give inf.
INSTANTIATE_TEST_SUITE_P(
    Wrapper, Distance,
    ::testing::Values(DistanceCase{"int_and_equal_float", [] { return I(3); }, [] { return F(3.0); }, 0.0},
                      DistanceCase{"two_ints", [] { return I(2); }, [] { return I(3); }, 0.3333333333333333},
                      DistanceCase{"both_below_1e_15", [] { return F(1e-16); }, [] { return F(2e-16); }, 0.0},
                      DistanceCase{"zero_and_1e_16", [] { return F(0.0); }, [] { return F(1e-16); }, 0.0},
                      DistanceCase{"zero_and_1e_15", [] { return F(0.0); }, [] { return F(1e-15); }, 1.0},
                      DistanceCase{"two_nans", [] { return F(nan); }, [] { return F(nan); }, inf},
                      DistanceCase{"two_infinities", [] { return F(inf); }, [] { return F(inf); }, 0.0},
                      DistanceCase{"str_and_int", [] { return S("a"); }, [] { return I(1); }, inf},
                      DistanceCase{"two_nones", [] { return N(); }, [] { return N(); }, 0.0},
                      DistanceCase{"none_and_zero", [] { return N(); }, [] { return I(0); }, inf},
                      DistanceCase{"list_and_equal_tuple",
                                   [] {
                                       return L({F(1.0), F(2.0)});
                                   },
                                   [] {
                                       return T({F(1.0), F(2.0)});
                                   },
                                   0.0},
                      DistanceCase{"lists_of_other_lengths", [] { return L({F(1.0)}); },
                                   [] {
                                       // A difference in length is infinite at once, even though
                                       // the shared first elements agree.
                                       return L({F(1.0), F(2.0)});
                                   },
                                   inf},
                      DistanceCase{"dicts_keys_in_other_order",
                                   [] {
                                       return D({{S("a"), I(1)}, {S("b"), I(2)}});
                                   },
                                   [] {
                                       // Same keys and values as the other dict, yet inf: the
                                       // order of the entries is part of the result.
                                       return D({{S("b"), I(2)}, {S("a"), I(1)}});
                                   },
                                   inf},
                      DistanceCase{"dicts_largest_member",
                                   [] {
                                       return D({{S("a"), I(1)}, {S("b"), I(2)}});
                                   },
                                   [] {
                                       // The distance of a container is its worst member: a gives
                                       // 0, b gives |2 - 3| / 3, and the larger one is returned.
                                       return D({{S("a"), I(1)}, {S("b"), I(3)}});
                                   },
                                   0.3333333333333333},
                      DistanceCase{"two_complex_numbers", [] { return tal::py::make_complex(1, 1); },
                                   [] { return tal::py::make_complex(1, 1); }, inf}),
    row_name<DistanceCase>);

TEST(Wrapper, FractionAgainstItsTwelveDigitFloat) {
    // 1/3 exceeds the twelve-digit float by about 3.3e-13; divided by 1/3 that is 1e-12. A
    // fraction is thus compared as a number and not refused as another kind.
    ValueResult d = bio::result_distance(Frac(1, 3), F(0.333333333333));
    ASSERT_TRUE(d.has_value());
    EXPECT_NEAR(d->as_float(), 1e-12, 1e-15);
}

struct DebugFormCase {
    const char* name;
    tal::PyError error;
    const char* text;
};
class DebugForm : public ::testing::TestWithParam<DebugFormCase> {};
TEST_P(DebugForm, NameAndEscapedText) {
    std::string sink;
    bio::format_error_debug(GetParam().error, sink);
    EXPECT_EQ(sink, GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Wrapper, DebugForm,
                         ::testing::Values(DebugFormCase{"key_repr", {ErrorKind::Key, "'U'"}, "Key(\"'U'\")"},
                                           DebugFormCase{"index_without_number", {ErrorKind::Index, "3"}, "Index"},
                                           DebugFormCase{"overflow", {ErrorKind::Overflow, ""}, "Overflow"},
                                           DebugFormCase{"escapes",
                                                         {ErrorKind::Other, "a\"b\\c\nd\x01"},
                                                         "Other(\"a\\\"b\\\\c\\nd\\u{1}\")"}),
                         row_name<DebugFormCase>);

// ---- the model record ----

TEST(ModelEntry, EightThreadsShareOneRecordBuiltOnce) {
    std::mutex lock;
    std::set<const tal::Model*> seen;
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i)
        threads.emplace_back([&] {
            // Called before the lock is taken, so that the threads can really meet in the first
            // build. The mutex protects only the set.
            const tal::Model* model = &bio::model_entry();
            std::lock_guard<std::mutex> guard(lock);
            seen.insert(model);
        });
    // All threads must have finished before the set is read without the lock.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(bio::pack_load_count(), 1);
    // Asking for the pack directly must reuse the one the record was built from, so the load count
    // stays at 1.
    bio::bundled_model();
    EXPECT_EQ(bio::pack_load_count(), 1);
}

TEST(ModelEntry, HoldsTheBundledPackAndBothEntries) {
    const tal::Model& model = bio::model_entry();
    EXPECT_EQ(model.model, "computational_biology");
    EXPECT_EQ(model.version, "1.5.0");
    EXPECT_EQ(model.distribution, "computational-biology-talvio");
    ASSERT_EQ(model.kinds.size(), 1u);
    EXPECT_EQ(model.kinds.at("number").unit, "1");
    EXPECT_TRUE(model.relations.empty());
    EXPECT_TRUE(model.terms.is_object());
    using Compute = tal::ProcedureOutcome (*)(std::string_view, const tal::TypedInputs&);
    using Figures = std::vector<tal::FigureRecord> (*)(tal::FigureContext&);
    // target returns null unless the entry holds exactly this function pointer type, so the
    // assertion must come before the dereference. The next line then compares the address itself.
    ASSERT_NE(model.compute_entry.target<Compute>(), nullptr);
    EXPECT_EQ(*model.compute_entry.target<Compute>(), &bio::dispatch_procedure);
    ASSERT_NE(model.figure_entry.target<Figures>(), nullptr);
    EXPECT_EQ(*model.figure_entry.target<Figures>(), &bio::model_figures);
    EXPECT_EQ(bio::model_id(), "computational_biology");
}

TEST(ModelEntry, RegisteredWithTheEngine) {
    bio::register_model();
    // The pointers are compared, so the engine must hold this very record and not a copy of it.
    EXPECT_EQ(tal::registered_model(), &bio::model_entry());
}

// ---- assembling the pack from its fragments ----

struct AssembleCase {
    const char* name;
    // A JSON array: the base fragment first, then the topic fragments in the order in which their
    // lists are appended.
    const char* joined;
    const char* expected;  // the document, or the error text
    bool ok;
};
class Assemble : public ::testing::TestWithParam<AssembleCase> {};
TEST_P(Assemble, AppendsTopicsInOrder) {
    const AssembleCase& c = GetParam();
    tal::Result<std::string> text = bio::assemble_pack(c.joined);
    // Settles which side the result holds before the next line reads the text or the error.
    ASSERT_EQ(text.has_value(), c.ok);
    EXPECT_EQ(c.ok ? *text : text.error().message, c.expected);
}
// The base's empty lists take the entries of fragment 1 and then of fragment 2, whatever the key
// order inside a topic. The number 1.50 keeps its final zero, so numbers pass through as written.
// Fragments are counted from 0 with the base as 0, which makes the first topic "pack fragment 1"
// in the error text.
INSTANTIATE_TEST_SUITE_P(
    Pack, Assemble,
    ::testing::Values(
        AssembleCase{"two_topics",
                     R"([{"forms": [], "model": "m", "procedures": [{"key": "a"}]},
                        {"procedures": [{"key": "b"}], "forms": [{"q": 1.50}]},
                        {"forms": [{"q": 2}]}])",
                     R"({"forms":[{"q":1.50},{"q":2}],"model":"m","procedures":[{"key":"a"},{"key":"b"}]})", true},
        AssembleCase{"foreign_key", R"([{"forms": [], "procedures": []}, {"labels": {}}])",
                     "pack fragment 1 holds the key labels", false},
        AssembleCase{"base_without_lists", R"([{"forms": []}])", "the base fragment lacks its procedures or forms list",
                     false}),
    row_name<AssembleCase>);

}  // namespace
