#!/usr/bin/env python3
"""Fails when code under src/ opens a door around its gate, or includes a file of a higher layer.

Every kind of outside input and every risky system call has one gate in src/: files are read by
QXVRegularFileReader and written, replaced, deleted and made by QXVSafeFileWriter, folders are listed
by QXVFolderManager, XML the plug-in did not just write is read by QXVGuardedXmlReader and XML is
written by QXVStoredXmlWriter, untrusted JSON is read by QXVGuardedJsonReader (both readers take the
bytes as received), stored numbers are turned into text and back by QXVStoredNumber, addresses and
transfers go through QXVServiceAddress and QXVHttpExchange, pooled work runs on QXVThreadPool,
programs are started only by the desktop actions, file dialogs are shown only by QXVFileDialogs, and
nothing waits without a bound. A call that goes around its gate brings back a fault the gate was made
for (a FIFO that blocks for ever, a link followed out of the support folder, a number written with a
decimal comma, a thread killed at close, a close held for as long as another process pleases).

A rule is a list of alternatives, each a door with the examples that prove it (--self-test): each
example must be caught by its alternative, as written and split over lines, and nowhere in comments
or strings; every spelling an alternative lists and every branch of its pattern must be met by one
of them; its near misses must pass. The code is matched with comments and string literals blanked
and with each run of white space, line ends included, folded into one space, so a call split over
lines is caught and reported at its first line. Some doors are found through what a name holds: a
name a class's header or source declares (or makes with a call known to return one) as an XML
element, a condition variable, a lock, a future, a thread, a juce::String, a URL, a JSON value or a
floating-point number counts as one wherever the class uses it, also through a reference or a
pointer; so do the functions the whole code declares to return one, the names given -1 and those
given a floating-point format.

The folders of src/ are layers, listed bottom to top in LAYERS: a file includes files of its own
layer and of the layers below it, never of one above (the processor on top stands on everything;
the core services stand on nothing but the platform). docs/MAP.md says what each layer holds.

Tests are not checked.

  tools/check-sources.py              checks src/, prints each door with the gate to use instead and
                                      each include that runs up the layers
  tools/check-sources.py --self-test  checks that every alternative of every rule catches what it is
                                      made for, and only in code
"""

import bisect
import os
import re
import sys
import tempfile
from dataclasses import dataclass, field

# Pieces the patterns share.
# A member reached through an object, a reference, a pointer or its class (a member pointer too).
MEMBER = r"(?:\.|->|::)\s*"
# Not a member of something else, even when a line break (one space, folded) follows the access.
NOT_MEMBER = r"(?<![\w.>:])(?<![.>:] )"
# A free function, bare or qualified by std:: or ::.
FREE = NOT_MEMBER + r"(?:std\s*::\s*|::\s*)?"
# A call's parentheses with what they hold, nested up to three levels.
ARGS = r"\((?:[^()]|\((?:[^()]|\([^()]*\))*\))*\)"
# A printf conversion up to its letter; FLOAT_CONVERSION, one of a floating-point number.
CONVERSION = r"%[-+ #0']*(?:\d+|\*)?(?:\.(?:\d+|\*)?)?(?:hh|h|ll|l|L|q|j|z|t)?"
FLOAT_CONVERSION = CONVERSION + r"[aAeEfFgG]"
# A literal up to the conversion: other characters, escapes, "%%" and conversions of other kinds.
LITERAL_BEFORE_PERCENT = r'(?:L|u8|u|U)?"(?:[^"\\%]|\\.|%%|' + CONVERSION + r'[diouxXcspnCS])*'
# A format literal (or adjacent literals) with a floating-point conversion.
FORMAT_LITERAL = r'(?:(?:L|u8|u|U)?"(?:[^"\\]|\\.)*"\s*)*' + LITERAL_BEFORE_PERCENT + FLOAT_CONVERSION
PRINTF_NAMES = ("snprintf", "sprintf", "printf", "fprintf", "vsnprintf", "vsprintf", "asprintf", "dprintf", "swprintf")
# std::filesystem, or the alias it is usually given.
FILESYSTEM = r"\b(?:filesystem|fs)\s*::\s*"


def top_level_branches(pattern):
    """The alternatives a pattern lists outside any group: each must be proven on its own."""
    branches, depth, in_class, start, i = [], 0, False, 0, 0
    while i < len(pattern):
        c = pattern[i]
        if c == "\\":
            i += 2
            continue
        if in_class:
            in_class = c != "]"
        elif c == "[":
            in_class = True
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
        elif c == "|" and depth == 0:
            branches.append(pattern[start:i])
            start = i + 1
        i += 1
    return branches + [pattern[start:]]


# A parameter list: what follows a function's name where it is declared, not called.
DECLARATION = re.compile(r"\(\s*(?:const\s+)?(?!(?:new|delete|sizeof|return|\w+_cast)\b)[A-Za-z_][\w:]*(?:\s*<[^()]*?>)?\s*"
                         r"(?:const\b\s*)?(?:[*&]+\s*|\s)(?:const\b\s*)?[*&]*\s*[A-Za-z_]\w*\s*(?:=[^,()]*)?[,)]")


def is_declaration(folded, match):
    """Whether a free function's match is the declaration of a function of that name."""
    paren = folded.find("(", match.start(), match.end() + 1)
    return paren >= 0 and DECLARATION.match(folded, paren) is not None


@dataclass
class Door:
    """One alternative of a rule: a way around the gate."""

    what: str
    # The pattern. NAMES stands for the spellings below; {kind} for the names a class gives to values
    # of a kind in TYPED, {kind_function} for the calls known to return one, {forever} for the names
    # it gives to -1 and {float_format} for those it gives to a floating-point format.
    pattern: str
    # Code that must be caught, at least one; every spelling must be met by one of them.
    examples: tuple
    names: tuple = ()
    # A match whose text holds this passes (a lock taken without waiting, a wait that cannot block).
    unless: str = ""
    # Matched on the code with its string literals kept, since their content is the door; the match
    # itself must still begin in code.
    literals: bool = False
    # Only in these classes or folders (paths below src/ without the extension; a folder ends in /).
    within: tuple = ()
    # Other rules an example opens too.
    also: tuple = ()
    # Code that must pass: the near misses the pattern must not take for the door.
    near: tuple = ()

    def __post_init__(self):
        alternatives = "|".join(re.escape(name) for name in self.names)
        self.source = self.pattern.replace("NAMES", alternatives)
        # A file that holds none of the spellings cannot hold the door, when every branch lists them.
        self.needles = self.names if all("NAMES" in branch for branch in top_level_branches(self.pattern)) else ()
        # A free function's name may also be a member's, declared in a class: such a declaration passes.
        self.free = self.pattern.startswith(NOT_MEMBER)
        kinds = list(TYPED) + [kind + "_function" for kind in TYPED] + ["forever", "float_format"]
        self.placeholders = tuple(kind for kind in kinds if "{" + kind + "}" in self.source)
        self.regex = None if self.placeholders else re.compile(self.source)

    def regex_for(self, names_by_kind):
        """The pattern for a class whose typed names are given; None when it names none of a kind."""
        if self.regex is not None:
            return self.regex
        source = self.source
        for kind in self.placeholders:
            names = names_by_kind[kind]
            if not names:
                return None
            source = source.replace("{" + kind + "}", "(?:" + "|".join(re.escape(n) for n in sorted(names)) + ")")
        return re.compile(source)

    def applies_to(self, unit):
        return not self.within or any(unit == w or (w.endswith("/") and unit.startswith(w)) for w in self.within)


@dataclass
class Rule:
    name: str
    gate: str
    doors: list
    # Classes (paths below src/ without the extension: header and source alike) that may use the
    # door, each with the reason.
    allowed: dict = field(default_factory=dict)


@dataclass
class Typed:
    """How a class gives a name to a value of one type."""

    # The type's spellings, as a pattern.
    types: str
    # Calls known to return one (the functions the code declares to return one count too).
    producers: tuple = ()
    # Ranges whose elements are of the type, for range-based for loops.
    ranges: tuple = ()


TYPED = {
    "xml": Typed(
        r"(?:juce\s*::\s*)?XmlElement",
        ("createXml", "createNewChildElement", "getChildByName", "getFirstChildElement", "getNextElement",
         "getNextElementWithTagName", "getChildElement", "getChildByAttribute", "parseXML", "parseXMLIfTagMatches",
         "getDocumentElement", "getXmlFromBinary", "readEntireXmlStream"),
        ("getChildIterator", "getChildWithTagNameIterator"),
    ),
    "condition": Typed(r"(?:std\s*::\s*)?condition_variable(?:_any)?"),
    "lock": Typed(r"(?:std\s*::\s*)?unique_lock(?:\s*<[^<>;]*>)?"),
    "future": Typed(r"(?:std\s*::\s*)?(?:shared_)?future(?:\s*<[^;]*?>)?", ("get_future", "async", "share")),
    "thread": Typed(r"(?:std\s*::\s*)?thread"),
    "floating": Typed(r"(?:long\s+)?double|float"),
    "json": Typed(r"(?:nlohmann\s*::\s*)?(?:ordered_)?json"),
    "string": Typed(
        r"(?:juce\s*::\s*)?String",
        ("createStringFromData", "readEntireTextStream", "loadFileAsString", "fromUTF8", "fromUTF16", "joinIntoString"),
    ),
    "url": Typed(
        r"(?:juce\s*::\s*)?URL",
        ("withNewSubPath", "withParameter", "withParameters", "withPOSTData", "getChildURL", "withNewDomainAndPath"),
    ),
}

NOT_NAMES = {"const", "constexpr", "override", "noexcept", "final", "operator", "return", "auto", "static", "inline",
             "virtual", "explicit", "mutable", "volatile", "typename", "class", "struct"}


