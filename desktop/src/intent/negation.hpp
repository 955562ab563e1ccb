#pragma once
// negation: the words by which a sentence says what not to do ("no", "not", "never", "don't",
// "without", "avoid", "no longer", "rather not", ...). The planner carries out only what it is asked,
// so a clause that holds one is never read as the request it negates.
#include <optional>
#include <vector>

#include "intent/words.hpp"

namespace talvio::intent {

// Whether the word at `at` negates what follows it. Only whole words count: "NotI", "non-coding"
// and "Nobody" negate nothing; nor do "never mind" (an idiom that closes) and a "no" with nothing
// after it, or a number ("set log to no", "no 2").
bool is_negation(const std::vector<Word>& words, size_t at);
// Whether any word of the list is a negation.
bool holds_negation(const std::vector<Word>& words);
// Where the request of a negation begins when one stands at `from`, past the fillers and joiners
// before it ("please", "I", "you should", "but", "though") and the words that carry it on ("want",
// "need to", "longer"): "I'd rather not switch to dark mode" negates "switch to dark mode". None
// when no negation stands there.
std::optional<size_t> negated_request_at(const std::vector<Word>& words, size_t from);
// Whether the word joins a clause's parts ("but", "though", "yet", "except", "however"), after
// which a negation of its own may stand.
bool is_joiner(const Word& word);

}  // namespace talvio::intent
