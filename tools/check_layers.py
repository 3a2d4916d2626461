#!/usr/bin/env python3
"""Checks the direction of the #include lines between the top-level folders of the tree.

Usage: check_layers.py SOURCE_DIR     checks the tree, prints every fault, exits 1 on any
       check_layers.py --self-test    plants faults in a small tree and checks they are caught

Rules (docs/architecture.md explains them):
  - a folder includes only folders of its own layer or of a layer below it;
  - no cycle between folders, within a layer either;
  - toolkit headers (Qt, curl, Magick++, libtiff, X11, libvips with GLib, Pango and fontconfig,
    FireWire, and the runtime's own Qt header platform/qt_access.h) only in the folders that
    may hold them; Magick++ only in the harness and the tests;
  - the heavy libraries' headers (libvips with GLib, Pango and fontconfig, libtiff, libjpeg,
    curl, FireWire) in the runtime and the host only inside their modules (host/engine/,
    platform/ftp/, platform/firewire/), which the program opens at first use;
  - the program's folders never include the image host (it is reached through scripts);
  - every folder with sources is in the table below.
"""
import os
import re
import sys
import tempfile

# Lowest first. A folder may include its own layer and the layers below.
LAYERS = [
    ["platform"],
    ["host"],
    ["scripts"],
    ["app"],
    ["palette"],
    ["formats", "export", "save", "ftp", "titles", "capture", "photovideo"],
    ["shell"],
    ["harness"],
    ["tools", "tests", "bench", "fuzz"],
]
# The folders that may include a toolkit header.
TOOLKIT_FOLDERS = {"platform", "host", "harness", "tools", "tests", "bench", "fuzz"}
# ImageMagick reads written files back as another program would; the host itself uses libvips.
MAGICK_FOLDERS = {"harness", "tests"}
# The folders of the program itself, which reach the image host only through scripts.
PROGRAM_FOLDERS = set(sum(LAYERS[2:7], []))
# Folders that hold no code of the build; build folders of other configurations ("build-fuzz",
# as fuzz/CMakeLists.txt suggests) are ignored by git as "build-*" and here too.
IGNORED = {"build", "docs", ".git", ".ci"}

# The heavy libraries: in platform/ and host/ only their modules include them.
HEAVY = re.compile(
    r"^(vips/|glib|gmodule|pango/|fontconfig/|tiff|jpeglib|jerror|curl/|libavc1394/|libraw1394/"
    r"|libiec61883/)")
MODULE_FOLDERS = ("host/engine/", "platform/ftp/", "platform/firewire/")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".def", ".in")
MAGICK = re.compile(r"^(Magick|magick/)")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
TOOLKIT = re.compile(
    r"^(Q|curl/|Magick|magick/|tiff|X11/|vips/|glib|gmodule|pango/|fontconfig/|libavc1394/"
    r"|libraw1394/|libiec61883/|platform/qt_)")


def rank_of():
    ranks = {}
    for i, layer in enumerate(LAYERS):
        for folder in layer:
            ranks[folder] = i
    return ranks


def sources(root):
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top in IGNORED or top.startswith((".", "build-")) or not os.path.isdir(path):
            continue
        for dirpath, dirnames, filenames in os.walk(path):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for name in sorted(filenames):
                if name.endswith(SOURCE_SUFFIXES):
                    yield top, os.path.join(dirpath, name)