RULES = [
    Rule(
        "file read or written around its gate",
        "read files with QXVRegularFileReader and write them with QXVSafeFileWriter: a FIFO or a device at "
        "a file's name blocks or never ends, and a planted link leads a write out of the support folder",
        [
            Door("JUCE file stream or store", r"\b(?:NAMES)\b",
                 ("juce::FileOutputStream stream (file);", "FileInputStream in (preset);", "juce::TemporaryFile temporary (target);",
                  "juce::MemoryMappedFile mapped (sample, juce::MemoryMappedFile::readOnly);",
                  "auto source = std::make_unique<juce::FileInputSource> (file);", "juce::ZipFile zip (archive);",
                  "juce::PropertiesFile properties (options);", "juce::ApplicationProperties properties;",
                  "auto logger = std::unique_ptr<juce::FileLogger> (juce::FileLogger::createDefaultAppLogger (a, b, c));"),
                 names=("FileInputStream", "FileOutputStream", "TemporaryFile", "MemoryMappedFile", "FileInputSource", "ZipFile",
                        "PropertiesFile", "ApplicationProperties", "FileLogger"),
                 near=("QXVRegularFileReader::readFile (file, limits);",)),
            Door("C++ file stream", r"\b(?:std\s*::\s*)?(?:NAMES)\b",
                 ("std::ifstream in (path);", "std::ofstream out (path);", "std::fstream both (path);", "std::wifstream in (path);",
                  "std::wofstream out (path);", "std::filebuf buffer;"),
                 names=("ifstream", "ofstream", "fstream", "wifstream", "wofstream", "filebuf")),
            Door("JUCE file read", MEMBER + r"(?:NAMES)\b",
                 ("auto stream = file.createInputStream();", "const auto text = presetFile->loadFileAsString();",
                  "file.loadFileAsData (block);", "juce::StringArray lines; file.readLines (lines);"),
                 names=("createInputStream", "loadFileAsString", "loadFileAsData", "readLines"),
                 near=("auto text = QXVRegularFileReader::readText (file);",)),
            Door("JUCE file write", MEMBER + r"(?:NAMES)\b",
                 ("auto out = file.createOutputStream();", "settingsFile.replaceWithText (text);", "file->replaceWithData (data, size);",
                  "log.appendText (line);", "log.appendData (data, size);", "link.createSymbolicLink (target, true);",
                  "file.setReadOnly (true);", "installer.setExecutePermission (true);", "file.setLastModificationTime (now);",
                  "file.setLastAccessTime (now);", "file.setCreationTime (now);"),
                 names=("createOutputStream", "replaceWithText", "replaceWithData", "appendText", "appendData", "createSymbolicLink",
                        "setReadOnly", "setExecutePermission", "setLastModificationTime", "setLastAccessTime", "setCreationTime"),
                 near=("QXVSafeFileWriter::replaceFileWithText (file, text);",)),
            Door("JUCE empty file made", r"(?:\.|->)\s*create\s*\(\s*\)|\bFile\s*::\s*create\b",
                 ("if (! marker.create()) return;", "auto made = &juce::File::create;"),
                 near=("auto made = QXVFactory::create (x);",)),
            Door("JUCE image format read from a file", r"\bImageFileFormat\s*::\s*loadFrom\s*\(",
                 ("auto image = juce::ImageFileFormat::loadFrom (file);",)),
            Door("JUCE image read from a file", MEMBER + r"(?:NAMES)\s*\(",
                 ("auto image = juce::ImageCache::getFromFile (file);", "auto drawable = juce::Drawable::createFromImageFile (file);"),
                 names=("getFromFile", "createFromImageFile"),
                 near=("auto image = juce::ImageCache::getFromMemory (data, size);",)),
            Door("JUCE audio read from a file", r"(?:\.|->)\s*createReaderFor\s*\(\s*[\w.]+\s*\)",
                 ("std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (sampleFile));",),
                 near=("auto reader = formats.createReaderFor (std::move (stream));", "format->createReaderFor (stream, true);")),
            Door("C file call", FREE + r"(?:NAMES)\s*\(",
                 ("FILE* out = std::fopen (path, \"w\");", "fopen64 (path, \"r\");", "freopen (path, \"w\", stdout);",
                  "::open64 (path, O_RDONLY);", "int fd = openat (AT_FDCWD, path, O_RDONLY);", "openat2 (folder, name, &how, sizeof (how));",
                  "creat (path, 0600);", "mkfifo (path, 0600);", "mkfifoat (folder, name, 0600);", "mknod (path, S_IFIFO, 0);",
                  "mknodat (folder, name, S_IFIFO, 0);", "symlink (target, path);", "symlinkat (target, folder, name);",
                  "linkat (folder, from, folder, to, 0);", "chmod (path, 0777);", "fchmodat (folder, name, 0777, 0);",
                  "lchown (path, 0, 0);", "chown (path, 0, 0);", "fchownat (folder, name, 0, 0, 0);", "utime (path, nullptr);",
                  "utimes (path, nullptr);", "utimensat (folder, name, nullptr, 0);", "truncate (path, 0);"),
                 names=("fopen", "fopen64", "freopen", "open64", "openat", "openat2", "creat", "mkfifo", "mkfifoat", "mknod", "mknodat",
                        "symlink", "symlinkat", "linkat", "chmod", "fchmodat", "lchown", "chown", "fchownat", "utime", "utimes",
                        "utimensat", "truncate"),
                 near=("::fchmod (descriptor, mode);", "file.truncated();", "mOptions.chmod (x);")),
            # open and link are common member names: bare, they count when handed a path.
            Door("C open or link of a path",
                 NOT_MEMBER + r"::\s*(?:NAMES)\s*\(|" + NOT_MEMBER + r"(?:NAMES)\s*\((?:[^;()]|\((?:[^()]|\([^()]*\))*\))*?(?:toRawUTF8|toUTF8|c_str|getFullPathName)\s*\(",
                 ("int fd = ::open (path, O_RDONLY);", "const int fd = open (file.getFullPathName().toRawUTF8(), O_WRONLY);",
                  "::link (from, to);", "link (from.toRawUTF8(), to.toRawUTF8());"),
                 names=("open", "link"),
                 near=("static Opening open (const juce::var& stored, juce::Point<int> size);",
                       "return symbols != nullptr ? open (name) : nullptr;", "auto o = QXVEditorScaleRules::open (stored, size, area);")),
            Door("std::filesystem write", FILESYSTEM + r"(?:NAMES)\b",
                 ("std::filesystem::copy (from, to);", "std::filesystem::copy_file (from, to);",
                  "std::filesystem::create_symlink (target, link);", "std::filesystem::create_directory_symlink (target, link);",
                  "std::filesystem::create_hard_link (target, link);", "std::filesystem::resize_file (path, 0);",
                  "std::filesystem::permissions (path, perms);", "std::filesystem::last_write_time (path, time);"),
                 names=("copy", "copy_file", "create_symlink", "create_directory_symlink", "create_hard_link", "resize_file",
                        "permissions", "last_write_time")),
        ],
        allowed={
            "frame/QXVRegularFileReader": "the gate: opens without waiting and reads plain files only",
            "frame/QXVSafeFileWriter": "the gate: opens, creates and links with openat and linkat in folders reached without "
                                       "following a link",
            "frame/QXVFolderManager": "the listing opens each folder it walks read-only, and the access repair opens the file "
                                      "without following a link and changes only what it opened",
            "platform/QXVXdgDesktopActions": "opens /dev/null, the only thing a started opener is handed as its standard input, "
                                             "output and error",
        },
    ),
    Rule(
        "folder made around the writer",
        "make folders with QXVSafeFileWriter::createFolder (QXVFolderManager::val does below the support root): "
        "each level is made as a real folder, so a link planted at a level's name cannot make the folders and "
        "files below it appear wherever it points",
        [
            Door("JUCE folder made", MEMBER + r"createDirectory\b",
                 ("QXVFolderManager::getUpdatesFolder().getChildFile (version).createDirectory();", "folder->createDirectory();"),
                 near=("QXVSafeFileWriter::createFolder (folder);",)),
            Door("C folder made", FREE + r"(?:NAMES)\s*\(",
                 ("::mkdir (path.toRawUTF8(), 0700);", "mkdirat (folder, name, 0700);"), names=("mkdir", "mkdirat")),
            Door("std::filesystem folder made", FILESYSTEM + r"(?:NAMES)\b",
                 ("std::filesystem::create_directories (folder);", "std::filesystem::create_directory (folder);"),
                 names=("create_directories", "create_directory")),
        ],
        allowed={
            "frame/QXVSafeFileWriter": "the gate: mkdirat in a folder reached without following a link",
            "frame/QXVFolderManager": "makes a folder outside the support root only, one the user places; below the root it "
                                      "goes through the writer",
            "ui/views/QXVGlobalSettingsPopupMenu": "makes the user's desktop folder when a fresh account has none: the desktop "
                                                   "is the user's to place, and the resave writes below it through the writer "
                                                   "anchored there",
            "ui/toolkit/QXVEditorScreenshot": "the same for the screenshot: the desktop is made when missing, the picture is "
                                              "written through the writer anchored there",
        },
    ),
    Rule(
        "file deleted or replaced around the writer",
        "delete, move and replace files with QXVSafeFileWriter's no-follow functions (unlinkat and renameat in a "
        "folder reached without following a link, refused when a link is in the path): JUCE and the C library "
        "follow a link planted at a folder's name and delete or replace whatever lies behind it",
        [
            Door("JUCE deletion", r"(?:\.|->|(?<!QXVSafeFileWriter)::)\s*(?:NAMES)\b",
                 ("installer.deleteFile();", "if (! file->deleteFile() && file->exists()) return false;",
                  "folder.deleteRecursively();", "auto remove = &juce::File::deleteRecursively;", "old.moveToTrash();",
                  "temporary.deleteTemporaryFile();"),
                 names=("deleteFile", "deleteRecursively", "moveToTrash", "deleteTemporaryFile"),
                 near=("QXVSafeFileWriter::deleteFile (installer);",)),
            Door("JUCE move, copy or replace", r"(?:\.|->|(?<!QXVSafeFileWriter)::)\s*(?:NAMES)\b",
                 ("temporary->moveFileTo (target);", "temporary.replaceFileIn (target);", "package.copyFileTo (target);",
                  "folder.copyDirectoryTo (target);", "temporary->overwriteTargetFileWithTemporary();"),
                 names=("moveFileTo", "replaceFileIn", "copyFileTo", "copyDirectoryTo", "overwriteTargetFileWithTemporary"),
                 near=("QXVSafeFileWriter::renameInFolder (from, to);",)),
            Door("C deletion", FREE + r"(?:NAMES)\s*\(",
                 ("::unlink (path.toRawUTF8());", "unlinkat (folder, name, 0);", "std::rmdir (path);"),
                 names=("unlink", "unlinkat", "rmdir"),
                 near=("mListeners.remove (listener);",)),
            # remove is a common member name, and std::remove of a range is an algorithm: one argument only.
            Door("C remove", FREE + r"remove\s*\(\s*(?:[^,;()]|\((?:[^()]|\([^()]*\))*\))*\)",
                 ("std::remove (file.getFullPathName().toRawUTF8());", "remove (path);", "::remove (path);"),
                 near=("names.erase (std::remove (names.begin(), names.end(), name), names.end());", "mJobs.remove (i);",
                       "manager->getListeners().remove (this);", "QXVThing::remove (x);",
                       "mJobs.\n    remove (i);", "manager->getListeners()->\n    remove (this);",
                       "void remove (Listener* listener) { mListeners.removeFirstMatchingValue (listener); }")),
            Door("C rename over a name", FREE + r"(?:NAMES)\s*\(",
                 ("std::rename (temporary, target);", "::renameat (folder, from, folder, to);", "renameat2 (a, from, b, to, 0);"),
                 names=("rename", "renameat", "renameat2"),
                 near=("item.rename (newName);", "bool rename (const juce::String& newName);")),
            Door("std::filesystem removal", FILESYSTEM + r"(?:NAMES)\b",
                 ("std::filesystem::remove (path);", "std::filesystem::remove_all (folder);", "std::filesystem::rename (from, to);"),
                 names=("remove", "remove_all", "rename")),
        ],
        allowed={"frame/QXVSafeFileWriter": "the gate: unlinkat and renameat in a folder reached without following a link"},
    ),
    Rule(
        "folder listed around the folder manager",
        "list folders with QXVFolderManager (getXmlFiles, getFoldersBelow, getPresetsForFolder...): one walk of "
        "real folders that follows no link below where it starts, skips pipes and devices, and stops at a "
        "bounded depth and count",
        [
            Door("JUCE directory iterator", r"\b(?:NAMES)\b",
                 ('for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFiles)) {}',
                  'juce::DirectoryIterator iterator (folder, true);'),
                 names=("RangedDirectoryIterator", "DirectoryIterator")),
            Door("JUCE listing call", MEMBER + r"(?:NAMES)\b",
                 ("auto files = folder.findChildFiles (juce::File::findFiles, true);", "const int n = folder->getNumberOfChildFiles (3);",
                  "if (folder.containsSubDirectories()) return;"),
                 names=("findChildFiles", "getNumberOfChildFiles", "containsSubDirectories"),
                 near=("auto files = QXVFolderManager::getXmlFiles (folder, true);",)),
            Door("JUCE contents list", r"\bDirectoryContentsList\b",
                 ("juce::DirectoryContentsList list (nullptr, thread);",)),
            Door("C listing", FREE + r"(?:NAMES)\s*\(",
                 ("DIR* folder = opendir (path.toRawUTF8());", "DIR* folder = ::fdopendir (descriptor);", "auto* entry = readdir (folder);",
                  "readdir_r (folder, &entry, &result);", "readdir64 (folder);", "scandir (path, &list, nullptr, alphasort);",
                  "scandirat (fd, path, &list, nullptr, alphasort);", "nftw (path, visit, 16, FTW_PHYS);", "ftw (path, visit, 16);",
                  "fts_open (paths, FTS_PHYSICAL, nullptr);", "glob (pattern, 0, nullptr, &found);", "getdents64 (fd, buffer, size);",
                  "getdents (fd, buffer, size);"),
                 names=("opendir", "fdopendir", "readdir", "readdir_r", "readdir64", "scandir", "scandirat", "nftw", "ftw",
                        "fts_open", "glob", "getdents", "getdents64")),
            Door("std::filesystem iterator", r"\b(?:NAMES)\b",
                 ("for (auto& entry : std::filesystem::recursive_directory_iterator (root)) {}",
                  "for (auto& entry : std::filesystem::directory_iterator (root)) {}"),
                 names=("recursive_directory_iterator", "directory_iterator")),
        ],
        allowed={"frame/QXVFolderManager": "the gate: one bounded walk of real folders, each opened read-only, no link "
                                           "followed below the start",
                 "frame/QXVSafeFileWriter": "lists, to remove what it holds, a folder it reached without following a link, "
                                            "through that folder's own descriptor and at most MAX_LISTED_FOR_REMOVAL entries"},
    ),
    Rule(
        "raw XML reader or writer",
        "read XML with QXVGuardedXmlReader and write XML with QXVStoredXmlWriter (toText, toBinary): JUCE's reader "
        "recurses per level and expands entities, and its writer writes numbers in the host's locale and "
        "characters the reader refuses",
        [
            Door("JUCE XML reader", r"\bXmlDocument\b|\bparseXML\w*\b",
                 ("juce::XmlDocument document (text);", "auto xml = juce::parseXML (text);",
                  "auto xml = parseXMLIfTagMatches (text, \"PRESET\");")),
            Door("JUCE binary XML of a chunk", r"\b(?:NAMES)\b",
                 ("auto xml = getXmlFromBinary (data, size);", "copyXmlToBinary (*xml, destData);"),
                 names=("getXmlFromBinary", "copyXmlToBinary")),
            Door("JUCE XML from a tree", r"(?:(?:\.|->)\s*|(?<!QXVStoredXmlWriter)::\s*|" + NOT_MEMBER + r")(?:NAMES)\s*\(",
                 ("auto xml = state.createXml();", "const auto text = tree->toXmlString();"),
                 names=("createXml", "toXmlString"),
                 near=("const auto xml = QXVStoredXmlWriter::createXml (tree);", "const auto xml = QXVStoredXmlWriter::\n    createXml (tree);")),
            Door("JUCE text format", r"\bTextFormat\b", ("juce::XmlElement::TextFormat format;",)),
            Door("JUCE XML writer", r"(?:\.|->)\s*writeTo\s*\(", ("xml->writeTo (stream);", "element.writeTo (out, format);")),
            Door("JUCE XML writer named", r"\bXmlElement\s*::\s*(?:NAMES)\b",
                 ("auto write = &juce::XmlElement::toString;", "auto write = &XmlElement::createDocument;",
                  "auto save = &juce::XmlElement::writeToFile;"),
                 names=("toString", "createDocument", "writeToFile")),
            Door("an element's text",
                 r"(?:\(\s*\*\s*)?\b{xml}\b(?:\s*\))?(?:\s*(?:\.|->)\s*get\s*\(\s*\))?\s*(?:\.|->)\s*(?:NAMES)\s*\(",
                 ("std::unique_ptr<juce::XmlElement> parseDocument (const juce::String& text);\n"
                  "auto document = parseDocument (svgText);\nsvgText = document->toString();",
                  "const juce::XmlElement& element = *root;\nauto text = element.createDocument ({});",
                  "std::unique_ptr<XmlElement> xml (state.createXml());\nxml.get()->writeToFile (file, {});",
                  "auto child = root.getChildByName (\"Icon\");\ntext = child->toString();",
                  "for (auto* child : document.getChildIterator())\n    text += child->toString();",
                  "void write (const juce::XmlElement* element) { auto* same = element; text = (*same).toString(); }"),
                 names=("toString", "createDocument", "writeToFile"),
                 near=("juce::var value; auto text = value.toString();", "auto id = juce::Uuid().toString();")),
            Door("an element built and written at once", r"\bXmlElement\s*[({][^;]*?[)}]\s*\.\s*(?:NAMES)\s*\(",
                 ("text = juce::XmlElement (\"PRESET\").toString();", "text = XmlElement { \"A\" }.createDocument ({});",
                  "XmlElement (\"A\").writeToFile (file, {});"),
                 names=("toString", "createDocument", "writeToFile")),
            Door("an element returned and written at once",
                 r"\b{xml_function}\s*" + ARGS + r"\s*(?:(?:\.|->)\s*get\s*\(\s*\)\s*)?(?:\.|->)\s*(?:NAMES)\s*\(",
                 ("std::unique_ptr<juce::XmlElement> makeDocument();\ntext = makeDocument()->toString();",
                  "juce::XmlElement* QXVChunk::findSession (int index);\ntext = chunk.findSession (0)->createDocument ({});",
                  "std::unique_ptr<juce::XmlElement> makeDocument();\nmakeDocument().get()->writeToFile (file, {});",
                  # JUCE's own calls that return an element.
                  "text = root.getChildByName (\"Icon\")->toString();", "text = xml.createNewChildElement (\"A\")->createDocument ({});",
                  "text = root.getFirstChildElement()->toString();",
                  "text = getChildElement (0)->toString();", "text = e.getNextElement()->toString();",
                  "text = e.getChildByAttribute (\"id\", \"a\")->toString();", "text = doc.getDocumentElement()->toString();",
                  "text = e.getNextElementWithTagName (\"A\")->toString();"),
                 names=("toString", "createDocument", "writeToFile"),
                 near=("juce::String describe();\ntext = describe().toString();",)),
            Door("the reader's document written", r"(?:\.|->)\s*document\s*(?:\.|->)\s*(?:NAMES)\s*\(",
                 ("text = read.document->toString();", "read.document->writeToFile (file, {});"),
                 names=("toString", "writeToFile")),
        ],
        allowed={
            "frame/QXVGuardedXmlReader": "the gate: builds JUCE elements from expat's events",
            "frame/QXVStoredXmlWriter": "the gate: JUCE's layout, with its own numbers and characters",
            "frame/QXVLogger": "writeTo of the crash handler's own line buffer, not XML",
        },
    ),
    Rule(
        "raw JSON parser",
        "read JSON the plug-in did not write with QXVGuardedJsonReader: a deep document overflows the stack of "
        "a recursive parser, and the gate refuses bytes that are not UTF-8",
        [
            Door("JUCE JSON parser", r"\bJSON\s*::\s*(?:NAMES)\b",
                 ("juce::JSON::parse (text, result);", "auto value = JSON::fromString (text);"), names=("parse", "fromString")),
            Door("nlohmann parser", r"\b(?:json|ordered_json)\s*::\s*(?:NAMES)\b",
                 ("auto value = nlohmann::json::parse (text);", "json::sax_parse (text, &handler);",
                  "if (nlohmann::ordered_json::accept (text)) return;"),
                 names=("parse", "sax_parse", "accept")),
            Door("nlohmann binary parser", r"\b(?:json|ordered_json)\s*::\s*(?:NAMES)\b",
                 ("auto value = nlohmann::json::from_cbor (bytes);", "auto value = json::from_msgpack (bytes);",
                  "auto value = json::from_ubjson (bytes);", "auto value = json::from_bjdata (bytes);", "auto value = json::from_bson (bytes);"),
                 names=("from_cbor", "from_msgpack", "from_ubjson", "from_bjdata", "from_bson")),
            Door("nlohmann stream read", r">>\s*{json}\b",
                 ("nlohmann::json value;\nstream >> value;", "void read (std::istream& in, json& value) { in >> value; }"),
                 near=("nlohmann::json value;\nconst int shifted = bits >> count;",
                       "void make (std::initializer_list<std::pair<std::string, nlohmann::json>> pairs);")),
            Door("nlohmann literal", r'"\s*_json(?:_pointer)?\b', ('auto value = "{}"_json;',)),
        ],
        allowed={"frame/QXVGuardedJsonReader": "the gate: bounds the depth before it parses"},
    ),
    Rule(
        "text decoded before its parser gate",
        "hand QXVGuardedJsonReader and QXVGuardedXmlReader the bytes as received (a reply, a file): a "
        "juce::String made first keeps or replaces bytes that are not UTF-8, and the gate can no longer "
        "refuse them",
        [
            Door("the gate fed a String's bytes",
                 r"\bQXVGuarded(?:Json|Xml)Reader\s*::\s*parse\s*\((?:[^;()]|\((?:[^()]|\([^()]*\))*\))*?(?:\.|->)\s*(?:NAMES)\s*\(",
                 ("auto read = QXVGuardedJsonReader::parse (body.toRawUTF8(), body.getNumBytesAsUTF8(), limits);",
                  "auto read = QXVGuardedXmlReader::parse (text.toUTF8(), size, limits);",
                  "auto read = QXVGuardedJsonReader::parse (text.getCharPointer(), size, limits);",
                  "auto read = QXVGuardedJsonReader::parse (text.toStdString().c_str(), size, limits);",
                  "auto read = QXVGuardedXmlReader::parse (data, text.getNumBytesAsUTF8(), limits);"),
                 names=("toRawUTF8", "toUTF8", "getCharPointer", "toStdString", "getNumBytesAsUTF8"),
                 near=("auto read = QXVGuardedXmlReader::parse (text.data(), text.size(), limits);",)),
            Door("the gate fed text decoded in the call",
                 r"\bQXVGuarded(?:Json|Xml)Reader\s*::\s*parse\s*\((?:[^;()]|\((?:[^()]|\([^()]*\))*\))*?\b(?:NAMES)\s*[({]",
                 ("auto read = QXVGuardedJsonReader::parse (url.readEntireTextStream(), limits);",
                  "auto read = QXVGuardedJsonReader::parse (file.loadFileAsString(), limits);",
                  "auto read = QXVGuardedJsonReader::parse (juce::String::createStringFromData (reply.getData(), n), limits);",
                  "auto read = QXVGuardedJsonReader::parse (juce::String::fromUTF8 (bytes), limits);",
                  "auto read = QXVGuardedJsonReader::parse (juce::String (bytes), limits);", "auto read = QXVGuardedJsonReader::parse (value.toString(), limits);"),
                 names=("readEntireTextStream", "loadFileAsString", "createStringFromData", "fromUTF8", "String", "toString"),
                 also=("address or transfer around the request layer", "file read or written around its gate")),
            Door("the gate fed a String", r"\bQXVGuarded(?:Json|Xml)Reader\s*::\s*parse\s*\(\s*(?:std\s*::\s*move\s*\(\s*)?{string}\s*[,)]",
                 ("std::optional<Reply> parseReply (const juce::String& body)\n{\n    const auto read = QXVGuardedJsonReader::parse (body, limits);\n}",
                  "auto text = juce::String::createStringFromData (data, size);\nauto read = QXVGuardedXmlReader::parse (text, limits);"),
                 near=("std::string text = received;\nauto read = QXVGuardedXmlReader::parse (text.data(), text.size(), limits);",)),
            Door("the gate takes a String", r"\bparse\s*\(\s*const\s+(?:juce\s*::\s*)?String\s*&",
                 ("static Result parse (const juce::String& text, const Limits& limits);",),
                 within=("frame/QXVGuardedJsonReader", "frame/QXVGuardedXmlReader"),
                 near=("static Result parse (const char* bytes, size_t length, const Limits& limits);",)),
        ],
        allowed={
            "frame/QXVStoredXmlWriter": "its check asks the reader about the text it just made, before it is written: the "
                                        "bytes it checks are the bytes it writes",
            "ui/toolkit/QXVSvg": "the built-in icons, the plug-in's own bytes, decoded once to recolour them: no outside "
                                 "byte reaches it",
        },
    ),
    Rule(
        "locale-bound number text",
        "turn stored numbers into text and back with QXVStoredNumber, and never change the process's locale: the "
        "C and C++ locales of the host decide the decimal point of these",
        [
            Door("C number parsing", FREE + r"(?:NAMES)\s*\(",
                 ("const double value = strtod (text, nullptr);", "std::strtof (text, &end);", "strtold (text, nullptr);",
                  "atof (text);", "atoi (text);", "std::atol (text);", "atoll (text);", "wcstod (text, nullptr);",
                  "wcstof (text, nullptr);", "wcstold (text, nullptr);"),
                 names=("strtod", "strtof", "strtold", "atof", "atoi", "atol", "atoll", "wcstod", "wcstof", "wcstold"),
                 near=("const auto value = QXVStoredNumber::fromText (text);", "strtod_l (text, nullptr, cLocale);")),
            Door("scanf family", FREE + r"(?:NAMES)\s*\(",
                 ('sscanf (text, "%f", &value);', 'fscanf (file, "%f", &value);', 'scanf ("%f", &value);',
                  "vsscanf (text, format, args);", "vfscanf (file, format, args);", "vscanf (format, args);",
                  'swscanf (text, L"%f", &value);'),
                 names=("sscanf", "fscanf", "scanf", "vsscanf", "vfscanf", "vscanf", "swscanf")),
            Door("std::sto*", FREE + r"(?:NAMES)\s*\(",
                 ("const double value = std::stod (text);", "std::stof (text);", "std::stold (text);", "std::stoi (text);",
                  "std::stol (text);", "std::stoll (text);", "std::stoul (text);", "std::stoull (text);"),
                 names=("stod", "stof", "stold", "stoi", "stol", "stoll", "stoul", "stoull")),
            Door("C++ string stream", r"\bstd\s*::\s*(?:NAMES)\b",
                 ("std::stringstream stream;", "std::istringstream in (text);", "std::ostringstream out;", "std::wstringstream s;",
                  "std::wistringstream in (text);", "std::wostringstream out;", "out << std::setprecision (9) << value;"),
                 names=("stringstream", "istringstream", "ostringstream", "wstringstream", "wistringstream", "wostringstream",
                        "setprecision")),
            Door("std::to_string of a floating-point number",
                 r"\b(?:std\s*::\s*)?to_string\s*\(\s*(?:\(\s*(?:double|float|long\s+double)\s*\)|static_cast\s*<\s*(?:double|float)\s*>|[-+]?\d*\.\d)",
                 ("auto text = std::to_string ((double) gain);", "auto text = std::to_string (static_cast<float> (gain));",
                  "auto text = std::to_string (0.5);"),
                 near=("auto text = std::to_string (count);",)),
            Door("std::to_string of a floating-point name", r"\b(?:std\s*::\s*)?to_string\s*\(\s*{floating}\s*\)",
                 ("void show (double gain) { label = std::to_string (gain); }", "const float level = 0.5f;\nauto text = to_string (level);"),
                 near=("void show (int count) { label = std::to_string (count); }",)),
            Door("JUCE String of a cast", r"\bString\s*\(\s*(?:\(\s*(?:double|float)\s*\)|static_cast\s*<\s*(?:double|float)\s*>)",
                 ("juce::String ((double) value);", "String (static_cast<float> (value));")),
            Door("String::formatted with a floating-point conversion",
                 r"\bformatted\s*\(\s*(?:(?:juce\s*::\s*)?String\s*[({]\s*)?" + FORMAT_LITERAL,
                 ('auto text = juce::String::formatted ("%.3f", value);', 'auto text = String::formatted ("%d of %g", n, v);',
                  'auto text = juce::String::formatted ("gain " "%5.2e dB", g);', 'auto text = juce::String::formatted ("%%%f", v);',
                  'auto text = juce::String::formatted (L"%lf", v);',
                  'auto text = juce::String::formatted (juce::String ("%f"), v);'),
                 literals=True,
                 near=('auto text = juce::String::formatted ("%d items", n);', 'auto text = juce::String::formatted ("100%% of %s", s);',
                       'auto text = juce::String::formatted ("%%f", n);')),
            Door("printf family with a floating-point conversion",
                 FREE + r"(?:NAMES)\s*\((?:[^;\"]|\"(?:[^\"\\]|\\.)*\")*?" + FORMAT_LITERAL,
                 ('std::snprintf (buffer, sizeof (buffer), "%.9g", value);', 'sprintf (buffer, "%f", value);',
                  'printf ("%f\\n", value);', 'fprintf (stderr, "%e", value);', 'vsnprintf (buffer, n, "%f", args);',
                  'vsprintf (buffer, "%f", args);', 'asprintf (&out, "%g", value);', 'dprintf (fd, "%f", value);',
                  'swprintf (buffer, n, L"%f", value);'),
                 names=PRINTF_NAMES,
                 literals=True,
                 near=('std::snprintf (timeText, sizeof (timeText), "%04d-%02d-%02dT%02d", y, m, d, h);',)),
            Door("a named floating-point format", FREE + r"(?:NAMES)\s*\((?:[^;()]|\([^()]*\))*?\b{float_format}\b|\bformatted\s*\(\s*{float_format}\s*[,)]",
                 tuple(f'const char* format = "%.3f";\n{name} (out, format, value);' for name in PRINTF_NAMES)
                 + ('static constexpr char format[] = "%g dB";\nauto text = juce::String::formatted (format, gain);',),
                 names=PRINTF_NAMES,
                 near=('const char* format = "%d items";\nstd::snprintf (buffer, sizeof (buffer), format, count);',)),
            Door("C number text", r"\b(?:NAMES)\s*\(",
                 ("strfromd (buffer, n, format, value);", "strfromf (buffer, n, format, value);", "strfroml (buffer, n, format, value);",
                  "ecvt (value, 6, &point, &sign);", "fcvt (value, 6, &point, &sign);", "gcvt (value, 6, buffer);"),
                 names=("strfromd", "strfromf", "strfroml", "ecvt", "fcvt", "gcvt")),
            Door("the C locale changed", FREE + r"(?:NAMES)\s*\(", ('setlocale (LC_ALL, "");', "uselocale (locale);"),
                 names=("setlocale", "uselocale")),
            Door("the C++ locale changed", r"\blocale\s*::\s*global\s*\(", ('std::locale::global (std::locale (""));',)),
        ],
        allowed={"frame/QXVStoredNumber": "the gate: std::to_chars and std::from_chars"},
    ),
    Rule(
        "program started around the desktop actions",
        "start programs only through QXVDesktopActions (xdg-open with one argument list, never a shell, and a "
        "recorder in the tests), and call nothing of JUCE that starts one for us (its file chooser too, refused by the "
        "dialog rule): the child inherits the host's descriptors, and JUCE starts it through a shell or waits for it",
        [
            Door("JUCE child process", r"\b(?:NAMES)\b",
                 ("auto process = std::make_unique<juce::ChildProcess>();", "class Worker : public juce::ChildProcessWorker {};",
                  "juce::ChildProcessCoordinator coordinator;", "ChildProcessMaster master;", "ChildProcessSlave slave;"),
                 names=("ChildProcess", "ChildProcessCoordinator", "ChildProcessWorker", "ChildProcessMaster", "ChildProcessSlave")),
            Door("JUCE opening a document or address", MEMBER + r"(?:NAMES)\b",
                 ("juce::Process::openDocument (path, {});", "juce::Process::openEmailWithAttachments (to, subject, body, files);",
                  "juce::URL (address).launchInDefaultBrowser();", "installer->startAsProcess();"),
                 names=("openDocument", "openEmailWithAttachments", "launchInDefaultBrowser", "startAsProcess"),
                 near=("QXVDesktopActions::get().openUrl (url);", "QXVDesktopActions::get().openFile (installer);")),
            Door("JUCE revealToUser", r"(?:\.|->)\s*revealToUser\s*\(\s*\)|\bFile\s*::\s*revealToUser\b",
                 ("file.revealToUser();", "folder->revealToUser();", "auto reveal = &juce::File::revealToUser;"),
                 near=("QXVDesktopActions::get().revealToUser (file);",)),
            Door("JUCE call that runs a program inside", r"\b(?:NAMES)\b",
                 ("const auto id = juce::SystemStats::getUniqueDeviceID();", "juce::LAMEEncoderAudioFormat lame (encoder);",
                  "juce::WebBrowserComponent browser;", "class Unlock : public juce::OnlineUnlockStatus {};"),
                 names=("getUniqueDeviceID", "LAMEEncoderAudioFormat", "WebBrowserComponent", "OnlineUnlockStatus")),
            Door("C process call", FREE + r"(?:NAMES)\s*\(",
                 ('std::system ("xdg-open x");', 'popen ("ls", "r");', "execv (path, argv);", "execvp (file, argv);",
                  "execvpe (file, argv, envp);", "execve (path, argv, envp);", 'execl (path, "a", nullptr);',
                  'execlp (file, "a", nullptr);', 'execle (path, "a", nullptr, envp);', "fexecve (fd, argv, envp);",
                  "posix_spawn (&pid, path, nullptr, nullptr, argv, envp);", "posix_spawnp (&pid, file, nullptr, nullptr, argv, envp);",
                  "const pid_t child = fork();", "vfork();", "wordexp (words, &result, 0);"),
                 names=("system", "popen", "execv", "execvp", "execvpe", "execve", "execl", "execlp", "execle", "fexecve",
                        "posix_spawn", "posix_spawnp", "fork", "vfork", "wordexp"),
                 near=("throw std::system_error (errno, std::system_category());",)),
        ],
        allowed={"platform/QXVXdgDesktopActions": "the gate: xdg-open with an argument list, started through a helper process "
                                                  "that ends at once, with nothing of the host open"},
    ),
    Rule(
        "dialog around the in-editor dialog",
        "show file dialogs through ui/toolkit/QXVFileDialogs: a dialog inside the editor, never modal and never a "
        "window of its own, that starts no program and owns no thread (JUCE's chooser runs which, zenity or "
        "kdialog, and its own browser owns a thread that JUCE stops with a kill)",
        [
            Door("JUCE's file chooser", r"\bFileChooser\b",
                 ('mChooser = std::make_unique<juce::FileChooser> ("Save", location, "*.xml");',
                  "FileChooser chooser (title);")),
            Door("JUCE's file browser", r"\b(?:NAMES)\b(?!\s*::)",
                 ("auto browser = std::make_unique<juce::FileBrowserComponent> (flags, folder, nullptr, nullptr);",
                  "juce::FileChooserDialogBox box (title, {}, browser, false, colour);", "juce::FileTreeComponent tree (list);",
                  "juce::FileListComponent files (list);", "juce::FilenameComponent name (n, f, true, false, false, p, s, t);",
                  "juce::FileSearchPathListComponent paths;", "class Preview : public juce::FilePreviewComponent {};",
                  "juce::ImagePreviewComponent preview;"),
                 names=("FileBrowserComponent", "FileChooserDialogBox", "FileTreeComponent", "FileListComponent", "FilenameComponent",
                        "FileSearchPathListComponent", "FilePreviewComponent", "ImagePreviewComponent"),
                 near=("request.flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;",)),
            Door("alert or message box", r"\b(?:NAMES)\b(?!\s*::\s*\w*ColourId)",
                 ("juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::WarningIcon, title, text);",
                  "juce::NativeMessageBox::showMessageBoxAsync (icon, title, text);", "auto options = juce::MessageBoxOptions();",
                  "juce::ScopedMessageBox box;"),
                 names=("AlertWindow", "NativeMessageBox", "MessageBoxOptions", "ScopedMessageBox"),
                 near=("setColour (juce::AlertWindow::backgroundColourId, colour);",)),
            Door("dialog or desktop window", r"\b(?:NAMES)\b(?!\s*::\s*\w*ColourId)",
                 ("juce::DialogWindow::LaunchOptions options;", "class Window : public juce::DocumentWindow {};",
                  "juce::ResizableWindow window (name, true);", "class Work : public juce::ThreadWithProgressWindow {};",
                  "juce::CallOutBox::launchAsynchronously (std::move (content), area, nullptr);"),
                 names=("DialogWindow", "DocumentWindow", "ResizableWindow", "ThreadWithProgressWindow", "CallOutBox"),
                 near=("g.fillAll (findColour (juce::ResizableWindow::backgroundColourId));",)),
            Door("modal loop or window of its own", r"(?:(?:\.|->|::)\s*|" + NOT_MEMBER + r")(?:NAMES)\s*\(",
                 ("dialog->enterModalState (true, callback);", "const int result = window.runModalLoop();",
                  "juce::DialogWindow::showModalDialog (title, content, parent, colour, true);",
                  "juce::DialogWindow::showDialog (title, content, parent, colour, true);", "AlertWindow::showMessageBox (icon, t, m);",
                  "AlertWindow::showMessageBoxAsync (icon, t, m);", "AlertWindow::showOkCancelBox (icon, t, m);",
                  "NativeMessageBox::showYesNoBox (icon, t, m);", "NativeMessageBox::showYesNoCancelBox (icon, t, m);",
                  "chooser.browseForFileToOpen();", "chooser->browseForFileToSave (true);", "chooser.browseForDirectory();",
                  "chooser.browseForMultipleFilesToOpen();", "options.launchAsync();", "panel->addToDesktop (0);"),
                 names=("enterModalState", "runModalLoop", "showModalDialog", "showDialog", "showMessageBox", "showMessageBoxAsync",
                        "showOkCancelBox", "showYesNoBox", "showYesNoCancelBox", "browseForFileToOpen", "browseForFileToSave",
                        "browseForDirectory", "browseForMultipleFilesToOpen", "launchAsync", "addToDesktop"),
                 near=("QXVFileDialogs::get().launch (request, callback);", "menu.showMenuAsync (options);")),
            Door("JUCE's modal manager", r"\bModalComponentManager\b",
                 ("juce::ModalComponentManager::getInstance()->attachCallback (this, callback);",)),
            Door("a label's field left modal", r"(?:(?:\.|->)\s*|" + NOT_MEMBER + r")(?:NAMES)\s*\(",
                 ("mEditorLabel->showEditor();", "label.showEditor();", "showEditor();"),
                 names=("showEditor",),
                 near=("mEditorLabel->showEditorInPlace();", "void editorShown (juce::TextEditor* editor) override;")),
        ],
        allowed={"ui/toolkit/QXVLabel": "opens its field through JUCE's label and leaves the modal state JUCE puts it in at once "
                                        "(showEditorInPlace): a press outside ends the edit instead"},
    ),
    Rule(
        "thread stop that can kill",
        "stop a thread by signalling it and joining it (stopThread (-1)) on a loop that leaves when signalled: "
        "JUCE kills a thread that outlasts a stop's time-out, and the kill aborts the host; a thread nobody "
        "joins runs on past the plug-in's code",
        [
            Door("stop with a time-out", r"\bstopThread\s*\(\s*(?!-\s*1\s*\))",
                 ("stopThread (1000);", "mThread->stopThread (kStopTimeout);"), near=("stopThread (-1);",)),
            Door("kill", r"\bkillThread\s*\(", ("killThread();",)),
            Door("JUCE class that stops its thread with a kill", r"\b(?:NAMES)\b",
                 ("juce::TimeSliceThread thread (\"x\");", "juce::AudioThumbnailCache cache (4);", "class C : public juce::InterprocessConnection {};",
                  "class S : public juce::InterprocessConnectionServer {};", "juce::NetworkServiceDiscovery::Advertiser advertiser (a, b, c);",
                  "class D : public juce::ThreadedAnalyticsDestination {};", "class F : public juce::OnlineUnlockForm {};"),
                 names=("TimeSliceThread", "AudioThumbnailCache", "InterprocessConnection", "InterprocessConnectionServer",
                        "NetworkServiceDiscovery", "ThreadedAnalyticsDestination", "OnlineUnlockForm")),
            Door("JUCE thread left running", r"\bThread\s*::\s*launch\s*\(", ("juce::Thread::launch ([] { work(); });",)),
            Door("thread left running", r"\bpthread_detach\s*\(|\bthread\s*" + ARGS + r"\s*\.\s*detach\s*\(",
                 ("pthread_detach (thread);", "std::thread ([] { work(); }).detach();"),
                 near=("mOpenGLContext.detach();",)),
            Door("a named thread left running", r"\b{thread}\s*(?:\.|->)\s*detach\s*\(",
                 ("std::thread worker (work);\nworker.detach();", "void leave (std::thread& running) { running.detach(); }"),
                 near=("juce::OpenGLContext context;\ncontext.detach();",)),
        ],
    ),
    Rule(
        "JUCE thread pool",
        "run pooled work on QXVThreadPool (QXVThreadPoolManager): JUCE's pool stops its workers with a time-out "
        "that kills them",
        [
            Door("JUCE's pool", r"\b(?:NAMES)\b",
                 ("juce::ThreadPool pool (4);", "class Job : public juce::ThreadPoolJob {};", "juce::ThreadPoolOptions options;"),
                 names=("ThreadPool", "ThreadPoolJob", "ThreadPoolOptions"),
                 near=("QXVThreadPool pool (4, \"worker\");",)),
        ],
    ),
    Rule(
        "address or transfer around the request layer",
        "address the service through QXVServiceAddress and transfer through QXVHttpExchange: the address rule "
        "must see the host the resolver will see, and only the exchange bounds and stops a transfer",
        [
            Door("libcurl call", r"\bcurl_\w+\s*\(", ("curl_easy_perform (easy);", "curl_url_set (handle, CURLUPART_URL, text, 0);")),
            Door("libcurl option", r"\bCURLOPT_\w+", ("long option = CURLOPT_URL;",)),
            Door("JUCE's web streams and sockets", r"\b(?:NAMES)\b",
                 ("juce::WebInputStream stream (url, false);", "std::unique_ptr<juce::URL::DownloadTask> task;",
                  "juce::StreamingSocket socket;", "juce::DatagramSocket socket;"),
                 names=("WebInputStream", "DownloadTask", "StreamingSocket", "DatagramSocket")),
            Door("JUCE transfer", r"(?:\.|->)\s*(?:NAMES)\s*\(",
                 ('juce::URL ("https://example.invalid").readEntireTextStream();', "auto data = url->readEntireBinaryStream (block);",
                  "auto xml = url.readEntireXmlStream();", "auto task = url.downloadToFile (target, options);"),
                 names=("readEntireTextStream", "readEntireBinaryStream", "readEntireXmlStream", "downloadToFile")),
            Door("a URL's stream", r"\b{url}\s*(?:\.|->)\s*createInputStream\s*\(",
                 ("juce::URL address (text);\nauto stream = address.createInputStream (options);",
                  "void open (const juce::URL& address) { auto stream = address.createInputStream (options); }"),
                 also=("file read or written around its gate",)),
            Door("a URL made and read at once", r"\bURL\s*" + ARGS + r"\s*\.\s*createInputStream\s*\(",
                 ('auto stream = juce::URL ("https://example.invalid").createInputStream (options);',),
                 also=("file read or written around its gate",)),
            Door("a name lookup", FREE + r"(?:NAMES)\s*\(",
                 ("getaddrinfo (host, nullptr, &hints, &found);", "gethostbyname (host);", "gethostbyname2 (host, AF_INET6);",
                  "gethostbyname_r (host, &entry, buffer, n, &result, &error);", "getnameinfo (address, size, h, hn, s, sn, 0);",
                  "res_query (host, C_IN, T_A, answer, n);", "res_search (host, C_IN, T_A, answer, n);"),
                 names=("getaddrinfo", "gethostbyname", "gethostbyname2", "gethostbyname_r", "getnameinfo", "res_query", "res_search")),
            Door("a socket", FREE + r"socket\s*\(\s*(?:AF_|PF_)", ("const int s = ::socket (AF_INET, SOCK_STREAM, 0);",)),
        ],
        allowed={
            "online/QXVServiceAddress": "the gate: curl's own URL parser",
            "online/QXVHttpExchange": "the gate: the one transfer, handed the parsed address",
        },
    ),
    Rule(
        "wait or lock with no bound",
        "wait a bounded time (a lock taken with non-blocking tries, a wait with a time-out), or join only what "
        "was told to end, and give the class its reason in the allow-list: a wait with no bound holds a load, a "
        "close or the message thread for as long as another thread, process or machine pleases",
        [
            Door("flock that waits", r"\bflock\s*" + ARGS,
                 ("while (::flock (mDescriptor, LOCK_EX) != 0 && errno == EINTR) {}", "flock (fd, LOCK_SH);"),
                 unless=r"\bLOCK_(?:NB|UN)\b",
                 near=("::flock (fd, LOCK_EX | LOCK_NB);", "::flock (fd, LOCK_UN);")),
            Door("lockf that waits", r"\blockf\s*" + ARGS, ("lockf (fd, F_LOCK, 0);",),
                 unless=r"\bF_(?:TLOCK|ULOCK|TEST)\b", near=("lockf (fd, F_TLOCK, 0);",)),
            Door("fcntl that waits for a lock", r"\bfcntl\s*\([^;]*?\b(?:NAMES)\b",
                 ("fcntl (fd, F_SETLKW, &lock);", "fcntl (fd, F_OFD_SETLKW, &lock);"), names=("F_SETLKW", "F_OFD_SETLKW"),
                 near=("fcntl (fd, F_SETLK, &lock);",)),
            Door("JUCE's inter-process lock", r"\bInterProcessLock\b",
                 ('juce::InterProcessLock lock ("Orbitone");',)),
            Door("a wait with no time", r"(?:\.|->)\s*(?:NAMES)\s*\(\s*(?:-\s*1\s*)?\)",
                 ("mStopEvent.wait();", "applied->wait (-1);", "slots.acquire();", "barrier.arrive_and_wait();", "future.wait();"),
                 names=("wait", "acquire", "arrive_and_wait"),
                 near=("applied->wait (RESTORE_WAIT_MILLISECONDS);", "mSequenceReady.wait ((int) std::ceil (remaining));",
                       "finished.wait_for (lock, std::chrono::milliseconds (100));")),
            Door("a wait for a name that holds -1", r"(?:\.|->)\s*(?:NAMES)\s*\(\s*{forever}\s*\)",
                 ("constexpr int forever = -1;\nmStopEvent.wait (forever);", "const int noTimeout { -1 };\nthread->waitForThreadToExit (noTimeout);",
                  "static constexpr int kWait = -1;\nprocess.waitForProcessToFinish (kWait);"),
                 names=("wait", "waitForThreadToExit", "waitForProcessToFinish"),
                 near=("constexpr int forever = -1;\nmStopEvent.wait (kStopWaitMs);",)),
            Door("a bare wait with no time", NOT_MEMBER + r"(?:::\s*)?wait\s*\(\s*(?:-\s*1|nullptr|NULL|0|&\s*\w+)?\s*\)",
                 ("wait (-1);", "::wait (&status);", "wait (nullptr);"),
                 near=("wait (100);", "waitForWakeUp();")),
            Door("a condition variable's wait", r"\b{condition}\s*(?:\.|->)\s*wait\s*\(",
                 ("std::condition_variable mIdle;\nmIdle.wait (lock, [this] { return done; });",
                  "std::condition_variable_any changed;\nauto& same = changed;\nsame.wait (lock);"),
                 near=("std::condition_variable mIdle;\nmIdle.wait_for (lock, std::chrono::seconds (1));",)),
            Door("a wait on a predicate", r"(?:\.|->)\s*wait\s*\(\s*\w+\s*,\s*\[",
                 ("mOwner->mWorkArrived.wait (lock, [this] { return mQuitting; });",)),
            Door("a wait on a lock", r"(?:\.|->)\s*wait\s*\(\s*{lock}\s*\)",
                 ("std::unique_lock<std::mutex> lock (mutex);\nowner.changed.wait (lock);",),
                 near=("std::unique_lock<std::mutex> lock (mutex);\nevent.wait (timeout);",)),
            Door("POSIX wait", FREE + r"(?:NAMES)\s*\(",
                 ("pthread_join (thread, nullptr);", "pthread_cond_wait (&condition, &mutex);", "sem_wait (&semaphore);",
                  "pthread_barrier_wait (&barrier);", "sigwait (&set, &signal);", "sigsuspend (&mask);"),
                 names=("pthread_join", "pthread_cond_wait", "sem_wait", "pthread_barrier_wait", "sigwait", "sigsuspend"),
                 near=("sem_clockwait (&mWakeUp, CLOCK_MONOTONIC, &deadline);", "pthread_cond_timedwait (&c, &m, &t);")),
            Door("a join", r"(?:\.|->)\s*join\s*\(\s*\)", ("thread.join();", "worker->join();"),
                 near=("auto text = names.joinIntoString (\", \");",)),
            Door("a future's value waited for", r"\b{future}\s*(?:\.|->)\s*get\s*\(\s*\)",
                 ("std::future<int> result = promise.get_future();\nconst int value = result.get();",
                  "auto answer = reply.get_future();\nanswer.get();"),
                 near=("std::unique_ptr<int> owned;\nauto* raw = owned.get();",)),
            Door("a promise's value waited for", r"\bget_future\s*\(\s*\)\s*\.\s*get\s*\(\s*\)",
                 ("const int value = promise.get_future().get();",)),
            Door("a thread joined when it goes", r"\bjthread\b", ("std::jthread worker ([] { work(); });",)),
            Door("JUCE wait for a thread's exit", r"\bwaitForThreadToExit\s*\(\s*(?:-\s*1\s*)?\)",
                 ("thread->waitForThreadToExit (-1);",), near=("thread->waitForThreadToExit (500);",)),
            Door("the message thread locked with no thread to abort it",
                 r"\bMessageManagerLock\s*(?:\w+\s*)?(?:;|[({]\s*(?:nullptr|NULL|0|(?:juce\s*::\s*)?Thread\s*::\s*getCurrentThread\s*\(\s*\))?\s*[)}])",
                 ("const juce::MessageManagerLock lock;", "juce::MessageManagerLock mml (nullptr);",
                  "const MessageManagerLock lock (juce::Thread::getCurrentThread());", "auto* lock = new juce::MessageManagerLock();"),
                 near=("const juce::MessageManagerLock lock (this);", "std::unique_ptr<juce::MessageManagerLock> mTeardownLock;")),
            Door("the message thread locked with no thread to abort it, made", r"\bMessageManagerLock\s*>\s*\(\s*(?:nullptr|NULL)?\s*\)",
                 ("mTeardownLock = std::make_unique<juce::MessageManagerLock>();",)),
            Door("JUCE's message manager lock", r"\bMessageManager\s*::\s*Lock\b",
                 ("juce::MessageManager::Lock lock;",)),
            Door("a call waited for on the message thread", MEMBER + r"callFunctionOnMessageThread\s*\(",
                 ("juce::MessageManager::getInstance()->callFunctionOnMessageThread (&apply, this);",)),
            Door("a dispatch loop", r"\brunDispatchLoop\s*\(", ("juce::MessageManager::getInstance()->runDispatchLoop();",),
                 near=("juce::MessageManager::getInstance()->runDispatchLoopUntil (20);",)),
            Door("a program's end waited for", r"(?:\.|->)\s*readAllProcessOutput\s*\(|(?:\.|->)\s*waitForProcessToFinish\s*\(\s*-\s*1\s*\)",
                 ("const auto output = process.readAllProcessOutput();", "process->waitForProcessToFinish (-1);"),
                 near=("process.waitForProcessToFinish (200);",)),
            Door("waitpid that waits", r"\bwaitpid\s*" + ARGS, ("waitpid (child, &status, 0);",), unless=r"\bWNOHANG\b",
                 near=("waitpid (child, &status, WNOHANG);",)),
            Door("poll with no time-out", FREE + r"(?:NAMES)\s*\((?:[^;()]|\([^()]*\))*?,\s*-\s*1\s*\)",
                 ("poll (fds, 2, -1);", "epoll_wait (epoll, events, 8, -1);"), names=("poll", "epoll_wait"),
                 near=("poll (fds, 2, 100);",)),
            Door("select with no time-out", NOT_MEMBER + r"(?:::\s*)?select\s*\(\s*[^,;()]+(?:,[^,;()]+){3},\s*(?:nullptr|NULL|0)\s*\)",
                 ("select (fd + 1, &readable, nullptr, nullptr, nullptr);",),
                 near=("QXVLanes::select (out, mask, a, b);", "select (cutoff, moving, reached, cutoff);")),
            Door("std::async", r"\bstd\s*::\s*async\s*\(", ("auto done = std::async (std::launch::async, work);",)),
        ],
        allowed={
            "frame/QXVThreadPool": "idle workers wait untimed for work, and the destructor's quit wakes them all; a removal "
                                   "or a wait for a job waits untimed only when asked with -1, after signalling the running "
                                   "jobs; the destructor joins the workers after asking every job to exit",
            "online/QXVRequestBase": "the grace transfers: threads are joined after a bounded wait for them (their grace "
                                     "plus 0.5 s), each ending by its own deadline, or once they reported their end",
            "processor/QXVProcessorManagers": "a host that destroys the instance off the message thread without holding it "
                                              "gets it held until the managers are gone, the same untimed hold JUCE's wrapper "
                                              "takes before it deletes the processor (where this one finds it held and takes "
                                              "nothing); the message thread never waits for the closing thread",
        },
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
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".c")


def layer_of(relative):
    """The layer of a path below src/ (the longest listed folder it lies in), or None."""
    found = None
    for layer in LAYERS:
        if (relative.startswith(layer + "/")) and (found is None or len(layer) > len(found)):
            found = layer
    return found


def source_files(source_root):
    """Every source file below source_root: (path, path relative to it), in a fixed order."""
    for folder, _, files in sorted(os.walk(source_root)):
        for name in sorted(files):
            if name.endswith(SOURCE_EXTENSIONS):
                path = os.path.join(folder, name)
                yield path, os.path.relpath(path, source_root).replace(os.sep, "/")


def check_layers(source_root):
    """Every include below source_root that runs up the layers, and every file outside them:
    (path, line number, message)."""
    found = []
    for path, relative in source_files(source_root):
        folder = os.path.dirname(path)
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


# Where a comment or a literal may begin.
OPENING = re.compile(r"""//|/\*|(?<!\w)(?:u8|u|U|L)?R"|["']""")


def blank_comments_and_strings(text, keep_literals=False):
    """The code with comments (and, unless kept, string and character literals) replaced by spaces;
    every character keeps its place, so lines and columns stay as they were."""
    out = []
    i, n = 0, len(text)
    while i < n:
        opening = OPENING.search(text, i)
        if opening is None:
            out.append(text[i:])
            break
        out.append(text[i:opening.start()])
        i = opening.start()
        token = opening.group()
        if token == "//":
            end = text.find("\n", i)
            end = n if end < 0 else end
            out.append(" " * (end - i))
        elif token == "/*":
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
        elif token.endswith('R"'):
            delimiter_start = i + len(token)
            delimiter_end = text.find("(", delimiter_start)
            delimiter = text[delimiter_start:delimiter_end]
            end = text.find(")" + delimiter + '"', delimiter_end)
            end = n if end < 0 or delimiter_end < 0 else end + len(delimiter) + 2
            out.append(text[i:end] if keep_literals else text[i:delimiter_start] + re.sub(r"[^\n]", " ", text[delimiter_start:end]))
        elif token == "'" and _is_digit_separator(text, i):
            end = i + 1
            out.append(token)
        else:
            j = i + 1
            while j < n and text[j] != token and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            end = min(j + 1, n)
            if keep_literals:
                out.append(text[i:end])
            else:
                out.append(token + " " * (end - i - 2) + (token if end - i >= 2 else ""))
        i = end
    return "".join(out)


def _is_digit_separator(text, i):
    """Whether the quote at i separates the digits of a number (1'000'000) rather than opening a
    character literal."""
    if i == 0 or i + 1 >= len(text) or not text[i + 1].isalnum():
        return False
    start = i
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "_.'"):
        start -= 1
    return text[start].isdigit()


