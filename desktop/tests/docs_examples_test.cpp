// The examples of the user documentation, run as written: every fenced block of docs/*.md whose info
// string says how to run it (docs/README.md) is saved and run through the program itself, headless,
// with a stand-in in front of espeak-ng that notes each text it is given. A page that drifts from
// the program fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "case_names.hpp"
#include "docs_pages.hpp"
#include "process_helpers.hpp"
#include "tal/json.hpp"
#include "tal/text.hpp"

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

// Markdown pages are cut into fenced blocks, and each script, course or control block becomes one
// parameterized test case carrying the file blocks of its page. The examples are gathered before
// any test runs, so the fixture gets a finished list and works in a temporary folder of its own.
// There it saves the page's files, puts a noting espeak-ng first on the PATH, runs the program and
// reads its output as one JSON value per line. The checks then follow those reports to the
// recordings, subtitles and metadata on disk.
TALVIO_PRINT_CASES_BY_NAME

struct Block {
    std::string kind;  // "script", "course", "control", "file", or "" for an excerpt
    std::string name;  // the file name given after the kind
    // The lines between the fences, each ended by a newline and with its indentation kept.
    std::string text;
};

// The fenced blocks of a Markdown text with their info strings read as "LANGUAGE [KIND [NAME]]".
std::vector<Block> fenced_blocks(std::string_view markdown) {
    // A block is kept only once its closing fence is met; one still open at the end of the page is
    // dropped.
    std::vector<Block> blocks;
    std::optional<Block> open;
    for (const std::string& line : test::lines_of(std::string(markdown))) {
        const std::string_view trimmed = tal::text::trim(line);
        if (!trimmed.starts_with("```")) {
            if (open) open->text += line + "\n";
            continue;
        }
        if (open) {
            // Only a bare fence closes a block. A line such as "```json" inside an open block is
            // part of its text.
            if (trimmed == "```") {
                blocks.push_back(std::move(*open));
                open.reset();
            } else {
                // The untrimmed line is stored, although fences are recognized after trimming, so
                // that an indented block keeps its content as written.
                open->text += line + "\n";
            }
            continue;
        }
        std::istringstream info{std::string(trimmed.substr(3))};
        std::string language;
        open = Block{};
        // Extraction stops at the first missing word and leaves the rest empty: "json script
        // tour.json" gives kind "script" and name "tour.json", while "json" alone gives an
        // excerpt. Words are split at white space, so a file name cannot hold a space.
        info >> language >> open->kind >> open->name;
    }
    return blocks;
}

struct Example {
    std::string name;  // page, kind and file, for the test's name
    std::string page;
    Block block;
    std::vector<Block> files;  // the page's file blocks, saved before the example runs
};

// GoogleTest takes only letters, digits and underscores in the name of a case. The cast is needed
// because isalnum is undefined for a negative char, which a non-ASCII byte can be.
std::string case_name(std::string text) {
    for (char& c : text)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return text;
}

// A folder that cannot be read gives an empty list instead of an exception;
// ThePagesHaveNarratedScriptsAndCourses then fails, so missing pages do not pass unnoticed.
std::vector<Example> runnable_examples() {
    std::vector<fs::path> pages;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(test::docs_folder(), ec))
        if (entry.path().extension() == ".md") pages.push_back(entry.path());
    // Directory order is unspecified; sorting keeps the order of the cases the same from run to
    // run.
    std::sort(pages.begin(), pages.end());
    std::vector<Example> examples;
    for (const fs::path& page : pages) {
        std::vector<Block> blocks = fenced_blocks(test::read_file(page));
        std::vector<Block> files;
        // Collected before the examples are built, so an example also gets the file blocks that
        // stand after it on the page.
        for (const Block& b : blocks)
            if (b.kind == "file") files.push_back(b);
        size_t number = 0;
        for (const Block& b : blocks) {
            if (b.kind != "script" && b.kind != "course" && b.kind != "control") continue;
            ++number;
            // The number counts all runnable blocks of the page, named ones too: an unnamed
            // control block after two scripts is "3". Case names must be unique, so two blocks of
            // one kind on a page need file names with different stems.
            const std::string file = b.name.empty() ? std::to_string(number) : fs::path(b.name).stem().string();
            examples.push_back(Example{case_name(page.stem().string() + "_" + b.kind + "_" + file),
                                       page.filename().string(), b, files});
        }
    }
    return examples;
}

// Text that does not parse becomes a string value holding the error and the text. It is no object,
// so the callers' checks fail or find nothing, without an exception here.
Value parse(const std::string& text) {
    auto parsed = tal::json::parse(text);
    return parsed.ok() ? *parsed.value : Value::string("not JSON: " + parsed.error.message + ": " + text);
}

// A missing key, or a value that is no object, gives the shared none, so calls can be nested
// without a check at each level. The result otherwise refers into the argument, which must outlive
// it.
const Value& get(const Value& value, std::string_view key) {
    static const Value none;
    const Value* found = value.is_object() ? value.find(key) : nullptr;
    return found ? *found : none;
}

