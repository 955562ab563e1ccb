// The question reading panel, the not-read notice, the Find row and a long input value, run with
// the real frame in a
// toolkit context without a display: what they write (the toolkit's text log), where they paint
// which colour (the draw lists), the regions they record and what their clicks queue.
#include <gtest/gtest.h>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/identity.hpp"
#include "app/operations.hpp"
#include "headless_ui.hpp"
#include "process_helpers.hpp"
#include "app/reading_rules.hpp"
#include "window/app.hpp"
#include "window/frame_update.hpp"
#include "window/inputs_form.hpp"
#include "window/reading_panel.hpp"

namespace {

using namespace talvio;

struct Frame {
    test::HeadlessUi ui;
    App app;
    FrameInput input;
    Palette palette = make_palette(true);
    explicit Frame(float w = 1320, float h = 860) : ui(w, h) {
        ::setenv("XDG_DATA_HOME", test::make_temp_dir("reading-panel").c_str(), 1);
        app.toolkit = std::make_shared<ToolkitState>();
        app.toolkit->theme = ui.theme;
        app.jobs.start_thread = [](std::function<void()>) -> tal::Result<void> { return {}; };
        // The ask field's focus arriving would swallow a click in that frame.
        app.focus_ask = false;
    }
    void run() {
        ui.frame([&] { update_frame(app, input); });
    }
    // What `draw` writes, drawn alone in a window of its own (the toolkit's text log ends with the
    // window that started it).
    template <class F>
    std::string written(F&& draw, float width = 1000) {
        std::string text;
        ui.frame([&] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::SetNextWindowSize(ImVec2(width, 700));
            ImGui::Begin("panel alone");
            ImGui::LogToBuffer();
            draw();
            text = GImGui->LogBuffer.c_str();
            ImGui::LogFinish();
            ImGui::End();
        });
        // The draw lists are the window's again.
        run();
        return text;
    }
    std::string reading_text(float width = 1000) {
        std::vector<Action> actions;
        FrameNotes record;
        const QuestionReading& r = *app.question_reading;
        const bool same = r.capability.key == app.page()->key;
        return written(
            [&] { show_question_reading(palette, app.last_question, r, same, *app.page(), record, actions); }, width);
    }
    std::string notice_text() {
        FrameNotes record;
        NoticeRequests requests;
        return written([&] { show_not_read_notice(palette, app, *app.not_read_notice, record, requests); });
    }
    bool has(const char* name) const { return app.frame_notes.regions.count(name) > 0; }
    Rect region(const char* name) const { return app.frame_notes.regions.at(name); }
    void click_at(float x, float y) {
        ui.mouse_at(x, y);
        run();
        ui.press_mouse();
        run();
        run();
    }
    void click(const char* name) {
        const Rect r = region(name);
        click_at((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2);
    }
    std::string open_key() const { return app.page() ? app.page()->key : std::string(); }
};

// Whether anything in the colour was painted inside the rectangle: fills and text glyphs carry
// their colour in every vertex.
bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

bool painted(const Rect& r, Rgba colour) {
    const ImU32 c = to_imgui(colour);
    const ImDrawData* data = ImGui::GetDrawData();
    for (int i = 0; i < data->CmdListsCount; ++i)
        for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
            if (v.col == c && v.pos.x >= r.x0 && v.pos.x <= r.x1 && v.pos.y >= r.y0 && v.pos.y <= r.y1) return true;
    return false;
}

SearchHit named_hit(const char* key, size_t name_chars) {
    SearchHit h = make_search_hit(model_id, key, "", "", 0);
    h.name = std::string(name_chars, 'n');
    return h;
}

QuestionReading ace_reading() {
    QuestionReading r;
    r.capability = make_search_hit(model_id, "bio_ace", "", "", 3);
    return r;
}

void show_reading(Frame& f, const QuestionReading& r, const char* question = "ACE with %s%n and {}") {
    f.app.question_reading = r;
    f.app.last_question = question;
    choose_capability(f.app, r.capability.model_id, r.capability.key);
    f.run();
    f.run();
}

TEST(ReadingPanel, SolvedReadingShowsReadAsTheNameAndTheValues) {
    Frame f;
    QuestionReading r = ace_reading();
    r.values = {{"x", "3.0", "m"}, {"y", "2", ""}};
    r.has_answer = true;
    r.outcome = "SOLVED";
    r.message = "a message that is not shown";
    show_reading(f, r);
    ASSERT_TRUE(f.has("reading"));
    std::string t = f.reading_text();
    EXPECT_TRUE(holds(t, "Your question"));
    EXPECT_TRUE(holds(t, "Read as"));
    EXPECT_TRUE(holds(t, "ACE species richness estimator"));
    EXPECT_TRUE(holds(t, "with x = 3 m, y = 2"));
    EXPECT_FALSE(holds(t, "Closest match"));
    EXPECT_FALSE(holds(t, "Other readings"));
    const Rect reading = f.region("reading");
    EXPECT_TRUE(painted(reading, f.palette.accent));  // the capability's name
    EXPECT_FALSE(painted(reading, f.palette.bad));    // no message row
    // The panel stands between the heading and the answer, 10 points above it.
    EXPECT_GT(reading.y0, f.region("capability_name").y1);
    EXPECT_NEAR(f.region("answer").y0 - reading.y1, 10, 1);
}

TEST(ReadingPanel, AmbiguousReadingThenTheUsersChoice) {
    Frame f;
    QuestionReading r = ace_reading();
    r.outcome = "AMBIGUOUS";
    r.message = "Which estimator did you mean?";
    r.alternatives = {make_search_hit(model_id, "bio_shannon_diversity", "", "", 0),
                      make_search_hit(model_id, "bio_simpson_diversity", "", "", 0)};
    show_reading(f, r);
    std::string t = f.reading_text();
    EXPECT_TRUE(holds(t, "Closest match"));
    EXPECT_TRUE(holds(t, "Which estimator did you mean?"));
    EXPECT_TRUE(painted(f.region("reading"), f.palette.bad));
    ASSERT_TRUE(f.has("reading:1") && f.has("reading:2"));
    EXPECT_FALSE(f.has("reading:3"));

    f.click("reading:1");
    EXPECT_EQ(f.open_key(), "bio_shannon_diversity");
    f.run();
    t = f.reading_text();
    EXPECT_TRUE(holds(t, "Read as"));
    EXPECT_TRUE(holds(t, "(your choice)"));
    EXPECT_FALSE(painted(f.region("reading"), f.palette.bad));
    // The other readings start with the reading's own capability.
    f.click("reading:1");
    EXPECT_EQ(f.open_key(), "bio_ace");
}

TEST(ReadingPanel, MessageTheAnswerAlreadyShowsIsNotRepeated) {
    Frame f;
    QuestionReading r = ace_reading();
    r.outcome = "NEEDS_INPUT";
    r.message = "counts is needed";
    show_reading(f, r);
    EXPECT_TRUE(painted(f.region("reading"), f.palette.bad));
    Answer a;
    a.outcome = "NEEDS_INPUT";
    a.message = "counts is needed \n";
    f.app.page()->answer = a;
    f.app.page()->computing = false;
    f.run();
    EXPECT_FALSE(painted(f.region("reading"), f.palette.bad));
}

struct ListCase {
    const char* name;
    float window_width;
    bool inline_row;
};
class OtherReadingsRow : public ::testing::TestWithParam<ListCase> {};
TEST_P(OtherReadingsRow, InlineWhenTheEstimateFitsElseAMenu) {
    const auto& c = GetParam();
    Frame f(c.window_width, 900);
    QuestionReading r = ace_reading();
    r.has_answer = true;
    r.alternatives = {named_hit("bio_shannon_diversity", 20), named_hit("bio_simpson_diversity", 25),
                      named_hit("bio_brillouin_diversity", 30)};
    show_reading(f, r);
    // The panel's column: the frame less its margins of 16 on each side.
    const float column = f.region("reading").width() - 32;
    EXPECT_EQ(column >= 747, c.inline_row) << column;
    for (const char* name : {"reading:1", "reading:2", "reading:3"}) EXPECT_EQ(f.has(name), c.inline_row) << name;
    EXPECT_EQ(f.has("readings_menu"), !c.inline_row);
    if (c.inline_row) return;
    EXPECT_TRUE(holds(f.reading_text(700), "3 more \u25be"));
    f.click("readings_menu");
    ASSERT_EQ(GImGui->OpenPopupStack.Size, 1);
    ImGuiWindow* menu = GImGui->OpenPopupStack[0].Window;
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->Active);
    EXPECT_LE(menu->Size.x, 520);
    // The first entry, just inside the menu's padding.
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    f.click_at(menu->Pos.x + pad.x + 10, menu->Pos.y + pad.y + 6);
    EXPECT_EQ(f.open_key(), "bio_shannon_diversity");
}
INSTANTIATE_TEST_SUITE_P(Widths, OtherReadingsRow,
                         ::testing::Values(ListCase{"wide", 1320, true}, ListCase{"narrow", 800, false}),
                         [](const auto& info) { return std::string(info.param.name); });

