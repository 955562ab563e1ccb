#pragma once
// The smallest file the recorder takes as a whole mp4 (an ftyp and a moov box, then a free box that
// holds a mark), for ffmpeg stand-ins that make no real video: the recorder keeps a video only
// when it is whole.
#include <string>
#include <string_view>

#include <fmt/format.h>

namespace test {

// Its bytes, for a mark of at most 200 bytes.
inline std::string whole_mp4(std::string_view mark) {
    std::string bytes("\0\0\0\x10" "ftypisom\0\0\x02\0" "\0\0\0\x08" "moov", 24);
    bytes += std::string("\0\0\0", 3) + char(8 + mark.size()) + "free";
    bytes += mark;
    return bytes;
}

// A shell line that writes them to the stand-in's last argument (the output file, as ffmpeg takes it).
inline std::string write_whole_mp4(std::string_view mark) {
    return fmt::format(
        "for last in \"$@\"; do :; done\n"
        "printf '\\000\\000\\000\\020ftypisom\\000\\000\\002\\000\\000\\000\\000\\010moov\\000\\000\\000\\{:03o}free{}' "
        "> \"$last\"",
        8 + mark.size(), mark);
}

}  // namespace test