bool is_true(const Value& v) { return v.is_bool() && v.as_bool(); }

// The narration settings that an example speaks with through a command: the script's own, or a
// course's defaults.
bool speaks_through_a_command(const Block& block) {
    const Value doc = parse(block.text);
    const Value& narration = block.kind == "course" ? get(get(doc, "defaults"), "narration") : get(doc, "narration");
    // Only a command given as an array counts.
    return get(narration, "command").is_array();
}

// ---- the extraction itself ----

TEST(DocsExampleBlocks, InfoStringsNameKindAndFile) {
    const std::string markdown =
        "text\n"
        "```json script tour.json\n[\"home\"]\n```\n"
        "- item\n"
        "   ```json\n   {\"excerpt\": true}\n   ```\n"
        "```json file lessons/a.json\n{}\n```\n"
        "```text control\nhome\n\nabout\n```\n"
        "| ```` ```json course NAME ```` | in a table |\n";
    std::vector<Block> blocks = fenced_blocks(markdown);
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].kind, "script");
    EXPECT_EQ(blocks[0].name, "tour.json");
    EXPECT_EQ(blocks[0].text, "[\"home\"]\n");
    EXPECT_EQ(blocks[1].kind, "");
    EXPECT_EQ(blocks[1].text, "   {\"excerpt\": true}\n");
    EXPECT_EQ(blocks[2].kind, "file");
    EXPECT_EQ(blocks[2].name, "lessons/a.json");
    EXPECT_EQ(blocks[3].kind, "control");
    EXPECT_EQ(blocks[3].name, "");
    EXPECT_EQ(blocks[3].text, "home\n\nabout\n");
}

// The pages keep examples of each kind, and a narrated script and a narrated course among them,
// so that dropping a marker cannot quietly stop the documentation from being run.
TEST(DocsExampleBlocks, ThePagesHaveNarratedScriptsAndCourses) {
    std::vector<Example> examples = runnable_examples();
    auto narrated = [&](const std::string& kind) {
        return std::any_of(examples.begin(), examples.end(), [&](const Example& e) {
            // A configured command is not enough: the text must also mention "narrate" somewhere,
            // found as a plain substring.
            return e.block.kind == kind && speaks_through_a_command(e.block) &&
                   e.block.text.find("narrate") != std::string::npos;
        });
    };
    EXPECT_TRUE(narrated("script"));
    EXPECT_TRUE(narrated("course"));
    EXPECT_TRUE(
        std::any_of(examples.begin(), examples.end(), [](const Example& e) { return e.block.kind == "control"; }));
    // Scripts and courses are saved under their own names and need one; a control block is fed
    // from a fixed file.
    for (const Example& e : examples) EXPECT_TRUE(e.block.kind == "control" || !e.block.name.empty()) << e.name;
}

// ---- running each example ----

class DocsExamples : public ::testing::TestWithParam<Example> {
protected:
    void SetUp() override {
        for (const char* tool : {"xvfb-run", "ffmpeg", "espeak-ng"})
            if (!test::program_on_path(tool)) GTEST_SKIP() << "needs " << tool;
        work = test::make_temp_dir("docs");
        ASSERT_FALSE(work.empty());
        env = test::base_env(work / "home");
        env["XDG_DATA_HOME"] = (work / "data").string();
        stand_in_speech();
        env["PATH"] = (work / "bin").string() + ":" + env["PATH"];
        for (const Block& file : GetParam().files) save(file.name, file.text);
    }
    void TearDown() override {
        if (!HasFailure() && !work.empty()) fs::remove_all(work);
    }

    // espeak-ng as the examples call it, noting each text before the real one speaks it.
    void stand_in_speech() {
        const std::string real = test::path_of_program("espeak-ng");
        ASSERT_FALSE(real.empty());
        save("bin/espeak-ng",
             "#!/bin/sh\ntext=$(cat)\nprintf '%s\\n' \"$text\" >> \"$(dirname \"$0\")/spoken.txt\"\n"
             "printf '%s' \"$text\" | exec " +
                 real + " \"$@\"\n");
        fs::permissions(work / "bin" / "espeak-ng", fs::perms::owner_all);
    }
    void save(const std::string& name, const std::string& text) {
        // Names may hold folders, as in "lessons/a.json", which have to exist before the stream
        // opens.
        fs::create_directories((work / name).parent_path());
        std::ofstream(work / name, std::ios::binary) << text;
    }
    fs::path in_work(const std::string& path) const {
        return fs::path(path).is_absolute() ? fs::path(path) : work / path;
    }
    std::string spoken() const { return test::read_file(work / "bin" / "spoken.txt"); }

    // Every line of the run is a JSON object; none of them failed.
    std::vector<Value> report_lines(const test::Run& r) {
        std::vector<Value> lines;
        for (const std::string& line : test::lines_of(r.out)) {
            lines.push_back(parse(line));
            EXPECT_TRUE(lines.back().is_object()) << line;
            // A line without "ok" is accepted; only one that has it must say true.
            if (const Value* ok = lines.back().find("ok")) {
                EXPECT_TRUE(is_true(*ok)) << line << "\n" << r.err;
            }
        }
        return lines;
    }

