// Build-time helper: writes a header and a source that hold the given files as byte arrays.
// Usage: tal_embed_tool OUT.hpp OUT.cpp FILE...
#include <cctype>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "write_if_changed.hpp"

namespace {

std::string symbol_for(const std::string& path) {
    std::string base = path.substr(path.find_last_of('/') + 1);
    std::string out;
    for (unsigned char c : base) out += std::isalnum(c) ? static_cast<char>(c) : '_';
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0]))) out.insert(0, "f_");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: tal_embed_tool OUT.hpp OUT.cpp FILE...\n");
        return 2;
    }
    std::string header_path = argv[1];
    std::string header_name = header_path.substr(header_path.find_last_of('/') + 1);
    std::ostringstream hpp, cpp;
    hpp << "#pragma once\n// Generated at build time from data/; do not edit.\n#include <string_view>\n\nnamespace embedded {\n";
    cpp << "// Generated at build time from data/; do not edit.\n#include \"" << header_name
        << "\"\n\nnamespace embedded {\n";
    for (int i = 3; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "tal_embed_tool: cannot read %s\n", argv[i]);
            return 1;
        }
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string sym = symbol_for(argv[i]);
        hpp << "std::string_view " << sym << "();\n";
        cpp << "namespace { const unsigned char " << sym << "_bytes[] = {";
        for (size_t k = 0; k < bytes.size(); ++k) {
            if (k % 24 == 0) cpp << "\n";
            cpp << static_cast<unsigned>(static_cast<unsigned char>(bytes[k])) << ",";
        }
        // One extra zero byte keeps the array non-empty and lets callers treat the text as a C string.
        cpp << "0};\n}\nstd::string_view " << sym << "() { return {reinterpret_cast<const char*>(" << sym << "_bytes), "
            << bytes.size() << "}; }\n";
    }
    hpp << "}  // namespace embedded\n";
    cpp << "}  // namespace embedded\n";
    if (!tools::write_if_changed(argv[1], hpp.str()) || !tools::write_if_changed(argv[2], cpp.str())) {
        std::fprintf(stderr, "tal_embed_tool: cannot write output\n");
        return 1;
    }
    return 0;
}
