#pragma once
// fonts_def: the interface fonts carried in the program and the font families built from them.
// A family is an ordered fallback list: a character is drawn with the first font that has it.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace talvio {

struct FontDefinitions {
    std::map<std::string, std::string_view> font_data;         // name -> font file bytes
    std::map<std::string, std::vector<std::string>> families;  // "proportional", "monospace", or a name
};

inline constexpr std::string_view proportional_family = "proportional";
inline constexpr std::string_view monospace_family = "monospace";
// Body text is the proportional family at this size in points.
inline constexpr float body_text_points = 14.5f;

// The toolkit's own definitions: its built-in font in both families.
FontDefinitions toolkit_default_fonts();

// Adds the nine embedded fonts and the families "bold", "math", "math-it" and "math-bf".
void add_interface_fonts(FontDefinitions& defs);

}  // namespace talvio
