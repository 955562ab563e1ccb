/*
 * Checks how the order of renderers to try is worked out from a requested name, an environment
 * value and a file's text, and how one name is read as a renderer. Rows of two tables feed two
 * parameterised tests, and each row's name becomes part of its test's name.
 */
#include "base/renderer.hpp"

#include <gtest/gtest.h>

#include "case_names.hpp"

namespace {

TALVIO_PRINT_CASES_BY_NAME

using talvio::Renderer;

struct PlanCase {
    const char* name;
    // Any value here keeps the environment from being used, even an unreadable one: "metal" with
    // "glow" in the environment gives the default order.
    std::optional<std::string> requested;
    std::optional<std::string> environment;
    const char* file;
    // Renderers joined by ", ", first to try first; dx12 appears only when requested.
    const char* order;
    // True only when the file avoids all of vulkan, gl and glow, which also brings back the
    // default order.
    bool reset;
};

class TryList : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TryList, Order) {
    const auto& c = GetParam();
    auto plan = talvio::plan_renderers(c.requested, c.environment, c.file);
    EXPECT_EQ(talvio::join_renderer_names(plan.order), c.order);
    EXPECT_EQ(plan.reset_file, c.reset);
}

const std::optional<std::string> none;

// Avoided renderers move to the back but keep their default order, whatever order the file lists
// them in: "avoid=opengl,vk" means glow and vulkan, so gl comes first, then vulkan, glow. A
// requested renderer goes first even if avoided.
INSTANTIATE_TEST_SUITE_P(
    Renderers, TryList,
    ::testing::Values(PlanCase{"nothing", none, none, "", "vulkan, gl, glow", false},
                      PlanCase{"avoid_vulkan", none, none, "avoid=vulkan", "gl, glow, vulkan", false},
                      PlanCase{"two_crlf_lines", none, none, "avoid=vulkan\r\navoid=gl", "glow, vulkan, gl", false},
                      PlanCase{"trimmed_pieces", none, none, "avoid= GL , Vulkan", "glow, vulkan, gl", false},
                      PlanCase{"leading_blank_ignored", none, none, " avoid=gl", "vulkan, gl, glow", false},
                      PlanCase{"capital_key_ignored", none, none, "Avoid=gl", "vulkan, gl, glow", false},
                      PlanCase{"other_names", none, none, "avoid=opengl,vk", "gl, vulkan, glow", false},
                      PlanCase{"requested_even_if_avoided", std::string("glow"), none, "avoid=glow", "glow, vulkan, gl",
                               false},
                      PlanCase{"dx12_requested", std::string("dx12"), none, "", "dx12, vulkan, gl, glow", false},
                      PlanCase{"unknown_option_hides_variable", std::string("metal"), std::string("glow"), "",
                               "vulkan, gl, glow", false},
                      PlanCase{"variable_trimmed", none, std::string(" GLES "), "", "gl, vulkan, glow", false},
                      PlanCase{"all_avoided_resets", none, none, "avoid=vulkan,gl,glow", "vulkan, gl, glow", true},
                      PlanCase{"all_avoided_over_lines", none, none, "avoid=vulkan\navoid=gl\nnote\navoid=glow\n",
                               "vulkan, gl, glow", true},
                      PlanCase{"avoid_dx12_no_reset", none, none, "avoid=dx12", "vulkan, gl, glow", false},
                      PlanCase{"not_utf8_is_empty", none, none, "avoid=vulkan\xff", "vulkan, gl, glow", false},
                      PlanCase{"empty_pieces_skipped", none, none, "avoid=,,gl,", "vulkan, glow, gl", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct NameCase {
    const char* name;
    const char* text;
    std::optional<Renderer> renderer;
};

class ParseRenderer : public ::testing::TestWithParam<NameCase> {};

// Compares optionals, so text that names no renderer must give an empty result, not a default one.
TEST_P(ParseRenderer, Reads) { EXPECT_EQ(talvio::parse_renderer(GetParam().text), GetParam().renderer); }

// Case and outer blanks are ignored, inner blanks are not. "OpenGL" is Glow, while "GLES" and
// "imgui-gl" are Gl.
INSTANTIATE_TEST_SUITE_P(
    Names, ParseRenderer,
    ::testing::Values(NameCase{"d3d12", "D3D12", Renderer::Dx12}, NameCase{"directx", "directx", Renderer::Dx12},
                      NameCase{"vk", " vk\t", Renderer::Vulkan}, NameCase{"gles", "GLES", Renderer::Gl},
                      NameCase{"library_gl", "imgui-gl", Renderer::Gl}, NameCase{"opengl", "OpenGL", Renderer::Glow},
                      NameCase{"empty", "", std::nullopt}, NameCase{"inner_blank", "o pengl", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
