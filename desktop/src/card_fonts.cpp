#include "card_fonts.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <fontconfig/fontconfig.h>

#include "base/run_folder.hpp"
#include "base/safe_file.hpp"
#include "desktop_fonts.hpp"

namespace talvio {

namespace {

struct Face {
    const char* file;
    std::string_view (*bytes)();
};
constexpr Face card_faces[] = {
    {"LiberationSans-Regular.ttf", embedded::LiberationSans_Regular_ttf},
    {"LiberationSans-Bold.ttf", embedded::LiberationSans_Bold_ttf},
    {"DejaVuSans.ttf", embedded::DejaVuSans_ttf},
    {"DejaVuSans-Bold.ttf", embedded::DejaVuSans_Bold_ttf},
};

// Added after the rules already in the set, these only decide where those say nothing: a set that
// already reads sans-serif as another face keeps it.
constexpr const char* card_font_rules = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>sans-serif</family><prefer><family>Liberation Sans</family></prefer></alias>
  <match target="pattern"><edit name="family" mode="append_last"><string>Liberation Sans</string></edit></match>
</fontconfig>
)";

// In a driven run or a course, the run's own temporary folder, which goes with the run. Otherwise
// one folder per user, kept between runs: a window ends without tidying up, so a folder per process
// would pile up. It is used only when it is a real folder of this user that nobody else may enter,
// and each face in it is checked byte for byte before it is trusted.
std::optional<std::filesystem::path> private_folder() {
    if (std::optional<std::filesystem::path> run = current_run_folder()) return run;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) return std::nullopt;
    const std::filesystem::path folder = base / fmt::format("talvio-card-fonts-{}", ::geteuid());
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return std::nullopt;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return std::nullopt;
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0) return std::nullopt;
    return folder;
}

// The faces' files, written (or found intact) once per process; empty when that failed.
const std::vector<std::filesystem::path>& card_face_files() {
    static const std::vector<std::filesystem::path> files = [] {
        std::vector<std::filesystem::path> out;
        const std::optional<std::filesystem::path> folder = private_folder();
        if (!folder) return out;
        for (const Face& face : card_faces) {
            const std::filesystem::path file = *folder / face.file;
            const std::string_view bytes = face.bytes();
            const FileRead present = read_regular_file(file, bytes.size());
            if (!(present.text && *present.text == bytes) && !replace_file(file, bytes, FileAccess::Private))
                return std::vector<std::filesystem::path>{};
            out.push_back(file);
        }
        return out;
    }();
    return files;
}

std::atomic<FcConfig*> card_config{nullptr};

}  // namespace

bool add_card_fonts(FcConfig* config) {
    if (!config) return false;
    const std::vector<std::filesystem::path>& files = card_face_files();
    if (files.empty()) return false;
    bool added = true;
    for (const std::filesystem::path& file : files)
        added = FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str())) && added;
    added = FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(card_font_rules), FcFalse) && added;
    if (added) card_config.store(config);
    return added;
}

bool card_fonts_in_current_set() {
    FcConfig* config = card_config.load();
    return config && config == FcConfigGetCurrent();
}

}  // namespace talvio
