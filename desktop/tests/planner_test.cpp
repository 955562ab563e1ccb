// Sentences planned against state reports, most of them made by the program's own writer of the
// report for pages of this model, some frozen: the actions each plans (as their describing texts),
// the reply it says, or the message that refuses it.
#include "intent/plan.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "base/identity.hpp"
#include "case_names.hpp"
#include "data/capability.hpp"
#include "data/index.hpp"
#include "docs_pages.hpp"
#include "intent/help.hpp"
#include "planner_reports.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using tal::json::Value;

// Reads JSON text into a value, and a failed read does not stop the caller: the test is marked as
// failed with the parser's message and the text, and an empty object comes back. The check is an
// EXPECT because gtest's fatal ASSERT macros return without a value, so they cannot stand in a
// function that returns one.
Value parsed(std::string_view text) {
    auto result = tal::json::parse(text);
    EXPECT_TRUE(result.ok()) << result.error.message << " in " << text;
    // The value is taken out of the result only when the parse succeeded. Without this test a
    // failed parse would go on to dereference a result that holds no value.
    return result.ok() ? *result.value : Value::object();
}

// A page's report: "page:{key}" is the writer's report of that capability at its worked example,
// "page:{key}?{symbol}={value}" with one input changed, "search:{words}" the writer's report of the
// home page with words in the search box; any other name is a frozen report of tests/data/planner.
// Writer-made reports are made once per name.
Value base_report(const std::string& name) {
    // The cache lives as long as the test process and its key is the full name, with the part
    // after "?" included, so "page:bio_hardy_weinberg_test" and the same page with "?n_AA=-1" are
    // two entries. The function returns its result by value on purpose: report() edits what it
    // gets in place, and a reference handed out from here would let the changes of one case reach
    // the stored page of all later ones.
    static std::map<std::string, Value> made;
    if (auto it = made.find(name); it != made.end()) return it->second;
    // The state starts as an empty object, and an empty name enters none of the branches below, so
    // it yields that empty object. The allele count cases use this: their fixture is "" and their
    // changes supply the whole report.
    Value state = Value::object();
    if (name.starts_with("page:")) {
        // Drops the five characters of "page:". What remains is a bare key such as bio_gc_content,
        // or a key followed by "?" and one changed input.
        std::string key = name.substr(5);
        // Stays empty when the name has no "?", and the page is then opened with no input changed.
        // When there is one, the list gets exactly one pair, since a name can carry a single
        // change.
        std::vector<std::pair<std::string, std::string>> values;
        // Traced for "bio_hardy_weinberg_test?n_AA=-1": q is 23, the change is "n_AA=-1", the key
        // shrinks to its first 23 characters, eq is 4, and the pair becomes n_AA with the value
        // "-1".
        if (size_t q = key.find('?'); q != std::string::npos) {
            // The change has to be copied out before the key is resized on the next line, because
            // the resize cuts off the very characters that are read here.
            const std::string change = key.substr(q + 1);
            key.resize(q);
            // The split is at the first "=", so a value may itself hold further "=" signs. The
            // name must have one: the text before it is taken as the input's symbol and the text
            // after it as the value, with no check for its absence.
            const size_t eq = change.find('=');
            values.emplace_back(change.substr(0, eq), change.substr(eq + 1));
        }
        // A new app object is made for each name that is not in the cache yet, and it is gone at
        // the end of this statement. What is kept of it is the report alone.
        state = talvio::planner_test::ReportedApp().open(key, values).report();
    } else if (name.starts_with("search:")) {
        // Drops the seven characters of "search:". A name that is just "search:" passes an empty
        // text, which is the home page with nothing typed in the search box; several tests below
        // use it as their plain home page.
        state = talvio::planner_test::home_report(name.substr(7));
    } else if (!name.empty()) {
        // A name that is neither empty nor starts with one of the two prefixes is taken as a file
        // name here. If no such file can be opened the stream yields no text, and the empty string
        // goes on to parsed(), so a misspelt fixture name has to be looked for there and not in
        // the planner.
        std::ifstream in(std::string(TAL_TEST_DATA) + "/planner/" + name + ".json");
        std::stringstream text;
        text << in.rdbuf();
        state = parsed(text.str());
    }
    // The state is stored whatever came of it. For a frozen report that does not parse, the
    // failure is recorded in the first case that asks for the name, and later cases of the same
    // process get the stored empty object without a second message.
    made.emplace(name, state);
    return state;
}

// A report with some top-level members replaced or added.
Value report(std::string_view fixture, std::string_view changes = "{}") {
    // This is the case's own value to change. Changes are applied at the top level only and not
    // merged into what was there: a change of "search" throws away all the page's search results,
    // and a change of "rects" to {"answer": {}} leaves the report without a rectangle for the
    // inputs, which is how a case gets the message that the inputs are not on screen.
    Value state = base_report(std::string(fixture));
    Value patch = parsed(changes);
    for (auto& [key, value] : patch.members()) {
        // Keeps a member that was found from being appended a second time. An object with the same
        // key twice would leave it to the reader of the report which of the two counts.
        bool replaced = false;
        // The member is taken by reference because the assignment below has to land in the state
        // itself; a copy would be changed and then dropped, and the case would silently run on the
        // unpatched page.
        for (auto& member : state.members())
            if (member.first == key) {
                member.second = value;
                replaced = true;
            }
        // Members such as "enlarged", "about" or "reading" may be absent from a base page, and
        // adding them is what puts an enlarged figure, the About box or a question's banner on
        // screen for a case.
        if (!replaced) state.add(key, value);
    }
    return state;
}

// Makes an owned string of the program's help text, as the callers join it to other text or put it
// into an expected result. The cases therefore follow the help text when its wording changes and
// need no edit for it.
std::string help() { return std::string(talvio::intent::help_text()); }

using talvio::planner_test::outcome;

// One sentence, the page it is said on and the outcome as a single text. Actions are joined with "
// | ", a spoken reply follows after " say: ", and a refusal starts with "error: " and stands
// alone. A plan with a reply but no action therefore begins with a blank, as in " say: The dark
// theme.", and that blank must stay in the expected text.
struct PlanCase {
    const char* name;
    // The name of a base report as base_report() reads it: "page:...", "search:...", a frozen
    // file's name, or "" for an empty report.
    const char* fixture;
    // A JSON object of top-level members for report() to replace or add; "{}" leaves the base page
    // as it is.
    const char* changes;
    // An owned string, like the expected text, since an expected text may be put together by
    // negated() when the case is made and a plain pointer into that temporary would be left
    // dangling.
    std::string sentence;
    std::string expected;  // "{help}" stands for the help text
};

// Replaces the first "{help}" only, so an expected text can hold the mark once. The search does
// not run again over the text put in. An expected text without the mark comes back unchanged.
std::string expand(std::string text) {
    const size_t at = text.find("{help}");
    // 6 is the length of "{help}". The test for npos is needed because replace throws
    // std::out_of_range for a position beyond the end of the text.
    if (at != std::string::npos) text.replace(at, 6, help());
    return text;
}

// Carries nothing but the parameter; all the INSTANTIATE_TEST_SUITE_P tables below feed it. The
// plain TEST(Planning, ...) functions further down do not use this class. They can share the name
// because gtest puts the table's prefix before a parameterised suite, as in SentencePlan/Planning,
// so the two never fall into one suite with two fixtures.
class Planning : public ::testing::TestWithParam<PlanCase> {};

// The one body behind every table row. It plans the sentence against the patched report and
// compares the whole outcome text, so a changed word in a message, another order of the actions or
// an additional step all fail the row.
TEST_P(Planning, GivesThePlanOrMessage) {
    const PlanCase& c = GetParam();
    // The report is patched anew for each row, so rows do not depend on each other or on their
    // order. The sentence is printed on failure because several rows differ in little else.
    EXPECT_EQ(outcome(c.sentence, report(c.fixture, c.changes)), expand(c.expected)) << c.sentence;
}

// Writer-made reports of pages of this model.
constexpr const char* gc_page = "page:bio_gc_content";
// Its three counts have symbols that differ in case alone, which makes it the page for exact-case
// lookups. The expected numbers come from 298 n_AA, 489 n_Aa and 213 n_aa, 1000 in all: p is (2 *
// 298 + 489) / 2000 = 0.5425 and Ho is 489 / 1000 = 0.489. Changing the worked example of this
// capability changes the expected texts of many rows.
constexpr const char* hw_page = "page:bio_hardy_weinberg_test";
// A count below zero makes the page refuse its answer, which gives a report without result values
// but with a message. Rows use it to see that questions about a value are answered with that
// message and not with a number.
constexpr const char* hw_refused = "page:bio_hardy_weinberg_test?n_AA=-1";
// The worked example here has Vmax 1, Km 2 and X 0.5, and the rows on relative changes are
// computed from these. The time it shows, 6.38629, fits the integrated rate equation t = (S0 * X -
// Km * ln(1 - X)) / Vmax with S0 at 10; with S0 at 20 it gives 10 + 1.3863 = 11.3863, the number
// expected after a planned set.
constexpr const char* mm_time_page = "page:bio_michaelis_menten_time";
// Its N is a whole number, 10 in the worked example, so it serves the rows on rounding and on the
// range of integers: double N plans 20, and a factor of 1e20 either way is refused as beyond the
// whole numbers N takes.
constexpr const char* moran_page = "page:bio_moran_fixation";
// A search with many hits, needed because positions are checked against the number of results on
// the page: "choose the 21st" is planned only when the report lists at least 21. A model index
// with fewer hits for this word would turn that row into a refusal.
constexpr const char* many_results = "search:genetics";

// A hand-made result list whose length is what matters. All three entries open the same
// capability, since the rows test the position alone: the last one is 3, while 4 and 0 are refused
// with the count of three.
constexpr const char* three_results =
    R"({"search": {"text": "x", "results": [{"name": "A", "open": "computational_biology/bio_gc_content"},
        {"name": "B", "open": "computational_biology/bio_gc_content"},
        {"name": "C", "open": "computational_biology/bio_gc_content"}]}})";
// A question's banner with two other readings to switch to. Positions count within other_readings,
// so "the second reading" plans reading 2 and the third is refused; the bare word "the reading"
// names neither, and the message lists both names.
constexpr const char* two_readings = R"({"reading": {"other_readings": [{"name": "x"}, {"name": "y"}]}})";
// The other place where readings are offered: the closest matches for a question that was not
// read. A choice among them is planned as a reading action, as from the banner above, and not as
// the choose action of a search result.
constexpr const char* closest_ab = R"({"not_read": {"closest": [{"name": "a"}, {"name": "b"}]}})";

// How a sentence is cut and when all of it fails. Clauses end at commas, semicolons and words such
// as "and" or "then", and their actions keep the sentence's order. Planning is all or nothing: "go
// home and frobnicate" does not go home, and the message quotes the entire sentence. A word for
// something the app does not do, such as "print", is refused by name wherever it stands. A
// question that is not answered from the page is handed on whole as "ask", but one as short as "gc
// content?" is not.
INSTANTIATE_TEST_SUITE_P(
    SentencePlan, Planning,
    ::testing::Values(
        PlanCase{"empty", "home", "{}", "", "error: Say what to do. {help}"},
        PlanCase{"blanks", "home", "{}", " \t\u3000", "error: Say what to do. {help}"},
        PlanCase{"only_politeness", "home", "{}", "please", "error: Not understood: \"please\". {help}"},
        PlanCase{"help", "home", "{}", "help", " say: {help}"},
        PlanCase{"help_and_home", "home", "{}", "help and go home", "home say: {help}"},
        PlanCase{"three_clauses", "gc_content", "{}", "compute, then take a screenshot; after that go home",
                 "compute | screenshot screenshot.png | home"},
        PlanCase{"after_all_keeps_after", "home", "{}", "after all, go home",
                 "error: Not understood: \"after all, go home\". {help}"},
        PlanCase{"unread_clause_drops_earlier_actions", "home", "{}", "go home and frobnicate",
                 "error: Not understood: \"go home and frobnicate\". {help}"},
        PlanCase{"refused_anywhere", "home", "{}", "go home and print the answer",
                 "error: \"print\" is not something this app does: it computes and shows, offline, and changes "
                 "nothing on the computer. {help}"},
        PlanCase{"refused_first", "home", "{}", "uninstall the app",
                 "error: \"uninstall\" is not something this app does: it computes and shows, offline, and changes "
                 "nothing on the computer. {help}"},
        PlanCase{"help_and_version", "home", "{}", "what can you do and what version is this",
                 " say: {help} This is TALVIO 1.5.0."},
        PlanCase{"theme_question", "home", "{}", "what is the the theme", " say: The dark theme."},
        PlanCase{"unread_question_is_asked", "home", "{}", "what is the gc content of ATGC",
                 "ask what is the gc content of ATGC"},
        PlanCase{"short_question_not_understood", "home", "{}", "gc content?",
                 "error: Not understood: \"gc content?\". {help}"}));

