#!/usr/bin/env python3
"""Splits the test files of one program into unity batches.

Usage: mvl_unity_groups.py BATCH FILE...; prints one batch number per file.

Two files share a batch only if they declare no name in common at namespace
scope (anonymous namespace or not: helpers, constants, types, aliases) and no
macro in common. In one translation unit such names would collide, or worse,
overload each other silently. Files share a batch only if they have the same
file-scope using-directives (literals, std and testing aside), so that none
sees names it did not ask for. The scan is deliberately coarse: a name it takes
for a declaration by mistake only costs a batch.
"""
import re
import sys

SKIP = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "TYPED_TEST_SUITE", "INSTANTIATE_TEST_SUITE_P",
        "if", "for", "while", "switch", "catch", "return", "namespace", "operator", "const",
        "constexpr", "static", "inline", "int", "void", "bool", "auto", "char", "unsigned",
        "extern", "template", "typename", "class", "struct", "enum", "union", "using",
        "noexcept", "override", "final", "sizeof", "decltype", "alignas", "std"}
IDENT = re.compile(r"[A-Za-z_]\w*")


def strip(text):
    text = re.sub(r"//[^\n]*", "", text)
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    text = re.sub(r'R"(\w*)\(.*?\)\1"', '""', text, flags=re.S)
    text = re.sub(r'"(\\.|[^"\\\n])*"', '""', text)
    text = re.sub(r"'(\\.|[^'\\\n])*'", "''", text)
    return text


def declared(stmt):
    """Names a namespace-scope statement (text before its ';' or '{') may declare."""
    stmt = re.sub(r"\s+", " ", stmt).strip()
    if not stmt or stmt.startswith("using namespace") or re.match(r"(TEST|TYPED_TEST|INSTANTIATE)", stmt):
        return set()
    stmt = re.sub(r"^template ?<.*?> ?", "", stmt)
    names = set()
    m = re.match(r"using (\w+) ?=", stmt)
    if m:
        return {m.group(1)}
    m = re.search(r"\b(?:class|struct|union|enum(?: class| struct)?) (\w+)", stmt)
    if m:
        return {m.group(1)}
    # Every declarator of "T a = 1, b = 2": names before an '=' that is no comparison.
    names |= {n for n in re.findall(r"(\w+) ?=(?!=)", stmt) if n not in SKIP}
    head = re.split(r"[=(\[{]", stmt, maxsplit=1)[0]
    words = [w for w in IDENT.findall(head) if w not in SKIP]
    if words:
        names.add(words[-1])
    return names


def names_of(path):
    raw = open(path, encoding="utf-8", errors="replace").read()
    names = set(re.findall(r"^\s*#\s*define\s+(\w+)", raw, flags=re.M))
    text = re.sub(r"^\s*#[^\n]*(\\\n[^\n]*)*", "", strip(raw), flags=re.M)
    stack = []  # True: a namespace's braces
    start = 0
    for m in re.finditer(r"[{};]", text):
        c = m.group(0)
        stmt = text[start:m.start()]
        at_namespace_scope = all(stack)
        if c == "{":
            if at_namespace_scope:
                if re.search(r"\bnamespace( [\w:]+)? ?$", re.sub(r"\s+", " ", stmt).strip()) or \
                        re.search(r'extern ""\s*$', stmt):
                    stack.append(True)
                    start = m.end()
                    continue
                names |= declared(stmt)
            stack.append(False)
        elif c == "}":
            if stack:
                stack.pop()
        elif at_namespace_scope:
            names |= declared(stmt)
        start = m.end()
    return names


def directives_of(path):
    text = strip(open(path, encoding="utf-8", errors="replace").read())
    found = set(re.findall(r"^using namespace ([\w:]+) ?;", text, flags=re.M))
    return frozenset(d for d in found
                     if d.lstrip(":") not in ("std", "testing") and not d.endswith("literals"))


def main():
    batch = int(sys.argv[1])
    files = sys.argv[2:]
    groups = []  # [directives, names, count]
    out = []
    for f in files:
        names = names_of(f)
        directives = directives_of(f)
        for i, (used, taken, count) in enumerate(groups):
            if (batch <= 0 or count < batch) and used == directives and not (taken & names):
                taken |= names
                groups[i][2] = count + 1
                out.append(i)
                break
        else:
            groups.append([directives, set(names), 1])
            out.append(len(groups) - 1)
    print(";".join(str(i) for i in out))


if __name__ == "__main__":
    main()
