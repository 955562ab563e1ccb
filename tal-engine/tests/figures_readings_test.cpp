/*
 * Checks how an answer's JSON outputs become numbers, short texts and one-line summaries. Outputs
 * are built from JSON literals and passed straight to the readers, so apart from the last test no
 * solve outcome or model is involved. In the summary tests the result of tracked_quantities is
 * mostly handed on to answer_summary, as the two have to agree on the main output. The last test
 * starts one step earlier, turning solve outcomes into outputs with the help of the demo model.
 */
#include "tal/figures/readings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "figures_fixtures.hpp"

namespace {

using tal::AnswerOutput;
using tal::QuantityRef;
using tal::json::Value;

// The parsed value is dereferenced without a check, so the text passed here must be valid JSON.
Value parse(const char* text) { return *tal::json::parse(text).value; }

// The value comes second here but last in AnswerOutput, so that a test can leave out the unit and
// the meaning.
AnswerOutput out(const char* name, const char* value_json, const char* unit = "", const char* meaning = "") {
    return AnswerOutput{name, unit, meaning, parse(value_json)};
}

TEST(Readers, NumbersListsRowsAndComplexValues) {
    // 1e999 is valid JSON but overflows a double, so "big" exists as an output and still reads as
    // no number. Element indexes count from 0: index 1 of [1, 2] is 2, and index 2 is already past
    // the end.
    std::vector<AnswerOutput> outputs = {out("big", "1e999"), out("list", "[1, 2]"), out("x", "2.5")};
    EXPECT_FALSE(tal::quantity_number(outputs, {"big", std::nullopt}));
    EXPECT_EQ(tal::quantity_number(outputs, {"x", std::nullopt}), 2.5);
    EXPECT_EQ(tal::quantity_number(outputs, {"list", 1}), 2.0);
    EXPECT_FALSE(tal::quantity_number(outputs, {"list", 2}));
    EXPECT_FALSE(tal::quantity_number(outputs, {"none", std::nullopt}));

    // One entry that is not a finite number refuses the whole list instead of being skipped. An
    // empty list is a valid result and differs from a refusal.
    EXPECT_FALSE(tal::json_number_list(parse("[1, \"2\"]").items()));
    EXPECT_EQ(tal::json_number_list(parse("[]").items()), std::vector<double>{});
    EXPECT_FALSE(tal::json_number_list(parse("[1e999]").items()));

    // Rows must have equal lengths, so [3] beside [1, 2] refuses the whole table.
    EXPECT_FALSE(tal::json_point_rows(parse("[[1, 2], [3]]")));
    EXPECT_EQ(tal::json_point_rows(parse("[[1, 2]]")), (std::vector<std::vector<double>>{{1, 2}}));
    std::string rows = "[";
    // The comma goes before each row but the first, which keeps the text valid JSON. The rows have
    // equal lengths, but 41 of them are too many.
    for (int i = 0; i < 41; ++i) rows += i ? ",[1]" : "[1]";
    rows += "]";
    EXPECT_FALSE(tal::json_point_rows(parse(rows.c_str())));
    // Unlike json_number_list, the row reader treats an empty list as nothing to read.
    EXPECT_FALSE(tal::json_point_rows(parse("[]")));

    // A plain number is a complex value with imaginary part 0. An object needs both parts: a
    // missing "im" is not taken as 0, and a text is not parsed.
    EXPECT_EQ(tal::read_complex_value(parse("2")), (tal::Complex{2, 0}));
    EXPECT_EQ(tal::read_complex_value(parse("{\"re\": 1, \"im\": -2}")), (tal::Complex{1, -2}));
    EXPECT_FALSE(tal::read_complex_value(parse("{\"re\": 1}")));
    EXPECT_FALSE(tal::read_complex_value(parse("\"1+2i\"")));

    // Parts are rounded to four significant digits without trailing zeros, so 0.8660254 becomes
    // 0.866. The sign of the imaginary part moves into the joiner. An imaginary part of 0 is
    // dropped, while a real part of 0 stays.
    EXPECT_EQ(tal::complex_text({1.5, 2}), "1.5 + 2i");
    EXPECT_EQ(tal::complex_text({-0.5, -0.8660254}), "-0.5 - 0.866i");
    EXPECT_EQ(tal::complex_text({3, 0}), "3");
    EXPECT_EQ(tal::complex_text({0, -1}), "0 - 1i");
    // The stored index counts from 0 and the shown one from 1.
    EXPECT_EQ(tal::quantity_ref_text({"conc", 1}), "conc[2]");
}

TEST(Readings, TrackedQuantitiesAndSummary) {
    // E has another unit than H, so it is not tracked, yet the summary still shows it as a
    // companion. The unit "1" marks a plain number and is not printed.
    std::vector<AnswerOutput> entropy = {out("H", "2.3012", "bits"), out("E", "0.91", "1")};
    auto tracked = tal::tracked_quantities(entropy, "H");
    EXPECT_EQ(tracked, (std::vector<QuantityRef>{{"H", std::nullopt}}));
    EXPECT_EQ(tal::answer_summary(entropy, "H", tracked), "H = 2.301 bits;  E = 0.91");

    // Four outputs share the unit m, but tracking stops at three: the main output b first, then a
    // and c in their given order, which leaves out d.
    std::vector<AnswerOutput> lengths = {out("a", "5", "m"), out("b", "120", "m"), out("c", "7", "m"),
                                         out("d", "9", "m")};
    EXPECT_EQ(tal::tracked_quantities(lengths, "b"),
              (std::vector<QuantityRef>{{"b", std::nullopt}, {"a", std::nullopt}, {"c", std::nullopt}}));

    // With a main value of 0, b is not tracked although it has the same unit.
    std::vector<AnswerOutput> zero = {out("a", "0", "m"), out("b", "3", "m")};
    EXPECT_EQ(tal::tracked_quantities(zero, "a"), (std::vector<QuantityRef>{{"a", std::nullopt}}));

    // A main list of seven numbers is too long to track. With a text as the main value, tracking
    // falls back to the list v and takes the first four of its five entries.
    EXPECT_TRUE(tal::tracked_quantities({out("v", "[1, 2, 3, 4, 5, 6, 7]")}, "v").empty());
    EXPECT_EQ(tal::tracked_quantities({out("s", "\"t\""), out("v", "[1, 2, 3, 4, 5]")}, "s"),
              (std::vector<QuantityRef>{{"v", 0}, {"v", 1}, {"v", 2}, {"v", 3}}));

    // Six entries are cut to the first four and "...", and the unit follows the closing bracket.
    std::vector<AnswerOutput> list = {out("x", "[1, 2, 3, 4, 5, 6]", "mM")};
    EXPECT_EQ(tal::output_summary(list[0]), "x = [1, 2, 3, 4, ...] mM");
    // Five values are shown whole: "..." would take the room of the fifth (the neighbour-joining
    // header once read "branch = [2, 3, 4, 2, ...]" for five branches).
    EXPECT_EQ(tal::output_summary(out("branch", "[2, 3, 4, 2, 1]")), "branch = [2, 3, 4, 2, 1]");

    // An empty main summary gives way to the next output, without a leading joiner.
    std::vector<AnswerOutput> codons = {out("protein", ("\"" + std::string(60, 'M') + "\"").c_str()),
                                        out("codons", "[1, 2, 3]")};
    // The 60 letters are too long for a short value, so protein has no summary of its own.
    auto codon_tracked = tal::tracked_quantities(codons, "protein");
    EXPECT_EQ(tal::answer_summary(codons, "protein", codon_tracked), "codons = [1, 2, 3]");

    // A main value that is not a number puts the number beside it.
    std::vector<AnswerOutput> verdict = {out("verdict", "\"stable\""), out("k", "0.5", "1/s")};
    EXPECT_EQ(tal::answer_summary(verdict, "verdict", tal::tracked_quantities(verdict, "verdict")),
              "verdict = stable;  k = 0.5 1/s");
    // A text of 48 characters still counts as short, but here the number goes first and the text
    // is cut. The result is 64 characters long: 14 for "k = 0.5 1/s" and its joiner, 10 for
    // "verdict = ", 37 letters and 3 dots.
    std::vector<AnswerOutput> long_text = {out("verdict", ("\"" + std::string(48, 'w') + "\"").c_str()),
                                           out("k", "0.5", "1/s")};
    EXPECT_EQ(tal::answer_summary(long_text, "verdict", {}), "k = 0.5 1/s;  verdict = " + std::string(37, 'w') + "...");
    EXPECT_EQ(tal::answer_summary({}, "x", {}), "");

    // A companion with a meaning says what it is, which a wrapped header keeps whole: beside chi2, a
    // bare "p" reads as its p-value.
    std::vector<AnswerOutput> test = {out("p", "0.54248"), out("chi2", "0.22147")};
    test[0].meaning = "frequency of allele A";
    // The plain spaces of the meaning come back as no-break spaces, so a line cannot break inside
    // the brackets.
    EXPECT_EQ(tal::answer_summary(test, "chi2", tal::tracked_quantities(test, "chi2")),
              "chi2 = 0.2215;  p = 0.5425 (frequency\u00a0of\u00a0allele\u00a0A)");
    // One too long to say it beside the main value is named by its symbol alone.
    test[0].meaning = std::string(40, 'm');
    EXPECT_EQ(tal::answer_summary(test, "chi2", tal::tracked_quantities(test, "chi2")), "chi2 = 0.2215;  p = 0.5425");
}

TEST(Readings, TextOutputSummariesAndProbeLists) {
    // The choice of text output passes over the boolean form and the earlier text seq_exact, and
    // lands on verdict. The reported list then puts verdict first and adds the booleans in their
    // order as yes or no; the number n and seq_exact stay out.
    std::vector<AnswerOutput> outputs = {out("form", "true"), out("seq_exact", "\"ACGT\""), out("n", "4"),
                                         out("verdict", "\"ok\""), out("flag", "false")};
    EXPECT_EQ(tal::text_output_name(outputs), "verdict");
    auto reported = tal::reported_outputs(outputs, tal::text_output_name(outputs));
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported[0], (std::pair<std::string, std::string>{"verdict", "ok"}));
    EXPECT_EQ(reported[1], (std::pair<std::string, std::string>{"form", "yes"}));
    EXPECT_EQ(reported[2], (std::pair<std::string, std::string>{"flag", "no"}));

