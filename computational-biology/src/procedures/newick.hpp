#pragma once
// newick: the one reader of Newick texts, for the tree procedures and their figures. It is strict
// and small: nested parentheses, names and labels, branch lengths after a colon; no quoting,
// comments or escapes.
// A text it cannot read gives a Value error whose message says what is wrong, never a partial tree.
//
// Reading keeps its own stack, so the tree figures read on any thread. The procedures' walks and
// the release of a tree recurse once per level of parentheses: a text of 20000 characters nests at
// most 9999 levels, which the 64 MiB stack of a compute thread holds.
#include <optional>
#include <string>
#include <vector>

#include "tal/py/value.hpp"

namespace bio {

struct NewickNode {
    std::string name;                  // a leaf's name, or an internal node's label (possibly empty)
    std::optional<double> length;      // the branch length after ":", as written
    std::vector<NewickNode> children;  // empty for a leaf
};

struct NewickTree {
    NewickNode root;
    std::vector<std::string> leaves;  // the leaf names in text order, all distinct
};

// Reads a tree input: white space anywhere is removed and trailing ";" stripped first, but a blank
// inside one branch length is refused.
tal::PyResult<NewickTree> read_newick(const tal::py::PyValue& text);

}  // namespace bio
