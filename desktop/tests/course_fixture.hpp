#pragma once
// Course tests: a folder of their own, short videos made by ffmpeg, and stand-in programs (a child
// that plays the steps of its script literally, an ffmpeg that notes its arguments) written into it.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "process_helpers.hpp"
#include "tal/json.hpp"
#include "tal/process.hpp"

namespace course_test {

namespace fs = std::filesystem;

inline void write_text(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

inline void write_program(const fs::path& file, const std::string& text) {
    write_text(file, text);
    ::chmod(file.c_str(), 0755);
}

inline tal::json::Value parse(const std::string& text) {
    auto parsed = tal::json::parse(text);
    return parsed.ok() ? *parsed.value : tal::json::Value::string("not JSON: " + parsed.error.message);
}

// The member of an object, or null when it has none: a missing file or key fails the check, not the run.
inline const tal::json::Value& get(const tal::json::Value& value, std::string_view key) {
    static const tal::json::Value none;
    const tal::json::Value* found = value.find(key);
    return found ? *found : none;
}
inline int64_t integer(const tal::json::Value& value) { return value.as_int64().value_or(-999); }

// The JSON text in the program's compact form.
inline std::string compact(const std::string& text) { return tal::json::write(parse(text)); }

// A test pattern video of `seconds` at `fps` frames a second, 320x240, H.264.
inline bool make_video(const fs::path& file, double seconds, int fps) {
    auto run = tal::run_process(
        {"ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
         "testsrc=size=320x240:rate=" + std::to_string(fps) + ":duration=" + std::to_string(seconds), "-c:v", "libx264",
         "-pix_fmt", "yuv420p", file.string()});
    return run && run->status.success() && fs::exists(file);
}

// The child stand-in: it writes its arguments to args.json in its --out folder, then plays the
// steps of its script: {"print": line} writes a line, {"hex": bytes} raw bytes, {"copy": video}
// puts that video where the script records, {"write": [name, text]} a file in the folder,
// {"exit": n} sets the exit status.
inline const char* child_stand_in = R"(#!/usr/bin/python3
import json, os, shutil, sys
args = sys.argv[1:]
script = json.load(open(args[1]))
out = args[3]
with open(os.path.join(out, 'args.json'), 'w') as f:
    json.dump(args, f)
status = 0
for step in script['steps']:
    if 'print' in step:
        sys.stdout.write(step['print'] + '\n')
    if 'hex' in step:
        sys.stdout.flush()
        sys.stdout.buffer.write(bytes.fromhex(step['hex']))
    if 'copy' in step:
        shutil.copy(step['copy'], os.path.join(out, script['record']['file']))
    if 'write' in step:
        with open(os.path.join(out, step['write'][0]), 'w') as f:
            f.write(step['write'][1])
    if 'exit' in step:
        status = step['exit']
sys.stdout.flush()
sys.exit(status)
)";

// An ffmpeg that appends its arguments, one line of JSON per run, to calls.jsonl beside it and
// then runs the real one.
inline void write_noting_ffmpeg(const fs::path& file) {
    write_program(file,
                  "#!/usr/bin/python3\nimport json, os, sys\n"
                  "with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), 'calls.jsonl'), 'a') as f:\n"
                  "    f.write(json.dumps(sys.argv[1:]) + '\\n')\n"
                  "os.execvp('ffmpeg', ['ffmpeg'] + sys.argv[1:])\n");
}

// An ffmpeg that answers every grab with a copy of one frame taken from `video` now: the tests
// that use it look at what is made of the frames, not at ffmpeg.
inline bool write_copying_ffmpeg(const fs::path& folder, const fs::path& video) {
    auto frame = tal::run_process({"ffmpeg", "-y", "-hide_banner", "-loglevel", "error", "-ss", "0.2", "-i",
                                   video.string(), "-frames:v", "1", (folder / "frame.png").string()});
    if (!frame || !frame->status.success()) return false;
    write_program(folder / "ffmpeg",
                  "#!/bin/sh\nfor last; do :; done\ncp '" + (folder / "frame.png").string() + "' \"$last\"\n");
    return true;
}

// The summary line a child reports when its recording stops.
inline std::string stop_line(int step, double seconds, int frames, int fps) {
    return "{\"step\": " + std::to_string(step) +
           ", \"action\": \"record stop\", \"ok\": true, \"recording\": " + "{\"frames\": " + std::to_string(frames) +
           ", \"fps\": " + std::to_string(fps) +
           ", \"seconds\": " + tal::json::write(tal::json::Value::number(seconds)) +
           ", \"width\": 320, \"height\": 240, \"distinct_frames\": 3, \"digest\": \"00000000000000ab\"}}";
}

}  // namespace course_test
