// The pairwise alignment scores: the engine on its own (every mode, gap scores, the size and
// finiteness guard, the scorers), and the seven capabilities through the engine's JSON solve entry
// with inputs typed as a user types them, and called directly for the messages that the engine's
// own input checks would answer first.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <regex>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bio/lib.hpp"
#include "framework/dispatch.hpp"
#include "framework/function_value.hpp"
#include "bio_test_util.hpp"
#include "solve_table.hpp"
#include "procedures/alignment.hpp"
#include "tables/tables.hpp"
#include "tal/engine/solve_json.hpp"
#include "tal/json.hpp"
#include "tal/py/builtins_numeric.hpp"
#include "tal/py/builtins.hpp"
#include "tal/py/methods.hpp"
#include "tal/py/objects.hpp"
#include "tal/py/ops.hpp"

namespace {

BIO_PRINT_ROWS_BY_NAME()

using namespace bio::test;
using tal::ErrorKind;

// A fixed pseudo-random text; bench/alignment_bench.py makes the same texts with the same generator,
// and the scores below that use them were computed there and by Biopython's PairwiseAligner.
std::string letters(uint64_t seed, int count, std::string_view alphabet = "ACGT") {
    // A linear congruential generator: x stays below 2^31 and the multiplier does too, so the
    // product stays below 2^62 and cannot overflow. The low bits of such a generator repeat
    // quickly, so the letter is taken from the bits above the sixteenth. With seed 1 the first x
    // is 1103527590, which shifted gives 16838, and 16838 % 4 = 2 picks 'G'. Changing any constant
    // changes the frozen random scores further down.
    std::string out;
    uint64_t x = seed;
    for (int i = 0; i < count; ++i) {
        x = (x * 1103515245 + 12345) % (uint64_t{1} << 31);
        out += alphabet[(x >> 16) % alphabet.size()];
    }
    return out;
}

// The 20 letters of the BLOSUM62 table, so a text drawn from them has a score for every pair.
constexpr std::string_view amino_acids = "ACDEFGHIKLMNPQRSTVWY";

// [SECTION] the engine, with the scorer of match 1.0 and mismatch -1.0

struct EngineCase {
    // Goes into the test's name through row_name. Googletest accepts letters, digits and
    // underscores there and wants the names of one instantiation to differ.
    const char* name;
    const char* seq1;
    const char* seq2;
    // The score of the first position of a gap; extend is the score of each further one, unless
    // open is the higher of the two. Equal values make a linear gap.
    double open;
    double extend;
    const char* mode;
    Expected expected;
};

class AlignScore : public ::testing::TestWithParam<EngineCase> {};

TEST_P(AlignScore, GivesTheOptimalScore) {
    const auto& c = GetParam();
    // F makes floats of the scores. The scorer gets the letters as they are, so case folding, if
    // wanted, must happen before the engine is called.
    PyValue scorer = bio::make_match_scorer(F(1.0), F(-1.0));
    expect_result(bio::align_score(S(c.seq1), S(c.seq2), scorer, F(c.open), F(c.extend), S(c.mode)), c.expected);
}

// The rows can be checked by hand. "ACGT" against "CG" has two matches; global mode also pays two
// gaps, 2 - 4 = -2, while local and semiglobal leave the outer letters free and give 2. "AAAAA"
// against "AA" is two matches and one gap of three, 2 - 5 - 1 - 1 = -5. For "a" against "A" the
// mismatch of -1 beats two gaps at -4.
INSTANTIATE_TEST_SUITE_P(
    Modes, AlignScore,
    ::testing::Values(EngineCase{"one_match_global", "A", "A", -2, -2, "global", Repr("1.0")},
                      EngineCase{"one_end_gap_global", "AC", "A", -2, -2, "global", Repr("-1.0")},
                      EngineCase{"inner_pair_global", "ACGT", "CG", -2, -2, "global", Repr("-2.0")},
                      EngineCase{"inner_pair_local", "ACGT", "CG", -2, -2, "local", Repr("2.0")},
                      EngineCase{"inner_pair_semiglobal", "ACGT", "CG", -2, -2, "semiglobal", Repr("2.0")},
                      EngineCase{"no_match_global", "AAAA", "TTTT", -2, -2, "global", Repr("-4.0")},
                      EngineCase{"no_match_local_is_float_zero", "AAAA", "TTTT", -2, -2, "local", Repr("0.0")},
                      EngineCase{"no_match_semiglobal_aligns_nothing", "AAAA", "TTTT", -2, -2, "semiglobal",
                                 Repr("0.0")},
                      EngineCase{"one_gap_of_three", "AAAAA", "AA", -5, -1, "global", Repr("-5.0")},
                      // With open above extend every inner gap position scores open: -1 three times, not -1 - 3 - 3.
                      EngineCase{"open_above_extend_scores_open_inside", "TAAAT", "TT", -1, -3, "global", Repr("-1.0")},
                      EngineCase{"case_matters_to_the_scorer", "a", "A", -2, -2, "global", Repr("-1.0")}),
    row_name<EngineCase>);

TEST(AlignScore, IntScoresStayInts) {
    // The tables start with floats, so even int scores give a float.
    PyValue scorer = bio::make_match_scorer(I(1), I(-1));
    expect_result(bio::align_score(S("ACGT"), S("ACGT"), scorer, I(-2), I(-2), S("global")), Repr("4.0"));
}

TEST(AlignScore, AScoreThatIsNoNumberStopsWithTheAdditionsError) {
    // The match score is a text. Building the scorer does not complain; the fault shows when the
    // equal letters return "x" and the engine tries to add it to a number.
    PyValue scorer = bio::make_match_scorer(S("x"), F(-1.0));
    auto r = bio::align_score(S("A"), S("A"), scorer, F(-1), F(-1), S("global"));
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, ErrorKind::Type);
}

TEST(AlignScore, TheWorkLimitStopsIt) {
    // A reference to the shared work limit, not a copy, so what is set here also governs code that
    // runs later.
    auto& limit = tal::py::work_limit();
    const tal::py::WorkLimit saved = limit;
    // Counting starts from zero, so work spent by earlier tests does not eat into the 100 units.
    limit.counter = 0;
    limit.limit = 100;
    PyValue scorer = bio::make_match_scorer(F(1.0), F(-1.0));
    auto r = bio::align_score(S("ACGTACGT"), S("ACGTACGT"), scorer, F(-1), F(-1), S("local"));
    // Restored before the assertions: a failing ASSERT leaves the function at once and would
    // otherwise leave the limit of 100 in force for later tests.
    limit = saved;
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().kind, ErrorKind::Unsupported);
    EXPECT_EQ(r.error().message, "work limit");
}

// The cell loop has two forms: plain numbers when every score is an int or a float, runtime values
// otherwise. A scorer that spends a work unit on each call forces the value form, so both forms
// meet the same pairs, scores and modes here and must give the same value of the same kind and
// charge the same work (apart from the scorer's own units).
struct TwoFormsCase {
    const char* name;
    // Kept as runtime values rather than doubles, because the int or float kind of a score is part
    // of what the rows vary.
    PyValue match, mismatch, open, extend;
};

// The lambda holds its own copy of the scorer, which keeps it usable after this function has
// returned.
PyValue charging(PyValue scorer) {
    return bio::make_function([scorer](std::span<const PyValue> args) -> tal::py::ValueResult {
        // The sum is thrown away; the addition is there for the one unit of work it costs. If that
        // unit hits the limit, the error goes to the engine.
        TRY(tal::py::add_values(I(0), I(0)));
        return tal::py::call_value(scorer, args);
    });
}

