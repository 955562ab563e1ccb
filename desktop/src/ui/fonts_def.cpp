/*
 * Builds the font table and its fallback lists in two steps. toolkit_default_fonts gives the
 * starting definitions, and add_interface_fonts puts the embedded fonts ahead of what each family
 * already lists. The bold and math families are then built from the finished proportional list, so
 * the order of the steps matters.
 */
#include "ui/fonts_def.hpp"

#include <algorithm>

#include "desktop_fonts.hpp"

namespace talvio {

FontDefinitions toolkit_default_fonts() {
    FontDefinitions defs;
    // The toolkit's built-in font has no file here: its bytes are the toolkit's own.
    defs.font_data["default"] = {};
    defs.families[std::string(proportional_family)] = {"default"};
    defs.families[std::string(monospace_family)] = {"default"};
    return defs;
}

// Meant for one call per set of definitions: a second would insert the same names into the lists
// again.
void add_interface_fonts(FontDefinitions& defs) {
    defs.font_data["ui"] = embedded::LiberationSans_Regular_ttf();
    defs.font_data["ui-bold"] = embedded::LiberationSans_Bold_ttf();
    defs.font_data["ui-mono"] = embedded::NotoSansMono_Regular_ttf();
    defs.font_data["sans"] = embedded::DejaVuSans_ttf();
    defs.font_data["bold"] = embedded::DejaVuSans_Bold_ttf();
    defs.font_data["mono"] = embedded::DejaVuSansMono_ttf();

    auto prop = defs.families.find(std::string(proportional_family));
    if (prop != defs.families.end()) {
        prop->second.insert(prop->second.begin(), "ui");
        // Goes in at position 1, behind "ui"; from the toolkit defaults the list becomes ui, sans,
        // default.
        prop->second.insert(prop->second.begin() + 1, "sans");
    }
    auto mono = defs.families.find(std::string(monospace_family));
    if (mono != defs.families.end()) {
        mono->second.insert(mono->second.begin(), "ui-mono");
        mono->second.insert(mono->second.begin() + 1, "mono");
        // Appended last, so it serves only characters that the fonts before it lack.
        mono->second.push_back("sans");
    }
    // Looks the list up at each call and returns a copy, empty when the family is absent.
    auto proportional_list = [&] {
        auto it = defs.families.find(std::string(proportional_family));
        return it == defs.families.end() ? std::vector<std::string>{} : it->second;
    };
    std::vector<std::string> bold{"ui-bold", "bold", "sans"};
    for (auto& f : proportional_list()) bold.push_back(f);
    defs.families["bold"] = bold;

    defs.font_data["serif"] = embedded::DejaVuSerif_ttf();
    defs.font_data["serif-it"] = embedded::DejaVuSerif_Italic_ttf();
    defs.font_data["serif-bf"] = embedded::DejaVuSerif_Bold_ttf();
    std::vector<std::string> prop_copy = proportional_list();
    const std::pair<const char*, const char*> math_pairs[] = {
        {"math", "serif"}, {"math-it", "serif-it"}, {"math-bf", "serif-bf"}};
    for (auto [family, font] : math_pairs) {
        std::vector<std::string> list{font};
        // The italic and bold faces fall back to the upright serif before the interface fonts;
        // "math" already starts with it.
        if (std::string_view(font) != "serif") list.push_back("serif");
        for (auto& f : prop_copy) list.push_back(f);
        defs.families[family] = list;
    }
}

}  // namespace talvio