NotReadNotice three_closest() {
    NotReadNotice n;
    n.message = std::string(not_read_message);
    n.closest = {make_search_hit(model_id, "bio_ace", "", "", 0),
                 make_search_hit(model_id, "bio_shannon_diversity", "", "", 0),
                 make_search_hit(model_id, "bio_simpson_diversity", "", "", 0)};
    return n;
}

TEST(NotReadNotice, FirstChipSelectedOnArrivalThenTheChosenOne) {
    Frame f;
    f.app.not_read_notice = three_closest();
    f.app.last_question = "xyzzy plugh";
    open_capability(f.app, model_id, "bio_ace", true);
    f.run();
    f.run();
    ASSERT_TRUE(f.has("not_read"));
    std::string t = f.notice_text();
    EXPECT_TRUE(holds(t, std::string(not_read_title)));
    EXPECT_TRUE(holds(t, "xyzzy plugh"));
    EXPECT_TRUE(holds(t, std::string(not_read_message)));
    EXPECT_TRUE(holds(t, std::string(closest_label)));
    EXPECT_TRUE(holds(t, std::string(closest_remark)));
    EXPECT_TRUE(painted(f.region("not_read"), f.palette.bad));
    EXPECT_TRUE(painted(f.region("closest:1"), f.palette.accent_soft));
    EXPECT_FALSE(painted(f.region("closest:3"), f.palette.accent_soft));
    // The notice stands above the page, 10 points over its heading block.
    EXPECT_LT(f.region("not_read").y1, f.region("capability_name").y0);

    f.click("closest:3");
    EXPECT_EQ(f.open_key(), "bio_simpson_diversity");
    ASSERT_TRUE(f.app.not_read_notice);
    f.run();
    EXPECT_TRUE(painted(f.region("closest:3"), f.palette.accent_soft));
    EXPECT_FALSE(painted(f.region("closest:1"), f.palette.accent_soft));

    // "✕" at the right end of the title row closes the notice; the page stays.
    const Rect notice = f.region("not_read");

    f.click_at(notice.x1 - 16 - 12, notice.y0 + 12 + 12);
    EXPECT_FALSE(f.app.not_read_notice);
    EXPECT_EQ(f.open_key(), "bio_simpson_diversity");
    f.run();
    EXPECT_FALSE(f.has("not_read"));
}

