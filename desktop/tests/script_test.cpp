// Tour scripts: the document's forms, the keys read in a fixed order, comments that keep their
// numbers, the record settings and every message of a bad script.
#include "action/script.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

using namespace talvio;

TALVIO_PRINT_CASES_BY_NAME

struct ScriptCase {
    const char* name;
    const char* text;
    const char* error;  // empty: the script loads
};

class ScriptMessage : public ::testing::TestWithParam<ScriptCase> {};

// load_script returns either the script or one error. Messages are compared whole, so a change of
// wording in the loader must be repeated in the table.
TEST_P(ScriptMessage, LoadsOrNamesItsFirstFault) {
    const ScriptCase& c = GetParam();
    auto script = load_script(c.text);
    if (std::string(c.error).empty()) {
        // error() may be read only when there is no value, hence the condition inside the failure
        // text.
        EXPECT_TRUE(script.has_value()) << (script ? "" : script.error().message);
    } else {
        ASSERT_FALSE(script.has_value());
        EXPECT_EQ(script.error().message, c.error);
    }
}

// Several rows hold two faults to pin which one is reported. A key given twice wins over the bad
// step 7, a bad size over a bad record and the absent steps, and a bad record over a bad scale.
// Wrong types are not treated alike: a size list or a theme number is ignored, while a null record
// or scale is an error. In "comment_keeps_its_number" the comment is step 1 and "home" step 2, so
// the 7 is named as step 3.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptMessage,
    ::testing::Values(
        ScriptCase{"empty_list", "[]", ""},
        ScriptCase{"object_without_steps", "{}", "the script has no \"steps\" list"},
        ScriptCase{"steps_not_a_list", R"({"steps": "home"})", "the script has no \"steps\" list"},
        ScriptCase{"a_string", R"("x")", "a script is a list of actions or an object with \"steps\""},
        ScriptCase{"a_number", "7", "a script is a list of actions or an object with \"steps\""},
        ScriptCase{"null", "null", "a script is a list of actions or an object with \"steps\""},
        ScriptCase{"comment_keeps_its_number", R"(["# note", "home", 7])",
                   "step 3: an action is a string or an object {\"action\": ...}"},
        ScriptCase{"two_steps_lists", R"({"steps": ["home"], "steps": [7]})",
                   "the key \"steps\" is given twice in one object of the script: give each key once"},
        ScriptCase{"key_twice_in_a_step", R"(["home", {"action": "wait", "ms": 1, "ms": 2}])",
                   "the key \"ms\" is given twice in one object of the script: give each key once"},
        ScriptCase{"key_twice_in_the_narration", R"({"narration": {"voice": "a", "voice": "b"}, "steps": []})",
                   "the key \"voice\" is given twice in one object of the script: give each key once"},
        ScriptCase{"size_list_ignored", R"({"size": [1600, 1000], "steps": []})", ""},
        ScriptCase{"size_too_small", R"({"size": "600x400"})", "600x400: the window is between 640x480 and 7680x4320"},
        ScriptCase{"size_reported_before_steps", R"({"size": "600x400", "record": null})",
                   "600x400: the window is between 640x480 and 7680x4320"},
        ScriptCase{"theme_number_ignored", R"({"theme": 1, "steps": []})", ""},
        ScriptCase{"theme_blue", R"({"theme": "blue", "steps": []})", "\"blue\": use dark, light or toggle"},
        ScriptCase{"record_null", R"({"record": null, "steps": []})",
                   "\"record\" is a file name or {\"file\": ..., \"fps\": ...}"},
        ScriptCase{"record_number", R"({"record": 3, "steps": []})",
                   "\"record\" is a file name or {\"file\": ..., \"fps\": ...}"},
        ScriptCase{"record_fps_zero", R"({"record": {"fps": 0}, "steps": []})", "\"0\": frames a second, 1 to 120"},
        ScriptCase{"scale_four", R"({"scale": 4, "steps": []})", ""},
        ScriptCase{"scale_above_four", R"({"scale": 4.01, "steps": []})",
                   "\"scale\" is a number from 0.5 to 4 (1.5 draws the interface half as large again)"},
        ScriptCase{"scale_string", R"({"scale": "2", "steps": []})",
                   "\"scale\" is a number from 0.5 to 4 (1.5 draws the interface half as large again)"},
        ScriptCase{"scale_null", R"({"scale": null, "steps": []})",
                   "\"scale\" is a number from 0.5 to 4 (1.5 draws the interface half as large again)"},
        ScriptCase{"scale_huge_exponent", R"({"scale": 1e400, "steps": []})",
                   "\"scale\" is a number from 0.5 to 4 (1.5 draws the interface half as large again)"},
        ScriptCase{"record_before_scale", R"({"scale": null, "record": null, "steps": []})",
                   "\"record\" is a file name or {\"file\": ..., \"fps\": ...}"}),
    [](const auto& info) { return std::string(info.param.name); });