// The frozen "home" report shows the model's page and not the home view, which is why "back" plans
// home there and a reply only once "view" is patched to "home". Regions of a screenshot are looked
// up in "rects" of the report, so a missing one is refused; after a planned "home" the report no
// longer tells what will be on screen, and the same request is planned unchecked. "black and
// white" is cut at "and" into two theme requests, whereas "black on white" is one clause that
// nothing reads.
INSTANTIATE_TEST_SUITE_P(
    InterfacePhrases, Planning,
    ::testing::Values(
        PlanCase{"take_me_home", "home", "{}", "take me home", "home"},
        PlanCase{"start_alone_is_not_home", "home", "{}", "start", "error: Not understood: \"start\". {help}"},
        PlanCase{"go_to_the_start", "home", "{}", "go to the start", "home"},
        PlanCase{"home_page_please", "home", "{}", "home page please", "home"},
        PlanCase{"hide_sidebar", "home", "{}", "hide the sidebar", "nav hide"},
        PlanCase{"toggle_menu", "home", "{}", "toggle the menu", "nav toggle"},
        PlanCase{"dark_mode", "home", "{}", "dark mode", "theme dark"},
        PlanCase{"turn_off_dark_mode", "home", "{}", "turn off dark mode", "theme light"},
        PlanCase{"dark_alone", "home", "{}", "dark", "theme dark"},
        PlanCase{"make_the_figure_dark", "home", "{}", "make the figure dark", "theme dark"},
        PlanCase{"black_on_white", "home", "{}", "black on white", "error: Not understood: \"black on white\". {help}"},
        PlanCase{"black_and_white", "home", "{}", "black and white", "theme dark | theme light"},
        PlanCase{"change_the_theme", "home", "{}", "change the theme", "theme toggle"},
        PlanCase{"quit_window", "home", "{}", "close the window", "quit"},
        PlanCase{"about", "home", "{}", "show the about box", "about"},
        PlanCase{"version", "home", "{}", "what version is this", " say: This is TALVIO 1.5.0."},
        PlanCase{"screenshot", "home", "{}", "take a screenshot", "screenshot screenshot.png"},
        PlanCase{"screenshot_answer_as_file", gc_page, "{}", "screenshot of the answer as result.png",
                 "screenshot result.png answer"},
        PlanCase{"screenshot_figure", gc_page, R"({"rects": {"figure:2": {}}})", "screenshot of figure 2",
                 "screenshot screenshot-figure-2.png figure:2"},
        PlanCase{"screenshot_enlarged_figure", gc_page,
                 R"({"enlarged": {"index": 2}, "rects": {"enlarged_figure": {}}})", "screenshot of figure 2",
                 "screenshot screenshot-enlarged-figure.png enlarged_figure"},
        PlanCase{"screenshot_whole_window", gc_page, "{}", "screenshot of the whole window",
                 "screenshot screenshot.png"},
        PlanCase{"screenshot_search_box", gc_page, "{}", "snapshot search",
                 "screenshot screenshot-search-box.png search_box"},
        PlanCase{"screenshot_sky", "home", "{}", "screenshot of the sky",
                 "error: no part of the window is called \"the sky\"; a picture can show the window, the answer, "
                 "the inputs, the figures, one figure or the explanation"},
        PlanCase{"screenshot_region_off_screen", gc_page, R"({"rects": {"answer": {}}})",
                 "take a screenshot of the inputs", "error: the inputs is not on screen now"},
        PlanCase{"screenshot_after_home_unchecked", gc_page, R"({"rects": {"answer": {}}})",
                 "go home and take a screenshot of the inputs", "home | screenshot screenshot-inputs.png inputs"},
        PlanCase{"screenshot_figure_on_home", "home", "{}", "screenshot of figure 2",
                 "error: there are 0 figures, not 2"},
        PlanCase{"copy_on_home", "home", "{}", "copy the answer",
                 "error: there is no answer to copy (open a capability first)"},
        PlanCase{"copy_on_page", gc_page, "{}", "copy the answer", "copy answer"},
        PlanCase{"back_on_capability", gc_page, "{}", "back", "open computational_biology"},
        PlanCase{"back_on_model_page", "home", "{}", "back", "home"},
        PlanCase{"back_on_home_view", "home", R"({"view": "home"})", "go back", " say: This is the home page already."},
        PlanCase{"close_with_nothing_open", gc_page, "{}", "close",
                 "error: nothing to close: no figure is enlarged and the About box is not open"},
        PlanCase{"close_enlarged", gc_page, R"({"enlarged": {"index": 1}})", "close", "close"},
        PlanCase{"close_banner_missing", gc_page, "{}", "close the banner", "error: no question's banner is on screen"},
        PlanCase{"close_banner", gc_page, R"({"reading": {}})", "close the banner", "close reading"},
        PlanCase{"never_mind_with_about", gc_page, R"({"about": {}})", "never mind", "close"}));

// Replies come from the report, with no action planned. A phrase that fits two results is answered
// by a question naming both: "heterozygosity" fits Ho and He. When the answer is refused the
// report has no result values, yet gc_count can still be named by its meaning, "number of G and C
// bases". The report's message is then put into the reply as it stands, so "the sequence is empty"
// ends without a full stop. On a page without an answer, "what is the answer" goes to ask.
INSTANTIATE_TEST_SUITE_P(
    StateQuestions, Planning,
    ::testing::Values(
        PlanCase{"where_am_i", "home", "{}", "where am i?", " say: On screen: Computational Biology."},
        PlanCase{"where_am_i_no_path", "home", R"({"path": []})", "where am i", " say: On screen: the home page."},
        PlanCase{"what_is_open", hw_page, "{}", "what is open",
                 " say: On screen: Computational Biology / Hardy-Weinberg chi-square test."},
        PlanCase{"light_theme", hw_page, R"({"window": {"theme": "light"}})", "what mode", " say: The light theme."},
        PlanCase{"answer_on_home_is_asked", "home", "{}", "what is the answer", "ask what is the answer"},
        PlanCase{"refused_answer", hw_refused, "{}", "what is it",
                 " say: There is no number: n_AA: must be at least 0, got -1."},
        PlanCase{"first_value", hw_page, "{}", "what is it", " say: Frequency of allele A p is 0.5425."},
        PlanCase{"named_value", hw_page, "{}", "what is the chi-square statistic?",
                 " say: Chi-square statistic chi2 is 0.22149."},
        PlanCase{"value_by_symbol", hw_page, "{}", "what is Ho", " say: Observed heterozygosity Ho is 0.489."},
        PlanCase{"several_values", hw_page, "{}", "what is the heterozygosity",
                 " say: Which one: observed heterozygosity (Ho), expected heterozygosity 2pq (He)?"},
        PlanCase{"refused_named_value", hw_refused, "{}", "what is the observed heterozygosity",
                 " say: There is no observed heterozygosity for these inputs: n_AA: must be at least 0, got -1."},
        PlanCase{"refused_output_of_the_description", "gc_content",
                 R"({"answer": {"state": "refused", "message": "the sequence is empty"}})", "what is gc_count",
                 " say: There is no number of G and C bases for these inputs: the sequence is empty"},
        PlanCase{"refused_output_by_symbol", "gc_content",
                 R"({"answer": {"state": "refused", "message": "the sequence is empty"}})", "what is gc_fraction",
                 " say: There is no fraction of G + C for these inputs: the sequence is empty"},
        PlanCase{"input_value", hw_page, "{}", "how much is n_Aa",
                 " say: n_Aa (number of Aa individuals) is set to 489."},
        PlanCase{"input_without_unit", gc_page, "{}", "what is seq",
                 " say: seq (DNA or RNA sequence) is set to ATGCGCGA."}));

// The words searched for keep their written case while fillers such as "something about" and a
// final "?" are dropped. A position is checked against the results in the report, with "last"
// turned into a number, here 3. After a search planned in the same sentence those results are not
// known yet, so "choose the first" is planned without a check. A second "choose" after it is not,
// because the first one leaves the result list, and the whole sentence is then not understood.
INSTANTIATE_TEST_SUITE_P(
    SearchAndChoose, Planning,
    ::testing::Values(
        PlanCase{"search_something", "home", "{}", "search for something about gc content", "search gc content"},
        PlanCase{"search_alone", "home", "{}", "search", "search"},
        PlanCase{"find_me", "home", "{}", "find me some stuff about GC content", "search GC content"},
        PlanCase{"written_forms_kept", "home", "{}", "Search For The GC Content ?", "search GC Content"},
        PlanCase{"choose_second", "home", three_results, "choose the second one", "choose 2"},
        PlanCase{"open_second_result", "home", three_results, "open the second result", "choose 2"},
        PlanCase{"choose_last", "home", three_results, "choose the last one", "choose 3"},
        PlanCase{"pick_out_of_range", "home", three_results, "pick number 4",
                 "error: there are 3 search results, not 4"},
        PlanCase{"pick_zero", "home", three_results, "pick number 0", "error: there are 3 search results, not 0"},
        PlanCase{"no_results", "home", "{}", "show the results", "error: there are no search results (search first)"},
        PlanCase{"next_reading", gc_page, two_readings, "the next reading", "reading 1"},
        PlanCase{"second_reading", gc_page, two_readings, "the second reading", "reading 2"},
        PlanCase{"third_reading", gc_page, two_readings, "the third reading",
                 "error: there are 2 other readings, not 3"},
        PlanCase{"which_reading", gc_page, two_readings, "the reading", "error: which reading: x; y"},
        PlanCase{"no_reading", gc_page, "{}", "another reading",
                 "error: no other reading is on screen (ask a question first)"},
        PlanCase{"closest_without_position", "home", closest_ab, "open the closest", "error: which reading: a; b"},
        PlanCase{"choose_from_closest", "home", closest_ab, "choose the first", "reading 1"},
        PlanCase{"choose_after_the_planned_choose_finds_no_results", "home", "{}",
                 "search for gc content, choose the first and choose the first",
                 "error: Not understood: \"search for gc content, choose the first and choose the first\". {help}"},
        PlanCase{"search_then_choose", "home", "{}", "search for gc content and choose the first",
                 "search gc content | choose 1"}));

// A form that offers find, with the Michaelis constant of the progress page: no capability of this
// model is a relation that can be solved for an input.
constexpr const char* solve_for_km = R"json({"inputs": {"find": {"symbol": ""}, "fields": [
    {"symbol": "Km", "meaning": "Michaelis constant (concentration)", "value": "2", "unit": "", "unit_default": ""}]}})json";

