#!/usr/bin/env python3
"""The value-reading check finds each way a door could read a number itself.

Each case plants a small source file in a scratch tree laid out as the product's, compiles it where the
check reads objects, and runs the check's own passes over it: what a case plants must be found, and
what the reviewed table allows must not be.
"""
import os
import subprocess
import sys
import tempfile
import unittest
from importlib.machinery import SourceFileLoader

HERE = os.path.dirname(os.path.abspath(__file__))
check = SourceFileLoader("check_value_reading", os.path.join(HERE, "..", "check-value-reading")).load_module()

# Where the build keeps the objects of a source under desktop/src, and under tal-engine/src.
OBJECT_DIRS = {"desktop/src/": "desktop/CMakeFiles/desktop_core.dir/src/",
               "tal-engine/src/": "tal-engine/CMakeFiles/tal_engine.dir/src/"}

# Declarations of the program's readers, so that a planted file calls them as the product does.
READERS = """
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
namespace talvio { std::optional<uint64_t> read_unsigned(std::string_view text); }
namespace tal { std::optional<double> literal_number(std::string_view literal);
                bool is_number_literal(std::string_view literal); }
"""


class Tree:
    """A scratch repository and build folder holding planted sources and their objects."""

    def __init__(self, folder):
        self.top = os.path.join(folder, "top")
        self.build = os.path.join(folder, "build")

    def plant(self, path, code, compile_it=True):
        source = os.path.join(self.top, path)
        os.makedirs(os.path.dirname(source), exist_ok=True)
        with open(source, "w", encoding="utf-8") as f:
            f.write(READERS + code)
        if not compile_it:
            return
        prefix = next(p for p in OBJECT_DIRS if path.startswith(p))
        obj = os.path.join(self.build, OBJECT_DIRS[prefix] + path[len(prefix):] + ".o")
        os.makedirs(os.path.dirname(obj), exist_ok=True)
        subprocess.run(["g++", "-std=c++20", "-O2", "-c", source, "-o", obj], check=True)

    def findings(self, table):
        symbols, _, _ = check.symbol_findings(self.build, table)
        in_source, bodies = check.source_findings(self.top)
        return {f for f in check.as_written(symbols, bodies) + in_source if not check.allowed_to_call(table, *f)}


class DigitArithmetic(unittest.TestCase):
    """A digit's value taken by hand compiles to arithmetic alone: the source is read for it."""

    CASES = [
        ("minus the character", "int d(char c) { return c - '0'; }"),
        ("minus its code", "int d(char c) { return c - 48; }"),
        ("minus its code in hex", "int d(char c) { return c - 0x30; }"),
        ("masked by xor", "int d(char c) { return c ^ 0x30; }"),
        ("xor with the character", "int d(char c) { return c ^ '0'; }"),
        ("a table of digits", "#include <string>\nsize_t d(char c) { return std::string(\"0123456789\").find(c); }"),
        ("strchr in a table", "#include <cstring>\nlong d(const char* c) { return std::strchr(\"0123456789\", *c) - c; }"),
        ("inside a lambda at namespace scope", "auto d = [](char c) { return c - '0'; };"),
    ]

    def test_each_form_is_found(self):
        for name, code in self.CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as folder:
                tree = Tree(folder)
                tree.plant("desktop/src/intent/door.cpp", code, compile_it=False)
                found = check.source_findings(tree.top)[0]
                self.assertTrue(any(what == "a digit's value by hand" for _, _, what in found), found)

    def test_a_table_used_to_classify_is_no_reading(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = Tree(folder)
            tree.plant("desktop/src/intent/door.cpp",
                       "#include <string_view>\nbool all(std::string_view t) {"
                       " return t.find_first_not_of(\"0123456789\") == t.npos; }\n"
                       "int width(int w) { return w - 480; }", compile_it=False)
            self.assertEqual(check.source_findings(tree.top)[0], [])


class Calls(unittest.TestCase):
    """What the objects call: the reviewed table allows each function only the readers it names."""

    def test_a_door_may_not_call_a_reader_kept_for_other_texts(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = Tree(folder)
            tree.plant("desktop/src/intent/door.cpp",
                       "std::optional<uint64_t> figure(std::string_view w) { return talvio::read_unsigned(w); }")
            table = {("desktop/src/action/arguments.cpp", "talvio::read_unsigned"): {"tal::read_unsigned_decimal"}}
            self.assertIn(("desktop/src/intent/door.cpp", "figure", "talvio::read_unsigned"), tree.findings(table))
            # Outside the doors' folders the same call is no finding: the reviewed reader is for such texts.
            tree.plant("desktop/src/action/steps.cpp",
                       "std::optional<uint64_t> count(std::string_view w) { return talvio::read_unsigned(w); }")
            self.assertFalse(any(f[0] == "desktop/src/action/steps.cpp" for f in tree.findings(table)))

    def test_a_door_may_ask_a_question_that_gives_no_number(self):
        with tempfile.TemporaryDirectory() as folder:
            tree = Tree(folder)
            tree.plant("tal-engine/src/ask/door.cpp", "bool is(std::string_view w) { return tal::is_number_literal(w); }")
            table = {("tal-engine/src/engine/value_literals.cpp", "tal::is_number_literal"): {"tal::literal_number"}}
            self.assertEqual(tree.findings(table), set())

    def test_an_allowed_function_may_call_only_the_readers_it_names(self):
        code = ("double size(const char* t) { return std::strtod(t, nullptr); }\n"
                "std::optional<double> one(std::string_view t) { return tal::literal_number(t); }")
        with tempfile.TemporaryDirectory() as folder:
            tree = Tree(folder)
            tree.plant("tal-engine/src/figures/style.cpp", code)
            allowed = {("tal-engine/src/figures/style.cpp", "size"): {"strtod"},
                       ("tal-engine/src/figures/style.cpp", "one"): {"tal::literal_number"}}
            self.assertEqual(tree.findings(allowed), set())
            narrower = {("tal-engine/src/figures/style.cpp", "size"): {"tal::parse_float_text"},
                        ("tal-engine/src/figures/style.cpp", "one"): {"tal::literal_number"}}
            self.assertEqual(tree.findings(narrower), {("tal-engine/src/figures/style.cpp", "size", "strtod")})


class Names(unittest.TestCase):
    """An allowance names a function as the source does; a template's symbol, kept out of line, still matches it."""

    def test_a_template_out_of_line_is_the_function_the_source_names(self):
        symbol = "std::optional<unsigned long> talvio::read_unsigned_of_width<unsigned long>"
        self.assertTrue(check.same_function(symbol, "talvio::read_unsigned_of_width"))
        self.assertTrue(check.same_function("read_unsigned_of_width", "talvio::read_unsigned_of_width"))
        self.assertFalse(check.same_function(symbol, "talvio::read_unsigned"))
        self.assertTrue(check.same_function("talvio::operator<<", "talvio::operator<<"))


if __name__ == "__main__":
    unittest.main()
