#!/usr/bin/env python3
"""Fails when code under src/ opens a door around its gate.

Every kind of outside input and every risky system call has one gate in src/: files are read by
QXVRegularFileReader and written by QXVSafeFileWriter, XML the plug-in did not just write is read by
QXVGuardedXmlReader and stored XML is written by QXVStoredXmlWriter, untrusted JSON is read by
QXVGuardedJsonReader, stored numbers are turned into text and back by QXVStoredNumber, addresses and
transfers go through QXVServiceAddress and QXVHttpExchange, pooled work runs on QXVThreadPool, and
programs are started only by the desktop actions. A call that goes around its gate brings back a
fault the gate was made for (a FIFO that blocks for ever, a link followed out of the support folder,
a number written with a decimal comma, a thread killed at close).

Only code is read (comments and string literals are blanked out first); tests are not checked.

  tools/check-sources.py              checks src/, prints each door with the gate to use instead
  tools/check-sources.py --self-test  checks that every rule catches what it is made for
"""

import os
import re
import sys
import tempfile
from dataclasses import dataclass, field


@dataclass
class Rule:
    name: str
    pattern: str
    gate: str
    # Classes (paths below src/ without the extension: header and source alike) that may use the
    # door, each with the reason.
    allowed: dict = field(default_factory=dict)
    # A line that must be caught by this rule (the self-test).
    example: str = ""

    def __post_init__(self):
        self.regex = re.compile(self.pattern)


RULES = [
    Rule(
        "raw file stream",
        r"\b(FileInputStream|FileOutputStream|TemporaryFile)\b"
        r"|\.(createInputStream|createOutputStream|loadFileAsString|loadFileAsData|readLines"
        r"|replaceWithText|replaceWithData|appendText|appendData)\s*\(",
        "read files with QXVRegularFileReader and write them with QXVSafeFileWriter: a FIFO or a "
        "device at a file's name blocks or never ends, and a planted link leads a write out of the "
        "support folder",
        example="juce::FileOutputStream stream (file);",
    ),
    Rule(
        "raw XML reader or writer",
        r"\bXmlDocument\b|\bparseXML\w*\s*\(|\b(getXmlFromBinary|copyXmlToBinary)\b"
        r"|(?<!QXVStoredXmlWriter::)\bcreateXml\s*\(|\btoXmlString\s*\(|\bTextFormat\b|\.writeTo\s*\(|->writeTo\s*\(",
        "read XML with QXVGuardedXmlReader and write stored XML with QXVStoredXmlWriter: JUCE's "
        "reader recurses per level and expands entities, and its writer writes numbers in the "
        "host's locale and characters the reader refuses",
        allowed={
            "frame/QXVGuardedXmlReader": "the gate: builds JUCE elements from expat's events",
            "frame/QXVStoredXmlWriter": "the gate: JUCE's layout, with its own numbers and characters",
            "frame/QXVLogger": "writeTo of the crash handler's own line buffer, not XML",
        },
        example="auto xml = tree.createXml();",
    ),
    Rule(
        "raw JSON parser",
        r"\bJSON::(parse|fromString)\s*\(|\bjson::(parse|sax_parse|accept)\s*\(",
        "read JSON the plug-in did not write with QXVGuardedJsonReader: a deep document overflows "
        "the stack of a recursive parser",
        allowed={"frame/QXVGuardedJsonReader": "the gate: bounds the depth before it parses"},
        example="juce::JSON::parse (text, result);",
    ),
    Rule(
        "thread stop that can kill",
        r"\bstopThread\s*\(\s*(?!-\s*1\s*\))|\bkillThread\s*\(",
        "stop a thread by signalling it and waiting (stopThread (-1)) on a loop that leaves when "
        "signalled: a stop with a time-out kills a thread that misses it, and the host aborts",
        example="stopThread (1000);",
    ),
    Rule(
        "JUCE thread pool",
        r"\bThreadPool(Job)?\b(?!\w)|\bjuce::ThreadPool",
        "run pooled work on QXVThreadPool (QXVThreadPoolManager): JUCE's pool stops its workers "
        "with a time-out that kills them",
        example="juce::ThreadPool pool (4);",
    ),
    Rule(
        "locale-bound number text",
        r"\b(strtod|strtof|strtold|atof|atoi|atol|sscanf)\s*\(|\bstd::sto(d|f|ld|i|l|ll|ul|ull)\s*\("
        r"|\bstd::(o|i)?stringstream\b|\bstd::setprecision\b"
        r"|\bjuce::String\s*\(\s*\(\s*(double|float)\s*\)"
        r"|\bString::formatted\s*\([^;]*%[-+ #0-9.]*[eEfFgG]",
        "turn stored numbers into text and back with QXVStoredNumber: the C and C++ locales of the "
        "host decide the decimal point of these",
        allowed={"frame/QXVStoredNumber": "the gate: std::to_chars and std::from_chars"},
        example="const double value = std::stod (text);",
    ),
    Rule(
        "program started around the desktop actions",
        r"\.revealToUser\s*\(\s*\)|\b(startAsProcess|launchInDefaultBrowser)\s*\(|\b(system|popen|execv|execvp|execl|execlp|posix_spawnp?)\s*\(",
        "start programs through QXVDesktopActions: one argument list, never a shell, and a "
        "recorder in the tests",
        allowed={"platform/QXVXdgDesktopActions": "the gate: xdg-open with an argument list"},
        example="file.revealToUser();",
    ),
    Rule(
        "address or transfer around the request layer",
        r"\b(CURLOPT_URL|curl_url_set|curl_easy_perform|curl_multi_perform)\b|\bWebInputStream\b"
        r"|\.(readEntireTextStream|readEntireBinaryStream|readEntireXmlStream|downloadToFile)\s*\(",
        "address the service through QXVServiceAddress and transfer through QXVHttpExchange: the "
        "address rule must see the host the resolver will see",
        allowed={
            "online/QXVServiceAddress": "the gate: curl's own URL parser",
            "online/QXVHttpExchange": "the gate: the one transfer, handed the parsed address",
        },
        example='juce::URL ("https://example.invalid").readEntireTextStream();',
    ),
]