// Compute needs an open capability; on the frozen home report it is refused. The last row replaces
// "inputs" as a whole, so the page then has Km as its one field and a "find" object beside it, and
// "solve for Km" becomes a find action and not a set.
INSTANTIATE_TEST_SUITE_P(ComputeAndReset, Planning,
                         ::testing::Values(PlanCase{"compute", gc_page, "{}", "compute", "compute"},
                                           PlanCase{"go_computes", gc_page, "{}", "go", "compute"},
                                           PlanCase{"compute_on_home", "home", "{}", "compute",
                                                    "error: no capability is open (open one first)"},
                                           PlanCase{"reset_to_default", gc_page, "{}", "reset to default", "reset"},
                                           PlanCase{"calculate_the_answer", gc_page, "{}", "calculate the answer",
                                                    "compute"},
                                           PlanCase{"solve_for", "page:bio_michaelis_menten_progress", solve_for_km,
                                                    "solve for Km", "find Km"}));

// The explanation row holds the capability's own text, so rewording that text means editing the
// row; its numbers are the 5 G and C among the 8 bases of ATGCGCGA, 5 / 8 = 0.625. A scroll moves
// 300, negative for up, in the inputs on a capability's page and in the model's list elsewhere,
// and "to the top" replaces the distance. Waits are planned in milliseconds and a bare number
// counts as seconds, so "wait 5" is 5000, while 700 s exceeds the limit of 600.
INSTANTIATE_TEST_SUITE_P(
    TabsScrollSizeWait, Planning,
    ::testing::Values(
        PlanCase{"show_the_graphs", gc_page, "{}", "show the graphs", "tab figures"},
        PlanCase{"why_on_home", "home", "{}", "why", "error: no capability is open (open one first)"},
        PlanCase{
            "explain_it", gc_page, "{}", "explain it",
            "tab explanation say: This calculation determines the proportion of guanine and cytosine bases within "
            "the provided nucleic acid sequence. Counting the occurrences of these specific bases, which totals 5, "
            "and dividing by the total length of the sequence gives a GC fraction of 0.625. This metric serves as "
            "an indicator of the thermal stability and structural properties of the DNA or RNA molecule."},
        PlanCase{"page_down", gc_page, "{}", "page down", "scroll inputs 300"},
        PlanCase{"scroll_sidebar_bottom", gc_page, "{}", "scroll the sidebar to the bottom",
                 "scroll navigation bottom"},
        PlanCase{"scroll_up", gc_page, "{}", "scroll up", "scroll inputs -300"},
        PlanCase{"scroll_up_to_top", gc_page, "{}", "scroll up to the top", "scroll inputs top"},
        PlanCase{"scroll_model_page", "home", "{}", "scroll down", "scroll model 300"},
        PlanCase{"resize_by", "home", "{}", "resize the window to 1600 by 1000", "resize 1600x1000"},
        PlanCase{"resize_x", "home", "{}", "resize to 1600x1000", "resize 1600x1000"},
        PlanCase{"resize_too_small", "home", "{}", "resize the window to 300 by 200",
                 "error: 300x200: the window is between 640x480 and 7680x4320"},
        PlanCase{"wait_idle", "home", "{}", "wait", "wait idle"},
        PlanCase{"wait_until_done", "home", "{}", "wait until it is done", "wait idle"},
        PlanCase{"wait_seconds", "home", "{}", "wait 2 seconds", "wait 2000"},
        PlanCase{"pause_fraction", "home", "{}", "pause for 1.5 s", "wait 1500"},
        PlanCase{"wait_bare_number", "home", "{}", "wait 5", "wait 5000"},
        PlanCase{"wait_too_long", "home", "{}", "wait 700 s", "error: a wait is at most 10 minutes"}));

// "Show" enlarges a figure when all are displayed together, but in the "one at a time" display it
// switches to it, giving "figure 2" where "enlarge" still gives "enlarge 2". Titles that fit
// equally well are never decided by order: the message lists them with their numbers. "Make it
// bigger" is a change of a value as long as the page has inputs; with "inputs" patched to null it
// enlarges the current figure, here 2. "Zoom in" on a page with nothing singled out takes figure
// 1.
INSTANTIATE_TEST_SUITE_P(
    Figures, Planning,
    ::testing::Values(
        PlanCase{"figure_by_title", gc_page, "{}", "show the gc content graph", "enlarge 2"},
        PlanCase{
            "level_titles", gc_page,
            R"({"figures": {"items": [{"title": "GC content DNA"}, {"title": "GC content RNA"}]}})",
            "show the gc content graph",
            "error: more than one figure fits: 1 \"GC content DNA\"; 2 \"GC content RNA\" (say \"enlarge figure 1\" "
            "or \"enlarge figure 2\")"},
        // The two chi-square figures differ only in the case of "aa" and "Aa": their titles are level.
        PlanCase{"chi_square_titles_level", hw_page, "{}", "show the chi-square plot",
                 "error: more than one figure fits: 3 \"Chi-square statistic as number of aa individuals varies\"; 4 "
                 "\"Chi-square statistic as number of Aa individuals varies\" (say \"enlarge figure 3\" or \"enlarge "
                 "figure 4\")"},
        PlanCase{"zoom_in", gc_page, "{}", "zoom in", "enlarge 1"},
        PlanCase{"make_it_bigger_is_a_change_where_inputs_are", gc_page, "{}", "make it bigger",
                 "error: which input? The inputs are seq"},
        PlanCase{"make_it_bigger_without_inputs", gc_page,
                 R"({"inputs": null, "figures": {"items": [{"title": "a"}, {"title": "b"}], "current": 2}})",
                 "make it bigger", "enlarge 2"},
        PlanCase{"show_second_one_at_a_time", gc_page,
                 R"({"figures": {"items": [{"title": "a"}, {"title": "b"}], "shown": "one at a time", "current": 1}})",
                 "show the second plot", "figure 2"},
        PlanCase{"enlarge_second_one_at_a_time", gc_page,
                 R"({"figures": {"items": [{"title": "a"}, {"title": "b"}], "shown": "one at a time", "current": 1}})",
                 "enlarge the second plot", "enlarge 2"},
        PlanCase{"figure_out_of_range", gc_page, "{}", "show figure 7", "error: there are 4 figures, not 7"},
        PlanCase{"graph_on_home", "home", "{}", "show the graph",
                 "error: there is no figure on screen (open a capability first)"},
        PlanCase{"enlarge_on_home", "home", "{}", "enlarge figure 2", "error: there are 0 figures, not 2"},
        PlanCase{"next", gc_page, "{}", "next", "next figure"},
        PlanCase{"next_without_figures", "home", "{}", "next", "error: there is no figure on screen"},
        PlanCase{"previous_figure", gc_page, "{}", "previous figure", "previous figure"},
        PlanCase{"no_figures_in_answer", gc_page, R"({"figures": {"items": []}})", "enlarge the graph",
                 "error: there is no figure on screen now (the answer has none)"}));

// Put over the frozen gc_content report, this swaps in another capability and its three
// whole-number inputs while the rest of the page stays. The rows start from R = 12: a lot bigger
// is ten times, 120, and 50% more is 18. After "set R to 10" in the same sentence, "it" means R
// and doubling starts from the planned 10, giving 20. Without that set, "it" could be any of the
// three inputs and is refused with their names.
constexpr const char* petersen_page = R"({"capability": {"open": "computational_biology/bio_petersen_estimate"},
    "inputs": {"fields": [
      {"symbol": "M", "meaning": "number marked and released", "value": "100", "unit": "", "unit_default": "", "type": "integer"},
      {"symbol": "C", "meaning": "number caught in the second sample", "value": "80", "unit": "", "unit_default": "", "type": "integer"},
      {"symbol": "R", "meaning": "number of marked animals recaptured", "value": "12", "unit": "", "unit_default": "", "type": "integer"}]}})";
// The same way of patching, with a list input and a choice input. The values in a report are
// texts, numbers included, so 2 and 10 here are choices compared as written and not quantities.
// The meaning of base mentions nats and bits, but these are no choices: "use nats" is refused with
// the list e, 2, 10.
constexpr const char* shannon_page = R"({"capability": {"open": "computational_biology/bio_shannon_diversity"},
    "inputs": {"fields": [
      {"symbol": "counts", "meaning": "number of individuals of each species", "value": "[10, 10, 10, 10]", "unit": "", "unit_default": "", "type": "vector"},
      {"symbol": "base", "meaning": "logarithm base: e (nats), 2 (bits) or 10", "value": "e", "unit": "", "unit_default": "", "type": "choice", "choices": ["e", "2", "10"]}]}})";

// The sentences the program is shown with, planned on the pages they are shown on.
INSTANTIATE_TEST_SUITE_P(
    ShownSentences, Planning,
    ::testing::Values(
        PlanCase{"open_and_set", "home", "{}", "open GC content and set seq to ATGC",
                 "open computational_biology/bio_gc_content | set seq ATGC"},
        PlanCase{"question_with_quantities", "home", "{}", "A 3 kg object moves at 4 m/s. What is its kinetic energy?",
                 "ask A 3 kg object moves at 4 m/s. What is its kinetic energy?"},
        PlanCase{"unknown_input", "gc_content", "{}", "set R9 to 5",
                 "error: the open capability has no input \"R9\": its inputs are seq"},
        PlanCase{"double_text", "gc_content", "{}", "double seq",
                 "error: seq is \"ATGCGCGA\" now: only a number can be made larger or smaller"},
        PlanCase{"choice_by_value", "gc_content", shannon_page, "set base to 2", "set base 2"},
        PlanCase{"choice_by_unlisted_value", "gc_content", shannon_page, "set base to 3",
                 "error: base: one of e, 2, 10; got '3'"},
        PlanCase{"choice_for_form", "gc_content", shannon_page, "use 2 for base", "set base 2"},
        PlanCase{"a_bit_smaller", "gc_content", petersen_page, "make R a lot bigger", "set R 120"},
        PlanCase{"by_percent", "gc_content", petersen_page, "increase R by 50%", "set R 18"},
        PlanCase{"set_then_double_it", "gc_content", petersen_page, "set R to 10 and double it",
                 "set R 10 | set R 20"},
        PlanCase{"divide_by_zero", "gc_content", petersen_page, "divide R by zero",
                 "error: dividing by zero is not a value"},
        PlanCase{"unit_for_pure_number", "gc_content", petersen_page, "set R to 5 V",
                 "error: R: 'V' is a unit, but R is a pure number: write it without a unit"},
        PlanCase{"change_reads_the_planned_value", moran_page, "{}", "set N to 5 and double N", "set N 5 | set N 10"},
        PlanCase{"double_it_without_a_set", "gc_content", petersen_page, "double it",
                 "error: which input? The inputs are M, C, R"}));

// Symbols named with their exact case, ordinals written with digits, questions that name their
// subject by symbol or by the head of an output's name, and a change beyond an integer's range.
INSTANTIATE_TEST_SUITE_P(
    OwnPages, Planning,
    ::testing::Values(
        PlanCase{"exact_case_n_Aa", hw_page, "{}", "set n_Aa to 7", "set n_Aa 7"},
        PlanCase{"exact_case_n_aa", hw_page, "{}", "set n_aa to 200", "set n_aa 200"},
        PlanCase{"exact_case_n_AA", hw_page, "{}", "set n_AA to 3", "set n_AA 3"},
        PlanCase{"case_slip_fits_several", hw_page, "{}", "set N_AA to 3",
                 "error: N_AA fits n_AA, n_Aa and n_aa: write the symbol as shown"},
        PlanCase{"no_exact_case_one_fits", mm_time_page, "{}", "set VMAX to 2", "set Vmax 2"},
        PlanCase{"exact_case_change", hw_page, "{}", "double n_aa", "set n_aa 426"},
        PlanCase{"exact_case_w_Aa", "page:bio_heterozygote_advantage", "{}", "set w_Aa to 0.9", "set w_Aa 0.9"},
        PlanCase{"exact_case_n_aB", "page:bio_linkage_disequilibrium", "{}", "set n_aB to 3", "set n_aB 3"},
        PlanCase{"open_3rd_result", many_results, "{}", "open the 3rd result", "choose 3"},
        PlanCase{"choose_1st", many_results, "{}", "choose the 1st", "choose 1"},
        PlanCase{"choose_2nd", many_results, "{}", "pick the 2nd one", "choose 2"},
        PlanCase{"choose_21st", many_results, "{}", "choose the 21st", "choose 21"},
        PlanCase{"choose_10th", many_results, "{}", "choose the 10th", "choose 10"},
        PlanCase{"input_symbol_before_meaning", mm_time_page, "{}", "how much is Vmax",
                 " say: Vmax (maximum rate (concentration per time)) is set to 1."},
        PlanCase{"output_by_the_head_of_its_name", mm_time_page, "{}", "what is the time",
                 " say: Time (time unit of Vmax) t is 6.38629."},
        PlanCase{"question_after_a_set", mm_time_page, "{}", "set S0 to 20 and what is the time",
                 "set S0 20 say: Time (time unit of Vmax) t is 11.3863."},
        PlanCase{"integer_beyond_range", moran_page, "{}", "multiply N by 1e20",
                 "error: the new value of N is beyond the whole numbers it takes"},
        PlanCase{"integer_beyond_range_below", moran_page, "{}", "multiply N by -1e20",
                 "error: the new value of N is beyond the whole numbers it takes"},
        PlanCase{"integer_in_range", "page:bio_hardy_weinberg_test", "{}", "multiply n_AA by 1e16",
                 "set n_AA 2980000000000000000"}));