// A script is measured before its steps are built: too many steps (comments count), another list
// longer than a script's lists may be, or too many values in all are refused, naming the limit;
// at the limits it loads.
std::string repeated(const std::string& item, size_t count) {
    std::string text;
    // The comma goes before each item except the first, so repeated("1", 3) gives "1,1,1" and a
    // count of zero gives an empty text, which is still valid between brackets.
    for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + item;
    return text;
}

TEST(ScriptLimits, MeasuredBeforeTheStepsAreBuilt) {
    struct Case {
        const char* name;
        // Owned strings, unlike the pointers in ScriptCase, because these texts are put together
        // at run time.
        std::string text;
        std::string error;
    };
    // The texts follow this constant but the expected messages spell out 10000, so changing the
    // limit means editing both.
    const size_t most = largest_script_steps;
    // The step limit is inclusive: 10000 steps load and 10001 do not. The 30000 comments are
    // refused although none of them would become a step. The last row stays under both list limits
    // with 9000 steps and lists of 20. Its numbers come to 180,000, so it passes 200,000 only
    // because other values, not just the numbers in the lists, are counted as well.
    const Case cases[] = {
        {"most_steps", "[" + repeated(R"("home")", most) + "]", ""},
        {"one_step_more", "[" + repeated(R"("home")", most + 1) + "]",
         "the script has 10001 steps; a script has at most 10000"},
        {"comments_count", R"({"steps": [)" + repeated(R"("# note")", 3 * most) + "]}",
         "the script has 30000 steps; a script has at most 10000"},
        {"long_value_list",
         R"({"steps": [{"action": "set", "target": "x", "value": [)" + repeated("1", most + 1) + "]}]}",
         "a list in the script has more than 10000 items"},
        {"long_list_beside_the_steps", R"({"narration": {"x": [)" + repeated("1", most + 1) + R"(]}, "steps": []})",
         "a list in the script has more than 10000 items"},
        {"too_many_values",
         R"({"steps": [)" + repeated(R"({"action": "wait", "a": [)" + repeated("1", 20) + "]}", 9000) + "]}",
         "the script is too large: more than 200,000 values at line 1 column "},
    };
    for (const Case& c : cases) {
        auto script = load_script(c.text);
        if (c.error.empty()) {
            EXPECT_TRUE(script.has_value()) << c.name << ": " << (script ? "" : script.error().message);
        } else {
            // A failed ASSERT leaves the whole test, so the cases after it do not run; the name in
            // the output tells where it stopped.
            ASSERT_FALSE(script.has_value()) << c.name;
            // Where the count passes its limit closes the message.
            const std::string& message = script.error().message;
            // An expected text that ends in "column " is compared as a prefix, which leaves the
            // exact column open. A new row with such an ending would get the looser check too. The
            // unbraced else is fine here, as gtest's macros are written not to capture it.
            if (c.error.ends_with("column ")) EXPECT_TRUE(message.starts_with(c.error)) << c.name << ": " << message;
            else EXPECT_EQ(message, c.error) << c.name;
        }
    }
}

// The reader's own fault text follows the fixed start, with its line and column.
TEST(Script, JsonFaultNamesLineAndColumn) {
    // The text stops after the comma. The number 1 would also be a bad step, but the JSON fault is
    // reported first because steps can be read only from a complete document.
    auto script = load_script("[1,");
    ASSERT_FALSE(script.has_value());
    EXPECT_TRUE(script.error().message.starts_with("the script is not valid JSON: ")) << script.error().message;
    EXPECT_NE(script.error().message.find("line 1"), std::string::npos) << script.error().message;
}

TEST(Script, CommentsAreSkippedAndHashLaterIsAStep) {
    // Leading blanks do not stop a text from being a comment. In the raw string "\t" is two
    // characters, which the JSON reader turns into a tab, so the second item begins with a real
    // tab.
    auto script = load_script(R"(["  # a comment", "\t#also", "home"])");
    ASSERT_TRUE(script.has_value());
    ASSERT_EQ(script->steps.size(), 1u);
    EXPECT_EQ(describe_action(script->steps[0].action), "home");
    // A step written as a bare string carries no hold of its own and has wait switched on.
    EXPECT_FALSE(script->steps[0].hold.has_value());
    EXPECT_TRUE(script->steps[0].wait);
}

TEST(Script, StoredKeys) {
    // The theme is matched without regard to case and stored in lower case, while the renderer
    // keeps its spelling: "Dark" becomes "dark" but "GL" stays "GL".
    auto script = load_script(R"({"theme": "Dark", "renderer": "GL", "narration": null, "scale": 1.5, "steps": []})");
    ASSERT_TRUE(script.has_value()) << script.error().message;
    EXPECT_EQ(script->theme, "dark");
    EXPECT_EQ(script->renderer, "GL");
    // A null narration is not the same as an absent one: the optional is filled and holds a JSON
    // null. Code that reads it has to test for both.
    ASSERT_TRUE(script->narration.has_value());
    EXPECT_TRUE(script->narration->is_null());
    // 1.5 has an exact binary form, so plain equality works. A value such as 1.1 would depend on
    // how it is rounded to float.
    EXPECT_EQ(script->scale, 1.5f);
    EXPECT_TRUE(script->steps.empty());
}

TEST(Script, StoresNarrationUnread) {
    auto script = load_script(R"({"narration": null, "renderer": "glow", "steps": []})");
    ASSERT_TRUE(script.has_value()) << script.error().message;
    ASSERT_TRUE(script->narration.has_value());
    EXPECT_TRUE(script->narration->is_null());
    // The loader does not reject this renderer name or change it.
    EXPECT_EQ(script->renderer, "glow");
    // Keys that the script leaves out stay empty optionals and are not filled with a default here.
    EXPECT_FALSE(script->size.has_value());
    EXPECT_FALSE(script->record.has_value());
}

TEST(Script, SizeIsRead) {
    auto script = load_script(R"({"size": "1600x1000", "steps": []})");
    ASSERT_TRUE(script.has_value());
    // Width comes first, then height. The outer parentheses are needed because the preprocessor
    // would otherwise split the macro's arguments at the comma inside the braces.
    EXPECT_EQ(script->size, (std::pair{1600.0f, 1000.0f}));
}

struct RecordCase {
    const char* name;
    // A piece of raw JSON put into the script as it stands, so a plain file name must bring its
    // own quotes.
    const char* record;
    RecordSettings expected;
};

class ScriptRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(ScriptRecord, SettingsAndDefaults) {
    // "record" comes after "steps" in the text here, and its settings must be read all the same.
    auto script = load_script(std::string(R"({"steps": [], "record": )") + GetParam().record + "}");
    ASSERT_TRUE(script.has_value()) << script.error().message;
    ASSERT_TRUE(script->record.has_value());
    const RecordSettings& r = *script->record;
    const RecordSettings& e = GetParam().expected;
    // Fields are compared one at a time, so a failure names the setting that differs. A field
    // added to RecordSettings needs its own line here, or it goes unchecked.
    EXPECT_EQ(r.file, e.file);
    EXPECT_EQ(r.fps, e.fps);
    EXPECT_EQ(r.hold, e.hold);
    EXPECT_EQ(r.pointer, e.pointer);
    EXPECT_EQ(r.frames, e.frames);
}

// A hold outside 0 to 600 is pulled to the nearer end, so 900 becomes 600 and -3 becomes 0,
// whereas an fps of 0 is an error in the table above. A value of the wrong type leaves the
// default: hold stays 1.2, the file name stays empty, and 0 or "yes" does not count as a boolean.
INSTANTIATE_TEST_SUITE_P(
    Script, ScriptRecord,
    ::testing::Values(
        RecordCase{"file_name", R"("video.mp4")", {"video.mp4", 30, 1.2f, true, false}},
        RecordCase{
            "hold_clamped_high", R"({"file": "video.mp4", "hold": 900})", {"video.mp4", 30, 600.0f, true, false}},
        RecordCase{"hold_clamped_low", R"({"hold": -3})", {"", 30, 0.0f, true, false}},
        RecordCase{"hold_text_ignored", R"({"hold": "2"})", {"", 30, 1.2f, true, false}},
        RecordCase{"flags", R"({"pointer": false, "frames": true, "file": 3})", {"", 30, 1.2f, false, true}},
        RecordCase{"flags_not_booleans", R"({"pointer": 0, "frames": "yes"})", {"", 30, 1.2f, true, false}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
