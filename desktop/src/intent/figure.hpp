#pragma once
// figure: which figure of the open answer a clause speaks of, with the titles brought up to date
// after planned changes, and the requests about figures (next, enlarge, show one, the figures tab).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "intent/reader.hpp"
#include "intent/view.hpp"
#include "intent/words.hpp"

namespace talvio::intent {

struct NoFigure {};
// None, a figure number counted from 1, or a message.
using FigureReference = std::variant<NoFigure, uint64_t, std::string>;

FigureReference find_figure_reference(const std::vector<Word>& words, PlannerView& view);

// Recomputes the open capability with the planned inputs and takes its figure titles, once per
// planned change of the inputs.
void load_figure_titles(PlannerView& view);

ClauseOutcome plan_figure_request(const std::vector<Word>& words, PlannerView& view);

// Where the titles of a recomputed answer come from: the model itself, unless a test puts a stand-in
// in its place for the life of this guard. The source gets the capability key and the view's form;
// nothing means the titles stay as they are.
using FigureTitleSource =
    std::function<std::optional<std::vector<std::string>>(std::string_view key, const std::vector<ViewField>& fields)>;
class ScopedFigureTitleSource {
public:
    explicit ScopedFigureTitleSource(FigureTitleSource source);
    ~ScopedFigureTitleSource();
    ScopedFigureTitleSource(const ScopedFigureTitleSource&) = delete;
    ScopedFigureTitleSource& operator=(const ScopedFigureTitleSource&) = delete;

private:
    FigureTitleSource m_previous;
};

}  // namespace talvio::intent
