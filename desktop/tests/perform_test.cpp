// The executor on a fixture App: setting inputs and finding symbols on hand-made pages (a unit
// "kg", a formula page with find), choosing search results, opening by words, resizing, the
// runner's own kinds, and the GC-content page as a user drives it from words.
#include <gtest/gtest.h>

#include <stdexcept>

#include <fmt/format.h>

#include "app/frame_results.hpp"
#include "app/operations.hpp"
#include "automation/perform.hpp"
#include "automation/state_report.hpp"
#include "case_names.hpp"
#include "data/search.hpp"
#include "tal/json.hpp"

namespace {

using namespace talvio;

// Builds an App in memory, sends it actions through perform_action, and checks the returned
// message together with the fields that changed. Fixture lets no background job run, which is
// enough for hand-made pages. Driven extends it for real pages: it collects the job bodies, and
// settle runs them and takes in their results until nothing is pending. The table tests build a
// new Fixture for each row, so rows cannot affect one another. In the longer tests the order of
// steps matters, because an action works on the page that earlier steps left.
TALVIO_PRINT_CASES_BY_NAME

FormInput input(std::string symbol, std::string unit, std::string type, std::vector<std::string> choices = {},
                bool required = true) {
    FormInput in;
    in.symbol = std::move(symbol);
    // Reads in.symbol because the parameter has already been moved from; the unit below is read
    // from in for the same reason.
    in.label = "the " + in.symbol;
    in.unit = std::move(unit);
    in.type = std::move(type);
    in.choices = std::move(choices);
    // Inputs made here start at 1, so a 1 in an expected value means the row was not touched.
    in.value_text = "1";
    in.unit_text = in.unit == "1" ? "" : in.unit;
    in.required = required;
    return in;
}

struct Fixture {
    App app;
    std::pair<float, float> asked_size{0, 0};
    ActionContext ctx{1200, 800, 1.0f, [this](float w, float h) { asked_size = {w, h}; }};
    Fixture() {
        // Reports success and drops the body: no thread runs during the test, and what an opened
        // page would compute never arrives.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    }
    // A page of hand-made inputs: x with the unit kg, n without one, a required choice, an
    // optional choice, a boolean; `formula` makes it a page with the find box.
    void fixture_page(bool formula) {
        CapabilityPage page;
        page.key = "fixture";
        page.name = "Fixture";
        page.data.model = "computational_biology";
        page.data.relation = formula;
        // x and X differ only in case, so an exact match can be told from one that ignores case; n
        // has no such twin, so N finds it. Fast has a capital to show that the page's spelling is
        // the one stored.
        page.data.inputs = {input("x", "kg", "number"),
                            input("n", "1", "integer"),
                            input("mode", "1", "choice", {"Fast", "slow"}),
                            input("shape", "1", "choice", {"round", "flat"}, false),
                            input("flag", "1", "boolean"),
                            input("X", "kg", "number")};
        app.view = std::move(page);
    }
    // Drops the value of a step that succeeds; a test that needs the value calls perform_action
    // itself.
    std::string message(const Action& a) {
        auto r = perform_action(app, ctx, a);
        return r ? "ok" : r.error().message;
    }
    // Compares the symbol exactly and needs an open page. The reference points into that page, so
    // it must not be used after the view is replaced. The throw makes a mistyped symbol in a table
    // fail its test instead of reading a wrong row.
    const FormInput& row(std::string_view symbol) {
        for (const FormInput& in : app.page()->data.inputs)
            if (in.symbol == symbol) return in;
        throw std::runtime_error("no row");
    }
};

struct SetCase {
    const char* name;
    act::Set action;
    const char* target;  // the found input, or ""
    const char* message;
    const char* symbol;  // the row to look at afterwards
    const char* value;
    const char* unit;
    bool edited;
};

class PerformSet : public ::testing::TestWithParam<SetCase> {};

TEST_P(PerformSet, ChangesTheRowOrSaysWhy) {
    const SetCase& c = GetParam();
    Fixture f;
    f.fixture_page(true);
    if (*c.target) f.app.page()->data.target = c.target;
    EXPECT_EQ(f.message(c.action), c.message);
    const FormInput& row = f.row(c.symbol);
    EXPECT_EQ(row.value_text, c.value);
    EXPECT_EQ(row.unit_text, c.unit);
    // The page's flag and the app's time must change together, as the time is what the edit
    // debounce later acts on.
    EXPECT_EQ(f.app.page()->edited, c.edited);
    EXPECT_EQ(f.app.edited_at.has_value(), c.edited);
    if (c.edited) {
        EXPECT_EQ(f.app.page()->input_to_reveal, std::optional<std::string>(c.symbol));
    }
}

// A text is trimmed and split at the space: " 5 m/s " gives 5 and m/s, while 12.5kg has no space
// and stays one value beside the old unit kg. On an input without a unit, 4 kg is kept whole.
// DEFAULT empties the optional shape but is an error for the required mode. A separate unit for
// the unitless n is refused after the value is written, so n shows 4 and the page still counts as
// unedited. A unit given with a choice is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, PerformSet,
    ::testing::Values(
        SetCase{"value_with_unit_splits", {"x", " 5 m/s ", std::nullopt}, "", "ok", "x", "5", "m/s", true},
        SetCase{"value_alone_keeps_the_unit", {"x", "5", std::nullopt}, "", "ok", "x", "5", "kg", true},
        SetCase{"unit_glued_to_the_number_stays_one_value",
                {"x", "12.5kg", std::nullopt},
                "",
                "ok",
                "x",
                "12.5kg",
                "kg",
                true},
        SetCase{"given_unit_wins", {"x", " 7 ", std::string(" g ")}, "", "ok", "x", "7", "g", true},
        SetCase{"exact_symbol_before_other_case", {"X", "3", std::nullopt}, "", "ok", "X", "3", "kg", true},
        SetCase{"other_case_finds_the_row", {"N", "4", std::nullopt}, "", "ok", "n", "4", "", true},
        SetCase{"found_input_is_not_in_the_form",
                {"n", "3", std::nullopt},
                "n",
                "the open capability has no input \"n\"",
                "n",
                "1",
                "",
                false},
        SetCase{"unknown_input",
                {"zeta", "3", std::nullopt},
                "",
                "the open capability has no input \"zeta\"",
                "x",
                "1",
                "kg",
                false},
        SetCase{"unit_on_a_unitless_input_keeps_the_value_unedited",
                {"n", "4", std::string("kg")},
                "",
                "n has no unit",
                "n",
                "4",
                "",
                false},
        SetCase{"unitless_value_with_words_stays_whole", {"n", "4 kg", std::nullopt}, "", "ok", "n", "4 kg", "", true},
        SetCase{"choice_spelled_as_allowed", {"mode", "FAST", std::nullopt}, "", "ok", "mode", "Fast", "", true},
        // A choice is named as the engine reads it at every door, and refused with the engine's reason.
        SetCase{"choice_read_as_solve_reads_it", {"mode", " slow\n", std::nullopt}, "", "ok", "mode", "slow", "", true},
        SetCase{"default_on_a_required_choice_fails",
                {"mode", "DEFAULT", std::nullopt},
                "",
                "mode: one of Fast, slow; got 'DEFAULT'",
                "mode",
                "1",
                "",
                false},
        SetCase{
            "default_clears_an_optional_choice", {"shape", "DEFAULT", std::nullopt}, "", "ok", "shape", "", "", true},
        SetCase{"choice_ignores_a_unit", {"shape", "flat", std::string("kg")}, "", "ok", "shape", "flat", "", true},
        SetCase{"boolean_values", {"flag", "True", std::nullopt}, "", "ok", "flag", "true", "", true},
        SetCase{"boolean_read_as_solve_reads_it", {"flag", "yes", std::nullopt}, "", "ok", "flag", "true", "", true},
        SetCase{"boolean_refuses_others",
                {"flag", "maybe", std::nullopt},
                "",
                "flag: expected true or false, got 'maybe'",
                "flag",
                "1",
                "",
                false}));

TEST(PerformFind, RefusedOnAProcedureAndMovesTheTargetOnAFormula) {
    Fixture f;
    EXPECT_EQ(f.message(act::Find{"x"}), "no capability is open (open one first)");
    f.fixture_page(false);
    EXPECT_EQ(f.message(act::Find{"x"}),
              "this capability is a procedure: its outputs are fixed (find is for a formula)");
    f.fixture_page(true);
    EXPECT_EQ(f.message(act::Find{"zeta"}), "the formula has no symbol \"zeta\"");
    EXPECT_FALSE(f.app.page()->edited);
    EXPECT_EQ(f.message(act::Find{"N"}), "ok");
    // The target takes the page's spelling n, not the N that was written. X below matches exactly,
    // so it is not taken for x.
    EXPECT_EQ(f.app.page()->data.target, std::optional<std::string>("n"));
    EXPECT_TRUE(f.app.page()->edited);
    EXPECT_TRUE(f.app.edited_at);
    EXPECT_EQ(f.message(act::Find{"X"}), "ok");
    EXPECT_EQ(f.app.page()->data.target, std::optional<std::string>("X"));
}

// Names of set and find on pages whose symbols differ only in case: the symbol written exactly
// wins, another case only when one symbol fits that way, and several fits fail the step, name
// them and change nothing.
struct NameCase {
    const char* name;
    Action action;
    const char* found;    // the input solved for, or ""
    const char* message;  // "ok" or the step's message
    const char* changed;  // the row set, or the new target of a find; "" when nothing changes
};

class PerformByName : public ::testing::TestWithParam<NameCase> {};

TEST_P(PerformByName, ExactSymbolOrTheOneFitElseNothing) {
    const NameCase& c = GetParam();
    Fixture f;
    CapabilityPage page;
    page.key = "by_name";
    page.data.model = "computational_biology";
    page.data.relation = true;
    // The three n_ symbols are equal when case is ignored, so N_aa, which is none of them exactly,
    // fits all three. N stands alone, so n finds it.
    page.data.inputs = {input("n_AA", "1", "integer"), input("n_Aa", "1", "integer"), input("n_aa", "1", "integer"),
                        input("N", "1", "integer")};
    if (*c.found) page.data.target = c.found;
    f.app.view = std::move(page);
    const std::optional<std::string> target_before = f.app.page()->data.target;
    EXPECT_EQ(f.message(c.action), c.message);
    const bool is_set = std::holds_alternative<act::Set>(c.action);
    for (const FormInput& in : f.app.page()->data.inputs)
        EXPECT_EQ(in.value_text, is_set && in.symbol == c.changed ? "5" : "1") << in.symbol;
    if (!is_set) {
        EXPECT_EQ(f.app.page()->data.target, *c.changed ? std::optional<std::string>(c.changed) : target_before);
    }
    EXPECT_EQ(f.app.page()->edited, *c.changed != 0);
    EXPECT_EQ(f.app.edited_at.has_value(), *c.changed != 0);
}

// Set looks only among the rows in the form. With n_AA solved for, N_aA therefore fits just n_Aa
// and n_aa, and n_AA itself is refused rather than falling back to one of those two. Find looks
// among all the symbols, so with n_aa solved for its message still names three. The fits are
// listed in the page's order.
INSTANTIATE_TEST_SUITE_P(
    Cases, PerformByName,
    ::testing::Values(
        NameCase{"set_exact_lower", act::Set{"n_aa", "5", std::nullopt}, "", "ok", "n_aa"},
        NameCase{"set_exact_mixed", act::Set{"n_Aa", "5", std::nullopt}, "", "ok", "n_Aa"},
        NameCase{"set_exact_upper", act::Set{"n_AA", "5", std::nullopt}, "", "ok", "n_AA"},
        NameCase{"set_one_fit_in_other_case", act::Set{"n", "5", std::nullopt}, "", "ok", "N"},
        NameCase{"set_several_fits", act::Set{"N_aa", "5", std::nullopt}, "",
                 "N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown", ""},
        NameCase{"set_several_fits_all_upper", act::Set{"N_AA", "5", std::nullopt}, "",
                 "N_AA fits n_AA, n_Aa and n_aa: write the symbol as shown", ""},
        // The input solved for is not in the form: the fits named are the rows shown.
        NameCase{"set_fits_among_the_rows_shown", act::Set{"N_aA", "5", std::nullopt}, "n_AA",
                 "N_aA fits n_Aa and n_aa: write the symbol as shown", ""},
        NameCase{"set_one_fit_beside_the_found_input", act::Set{"n_AA", "5", std::nullopt}, "n_aa",
                 "ok", "n_AA"},
        NameCase{"set_the_found_input_written_exactly", act::Set{"n_AA", "5", std::nullopt}, "n_AA",
                 "the open capability has no input \"n_AA\"", ""},
        NameCase{"set_no_fit", act::Set{"n_ab", "5", std::nullopt}, "", "the open capability has no input \"n_ab\"",
                 ""},
        NameCase{"find_exact", act::Find{"n_Aa"}, "", "ok", "n_Aa"},
        NameCase{"find_one_fit_in_other_case", act::Find{"n"}, "", "ok", "N"},
        NameCase{"find_several_fits", act::Find{"N_aa"}, "n_aa",
                 "N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown", ""},
        NameCase{"find_no_fit", act::Find{"m"}, "", "the formula has no symbol \"m\"", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PerformWithoutAPage, KindsThatNeedAPageSaySo) {
    Fixture f;
    for (const Action& a : {Action(act::Set{"x", "1", std::nullopt}), Action(act::Find{"x"}), Action(act::Compute{}),
                            Action(act::Reset{}), Action(act::SelectTab{Tab::Figures})})
        EXPECT_EQ(f.message(a), "no capability is open (open one first)") << describe_action(a);
    EXPECT_EQ(f.message(act::CopyAnswer{}), "no capability is open");
}

TEST(PerformChoose, CountsResultsFromOne) {
    Fixture f;
    f.app.search_text = "gc content";
    // Runs the same search with the same limit to learn the count, so the expected messages do not
    // depend on the model's contents as long as fewer than 99 results come back.
    const size_t n = search_model(f.app.search_text, search_limit).size();
    ASSERT_GT(n, 0u);
    EXPECT_EQ(f.message(act::Choose{0}), fmt::format("there are {} search results, not 0", n));
    EXPECT_EQ(f.message(act::Choose{99}), fmt::format("there are {} search results, not 99", n));
    EXPECT_EQ(f.message(act::Choose{1}), "ok");
    ASSERT_TRUE(f.app.page());
    // The action counts from 1 and the app from 0, so the first result is stored as index 0.
    EXPECT_EQ(f.app.selected_search_result, 0u);
    f.app.search_text = "zzzqqxj";
    EXPECT_EQ(f.message(act::Choose{1}), "there are no search results (search first)");
}

TEST(PerformOpen, ByWordsOrRefused) {
    Fixture f;
    EXPECT_EQ(f.message(act::Open{"nomodel", std::nullopt}), "no model \"nomodel\" in this app");
    EXPECT_EQ(f.message(act::Open{"computational_biology", std::string("x")}),
              "no capability \"x\" in Computational Biology");
    // The model is found by its title and the capability in another case; the page then holds the
    // key as the model spells it.
    EXPECT_EQ(f.message(act::Open{"Computational Biology", std::string("BIO_GC_CONTENT")}), "ok");
    ASSERT_TRUE(f.app.page());
    EXPECT_EQ(f.app.page()->key, "bio_gc_content");
    // Planted to show that opening a model clears a notice as well as the open page. The name
    // below is accepted with a hyphen, and the empty capability in the resulting key stands for
    // the model alone.
    f.app.not_read_notice = NotReadNotice{"no", {}};
    EXPECT_EQ(f.message(act::Open{"computational-biology", std::nullopt}), "ok");
    EXPECT_FALSE(f.app.page());
    EXPECT_FALSE(f.app.not_read_notice);
    EXPECT_EQ(f.app.current_capability, std::optional<ModelKey>(ModelKey{"computational_biology", ""}));
}

TEST(PerformResize, AsksTheWindowForTheInnerSize) {
    Fixture f;
    EXPECT_EQ(f.message(act::Resize{1600, 1000}), "ok");
    EXPECT_EQ(f.asked_size, std::make_pair(1600.0f, 1000.0f));
    f.ctx.request_inner_size = nullptr;  // no window: nothing to ask
    EXPECT_EQ(f.message(act::Resize{800, 600}), "ok");
}

TEST(PerformRunnerKinds, AnswerNullAndChangeNothing) {
    Fixture f;
    f.fixture_page(true);
    // The report is compared as text before and after, so a change to anything it covers fails the
    // test without the fields being listed.
    const std::string before = tal::json::write(state_report(f.app, f.ctx));
    for (const Action& a :
         {Action(act::Wait{5}), Action(act::WaitIdle{}), Action(act::Screenshot{"a.png", std::nullopt}),
          Action(act::State{std::string("s.json")}), Action(act::Quit{}), Action(act::Do{"open ace", true}),
          Action(act::RecordStart{"v.mp4", 30}), Action(act::RecordStop{}), Action(act::Caption{"hi", 2.0f}),
          Action(act::Title{"T", "", std::nullopt, std::nullopt, std::nullopt}), Action(act::Narrate{"x", {}, false}),
          Action(act::Chapter{"c"}), Action(act::Zoom{std::nullopt, 2.0f}), Action(act::Highlight{"answer", {}})}) {
        auto r = perform_action(f.app, f.ctx, a);
        ASSERT_TRUE(r) << describe_action(a);
        EXPECT_TRUE(r->is_null()) << describe_action(a);
    }
    EXPECT_EQ(tal::json::write(state_report(f.app, f.ctx)), before);
}

TEST(PerformReading, NumbersOutOfRangeAreWrapped) {
    Fixture f;
    EXPECT_EQ(f.message(act::Reading{uint64_t(1)}), "no question's reading is on screen");
    NotReadNotice notice{"not read",
                         {make_search_hit("computational_biology", "bio_ace", "ACE", "Ecology", 1),
                          make_search_hit("computational_biology", "bio_gc_content", "GC", "Seq", 1)}};
    f.app.not_read_notice = notice;
    EXPECT_EQ(f.message(act::Reading{uint64_t(99)}), "closest capabilities: there is no number 99: 2 on screen");
    EXPECT_EQ(f.message(act::Reading{std::string("warp")}), "closest capabilities: nothing titled \"warp\" on screen");
    EXPECT_EQ(f.message(act::Close{}), "nothing to close (no enlarged figure, no About box)");
}

// The GC-content page driven by words, computed for real: the jobs run at once and their
// results are taken as a frame would.
struct Driven : Fixture {
    std::vector<std::function<void()>> held;
    Driven() {
        // The base constructor has already set a start_thread that drops its work; the one below
        // replaces it. Sender and receiver must come from the same channel, or results would never
        // reach drain_job_results.
        auto channel = make_job_channel(std::make_shared<Waker>());
        app.job_sender = channel.sender;
        app.job_receiver = std::move(channel.receiver);
        app.jobs.start_thread = [this](std::function<void()> body) -> tal::Result<void> {
            held.push_back(std::move(body));
            return {};
        };
        // No figure is drawn in these tests: the raster is null and the figure list below is
        // empty.
        app.jobs.rasterize = [](std::string_view, bool, float) -> std::shared_ptr<const FigureRaster> {
            return nullptr;
        };
        app.jobs.figures = [](const ModelRegistration&, std::string_view, bool) { return std::vector<FigureEntry>(); };
    }
    // Works on the test's own thread until no job waits and no edit is pending, so the test then
    // reads a finished page.
    void settle() {
        while (!held.empty()) {
            // The batch is moved out first because a running job may start another, which appends
            // to held; looping over held itself could then use invalid iterators. A job added this
            // way waits for the next round.
            auto jobs = std::move(held);
            held.clear();
            for (auto& job : jobs) job();
            // Results enter the app here, after the whole batch has run. If taking them starts
            // more jobs, the loop picks those up.
            drain_job_results(app, [](const std::string&, const FigureRaster&) { return nullptr; });
        }
        if (app.edited_at) {
            // Moves the edit one second into the past, so the debounce is due at once instead of
            // after a real wait. The call below has to clear edited_at, or the recursion would not
            // end; the recursion then runs the jobs that call started.
            app.edited_at = std::chrono::steady_clock::now() - std::chrono::seconds(1);
            (void)fire_edit_debounce(app, std::chrono::steady_clock::now());
            settle();
        }
    }
    tal::json::Value state() { return state_report(app, ctx); }
};

TEST(DrivenByWords, GcContentPage) {
    Driven d;
    EXPECT_EQ(d.message(act::CopyAnswer{}), "no capability is open");
    EXPECT_EQ(d.message(act::Open{"nomodel", std::nullopt}), "no model \"nomodel\" in this app");
    EXPECT_EQ(d.message(act::Open{"computational_biology", std::string("BIO_GC_CONTENT")}), "ok");
    d.settle();
    EXPECT_EQ(d.message(act::Find{"seq"}),
              "this capability is a procedure: its outputs are fixed (find is for a formula)");
    EXPECT_EQ(d.message(act::Set{"SEQ", "ACGU", std::string("kg")}), "SEQ has no unit");
    // Taken before settle: the refused unit has still left ACGU in the field, but the page counts
    // as unedited, so page and answer are still marked as the worked example.
    const tal::json::Value after_set = d.state();
    const tal::json::Value* fields = after_set.find("inputs")->find("fields");
    ASSERT_TRUE(fields && !fields->items().empty());
    EXPECT_EQ(fields->items()[0].find("value")->text(), "ACGU");
    EXPECT_TRUE(after_set.find("capability")->find("worked_example")->as_bool());
    EXPECT_TRUE(after_set.find("answer")->find("worked_example")->as_bool());

    auto copied = perform_action(d.app, d.ctx, act::CopyAnswer{});
    ASSERT_TRUE(copied) << copied.error().message;
    // This answer belongs to the inputs before ACGU, which has one G and one C among four letters
    // and would give (1 + 1) / 4 = 0.5.
    EXPECT_EQ(tal::json::write(*copied), R"({"copied":"0.625"})");

    const tal::json::Value page = d.state();
    EXPECT_EQ(tal::json::write(*page.find("explanation")->find("formula")), R"("GC = (n_(G) + n_(C)) / n")");

    // Set accepts 123 as the text of the field; the refusal comes from the computation that settle
    // sets off.
    EXPECT_EQ(d.message(act::Set{"seq", "123", std::nullopt}), "ok");
    d.settle();
    // Copies the answer, since find points into the state returned by this call, which is gone at
    // the end of the statement.
    const tal::json::Value answer = *d.state().find("answer");
    ASSERT_EQ(answer.members().size(), 5u) << tal::json::write(answer);
    EXPECT_EQ(tal::json::write(*answer.find("state")), R"("refused")");
    EXPECT_EQ(tal::json::write(*answer.find("title")), R"("An input cannot be used")");
    EXPECT_EQ(tal::json::write(*answer.find("outcome")), R"("INVALID_INPUT")");
    EXPECT_FALSE(answer.find("worked_example")->as_bool());
    EXPECT_TRUE(answer.find("message")->is_string());
    EXPECT_EQ(answer.members()[4].first, "message");
}

// The genetics pages whose inputs differ only in case: a name that fits several of them only
// ignoring case fails and changes nothing, and the symbol written exactly is set.
TEST(DrivenByWords, NamesThatFitSeveralInputsOnlyIgnoringCase) {
    Driven d;
    auto values = [&] {
        std::vector<std::string> out;
        // Held in a variable so that the items the loop walks stay alive.
        const tal::json::Value state = d.state();
        for (const tal::json::Value& field : state.find("inputs")->find("fields")->items())
            out.push_back(field.find("symbol")->text() + "=" + field.find("value")->text());
        return out;
    };
    using Values = std::vector<std::string>;
    ASSERT_EQ(d.message(act::Open{"computational_biology", std::string("bio_hardy_weinberg_test")}), "ok");
    d.settle();
    EXPECT_EQ(d.message(act::Set{"N_aa", "5", std::nullopt}),
              "N_aa fits n_AA, n_Aa and n_aa: write the symbol as shown");
    EXPECT_EQ(values(), (Values{"n_AA=298", "n_Aa=489", "n_aa=213"}));
    EXPECT_FALSE(d.app.page()->edited);
    EXPECT_EQ(d.message(act::Set{"n_aa", "5", std::nullopt}), "ok");
    EXPECT_EQ(values(), (Values{"n_AA=298", "n_Aa=489", "n_aa=5"}));

    ASSERT_EQ(d.message(act::Open{"computational_biology", std::string("bio_linkage_disequilibrium")}), "ok");
    d.settle();
    EXPECT_EQ(d.message(act::Set{"N_ab", "1", std::nullopt}),
              "N_ab fits n_AB, n_Ab, n_aB and n_ab: write the symbol as shown");
    EXPECT_EQ(values(), (Values{"n_AB=40", "n_Ab=10", "n_aB=10", "n_ab=40"}));
    // Written exactly, n_aB is set although the other three fit it too when case is ignored: its
    // 10 becomes 1 and the others stay.
    EXPECT_EQ(d.message(act::Set{"n_aB", "1", std::nullopt}), "ok");
    EXPECT_EQ(values(), (Values{"n_AB=40", "n_Ab=10", "n_aB=1", "n_ab=40"}));
}

}  // namespace