// The writer's own report of the capability that the hand-made Shannon report above imitates. Its
// rows give the same plans and messages for "set base to 2" and "set base to 3", so the two must
// be changed together when the choices of base change.
constexpr const char* shannon_own_page = "page:bio_shannon_diversity";

// A number that is one of a choice input's choices as written, on the page that lists it.
INSTANTIATE_TEST_SUITE_P(ListedNumbers, Planning,
                         ::testing::Values(PlanCase{"base_2", shannon_own_page, "{}", "set base to 2", "set base 2"},
                                           PlanCase{"base_10", shannon_own_page, "{}", "set base to 10", "set base 10"},
                                           PlanCase{"base_3", shannon_own_page, "{}", "set base to 3",
                                                    "error: base: one of e, 2, 10; got '3'"},
                                           PlanCase{"base_ten", shannon_own_page, "{}", "set base to ten",
                                                    "error: base: one of e, 2, 10; got 'ten'"}));

std::string negated(std::string_view clause) {
    // The view is turned into a string first, since a string literal and a string_view cannot be
    // joined with "+".
    return "error: \"" + std::string(clause) +
           "\" asks for something not to be done, and the planner only does what it is asked: say what to do.";
}

// A request that is negated is never carried out: refused when its request is one the planner
// reads, and left unread, as before, when it is not. The theme's own "off" still asks for light.
INSTANTIATE_TEST_SUITE_P(
    Negations, Planning,
    ::testing::Values(
        PlanCase{"dont_show_navigation", "home", "{}", "don't show the navigation",
                 negated("don't show the navigation")},
        PlanCase{"do_not_switch_to_dark", "home", "{}", "do not switch to dark mode",
                 negated("do not switch to dark mode")},
        PlanCase{"never_hide_navigation", "home", "{}", "never hide the navigation",
                 negated("never hide the navigation")},
        PlanCase{"curly_apostrophe", "home", "{}", "Don\u2019t hide the sidebar", negated("Don't hide the sidebar")},
        PlanCase{"without_apostrophe", "home", "{}", "dont go home", negated("dont go home")},
        PlanCase{"after_politeness", "home", "{}", "please don't go home", negated("don't go home")},
        PlanCase{"after_a_subject", "home", "{}", "I don't want dark mode", negated("I don't want dark mode")},
        PlanCase{"lets_not", "home", "{}", "let's not hide the sidebar", negated("not hide the sidebar")},
        PlanCase{"negated_set", shannon_own_page, "{}", "do not set base to 2", negated("do not set base to 2")},
        PlanCase{"negated_later_clause_drops_all", "home", "{}", "go home and don't switch to dark mode",
                 negated("don't switch to dark mode")},
        PlanCase{"never_after_but", "home", "{}", "switch to dark mode but never show the navigation",
                 negated("switch to dark mode but never show the navigation")},
        PlanCase{"not_after_but", "home", "{}", "go home but not dark mode", negated("go home but not dark mode")},
        PlanCase{"not_now_after_but", "home", "{}", "switch to dark mode but not now",
                 negated("switch to dark mode but not now")},
        PlanCase{"negation_after_but_in_a_search", "home", "{}", "search for genes but not introns",
                 "search genes but not introns"},
        PlanCase{"negated_unknown_request", "home", "{}", "don't frobnicate",
                 "error: Not understood: \"don't frobnicate\". {help}"},
        PlanCase{"negation_alone", "home", "{}", "never", "error: Not understood: \"never\". {help}"},
        PlanCase{"never_mind_closes", gc_page, R"({"about": {}})", "never mind", "close"},
        PlanCase{"theme_off_asks_for_light", "home", "{}", "turn dark mode off", "theme light"},
        PlanCase{"negation_inside_a_search", "home", "{}", "search for sequences that do not code",
                 "search sequences that do not code"}));

// Its choice input form has a choice written with an underscore, bias_corrected. Typed with an
// underscore, a dash or a blank, the choice is recognised, and in all three rows the plan carries
// the listed spelling.
constexpr const char* chao1_page = "page:bio_chao1";
// Its choice input strands, now "single", has the choice "double", which is also a word for a
// factor. The order of the words decides: "set strands to double" and "strands = double" pick the
// choice, while "double strands" asks for twice a text and is refused.
constexpr const char* mass_page = "page:bio_nucleic_acid_mass";
// One choice of rooted contains the other: "unrooted" ends in "rooted". Matching letters anywhere
// in the clause would find both, so the rows on this page hold the rule that a choice matches as
// whole words. The input's symbol is also one of its choices, as in "set rooted to rooted".
constexpr const char* trees_page = "page:bio_tree_count";
// Serves a negated value: "not infinite" must refuse the clause and must not set the estimator to
// a choice found after the "not".
constexpr const char* simpson_page = "page:bio_simpson_diversity";
// The enzyme NotI starts with the letters of "not". The row sets it as an ordinary choice, so a
// negation has to be matched as a word of its own and not as a run of letters.
constexpr const char* sites_page = "page:bio_restriction_sites";

// Wherever the negation stands in its clause, after whatever fillers and joiners, nothing it
// negates is planned: the clause is refused, and so is the whole sentence.
INSTANTIATE_TEST_SUITE_P(
    NegationsAnywhere, Planning,
    ::testing::Values(
        PlanCase{"no", "home", "{}", "no dark mode", negated("no dark mode")},
        PlanCase{"no_then_please", "home", "{}", "no dark mode please", negated("no dark mode")},
        PlanCase{"no_light", "home", "{}", "no light mode please", negated("no light mode")},
        PlanCase{"without", "home", "{}", "without dark mode", negated("without dark mode")},
        PlanCase{"avoid", "home", "{}", "avoid dark mode", negated("avoid dark mode")},
        PlanCase{"rather_not", "home", "{}", "I'd rather not switch to dark mode",
                 negated("I'd rather not switch to dark mode")},
        PlanCase{"would_rather_not", "home", "{}", "I would rather not switch to dark mode",
                 negated("I would rather not switch to dark mode")},
        PlanCase{"no_need_to", "home", "{}", "no need to switch to dark mode",
                 negated("no need to switch to dark mode")},
        PlanCase{"no_longer", "home", "{}", "no longer show the navigation", negated("no longer show the navigation")},
        PlanCase{"shouldnt", "home", "{}", "you shouldn't show the navigation",
                 negated("you shouldn't show the navigation")},
        PlanCase{"should_not", "home", "{}", "you should not show the navigation", negated("not show the navigation")},
        PlanCase{"no_screenshot", "home", "{}", "no screenshot please", negated("no screenshot")},
        PlanCase{"kindly_never", "home", "{}", "kindly never take a screenshot", negated("never take a screenshot")},
        PlanCase{"modifier_apostrophe", "home", "{}", "don\u02BCt go home", negated("don\u02BCt go home")},
        PlanCase{"acute_accent_as_apostrophe", "home", "{}", "don\u00B4t go home", negated("don\u00B4t go home")},
        PlanCase{"please_never_after_but", "home", "{}", "switch to dark mode but please never show the navigation",
                 negated("switch to dark mode but please never show the navigation")},
        PlanCase{"never_after_though", "home", "{}", "switch to dark mode, though never show the navigation",
                 negated("though never show the navigation")},
        PlanCase{"never_after_yet", "home", "{}", "switch to dark mode yet never show the navigation",
                 negated("switch to dark mode yet never show the navigation")},
        PlanCase{"dont_want_after_but", "home", "{}", "switch to dark mode but I don't want the navigation",
                 negated("switch to dark mode but I don't want the navigation")},
        PlanCase{"negated_choice", trees_page, "{}", "set rooted to not rooted", negated("set rooted to not rooted")},
        PlanCase{"negated_choice_of_two_words", simpson_page, "{}", "set estimator to not infinite",
                 negated("set estimator to not infinite")},
        PlanCase{"negated_change", moran_page, "{}", "double N but not now",
                 "error: Not understood: \"double N but not now\". {help}"},
        PlanCase{"negated_clause_of_its_own", moran_page, "{}", "double N, but not now",
                 "error: Not understood: \"double N, but not now\". {help}"},
        PlanCase{"negated_open", "home", "{}", "open GC content but not the figures",
                 negated("open GC content but not the figures")},
        PlanCase{"idiom_plans_nothing", gc_page, "{}", "never forget to compute",
                 "error: Not understood: \"never forget to compute\". {help}"}));

// Words that only hold the letters of a negation negate nothing.
INSTANTIATE_TEST_SUITE_P(
    NoNegation, Planning,
    ::testing::Values(PlanCase{"enzyme_NotI", sites_page, "{}", "set enzyme to NotI", "set enzyme NotI"},
                      PlanCase{"nobody", "home", "{}", "search for Nobody", "search Nobody"},
                      PlanCase{"non_coding", "home", "{}", "search for non-coding genes", "search non-coding genes"},
                      PlanCase{"notes", "home", "{}", "search for notes on genes", "search notes on genes"},
                      PlanCase{"no_before_a_number", many_results, "{}", "choose no 2", "choose 2"},
                      PlanCase{"dark_mode_off", "home", "{}", "dark mode off", "theme light"}));

// A choice is one or more whole words of the clause, with blanks, "-" and "_" left out on both
// sides; a listed choice is set however it is worded, and only a listed choice.
INSTANTIATE_TEST_SUITE_P(
    ChoicesAsWholeWords, Planning,
    ::testing::Values(
        PlanCase{"no_choice_inside_sure", shannon_own_page, "{}", "make sure you compute",
                 "error: Not understood: \"make sure you compute\". {help}"},
        PlanCase{"no_choice_inside_sure_before_open", shannon_own_page, "{}", "make sure to open GC content",
                 "error: Not understood: \"make sure to open GC content\". {help}"},
        PlanCase{"underscore", chao1_page, "{}", "set form to bias_corrected", "set form bias_corrected"},
        PlanCase{"dash", chao1_page, "{}", "set form to bias-corrected", "set form bias_corrected"},
        PlanCase{"blank", chao1_page, "{}", "set form to bias corrected", "set form bias_corrected"},
        PlanCase{"choice_that_is_a_factor_word", mass_page, "{}", "set strands to double", "set strands double"},
        PlanCase{"choice_after_equals", mass_page, "{}", "strands = double", "set strands double"},
        PlanCase{"factor_of_a_choice_input", mass_page, "{}", "double strands",
                 "error: strands is \"single\" now: only a number can be made larger or smaller"},
        PlanCase{"longer_choice_holding_a_shorter", trees_page, "{}", "set rooted to unrooted", "set rooted unrooted"},
        PlanCase{"shorter_choice", trees_page, "{}", "set rooted to rooted", "set rooted rooted"},
        PlanCase{"for_form_unlisted_number", shannon_own_page, "{}", "use 3 for base",
                 "error: base: one of e, 2, 10; got '3'"},
        PlanCase{"for_form_unlisted_number_before_a_set", shannon_own_page, "{}", "set counts to 5 and use 3 for base",
                 "error: base: one of e, 2, 10; got '3'"},
        PlanCase{"for_form_listed_number", shannon_own_page, "{}", "use 10 for base", "set base 10"}));