def fold(code):
    """The code with each run of white space (line ends included) made one space, and for each
    character of the result the place in the code it came from."""
    pieces, origin = [], []
    position = 0
    for run in re.finditer(r"\s+", code):
        pieces.append(code[position:run.start()])
        origin.extend(range(position, run.start()))
        pieces.append(" ")
        origin.append(run.start())
        position = run.end()
    pieces.append(code[position:])
    origin.extend(range(position, len(code)))
    return "".join(pieces), origin


class Source:
    """One file as the rules read it."""

    def __init__(self, text):
        self.code = blank_comments_and_strings(text)
        self.folded, self.origin = fold(self.code)
        self._literal_view = None
        self._text = text
        self._line_starts = [0] + [m.end() for m in re.finditer(r"\n", text)]

    def literal_view(self):
        """The code with its string literals kept, folded: (folded, origin)."""
        if self._literal_view is None:
            self._literal_view = fold(blank_comments_and_strings(self._text, keep_literals=True))
        return self._literal_view

    def is_code(self, index):
        return self.code[index] == self._text[index] and not self._text[index].isspace()

    def line_of(self, index):
        return bisect.bisect_right(self._line_starts, index)


def declarations(kind):
    """A name declared with a type of this kind: a variable, a parameter or a function (out of its
    class too); the name is the group."""
    types = "(?:" + TYPED[kind].types + ")"
    # Held directly, or by a smart pointer or an optional; a container of them is no such value.
    held = (r"(?:std\s*::\s*)?(?:unique_ptr|shared_ptr|optional|reference_wrapper)\s*<\s*(?:const\s+)?" + types + r"\s*>|"
            + types + r"(?!\w)")
    return re.compile(r"(?<![\w:])(?:" + held + r")\s*(?:const\b\s*)?[*&]*\s*(?:const\b\s*)?[*&]*\s*"
                      r"(?:[A-Za-z_]\w*\s*::\s*)*([A-Za-z_]\w*)\s*(?=[;=,)({\[]|:(?!:)|$)")