class AlignScoreForms : public ::testing::TestWithParam<TwoFormsCase> {};

TEST_P(AlignScoreForms, AgreeOnValueKindAndWork) {
    const auto& c = GetParam();
    PyValue plain_scorer = bio::make_match_scorer(c.match, c.mismatch);
    PyValue value_scorer = charging(plain_scorer);
    auto& work = tal::py::work_limit();
    for (const char* mode : {"global", "local", "semiglobal"}) {
        // The lengths include 0 on both sides, so an empty text against an empty one, and against
        // a longer one, is compared in every mode as well.
        for (int n : {0, 1, 3, 9}) {
            for (int m : {0, 2, 7}) {
                // The seeds depend on the lengths and differ between the two sides, so the pairs
                // are fixed from run to run and b is not drawn from the same start as a.
                std::string a = letters(n + 11, n), b = letters(m + 23, m);
                // Work is measured as a difference of the running counter, which leaves the shared
                // limit untouched and needs no restoring.
                uint64_t start = work.counter;
                auto plain = bio::align_score(S(a.c_str()), S(b.c_str()), plain_scorer, c.open, c.extend, S(mode));
                uint64_t plain_units = work.counter - start;
                start = work.counter;
                auto values = bio::align_score(S(a.c_str()), S(b.c_str()), value_scorer, c.open, c.extend, S(mode));
                // The scorer is called once per cell, and charging spends one extra unit per call,
                // so n * m units are taken off: 63 for lengths 9 and 7. The cast makes the product
                // unsigned like the counter.
                uint64_t value_units = work.counter - start - static_cast<uint64_t>(n) * m;
                // Both results are dereferenced below, so a failure has to stop the test here.
                ASSERT_TRUE(plain.has_value() && values.has_value()) << mode << " " << a << " " << b;
                // The comparison is on the printed form, where an int 2 and a float 2.0 differ;
                // comparing the numbers alone would let a change of kind pass.
                EXPECT_EQ(tal::py::repr_value(*plain), tal::py::repr_value(*values)) << mode << " " << a << " " << b;
                EXPECT_EQ(plain_units, value_units) << mode << " " << a << " " << b;
            }
        }
    }
}

// The rows mix the kinds of letter scores and gap scores, since each mixture may take another path
// through the plain form. The last one sets open above extend, where a further gap position scores
// -1 by opening again and not -3.
INSTANTIATE_TEST_SUITE_P(Scores, AlignScoreForms,
                         ::testing::Values(TwoFormsCase{"floats", F(2.0), F(-1.0), F(-5.0), F(-1.0)},
                                           TwoFormsCase{"ints", I(2), I(-1), I(-3), I(-1)},
                                           TwoFormsCase{"int_scores_float_gaps", I(1), I(-2), F(-0.5), F(-0.25)},
                                           TwoFormsCase{"float_scores_int_gaps", F(1.5), F(-1.0), I(-2), I(0)},
                                           TwoFormsCase{"open_above_extend", I(1), I(-1), I(-1), I(-3)}),
                         row_name<TwoFormsCase>);

// The scorer here is the BLOSUM62 lookup instead of the match scorer: float scores from a table,
// with int gap scores. Value and kind are compared, but not the work.
TEST(AlignScoreForms, ProteinScoresAgree) {
    PyValue plain_scorer = bio::tables::blosum62_pair_score();
    PyValue value_scorer = charging(plain_scorer);
    std::string a = letters(5, 40, amino_acids), b = letters(6, 33, amino_acids);
    for (const char* mode : {"global", "local", "semiglobal"}) {
        auto plain = bio::align_score(S(a.c_str()), S(b.c_str()), plain_scorer, I(-11), I(-1), S(mode));
        auto values = bio::align_score(S(a.c_str()), S(b.c_str()), value_scorer, I(-11), I(-1), S(mode));
        ASSERT_TRUE(plain.has_value() && values.has_value()) << mode;
        EXPECT_EQ(tal::py::repr_value(*plain), tal::py::repr_value(*values)) << mode;
    }
}

// The machine-number tables (ints coded with their kind, floats, whole floats with the maxima
// taken in any order, ints and floats together) against the runtime values, on random texts of
// few letters (so ties are many), every mode, and scores chosen where the forms part: ties of
// int and float, -0.0, fractions, the smallest float, a linear gap and an affine one, and the
// largest scores that still take machine numbers beside the smallest that do not.
struct RandomFormsCase {
    const char* name;
    std::vector<PyValue> scores;  // match, mismatch, open, extend: drawn from these
};

class AlignScoreRandomForms : public ::testing::TestWithParam<RandomFormsCase> {};

TEST_P(AlignScoreRandomForms, AgreeBitForBit) {
    const auto& c = GetParam();
    // A fixed seed repeats the same rounds on every run. The standard fixes the output of this
    // engine, but not that of its distributions, so the draws use a plain remainder to stay equal
    // across libraries.
    std::mt19937_64 random(20261226);
    auto pick = [&](const std::vector<PyValue>& from) { return from[random() % from.size()]; };
    auto text = [&](size_t most) {
        // The length runs from 0 to most inclusive, so empty texts occur too.
        std::string out(random() % (most + 1), 'A');
        for (char& ch : out) ch = "ACG"[random() % 3];
        return out;
    };
    // Each round is run in three modes, so a row makes 180 comparisons. In every third round
    // extend is open itself, which makes sure that linear gaps are met and not left to chance.
    for (int round = 0; round < 60; ++round) {
        const PyValue match = pick(c.scores), mismatch = pick(c.scores);
        // Gap scores are never above zero where the capabilities take them.
        PyValue open = pick(c.scores), extend = round % 3 == 0 ? open : pick(c.scores);
        // The lengths 12 and 9 belong to kLargestPlain below: 12 + 9 + 1 = 22 is its divisor.
        // Longer texts here would move the bound, and the rows at the bound would no longer sit on
        // either side of it.
        const std::string a = text(12), b = text(9);
        PyValue plain_scorer = bio::make_match_scorer(match, mismatch);
        for (const char* mode : {"global", "local", "semiglobal"}) {
            auto plain = bio::align_score(S(a.c_str()), S(b.c_str()), plain_scorer, open, extend, S(mode));
            auto values = bio::align_score(S(a.c_str()), S(b.c_str()), charging(plain_scorer), open, extend, S(mode));
            // Names mode, texts and all four scores, which is enough to repeat a failing round on
            // its own.
            const std::string where = std::string(mode) + " " + a + " " + b + " scores " + tal::py::repr_value(match) +
                                      " " + tal::py::repr_value(mismatch) + " " + tal::py::repr_value(open) + " " +
                                      tal::py::repr_value(extend);
            ASSERT_TRUE(plain.has_value() && values.has_value()) << where;
            // An ASSERT rather than an EXPECT, so the first disagreement ends the row instead of
            // printing one for each later round.
            ASSERT_EQ(tal::py::repr_value(*plain), tal::py::repr_value(*values)) << where;
            // -0.0 and 0.0 print apart; a float and an int of one value print apart too.
            ASSERT_EQ(plain->kind(), values->kind()) << where;
        }
    }
}

// 2^52 / 22: the most a score may be in size for texts of 12 and 9 letters (22 sums at most) and
// still run on machine numbers; the next float above it takes the runtime values.
const double kLargestPlain = 0x1p52 / 22;

