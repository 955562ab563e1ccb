// The JSON step form: a string is a text line; an object names its action and gives each argument a
// key. Numbers are judged on their JSON text.
#include "action/step.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio;

// Reads the text without step_read_limits, unlike read_under_limits below. The parsed document
// ends with this call while the tests go on using the step, so they rely on the step not pointing
// into it.
tal::Result<Step> step_of(std::string_view json) {
    auto doc = tal::json::parse(json);
    // The prefix keeps a typing error in a test's own JSON apart from a message of parse_step,
    // which is what the rows compare.
    if (!doc.ok()) return tal::PyError{tal::ErrorKind::Value, "bad test JSON: " + doc.error.message};
    return parse_step(*doc.value);
}

// One row of the table: a step as JSON and the one text expected from it. Success and refusal
// share the result column, so a row that should be refused but is accepted fails with the action's
// description in view.
struct StepCase {
    const char* name;
    // Written as a raw string because the spelling matters: 1.50 must come back as "1.50" in set,
    // and an index of 1.0 or 1e0 is refused although both equal 1.
    const char* json;
    const char* result;  // the action's description, or the message
};

// An object whose word has no form of its own is turned into a text line and read as one. So
// "frobnicate" with args "3" is reported as "frobnicate 3", and "next" with text "figure" works
// like the line "next figure". When both text and args are given, text is used.
class ParseStep : public ::testing::TestWithParam<StepCase> {};

// The description covers the action alone. A step's hold and wait do not appear in it, so accepted
// values of those are checked in the ParseStepSettings tests and just the refusals of hold stand
// in this table.
TEST_P(ParseStep, GivesTheActionOrTheMessage) {
    auto r = step_of(GetParam().json);
    // The description is written as a text line, so a row also shows which line the object stands
    // for: region "answer" with amount "up" becomes "scroll answer -300".
    EXPECT_EQ(r ? describe_action(r->action) : r.error().message, GetParam().result);
}