def returning_functions(folded_texts):
    """For each kind in TYPED, the functions the code declares anywhere to return one (and the values
    it builds with arguments, which read the same)."""
    functions = {}
    for kind in TYPED:
        declared = declarations(kind)
        functions[kind] = {m.group(1) for text in folded_texts for m in declared.finditer(text)
                           if text[m.end():m.end() + 2].lstrip().startswith("(")} - NOT_NAMES
    return functions


class TypedNames(dict):
    """The names a class's code gives to values of each kind in TYPED, worked out when first asked:
    kind, the values; kind_function, the calls known to return one (functions: those the whole code
    declares); forever, the names given -1; float_format, the names given a format with a
    floating-point conversion (literals: a call that returns the code with its literals kept)."""

    def __init__(self, folded_unit, literals, functions):
        super().__init__()
        self.folded, self.literals, self.functions = folded_unit, literals, functions

    def __missing__(self, key):
        if key == "forever":
            self[key] = {m.group(1) for m in re.finditer(r"\b([A-Za-z_]\w*)\s*(?:=|\{|\()\s*-\s*1\s*[;})]", self.folded)}
        elif key == "float_format":
            self[key] = {m.group(1) for m in re.finditer(r"\b([A-Za-z_]\w*)\s*(?:\[\s*\]\s*)?(?:=|\{|\()\s*" + FORMAT_LITERAL,
                                                         self.literals())}
        else:
            kind = key[:-len("_function")] if key.endswith("_function") else key
            self[kind], self[kind + "_function"] = self._values_and_producers(kind)
        self[key] -= NOT_NAMES
        return self[key]

    def _values_and_producers(self, kind):
        typed, folded = TYPED[kind], self.folded
        names, producers = set(), set(typed.producers) | self.functions[kind]
        types = "(?:" + typed.types + ")"
        names.update(match.group(1) for match in declarations(kind).finditer(folded))
        if typed.ranges:
            loop = re.compile(r"\bfor\s*\(\s*(?:const\s+)?(?:auto|" + types + r")\s*(?:const\s*)?[*&]*\s*([A-Za-z_]\w*)\s*:"
                              r"[^;)]*?\b(?:" + "|".join(typed.ranges) + r")\b")
            names.update(m.group(1) for m in loop.finditer(folded))
        made = re.compile(r"\bauto\s*[*&]*\s*([A-Za-z_]\w*)\s*=\s*(?:(?:std\s*::\s*)?make_(?:unique|shared)\s*<\s*" + types
                          + r"\s*>|new\s+" + types + r"(?!\w))")
        names.update(m.group(1) for m in made.finditer(folded))
        producers -= NOT_NAMES
        if producers:
            made = re.compile(r"\bauto\s*[*&]*\s*([A-Za-z_]\w*)\s*=\s*(?:[^;]*?[^\w])?(?:" + "|".join(sorted(producers))
                              + r")\s*" + ARGS + r"\s*(?:(?:\.|->)\s*(?:release|get)\s*\(\s*\)\s*)?;")
            names.update(m.group(1) for m in made.finditer(folded))
        # The same value through a reference, a pointer or a move, to a fixed point.
        for _ in range(8):
            if not names:
                break
            alias = re.compile(r"(?:\bauto|" + types + r")\s*(?:const\b\s*)?[*&]*\s*([A-Za-z_]\w*)\s*=\s*[*&]?\s*"
                               r"(?:std\s*::\s*move\s*\(\s*)?(?:" + "|".join(re.escape(n) for n in sorted(names)) + r")\b\s*"
                               r"(?:(?:\.|->)\s*(?:get|release)\s*\(\s*\)\s*)?\)?\s*;")
            more = {m.group(1) for m in alias.finditer(folded)} - names
            if not more:
                break
            names |= more
        return names, producers