// "," and ";" inside brackets belong to the value written there: lists, trees, matrices and
// pedigrees are set as written, and the clause ends after the closing bracket.
INSTANTIATE_TEST_SUITE_P(
    BracketedValues, Planning,
    ::testing::Values(PlanCase{"list", shannon_own_page, "{}", "set counts to [5, 10, 20]", "set counts [5, 10, 20]"},
                      PlanCase{"list_then_compute", shannon_own_page, "{}", "set counts to [5, 10, 20], then compute",
                               "set counts [5, 10, 20] | compute"},
                      PlanCase{"list_then_choice", shannon_own_page, "{}", "set counts to [5,10,20]; set base to 2",
                               "set counts [5,10,20] | set base 2"},
                      PlanCase{"tree", "page:bio_robinson_foulds", "{}", "set tree1 to ((A,B),(C,D),(E,F))",
                               "set tree1 ((A,B),(C,D),(E,F))"},
                      PlanCase{"matrix", "page:bio_upgma", "{}", "set D to [[0, 2], [2, 0]]", "set D [[0, 2], [2, 0]]"},
                      PlanCase{"pedigree", "page:bio_pedigree_inbreeding", "{}",
                               "set pedigree to [P-S, Q-S] and individual to S",
                               "set pedigree [P-S, Q-S] | set individual S"},
                      PlanCase{"brackets_after_a_number_value", mm_time_page, "{}", "set S0 to 20 (a guess)",
                               "error: S0: '(a guess)' after 20 is not read; write only the value of S0 (initial "
                               "substrate concentration)"}));

// A name that fits several inputs only when case is ignored is refused with the names that fit; the
// exact symbol still wins.
INSTANTIATE_TEST_SUITE_P(CaseSlips, Planning,
                         ::testing::Values(PlanCase{"N_aa", hw_page, "{}", "set N_aa to 5",
                                                    "error: N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                                           PlanCase{"N_Aa", hw_page, "{}", "set N_Aa to 7",
                                                    "error: N_Aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                                           PlanCase{"n_aA", hw_page, "{}", "set n_aA to 5",
                                                    "error: n_aA fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                                           PlanCase{"change", hw_page, "{}", "double N_aa",
                                                    "error: N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                                           PlanCase{"exact", hw_page, "{}", "set n_aa to 5", "set n_aa 5"}));

// The relative changes of a teacher's session, as typed: each plans the factor meant or is refused,
// and none plans zero or below.
INSTANTIATE_TEST_SUITE_P(
    FactorsAsTyped, Planning,
    ::testing::Values(PlanCase{"x_joined_smaller", mm_time_page, "{}", "make Km 10x smaller", "set Km 0.2"},
                      PlanCase{"x_joined_bigger", mm_time_page, "{}", "make Vmax 3x bigger", "set Vmax 3"},
                      PlanCase{"times_sign", mm_time_page, "{}", "make Km 4× smaller", "set Km 0.5"},
                      PlanCase{"fold_joined_up", mm_time_page, "{}", "raise Vmax tenfold", "set Vmax 10"},
                      PlanCase{"to_percentage", mm_time_page, "{}", "lower Vmax to 80%", "set Vmax 0.8"},
                      PlanCase{"filler_symbol", mm_time_page, "{}", "halve X", "set X 0.25"},
                      PlanCase{"after_a_set", mm_time_page, "{}", "set Km to 5 and make it 10x smaller",
                               "set Km 5 | set Km 0.5"}));

// Questions about a value and the set reader name inputs by the one symbol lookup of the control
// line's `set`: the exact case, else the one symbol that fits without case, one letter or more; a
// name that fits several is refused with them.
constexpr const char* ld_page = "page:bio_linkage_disequilibrium";
// Inputs with symbols of one letter, M, C and R, and no two that differ in case alone. A
// lower-case "m" or "c" therefore has one possible owner and is accepted: "double c" takes C from
// 80 to 160. "set M C to 5" names two inputs exactly, and the clause is not understood; no value
// is given to either.
constexpr const char* petersen_own_page = "page:bio_petersen_estimate";
INSTANTIATE_TEST_SUITE_P(
    OneSymbolLookup, Planning,
    ::testing::Values(PlanCase{"question_fits_four", ld_page, "{}", "what is N_aB?",
                               "error: N_aB fits n_AB, n_Ab, n_aB and n_ab: write the symbol as shown"},
                      PlanCase{"how_much_fits_four", ld_page, "{}", "how much is N_Ab",
                               "error: N_Ab fits n_AB, n_Ab, n_aB and n_ab: write the symbol as shown"},
                      PlanCase{"question_fits_three", hw_page, "{}", "what is N_aa",
                               "error: N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                      PlanCase{"question_exact_case", ld_page, "{}", "what is n_aB?",
                               " say: n_aB (number of aB haplotypes) is set to 10."},
                      PlanCase{"question_one_letter_other_case", petersen_own_page, "{}", "what is m",
                               " say: M (number marked and released) is set to 100."},
                      PlanCase{"set_one_letter_other_case", petersen_own_page, "{}", "set m to 100", "set M 100"},
                      PlanCase{"change_one_letter_other_case", petersen_own_page, "{}", "double c", "set C 160"},
                      PlanCase{"set_two_names", hw_page, "{}", "set N_aa n_AA to 5",
                               "error: N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                      PlanCase{"set_exact_then_slip", hw_page, "{}", "set n_AA N_aa to 5",
                               "error: N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
                      PlanCase{"set_two_inputs", petersen_own_page, "{}", "set M C to 5",
                               "error: Not understood: \"set M C to 5\". {help}"}));

// A capability opens by the name its page shows, whatever words the name holds, before any other
// reader sees them and without being cut into clauses.
INSTANTIATE_TEST_SUITE_P(
    OpenByName, Planning,
    ::testing::Values(
        PlanCase{"name_with_plot", "home", "{}", "open Hill coefficient from a Hill plot",
                 "open computational_biology/bio_hill_plot"},
        PlanCase{"name_with_open", "home", "{}", "open Longest open reading frame",
                 "open computational_biology/bio_longest_orf"},
        PlanCase{"name_with_and", "home", "{}", "open Restriction sites and fragments",
                 "open computational_biology/bio_restriction_sites"},
        PlanCase{"name_with_and_and_a_comma", "home", "{}", "show me Linkage disequilibrium D, D' and r^2",
                 "open computational_biology/bio_linkage_disequilibrium"},
        PlanCase{"name_then_a_set", "home", "{}", "open Linkage disequilibrium D, D' and r^2 and set n_AB to 5",
                 "open computational_biology/bio_linkage_disequilibrium | set n_AB 5"},
        PlanCase{"name_after_a_clause", "home", "{}", "go home, then open Berger-Parker and McIntosh indices",
                 "home | open computational_biology/bio_dominance_indices"},
        PlanCase{"name_close_to_another", "home", "{}", "open Map distance from a recombination fraction",
                 "open computational_biology/bio_map_distance"},
        PlanCase{"name_in_another_case", "home", "{}", "go to the tajima's d page",
                 "open computational_biology/bio_tajima_d"},
        PlanCase{"key", "home", "{}", "open bio_gc_content", "open computational_biology/bio_gc_content"},
        PlanCase{"part_of_a_name_with_an_apostrophe", "home", "{}", "open Good's coverage",
                 "open computational_biology/bio_goods_coverage"},
        PlanCase{"and_outside_a_name_still_cuts", "home", "{}", "open GC content and compute",
                 "open computational_biology/bio_gc_content | compute"}));

// Every capability of the model opens by the name its page shows and by its key.
TEST(Planning, OpensEveryCapabilityByItsNameAndKey) {
    // Takes the model's entry from the index the program loads, so a capability added to the index
    // is covered without touching the test.
    const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), talvio::model_id);
    // Fatal, because the loops below read through this pointer.
    ASSERT_NE(row, nullptr);
    // One report serves all the sentences of the loop, since opening by name starts from the home
    // page each time.
    const Value home = report("home");
    // Counts the capabilities tried, so that an index entry with no topics, or with empty ones,
    // fails at the end and does not pass with nothing tested.
    size_t opened = 0;
    for (const talvio::IndexTopic& topic : row->topics)
        for (const talvio::CapabilityTriple& cap : topic.caps) {
            // The index holds the bare key, such as bio_gc_content, and the action wants it behind
            // the model's name. That name is written out here while the lookup above uses
            // model_id, so the two have to agree.
            const std::string expected = "open computational_biology/" + cap.id;
            // The full title is used as it stands, with any comma, "and" or word such as "plot" or
            // "open" in it. A title that another reader takes first, or that is cut into clauses,
            // shows up here with the title in the failure message.
            EXPECT_EQ(outcome("open " + cap.title, home), expected) << cap.title;
            EXPECT_EQ(outcome("open " + cap.id, home), expected) << cap.id;
            ++opened;
        }
    EXPECT_GT(opened, 0u);
}

// Every listed choice of every choice input of the model is set by "set <input> to <choice>" on its
// page, and by "<input> = <choice>".
TEST(Planning, SetsEveryListedChoiceOfEveryChoiceInput) {
    // Starts from the index as the test before it does. The pages and choices tested come from the
    // program's data, so a new choice input joins the test by being added there.
    const talvio::IndexModel* row = talvio::find_index_model(talvio::load_model_index(), talvio::model_id);
    ASSERT_NE(row, nullptr);
    // Counts the single choices and not the inputs. If the type were ever spelt differently in the
    // data, the filter below would skip everything, and the check at the end would catch it.
    size_t choices = 0;
    for (const talvio::IndexTopic& topic : row->topics)
        for (const talvio::CapabilityTriple& cap : topic.caps) {
            // The index names a capability but its inputs and their choices are in its own data,
            // which is loaded here for each key.
            const std::optional<talvio::CapabilityData> data = talvio::load_capability(cap.id);
            // Fatal for the entire test and not just for this capability: the data is dereferenced
            // on the next line, and an index entry without data leaves nothing to go on with.
            ASSERT_TRUE(data) << cap.id;
            for (const talvio::FormInput& input : data->inputs) {
                if (input.type != "choice") continue;
                // The page is built only after a choice input was found, which spares building the
                // many pages that have none. A second choice input on the same page takes the
                // report from the cache of base_report().
                const Value page = report("page:" + cap.id);
                for (const std::string& choice : input.choices) {
                    // The expected action repeats the choice exactly as the data lists it. For
                    // base with the choice 2 both sentences, "set base to 2" and "base = 2", must
                    // give "set base 2". The choice a page already has is not left out of the
                    // loop, so setting it again must still plan a set.
                    const std::string expected = "set " + input.symbol + " " + choice;
                    EXPECT_EQ(outcome("set " + input.symbol + " to " + choice, page), expected) << cap.id;
                    EXPECT_EQ(outcome(input.symbol + " = " + choice, page), expected) << cap.id;
                    ++choices;
                }
            }
        }
    EXPECT_GT(choices, 0u);
}

// Sentences keep the reading their words give: words without meaning pass anywhere, "close" closes
// whatever size names the figure, a plural names no one figure, references follow what the sentence
// set and what undid it, the tabs, the About box and the home page go by their other names.
INSTANTIATE_TEST_SUITE_P(
    KeptReadings, Planning,
    ::testing::Values(
        PlanCase{"home_right_away", "home", "{}", "take me home right away", "home"},
        PlanCase{"screenshot_now_please", "home", "{}", "take a screenshot now please", "screenshot screenshot.png"},
        PlanCase{"banner_closed_now", gc_page, R"({"reading": {}})", "close the banner now", "close reading"},
        PlanCase{"set_just_now", mm_time_page, "{}", "set Vmax to 2 just now", "set Vmax 2"},
        PlanCase{"close_enlarged_chart", hw_page, R"({"enlarged": {"index": 3}})", "close the enlarged chart", "close"},
        PlanCase{"close_big_graph_nothing_enlarged", hw_page, "{}", "close the big graph",
                 "error: nothing to close: no figure is enlarged and the About box is not open"},
        PlanCase{"previous_graphs", hw_page, "{}", "previous graphs", "previous figure"},
        PlanCase{"next_plots", hw_page, "{}", "next plots", "next figure"},
        PlanCase{"screenshot_of_the_plots", hw_page, "{}", "take a screenshot of the plots",
                 "screenshot screenshot-figures.png figures"},
        PlanCase{"number_referred_and_checked", mm_time_page, "{}", "set S0 to 4 and Km to that",
                 "set S0 4 | set Km 4"},
        PlanCase{"reference_after_reset", mm_time_page, "{}", "set Km to 3, reset and set Vmax to it",
                 "error: \"it\" refers to no value written before it in this sentence: write the value of Vmax itself"},
        PlanCase{"reference_after_open", "home", "{}",
                 "open GC content, set seq to ACGT, open computational biology and triple it",
                 "error: Not understood: \"open GC content, set seq to ACGT, open computational biology and triple "
                 "it\". {help}"},
        PlanCase{"double_this", moran_page, "{}", "set N to 12 and double this", "set N 12 | set N 24"},
        PlanCase{"inputs_tab_by_name", gc_page, "{}", "show the inputs tab", "tab inputs"},
        PlanCase{"inputs_tab_switched_to", gc_page, "{}", "switch to the inputs tab", "tab inputs"},
        PlanCase{"plots_tab", gc_page, "{}", "show the plots tab", "tab figures"},
        PlanCase{"form_on_home", "home", "{}", "show the form", "error: no capability is open (open one first)"},
        PlanCase{"about_window", "home", "{}", "open the about window", "about"},
        PlanCase{"back_to_the_front_page", gc_page, "{}", "go back to the front page", "home"},
        PlanCase{"wait_negative_fraction", "home", "{}", "wait -0.5 s", "error: a wait is at least 0 seconds"},
        PlanCase{"hyphenated_name_whole", "home", "{}", "open the two-parameter distance",
                 "open computational_biology/bio_kimura_distance"},
        PlanCase{"piece_of_a_hyphenated_name", "home", "{}", "open parameter distance",
                 "error: no capability matches \"parameter distance\" (try search)"},
        PlanCase{"choice_named_by_its_meaning", "gc_content", shannon_page, "use nats",
                 "error: base is one of: e, 2, 10"},
        PlanCase{"hill_plot_from_home", "home", "{}", "show me the Hill plot",
                 "open computational_biology/bio_hill_plot"},
        PlanCase{"figure_enlarged_from_home", "home", "{}", "show me the Punnett square plot bigger",
                 "error: there is no figure on screen (open a capability first)"},
        PlanCase{"second_one_after_search", "search:drift", "{}", "grab the second one",
                 "error: Not understood: \"grab the second one\". {help}"}));

// The examples that the help text and the usage line quote, each planned on a page where it applies.
struct ExampleCase {
    // The example exactly as it is quoted in the help text or the usage line. It is compared
    // character by character, so a changed comma or question mark there needs the same change
    // here.
    const char* example;
    // The page on which the example makes sense. It goes to report() without changes, so it must
    // already show what the sentence speaks of.
    const char* fixture;
    // Compared as it is: "{help}" and a trailing "..." have no special meaning in this table.
    const char* expected;
};

// Rows are looked up by their text, so their order is free, but their number has to equal the
// number of examples quoted: a new example needs a row and a removed one takes its row with it.
// The changes follow from the worked examples of the pages: N 10 doubles to 20, Km 2 made smaller
// is halved to 1, and Vmax 1 raised by 10% is 1.1.
constexpr ExampleCase help_examples[] = {
    {"open GC content", "home", "open computational_biology/bio_gc_content"},
    {"set seq to GATTACA", gc_page, "set seq GATTACA"},
    {"double N", moran_page, "set N 20"},
    {"make Km smaller", mm_time_page, "set Km 1"},
    {"increase Vmax by 10%", mm_time_page, "set Vmax 1.1"},
    {"search for Hardy-Weinberg", "home", "search Hardy-Weinberg"},
    {"show me the Punnett square bigger", "page:bio_cross_genotype_probability", "enlarge 2"},
    {"take a screenshot of the figures", gc_page, "screenshot screenshot-figures.png figures"},
    {"what is the fixation probability?", moran_page, " say: Fixation probability rho is 0.1."},
    {"open GC content and set seq to GATTACA", "home", "open computational_biology/bio_gc_content | set seq GATTACA"},
};

// No capability of this model has an input and an answer value whose symbols differ only in case;
// this made-up page, allele counts in a sample of gene copies, has the input n_A beside the answer
// value n_a. The exact case decides across both before either is named without case.
constexpr const char* allele_counts_page = R"({"view": "capability", "model": {"id": "computational_biology"},
    "capability": {"name": "Allele counts in a sample", "open": "computational_biology/bio_allele_counts"},
    "answer": {"state": "answer", "values": [
        {"symbol": "n_a", "meaning": "copies of allele a", "value": "70", "unit": ""},
        {"symbol": "p", "meaning": "frequency of allele A", "value": "0.3", "unit": ""}]},
    "inputs": {"find": null, "fields": [
        {"symbol": "n", "meaning": "gene copies sampled", "value": "100", "unit": "", "unit_default": "",
         "type": "integer"},
        {"symbol": "n_A", "meaning": "copies of allele A", "value": "30", "unit": "", "unit_default": "",
         "type": "integer"}]}})";