// Many rows fix which of two things wins. The action's own message comes before that of hold, so a
// find without a symbol and with hold -1 complains about the symbol. A blank question hides a
// usable text. Resize takes width and height just when both are numbers and otherwise falls back
// to size, so width 1600 with size 800x600 gives 800x600. A wait whose ms is not a whole number
// means wait idle, while 600001 is refused as too long.
INSTANTIATE_TEST_SUITE_P(
    Objects, ParseStep,
    ::testing::Values(
        StepCase{"string_is_text_form", R"("set seq ACGT")", "set seq ACGT"},
        StepCase{"string_bad_line", R"("toggle")", "toggle \"\": use toggle nav or toggle theme"},
        StepCase{"number", "3", "an action is a string or an object {\"action\": ...}"},
        StepCase{"list", R"(["home"])", "an action is a string or an object {\"action\": ...}"},
        StepCase{"word_lowered", R"({"action":"HOME"})", "home"},
        StepCase{"word_with_blank_to_text_form", R"({"action":" home"})", "home"},
        StepCase{"number_word_to_text_form", R"({"action":5})",
                 "unknown action \"5\" (docs/DESKTOP_AUTOMATION.md lists them)"},
        StepCase{"null_word", R"({"action":null})", "the object has no \"action\""},
        StepCase{"no_word", R"({"text":"home"})", "the object has no \"action\""},
        StepCase{"unknown_word", R"({"action":"frobnicate","args":"3"})",
                 "unknown action \"frobnicate 3\" (docs/DESKTOP_AUTOMATION.md lists them)"},
        StepCase{"text_form_with_text", R"({"action":"next","text":"figure"})", "next figure"},
        StepCase{"text_wins_over_args", R"({"action":"close","args":"all","text":"reading"})", "close reading"},
        StepCase{"do", R"({"action":"do","text":"open gc content"})", "do open gc content"},
        StepCase{"intent_run_false", R"({"action":"intent","sentence":"open x","run":false})", "plan open x"},
        StepCase{"do_run_not_bool", R"({"action":"do","text":"open x","run":"no"})", "do open x"},
        StepCase{"do_blank", R"({"action":"do","text":"  "})", "intent needs \"text\""},
        StepCase{"plan_ignores_run", R"({"action":"plan","text":"open x","run":true})", "plan open x"},
        StepCase{"ask", R"({"action":"ask","question":"what is gc content?"})", "ask what is gc content?"},
        StepCase{"ask_text_alias", R"({"action":"ask","text":"why?"})", "ask why?"},
        StepCase{"ask_blank_question_hides_text", R"({"action":"ask","question":"  ","text":"why?"})",
                 "ask needs \"question\""},
        StepCase{"set", R"({"action":"set","input":"SEQ","value":"ACGU","unit":"kg"})", "set SEQ ACGU kg"},
        StepCase{"set_symbol_number_value", R"({"action":"set","symbol":"n","value":1.50})", "set n 1.50"},
        StepCase{"set_no_input", R"({"action":"set","value":"1"})", "set needs \"input\""},
        StepCase{"set_no_value", R"({"action":"set","input":"x"})", "set needs \"value\""},
        StepCase{"find", R"({"action":"find","input":"v"})", "find v"},
        StepCase{"find_nothing", R"({"action":"find"})", "find needs \"symbol\""},
        StepCase{"search", R"({"action":"search","text":"gc content  "})", "search gc content"},
        StepCase{"search_query", R"({"action":"search","query":"ace"})", "search ace"},
        StepCase{"search_nothing", R"({"action":"search"})", "search"},
        StepCase{"open_model", R"({"action":"open","model":"computational_biology"})", "open computational_biology"},
        StepCase{"open_capability",
                 R"({"action":"open","model":"computational_biology","capability":"bio_gc_content","path":"x/y"})",
                 "open computational_biology/bio_gc_content"},
        StepCase{"open_empty_capability", R"({"action":"open","model":"m","capability":""})", "open m"},
        StepCase{"open_path", R"({"action":"open","path":"computational_biology/BIO_GC_CONTENT"})",
                 "open computational_biology/BIO_GC_CONTENT"},
        StepCase{"open_only_capability", R"({"action":"open","capability":"bio_gc_content"})",
                 "open needs \"model\" (and \"capability\") or \"path\""},
        StepCase{"choose", R"({"action":"choose","index":2})", "choose 2"},
        StepCase{"choose_zero", R"({"action":"choose","index":0})", "choose needs \"index\" (from 1)"},
        StepCase{"choose_text", R"({"action":"choose","index":"2"})", "choose needs \"index\" (from 1)"},
        StepCase{"figure_index", R"({"action":"figure","index":2})", "figure 2"},
        StepCase{"figure_index_zero", R"({"action":"figure","index":0})", "\"index\" is a whole number from 1"},
        StepCase{"figure_index_text", R"({"action":"figure","index":"2"})", "\"index\" is a whole number from 1"},
        StepCase{"figure_index_fraction", R"({"action":"figure","index":1.0})", "\"index\" is a whole number from 1"},
        StepCase{"figure_index_exponent", R"({"action":"figure","index":1e0})", "\"index\" is a whole number from 1"},
        StepCase{"figure_index_null", R"({"action":"figure","index":null,"title":"Tree"})",
                 "\"index\" is a whole number from 1"},
        StepCase{"enlarge_number", R"({"action":"enlarge","number":-1})", "\"number\" is a whole number from 1"},
        StepCase{"reading_title", R"({"action":"reading","title":"Rarefaction curve"})", "reading Rarefaction curve"},
        StepCase{"figure_title_number", R"({"action":"figure","name":"3"})", "figure 3"},
        StepCase{"figure_nothing", R"({"action":"figure"})", "give \"index\" (from 1) or \"title\""},
        StepCase{"tab", R"({"action":"tab","name":"Figures"})", "tab figures"},
        StepCase{"tab_nothing", R"({"action":"tab"})", "\"\": use inputs, figures or explanation"},
        StepCase{"theme_nothing", R"({"action":"theme"})", "theme toggle"},
        StepCase{"theme_value", R"({"action":"theme","value":"dark"})", "theme dark"},
        StepCase{"nav_show_false", R"({"action":"nav","show":false})", "nav hide"},
        StepCase{"toggle_nav_word", R"({"action":"toggle nav"})", "nav toggle"},
        StepCase{"navigation_value", R"({"action":"navigation","show":"yes","value":"on"})", "nav show"},
        StepCase{"scroll", R"({"action":"scroll","region":"answer","amount":"up"})", "scroll answer -300"},
        StepCase{"scroll_by_number", R"({"action":"scroll","region":"Inputs","by":-120.5})", "scroll inputs -120.5"},
        StepCase{"scroll_no_region", R"({"action":"scroll","amount":"up"})", "scroll needs \"region\""},
        StepCase{"scroll_bad_region_first", R"({"action":"scroll","region":"figures"})",
                 "\"figures\" does not scroll: use one of navigation, home, model, answer, inputs, explanation, enlarged_figure"},
        StepCase{"scroll_no_amount", R"({"action":"scroll","region":"answer"})", "scroll needs \"amount\""},
        StepCase{"resize_numbers", R"({"action":"resize","width":1600,"height":1000})", "resize 1600x1000"},
        StepCase{"resize_exponent_numbers", R"({"action":"resize","width":1.6e3,"height":1000.0})", "resize 1600x1000"},
        StepCase{"resize_out_of_range", R"({"action":"resize","width":8000,"height":5000.5})",
                 "8000x5000.5: the window is between 640x480 and 7680x4320"},
        StepCase{"resize_width_only_uses_size", R"({"action":"resize","width":1600,"size":"800x600"})",
                 "resize 800x600"},
        StepCase{"resize_text_numbers", R"({"action":"resize","width":"1600","height":"1000"})",
                 "resize needs \"width\" and \"height\" or \"size\""},
        StepCase{"wait_ms", R"({"action":"wait","ms":600000})", "wait 600000"},
        StepCase{"wait_too_long", R"({"action":"wait","ms":600001})", "wait at most 600000 ms"},
        StepCase{"wait_text_is_idle", R"({"action":"wait","ms":"1500"})", "wait idle"},
        StepCase{"wait_fraction_is_idle", R"({"action":"wait","ms":1.5})", "wait idle"},
        StepCase{"wait_nothing_is_idle", R"({"action":"wait"})", "wait idle"},
        StepCase{"wait_idle_word", R"({"action":"wait idle"})", "wait idle"},
        StepCase{"screenshot", R"({"action":"screenshot","path":"a.png","region":"answer"})",
                 "screenshot a.png answer"},
        StepCase{"screenshot_empty_region", R"({"action":"screenshot","file":"a.png","region":""})",
                 "screenshot a.png"},
        StepCase{"screenshot_empty_file", R"({"action":"screenshot","file":""})", "screenshot needs \"file\""},
        StepCase{"state", R"({"action":"state"})", "state"},
        StepCase{"state_empty_file", R"({"action":"state","file":""})", "state"},
        StepCase{"state_file", R"({"action":"state","file":"s.json"})", "state s.json"},
        StepCase{"record_fps_number", R"({"action":"record","file":"video.mp4","fps":30})",
                 "record start video.mp4 30"},
        StepCase{"record_fps_text", R"({"action":"record","file":"v.mp4","fps":"30"})",
                 "\"\"30\"\": frames a second, 1 to 120"},
        StepCase{"record_start_spaced", R"({"action":"record start","file":"my video.mp4"})",
                 "record start \"my video.mp4\""},
        StepCase{"record_stop_by_text", R"({"action":"record","text":"stop"})", "record stop"},
        StepCase{"record_without_file", R"({"action":"record"})", "record start <file.mp4> [fps], or record stop"},
        StepCase{"record_stop_word", R"({"action":"record stop"})", "record stop"},
        StepCase{"chapter", R"({"action":"chapter","text":"One"})", "chapter One"},
        StepCase{"chapter_blank", R"({"action":"chapter","title":" "})", "chapter needs \"title\""},
        StepCase{"narrate", R"({"action":"say","say":"Hello"})", "narrate Hello"},
        StepCase{"narrate_bad_caption", R"({"action":"narrate","text":"Hello","caption":3})",
                 "\"caption\" is true, false or a text"},
        StepCase{"narrate_nothing", R"({"action":"narrate"})", "narrate needs \"text\""},
        StepCase{"zoom_seconds", R"({"action":"zoom","seconds":2})", "zoom out 2s"},
        StepCase{"zoom_region_out", R"({"action":"zoom","region":"out"})", "zoom out"},
        StepCase{"zoom_region_empty", R"({"action":"zoom","region":""})", "zoom out"},
        StepCase{"zoom_region_secs", R"({"action":"zoom","region":"Answer","secs":0.5})", "zoom Answer 0.5s"},
        StepCase{"zoom_seconds_text", R"({"action":"zoom","seconds":"2"})", "\"seconds\" is 0 to 600"},
        StepCase{"zoom_seconds_too_long", R"({"action":"zoom","seconds":600.5})", "\"seconds\" is 0 to 600"},
        StepCase{"title", R"({"action":"title","title":"Intro","sub":"part 1","seconds":3})",
                 "title \"Intro | part 1\" 3s"},
        StepCase{"title_seconds_message_first", R"({"action":"title","seconds":-1})", "\"seconds\" is 0 to 600"},
        StepCase{"title_nothing", R"({"action":"title"})", "title needs \"title\""},
        StepCase{"title_bad_chapter", R"({"action":"title","title":"Intro","chapter":3})",
                 "\"chapter\" is a title, or false"},
        StepCase{"caption", R"({"action":"caption","text":"Step two","seconds":1.5})", "caption \"Step two\" 1.5s"},
        StepCase{"caption_nothing", R"({"action":"caption"})", "caption \"\""},
        StepCase{"highlight", R"({"action":"highlight","region":"ask box"})", "highlight ask box"},
        StepCase{"highlight_nothing", R"({"action":"highlight"})", "highlight needs \"region\""},
        StepCase{"hold_bad", R"({"action":"home","hold":600.5})", "\"hold\" is seconds of video, 0 to 600"},
        StepCase{"hold_null", R"({"action":"home","hold":null})", "\"hold\" is seconds of video, 0 to 600"},
        StepCase{"hold_text", R"({"action":"home","hold":"1"})", "\"hold\" is seconds of video, 0 to 600"},
        StepCase{"action_message_before_hold", R"({"action":"find","hold":-1})", "find needs \"symbol\""}));