def counted_matches(door, regex, folded):
    """The door's matches in folded code that count (not let pass by its unless, nor a declaration of
    a free function's name), each with where its text begins past any leading space."""
    for match in regex.finditer(folded):
        if door.unless and re.search(door.unless, match.group()) or door.free and is_declaration(folded, match):
            continue
        yield match, match.start() + len(match.group()) - len(match.group().lstrip())


def find_doors(sources_by_path, unit, functions):
    """Every door in the files of one class: (path, line number, rule, door); functions: what the
    whole code declares to return each kind of value."""
    found = []
    names_by_kind = None
    for relative, source in sources_by_path.items():
        for rule in RULES:
            if unit in rule.allowed:
                continue
            for door in rule.doors:
                if not door.applies_to(unit):
                    continue
                if door.placeholders and names_by_kind is None:
                    names_by_kind = TypedNames(" ; ".join(s.folded for s in sources_by_path.values()),
                                               lambda: " ; ".join(s.literal_view()[0] for s in sources_by_path.values()), functions)
                if door.needles and not any(name in source.folded for name in door.needles):
                    continue
                regex = door.regex_for(names_by_kind)
                if regex is None:
                    continue
                folded, origin = source.literal_view() if door.literals else (source.folded, source.origin)
                for _, start in counted_matches(door, regex, folded):
                    if door.literals and not source.is_code(origin[start]):
                        continue
                    found.append((relative, source.line_of(origin[start]), rule, door))
    return found