// The fixture is empty, so the page consists of the patch alone. An exact match wins first,
// whichever side it is on: n_A gives the input's 30 and n_a the answer's 70. Only "N_a", which
// matches neither exactly, is tried without case, fits both and is refused, naming the answer
// value before the input. Were one side searched to the end before the other, "what is n_A" could
// be answered with n_a.
INSTANTIATE_TEST_SUITE_P(
    SymbolCaseAcrossAnswerAndInputs, Planning,
    ::testing::Values(PlanCase{"input_in_its_exact_case", "", allele_counts_page, "what is n_A",
                               " say: n_A (copies of allele A) is set to 30."},
                      PlanCase{"answer_value_in_its_exact_case", "", allele_counts_page, "what is n_a",
                               " say: Copies of allele a n_a is 70."},
                      PlanCase{"without_case_fits_value_and_input", "", allele_counts_page, "what is N_a",
                               "error: N_a fits n_a and n_A: write the symbol as shown"},
                      PlanCase{"set_names_the_input", "", allele_counts_page, "set n_A to 40", "set n_A 40"}));

// The quoted examples of a text, in order.
std::vector<std::string> quoted_examples(std::string_view text) {
    // Matches one or more characters between two double quotes, so an empty pair is not an
    // example. Quotes are paired from left to right, and a text with a stray quote would shift all
    // the pairs after it. The pattern is static so that it is compiled once for both calls.
    static const std::regex quote("\"([^\"]+)\"");
    std::vector<std::string> found;
    // The regex iterator for strings keeps iterators into the text it walks, so the text must be a
    // named string that outlives the loop.
    const std::string t(text);
    // A default-made iterator is the end mark. Group 1 is the text without its quotes.
    for (std::sregex_iterator it(t.begin(), t.end(), quote), end; it != end; ++it) found.push_back((*it)[1].str());
    return found;
}

// Gathers the quoted examples from the texts the program shows and looks each one up in
// help_examples, so an example cannot be put into the help or the usage without a case that plans
// it.
TEST(Planning, EveryExampleOfTheHelpAndUsagePlansWhatItShows) {
    // Everything the help text puts in double quotes counts as an example sentence. Quoting a
    // plain word there, say the name of a button, would make this test ask for a planned case for
    // it.
    std::vector<std::string> examples = quoted_examples(help());
    // The usage text also quotes single words that are not sentences, and a blank inside the
    // quotes is what tells an example from them. An example of one word in the usage text would
    // therefore go untested.
    for (const std::string& line : quoted_examples(talvio::usage_text()))
        if (line.find(' ') != std::string::npos) examples.push_back(line);  // not "question"
    // Not fatal on purpose: when the counts differ, the loop below still runs and names the
    // example that has no case. If it names none, a row of help_examples is no longer quoted.
    EXPECT_EQ(examples.size(), std::size(help_examples));
    for (const std::string& example : examples) {
        // Points into the constant table above and stays null when no row has the example's text.
        const ExampleCase* c = nullptr;
        for (const ExampleCase& known : help_examples)
            if (example == known.example) c = &known;
        // Fatal because the row is read on the next line.
        ASSERT_NE(c, nullptr) << "no planned case for the example \"" << example << "\"";
        EXPECT_EQ(outcome(example, report(c->fixture)), c->expected) << example;
    }
}

// A sentence up to the limit is planned, whatever its length; a longer one is refused with the limit.
// Long runs of what the clause cutter and the politeness filter weigh word by word plan as short ones do.
TEST(Planning, LongSentences) {
    // The writer's home page with an empty search box. All sentences of this test are planned on
    // it, and the report is made once since some of them are very long.
    const Value home = report("search:", "{}");
    // Fills a text with copies of one piece, up to the given size in bytes and never above it,
    // with the head and the tail included. For "please " and the tail "go home" with 131072 bytes
    // that is 18723 copies and 131068 bytes in all. The tail is a real request, so the outcome
    // shows whether the planner read through to the end.
    auto repeated = [](std::string_view head, std::string_view piece, size_t chars, std::string_view tail) {
        std::string text(head);
        while (text.size() + piece.size() + tail.size() <= chars) text += piece;
        // The tail has to be made a string first, as a string and a string_view cannot be joined
        // with "+".
        return text + std::string(tail);
    };
    // One character above the limit, so that the limit itself is pinned. The number in the message
    // is written out here; changing max_sentence_chars means changing this text as well.
    EXPECT_EQ(outcome(std::string(talvio::max_sentence_chars + 1, 'x'), home),
              "error: The sentence is longer than 131072 characters: say it in shorter sentences.");
    // Characters, not bytes: 131072 letters of two bytes each are within the limit.
    EXPECT_EQ(outcome(repeated("", "\u00e9", 2 * talvio::max_sentence_chars, ""), home).substr(0, 24),
              "error: Not understood: \"");
    // Nearly the full length of politeness before one request: all of it is dropped and a single
    // action is left. A filter that starts over from the beginning after each word it drops would
    // make this line very slow.
    EXPECT_EQ(outcome(repeated("", "please ", talvio::max_sentence_chars, "go home"), home), "home");
    // The same load inside one clause: thousands of "the" between the verb and the name must not
    // keep the capability's name from being found.
    EXPECT_EQ(outcome(repeated("open ", "the ", talvio::max_sentence_chars, "GC content"), home),
              "open computational_biology/bio_gc_content");
    // Sized at 10000 and not at the sentence limit, because the number of steps is limited too:
    // 302 copies of the piece give 604 steps and the tail one more, which stays below 1000. The
    // first 40 characters hold exactly two rounds of the two actions, enough to see the order and
    // the cutting.
    EXPECT_EQ(outcome(repeated("", "go home, switch to dark mode and ", 10000, "go home"), home).substr(0, 40),
              "home | theme dark | home | theme dark | ");
    // Here 586 set clauses stand between an open and a compute, 588 steps in all, again below the
    // limit of steps. The sets are read for the page that the same sentence opens, not for the
    // home page the report shows.
    const std::string clauses = outcome(repeated("open GC content and ", "set seq to ATGC, ", 10000, "compute"), home);
    // The start and the end are compared because the whole outcome would be a text of several
    // thousand characters; both must be right for the clauses to have been cut from the first to
    // the last.
    EXPECT_TRUE(clauses.starts_with("open computational_biology/bio_gc_content | set seq ATGC | ")) << clauses;
    EXPECT_TRUE(clauses.ends_with("set seq ATGC | compute")) << clauses;
}