TEST(ParseStepSettings, HoldAndWait) {
    // 600 is the largest hold accepted; the table refuses 600.5. The wait here is a real false and
    // is obeyed.
    auto held = step_of(R"({"action":"home","hold":600,"wait":false})");
    ASSERT_TRUE(held);
    EXPECT_EQ(held->hold, 600.0f);
    EXPECT_FALSE(held->wait);

    // Text is not a boolean, so "no" is passed over without a message and the step still waits.
    // The table's row with run "no" works the same way: it stays a do.
    auto plain = step_of(R"({"action":"home","wait":"no"})");
    ASSERT_TRUE(plain);
    // A hold that was not given stays empty and does not become 0, so the two can be told apart.
    EXPECT_EQ(plain->hold, std::nullopt);
    EXPECT_TRUE(plain->wait);

    // A plain string has no keys for hold or wait, so it gets the same defaults as an object that
    // leaves them out.
    auto text = step_of(R"("home")");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->hold, std::nullopt);
    EXPECT_TRUE(text->wait);
}

// For these actions a wait of false is overruled without a message: the steps are accepted and
// come back with wait true. Both spellings of waiting for idleness are tried, since "wait idle" as
// one word and "wait" without ms arrive by different words.
TEST(ParseStepSettings, WaitIdleAndScreenshotAlwaysSettle) {
    for (const char* json : {R"({"action":"wait idle","wait":false})", R"({"action":"wait","wait":false})",
                             R"({"action":"screenshot","file":"a.png","wait":false})"}) {
        auto step = step_of(json);
        // Prints the JSON on failure, because the loop would otherwise not say which of the three
        // steps broke. The assertion also guards the step-> on the next line.
        ASSERT_TRUE(step) << json;
        EXPECT_TRUE(step->wait) << json;
    }
}