def check_tree(source_root):
    """Every door found below source_root: (path, line number, rule, door), each class read whole."""
    units = {}
    for path, relative in source_files(source_root):
        with open(path, encoding="utf-8", errors="replace") as file:
            text = file.read()
        units.setdefault(os.path.splitext(relative)[0], {})[relative] = Source(text)
    functions = returning_functions([source.folded for sources in units.values() for source in sources.values()])
    found = []
    for unit, sources in units.items():
        found += find_doors(sources, unit, functions)
    return sorted(found, key=lambda f: (f[0], f[1], RULES.index(f[2]), f[2].doors.index(f[3])))


def self_test():
    """Each alternative's examples are caught, as written and split over lines, by that alternative and
    no rule it does not name, at the line the door begins; every spelling it lists is met; in comments
    and strings they pass; its near misses pass; and the allow-list lets its classes pass."""
    failures = []
    cases = []  # (place, example, rule, door)
    near = []
    for rule in RULES:
        if not rule.doors:
            failures.append(f"rule '{rule.name}' lists no alternative")
        whats = [door.what for door in rule.doors]
        for what in sorted({w for w in whats if whats.count(w) > 1}):
            failures.append(f"rule '{rule.name}': two alternatives are called '{what}'")
        for door in rule.doors:
            if not door.examples or not all(e.strip() for e in door.examples):
                failures.append(f"rule '{rule.name}': alternative '{door.what}' has no example (or an empty one)")
            for other in door.also:
                if other not in [r.name for r in RULES if r is not rule]:
                    failures.append(f"rule '{rule.name}': alternative '{door.what}' names '{other}', no other rule")
            place = _place_for(rule, door)
            if place is None:
                failures.append(f"rule '{rule.name}': alternative '{door.what}' has no place outside the allow-list to prove it")
                continue
            cases += [(place, example, rule, door) for example in door.examples]
            near += [(place, text, rule, door) for text in door.near]

    quiet_forms = {
        "in line comments": lambda e: "\n".join("// " + line for line in e.splitlines()),
        "in a block comment": lambda e: "/* " + e + " */",
        "in a string": lambda e: 'const char* text = "' + e.replace("\\", "\\\\").replace('"', '\\"').replace("\n", "\\n") + '";',
        "in a raw string": lambda e: 'const char* text = R"door(' + e + ')door";',
    }
    met, written = {}, {}
    with tempfile.TemporaryDirectory() as root:
        for index, (place, example, rule, door) in enumerate(cases):
            for form, shaped in (("as written", example), ("split over lines", _split_over_lines(example))):
                text = _wrap(shaped)
                hits = _check_one(os.path.join(root, f"{index}-{form}"), place, text)
                own = [line for line, r, d in hits if r is rule and d is door]
                if not own:
                    failures.append(f"rule '{rule.name}', alternative '{door.what}', does not catch {form}: {example}")
                    continue
                for line, r, d in hits:
                    if r is not rule and r.name not in door.also:
                        failures.append(f"'{example}' is caught by rule '{r.name}' ({d.what}) too")
                matches = _door_matches(text, door)
                if form == "as written":
                    met.setdefault(id(door), set()).update(match for match, _ in matches)
                    written.setdefault(id(door), []).append(text)
                # Reported where the door begins: the line of its first character, counted in the code
                # as written, not through the folding the check reads.
                expected = sorted({line for _, line in matches})
                if expected and sorted(set(own)) != expected:
                    failures.append(f"rule '{rule.name}', alternative '{door.what}', reports {form} at line(s) {sorted(set(own))}, "
                                    f"not where the door begins ({expected}): {example}")
            for form, shape in quiet_forms.items():
                hits = _check_one(os.path.join(root, f"{index}-{form}"), place, _wrap(shape(example)))
                if hits:
                    failures.append(f"'{example}' {form} was reported as a door ({hits[0][1].name}: {hits[0][2].what})")

        # Every spelling an alternative lists, and every branch of its pattern, is met by one of its
        # examples.
        for rule in RULES:
            for door in rule.doors:
                branches = top_level_branches(door.pattern)
                for branch in branches if len(branches) > 1 else ():
                    alone = Door(door.what, branch, door.examples, names=door.names, unless=door.unless, literals=door.literals)
                    if not any(_door_matches(text, alone) for text in written.get(id(door), ())):
                        failures.append(f"rule '{rule.name}', alternative '{door.what}': no example proves the branch {branch}")
                for name in door.names:
                    if not any(re.search(r"(?<!\w)" + re.escape(name) + r"(?!\w)", match) for match in met.get(id(door), ())):
                        failures.append(f"rule '{rule.name}', alternative '{door.what}': no example proves '{name}'")

        # Near misses pass.
        for index, (place, text, rule, door) in enumerate(near):
            hits = _check_one(os.path.join(root, f"near{index}"), place, _wrap(text))
            if any(r is rule for _, r, _ in hits):
                failures.append(f"rule '{rule.name}' takes a near miss of '{door.what}' for a door: {text}")

        # The allow-list lets its classes pass, in their header and their source.
        for rule in RULES:
            for number, unit in enumerate(rule.allowed):
                for door in rule.doors:
                    if door.within and unit not in door.within:
                        continue
                    for extension in (".h", ".cpp"):
                        hits = _check_one(os.path.join(root, f"allowed-{RULES.index(rule)}-{number}"), unit + extension,
                                          _wrap(door.examples[0]))
                        if any(r is rule for _, r, _ in hits):
                            failures.append(f"rule '{rule.name}' reports {unit}{extension}, which its allow-list lets pass")
    failures += self_test_layers()
    return failures


