/*
 * Gives the program's name and usage text, and picks values out of an argument list without
 * changing it.
 */
#include "base/identity.hpp"

#include <fmt/format.h>

namespace talvio {

std::string program_name() { return "talvio-computational-biology"; }

// Each {0} takes the program's name, so the text follows a change of program_name.
std::string usage_text() {
    const std::string p = program_name();
    return fmt::format(
        "usage: {0} [--open <model>/<capability>] [--theme dark|light] [--ask \"question\"] [--size WxH] "
        "[--renderer dx12|vulkan|gl|glow] [--screenshot file.png [--enlarge N]]\n"
        "       {0} --script tour.json [--out <folder>] [--headless] [--record video.mp4 [--fps N] [--frames]]\n"
        "       {0} --do \"open GC content and set seq to GATTACA\" [--plan] [--open <model>/<capability>] "
        "[--headless]\n"
        "       {0} --control [--out <folder>] [--headless]\n"
        "       {0} --course course.json --out <folder> [--headless] [--only <lesson id>]\n"
        "       {0} --selftest | --version\n"
        "--enlarge N counts the figures from 0 (--enlarge 0 is the first, 1 of N); the script step enlarge 1 "
        "counts from 1\n",
        p);
}

std::vector<std::string> collect_only_ids(const std::vector<std::string>& args) {
    std::vector<std::string> ids;
    // Stopping one short of the end ignores a last "--only" without a value and copes with an
    // empty list. The value is not skipped: "--only --only x" gives both "--only" and "x".
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "--only") ids.push_back(args[i + 1]);
    return ids;
}

std::vector<std::string> args_without_headless(const std::vector<std::string>& args) {
    std::vector<std::string> kept;
    // Compared whole, so "--headless=1" would stay.
    for (const auto& a : args)
        if (a != "--headless") kept.push_back(a);
    return kept;
}

}  // namespace talvio