    void check_recording(const Value& summary, bool through_command) {
        if (const Value* file = summary.find("file")) {
            EXPECT_TRUE(fs::exists(in_work(file->text()))) << file->text();
        }
        const Value& narration = get(summary, "narration");
        // A recording without narration needs no subtitles, so the checks end here.
        if (narration.is_null()) return;
        const Value& subtitles = get(summary, "subtitles");
        ASSERT_TRUE(subtitles.is_object()) << tal::json::write(summary);
        EXPECT_TRUE(fs::exists(in_work(get(subtitles, "srt").text())));
        EXPECT_TRUE(fs::exists(in_work(get(subtitles, "vtt").text())));
        EXPECT_TRUE(fs::exists(in_work(get(narration, "script").text())));
        if (through_command) {
            // A missing count reads as 0 and fails, so the comparison below cannot pass merely
            // because both counts are absent.
            EXPECT_GT(get(narration, "spoken").as_int64().value_or(0), 0) << tal::json::write(narration);
            EXPECT_EQ(tal::json::write(get(narration, "spoken")), tal::json::write(get(narration, "texts")));
            EXPECT_TRUE(get(summary, "audio").is_object()) << tal::json::write(summary);
        }
    }

    fs::path work;
    std::map<std::string, std::string> env;
};

TEST_P(DocsExamples, RunAsWritten) {
    const Example& example = GetParam();
    const Block& block = example.block;
    const bool through_command = block.kind != "control" && speaks_through_a_command(block);

    if (block.kind == "script") {
        save(block.name, block.text);
        // The output name is the script's stem: "tour.json" is run with "--out tour".
        test::Run r = test::run_in(
            work, {"--script", block.name, "--out", fs::path(block.name).stem().string(), "--headless"}, env, work);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::vector<Value> lines = report_lines(r);
        ASSERT_FALSE(lines.empty()) << r.err;
        EXPECT_TRUE(is_true(get(lines.back(), "done"))) << r.out;
        bool recorded = false;
        for (const Value& line : lines)
            if (const Value* summary = line.find("recording"); summary && summary->find("frames")) {
                recorded = true;
                check_recording(*summary, through_command);
            }
        // A script that asks for a recording must have reported one; otherwise the loop above
        // could pass with nothing checked.
        if (parse(block.text).find("record")) {
            EXPECT_TRUE(recorded) << r.out;
        }
        if (through_command) {
            EXPECT_FALSE(spoken().empty());
        }
    } else if (block.kind == "course") {
        save(block.name, block.text);
        test::Run r = test::run_in(work, {"--course", block.name, "--out", "course-out", "--headless"}, env, work);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        std::vector<Value> lines = report_lines(r);
        ASSERT_FALSE(lines.empty()) << r.err;
        EXPECT_TRUE(is_true(get(lines.back(), "done"))) << r.out;
        // One line per lesson and a closing one: three lessons give four lines. The loop below
        // leaves out the last, which has no lesson's metadata.
        EXPECT_EQ(lines.size(), get(parse(block.text), "lessons").items().size() + 1) << r.out;
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            // The metadata path is taken relative to the output folder, and the files it names
            // relative to the metadata's own folder.
            const fs::path metadata_file = work / "course-out" / get(get(lines[i], "result"), "metadata").text();
            const Value metadata = parse(test::read_file(metadata_file));
            const fs::path folder = metadata_file.parent_path();
            const Value& files = get(metadata, "files");
            for (const char* key : {"video", "thumbnail", "contact_sheet", "script", "log"})
                EXPECT_TRUE(get(files, key).is_string()) << metadata_file << " " << key;
            // Beyond the five required files, each further one that is named must exist too;
            // entries that are not strings are passed over.
            for (const auto& [key, name] : files.members())
                if (name.is_string()) {
                    EXPECT_TRUE(fs::exists(folder / name.text())) << name.text();
                }
            const Value& narration = get(metadata, "narration");
            if (narration.is_null()) continue;
            EXPECT_TRUE(get(files, "subtitles_srt").is_string()) << metadata_file;
            EXPECT_TRUE(get(files, "narration_script").is_string()) << metadata_file;
            if (through_command) {
                EXPECT_GT(get(narration, "spoken").as_int64().value_or(0), 0) << metadata_file;
            }
        }
        if (through_command) {
            EXPECT_FALSE(spoken().empty());
        }
    } else {
        save("control.txt", block.text);
        test::Run r = test::run_in(work, {"--control", "--out", "control-out", "--headless"}, env, work,
                                   work / "control.txt");
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        size_t steps = 0;
        // Blank lines are no steps: "home", an empty line and "about" must give two report lines.
        for (const std::string& line : test::lines_of(block.text))
            if (!tal::text::trim(line).empty()) ++steps;
        EXPECT_EQ(report_lines(r).size(), steps) << r.out << r.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Docs, DocsExamples, ::testing::ValuesIn(runnable_examples()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