def check(root):
    ranks = rank_of()
    faults = []
    edges = {}  # (from, to) -> first file that makes it
    unknown = set()
    for folder, path in sources(root):
        rel = os.path.relpath(path, root)
        if folder not in ranks:
            unknown.add(folder)
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = m.group(2)
                if TOOLKIT.match(target) and folder not in TOOLKIT_FOLDERS:
                    faults.append(f"{rel}:{number}: toolkit header {target} outside "
                                  f"{', '.join(sorted(TOOLKIT_FOLDERS))}")
                elif (HEAVY.match(target) and folder in ("platform", "host")
                      and not rel.replace(os.sep, "/").startswith(MODULE_FOLDERS)):
                    faults.append(f"{rel}:{number}: {target} outside the modules "
                                  f"{', '.join(MODULE_FOLDERS)}")
                elif MAGICK.match(target) and folder not in MAGICK_FOLDERS:
                    faults.append(f"{rel}:{number}: ImageMagick header {target} outside "
                                  f"{', '.join(sorted(MAGICK_FOLDERS))}")
                if m.group(1) != '"' or "/" not in target:
                    continue
                to = target.split("/", 1)[0]
                if to == folder or to not in ranks:
                    continue
                edges.setdefault((folder, to), f"{rel}:{number}")
                if ranks[to] > ranks[folder]:
                    faults.append(f"{rel}:{number}: {folder}/ includes {target}, a layer above it")
                if to == "host" and folder in PROGRAM_FOLDERS:
                    faults.append(f"{rel}:{number}: {folder}/ includes the image host ({target}); "
                                  "the program reaches it through scripts/")
    for folder in sorted(unknown):
        faults.append(f"{folder}/: a folder the layer table of tools/check_layers.py does not "
                      "know; add it to its layer there and in docs/architecture.md")
    faults += cycles(edges)
    return faults


def cycles(edges):
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    found, seen = [], set()
    state = {}

    def visit(node, stack):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                loop = stack[stack.index(nxt):] + [nxt]
                key = frozenset(loop)
                if key not in seen:
                    seen.add(key)
                    where = "; ".join(edges[(loop[i], loop[i + 1])] for i in range(len(loop) - 1))
                    found.append(f"cycle between folders {' -> '.join(loop)} ({where})")
            elif nxt not in state:
                visit(nxt, stack)
        stack.pop()
        state[node] = "done"

    for node in sorted(graph):
        if node not in state:
            visit(node, [])
    return found


def self_test():
    def tree(files):
        root = tempfile.mkdtemp(prefix="layers-")
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return root

    sound = {
        "platform/window.h": "#include <string>\n",
        "platform/window.cpp": "#include <QWidget>\n#include \"platform/qt_access.h\"\n",
        "app/app.h": '#include "platform/window.h"\n',
        "palette/mainwindow.cpp": '#include "app/app.h"\n',
        "formats/a.cpp": '#include "palette/mainwindow.h"\n#include "export/b.h"\n',
        "export/b.cpp": '#include "app/app.h"\n',
        "shell/startup.cpp": '#include "formats/a.h"\n',
        "tests/t.cpp": '#include <QTest>\n#include "host/image_host.h"\n#include "shell/s.h"\n',
        "host/engine/e.cpp": "#include <vips/vips8>\n",
        "platform/ftp/t.cpp": "#include <curl/curl.h>\n",
    }
    planted = {
        "a toolkit header": {"palette/bad.cpp": "#include <QWidget>\n"},
        "the runtime's Qt header": {"formats/bad.cpp": '#include "platform/qt_access.h"\n'},
        "a curl header": {"app/bad.cpp": "#include <curl/curl.h>\n"},
        "ImageMagick in the host": {"host/bad.cpp": "#include <Magick++.h>\n"},
        "the engine outside its module": {"host/bad.cpp": "#include <vips/vips8>\n"},
        "curl outside its module": {"platform/bad.cpp": "#include <curl/curl.h>\n"},
        "an include upwards": {"palette/bad.cpp": '#include "shell/startup.h"\n'},
        "a cycle within a layer": {"export/bad.cpp": '#include "formats/a.h"\n'},
        "the image host from the program": {"formats/bad.cpp": '#include "host/document.h"\n'},
        "an unknown folder": {"newpart/x.cpp": '#include "app/app.h"\n'},
    }
    ok = True
    if check(tree(sound)):
        print("self-test: the sound tree was refused:", check(tree(sound)))
        ok = False
    for what, extra in planted.items():
        if not check(tree({**sound, **extra})):
            print(f"self-test: {what} was not caught")
            ok = False
    print("self-test " + ("passed" if ok else "FAILED"))
    return 0 if ok else 1


def main(argv):
    if len(argv) == 2 and argv[1] == "--self-test":
        return self_test()
    if len(argv) != 2:
        print(__doc__)
        return 2
    faults = check(argv[1])
    for fault in faults:
        print(fault)
    print(f"{len(faults)} layer fault(s)" if faults else "layers: no fault")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
