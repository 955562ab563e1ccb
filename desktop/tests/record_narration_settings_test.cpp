// Narration settings of a script: pad and loudness, pronunciation tables inline or from a file, the
// free command, the speech program and voice (missing ones make narration silent, never an error),
// the program's argument list and the voice name.
#include "record/narration_settings.hpp"

#include <optional>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "case_names.hpp"
#include "narration_fixture.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using namespace talvio::record;
namespace fs = std::filesystem;

// The tests compare these texts whole, so a change of wording in the settings reader has to be
// repeated here. The first one is not an error text: it arrives as unavailable_reason in settings
// that were read successfully.
constexpr const char* no_program =
    "no text-to-speech program was found (\"piper\" in the script's narration, TALVIO_PIPER, or piper on the PATH)";
constexpr const char* object_error =
    "\"narration\" is an object: {\"piper\": ..., \"voice\": ..., \"pronunciations\": ...}";
constexpr const char* pad_error = "\"pad\" is 0 to 5 seconds";
constexpr const char* loudness_error = "\"loudness\" is -40 to -5 LUFS, or false";
constexpr const char* command_error = "\"command\" is a list: the program and its arguments, with {wav} for the file";

class NarrationSettingsRead : public test::NarrationEnv {
protected:
    // `base` stands for the script's own folder, against which relative paths in the JSON are
    // resolved; left empty, they stay as written. A script without a "narration" value is a null
    // pointer to the reader, which this helper cannot produce, so the defaults test calls the
    // reader directly for that.
    tal::Result<NarrationSettings> read(const std::string& json, const fs::path& base = {}) {
        auto parsed = tal::json::parse(json);
        EXPECT_TRUE(parsed.ok()) << json;
        return read_narration_settings(&*parsed.value, base);
    }
};

struct ErrorCase {
    const char* name;
    const char* json;
    const char* error;
};

// The pad and loudness rows sit just outside the limits that PadAndLoudnessAtTheirLimits accepts:
// 5.01 against 5, -0.1 against 0, -4.9 against -5, -40.1 against -40. 1e400 is more than a double
// can hold; it still has to parse as JSON, so that the range check is what refuses it. Note that
// `true` is refused for the loudness although `false` is a valid value.
TEST_F(NarrationSettingsRead, MalformedValuesAreErrors) {
    empty_path();
    const ErrorCase cases[] = {
        {"list", "[]", object_error},
        {"text", "\"piper\"", object_error},
        {"pad_over_five", R"({"pad": 5.01})", pad_error},
        {"pad_text", R"({"pad": "1"})", pad_error},
        {"pad_negative", R"({"pad": -0.1})", pad_error},
        {"pad_huge", R"({"pad": 1e400})", pad_error},
        {"loudness_true", R"({"loudness": true})", loudness_error},
        {"loudness_too_loud", R"({"loudness": -4.9})", loudness_error},
        {"loudness_too_quiet", R"({"loudness": -40.1})", loudness_error},
        {"command_empty", R"({"command": []})", command_error},
        {"command_numbers", R"({"command": [1, 2]})", command_error},
        {"inline_bad_table", R"({"pronunciation": "GC"})",
         "a pronunciation list is an object {\"written\": \"spoken\"}"},
    };
    for (const ErrorCase& c : cases) {
        auto settings = read(c.json);
        // Stops the test at the first case that reads without an error, because the next line
        // needs an error to look at; the case name in the message tells which one it was.
        ASSERT_FALSE(settings) << c.name;
        EXPECT_EQ(settings.error().message, c.error) << c.name;
    }
}

TEST_F(NarrationSettingsRead, NothingConfiguredGivesTheDefaultsAndTheReason) {
    empty_path();
    // A missing narration object and an empty one must come out the same.
    for (auto settings : {read_narration_settings(nullptr, {}), read("{}")}) {
        ASSERT_TRUE(settings);
        EXPECT_FLOAT_EQ(settings->pad, 0.45f);
        ASSERT_TRUE(settings->loudness_target);
        EXPECT_FLOAT_EQ(*settings->loudness_target, -16.0f);
        EXPECT_TRUE(settings->pronunciations.empty());
        EXPECT_FALSE(settings->tts_command);
        EXPECT_FALSE(settings->cache_dir);
        EXPECT_EQ(settings->voice_name, "");
        // Finding no program still gives usable settings: the reading succeeds, tts_command is
        // empty and this text says why nothing will be spoken.
        EXPECT_EQ(settings->unavailable_reason.value_or(""), no_program);
    }
}