TEST(ParseStepFields, TitleChapter) {
    // Here "text" stands in for "title". With no chapter key the title itself becomes the chapter
    // name.
    auto named = step_of(R"({"action":"title","text":"Intro"})");
    ASSERT_TRUE(named);
    // std::get throws if the step holds another action, so a wrong kind of action fails the test
    // here as well.
    EXPECT_EQ(std::get<act::Title>(named->action).chapter, "Intro");

    // False is the way to ask for a title that starts no chapter. It leaves the field empty,
    // unlike a missing key, which takes the title; the table refuses a number such as 3.
    auto none = step_of(R"({"action":"title","title":"Intro","chapter":false})");
    ASSERT_TRUE(none);
    EXPECT_EQ(std::get<act::Title>(none->action).chapter, std::nullopt);

    // Uses the remaining keys together: a chapter of its own in place of the title, "say" for the
    // spoken text, and an empty subtitle.
    auto own = step_of(R"({"action":"title","title":"Intro","chapter":"Start","say":"Welcome","subtitle":""})");
    ASSERT_TRUE(own);
    // A reference into the step, so it is valid just as long as own is.
    const auto& title = std::get<act::Title>(own->action);
    EXPECT_EQ(title.chapter, "Start");
    EXPECT_EQ(title.narrate, "Welcome");
    // The empty subtitle is accepted and arrives as empty text rather than being refused.
    EXPECT_EQ(title.subtitle, "");
}