def _place_for(rule, door):
    """A path below src/ where the door counts and the rule allows no one."""
    candidates = [w + ".cpp" if not w.endswith("/") else w + "QXVDoor.cpp" for w in door.within] or ["ui/views/QXVDoor.cpp"]
    return next((c for c in candidates if os.path.splitext(c)[0] not in rule.allowed), None)


def _wrap(example):
    """The example in a function body."""
    body = "\n".join("    " + line for line in example.splitlines())
    return "#include <juce_core/juce_core.h>\n\nvoid door()\n{\n" + body + "\n}\n"


def _write(root, relative, text):
    path = os.path.join(root, relative)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as file:
        file.write(text)


def _check_one(root, place, text):
    """The doors the check finds in one file, alone in a tree of its own: [(line, rule, door)]."""
    _write(root, place, text)
    return [(line, rule, door) for _, line, rule, door in check_tree(root)]


def _split_over_lines(example):
    """The example with a line break at each space, after each opening parenthesis and before each
    member access, outside its literals."""
    out = []
    i, n = 0, len(example)
    while i < n:
        c = example[i]
        access = 2 if example.startswith("->", i) else 1 if c == "." else 0
        if c in "\"'" and not (c == "'" and _is_digit_separator(example, i)):
            j = i + 1
            while j < n and example[j] != c:
                j += 2 if example[j] == "\\" else 1
            out.append(example[i:j + 1])
            i = j + 1
        elif c == " ":
            out.append("\n        ")
            i += 1
        elif c == "(":
            out.append("(\n        ")
            i += 1
        elif access and i > 0 and (example[i - 1].isalnum() or example[i - 1] in ")_]") and i + access < n and (
                example[i + access].isalpha() or example[i + access] == "_"):
            out.append("\n        " + example[i:i + access])
            i += access
        else:
            out.append(c)
            i += 1
    return "".join(out)


