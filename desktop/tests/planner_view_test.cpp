// The planner's picture of the screen: read from state reports, and changed by planned actions the
// way the window will change when they run.
#include "intent/view.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/identity.hpp"
#include "planner_fixture.hpp"
#include "planner_reports.hpp"

namespace {

using talvio::intent::PlannerView;
namespace intent = talvio::intent;
namespace act = talvio::act;
using tal::json::Value;

// A parse error is recorded as a test failure, yet the caller still gets a default Value. The test
// then runs on to its own checks instead of dereferencing a result that holds nothing.
Value parsed(std::string_view text) {
    auto result = tal::json::parse(text);
    EXPECT_TRUE(result.ok()) << result.error.message;
    return result.ok() ? *result.value : Value();
}

// The writer's report of the Hardy-Weinberg test at its worked example.
Value hardy_weinberg() {
    // Built on the first call and kept for the rest of the run, since several tests start from the
    // same page. It is returned by value, so what a test does with its own report or view leaves
    // the next test's start unchanged.
    static const Value report = talvio::planner_test::page_report("bio_hardy_weinberg_test");
    return report;
}

// The name is relative to the planner folder under TAL_TEST_DATA. The stream is not checked here:
// a file that cannot be opened gives empty text, which goes to parsed like any other.
Value fixture(std::string_view name) {
    std::ifstream in(std::string(TAL_TEST_DATA) + "/planner/" + std::string(name));
    std::stringstream text;
    text << in.rdbuf();
    return parsed(text.str());
}

// Members missing from a report must not stop the reading: texts and lists come out empty and
// optionals hold nothing. The theme is the exception among the flags, as dark starts true while
// the others start false.
TEST(PlannerView, EmptyReportReadsAsEmptyValues) {
    PlannerView view = intent::read_planner_view(parsed("{}"));
    EXPECT_EQ(view.view, "");
    EXPECT_TRUE(view.fields.empty());
    EXPECT_TRUE(view.search_results.empty());
    EXPECT_TRUE(view.dark);
    EXPECT_FALSE(view.find_offered || view.answer_pending || view.figures_one_at_a_time || view.about_open ||
                 view.banner_shown || view.regions_stale || view.tabs_shown);
    EXPECT_FALSE(view.model_id || view.open_capability || view.explanation_text || view.current_figure ||
                 view.enlarged_figure);
}

// Only the text "light" inside a window object turns dark off. A theme of the wrong type (3), or a
// window that is itself a text, falls back to dark.
TEST(PlannerView, ThemeIsDarkUnlessLight) {
    EXPECT_FALSE(intent::read_planner_view(parsed(R"({"window": {"theme": "light"}})")).dark);
    EXPECT_TRUE(intent::read_planner_view(parsed(R"({"window": {"theme": "dark"}})")).dark);
    EXPECT_TRUE(intent::read_planner_view(parsed(R"({"window": {"theme": 3}})")).dark);
    EXPECT_TRUE(intent::read_planner_view(parsed(R"({"window": "light"})")).dark);
}

// An empty unit gives way to unit_default, so R1 reads as "ohm"; where both are empty, as for n,
// has_unit is false. Choices become texts one for one, with null kept as "" so that the later ones
// hold their positions. A number's value keeps its digits as written: 1.50 stays "1.50", not
// "1.5".
TEST(PlannerView, FieldsTakeTheDefaultUnitAndChoiceTexts) {
    PlannerView view = intent::read_planner_view(parsed(R"({"inputs": {"fields": [
        {"symbol": "R1", "unit": "", "unit_default": "ohm", "choices": [2, null, "x"]},
        {"symbol": "n", "unit": "", "unit_default": ""},
        {"symbol": "k", "value": 1.50}]}})"));
    ASSERT_EQ(view.fields.size(), 3u);
    EXPECT_EQ(view.fields[0].unit, "ohm");
    EXPECT_TRUE(view.fields[0].has_unit);
    EXPECT_EQ(view.fields[0].choices, (std::vector<std::string>{"2", "", "x"}));
    EXPECT_FALSE(view.fields[1].has_unit);
    EXPECT_EQ(view.fields[2].value, "1.50");
}