// Both expectations stand in every row, so a case that sets one value also checks that the other
// keeps its default, 0.45 s or -16 LUFS. An empty `loudness` means that no normalisation is
// wanted.
struct RangeCase {
    const char* name;
    const char* json;
    float pad;
    std::optional<float> loudness;
};

// The limits themselves are allowed. `false` and `null` both switch normalisation off, which
// differs from leaving the key out: that gives -16.
TEST_F(NarrationSettingsRead, PadAndLoudnessAtTheirLimits) {
    empty_path();
    const RangeCase cases[] = {
        {"pad_five", R"({"pad": 5})", 5.0f, -16.0f},
        {"pad_zero", R"({"pad": 0})", 0.0f, -16.0f},
        {"loudness_false", R"({"loudness": false})", 0.45f, std::nullopt},
        {"loudness_null", R"({"loudness": null})", 0.45f, std::nullopt},
        {"loudness_lowest", R"({"loudness": -40})", 0.45f, -40.0f},
        {"loudness_highest", R"({"loudness": -5})", 0.45f, -5.0f},
    };
    for (const RangeCase& c : cases) {
        auto settings = read(c.json);
        ASSERT_TRUE(settings) << c.name << ": " << settings.error().message;
        EXPECT_FLOAT_EQ(settings->pad, c.pad) << c.name;
        // Compared exactly, which works because -40, -16 and -5 have exact float values. The pad
        // needs the tolerant comparison above since 0.45 has none.
        EXPECT_EQ(settings->loudness_target, c.loudness) << c.name;
    }
}

// When both keys are given, the file named by "pronunciations" wins and the inline "pronunciation"
// table is not merged in: the file holds GC and the script AT, and one pair comes out. The key
// "_note" starts with an underscore and is left out of the table, so a word list can carry
// remarks.
TEST_F(NarrationSettingsRead, PronunciationFileIsReadBesideTheScript) {
    empty_path();
    touch("tours/words.json", R"({"GC": "G C", "_note": "comment"})");
    touch("tours/broken.json", R"({"GC": )");
    const fs::path base = dir_ / "tours";
    auto settings = read(R"({"pronunciations": "words.json", "pronunciation": {"AT": "A T"}})", base);
    ASSERT_TRUE(settings) << settings.error().message;
    ASSERT_EQ(settings->pronunciations.size(), 1u);
    EXPECT_EQ(settings->pronunciations[0], (std::pair<std::string, std::string>{"GC", "G C"}));

    // A named file that cannot be read is an error, unlike a missing speech program or voice. The
    // message shows the path after it was joined to the script's folder.
    auto missing = read(R"({"pronunciations": "nothing.json"})", base);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message,
              "could not read " + (base / "nothing.json").string() + ": No such file or directory");
    auto broken = read(R"({"pronunciations": "broken.json"})", base);
    ASSERT_FALSE(broken);
    // Just the path in front is compared; what follows is the JSON parser's own wording.
    EXPECT_TRUE(broken.error().message.starts_with((base / "broken.json").string() + ": ")) << broken.error().message;

    // An object under "pronunciations" names no file and is ignored.
    auto ignored = read(R"({"pronunciations": {"GC": "G C"}})", base);
    ASSERT_TRUE(ignored);
    EXPECT_TRUE(ignored->pronunciations.empty());
    // The inline table may also be a list of pairs, written form first.
    auto inline_list = read(R"({"pronunciation": [["GC", "G C"]]})", base);
    ASSERT_TRUE(inline_list);
    EXPECT_EQ(inline_list->pronunciations.size(), 1u);
}