    // 49 characters is one more than the longest text accepted above. Without a short value,
    // output_summary has nothing to show either.
    EXPECT_FALSE(tal::short_value_text(Value::string(std::string(49, 'a'))));
    EXPECT_FALSE(tal::output_summary(out("t", ("\"" + std::string(49, 'a') + "\"").c_str())));
    // A complex value is shown without its unit, here m.
    EXPECT_EQ(tal::output_summary(out("z", "{\"re\": 1, \"im\": 2}", "m")), "z = 1 + 2i");

    // A probe pairs each tracked reference with its current value, which gives later values
    // something to be compared with.
    auto probe = tal::probe_quantities(outputs, tal::tracked_quantities(outputs, "n"));
    ASSERT_EQ(probe.size(), 1u);
    EXPECT_EQ(probe[0].first.name, "n");
    EXPECT_EQ(probe[0].second, 4.0);
}

TEST(Readings, OutputsOfProceduresAndRelations) {
    tal::Model model = figfix::demo_model();
    tal::SolveOutcome outcome;
    // The model describes y but not extra. An output without a description is kept, with an empty
    // meaning.
    outcome.values = {{"y", Value::number(2.0), "m"}, {"extra", Value::number(1.0), ""}};
    auto outputs = tal::answer_outputs(model, "bio_demo", outcome);
    ASSERT_EQ(outputs.size(), 2u);
    EXPECT_EQ(outputs[0].meaning, "the result");
    EXPECT_EQ(outputs[0].unit_text, "m");
    EXPECT_EQ(outputs[1].meaning, "");
    EXPECT_EQ(tal::primary_name(model, "bio_demo", outcome), "y");

    // A relation's outcome has one value instead of a list. It becomes a single output named after
    // solved_for, and its meaning comes from the model, as the outcome carries none.
    tal::SolveOutcome relation;
    relation.value = 3.0;
    relation.unit = "m/s";
    relation.solved_for = "v";
    auto solved = tal::answer_outputs(model, "rel_speed", relation);
    ASSERT_EQ(solved.size(), 1u);
    EXPECT_EQ(solved[0].name, "v");
    EXPECT_EQ(solved[0].meaning, "speed");
    EXPECT_EQ(solved[0].unit_text, "m/s");
    EXPECT_EQ(tal::primary_name(model, "rel_speed", relation), "v");
    // The name and unit are still set, but without a value there is no output.
    relation.value.reset();
    EXPECT_TRUE(tal::answer_outputs(model, "rel_speed", relation).empty());
}

}  // namespace