// Empty does not mean the same for each member. An empty explanation text counts as no
// explanation, while an empty model id is still an id that is present. For the reading, the find
// box and the regions, an object being there is enough, even if it is empty or its symbol is. An
// index of -1 names no figure, so nothing is enlarged.
TEST(PlannerView, OptionalMembersKeepTheirTypes) {
    PlannerView view = intent::read_planner_view(parsed(R"({"explanation": {"text": ""}, "model": {"id": ""},
        "figures": {"current": 2, "shown": "one at a time"}, "enlarged": {"index": -1},
        "reading": {"other_readings": [{"name": "x"}, {"name": "y"}]}, "rects": {"answer": {}, "inputs": {}},
        "inputs": {"find": {"symbol": ""}}, "capability": {"tab": "inputs"}})"));
    EXPECT_FALSE(view.explanation_text);
    ASSERT_TRUE(view.model_id);
    EXPECT_EQ(*view.model_id, "");
    EXPECT_EQ(view.current_figure, 2u);
    EXPECT_FALSE(view.enlarged_figure);
    EXPECT_TRUE(view.figures_one_at_a_time);
    EXPECT_TRUE(view.banner_shown);
    EXPECT_EQ(view.other_readings, (std::vector<std::string>{"x", "y"}));
    EXPECT_EQ(view.regions, (std::vector<std::string>{"answer", "inputs"}));
    EXPECT_TRUE(view.find_offered);
    EXPECT_TRUE(view.tabs_shown);
}

TEST(PlannerView, ThePagesOwnReport) {
    PlannerView view = intent::read_planner_view(hardy_weinberg());
    EXPECT_EQ(view.view, "capability");
    // The open capability is named by its model and its key joined with a slash, the same form
    // that opening one by action must give.
    EXPECT_EQ(view.open_capability, "computational_biology/bio_hardy_weinberg_test");
    EXPECT_EQ(view.capability_name, "Hardy-Weinberg chi-square test");
    ASSERT_EQ(view.fields.size(), 3u);
    EXPECT_EQ(view.fields[1].symbol, "n_Aa");
    EXPECT_FALSE(view.fields[1].value.empty());
    EXPECT_EQ(view.fields[1].type, "integer");
    EXPECT_EQ(view.answer_state, "answer");
    ASSERT_FALSE(view.answer_values.empty());
    EXPECT_EQ(view.answer_values[0].symbol, "p");
    EXPECT_EQ(view.answer_values[0].meaning, "frequency of allele A");
    EXPECT_FALSE(view.figure_titles.empty());
    EXPECT_FALSE(view.figure_titles[0].empty());
    EXPECT_TRUE(view.explanation_text);
    EXPECT_EQ(view.path_names, (std::vector<std::string>{"Computational Biology", "Hardy-Weinberg chi-square test"}));
    EXPECT_EQ(view.app_version, talvio::program_version);
    EXPECT_TRUE(view.dark);
}

// Planning computes nothing, so after a set the old answer's values no longer belong to the
// inputs. They are dropped and the answer is marked pending.
TEST(PlannerView, SetChangesTheFieldAndForgetsTheAnswer) {
    PlannerView view = intent::read_planner_view(hardy_weinberg());
    intent::apply_to_view(view, act::Set{"n_Aa", "5", std::nullopt});
    EXPECT_EQ(view.fields[1].value, "5");
    EXPECT_EQ(view.last_set_symbol, "n_Aa");
    EXPECT_TRUE(view.answer_values.empty());
    EXPECT_TRUE(view.answer_pending);
    intent::apply_to_view(view, act::Set{"Rx", "1", std::nullopt});
    EXPECT_EQ(view.last_set_symbol, "Rx");
}

// A set without a unit leaves the input's unit as the page shows it; one that carries a unit gives it.
TEST(PlannerView, SetTakesTheUnitItCarries) {
    PlannerView view = talvio::planner_test::progress_view();
    intent::apply_to_view(view, act::Set{"t", "5", std::nullopt});
    // The position depends on the order of fields in progress_view, so the symbol is checked
    // before the unit at that index is trusted.
    EXPECT_EQ(view.fields[3].symbol, "t");
    EXPECT_EQ(view.fields[3].unit, "");
    intent::apply_to_view(view, act::Set{"t", "470", std::string("ms")});
    EXPECT_EQ(view.fields[3].unit, "ms");
}

TEST(PlannerView, HomeAndModelKeepThemeAndVersion) {
    PlannerView view = intent::read_planner_view(hardy_weinberg());
    // The report is dark and so is a view read from nothing. Only a light theme can show that
    // going home carries the theme over instead of starting afresh.
    view.dark = false;
    intent::apply_to_view(view, act::Home{});
    EXPECT_EQ(view.view, "home");
    EXPECT_FALSE(view.dark);
    EXPECT_EQ(view.app_version, talvio::program_version);
    EXPECT_TRUE(view.regions_stale);
    EXPECT_TRUE(view.fields.empty());
    EXPECT_FALSE(view.open_capability);
    // Without a capability, Open leads to the model's own page, so the view is "model" rather than
    // "capability".
    intent::apply_to_view(view, act::Open{"computational_biology", std::nullopt});
    EXPECT_EQ(view.view, "model");
    EXPECT_EQ(view.model_id, "computational_biology");
    EXPECT_EQ(view.app_version, talvio::program_version);
}