// The rows with several kinds or with -0.0 produce ties whose sides print differently, which shows
// the side a maximum keeps. kLargestPlain is about 204709073971386.18; the cast and floor both
// give 204709073971386, still within the bound, and nextafter gives the first double above it.
// 5e-324 is the smallest positive double, so halving or rounding it anywhere would show.
INSTANTIATE_TEST_SUITE_P(
    Scores, AlignScoreRandomForms,
    ::testing::Values(
        RandomFormsCase{"small_ints", {I(2), I(1), I(0), I(-1), I(-2)}},
        RandomFormsCase{"whole_floats", {F(2.0), F(1.0), F(0.0), F(-1.0), F(-3.0)}},
        RandomFormsCase{"with_minus_zero", {F(1.0), F(0.0), F(-0.0), F(-1.0)}},
        RandomFormsCase{"ints_and_floats", {I(1), F(1.0), I(0), F(-0.0), I(-1), F(-1.0), F(-2.5)}},
        RandomFormsCase{"fractions", {F(0.1), F(0.2), F(-0.3), F(-0.1), F(0.7)}},
        RandomFormsCase{"tiny", {F(1e-300), F(-1e-300), F(5e-324), F(0.0), F(-5e-324)}},
        RandomFormsCase{"largest_plain_ints",
                        {I(static_cast<int64_t>(kLargestPlain)), I(-static_cast<int64_t>(kLargestPlain)), I(0)}},
        RandomFormsCase{"largest_plain_floats", {F(std::floor(kLargestPlain)), F(-std::floor(kLargestPlain)), F(-1.0)}},
        RandomFormsCase{
            "just_past_plain",
            {F(std::nextafter(kLargestPlain, 1e300)), F(-std::nextafter(kLargestPlain, 1e300)), I(1), I(-1)}}),
    row_name<RandomFormsCase>);

// Plain numbers or not, the limit stops the loop exactly where the runtime values would.
TEST(AlignScore, TheWorkLimitStopsItAtTheSameUnit) {
    PyValue scorer = bio::make_match_scorer(F(1.0), F(-1.0));
    auto& limit = tal::py::work_limit();
    const tal::py::WorkLimit saved = limit;
    limit.counter = 0;
    // This first run measures the work: the counter was set to zero just before, so afterwards it
    // holds the units that one full alignment takes.
    ASSERT_TRUE(bio::align_score(S("ACGTAC"), S("ACGTT"), scorer, F(-1), F(-1), S("local")).has_value());
    const uint64_t needed = limit.counter;
    // With exactly the needed units the run must finish, and with one fewer it must stop. A loop
    // that charges its work in larger lumps or checks the limit a step late fails one of the two.
    for (uint64_t room : {needed, needed - 1}) {
        // A fresh WorkLimit clears the counter and the hit flag left by the previous pass; without
        // it the second pass would start with its units already spent.
        limit = tal::py::WorkLimit{};
        limit.limit = room;
        auto r = bio::align_score(S("ACGTAC"), S("ACGTT"), scorer, F(-1), F(-1), S("local"));
        EXPECT_EQ(r.has_value(), room == needed);
        // The flag has to agree with the result: it stays clear when the units are just used up
        // and is set when one more was wanted.
        EXPECT_EQ(limit.hit, room != needed);
    }
    limit = saved;
}

// The scorer accepts fewer than two arguments. One letter against a missing one counts as a
// mismatch, -1.0, and two missing ones count as equal, 2.0. "A" and "a" differ.
TEST(MatchScorer, ComparesWithTheRuntimesEquality) {
    PyValue scorer = bio::make_match_scorer(F(2.0), F(-1.0));
    PyValue same[] = {S("A"), S("A")};
    PyValue other[] = {S("A"), S("a")};
    PyValue missing[] = {S("A")};
    expect_result(tal::py::call_value(scorer, same), Repr("2.0"));
    expect_result(tal::py::call_value(scorer, other), Repr("-1.0"));
    expect_result(tal::py::call_value(scorer, missing), Repr("-1.0"));
    expect_result(tal::py::call_value(scorer, std::span<const PyValue>()), Repr("2.0"));
}

struct SizeCase {
    const char* name;
    int n;
    int m;
    // A dict from parameter name to value. The name goes into the message, and the entries are
    // checked in the order in which they stand here.
    PyValue params;
    Expected expected;
};

class CheckAlignmentSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(CheckAlignmentSize, GuardsSizeThenParameters) {
    const auto& c = GetParam();
    // The letters do not matter to the guard, only the two lengths and the parameters do; a pair
    // that passes gives None.
    expect_result(
        bio::check_alignment_size(S(std::string(c.n, 'A').c_str()), S(std::string(c.m, 'C').c_str()), c.params),
        c.expected);
}

const double inf = std::numeric_limits<double>::infinity();
const double nan = std::numeric_limits<double>::quiet_NaN();

// The bound is inclusive: 1000 * 1000 and 100000 * 10 are both 1 000 000 and pass, 1000 * 1001 = 1
// 001 000 does not. When size and a parameter are both bad, the size is reported, and of two bad
// parameters the first in the dict. A bool is refused although an int is accepted.
INSTANTIATE_TEST_SUITE_P(
    Guard, CheckAlignmentSize,
    ::testing::Values(SizeCase{"product_at_the_bound", 1000, 1000, D({{S("gap"), F(-1)}}), Repr("None")},
                      SizeCase{"long_against_short_at_the_bound", 100000, 10, D({{S("gap"), F(-1)}}), Repr("None")},
                      SizeCase{"product_past_the_bound", 1000, 1001, D({{S("gap"), F(-1)}}),
                               Fails(ErrorKind::Value, "sequences too long (length product at most 1 000 000)")},
                      SizeCase{"size_before_parameters", 1001, 1000, D({{S("gap"), F(inf)}}),
                               Fails(ErrorKind::Value, "sequences too long (length product at most 1 000 000)")},
                      SizeCase{"second_parameter_named", 3, 3, D({{S("open"), F(-1)}, {S("extend"), F(nan)}}),
                               Fails(ErrorKind::Value, "extend must be a finite number")},
                      SizeCase{"first_of_two_bad_parameters", 3, 3, D({{S("match"), F(-inf)}, {S("gap"), F(nan)}}),
                               Fails(ErrorKind::Value, "match must be a finite number")},
                      SizeCase{"a_bool_is_no_number", 3, 3, D({{S("gap"), B(false)}}),
                               Fails(ErrorKind::Value, "gap must be a finite number")},
                      SizeCase{"an_int_is_a_number", 3, 3, D({{S("gap"), I(-1)}}), Repr("None")}),
    row_name<SizeCase>);

TEST(Blosum62, TheTableAndItsLookups) {
    // Calls the builder directly, which gives a new table and leaves the thread's slot out of the
    // test.
    PyValue table = MUST(bio::tables::build_blosum62());
    expect_result(tal::py::builtin_len(table), Repr("400"));
    // The count and the sum together guard the typed-in scores: a wrong or missing number moves
    // the total away from -426.0 unless another one cancels it. "B" is not among the 20 letters,
    // so the lookup below fails and names the whole tuple.
    expect_result(tal::py::builtin_sum(MUST(tal::py::call_method(table, "values", {}))), Repr("-426.0"));
    expect_result(bio::tables::blosum62_score(S("W"), S("W")), Repr("11.0"));
    expect_result(bio::tables::blosum62_score(S("B"), S("A")), Fails(ErrorKind::Key, "('B', 'A')"));
}

// [SECTION] the capabilities through the engine's JSON solve entry