// A sentence's plan holds at most max_plan_actions steps: one more is refused while it is planned.
TEST(Planning, StepsOfOneSentenceAreLimited) {
    // The home page with an empty search box, on which all three kinds of request used below can
    // be planned.
    const Value home = report("search:", "{}");
    // Joins copies of a clause with ", ", with none before the first, so the number of clauses is
    // exact. The limit is tested to the step, and a stray separator must not come into it.
    auto clauses = [](std::string_view clause, size_t count) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += (i ? ", " : "") + std::string(clause);
        return text;
    };
    // The number 1000 is written out as users see it, so it has to be changed together with
    // max_plan_actions.
    const std::string refused = "error: The sentence asks for more than 1000 steps: say it in shorter sentences.";
    // Exactly as many steps as allowed: this one is still planned, which together with the next
    // check places the limit between max_plan_actions and one more.
    const std::string at_limit = outcome(clauses("go home", talvio::max_plan_actions), home);
    // The start is enough to tell a plan from a refusal. The message is cut at 80 characters,
    // since a thousand repeated actions would bury it.
    EXPECT_TRUE(at_limit.starts_with("home | home")) << at_limit.substr(0, 80);
    EXPECT_EQ(outcome(clauses("go home", talvio::max_plan_actions + 1), home), refused);
    // The longest sentence of one short request repeated, and clauses of two steps each.
    std::string longest;
    while (longest.size() + 26 + 7 <= talvio::max_sentence_chars) longest += "show the navigation, then ";
    // The loop above adds 26 characters per clause and keeps 7 free for "go home", which makes
    // 5040 clauses and 131047 characters. That is within the sentence limit, so the refusal has to
    // come from the number of steps, 5041, and not from the length.
    EXPECT_EQ(outcome(longest + "go home", home), refused);
    // 501 clauses of two actions each make 1002 steps. A count of clauses instead of actions would
    // let this sentence pass.
    EXPECT_EQ(outcome(clauses("search for drift and choose the first", 501), home), refused);
}

// The sentences the Sentences section of docs/DESKTOP_AUTOMATION.md shows, each planned on the page
// the section names for it (the home page when it names none), and what the section says it plans.
// An expected text that ends in "..." gives its beginning.
struct DocumentedSentence {
    // Must equal a code span of the section character by character, since the test looks it up
    // there. A row whose wording is touched up on one side only fails.
    const char* sentence;
    // Read by base_report(), so the same forms of name are allowed as in the tables above.
    const char* fixture;
    // Top-level members for report(), needed where the section speaks of something a fresh page
    // does not have on screen, such as an enlarged figure or a question's banner.
    const char* changes;
    // The outcome in the same form as in PlanCase, with "{help}" filled in by expand(). A text
    // that ends in "..." is compared as a beginning, for long explanations and for messages the
    // section quotes in part.
    const char* expected;
};

// The writer's home page with an empty search box. It is not the same as the frozen report named
// "home", which shows the model's page.
constexpr const char* home_page = "search:";

