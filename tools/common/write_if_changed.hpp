#pragma once
// write_if_changed: the build tools' output step. A file whose text would not change is left alone, so
// its time stamp stays and nothing that depends on it is rebuilt.
#include <fstream>
#include <iterator>
#include <string>

namespace tools {

// False when the file cannot be written.
inline bool write_if_changed(const std::string& path, const std::string& text) {
    std::ifstream old(path, std::ios::binary);
    if (old) {
        std::string current((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
        if (current == text) return true;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace tools