struct SolveCase {
    const char* name;
    const char* key;
    // Pairs in a vector rather than a map, so the inputs reach the JSON in the order written.
    std::vector<std::pair<std::string, std::string>> inputs;  // as the user types them
    const char* outcome;
    std::string expected;         // the value's JSON text when solved, else the procedure's message
    bool engine_message = false;  // expected is a message of the engine's own input checks, whole
};

// Numbers go in as JSON strings too, so the engine has to read "-1" or "inf" from text as it would
// from a form.
std::string inputs_of(const SolveCase& c) {
    std::vector<tal::json::Member> inputs;
    for (const auto& [name, text] : c.inputs) inputs.emplace_back(name, tal::json::Value::string(text));
    return tal::json::write(tal::json::Value::object(std::move(inputs)));
}

class SolveAlignment : public ::testing::TestWithParam<SolveCase> {
protected:
    // Runs once before the first test of the suite; the solve entry and model_entry() below need
    // the registered model.
    static void SetUpTestSuite() { bio::register_model(); }
};

TEST_P(SolveAlignment, GivesTheExpectedValueOrRefusal) {
    const auto& c = GetParam();
    std::string text = bio::test::solve_outcome(c.key, inputs_of(c));
    auto parsed = tal::json::parse(text);
    ASSERT_TRUE(parsed.ok()) << text;
    const tal::json::Value& outcome = *parsed.value;
    // A reference into parsed, which stays alive to the end of the test.
    ASSERT_NE(outcome.find("outcome"), nullptr) << text;
    EXPECT_EQ(outcome.find("outcome")->text(), c.outcome) << text;
    // Compared through a string_view, because == on two C strings would compare their addresses.
    if (std::string_view(c.outcome) == "SOLVED") {
        ASSERT_NE(outcome.find("value"), nullptr) << text;
        // The value is written back to JSON text, so "0.0" and "0" are told apart.
        EXPECT_EQ(tal::json::write(*outcome.find("value")), c.expected) << text;
    } else {
        // The engine puts the capability's name before the procedure's message.
        std::string name;
        // The name is looked up by key so that the rows need not repeat it. An unknown key leaves
        // it empty, and the message comparison below then fails.
        for (const tal::Procedure& p : bio::model_entry().procedures)
            if (p.key == c.key) name = p.name;
        ASSERT_NE(outcome.find("message"), nullptr) << text;
        // A procedure's message is wrapped as name, colon, message and full stop. A row with
        // engine_message set gives the whole text itself, since such a message starts with the
        // input's symbol.
        EXPECT_EQ(outcome.find("message")->text(), c.engine_message ? c.expected : name + ": " + c.expected + ".")
            << text;
    }
}

using In = std::vector<std::pair<std::string, std::string>>;
// These three helpers name the inputs of the three families: one gap score, open and extend, and
// protein with no letter scores. The names have to be the symbols the pack declares, or the engine
// cannot match the typed values to the inputs.
In linear(const char* s1, const char* s2, const char* match, const char* mismatch, const char* gap) {
    return {{"seq1", s1}, {"seq2", s2}, {"match", match}, {"mismatch", mismatch}, {"gap", gap}};
}
In affine(const char* s1, const char* s2, const char* match, const char* mismatch, const char* open,
          const char* extend) {
    return {{"seq1", s1}, {"seq2", s2}, {"match", match}, {"mismatch", mismatch}, {"open", open}, {"extend", extend}};
}
In protein(const char* s1, const char* s2, const char* open, const char* extend) {
    return {{"seq1", s1}, {"seq2", s2}, {"open", open}, {"extend", extend}};
}

constexpr const char* global = "bio_global_alignment_score";
constexpr const char* local = "bio_local_alignment_score";
constexpr const char* semiglobal = "bio_semiglobal_alignment_score";
constexpr const char* global_affine = "bio_global_alignment_affine";
constexpr const char* local_affine = "bio_local_alignment_affine";
constexpr const char* global_blosum = "bio_protein_global_blosum62";
constexpr const char* local_blosum = "bio_protein_local_blosum62";

// The refusals shared by several rows. The linear form speaks of one gap score and the affine form
// of several, so the two texts are not interchangeable.
const std::string too_long = "sequences too long (length product at most 1 000 000)";
const std::string gap_sign = "the gap score must be zero or negative";
const std::string gaps_sign = "gap scores must be zero or negative";
const std::string local_match = "the match score must be positive for a local alignment";

// "ACGT" against "ACT" with 2, -1, -2 is three matches and one gap, 6 - 2 = 4. The local example
// reaches 13 with five matches and one gap, 15 - 2. In the overlap row the last T of "ACGT" lies
// on the first T of "TTTT" and the rest hangs over free, which gives 1. Rows with two faults fix
// the order of the checks: seq1 before seq2, size before gap sign, gap sign before the local match
// rule.
INSTANTIATE_TEST_SUITE_P(
    Linear, SolveAlignment,
    ::testing::Values(
        SolveCase{"global_example", global, linear("GATTACA", "GCATGCU", "1", "-1", "-1"), "SOLVED", "0.0"},
        SolveCase{"global_second_template", global, linear("ACGT", "ACT", "2", "-1", "-2"), "SOLVED", "4.0"},
        SolveCase{"global_lower_case", global, linear("gattaca", "GCATGCU", "1", "-1", "-1"), "SOLVED", "0.0"},
        SolveCase{"global_mismatch_beats_two_gaps", global, linear("A", "C", "1", "-1", "-1"), "SOLVED", "-1.0"},
        SolveCase{"global_negative_match_accepted", global, linear("A", "A", "-1", "-1", "-1"), "SOLVED", "-1.0"},
        SolveCase{"global_zero_gap_accepted", global, linear("ACGT", "AT", "1", "-1", "0"), "SOLVED", "2.0"},
        SolveCase{"global_gap_half_refused", global, linear("ACGT", "AT", "1", "-1", "0.5"), "INVALID_INPUT", gap_sign},
        SolveCase{"global_hyphen_refused", global, linear("AC-GT", "ACGT", "1", "-1", "-1"), "INVALID_INPUT",
                  "seq1 must be letters only"},
        SolveCase{"global_digit_in_seq2_refused", global, linear("ACGT", "ACGT1", "1", "-1", "-1"), "INVALID_INPUT",
                  "seq2 must be letters only"},
        SolveCase{"global_both_invalid_reports_seq1", global, linear("A C", "A-C", "1", "-1", "-1"), "INVALID_INPUT",
                  "seq1 must be letters only"},
        SolveCase{"local_example", local, linear("TGTTACGG", "GGTTGACTA", "3", "-3", "-2"), "SOLVED", "13.0"},
        SolveCase{"local_no_similarity", local, linear("AAAA", "CCCC", "1", "-1", "-1"), "SOLVED", "0.0"},
        SolveCase{"local_one_mismatch", local, linear("A", "C", "1", "-1", "-1"), "SOLVED", "0.0"},
        SolveCase{"local_one_match", local, linear("A", "A", "1", "-1", "-1"), "SOLVED", "1.0"},
        SolveCase{"local_match_zero_refused", local, linear("ACGT", "ACGT", "0", "-1", "-1"), "INVALID_INPUT",
                  local_match},
        SolveCase{"local_match_negative_refused", local, linear("ACGT", "ACGT", "-1", "-1", "-1"), "INVALID_INPUT",
                  local_match},
        SolveCase{"local_gap_tested_before_match", local, linear("ACGT", "ACGT", "0", "-1", "1"), "INVALID_INPUT",
                  gap_sign},
        SolveCase{"semiglobal_read_inside", semiglobal, linear("TTTTACGTACGGGG", "ACGTAC", "1", "-1", "-1"), "SOLVED",
                  "6.0"},
        SolveCase{"semiglobal_overlap", semiglobal, linear("ACGT", "TTTT", "1", "-1", "-2"), "SOLVED", "1.0"},
        SolveCase{"semiglobal_empty_overlap", semiglobal, linear("A", "C", "1", "-1", "-1"), "SOLVED", "0.0"},
        SolveCase{"semiglobal_one_match", semiglobal, linear("A", "A", "1", "-1", "-1"), "SOLVED", "1.0"},
        SolveCase{"semiglobal_zero_match_accepted", semiglobal, linear("A", "A", "0", "-1", "-1"), "SOLVED", "0.0"},
        // The engine's input checks answer these before the procedure runs; the procedure's own
        // messages for them are pinned by the direct calls below.
        SolveCase{"engine_refuses_infinite_match", global, linear("ACGT", "ACGT", "inf", "-1", "-1"), "INVALID_INPUT",
                  "match: 'inf' is not a number; write only the value of match (score of a match).", true},
        SolveCase{"engine_refuses_nan_mismatch", global, linear("ACGT", "ACGT", "1", "nan", "-1"), "INVALID_INPUT",
                  "mismatch: 'nan' is not a number; write only the value of mismatch (score of a mismatch).", true},
        SolveCase{"engine_refuses_empty_seq1", global, linear("", "ACGT", "1", "-1", "-1"), "INVALID_INPUT",
                  "seq1: needs at least 1 entries, got 0.", true},
        SolveCase{
            "engine_refuses_long_seq1",
            global,
            {{"seq1", std::string(100001, 'A')}, {"seq2", "A"}, {"match", "1"}, {"mismatch", "-1"}, {"gap", "-1"}},
            "INVALID_INPUT",
            "seq1: allows at most 100000 entries, got 100001.",
            true},
        SolveCase{"overflowing_match_refused", global, linear("ACGT", "ACGT", "1e308", "-1", "-1"), "INVALID_INPUT",
                  "match too large: the alignment score would overflow"},
        SolveCase{"size_before_gap_sign",
                  global,
                  {{"seq1", std::string(1000, 'A')},
                   {"seq2", std::string(1001, 'C')},
                   {"match", "1"},
                   {"mismatch", "-1"},
                   {"gap", "2"}},
                  "INVALID_INPUT",
                  too_long}),
    row_name<SolveCase>);