def blank_comments_and_strings(text):
    """The code with comments and string and character literals replaced by spaces, lines kept."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
            i = end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            delimiter_end = text.find("(", i + 2)
            delimiter = text[i + 2:delimiter_end]
            end = text.find(")" + delimiter + '"', delimiter_end)
            end = n if end < 0 else end + len(delimiter) + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            out.append(c + " " * (end - i - 2) + (c if end - i >= 2 else ""))
            i = end
        else:
            out.append(c)
            i += 1
    return "".join(out)


def check_tree(source_root):
    """Every door found below source_root: (path, line number, rule)."""
    found = []
    for folder, _, files in sorted(os.walk(source_root)):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source_root).replace(os.sep, "/")
            unit = os.path.splitext(relative)[0]
            with open(path, encoding="utf-8", errors="replace") as file:
                code = blank_comments_and_strings(file.read())
            for number, line in enumerate(code.splitlines(), 1):
                for rule in RULES:
                    if unit not in rule.allowed and rule.regex.search(line):
                        found.append((relative, number, rule))
    return found


def self_test():
    """Each rule's example is caught in a file of its own, and the allow-list lets its files pass."""
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for index, rule in enumerate(RULES):
            path = os.path.join(root, "views", f"Door{index}.cpp")
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as file:
                file.write("// " + rule.example + "\nvoid f()\n{\n    " + rule.example + "\n}\n")
            caught = [r for (p, _, r) in check_tree(root) if p == f"views/Door{index}.cpp"]
            if rule not in caught:
                failures.append(f"rule '{rule.name}' does not catch: {rule.example}")
            if any(r is not rule for r in caught):
                failures.append(f"'{rule.example}' is caught by another rule too")
            os.remove(path)
        # Comments and strings are no code.
        quiet = os.path.join(root, "Quiet.cpp")
        with open(quiet, "w") as file:
            file.write('// stopThread (1000);\nconst char* text = "std::stod (x)";\n/* juce::FileInputStream */\n')
        if check_tree(root):
            failures.append("a door in a comment or a string was reported")
        os.remove(quiet)
    return failures


def main():
    if sys.argv[1:] == ["--self-test"]:
        failures = self_test()
        for failure in failures:
            print("check-sources self-test: " + failure)
        return 1 if failures else 0
    source_root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
    found = check_tree(source_root)
    for path, number, rule in found:
        print(f"src/{path}:{number}: {rule.name}: {rule.gate}")
    # An allowance for a class that is gone would let its next namesake through unseen.
    for rule in RULES:
        for unit in rule.allowed:
            if not any(os.path.exists(os.path.join(source_root, unit + extension)) for extension in (".h", ".cpp")):
                print(f"check-sources: '{rule.name}' allows src/{unit}, which does not exist")
                found.append((unit, 0, rule))
    if found:
        print(f"check-sources: {len(found)} door(s) around their gates (tools/check-sources.py lists the gates and the files allowed)")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