TEST(ParseStepFields, NarrateCaptionAndBlock) {
    // A caption of true means that the spoken text is also shown, so the field holds "Hello" and
    // not a flag.
    auto shown = step_of(R"({"action":"narrate","text":"Hello","caption":true,"block":true})");
    ASSERT_TRUE(shown);
    EXPECT_EQ(std::get<act::Narrate>(shown->action).caption, "Hello");
    EXPECT_TRUE(std::get<act::Narrate>(shown->action).block);

    // A text replaces the spoken words in the caption. The block of "yes" is not a boolean, so it
    // counts as false and brings no message.
    auto own = step_of(R"({"action":"narrate","text":"Hello","caption":"Hi","block":"yes"})");
    ASSERT_TRUE(own);
    EXPECT_EQ(std::get<act::Narrate>(own->action).caption, "Hi");
    EXPECT_FALSE(std::get<act::Narrate>(own->action).block);

    // Null is accepted here and means no caption, although null is refused for hold and for a
    // figure's index.
    auto hidden = step_of(R"({"action":"narrate","text":"Hello","caption":null})");
    ASSERT_TRUE(hidden);
    EXPECT_EQ(std::get<act::Narrate>(hidden->action).caption, std::nullopt);
}

TEST(ParseStepFields, SetKeepsAnEmptyUnitAndOpenKeepsAnEmptyModel) {
    // The empty unit has to reach the action as "" so that a unit given as empty is not lost on
    // the way.
    auto set = step_of(R"({"action":"set","input":"x","value":"1","unit":""})");
    ASSERT_TRUE(set);
    EXPECT_EQ(std::get<act::Set>(set->action).unit, "");

    // A model key that is present wins over path even when its text is empty: "a/b" is not split
    // into a model and a capability, and the capability stays unset.
    auto open = step_of(R"({"action":"open","model":"","path":"a/b"})");
    ASSERT_TRUE(open);
    EXPECT_EQ(std::get<act::Open>(open->action).model, "");
    EXPECT_EQ(std::get<act::Open>(open->action).capability, std::nullopt);
}

TEST(ParseStepTarget, TakesNumberOnlyWithoutIndex) {
    // Calls the target reader directly on an object with no action key. As index is absent, number
    // is used, and it also wins over the title beside it.
    auto doc = tal::json::parse(R"({"number":3,"title":"Tree"})");
    ASSERT_TRUE(doc.ok());
    auto target = parse_step_target(*doc.value);
    ASSERT_TRUE(target);
    // The type is spelled out so that the target compared is the numeric one and not a title that
    // happens to read "3".
    EXPECT_EQ(*target, Target(uint64_t{3}));
}

}  // namespace

namespace {

// Writes a JSON list of n ones: 3 gives [1,1,1] and 0 gives []. The comma goes before each item
// but the first, so none trails at the end.
std::string ones(size_t n) {
    std::string list = "[";
    for (size_t i = 0; i < n; ++i) list += i ? ",1" : "1";
    return list + "]";
}

// Like step_of followed by the table's comparison, but the parser is given step_read_limits. The
// result is a single string, either the action's description or the message.
std::string read_under_limits(const std::string& line) {
    auto doc = tal::json::parse(line, talvio::step_read_limits);
    // The messages expected below lack this prefix, so an overlong list must get through the
    // parser without an error and be refused by parse_step.
    if (!doc.ok()) return "bad test JSON: " + doc.error.message;
    auto step = talvio::parse_step(*doc.value);
    return step ? talvio::describe_action(step->action) : step.error().message;
}

// A step read under its limits holds no list longer than they keep: it is refused by the list's length,
// wherever the list stands, before any of its action's arguments is read.
TEST(ParseStepLimits, ListsPastTheItemLimitAreRefusedByTheirCount) {
    // The message gives the full length of the list and not the number of items kept, so the count
    // has to go on after the limit is reached.
    EXPECT_EQ(read_under_limits(R"({"action":"set","input":"counts","value":)" + ones(400'000) + "}"),
              "a list in an action holds at most 10,000 items, got 400,000");
    // One item over the limit, two lists deep, and under a key that wait has no use for. The outer
    // lists hold one item each, so the number in the message can come from the inner list alone.
    // The valid ms of 1 does not save the step.
    EXPECT_EQ(read_under_limits(R"({"action":"wait","ms":1,"note":[[)" + ones(10'001) + "]]}"),
              "a list in an action holds at most 10,000 items, got 10,001");
    // Exactly 10,000 items are still allowed, so the step gets as far as its arguments. There it
    // is refused for another reason: a list does not serve as the value of set.
    EXPECT_EQ(read_under_limits(R"({"action":"set","input":"counts","value":)" + ones(10'000) + "}"),
              "set needs \"value\"");
    // The list is the whole step here. A short one such as ["home"] is told that an action is a
    // string or an object, but the length is checked before that, so this one gets the message
    // about its count.
    EXPECT_EQ(read_under_limits(ones(20'000)), "a list in an action holds at most 10,000 items, got 20,000");
}

}  // namespace