// "ACGTTTACG" against "ACGACG" has six matches and one gap of three: 12 - 5 - 1 - 1 = 5. Match 3
// gives 18 - 7 = 11, open -6 gives 4 and extend -2 gives 12 - 9 = 3. The local example is eight
// matches and one gap, 16 - 3 = 13. Three times 0.1 is 0.30000000000000004 in floats, so the
// expected "0.3" shows that the result is rounded. With open -1 and extend -5 both gap positions
// score -1, so 2 - 2 = 0.
INSTANTIATE_TEST_SUITE_P(
    Affine, SolveAlignment,
    ::testing::Values(
        SolveCase{"global_example", global_affine, affine("ACGTTTACG", "ACGACG", "2", "-1", "-5", "-1"), "SOLVED",
                  "5.0"},
        SolveCase{"global_match_3", global_affine, affine("ACGTTTACG", "ACGACG", "3", "-1", "-5", "-1"), "SOLVED",
                  "11.0"},
        SolveCase{"global_open_6", global_affine, affine("ACGTTTACG", "ACGACG", "2", "-1", "-6", "-1"), "SOLVED",
                  "4.0"},
        SolveCase{"global_extend_2", global_affine, affine("ACGTTTACG", "ACGACG", "2", "-1", "-5", "-2"), "SOLVED",
                  "3.0"},
        SolveCase{"global_mismatch_2", global_affine, affine("ACGTTTACG", "ACGACG", "2", "-2", "-5", "-1"), "SOLVED",
                  "5.0"},
        SolveCase{"global_one_gap_of_two", global_affine, affine("AAAA", "AA", "1", "-1", "-2", "-0.5"), "SOLVED",
                  "-0.5"},
        SolveCase{"global_extend_079", global_affine, affine("AAAA", "AA", "1", "-1", "-2", "-0.79"), "SOLVED",
                  "-0.79"},
        SolveCase{"global_rounded_to_12_digits", global_affine, affine("AAA", "AAA", "0.1", "-1", "-1", "-1"), "SOLVED",
                  "0.3"},
        SolveCase{"global_lower_case", global_affine, affine("acgt", "ACGT", "1", "-1", "-1", "-1"), "SOLVED", "4.0"},
        SolveCase{"global_zero_gaps_accepted", global_affine, affine("ACGT", "AT", "1", "-1", "0", "0"), "SOLVED",
                  "2.0"},
        SolveCase{"global_extend_below_open_accepted", global_affine, affine("ACGT", "AT", "1", "-1", "-1", "-5"),
                  "SOLVED", "0.0"},
        SolveCase{"global_open_positive_refused", global_affine, affine("ACGT", "AT", "1", "-1", "0.5", "-1"),
                  "INVALID_INPUT", gaps_sign},
        SolveCase{"global_extend_positive_refused", global_affine, affine("ACGT", "AT", "1", "-1", "-1", "0.1"),
                  "INVALID_INPUT", gaps_sign},
        SolveCase{"global_zero_match_accepted", global_affine, affine("ACGT", "ACGT", "0", "-1", "-1", "-1"), "SOLVED",
                  "0.0"},
        SolveCase{"local_example", local_affine, affine("TTACGTACGTTT", "GGACGTTACGTGG", "2", "-1", "-3", "-1"),
                  "SOLVED", "13.0"},
        SolveCase{"local_match_3", local_affine, affine("TTACGTACGTTT", "GGACGTTACGTGG", "3", "-1", "-3", "-1"),
                  "SOLVED", "21.0"},
        SolveCase{"local_open_4", local_affine, affine("TTACGTACGTTT", "GGACGTTACGTGG", "2", "-1", "-4", "-1"),
                  "SOLVED", "12.0"},
        SolveCase{"local_no_similarity", local_affine, affine("AAAA", "CCCC", "1", "-1", "-2", "-1"), "SOLVED", "0.0"},
        SolveCase{"local_match_zero_refused", local_affine, affine("ACGT", "ACGT", "0", "-1", "-1", "-1"),
                  "INVALID_INPUT", local_match},
        SolveCase{"local_gap_tested_before_match", local_affine, affine("ACGT", "ACGT", "0", "-1", "1", "-1"),
                  "INVALID_INPUT", gaps_sign},
        SolveCase{"gap_character_refused", local_affine, affine("AC-GT", "ACGT", "1", "-1", "-1", "-1"),
                  "INVALID_INPUT", "seq1 must be letters only"},
        SolveCase{"size_limit",
                  global_affine,
                  {{"seq1", std::string(1000, 'A')},
                   {"seq2", std::string(1001, 'C')},
                   {"match", "1"},
                   {"mismatch", "-1"},
                   {"open", "-1"},
                   {"extend", "-1"}},
                  "INVALID_INPUT",
                  too_long}),
    row_name<SolveCase>);

