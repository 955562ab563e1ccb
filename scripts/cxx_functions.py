"""The function definitions of a C++ source file, found by matching braces.

No compiler is asked: comments, string and character literals are blanked out (keeping every line
break, so line numbers hold), then each "{" at namespace or class level whose header reads as a
function's ("name(...) ... {", not a control statement, a class, an enum or an initializer) opens a
function that ends at its matching "}". Lambdas and local classes count as part of the function that
holds them. Used by scripts/long-functions and scripts/check-value-reading.
"""
import re

KEYWORDS_NOT_FUNCTIONS = {"if", "for", "while", "switch", "catch", "return", "sizeof", "alignof", "decltype",
                          "static_assert", "requires", "noexcept", "alignas", "throw", "co_return", "defined"}
CONTAINERS = re.compile(r"\b(namespace|class|struct|union|enum)\b")


def _is_digit_separator(text, i):
    """A quote inside a number (1'000) rather than one that opens a character literal (U'x')."""
    k = i
    while k > 0 and (text[k - 1].isalnum() or text[k - 1] in "_'"):
        k -= 1
    return k < i and text[k].isdigit()


def blank_comments_and_literals(text):
    """The text with comments and the insides of literals replaced by blanks, line breaks kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delim = text[i + 2:open_paren]
            j = text.find(")" + delim + '"', open_paren)
            j = n if j < 0 else j + len(delim) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:j]))
            i = j
        elif c == '"' or (c == "'" and not _is_digit_separator(text, i)):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(c + " " * max(0, j - i - 2) + (c if j - i >= 2 else ""))
            i = j
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _header_name(header):
    """The function's name in a header "... name(args) qualifiers", or None when it is no function."""
    header = re.sub(r"\s+", " ", header).strip()
    if not header or "(" not in header or header.endswith(("=", ",")) or header.startswith("#"):
        return None
    if CONTAINERS.search(header.split("(", 1)[0]):
        return None
    # The first "(" at the outer level that follows a name is the parameter list.
    depth = 0
    for k, ch in enumerate(header):
        if ch in "<":
            depth += 1
        elif ch == ">" and depth > 0:
            depth -= 1
        elif ch == "(" and depth == 0:
            before = header[:k].rstrip()
            m = re.search(r"((?:[A-Za-z_]\w*::)*~?[A-Za-z_]\w*(?:\s*(?:<[^()]*>))?|operator\s*\S+)$", before)
            if not m:
                return None
            name = m.group(1)
            last = re.sub(r"<.*$", "", name.split("::")[-1]).strip()
            if last in KEYWORDS_NOT_FUNCTIONS or re.search(r"[=\[]\s*$", before[:m.start()]):
                return None
            return name
    return None


def _is_member_initializer(header):
    """A "{" that initializes a member in a constructor's list: "Foo(int b) : m_b{b}"."""
    flat = re.sub(r"\s+", " ", header).rstrip()
    if not re.search(r"\)\s*:(?!:)", flat) or "->" in flat:
        return False
    last = re.search(r"(\w+)$", flat)
    return bool(last) and last.group(1) not in {"const", "override", "noexcept", "final", "mutable", "try"}


def functions(text):
    """(name, first line, last line) of each function defined in a C++ source text, first lines from 1."""
    code = blank_comments_and_literals(text)
    found = []
    depth = 0
    containers = []  # depths of the open "{" that hold functions (namespaces, classes)
    header_start = 0
    in_function = None  # (name, start line, depth of its "{")
    member_init = None  # depth of a "{" of a constructor's member initializer ("m_b{b}")
    for i, ch in enumerate(code):
        if member_init is not None:
            if ch == "{":
                depth += 1
            elif ch == "}":
                depth -= 1
                if depth == member_init:
                    member_init = None
            continue
        if ch == "{":
            if in_function is None:
                header = code[header_start:i]
                if _is_member_initializer(header):
                    member_init = depth
                    depth += 1
                    continue
                name = _header_name(header)
                if name is not None:
                    offset = len(header) - len(header.lstrip())
                    first = code.count("\n", 0, header_start + offset) + 1
                    in_function = (name, first, depth)
                else:
                    containers.append(depth)
            depth += 1
            if in_function is None:
                header_start = i + 1
        elif ch == "}":
            depth -= 1
            if in_function is not None and depth == in_function[2]:
                found.append((in_function[0], in_function[1], code.count("\n", 0, i) + 1))
                in_function = None
                header_start = i + 1
            elif in_function is None:
                if containers and containers[-1] == depth:
                    containers.pop()
                header_start = i + 1
        elif ch == ";" and in_function is None:
            header_start = i + 1
        elif ch == "\n" and in_function is None and code[header_start:i].lstrip().startswith("#"):
            # A preprocessor line is no part of the next header.
            header_start = i + 1
    return found