def _door_matches(text, door):
    """The door's matches in a file's text: (matched text, the line of its first character, found by
    counting the code's non-blank characters before it rather than through the folding's map)."""
    source = Source(text)
    functions = returning_functions([source.folded])
    regex = door.regex_for(TypedNames(source.folded, lambda: source.literal_view()[0], functions))
    if regex is None:
        return []
    folded = source.literal_view()[0] if door.literals else source.folded
    code = blank_comments_and_strings(text, keep_literals=door.literals)
    return [(match.group(), _line_of_nth_mark(code, len(re.sub(r"\s", "", folded[:start]))))
            for match, start in counted_matches(door, regex, folded)]


def _line_of_nth_mark(code, marks):
    """The line of the code's non-blank character that has this many before it."""
    seen = 0
    for number, line in enumerate(code.splitlines(), 1):
        count = len(re.sub(r"\s", "", line))
        if seen + count > marks:
            return number
        seen += count
    return None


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
            _write(root, relative, text)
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
    found = []
    for path, number, rule, door in check_tree(source_root):
        # One report a line for each rule, naming the first alternative found there.
        if any(p == path and n == number and r is rule for p, n, r, _ in found):
            continue
        found.append((path, number, rule, door))
        print(f"src/{path}:{number}: {rule.name} ({door.what}): {rule.gate}")
    # An allowance for a class that is gone would let its next namesake through unseen.
    for rule in RULES:
        for unit in rule.allowed:
            if not any(os.path.exists(os.path.join(source_root, unit + extension)) for extension in (".h", ".cpp")):
                print(f"check-sources: '{rule.name}' allows src/{unit}, which does not exist")
                found.append((unit, 0, rule, None))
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