// A free command takes precedence over "piper": the program "nothing" does not exist, yet no
// reason is set. The number 3 is dropped from the list without an error, whereas a list holding
// nothing but numbers is refused in MalformedValuesAreErrors. Without a "voice_name" the first
// entry of the command, here "say-it", becomes the voice name.
TEST_F(NarrationSettingsRead, FreeCommandKeepsItsTextsAndNamesTheVoice) {
    empty_path();
    auto settings = read(R"({"command": ["say-it", 3, "{wav}"], "piper": "nothing"})");
    ASSERT_TRUE(settings);
    EXPECT_EQ(settings->tts_command, (std::vector<std::string>{"say-it", "{wav}"}));
    EXPECT_EQ(settings->voice_name, "say-it");
    EXPECT_FALSE(settings->unavailable_reason);

    auto named = read(R"({"command": ["say-it"], "voice_name": "stand-in"})");
    ASSERT_TRUE(named);
    EXPECT_EQ(named->voice_name, "stand-in");

    // A command written as one text is not a command: the program is looked for as without it.
    auto text = read(R"({"command": "say-it {wav}"})");
    ASSERT_TRUE(text);
    EXPECT_FALSE(text->tts_command);
    EXPECT_EQ(text->unavailable_reason.value_or(""), no_program);
}

// The reader checks in a fixed order and reports the first thing missing: the program's file, then
// whether a voice is given, then the voice's file. The steps below supply one more of them at a
// time. While the program is missing, voice_name stays empty even if the script sets it.
TEST_F(NarrationSettingsRead, MissingProgramOrVoiceIsAReasonNotAnError) {
    empty_path();
    auto missing = read(R"({"piper": "bin/piper", "voice_name": "ignored"})", "tours");
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->unavailable_reason.value_or(""), "the Piper program tours/bin/piper is not there");
    EXPECT_EQ(missing->voice_name, "");

    const std::string piper = script("bin/piper", "exit 0");
    auto no_voice = read(R"({"piper": "bin/piper"})", dir_);
    ASSERT_TRUE(no_voice);
    EXPECT_EQ(no_voice->unavailable_reason.value_or(""),
              "no voice is given (\"voice\" in the script's narration, or TALVIO_PIPER_VOICE)");

    auto voice_missing = read(R"({"piper": "bin/piper", "voice": "v.onnx"})", dir_);
    ASSERT_TRUE(voice_missing);
    EXPECT_EQ(voice_missing->unavailable_reason.value_or(""),
              "the voice " + (dir_ / "v.onnx").string() + " is not there");

    // The environment names them when the script does not.
    const std::string voice = touch("voices/en_US-amy-medium.onnx");
    ::setenv("TALVIO_PIPER", piper.c_str(), 1);
    ::setenv("TALVIO_PIPER_VOICE", voice.c_str(), 1);
    // The script is an empty object here, so both paths come from the environment, and the voice
    // name is taken from the file name of the voice.
    auto from_env = read("{}");
    ASSERT_TRUE(from_env);
    EXPECT_FALSE(from_env->unavailable_reason);
    EXPECT_EQ(from_env->voice_name, "en_US-amy-medium");
}

struct OptionCase {
    const char* name;
    const char* options;
    // What is expected after the fixed arguments, in the order of the command line and not of the
    // JSON.
    std::vector<std::string> tail;
};