// Toggle works on the view's current theme, so the steps build on each other: dark, light, dark.
// Light names its theme outright.
TEST(PlannerView, ThemeTogglesTwiceToWhereItWas) {
    PlannerView view = intent::read_planner_view(hardy_weinberg());
    intent::apply_to_view(view, act::Theme{talvio::ThemeChoice::Toggle});
    EXPECT_FALSE(view.dark);
    intent::apply_to_view(view, act::Theme{talvio::ThemeChoice::Toggle});
    EXPECT_TRUE(view.dark);
    intent::apply_to_view(view, act::Theme{talvio::ThemeChoice::Light});
    EXPECT_FALSE(view.dark);
}

TEST(PlannerView, CloseAboutEnlargeAndBanner) {
    PlannerView view = intent::read_planner_view(parsed(R"({"reading": {}})"));
    intent::apply_to_view(view, act::About{});
    intent::apply_to_view(view, act::Enlarge{uint64_t{2}});
    EXPECT_TRUE(view.about_open);
    EXPECT_EQ(view.enlarged_figure, 2u);
    // This report has no figures for a title to match, and the index enlarged before stays at 2.
    intent::apply_to_view(view, act::Enlarge{std::string("GC content")});
    EXPECT_EQ(view.enlarged_figure, 2u);
    // One Close shuts both the about panel and the enlarged figure. The banner of the reading
    // stays until CloseReading.
    intent::apply_to_view(view, act::Close{});
    EXPECT_FALSE(view.about_open);
    EXPECT_FALSE(view.enlarged_figure);
    EXPECT_TRUE(view.banner_shown);
    intent::apply_to_view(view, act::CloseReading{});
    EXPECT_FALSE(view.banner_shown);
}

// The form comes from the capability being opened, not from the report, which describes another
// page. The answer, figures and explanation of the page left behind must go, or later sentences
// would be planned against them.
TEST(PlannerView, OpeningACapabilityFillsItsForm) {
    PlannerView view = intent::read_planner_view(hardy_weinberg());
    intent::apply_to_view(view, act::Open{"computational_biology", std::string("bio_gc_content")});
    EXPECT_EQ(view.view, "capability");
    EXPECT_EQ(view.open_capability, "computational_biology/bio_gc_content");
    EXPECT_FALSE(view.capability_name.empty());
    ASSERT_FALSE(view.fields.empty());
    EXPECT_EQ(view.fields[0].symbol, "seq");
    EXPECT_TRUE(view.answer_values.empty());
    EXPECT_TRUE(view.figure_titles.empty());
    EXPECT_FALSE(view.explanation_text);
    EXPECT_TRUE(view.answer_pending);
    EXPECT_TRUE(view.regions_stale);
}

// An unknown key still moves the view to a capability page, but with no fields, so the inputs of
// the page before cannot be taken for its own.
TEST(PlannerView, UnknownCapabilityLeavesNoFields) {
    PlannerView view = intent::read_planner_view(hardy_weinberg());
    intent::apply_to_view(view, act::Open{"computational_biology", std::string("no_such_key")});
    EXPECT_TRUE(view.fields.empty());
    EXPECT_EQ(view.view, "capability");
}

TEST(PlannerView, ChoosePicksFromThePlannedSearch) {
    PlannerView view = intent::read_planner_view(fixture("home.json"));
    intent::apply_to_view(view, act::Search{"gc content"});
    ASSERT_FALSE(view.search_results.empty());
    EXPECT_LE(view.search_results.size(), 60u);
    EXPECT_EQ(view.search_text, "gc content");
    // Copied before choosing, because Choose empties the results. Choose counts from 1, so
    // Choose{1} takes the result at index 0.
    const std::string first = view.search_results[0].open;
    intent::apply_to_view(view, act::Choose{1});
    EXPECT_TRUE(view.search_results.empty());
    EXPECT_EQ(view.search_text, "");
    EXPECT_EQ(view.open_capability, first);
}

TEST(PlannerView, ResetOpensTheCapabilityAgain) {
    PlannerView view = intent::read_planner_view(fixture("home.json"));
    intent::apply_to_view(view, act::Open{"computational_biology", std::string("bio_gc_content")});
    // Kept before the set overwrites it: after Reset the field must hold this worked example
    // again, not "AAAA".
    const std::string example = view.fields[0].value;
    intent::apply_to_view(view, act::Set{"seq", "AAAA", std::nullopt});
    intent::apply_to_view(view, act::Reset{});
    EXPECT_EQ(view.fields[0].value, example);
}

}  // namespace