TEST(NotReadNotice, NoChipSelectedInTheStartView) {
    Frame f;
    f.app.not_read_notice = three_closest();
    f.run();
    f.run();
    ASSERT_TRUE(f.has("closest:3"));
    for (const char* chip : {"closest:1", "closest:2", "closest:3"})
        EXPECT_FALSE(painted(f.region(chip), f.palette.accent_soft)) << chip;
    // The overview starts below the notice.
    EXPECT_GT(f.region("model_header").y0, f.region("not_read").y1);
}

TEST(NotReadNotice, WithoutClosestOnlyTitleQuestionAndMessage) {
    Frame f;
    f.app.not_read_notice = aborted_reading();
    f.app.last_question = "{} %s";
    f.run();
    f.run();
    std::string t = f.notice_text();
    EXPECT_TRUE(holds(t, std::string(not_read_title)));
    EXPECT_TRUE(holds(t, "{} %s"));
    EXPECT_TRUE(holds(t, f.app.not_read_notice->message));
    EXPECT_FALSE(holds(t, std::string(closest_label)));
    EXPECT_FALSE(holds(t, std::string(closest_remark)));
    EXPECT_FALSE(f.has("closest:1"));
}

// A relation of three symbols, solved for E.
CapabilityData relation_fixture() {
    CapabilityData d;
    d.key = "bio_ace";
    d.model = std::string(model_id);
    d.relation = true;
    // A number without a unit.
    auto number = [](std::string symbol, std::string label, std::string value_text) {
        FormInput input;
        input.symbol = std::move(symbol);
        input.label = std::move(label);
        input.unit = "1";
        input.type = "number";
        input.value_text = std::move(value_text);
        return input;
    };
    d.inputs = {number("E", "kinetic energy", ""), number("m", "mass", "3"), number("v", "speed", "4")};
    d.inputs[0].required = true;
    d.target = d.default_target = "E";
    return d;
}