TEST_F(NarrationSettingsRead, ProgramOptionsFollowInTheirOrder) {
    const std::string piper = script("bin/piper", "exit 0");
    const std::string voice = touch("voices/en_US-amy-medium.onnx");
    const OptionCase cases[] = {
        {"scale_and_speaker", R"("speaker": 0, "length_scale": 1.2)", {"--length_scale", "1.2", "--speaker", "0"}},
        {"whole_number", R"("length_scale": 1.0)", {"--length_scale", "1"}},
        {"three_digits", R"("noise_scale": 0.667)", {"--noise_scale", "0.667"}},
        {"text_ignored", R"("noise_w": "0.8")", {}},
        {"all",
         R"("sentence_silence": 0.2, "noise_w": 0.8, "speaker": 3, "noise_scale": 1, "length_scale": 2)",
         {"--length_scale", "2", "--noise_scale", "1", "--noise_w", "0.8", "--speaker", "3", "--sentence_silence",
          "0.2"}},
    };
    for (const OptionCase& c : cases) {
        auto settings = read(
            fmt::format(R"({{"piper": "bin/piper", "voice": "voices/en_US-amy-medium.onnx", {}}})", c.options), dir_);
        ASSERT_TRUE(settings) << c.name;
        // "{wav}" stays in the stored command as a placeholder, since the settings do not know the
        // clip files yet.
        std::vector<std::string> want{piper, "--model", voice, "--output_file", "{wav}", "--quiet"};
        want.insert(want.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(settings->tts_command, want) << c.name;
        EXPECT_EQ(settings->voice_name, "en_US-amy-medium") << c.name;
    }
}

// A piper that exits with 3 is still accepted, so its status says nothing about whether it is
// there. The command keeps the bare name "piper" instead of a full path, and the script's
// "voice_name" takes precedence over the name in the voice file, which would be "v".
TEST_F(NarrationSettingsRead, PiperOnThePathCountsWhateverItsStatus) {
    empty_path();
    script("empty-bin/piper", "exit 3");
    const std::string voice = touch("v.onnx");
    auto settings = read(fmt::format(R"({{"voice": "{}", "voice_name": "Amy"}})", voice));
    ASSERT_TRUE(settings);
    ASSERT_TRUE(settings->tts_command);
    EXPECT_EQ(settings->tts_command->front(), "piper");
    EXPECT_EQ(settings->voice_name, "Amy");
}

// The variable is still set while the second script is read, which shows that the script's "cache"
// wins over it. A relative folder from the script is joined to the script's folder: "clips" under
// "tours" becomes tours/clips.
TEST_F(NarrationSettingsRead, CacheFolderFromScriptOrEnvironment) {
    empty_path();
    ::setenv("TALVIO_TTS_CACHE", "/somewhere/cache", 1);
    auto from_env = read("{}", "tours");
    ASSERT_TRUE(from_env);
    EXPECT_EQ(from_env->cache_dir, fs::path("/somewhere/cache"));
    auto from_script = read(R"({"cache": "clips"})", "tours");
    ASSERT_TRUE(from_script);
    EXPECT_EQ(from_script->cache_dir, fs::path("tours/clips"));
    ::unsetenv("TALVIO_TTS_CACHE");
    // The variable has to be unset by now, or this would not show the fallback, which is tts-cache
    // inside the given output folder. Reading a script alone leaves cache_dir empty, as the
    // defaults test checks.
    EXPECT_EQ(default_narration_settings("out").cache_dir, fs::path("out/tts-cache"));
}

struct PathCase {
    const char* name;
    const char* base;
    const char* text;
    const char* path;
};

// An absolute path ignores the base, and an empty base must not put a slash in front: "words.json"
// stays relative.
TEST(NarrationPaths, ScriptPathsResolveAgainstTheScriptsFolder) {
    const PathCase cases[] = {
        {"relative", "tours", "words.json", "tours/words.json"},
        {"absolute", "tours", "/etc/words.json", "/etc/words.json"},
        {"no_base", "", "words.json", "words.json"},
        {"nested", "a/b", "bin/piper", "a/b/bin/piper"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(resolve_script_path(c.base, c.text), fs::path(c.path)) << c.name;
}

struct VoiceCase {
    const char* name;
    const char* path;
    const char* voice;
};

// One extension is taken off first, then ".onnx" for as long as the name ends in it:
// "a.onnx.onnx.json" becomes "a.onnx.onnx", then "a". A leading dot does not start an extension,
// so ".amy" stays whole. Paths that name no file, such as ".." or one ending in a slash, give an
// empty name.
TEST(NarrationPaths, VoiceNameIsTheStemWithoutOnnx) {
    const VoiceCase cases[] = {
        {"plain", "voices/en_US-amy-medium.onnx", "en_US-amy-medium"},
        {"double_onnx", "a.onnx.onnx.json", "a"},
        {"no_extension", "voices/amy", "amy"},
        {"dot_name", "voices/.amy", ".amy"},
        {"parent", "voices/..", ""},
        {"folder", "voices/", ""},
    };
    for (const VoiceCase& c : cases) EXPECT_EQ(voice_name_from_path(c.path), c.voice) << c.name;
}

}  // namespace
