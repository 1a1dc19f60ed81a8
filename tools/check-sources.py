#!/usr/bin/env python3
"""Fails when code under src/ opens a door around its gate, or includes a file of a higher layer.

Every kind of outside input and every risky system call has one gate in src/: files are read by
QXVRegularFileReader and written by QXVSafeFileWriter, XML the plug-in did not just write is read by
QXVGuardedXmlReader and stored XML is written by QXVStoredXmlWriter, untrusted JSON is read by
QXVGuardedJsonReader, stored numbers are turned into text and back by QXVStoredNumber, addresses and
transfers go through QXVServiceAddress and QXVHttpExchange, pooled work runs on QXVThreadPool, and
programs are started only by the desktop actions. A call that goes around its gate brings back a
fault the gate was made for (a FIFO that blocks for ever, a link followed out of the support folder,
a number written with a decimal comma, a thread killed at close).

The folders of src/ are layers, listed bottom to top in LAYERS: a file includes files of its own
layer and of the layers below it, never of one above (the processor on top stands on everything;
the core services stand on nothing but the platform). docs/MAP.md says what each layer holds.

Only code is read (comments and string literals are blanked out first); tests are not checked.

  tools/check-sources.py              checks src/, prints each door with the gate to use instead and
                                      each include that runs up the layers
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


# The layers of src/, bottom to top. A folder not listed here is an error: a new folder takes its
# place in the order before it holds code.
LAYERS = [
    "platform",  # our layers over the system: vector ops, FFT, resampler, desktop actions, VST2 ABI
    "frame",  # core services: files, XML, JSON, numbers, logger, messages, pools, settings, interfaces
    "online",  # requests, update check, usage events, notifications
    "parameters",  # parameter definitions, objects and manager
    "graph",  # processing graph, graph manager, node bases and their vocabulary
    "engine",  # the effect node, the shifter core and DSP blocks, analyser, samples and formats
    "modulation",  # modulation manager and its UI states
    "presets",  # presets, sub-presets, favourites and tags
    "ui/text",  # tooltip texts and display tables
    "ui/toolkit",  # look-and-feel, component and control bases, editor base, buttons, dropdowns
    "ui/controls",  # knobs, sliders, labels, readouts, pads
    "ui/views",  # the editor, views, panels, displays, menus
    "processor",  # the processor, its managers container and state chunk
]

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])')


def layer_of(relative):
    """The layer of a path below src/ (the longest listed folder it lies in), or None."""
    found = None
    for layer in LAYERS:
        if (relative.startswith(layer + "/")) and (found is None or len(layer) > len(found)):
            found = layer
    return found


def check_layers(source_root):
    """Every include below source_root that runs up the layers, and every file outside them:
    (path, line number, message)."""
    found = []
    for folder, _, files in sorted(os.walk(source_root)):
        for name in sorted(files):
            if not name.endswith((".h", ".hpp", ".cpp", ".cc", ".c")):
                continue
            path = os.path.join(folder, name)
            relative = os.path.relpath(path, source_root).replace(os.sep, "/")
            layer = layer_of(relative)
            if layer is None:
                found.append((relative, 0, "lies in no layer: give its folder a place in LAYERS (tools/check-sources.py)"))
                continue
            with open(path, encoding="utf-8", errors="replace") as file:
                text = file.read()
            # Found on the blanked code (no include in a comment counts), read from the text.
            for number, (code, line) in enumerate(zip(blank_comments_and_strings(text).splitlines(), text.splitlines()), 1):
                opening = INCLUDE.match(code)
                if not opening:
                    continue
                closing = ">" if opening.group(1) == "<" else '"'
                target = line[opening.end():].split(closing, 1)[0]
                # Quoted includes are looked up beside the file first, then below src/.
                candidates = [os.path.join(folder, target)] if closing == '"' else []
                candidates.append(os.path.join(source_root, target))
                resolved = next((c for c in candidates if os.path.isfile(c)), None)
                if resolved is None:
                    continue
                target_relative = os.path.relpath(resolved, source_root).replace(os.sep, "/")
                target_layer = layer_of(target_relative)
                if target_layer is not None and LAYERS.index(target_layer) > LAYERS.index(layer):
                    found.append((relative, number,
                                  f"includes {target_relative}: layer '{layer}' stands below layer '{target_layer}' and may not "
                                  f"include it (layers, bottom to top: {' < '.join(LAYERS)})"))
    return found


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
    failures += self_test_layers()
    return failures


def self_test_layers():
    """An include up the layers is caught, with both layers named; includes down or within a layer,
    and includes in comments, pass; a file outside the layers is caught."""
    failures = []
    low, high = LAYERS[1], LAYERS[-2]
    files = {
        f"{low}/Low.h": "#pragma once\n",
        f"{high}/High.h": "#pragma once\n",
        f"{high}/Beside.h": "#pragma once\n",
        # Down, beside, and up only in a comment: all pass.
        f"{high}/Down.cpp": f'#include "{low}/Low.h"\n#include <{low}/Low.h>\n#include "Beside.h"\n#include "High.h"\n'
                            f'// #include "{high}/High.h"\n/* #include "{high}/High.h" */\n#include <vector>\n',
        f"{low}/UpQuoted.cpp": f'#include "Low.h"\n#include "{high}/High.h"\n',
        f"{low}/UpAngled.h": f'#pragma once\n#include <{high}/High.h>\n',
        "elsewhere/Stray.cpp": "int stray;\n",
    }
    with tempfile.TemporaryDirectory() as root:
        for relative, text in files.items():
            path = os.path.join(root, relative)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as file:
                file.write(text)
        found = {(path, number): message for path, number, message in check_layers(root)}
    for upward, number in ((f"{low}/UpQuoted.cpp", 2), (f"{low}/UpAngled.h", 2)):
        message = found.pop((upward, number), "")
        if f"'{low}'" not in message or f"'{high}'" not in message:
            failures.append(f"the layer rule does not catch, naming '{low}' and '{high}', the include up in {upward}")
    if found.pop(("elsewhere/Stray.cpp", 0), None) is None:
        failures.append("the layer rule lets a file outside the layers pass")
    for (path, number), message in found.items():
        failures.append(f"the layer rule reports an include that runs down or stays: {path}:{number}: {message}")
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
    upward = check_layers(source_root)
    for path, number, message in upward:
        print(f"src/{path}:{number}: {message}")
    if found:
        print(f"check-sources: {len(found)} door(s) around their gates (tools/check-sources.py lists the gates and the files allowed)")
    if upward:
        print(f"check-sources: {len(upward)} include(s) up the layers or file(s) outside them (LAYERS in tools/check-sources.py)")
    return 1 if found or upward else 0


if __name__ == "__main__":
    sys.exit(main())
