// The state report on a fixture App: its keys in order on each view, the window's measures and
// rectangles in pixels, the navigation rows and search results, idleness, and the capability
// page's answer, inputs, reading, figures and enlarged figure in each of their states.
#include <gtest/gtest.h>

#include <limits>

#include "app/operations.hpp"
#include "automation/state_report.hpp"
#include "base/renderer.hpp"
#include "case_names.hpp"
#include "tal/json.hpp"

namespace {

using namespace talvio;
using tal::json::Value;

TALVIO_PRINT_CASES_BY_NAME

std::vector<std::string> keys(const Value& v) {
    // Keeps the members in the order the report wrote them, so comparing the result with a list
    // fails on a moved key as well as on a lost or added one.
    std::vector<std::string> out;
    for (const auto& [k, _] : v.members()) out.push_back(k);
    return out;
}

// Takes a pointer because find() gives one. A key that is not there prints as "(absent)", which is
// not JSON text, so it can't be mistaken for a key that is there and holds null.
std::string json(const Value* v) { return v ? tal::json::write(*v) : "(absent)"; }

// An App and a drawing context that a test changes by hand. Nothing here draws a frame: what a
// frame would have left behind is written straight into app.last_frame_notes.
struct Fixture {
    App app;
    ActionContext ctx{1200, 800, 1.0f, {}};
    Fixture() {
        // Reports success but drops the function it is given, so no background work runs. A page
        // opened here therefore stays "computing" until the test clears the flag or sets an answer
        // itself, which keeps the expected texts free of timing.
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
    }
    // Builds a new report on each call. A pointer from find() lives no longer than its report, so
    // tests either use it within the same expression, copy the value out, or keep the report in a
    // variable first.
    Value report() { return state_report(app, ctx); }
    // Returns the page the App itself holds, so a change made through the reference shows in the
    // next report().
    CapabilityPage& open(std::string_view key = "bio_ace") {
        open_capability(app, "computational_biology", key, false);
        return *app.page();
    }
    // A page of one input `gap` with a unit, one dimensionless input and a formula's find box.
    CapabilityPage& formula_page() {
        CapabilityPage& page = open();
        // With relation set, the report's inputs carry a find object; FindBoxAndFields clears it
        // later and gets null instead.
        page.data.relation = true;
        FormInput gap;
        gap.symbol = "gap";
        gap.label = "the gap";
        gap.unit = "m";
        gap.type = "number";
        gap.value_text = "2";
        gap.unit_text = "cm";
        gap.required = true;
        // Copies gap and then overrides fields, so k keeps value_text "2", and the expected row
        // for k shows that value too.
        FormInput k = gap;
        k.symbol = "k";
        k.label = "a ratio";
        // Unit "1" marks the input as dimensionless. The unit_text "kg" beside it is there to be
        // ignored: the report must give both unit and unit_default as empty text.
        k.unit = "1";
        k.unit_text = "kg";
        k.type = "choice";
        k.choices = {"a", "b"};
        k.required = false;
        page.data.inputs = {gap, k};
        return page;
    }
};

// The order is part of what is checked. Both views share the keys from app to not_read, apart from
// capability, which stands before path on a capability page; after them come model_page on one
// view and reading to enlarged on the other.
TEST(StateReport, KeysInOrderOnEachView) {
    Fixture f;
    EXPECT_EQ(keys(f.report()),
              (std::vector<std::string>{"app", "window", "view", "model", "path", "search", "navigation", "ask",
                                        "not_read", "model_page", "about", "idle", "rects"}));
    f.open();
    const Value page = f.report();
    EXPECT_EQ(keys(page), (std::vector<std::string>{"app", "window", "view", "model", "capability", "path", "search",
                                                    "navigation", "ask", "not_read", "reading", "answer", "inputs",
                                                    "figures", "explanation", "enlarged", "about", "idle", "rects"}));
    EXPECT_EQ(keys(*page.find("capability")),
              (std::vector<std::string>{"id", "name", "topic", "open", "purpose", "worked_example", "layout", "tab"}));
    // The four keys are there before any answer has come; text is then null, as AnswerInEachState
    // checks.
    EXPECT_EQ(keys(*page.find("explanation")), (std::vector<std::string>{"text", "formula", "purpose", "holds_when"}));
}

TEST(StateReport, HomeNamesTheModel) {
    Fixture f;
    // Takes no App, so the renderer is not part of the fixture and is set here before the report
    // is built. Glow is reported under the name "OpenGL", in the window and again in the about
    // box.
    set_current_renderer(Renderer::Glow);
    const Value r = f.report();
    // Title, version and model count are compared as whole text, so a new version number has to be
    // changed here and in the about check below.
    EXPECT_EQ(json(r.find("app")), R"({"title":"TALVIO Computational Biology","version":"1.5.0","models":1})");
    EXPECT_EQ(
        json(r.find("window")),
        R"({"width":1200.0,"height":800.0,"pixels_per_point":1.0,"theme":"dark","navigation":true,"renderer":"OpenGL"})");
    EXPECT_EQ(json(r.find("view")), R"("model")");
    EXPECT_EQ(json(r.find("model")->find("id")), R"("computational_biology")");
    EXPECT_EQ(r.find("path")->items().size(), 1u);
    // A notice or dialog that is not showing keeps its key with null, so a reader of the report
    // can count on finding it.
    EXPECT_EQ(json(r.find("not_read")), "null");
    EXPECT_EQ(json(r.find("about")), "null");
    EXPECT_EQ(keys(*r.find("model_page")),
              (std::vector<std::string>{"name", "field", "summary", "version", "capabilities", "topics"}));
    // A count and not a list: it changes whenever the model gains or loses a capability.
    EXPECT_EQ(json(r.find("model_page")->find("capabilities")), "83");
    f.app.about_open = true;
    EXPECT_EQ(json(f.report().find("about")),
              R"({"title":"TALVIO Computational Biology","version":"1.5.0","renderer":"OpenGL"})");
}

// For a model id that the index lacks, the id doubles as the name in both model and path, field
// and version become null, and model_page is left out altogether rather than set to null.
TEST(StateReport, ModelMissingFromTheIndexUsesItsId) {
    Fixture f;
    f.app.view = ModelView{"physics"};
    const Value r = f.report();
    EXPECT_EQ(json(r.find("model")), R"({"id":"physics","name":"physics","field":null,"version":null})");
    EXPECT_EQ(json(r.find("path")), R"([{"name":"physics","open":"physics"}])");
    EXPECT_FALSE(r.find("model_page"));
}

struct MeasureCase {
    const char* name;
    float value;
    const char* text;
};
class StateMeasure : public ::testing::TestWithParam<MeasureCase> {};
// The value is a float and must print as the shortest decimal for a float: 0.1f gives "0.1", not
// the long tail it would show once widened to double. Whole values keep ".0" so they still read as
// measures, and NaN and infinity become null because JSON has no number for them.
TEST_P(StateMeasure, ShortestWithPointZeroAndNullWhenNotFinite) {
    EXPECT_EQ(tal::json::write(measure(GetParam().value)), GetParam().text);
}
INSTANTIATE_TEST_SUITE_P(Values, StateMeasure,
                         ::testing::Values(MeasureCase{"whole", 640.0f, "640.0"}, MeasureCase{"tenth", 0.1f, "0.1"},
                                           MeasureCase{"half", 1.5f, "1.5"}, MeasureCase{"negative", -3.0f, "-3.0"},
                                           MeasureCase{"nan", std::numeric_limits<float>::quiet_NaN(), "null"},
                                           MeasureCase{"infinite", std::numeric_limits<float>::infinity(), "null"}));

TEST(StateReport, WindowMeasuresAndRectanglesInPixels) {
    Fixture f;
    // The reported size is rounded, 899.5 to 900.0 and 600.2 to 600.0, but automatic navigation
    // goes by the unrounded width. It is hidden here although the report says 900.0, and shown
    // once the width really is 900.
    f.ctx = ActionContext{899.5f, 600.2f, 1.0f, {}};
    f.app.navigation_mode = NavigationMode::Automatic;
    Value r = f.report();
    EXPECT_EQ(json(r.find("window")->find("width")), "900.0");
    EXPECT_EQ(json(r.find("window")->find("height")), "600.0");
    EXPECT_EQ(json(r.find("window")->find("navigation")), "false");
    EXPECT_EQ(json(r.find("navigation")->find("shown")), "false");
    f.ctx.window_width = 900;
    EXPECT_EQ(json(f.report().find("window")->find("navigation")), "true");

    f.ctx = ActionContext{800, 600, 1.5f, {}};
    // The Rect holds left, top, right and bottom in points, while the report gives x, y, width and
    // height in pixels. At 1.5 pixels per point the left edge 10 becomes 15, the top 20 becomes
    // 30, the width 110 - 10 = 100 becomes 150 and the height 50 - 20 = 30 becomes 45.
    f.app.last_frame_notes.regions["answer"] = Rect{10, 20, 110, 50};
    // One point is 1.5 pixels here, which shows that rectangles are rounded to whole pixels: the
    // expected width and height are 2.0.
    f.app.last_frame_notes.regions["ask_box"] = Rect{0, 0, 1, 1};
    r = f.report();
    EXPECT_EQ(json(r.find("window")->find("pixels_per_point")), "1.5");
    EXPECT_EQ(json(r.find("rects")), R"({"answer":[15.0,30.0,150.0,45.0],"ask_box":[0.0,0.0,2.0,2.0]})");
}

TEST(StateReport, NavigationRowsOnlyWithoutSearchText) {
    Fixture f;
    // Builds an item ten points high at the given top. Payload, expanded and selected keep their
    // defaults unless the test sets them, and the report then leaves out open, expanded and
    // selected.
    auto item = [](std::string kind, std::string label, float top, bool visible) {
        ScreenItem s;
        s.kind = std::move(kind);
        s.label = std::move(label);
        s.rect = Rect{0, top, 10, top + 10};
        s.visible = visible;
        return s;
    };
    ScreenItem topic = item("topic", "Ecology", 40, true);
    topic.expanded = Expanded::Yes;
    ScreenItem cap = item("capability", "ACE", 60, true);
    cap.payload = "computational_biology/bio_ace";
    cap.selected = true;
    ScreenItem overview = item("overview", "Overview", 0.0f, true);
    overview.payload = "computational_biology";
    // Its top is -0.0 where the overview's is 0.0. The two compare equal with <, yet this row is
    // expected first although it is added last, so the ordering has to tell the signs of zero
    // apart.
    ScreenItem above = item("topic", "Above", -0.0f, true);
    // Listed out of order on purpose: the rows must come out from top to bottom, and the item that
    // is not visible must be dropped.
    f.app.last_frame_notes.screen_items = {cap, overview, topic, item("topic", "Hidden", 80, false), above};
    // Spaces and a no-break space count as no search text, so the navigation rows are still
    // reported.
    f.app.search_text = " \u00a0 ";
    EXPECT_EQ(json(f.report().find("navigation")),
              R"({"shown":true,"rows":[{"kind":"topic","text":"Above"},)"
              R"({"kind":"overview","text":"Overview","open":"computational_biology"},)"
              R"({"kind":"topic","text":"Ecology","expanded":true},)"
              R"({"kind":"capability","text":"ACE","open":"computational_biology/bio_ace","selected":true}]})");
    // With real search text the rows are empty, even though the screen items are still in the
    // notes.
    f.app.search_text = "ace";
    EXPECT_EQ(json(f.report().find("navigation")->find("rows")), "[]");
    f.app.search_text.clear();
    // Hiding the navigation empties the rows as well, again with the screen items still there.
    f.app.navigation_mode = NavigationMode::Hidden;
    EXPECT_EQ(json(f.report().find("navigation")), R"({"shown":false,"rows":[]})");
}

TEST(StateReport, OnlyTheSelectedHitSaysSo) {
    Fixture f;
    f.app.search_text = "gc content";
    // Counted from 0, while the reported index counts from 1, so this selects the hit whose index
    // is 2.
    f.app.selected_search_result = 1;
    const Value report = f.report();
    const Value* results = report.find("search")->find("results");
    // Stops the test here if there are too few hits, because items()[1] is read further down and a
    // later unselected hit is needed as well.
    ASSERT_GE(results->items().size(), 3u);
    for (size_t i = 0; i < results->items().size(); ++i) {
        const Value& hit = results->items()[i];
        EXPECT_EQ(json(hit.find("index")), std::to_string(i + 1));
        // The key is present on the selected hit and absent from the others, rather than false
        // there.
        EXPECT_EQ(hit.find("selected") != nullptr, i == 1);
    }
    EXPECT_EQ(keys(results->items()[1]),
              (std::vector<std::string>{"index", "name", "model", "topic", "open", "selected"}));
    // A selection past the end of the list marks no hit; it is not moved to the last one.
    f.app.selected_search_result = 500;
    const Value unselected = f.report();
    for (const Value& hit : unselected.find("search")->find("results")->items()) EXPECT_FALSE(hit.find("selected"));
}

// Each cause of waiting is set alone and undone before the next, so a "false" can be put down to
// the cause just set. A new cause belongs in the same pattern.
TEST(StateReport, IdleUntilSomethingWaits) {
    Fixture f;
    EXPECT_EQ(json(f.report().find("idle")), "true");
    f.app.reading_in_progress = true;
    EXPECT_EQ(json(f.report().find("idle")), "false");
    EXPECT_EQ(json(f.report().find("ask")->find("reading")), "true");
    f.app.reading_in_progress = false;
    f.app.pending_actions.push_back(act::Compute{});
    EXPECT_EQ(json(f.report().find("idle")), "false");
    f.app.pending_actions.clear();
    f.app.scroll_request = ScrollRequest{"answer"};
    EXPECT_EQ(json(f.report().find("idle")), "false");
    f.app.scroll_request.reset();
    CapabilityPage& page = f.open();
    // The fixture runs no jobs, so the flag set on opening would stay up and hide the causes
    // checked below.
    page.computing = false;
    EXPECT_EQ(json(f.report().find("idle")), "true");
    page.figures.emplace_back();
    // A theme variant still pending for the enlarged picture counts as waiting, even though no
    // figure is enlarged at this point.
    page.figures[0].enlarged_slot.pending_dark = true;
    EXPECT_EQ(json(f.report().find("idle")), "false");
    page.figures[0].enlarged_slot.pending_dark.reset();
    // An answer's figures that the last frame did not lay out yet.
    f.app.figure_generation += 1;
    EXPECT_EQ(json(f.report().find("idle")), "false");
    // The report compares the App's generation with the one the last frame noted. Once the two
    // agree, the new figures count as laid out and the App is idle again.
    f.app.last_frame_notes.figure_generation = f.app.figure_generation;
    EXPECT_EQ(json(f.report().find("idle")), "true");
    // An edit stamped at this very moment keeps the App busy although nothing is queued or
    // computing.
    f.app.edited_at = std::chrono::steady_clock::now();
    EXPECT_EQ(json(f.report().find("idle")), "false");
}

TEST(StateReport, NotReadNoticeListsTheClosest) {
    Fixture f;
    f.app.last_question = "what is love";
    // The hit is made with the name "ACE", but the report prints "ACE species richness estimator":
    // the name comes from the model's own entry and not from the hit.
    f.app.not_read_notice = NotReadNotice{"Not read.",
                                          {make_search_hit("computational_biology", "bio_ace", "ACE", "Ecology", 1)}};
    EXPECT_EQ(
        json(f.report().find("not_read")),
        R"({"question":"what is love","message":"Not read.","closest":[{"index":1,"name":"ACE species richness estimator",)"
        R"("model":"Computational Biology","topic":"Ecology","open":"computational_biology/bio_ace"}]})");
}

// Goes through computing without an answer, refused, and computing again over a solved answer. The
// page is reused, so each step builds on the flags the one before has left.
TEST(CapabilityState, AnswerInEachState) {
    Fixture f;
    CapabilityPage& page = f.open();
    // With no answer yet there are just these two keys: no outcome, no values and no
    // worked_example.
    EXPECT_EQ(json(f.report().find("answer")), R"({"state":"computing","title":"Computing"})");
    EXPECT_EQ(json(f.report().find("explanation")->find("text")), "null");

    Answer refused;
    refused.outcome = "INVALID_INPUT";
    refused.message = "S_obs must be a whole number";
    page.answer = refused;
    // The inputs have not been edited, so the refusal is still reported as the worked example's.
    page.computing = false;
    EXPECT_EQ(json(f.report().find("answer")),
              R"({"state":"refused","title":"An input cannot be used","outcome":"INVALID_INPUT",)"
              R"("worked_example":true,"message":"S_obs must be a whole number"})");

    Answer solved;
    solved.outcome = "SOLVED";
    solved.solved = true;
    // The row holds symbol, meaning, rounded value, full digits and unit in that order; the report
    // puts unit before digits.
    solved.rows = {AnswerRow{"ace", "estimated richness", "9.72", "9.7193277", "1"}};
    solved.formula_line = "ACE: S = ...";
    solved.assumptions = {"a sample"};
    solved.explanation = "Because.";
    page.answer = solved;
    // Computing again over an earlier answer changes the state but not the content: the title
    // stays "Answer" and the old values, method and assumptions are still reported.
    page.computing = true;
    // Turns worked_example to false in two places, the answer and the capability.
    page.edited = true;
    const Value r = f.report();
    EXPECT_EQ(
        json(r.find("answer")),
        R"({"state":"computing","title":"Answer","outcome":"SOLVED","worked_example":false,)"
        R"("values":[{"symbol":"ace","meaning":"estimated richness","value":"9.72","unit":"1","digits":"9.7193277"}],)"
        R"("method":"ACE: S = ...","assumptions":["a sample"]})");
    EXPECT_EQ(json(r.find("explanation")->find("text")), R"("Because.")");
    EXPECT_EQ(json(r.find("capability")->find("worked_example")), "false");
}

TEST(CapabilityState, FindBoxAndFields) {
    Fixture f;
    CapabilityPage& page = f.formula_page();
    Value inputs = *f.report().find("inputs");
    // No target chosen yet: the find box is there with empty texts, which differs from the null of
    // a page without a relation.
    EXPECT_EQ(json(inputs.find("find")), R"({"symbol":"","meaning":""})");
    EXPECT_EQ(json(inputs.find("fields")),
              R"([{"symbol":"gap","meaning":"the gap","value":"2","unit":"cm","unit_default":"m","type":"number",)"
              R"("optional":false,"choices":[]},)"
              R"({"symbol":"k","meaning":"a ratio","value":"2","unit":"","unit_default":"","type":"choice",)"
              R"("optional":true,"choices":["a","b"]}])");
    // The quantity to solve for moves out of the fields and into the find box, so just k is left
    // to fill in.
    page.data.target = "gap";
    inputs = *f.report().find("inputs");
    EXPECT_EQ(json(inputs.find("find")), R"({"symbol":"gap","meaning":"the gap"})");
    ASSERT_EQ(inputs.find("fields")->items().size(), 1u);
    EXPECT_EQ(json(inputs.find("fields")->items()[0].find("symbol")), R"("k")");
    page.data.relation = false;
    EXPECT_EQ(json(f.report().find("inputs")->find("find")), "null");
}

struct TabCase {
    const char* name;
    const char* layout;
    PageTab tab;
    WideTab wide;
    const char* shown;
};
class StateTab : public ::testing::TestWithParam<TabCase> {};
// The layout noted by the last frame decides which tab is reported: page.tab when narrow,
// page.wide_tab when figures and explanation share tabs, and null when the wide layout has no
// tabs. In the tabbed rows the two members differ, so reading the wrong one fails.
TEST_P(StateTab, FollowTheLayoutThatWasDrawn) {
    const TabCase& c = GetParam();
    Fixture f;
    CapabilityPage& page = f.open();
    f.app.last_frame_notes.layout = c.layout;
    page.tab = c.tab;
    page.wide_tab = c.wide;
    const Value r = f.report();
    EXPECT_EQ(json(r.find("capability")->find("tab")), c.shown);
    EXPECT_EQ(json(r.find("capability")->find("layout")), std::string("\"") + c.layout + "\"");
}
INSTANTIATE_TEST_SUITE_P(
    Layouts, StateTab,
    ::testing::Values(TabCase{"narrow_explanation", "narrow", PageTab::Explanation, WideTab::Figures,
                              R"("explanation")"},
                      TabCase{"narrow_inputs", "narrow", PageTab::Inputs, WideTab::Explanation, R"("inputs")"},
                      TabCase{"tabs_explanation", "wide, figures and explanation as tabs", PageTab::Inputs,
                              WideTab::Explanation, R"("explanation")"},
                      TabCase{"tabs_figures", "wide, figures and explanation as tabs", PageTab::Explanation,
                              WideTab::Figures, R"("figures")"},
                      TabCase{"wide", "wide", PageTab::Explanation, WideTab::Explanation, "null"}));

TEST(CapabilityState, ReadingOnItsOwnPageAndOnAnAlternative) {
    Fixture f;
    QuestionReading reading;
    reading.capability = make_search_hit("computational_biology", "bio_ace", "ACE", "Ecology", 1);
    reading.alternatives = {make_search_hit("computational_biology", "bio_chao1", "Chao1", "Ecology", 1)};
    // The two values show how numbers are passed on: "3.0" is reported as "3", while "3.50" keeps
    // its last zero.
    reading.values = {ReadValue{"S_obs", "3.0", ""}, ReadValue{"f1", "3.50", "m"}};
    reading.outcome = "NEEDS_INPUT";
    reading.message = "give f2";
    f.app.question_reading = reading;
    f.app.last_question = "ace of 3";
    // No capability page is open yet, so the key is absent; on a page without a reading it is
    // there and null.
    EXPECT_EQ(json(f.report().find("reading")), "(absent)");
    // Opens the capability the question was read as, so this does not count as the user's own
    // choice.
    choose_capability(f.app, "computational_biology", "bio_ace");
    Value r = *f.report().find("reading");
    EXPECT_EQ(keys(r), (std::vector<std::string>{"question", "status", "capability", "your_choice", "values", "message",
                                                 "other_readings"}));
    EXPECT_EQ(json(r.find("status")), R"("closest match")");
    EXPECT_EQ(json(r.find("your_choice")), "false");
    EXPECT_EQ(json(r.find("values")),
              R"([{"symbol":"S_obs","value":"3","unit":""},{"symbol":"f1","value":"3.50","unit":"m"}])");
    EXPECT_EQ(json(r.find("message")), R"("give f2")");
    EXPECT_EQ(
        json(r.find("other_readings")),
        R"([{"index":1,"name":"Chao1 species richness estimator","model":"Computational Biology","topic":"Ecology",)"
        R"("open":"computational_biology/bio_chao1"}])");
    // The page already says the same thing.
    Answer refused;
    refused.outcome = "MISSING_INPUT";
    // The blanks are deliberate: the two messages are compared without them, so the reading's
    // "give f2" counts as a repeat and is reported as null.
    refused.message = " give f2 ";
    f.app.page()->answer = refused;
    EXPECT_EQ(json(f.report().find("reading")->find("message")), "null");

    // Moving to an alternative makes it the user's choice. The values and the message belonged to
    // the first reading and are dropped, and that first reading is now the one offered under
    // other_readings.
    choose_capability(f.app, "computational_biology", "bio_chao1");
    r = *f.report().find("reading");
    EXPECT_EQ(json(r.find("status")), R"("read as")");
    EXPECT_EQ(json(r.find("your_choice")), "true");
    EXPECT_EQ(json(r.find("values")), "[]");
    EXPECT_EQ(json(r.find("message")), "null");
    EXPECT_EQ(json(r.find("other_readings")->items()[0].find("name")), R"("ACE species richness estimator")");

    f.app.reading_choice.reset();
    EXPECT_EQ(json(f.report().find("reading")), "null");
}

TEST(CapabilityState, FiguresAndTheEnlargedOne) {
    Fixture f;
    CapabilityPage& page = f.open();
    f.app.last_frame_notes.figures_one_at_a_time = true;
    // Without figures, shown is "none" even though the one-at-a-time flag is set, and current
    // stays 1.
    EXPECT_EQ(json(f.report().find("figures")), R"({"count":0,"shown":"none","current":1,"items":[]})");
    for (const char* title : {"Richness", "Rank abundance"}) {
        FigureView v;
        v.entry.title = title;
        v.entry.kind = "bars";
        v.entry.caption = std::string(title) + ".";
        page.figures.push_back(std::move(v));
    }
    // Counted from 0, so the report's current is 2.
    page.selected_figure = 1;
    EXPECT_EQ(
        json(f.report().find("figures")),
        R"({"count":2,"shown":"one at a time","current":2,"items":[{"index":1,"title":"Richness","kind":"bars",)"
        R"("caption":"Richness."},{"index":2,"title":"Rank abundance","kind":"bars","caption":"Rank abundance."}]})");
    // A list the figure clock cut keeps the same four keys: the figures card names the cut.
    page.figures_cut_at = "Score as match varies";
    EXPECT_EQ(keys(*f.report().find("figures")), (std::vector<std::string>{"count", "shown", "current", "items"}));
    page.figures_cut_at.reset();
    f.app.last_frame_notes.figures_one_at_a_time = false;
    // Current has a meaning just while figures are shown one at a time; with all of them on screen
    // it is null.
    EXPECT_EQ(json(f.report().find("figures")->find("current")), "null");
    EXPECT_EQ(json(f.report().find("figures")->find("shown")), R"("all")");

    EXPECT_EQ(json(f.report().find("enlarged")), "null");
    // Also counted from 0: 1 is reported as index 2 of 2, and the value 2 below is already past
    // the end.
    f.app.enlarged_index = 1;
    EXPECT_EQ(json(f.report().find("enlarged")),
              R"({"index":2,"of":2,"title":"Rank abundance","caption":"Rank abundance."})");
    f.app.enlarged_index = 2;  // stale after a recompute with fewer figures
    EXPECT_EQ(json(f.report().find("enlarged")), "null");
}

TEST(CapabilityState, FormulaJoinsTheEquationRuns) {
    Fixture f;
    f.open("bio_gc_content");
    const Value r = f.report();
    // The equation's runs become one line of plain text: a subscript is written as _(G), and the
    // fraction puts its numerator in brackets before the slash.
    EXPECT_EQ(json(r.find("explanation")->find("formula")), R"("GC = (n_(G) + n_(C)) / n")");
    EXPECT_EQ(json(&r.find("explanation")->find("holds_when")->items()[0]), R"("unambiguous DNA or RNA letters")");
    EXPECT_EQ(json(r.find("capability")->find("open")), R"("computational_biology/bio_gc_content")");
    EXPECT_EQ(r.find("path")->items().size(), 2u);
    EXPECT_EQ(json(r.find("view")), R"("capability")");
}

}  // namespace