// Most numbers start from Km 2, Vmax 1, X 0.5 and N 10. "10x smaller" divides: 2 / 10 = 0.2. "By
// 80%" takes 80% away and leaves 0.2, while "to 80%" leaves 0.8. A decrease of Km may reach 0 but
// not -1, although "multiply N by -1" is carried out as written. Whole numbers round a half
// upwards: 10 / 4 = 2.5 gives 3 and 12.5 gives 13. Where two readings give different values, the
// message names both and nothing is set.
const DocumentedSentence documented_sentences[] = {
    {"help", home_page, "{}", " say: {help}"},
    {"what can I say", home_page, "{}", " say: {help}"},
    {"quit", home_page, "{}", "quit"},
    {"close the app", home_page, "{}", "quit"},
    {"go home", home_page, "{}", "home"},
    {"hide the navigation", home_page, "{}", "nav hide"},
    {"show the sidebar", home_page, "{}", "nav show"},
    {"toggle the menu", home_page, "{}", "nav toggle"},
    {"switch to light mode", home_page, "{}", "theme light"},
    {"dark mode", home_page, "{}", "theme dark"},
    {"toggle the theme", home_page, "{}", "theme toggle"},
    {"show the about box", home_page, "{}", "about"},
    {"which version is this", home_page, "{}", " say: This is TALVIO 1.5.0."},
    {"take a screenshot of the figures", gc_page, "{}", "screenshot screenshot-figures.png figures"},
    {"save a picture as shot.png", home_page, "{}", "screenshot shot.png"},
    {"copy the answer", gc_page, "{}", "copy answer"},
    {"close", gc_page, R"({"enlarged": {"index": 1}})", "close"},
    {"close the banner", gc_page, R"({"reading": {}})", "close reading"},
    {"go back", gc_page, "{}", "open computational_biology"},
    {"compute", gc_page, "{}", "compute"},
    {"reset to the worked example", gc_page, "{}", "reset"},
    {"explain", gc_page, "{}", "tab explanation say: ..."},
    {"show the inputs", gc_page, "{}", "tab inputs"},
    {"what is the fixation probability?", moran_page, "{}", " say: Fixation probability rho is 0.1."},
    {"what is Km?", mm_time_page, "{}", " say: Km (Michaelis constant (concentration)) is set to 2."},
    {"what is on screen", home_page, "{}", " say: On screen: ..."},
    {"search for diversity and choose the second result", home_page, "{}", "search diversity | choose 2"},
    {"double N", moran_page, "{}", "set N 20"},
    {"make Km smaller", mm_time_page, "{}", "set Km 1"},
    {"increase Vmax by 10%", mm_time_page, "{}", "set Vmax 1.1"},
    {"make Km 10x smaller", mm_time_page, "{}", "set Km 0.2"},
    {"decrease Km by a factor of 10", mm_time_page, "{}", "set Km 0.2"},
    {"make Km 10 times smaller", mm_time_page, "{}", "set Km 0.2"},
    {"reduce Km 10-fold", mm_time_page, "{}", "set Km 0.2"},
    {"make Vmax 3x bigger", mm_time_page, "{}", "set Vmax 3"},
    {"decrease Km by 1", mm_time_page, "{}", "set Km 1"},
    {"decrease Km by 2", mm_time_page, "{}", "set Km 0"},
    {"halve i", moran_page, "{}", "set i 1"},
    {"divide N by 4", moran_page, "{}", "set N 3"},
    {"multiply Km by 1", mm_time_page, "{}", "set Km 2"},
    {"increase Km by half", mm_time_page, "{}", "set Km 3"},
    {"increase Km by a half", mm_time_page, "{}",
     "error: \"by a half\" with \"increase\" has two readings: Km 2.5, by 0.5, or Km 3, by 50%: write the value you "
     "want instead"},
    {"increase Km by a factor of 0.5", mm_time_page, "{}",
     "error: a factor of 0.5 with \"increase\" has two readings: Km 0.5 times as large, 1, which is smaller, or Km "
     "50% larger, 3: write the value you want instead"},
    {"make Km 0.5x smaller", mm_time_page, "{}",
     "error: a factor of 0.5 with \"smaller\" has two readings: Km divided by 0.5, 4, which is larger, or Km 0.5 "
     "times as large, 1: write the value you want instead"},
    {"increase Km by -1", mm_time_page, "{}",
     "error: -1 with \"increase\" has two readings: Km 1, which is smaller, or Km 3, by 1 without its sign: write "
     "the value you want instead"},
    {"increase Km 1.5-fold", mm_time_page, "{}", "set Km 3"},
    {"multiply Km by 0.5", mm_time_page, "{}", "set Km 1"},
    {"raise N by 25 percent", moran_page, "{}", "set N 13"},
    {"decrease Km by 3", mm_time_page, "{}",
     "error: Km is 2 now, and this change would make it -1: write the value you want instead"},
    {"lower Vmax by 80%", mm_time_page, "{}", "set Vmax 0.2"},
    {"lower Vmax to 80%", mm_time_page, "{}", "set Vmax 0.8"},
    {"increase Vmax to 110%", mm_time_page, "{}", "set Vmax 1.1"},
    {"wait 2 minutes", home_page, "{}", "wait 120000"},
    {"set seq to GATTACA", gc_page, "{}", "set seq GATTACA"},
    {"set base to 2", shannon_own_page, "{}", "set base 2"},
    {"show me figure 2 bigger", gc_page, "{}", "enlarge 2"},
    {"next figure", gc_page, "{}", "next figure"},
    {"scroll down", gc_page, "{}", "scroll inputs 300"},
    {"scroll the inputs to the bottom", gc_page, "{}", "scroll inputs bottom"},
    {"resize the window to 1600x1000", home_page, "{}", "resize 1600x1000"},
    {"wait 2 seconds", home_page, "{}", "wait 2000"},
    {"search for Hardy-Weinberg", home_page, "{}", "search Hardy-Weinberg"},
    {"open GC content", home_page, "{}", "open computational_biology/bio_gc_content"},
    {"open computational biology", home_page, "{}", "open computational_biology"},
    {"what is the GC content of ATGCGC?", home_page, "{}", "ask what is the GC content of ATGCGC?"},
    {"open GC content and set seq to GATTACA", home_page, "{}",
     "open computational_biology/bio_gc_content | set seq GATTACA"},
    {"set counts to [5, 10, 20]", shannon_own_page, "{}", "set counts [5, 10, 20]"},
    {"set tree1 to ((A,B),(C,D),(E,F))", "page:bio_robinson_foulds", "{}", "set tree1 ((A,B),(C,D),(E,F))"},
    {"set N_aa to 5", hw_page, "{}", "error: N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown"},
    {"set form to bias_corrected", chao1_page, "{}", "set form bias_corrected"},
    {"set form to bias corrected", chao1_page, "{}", "set form bias_corrected"},
    {"set strands to double", mass_page, "{}", "set strands double"},
    {"make sure you compute", shannon_own_page, "{}", "error: Not understood: \"make sure you compute\". {help}"},
    {"set base to 3", shannon_own_page, "{}", "error: base: one of e, 2, 10; got '3'"},
    {"use 3 for base", shannon_own_page, "{}", "error: base: one of e, 2, 10; got '3'"},
    {"set base to ten", shannon_own_page, "{}", "error: base: one of e, 2, 10; got 'ten'"},
    {"open Restriction sites and fragments", home_page, "{}", "open computational_biology/bio_restriction_sites"},
    {"open Hill coefficient from a Hill plot", home_page, "{}", "open computational_biology/bio_hill_plot"},
    {"open bio_gc_content", home_page, "{}", "open computational_biology/bio_gc_content"},
    {"no dark mode", home_page, "{}", "error: \"no dark mode\"..."},
    {"don't show the navigation", home_page, "{}", "error: \"don't show the navigation\"..."},
    {"I'd rather not switch to dark mode", home_page, "{}", "error: \"I'd rather not switch to dark mode\"..."},
    {"no longer show the navigation", home_page, "{}", "error: \"no longer show the navigation\"..."},
    {"switch to dark mode but please never show the navigation", home_page, "{}",
     "error: \"switch to dark mode but please never show the navigation\"..."},
    {"set rooted to not rooted", trees_page, "{}", "error: \"set rooted to not rooted\"..."},
    {"set enzyme to NotI", sites_page, "{}", "set enzyme NotI"},
    {"search for non-coding genes", home_page, "{}", "search non-coding genes"},
    {"search for genes but not introns", home_page, "{}", "search genes but not introns"},
    {"turn dark mode off", home_page, "{}", "theme light"},
    {"switch to dark mode but show the navigation", home_page, "{}", "error: Not understood: ..."},
    {"scroll down instead of up", gc_page, "{}", "error: Not understood: ..."},
    {"set n_aa to 5 less", hw_page, "{}",
     "error: n_aa: 'less' after 5 is not read; write only the value of n_aa (number of aa individuals)"},
    {"switch off the sidebar", home_page, "{}", "nav hide"},
    {"switch the sidebar on", home_page, "{}", "nav show"},
    {"set seq to GATTACA now", gc_page, "{}", "set seq GATTACA"},
    {"set map to kosambi instead of haldane", "page:bio_map_distance", "{}", "error: Not understood: ..."},
    {"use RNA instead of DNA", mass_page, "{}", "error: Not understood: ..."},
    {"change the map from haldane to kosambi", "page:bio_map_distance", "{}", "error: Not understood: ..."},
    {"set map to kosambi", "page:bio_map_distance", "{}", "set map kosambi"},
    {"set seq to ATGC instead", gc_page, "{}", "set seq ATGC"},
    {"don't: show the navigation", home_page, "{}", "error: \"don't: show the navigation\"..."},
    {"no... dark mode", home_page, "{}", "error: \"no.. dark mode\" asks for something not to be done..."},
    {"skip the dark mode", home_page, "{}", "error: \"skip the dark mode\"..."},
    {"dark mode isn't wanted", home_page, "{}", "error: \"dark mode isn't wanted\"..."},
    {"multiply Km by 50%", mm_time_page, "{}", "set Km 1"},
    {"divide Km by 50%", mm_time_page, "{}", "set Km 4"},
    {"multiply Km by 2 mM", mm_time_page, "{}", "error: a factor has no unit: 'mM'"},
    {"increase Na by 10 mM", "page:bio_tm_nearest_neighbor", "{}", "set Na 60"},
    {"set Km plus 1", mm_time_page, "{}", "set Km 3"},
    {"set gap to minus 3", "page:bio_global_alignment_score", "{}", "set gap -3"},
    {"Km > 5", mm_time_page, "{}",
     "error: \">\" compares with a value, and the planner never sets a value from a comparison: write the value "
     "itself"},
    {"set Km > 5", mm_time_page, "{}", "error: \">\" compares with a value..."},
    {"is Km > 5?", mm_time_page, "{}", " say: Km (Michaelis constant (concentration)) is set to 2."},
    {"N + 5", moran_page, "{}",
     "error: '+' between N and 5 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
    {"r ~ 2", moran_page, "{}",
     "error: '~' between r and 2 is not read: write the value of r itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
    {"N is about 20", moran_page, "{}",
     "error: 'about' between N and 20 is not read: write the value of N itself, with only \"=\", \":\", \"is\", \"of\", \"to\", \"equals\", \"at\", \"as\", \"be\", \"equal\", \"should\", \"becomes\", \"into\", \"with\" or \"on\" before it"},
    {"increase N by 5", moran_page, "{}", "set N 15"},
    {"X = 35 %", mm_time_page, "{}", "set X 0.35"},
    {"multiply N by -1", moran_page, "{}", "set N -10"},
    {"set N to twenty five", moran_page, "{}", "set N 25"},
    {"set N to five twenty", moran_page, "{}",
     "error: \"five twenty\" is no number as English writes it: write the number in figures"},
    {"set Km to 5 6", mm_time_page, "{}",
     "error: Km: '5 6' has a blank inside one number: write 56, or give one value"},
    {"set seq to GATTACA now", "page:bio_gc_content", "{}", "set seq GATTACA"},
    {"set seq to MKTA TY", "page:bio_protein_mass", "{}",
     "error: seq: 'TY' after MKTA may be read two ways, as letters of MKTA or as a word without meaning: write the "
     "value of seq so that it says which"},
    {"set seq to TA", "page:bio_gc_content", "{}", "set seq TA"},
    {"set seq1 to CHEERS", "page:bio_edit_distance", "{}", "set seq1 CHEERS"},
    {"set seq to GATTACA for me", "page:bio_gc_content", "{}", "set seq GATTACA"},
    {"set seq to 'GATTACA'", "page:bio_gc_content", "{}", "set seq GATTACA"},
    {"set N to \u201820\u2019", moran_page, "{}", "set N 20"},
    {"set seq to it", "page:bio_protein_mass", "{}",
     "error: \"it\" may be read two ways, as letters of a protein for seq or as a value set before it in this "
     "sentence, where none was set: to set seq to it as written, type it in the box of seq; to give seq another "
     "input's value, set that input earlier in the sentence"},
    {"set Km to that", mm_time_page, "{}",
     "error: \"that\" refers to no value written before it in this sentence: write the value of Km itself"},
    {"set Km to 3 and Vmax to same", mm_time_page, "{}", "set Km 3 | set Vmax 3"},
    {"set seq to \"GATTACA\"", "page:bio_gc_content", "{}", "set seq \"GATTACA\""},
    {"set seq to GATTACA many thanks", "page:bio_gc_content", "{}", "set seq GATTACA"},
    {"counts = [12, 7, 3, 1], cheers mate!", "page:bio_shannon_diversity", "{}", "set counts [12, 7, 3, 1]"},
    {"set X to 0.25, cheers mate!", mm_time_page, "{}", "set X 0.25"},
    {"set seq1 to ACGT and seq2 to that", "page:bio_global_alignment_score", "{}",
     "error: \"that\" may be read two ways, as letters for seq2 or as the value set before it in this sentence: write "
     "the value of seq2 itself"},
    {"take a screenshot of the top bar", home_page, "{}", "screenshot screenshot-top-bar.png top_bar"},
    {"go home now", home_page, "{}", "home"},
    {"set Km to 5 kindly", mm_time_page, "{}", "set Km 5"},
    {"set Km to 3 and Vmax to the same", mm_time_page, "{}", "set Km 3 | set Vmax 3"},
    {"set seq1 to ACGT, reset, set seq2 to that", "page:bio_global_alignment_score", "{}",
     "error: \"that\" may be read two ways, as letters for seq2 or as a value set before it in this sentence, where "
     "none was set: to set seq2 to that as written, type it in the box of seq2; to give seq2 another input's value, "
     "set that input earlier in the sentence"},
    {"enlarge the chi-square plot for Aa", hw_page, "{}",
     "error: more than one figure fits: 3 \"Chi-square statistic as number of aa individuals varies\"; 4 "
     "\"Chi-square statistic as number of Aa individuals varies\" (say \"enlarge figure 3\" or \"enlarge figure 4\")"},
    {"close the big picture", hw_page, R"({"enlarged": {"index": 2}})", "close"},
    {"show the form", gc_page, "{}", "tab inputs"},
    {"show the input tab", gc_page, "{}", "tab inputs"},
    {"show the explanation tab", gc_page, "{}", "tab explanation say: ..."},
    {"show the about dialog", home_page, "{}", "about"},
    {"go to the front page", gc_page, "{}", "home"},
    {"open the Hill plot", home_page, "{}", "open computational_biology/bio_hill_plot"},
};

// Every sentence of the section's table is among the documented sentences, every documented sentence
// stands in the section, and each plans what the section says.
TEST(Planning, EverySentenceOfTheAutomationPagePlansAsItSays) {
    // The page is read from the documentation folder and not from a copy in the tests, so an edit
    // of the page is checked against the planner directly.
    const std::string page = test::read_file(test::docs_folder() / "DESKTOP_AUTOMATION.md");
    // Fatal, so that a page that is not found is reported once here and not as one failure for
    // each documented sentence.
    ASSERT_FALSE(page.empty());
    constexpr std::string_view section = "Sentences";
    std::string text;  // the section's lines joined, so that a code span broken across lines is whole
    // Lines under other headings are left out, so a sentence shown elsewhere on the page does not
    // count as shown in this section. The blank put after each line stands in for the line break,
    // which keeps words on both sides of it apart and lets a broken span match the sentence in the
    // table.
    for (const test::DocLine& line : test::body_lines(page))
        if (line.heading == section) text += line.text + " ";
    const std::vector<std::string> spans = test::codes_of(text);
    // Holds all the code spans of the section, from its running text as well as its table, which
    // is why a documented sentence may stand in either place.
    const std::set<std::string> shown(spans.begin(), spans.end());
    // The direction from the page to the table. Comparing a string_view with the C string compares
    // the characters; comparing two pointers would not.
    auto documented = [](std::string_view sentence) {
        for (const DocumentedSentence& known : documented_sentences)
            if (sentence == known.sentence) return true;
        return false;
    };
    // Counts the table's examples that were looked up. If the heading were renamed or the table
    // lost its columns, the loop would skip all rows, and the check after it would fail.
    size_t examples = 0;
    for (const test::DocRow& row : test::table_rows(page)) {
        // The page's other tables are skipped by their heading. Rows with fewer than three cells
        // are skipped before the second cell is read, which also keeps that access in range.
        if (row.heading != section || row.cells.size() < 3) continue;
        for (const std::string& example : test::codes_of(row.cells[1])) {
            // A page the examples are planned on, and "solve for <symbol>", which no page of this model reads.
            if (example.starts_with("bio_") || example.find('<') != std::string::npos) continue;
            // Not fatal, so one run lists all the examples that lack a case. Being found here is
            // enough, because the loop below plans every documented sentence.
            EXPECT_TRUE(documented(example)) << "no planned case for the example \"" << example << "\"";
            ++examples;
        }
    }
    EXPECT_GT(examples, 0u);
    // The opposite direction: each row must still be shown in the section, and its outcome must be
    // what the section says. The two loops together keep the page and the table from drifting
    // apart.
    for (const DocumentedSentence& c : documented_sentences) {
        EXPECT_TRUE(shown.count(c.sentence)) << "the section no longer shows \"" << c.sentence << "\"";
        const std::string got = outcome(c.sentence, report(c.fixture, c.changes));
        // A copy that can be changed, because the closing dots may be cut off it below. The help
        // text is filled in first, so both kinds of comparison work on the final text.
        std::string expected = expand(c.expected);
        if (expected.ends_with("...")) {
            // Cuts the three dots, which belong to the table and not to the outcome. For "no dark
            // mode" the outcome must then begin with error: "no dark mode", quotes included, and
            // the rest of the message is left to the tables above.
            expected.resize(expected.size() - 3);
            // Says both the sentence and what came out, since a failed starts_with shows neither
            // by itself.
            EXPECT_TRUE(got.starts_with(expected)) << c.sentence << ": " << got;
        } else {
            EXPECT_EQ(got, expected) << c.sentence;
        }
    }
}

// Looks for words of electronics in the help and the usage text, none of which may appear in a
// program about biology.
TEST(Planning, HelpAndUsageSpeakOfThisProgram) {
    // The line break between the two texts keeps the end of one and the start of the other from
    // forming a word that neither contains.
    const std::string texts = help() + "\n" + talvio::usage_text();
    // The search is for letters in their exact case anywhere in the text, not for whole words. A
    // help text with "currently" in it would therefore fail on "current", and an upper-case word
    // containing "RC" on "RC".
    for (const char* word : {"R1", "ohm", "RC", "Bode", "capacitor", "diode", "amplifier", "transistor", "resistor",
                             "inductor", "voltage", "current"})
        EXPECT_EQ(texts.find(word), std::string::npos) << word;
}

// Plans one sentence twice on one report and compares the two outcomes with each other. It holds
// that nothing left over from the first plan, such as a remembered input or a planned step, shows
// in the second; whether the plan is right is for the tables to say.
TEST(Planning, SameSentenceSameReportSamePlan) {
    const Value state = report(hw_page);
    // Chosen to pass through several readers at once: a page action, a screenshot of a numbered
    // figure and a question answered from the page's values.
    const std::string sentence = "compute, then take a screenshot of figure 2 and what is the chi-square statistic";
    EXPECT_EQ(outcome(sentence, state), outcome(sentence, state));
}

}  // namespace