// Ten letters against seven fit one gap of three. The first four rows agree with pair scores of
// 15: 15 - 10 - 2 = 3, 15 - 11 - 2 = 2, 15 - 10 - 4 = 1 and 15 - 10.5 - 1 = 3.5. The local example
// pairs A, W, H and E around one gap: 4 + 11 + 8 + 5 - 8 = 20, and opening at -9 gives 19. The
// identity row adds the table's own scores, 5 + 5 + 5 + 4 + 7 + 4 + 4 + 5 = 39. "B" and "*" are
// refused before they can reach the table.
INSTANTIATE_TEST_SUITE_P(
    Blosum62, SolveAlignment,
    ::testing::Values(
        SolveCase{"global_example", global_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-10", "-1"), "SOLVED", "3.0"},
        SolveCase{"global_open_11", global_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-11", "-1"), "SOLVED", "2.0"},
        SolveCase{"global_extend_2", global_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-10", "-2"), "SOLVED", "1.0"},
        SolveCase{"global_half_scores", global_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-10.5", "-0.5"), "SOLVED",
                  "3.5"},
        SolveCase{"global_zero_gaps", global_blosum, protein("HEAGAWGHEE", "PAWHEAE", "0", "0"), "SOLVED", "33.0"},
        SolveCase{"global_identity", global_blosum, protein("MKTAYIAK", "MKTAYIAK", "-11", "-1"), "SOLVED", "39.0"},
        SolveCase{"global_lower_case", global_blosum, protein("mktayiak", "MKTAYIAK", "-11", "-1"), "SOLVED", "39.0"},
        SolveCase{"global_one_pair", global_blosum, protein("W", "P", "-11", "-1"), "SOLVED", "-4.0"},
        SolveCase{"global_one_gap", global_blosum, protein("W", "WW", "-11", "-1"), "SOLVED", "0.0"},
        SolveCase{"local_example", local_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-8", "-8"), "SOLVED", "20.0"},
        SolveCase{"local_open_9", local_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-9", "-8"), "SOLVED", "19.0"},
        SolveCase{"local_open_above_extend", local_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-8", "-9"), "SOLVED",
                  "20.0"},
        SolveCase{"local_tryptophans", local_blosum, protein("WWWW", "WW", "-11", "-1"), "SOLVED", "22.0"},
        SolveCase{"local_one_pair", local_blosum, protein("W", "P", "-11", "-1"), "SOLVED", "0.0"},
        SolveCase{"local_one_gap", local_blosum, protein("W", "WW", "-11", "-1"), "SOLVED", "11.0"},
        SolveCase{"extend_positive_refused", global_blosum, protein("HEAGAWGHEE", "PAWHEAE", "-10", "1"),
                  "INVALID_INPUT", gaps_sign},
        SolveCase{"open_positive_refused", local_blosum, protein("HEAGAWGHEE", "PAWHEAE", "1", "-1"), "INVALID_INPUT",
                  gaps_sign},
        SolveCase{"nonstandard_letter_refused", global_blosum, protein("HEAGAWGHEB", "PAWHEAE", "-10", "-1"),
                  "INVALID_INPUT", "seq1 must be a protein sequence of the 20 standard one-letter amino-acid codes"},
        SolveCase{"stop_in_seq2_refused", local_blosum, protein("HEAGAWGHEE", "PAW*", "-10", "-1"), "INVALID_INPUT",
                  "seq2 must be a protein sequence of the 20 standard one-letter amino-acid codes"},
        SolveCase{"size_before_gap_sign",
                  local_blosum,
                  {{"seq1", std::string(1001, 'W')}, {"seq2", std::string(1000, 'P')}, {"open", "1"}, {"extend", "1"}},
                  "INVALID_INPUT",
                  too_long}),
    row_name<SolveCase>);

// [SECTION] the compute functions called directly, for the checks the engine would answer first

struct DirectCase {
    const char* name;
    // The compute functions take four, five or six values, so a small wrapper gives each of them
    // this one signature and a single table can hold them all.
    ValueResult (*compute)(const ValueVector& args);
    ValueVector args;
    Expected expected;
};

// Inside this template F is the compute function and hides the helper F that makes floats. The
// index sequence spreads the vector over the parameters.
template <auto F, size_t... I>
ValueResult call_with(const ValueVector& args, std::index_sequence<I...>) {
    // The length of the sequence has to equal the number of parameters, or this does not compile.
    // at() throws when a row lists too few values; surplus values would be ignored.
    return F(args.at(I)...);
}
// Five values: the two sequences, match, mismatch and gap.
ValueResult global_linear(const ValueVector& a) {
    return call_with<&bio::compute_bio_global_alignment_score>(a, std::make_index_sequence<5>{});
}
ValueResult local_linear(const ValueVector& a) {
    return call_with<&bio::compute_bio_local_alignment_score>(a, std::make_index_sequence<5>{});
}
ValueResult semiglobal_linear(const ValueVector& a) {
    return call_with<&bio::compute_bio_semiglobal_alignment_score>(a, std::make_index_sequence<5>{});
}
// Six values: open and extend take the place of the single gap score.
ValueResult global_aff(const ValueVector& a) {
    return call_with<&bio::compute_bio_global_alignment_affine>(a, std::make_index_sequence<6>{});
}
ValueResult local_aff(const ValueVector& a) {
    return call_with<&bio::compute_bio_local_alignment_affine>(a, std::make_index_sequence<6>{});
}
// Four values: the two sequences, open and extend. The letter scores come from BLOSUM62.
ValueResult global_b62(const ValueVector& a) {
    return call_with<&bio::compute_bio_protein_global_blosum62>(a, std::make_index_sequence<4>{});
}
ValueResult local_b62(const ValueVector& a) {
    return call_with<&bio::compute_bio_protein_local_blosum62>(a, std::make_index_sequence<4>{});
}

class ComputeAlignment : public ::testing::TestWithParam<DirectCase> {};

TEST_P(ComputeAlignment, ValidatesInOrderAndScores) {
    const auto& c = GetParam();
    // The arguments skip the engine's parsing, so a row can hold what the engine would have turned
    // away, such as an empty text, a number for a sequence or an infinite score.
    expect_result(c.compute(c.args), c.expected);
}

// Takes a std::string, for the long and the generated sequences below; short literals go through
// S.
PyValue text(const std::string& s) { return tal::py::make_str(s); }

// Rows with several faults fix the order of the checks. The first long sequence has 100001
// characters and ends in a digit, and its length is reported, not the digit. The size comes before
// a score that is no number, and finiteness before sign, so an infinite gap is not called
// positive. A double ends near 1.8e308, so four matches of 1e308 would overflow, while a single
// 1e300 fits. A solved call gives a dict with the score, not a bare number.
INSTANTIATE_TEST_SUITE_P(
    Direct, ComputeAlignment,
    ::testing::Values(DirectCase{"empty_seq1",
                                 global_linear,
                                 {S(""), S("ACGT"), F(1), F(-1), F(-1)},
                                 Fails(ErrorKind::Value, "seq1 must be a sequence of letters")},
                      DirectCase{"number_as_seq2",
                                 local_linear,
                                 {S("ACGT"), F(3), F(1), F(-1), F(-1)},
                                 Fails(ErrorKind::Value, "seq2 must be a sequence of letters")},
                      DirectCase{"seq1_too_long_even_with_bad_letters",
                                 semiglobal_linear,
                                 {text(std::string(100000, 'A') + "1"), S("A"), F(1), F(-1), F(-1)},
                                 Fails(ErrorKind::Value, "seq1: at most 100000 letters")},
                      DirectCase{"long_against_short_at_the_bound",
                                 semiglobal_linear,
                                 {text(std::string(100000, 'A')), text(std::string(10, 'A')), F(1), F(-1), F(-1)},
                                 Repr("{'score': 10.0}")},
                      DirectCase{"match_not_finite",
                                 global_linear,
                                 {S("A"), S("A"), F(inf), F(nan), F(inf)},
                                 Fails(ErrorKind::Value, "match must be a finite number")},
                      DirectCase{"mismatch_not_finite",
                                 global_linear,
                                 {S("A"), S("A"), F(1), F(nan), F(inf)},
                                 Fails(ErrorKind::Value, "mismatch must be a finite number")},
                      DirectCase{"gap_not_finite_before_its_sign",
                                 local_linear,
                                 {S("A"), S("A"), F(0), F(-1), F(inf)},
                                 Fails(ErrorKind::Value, "gap must be a finite number")},
                      DirectCase{"extend_not_finite",
                                 local_aff,
                                 {S("A"), S("A"), F(1), F(-1), F(1), F(-nan)},
                                 Fails(ErrorKind::Value, "extend must be a finite number")},
                      DirectCase{"open_not_finite",
                                 global_b62,
                                 {S("W"), S("W"), F(-inf), F(-1)},
                                 Fails(ErrorKind::Value, "open must be a finite number")},
                      DirectCase{"protein_empty_seq2",
                                 local_b62,
                                 {S("W"), S(""), F(-1), F(-1)},
                                 Fails(ErrorKind::Value, "seq2 must be a sequence of letters")},
                      DirectCase{"protein_seq2_too_long",
                                 global_b62,
                                 {S("W"), text(std::string(100001, 'W')), F(-1), F(-1)},
                                 Fails(ErrorKind::Value, "seq2: at most 100000 letters")},
                      DirectCase{
                          "size_message_before_non_finite",
                          global_aff,
                          {text(std::string(1000, 'A')), text(std::string(1001, 'A')), F(nan), F(-1), F(-1), F(-1)},
                          Fails(ErrorKind::Value, "sequences too long (length product at most 1 000 000)")},
                      // Scores whose sums would leave the float range are refused, naming the largest, instead
                      // of answering with no number.
                      DirectCase{"match_overflows",
                                 global_linear,
                                 {S("ACGT"), S("ACGT"), F(1e308), F(-1), F(-1)},
                                 Fails(ErrorKind::Value, "match too large: the alignment score would overflow")},
                      DirectCase{"gap_overflows",
                                 semiglobal_linear,
                                 {S("AC"), S("GT"), F(1), F(-1), F(-1e308)},
                                 Fails(ErrorKind::Value, "gap too large: the alignment score would overflow")},
                      DirectCase{"mismatch_overflows_local",
                                 local_linear,
                                 {S("AC"), S("GT"), F(1), F(-1e308), F(-1)},
                                 Fails(ErrorKind::Value, "mismatch too large: the alignment score would overflow")},
                      DirectCase{"extend_overflows",
                                 global_aff,
                                 {S("AAAA"), S("A"), F(1), F(-1), F(-1), F(-1e308)},
                                 Fails(ErrorKind::Value, "extend too large: the alignment score would overflow")},
                      DirectCase{"open_overflows_local",
                                 local_aff,
                                 {S("A"), S("A"), F(1), F(-1), F(-1e308), F(-1)},
                                 Fails(ErrorKind::Value, "open too large: the alignment score would overflow")},
                      DirectCase{"protein_open_overflows",
                                 global_b62,
                                 {S("W"), S("W"), F(-1e308), F(-1)},
                                 Fails(ErrorKind::Value, "open too large: the alignment score would overflow")},
                      DirectCase{"protein_extend_overflows_local",
                                 local_b62,
                                 {S("WW"), S("W"), F(-1), F(-1e308)},
                                 Fails(ErrorKind::Value, "extend too large: the alignment score would overflow")},
                      DirectCase{"large_scores_that_fit",
                                 global_linear,
                                 {S("A"), S("A"), F(1e300), F(-1), F(-1)},
                                 Repr("{'score': 1e+300}")},
                      // Frozen from bench/alignment_bench.py (the same engine in plain Python) and Biopython's
                      // PairwiseAligner, which agree on all of them.
                      DirectCase{"random_dna_1000_global_affine",
                                 global_aff,
                                 {text(letters(1, 1000)), text(letters(2, 1000)), F(2), F(-1), F(-5), F(-1)},
                                 Repr("{'score': 180.0}")},
                      DirectCase{"random_dna_local_affine",
                                 local_aff,
                                 {text(letters(3, 200)), text(letters(4, 150)), F(2), F(-1), F(-3), F(-1)},
                                 Repr("{'score': 68.0}")},
                      DirectCase{"random_dna_semiglobal",
                                 semiglobal_linear,
                                 {text(letters(3, 200)), text(letters(4, 150)), F(1), F(-1), F(-1)},
                                 Repr("{'score': 17.0}")},
                      DirectCase{"random_protein_global",
                                 global_b62,
                                 {text(letters(5, 120, amino_acids)), text(letters(6, 90, amino_acids)), F(-11), F(-1)},
                                 Repr("{'score': -76.0}")},
                      DirectCase{"random_protein_local",
                                 local_b62,
                                 {text(letters(5, 120, amino_acids)), text(letters(6, 90, amino_acids)), F(-11), F(-1)},
                                 Repr("{'score': 30.0}")}),
    row_name<DirectCase>);

// [SECTION] the pack's records: every documented answer and its check variants solve

struct TemplateCase {
    const char* name;
    const char* key;
    // Counts from 0 in the procedure's templates and also in its questions.
    size_t index;          // which template
    const char* expected;  // the value's JSON text
};

class DocumentedTemplates : public ::testing::TestWithParam<TemplateCase> {
protected:
    // SolveAlignment registers the model as well, so a full run calls register_model more than
    // once in one process and it has to bear that.
    static void SetUpTestSuite() { bio::register_model(); }
};

// Wraps the key and the inputs in one request object and sends it to the solve entry. The inputs
// are passed on as the pack's JSON holds them, without being typed out again.
std::string solve_inputs(const std::string& key, const tal::json::Value& inputs) {
    return tal::solve_json(bio::model_entry(), tal::json::write(tal::json::Value::object(
                                                   {{"key", tal::json::Value::string(key)}, {"inputs", inputs}})));
}

TEST_P(DocumentedTemplates, SolveWithTheirDocumentedInputs) {
    const auto& c = GetParam();
    const tal::Model& model = bio::model_entry();
    // Points into the model's own list, which is held by reference, so it stays valid for the
    // whole test.
    const tal::Procedure* procedure = nullptr;
    for (const tal::Procedure& p : model.procedures)
        if (p.key == c.key) procedure = &p;
    ASSERT_NE(procedure, nullptr);
    // Both lists are indexed with c.index below, so a pack with too few templates has to stop
    // here.
    ASSERT_GT(procedure->templates.size(), c.index);
    const std::string& question = procedure->templates[c.index];
    // The templates stand at the front of the questions in the same order, so one index serves
    // both.
    EXPECT_EQ(procedure->questions.at(c.index), question);
    // The form that belongs to a template is found by its question text, which must match to the
    // letter; a reworded question without a reworded form ends in the ASSERT below.
    const tal::json::Value* form = nullptr;
    for (const tal::json::Value& f : model.forms)
        if (f.find("q") != nullptr && f.find("q")->text() == question) form = &f;
    ASSERT_NE(form, nullptr) << question;
    EXPECT_EQ(form->find("outcome")->text(), "SOLVED");
    EXPECT_EQ(form->find("key")->text(), c.key);
    // The answer is computed afresh from the documented inputs and compared with the expected
    // value of the row, so it is not enough that the pack claims SOLVED.
    auto answer = tal::json::parse(solve_inputs(c.key, *form->find("inputs")));
    ASSERT_TRUE(answer.ok());
    EXPECT_EQ(answer.value->find("outcome")->text(), "SOLVED");
    EXPECT_EQ(tal::json::write(*answer.value->find("value")), c.expected);
    // One check per number input, each a solvable variant of the question.
    size_t numbers = 0;
    // Counts the inputs of type number, because that is how many variants the form must bring
    // along.
    for (const tal::ProcedureInput& input : procedure->inputs) numbers += input.type == "number" ? 1 : 0;
    const auto& checks = form->find("checks")->items();
    EXPECT_EQ(checks.size(), numbers);
    // A variant has to parse and be solved, but its value is not compared, as the row holds an
    // answer for the documented inputs alone.
    for (const tal::json::Value& check : checks) {
        auto variant = tal::json::parse(solve_inputs(c.key, *check.find("inputs")));
        ASSERT_TRUE(variant.ok());
        EXPECT_EQ(variant.value->find("outcome")->text(), "SOLVED") << check.find("q")->text();
    }
}

// The answers agree with rows of the solve tests above, for instance 4.0 for the second global
// template, -0.5 for the second affine one and 39.0 for the protein identity. A change of scoring
// therefore shows in both places.
INSTANTIATE_TEST_SUITE_P(Pack, DocumentedTemplates,
                         ::testing::Values(TemplateCase{"global_first", global, 0, "0.0"},
                                           TemplateCase{"global_second", global, 1, "4.0"},
                                           TemplateCase{"local_first", local, 0, "13.0"},
                                           TemplateCase{"local_second", local, 1, "0.0"},
                                           TemplateCase{"semiglobal_first", semiglobal, 0, "6.0"},
                                           TemplateCase{"semiglobal_second", semiglobal, 1, "1.0"},
                                           TemplateCase{"global_affine_first", global_affine, 0, "5.0"},
                                           TemplateCase{"global_affine_second", global_affine, 1, "-0.5"},
                                           TemplateCase{"local_affine_first", local_affine, 0, "13.0"},
                                           TemplateCase{"local_affine_second", local_affine, 1, "0.0"},
                                           TemplateCase{"global_blosum62_first", global_blosum, 0, "3.0"},
                                           TemplateCase{"global_blosum62_second", global_blosum, 1, "39.0"},
                                           TemplateCase{"local_blosum62_first", local_blosum, 0, "20.0"},
                                           TemplateCase{"local_blosum62_second", local_blosum, 1, "22.0"}),
                         row_name<TemplateCase>);

TEST(DocumentedTemplates, InputsFollowTheDispatchRows) {
    const tal::Model& model = bio::model_entry();
    // Counts the matches between dispatch rows and pack entries. A row whose key the pack lacks
    // runs no check in the inner loop, and only the total at the end gives it away.
    size_t found = 0;
    for (const bio::DispatchRow& row : bio::alignment_rows()) {
        for (const tal::Procedure& p : model.procedures) {
            if (p.key != row.key) continue;
            ++found;
            // Stops before the loop below could index past the shorter of the two lists.
            ASSERT_EQ(p.inputs.size(), row.inputs.size()) << p.key;
            // The order is compared along with the names: two inputs in swapped places fail here
            // even when both lists hold the same symbols.
            for (size_t i = 0; i < row.inputs.size(); ++i) EXPECT_EQ(p.inputs[i].symbol, row.inputs[i]) << p.key;
            EXPECT_EQ(p.primary, "score");
            EXPECT_TRUE(p.native);
        }
    }
    EXPECT_EQ(found, bio::alignment_rows().size());
}

// The description fragment (caps and explain) agrees with the pack: names, conditions, worked
// question and example inputs, and placeholders that name real inputs and outputs.
TEST(DescriptionRecords, AgreeWithThePack) {
    // The path is relative to the test data folder given by TAL_TEST_DATA, so the file is found
    // whatever the working directory is.
    std::ifstream file(std::string(TAL_TEST_DATA) + "/../../../data/desktop/description/10-alignment.json");
    ASSERT_TRUE(file.good());
    std::stringstream text;
    text << file.rdbuf();
    auto parsed = tal::json::parse(text.str());
    ASSERT_TRUE(parsed.ok());
    const tal::json::Value& root = *parsed.value;
    // Exactly two members, so a section added to the fragment without a check here is noticed.
    ASSERT_EQ(root.members().size(), 2u);
    const tal::json::Value* caps = root.find("caps");
    const tal::json::Value* explain = root.find("explain");
    ASSERT_TRUE(caps != nullptr && explain != nullptr);
    // The number of entries must equal that of the dispatch rows. The loop below passes over
    // procedures without an entry, so this count is what reveals one that is missing.
    EXPECT_EQ(caps->members().size(), bio::alignment_rows().size());
    // Group 1 is the kind and group 2 the name: "{in:seq1}" gives "in" and "seq1". Braces with
    // another word before the colon are not taken for placeholders.
    const std::regex placeholder(R"(\{(in|out|val|unit):([^}]*)\})");
    for (const tal::Procedure& p : bio::model_entry().procedures) {
        const tal::json::Value* cap = caps->find(p.key);
        // The pack holds procedures besides the alignments, and this fragment does not describe
        // those.
        if (cap == nullptr) continue;
        EXPECT_EQ(cap->find("name")->text(), p.name);
        EXPECT_EQ(cap->find("question")->text(), p.templates.at(0));
        const auto& conditions = cap->find("conditions")->items();
        // Equal sizes are asserted first, since the loop reads both lists by the same index.
        ASSERT_EQ(conditions.size(), p.assumptions.size()) << p.key;
        for (size_t i = 0; i < conditions.size(); ++i) EXPECT_EQ(conditions[i].text(), p.assumptions[i]);
        // The mathematical forms of the conditions run parallel to their texts, one for each.
        EXPECT_EQ(cap->find("cond_math")->items().size(), conditions.size()) << p.key;
        const auto& example = cap->find("example")->members();
        ASSERT_EQ(example.size(), p.inputs.size()) << p.key;
        // Example inputs are compared by name and position; their values are not looked at.
        for (size_t i = 0; i < example.size(); ++i) EXPECT_EQ(example[i].first, p.inputs[i].symbol);
        const tal::json::Value* texts = explain->find(p.key);
        ASSERT_NE(texts, nullptr) << p.key;
        for (const char* which : {"short", "standard"}) {
            // A reference to the text inside the parsed document. The regex iterators point into
            // it, so a temporary string would not do here.
            const std::string& t = texts->find(which)->text();
            for (auto it = std::sregex_iterator(t.begin(), t.end(), placeholder); it != std::sregex_iterator(); ++it) {
                std::string kind = (*it)[1], name = (*it)[2];
                // An out placeholder has to name the primary output; in, val and unit have to name
                // an input. "{out:score}" passes where score is the primary output, and
                // "{in:score}" fails unless there is an input of that name.
                bool known = kind == "out" ? name == p.primary : false;
                for (const tal::ProcedureInput& input : p.inputs)
                    known = known || (kind != "out" && name == input.symbol);
                EXPECT_TRUE(known) << p.key << " " << which << ": " << (*it)[0];
            }
        }
    }
}

}  // namespace
