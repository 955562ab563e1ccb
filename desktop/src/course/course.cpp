#include "course/course.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fmt/format.h>

#include "base/stop.hpp"
#include "base/exit_codes.hpp"
#include "course/lesson_outputs.hpp"
#include "base/safe_file.hpp"
#include "tal/json_keys.hpp"
#include "tal/json.hpp"
#include "tal/pyfmt.hpp"

namespace talvio::course {

namespace msg {
constexpr std::string_view could_not_read = "could not read the course {}: {}\n";
constexpr std::string_view no_lessons = "{}: the course has no \"lessons\" list\n";
constexpr std::string_view could_not_make = "could not make {}: {}\n";
constexpr std::string_view dangling_link = "it is a link to {}, which is not there";
constexpr std::string_view could_not_write = "{}\n";  // "could not write {}: {}" as the file writer words it
constexpr std::string_view too_large = "the course {} is too large: {}\n";
constexpr std::string_view too_many_lessons = "the course {} has {} lessons; a course has at most {}\n";
constexpr std::string_view long_list = "the course {} is too large: a list in it has more than {} items\n";
constexpr std::string_view long_text = "the course {} is too large: a text in it has more than {} bytes\n";
constexpr std::string_view key_twice =
    "the course {} cannot be read: the key \"{}\" is given twice in one object; give each key once\n";
}  // namespace msg

namespace {

namespace fs = std::filesystem;
using tal::json::Value;

// A course is measured as it is read, as a script is: nothing past these limits is built (the file
// itself is held, at most largest_course_bytes), and a course past them is refused before any
// lesson runs.
constexpr tal::json::ReadLimits course_read_limits{.max_depth = 64,
                                                  .max_items = largest_course_items,
                                                  .max_members = largest_course_items,
                                                  .max_values = largest_course_values,
                                                  .max_text = largest_course_text};

void write_to(FILE* stream, std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fflush(stream);
}

std::string canonical_or_unchanged(const std::string& folder) {
    std::error_code ec;
    fs::path canonical = fs::canonical(folder, ec);
    return ec ? folder : canonical.string();
}

double total_seconds(const std::vector<Value>& results) {
    double sum = 0;
    for (const Value& result : results)
        if (const Value* seconds = result.find("seconds"); seconds && seconds->is_number())
            if (double s = seconds->as_double(); std::isfinite(s)) sum += s;
    return std::round(sum * 1000) / 1000;
}

// Why a course read within its limits is still refused: more lessons than a course has, or a list or
// a text (a value or a key) that the reader kept only part of.
std::optional<std::string> course_past_limits(const Value& course, const tal::json::ParseResult& parsed,
                                              const std::string& file) {
    const Value* lessons = course.is_object() ? course.find("lessons") : nullptr;
    const size_t lesson_count = lessons && lessons->is_array() ? lessons->item_count() : 0;
    if (lesson_count > largest_course_lessons)
        return fmt::format(msg::too_many_lessons, file, tal::pyfmt::group_thousands(std::to_string(lesson_count)),
                           tal::pyfmt::group_thousands(std::to_string(largest_course_lessons)));
    if (parsed.items_left_out)
        return fmt::format(msg::long_list, file, tal::pyfmt::group_thousands(std::to_string(largest_course_items)));
    if (parsed.texts_left_out)
        return fmt::format(msg::long_text, file, tal::pyfmt::group_thousands(std::to_string(largest_course_text)));
    if (const std::string* key = tal::json::key_given_twice(course)) return fmt::format(msg::key_twice, file, *key);
    return std::nullopt;
}

}  // namespace

std::string course_folder_of(const std::string& course_file) {
    const std::string folder = fs::path(course_file).parent_path().string();
    // A course named without a folder lies in the working folder; kept empty, its relative voice,
    // program and cache paths would be read against each lesson's folder instead.
    return canonical_or_unchanged(folder.empty() ? std::string(".") : folder);
}

int run_course(const std::string& course_file, const std::string& out, bool headless,
               const std::vector<std::string>& only) {
    CourseRun run{[](std::string_view text) { write_to(stdout, text); },
                  [](std::string_view text) { write_to(stderr, text); },
                  {}};
    return run_course_with(run, course_file, out, headless, only);
}

namespace {

// The course file read whole under its limits, or nothing once its reason is said.
std::optional<tal::json::ParseResult> read_course_file(const CourseRun& run, const std::string& course_file) {
    FileRead read = read_regular_file(course_file, largest_course_bytes);
    if (!read.text) {
        run.err(fmt::format(msg::could_not_read, course_file, read.error));
        return std::nullopt;
    }
    tal::json::ParseResult parsed = tal::json::parse(*read.text, course_read_limits);
    read.text.reset();
    if (!parsed.ok()) {
        const bool past_limit = parsed.error.past_limit;
        run.err(past_limit ? fmt::format(msg::too_large, course_file, parsed.error.message)
                           : fmt::format(msg::could_not_read, course_file, parsed.error.message));
        return std::nullopt;
    }
    if (std::optional<std::string> refused = course_past_limits(*parsed.value, parsed, course_file)) {
        run.err(*refused);
        return std::nullopt;
    }
    return parsed;
}

}  // namespace

int run_course_with(const CourseRun& run, const std::string& course_file, const std::string& out, bool headless,
                    const std::vector<std::string>& only) {
    const std::optional<tal::json::ParseResult> parsed = read_course_file(run, course_file);
    if (!parsed) return exit_unusable;
    const Value& course = *parsed->value;
    const std::string course_folder = course_folder_of(course_file);
    const Value* lessons = course.find("lessons");
    if (!lessons || !lessons->is_array()) {
        run.err(fmt::format(msg::no_lessons, course_file));
        return exit_unusable;
    }
    std::error_code ec;
    // A link that leads nowhere is said as such: making the folder would only say that its name
    // is taken.
    if (fs::is_symlink(fs::symlink_status(out, ec)) && !fs::exists(out, ec)) {
        std::error_code unread;
        const fs::path target = fs::read_symlink(out, unread);
        run.err(fmt::format(msg::could_not_make, out, fmt::format(msg::dangling_link, target.string())));
        return exit_unusable;
    }
    ec.clear();
    fs::create_directories(out, ec);
    if (ec) {
        run.err(fmt::format(msg::could_not_make, out, ec.message()));
        return exit_unusable;
    }
    const std::string output_folder = canonical_or_unchanged(out);

    std::vector<std::string> wanted;
    for (const std::string& id : only) wanted.push_back(lesson_slug(id));
    std::vector<Value> results;
    bool all_ok = true;
    const uint64_t count = lessons->items().size();
    for (uint64_t i = 0; i < count; ++i) {
        const Value& lesson = lessons->items()[i];
        const Value* id = lesson.find("id");
        const std::string key = lesson_slug(id && id->is_string() ? id->text() : std::string());
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), key) == wanted.end()) continue;
        if (stop_signal()) break;
        auto outcome = run_lesson_with(run.programs, course, lesson, i + 1, count, course_folder, output_folder,
                                       headless);
        // A stopped course writes nothing more: no lesson line, no course file, no final line.
        if (stop_signal()) break;
        Value line = Value::object();
        line.add("lesson", Value::string(key));
        if (outcome) {
            line.add("ok", Value::boolean(true));
            line.add("result", *outcome);
            results.push_back(std::move(*outcome));
        } else {
            line.add("ok", Value::boolean(false));
            line.add("error", Value::string(outcome.error().message));
            all_ok = false;
        }
        run.out(tal::json::write(line) + "\n");
    }

    if (stop_signal()) {
        report_stop();
        return exit_failure;
    }

    const double total = total_seconds(results);
    const size_t succeeded = results.size();
    Value summary = Value::object();
    const Value* name = course.find("course");
    const Value* description = course.find("description");
    summary.add("course", name ? *name : Value::null());
    summary.add("description", description ? *description : Value::null());
    summary.add("lessons", Value::array(std::move(results)));
    summary.add("total_seconds", Value::number(total));
    summary.add("ok", Value::boolean(all_ok));
    // The lessons' files stay whatever happens here; a course file that is not there fails the course.
    if (auto written = write_json_file(summary, (fs::path(output_folder) / "course.json").string()); !written) {
        run.err(fmt::format(msg::could_not_write, written.error().message));
        all_ok = false;
    }

    Value done = Value::object();
    done.add("done", Value::boolean(true));
    done.add("lessons", Value::number(int64_t(succeeded)));
    done.add("total_seconds", Value::number(total));
    done.add("ok", Value::boolean(all_ok));
    run.out(tal::json::write(done) + "\n");
    return all_ok ? exit_success : exit_failure;
}

}  // namespace talvio::course