TEST(FindRow, ChoosingAnotherSymbolSwapsItOutOfTheGrid) {
    Frame f;
    open_capability(f.app, model_id, "bio_ace", false);
    f.app.page()->data = relation_fixture();
    f.run();
    f.run();
    ASSERT_TRUE(f.has("find"));
    {
        FormOutput form;
        ReportedRegions regions;
        std::string t = f.written([&] { show_find_row(f.palette, f.app.page()->data, form, regions); });
        EXPECT_TRUE(holds(t, "Find"));
        EXPECT_TRUE(holds(t, "E   kinetic energy"));
        EXPECT_FALSE(form.edited);
    }
    EXPECT_FALSE(f.has("input:E"));
    EXPECT_TRUE(f.has("input:m"));
    // The find row stands between the inputs' head row and the grid.
    EXPECT_GT(f.region("find").y0, f.region("compute_button").y1);
    EXPECT_LT(f.region("find").y1, f.region("input:m").y0);

    f.click("find");
    f.run();  // the list measures itself in its first frame
    ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->Active);
    // Three lines of equal height with the item spacing between them: the second is "m".
    const ImVec2 pad = ImGui::GetStyle().WindowPadding;
    const float spacing = ImGui::GetStyle().ItemSpacing.y;
    const float line = (list->ContentSize.y - 2 * spacing) / 3;
    f.click_at(list->Pos.x + pad.x + 10, list->Pos.y + pad.y + line + spacing + line / 2);
    EXPECT_EQ(f.app.page()->data.target, "m");
    EXPECT_TRUE(f.app.page()->edited);
    EXPECT_TRUE(f.app.edited_at.has_value());
    f.run();
    EXPECT_TRUE(f.has("input:E"));
    EXPECT_FALSE(f.has("input:m"));
}

TEST(FindRow, OnlyForRelations) {
    Frame f;
    open_capability(f.app, model_id, "bio_ace", false);
    f.run();
    f.run();
    EXPECT_FALSE(f.has("find"));
    EXPECT_TRUE(f.has("input:counts"));
    // The head row's buttons stand at the right end of the card, not of the window.
    const Rect card = f.region("inputs"), compute = f.region("compute_button");
    EXPECT_NEAR(compute.x1, card.x1 - 18, 1);
    EXPECT_LT(f.region("reset_button").x1, compute.x0);
    // Without a Find row the grid starts 4 points below the head row.
    EXPECT_NEAR(f.region("input:counts").y0 - compute.y1, 4, 1);
}

TEST(LongValue, IdleFieldWakesOnAClickWithTheWholeText) {
    Frame f;
    open_capability(f.app, model_id, "bio_reverse_complement", false);
    std::string& value = f.app.page()->data.inputs.at(0).value_text;
    value = std::string(10000, 'A') + "C";
    f.run();
    f.run();
    ASSERT_TRUE(f.has("input:seq"));
    EXPECT_FALSE(ImGui::GetIO().WantTextInput);
    const Rect cell = f.region("input:seq");
    f.click_at(cell.x1 - 40, (cell.y0 + cell.y1) / 2);
    for (int i = 0; i < 3 && !ImGui::GetIO().WantTextInput; ++i) f.run();
    ASSERT_TRUE(ImGui::GetIO().WantTextInput);
    // Typing goes to the end of the whole text: nothing of it is replaced.
    f.ui.type("G");
    f.run();
    f.run();
    EXPECT_EQ(value, std::string(10000, 'A') + "CG");
    EXPECT_TRUE(f.app.page()->edited);
}

}  // namespace
