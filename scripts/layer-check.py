#!/usr/bin/env python3
"""Keeps the layers of docs/architecture.md true.

Reads every #include of the game's and the room server's libraries and the links of their
CMake files, and fails when
  - a library links one that is not below it in the order below,
  - a file includes a header of a library that is not below its own,
  - a file includes a header of a library its own does not link, directly or through another,
  - a file includes a header in another library's internal/ folder.
Tests, benchmarks and fuzz targets may include what they exercise and are not read.

    scripts/layer-check.py [--arrows] [source tree]

With --arrows it prints which library includes which, the arrows of docs/architecture.md.
"""

import pathlib
import re
import sys

# Bottom first. A library uses only libraries of a lower rank, and its own parts.
LAYERS = [
    ["platform/engine"],
    ["platform/physics", "platform/store", "platform/ads_sdk", "platform/services", "platform/http",
     "platform/net", "platform/render"],
    ["platform/vehicle", "platform/audio"],
    ["server"],
    ["server/redis"],
    ["server/main"],
    ["progress"],
    ["ads"],
    ["shell", "car"],
    ["racing", "garage"],
    ["racing/online"],
    ["content/common", "content/models"],
    ["content/tracks"],
    ["content/maps"],
    ["content/online"],
    ["content"],
    ["app"],
]
RANK = {folder: rank for rank, folders in enumerate(LAYERS) for folder in folders}

INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*"([^"]+)"', re.M)
CMAKE_CALL = re.compile(r"\b(pitlane_library|add_library|add_executable|target_link_libraries)\s*\(([^)]*)\)", re.S)
CMAKE_WORDS = {"DEPS", "PUBLIC", "PRIVATE", "INTERFACE", "STATIC"}


def library_of(path):
    """The library a path below src/ (or server/ below the root) belongs to: its longest folder."""
    found = [folder for folder in RANK if path == folder or path.startswith(folder + "/")]
    return max(found, key=len) if found else None


def read_links(root):
    """Each library folder -> the library folders its CMake targets link."""
    folder_of = {}  # CMake target -> library folder
    deps_of = {}  # CMake target -> the pl_ targets it names
    for cmake in sorted(root.glob("src/**/CMakeLists.txt")) + sorted(root.glob("server/**/CMakeLists.txt")):
        here = cmake.parent.relative_to(root).as_posix()
        here = here[len("src/"):] if here.startswith("src/") else here
        text = re.sub(r"#[^\n]*", "", cmake.read_text())
        for call, args in CMAKE_CALL.findall(text):
            words = [w for w in args.split() if w not in CMAKE_WORDS]
            if not words:
                continue
            target = words[0]
            if call == "add_executable" and len(words) > 1:
                # A program belongs to the folder of its first source.
                source_dir = pathlib.PurePosixPath(words[1]).parent.as_posix()
                folder_of[target] = here if source_dir == "." else f"{here}/{source_dir}"
                continue
            if call != "target_link_libraries" and not target.startswith("pl_"):
                continue
            if call != "target_link_libraries":
                # A target named after a subfolder (pl_room_redis) holds that folder's sources.
                sub = target[len("pl_room_"):] if target.startswith("pl_room_") else ""
                folder_of[target] = f"{here}/{sub}" if sub and (cmake.parent / sub).is_dir() else here
            deps_of.setdefault(target, set()).update(w for w in words[1:] if w.startswith("pl_"))
    links = {}
    for target, deps in deps_of.items():
        lib = library_of(folder_of.get(target, ""))
        if lib is None:
            continue
        links.setdefault(lib, set()).update(library_of(folder_of[d]) for d in deps if d in folder_of)
    for deps in links.values():
        deps.discard(None)
    return links


def reachable(links, start):
    seen, todo = set(), [start]
    while todo:
        for nxt in links.get(todo.pop(), ()):
            if nxt not in seen:
                seen.add(nxt)
                todo.append(nxt)
    return seen


def main():
    args = sys.argv[1:]
    show_arrows = "--arrows" in args
    args = [a for a in args if a != "--arrows"]
    root = pathlib.Path(args[0]) if args else pathlib.Path(__file__).resolve().parent.parent
    links = read_links(root)
    faults = []
    arrows = set()

    for lib in sorted(links):
        for dep in sorted(links[lib]):
            if dep != lib and RANK[dep] >= RANK[lib]:
                faults.append(f"{lib}/CMakeLists.txt: links {dep}, which is not below {lib}")

    files = [(p, p.relative_to(root / "src").as_posix()) for p in sorted((root / "src").rglob("*"))
             if p.suffix in (".h", ".cpp")]
    files += [(p, p.relative_to(root).as_posix()) for p in sorted((root / "server").rglob("*"))
              if p.suffix in (".h", ".cpp")]
    for path, rel in files:
        lib = library_of(rel)
        if lib is None:
            faults.append(f"{rel}: its folder is in no layer of scripts/layer-check.py")
            continue
        text = path.read_text()
        uses = reachable(links, lib)
        for match in INCLUDE.finditer(text):
            header = match.group(1)
            target = library_of(header)
            if target is None or target == lib:
                continue  # a header of its own, or of a third-party library
            arrows.add((lib, target))
            where = f"{rel}:{text.count(chr(10), 0, match.start()) + 1}: includes \"{header}\""
            if "/internal/" in header:
                faults.append(f"{where}, a private header of {target}")
            elif RANK[target] >= RANK[lib]:
                faults.append(f"{where}, but {target} is not below {lib}")
            elif target not in uses:
                faults.append(f"{where}, but {lib} does not link {target}")

    if show_arrows:
        for lib, target in sorted(arrows, key=lambda a: (-RANK[a[0]], a)):
            print(f"{lib} -> {target}")
        return 0
    for fault in faults:
        print(fault)
    if faults:
        print(f"layer check: {len(faults)} faults (the order is in docs/architecture.md)")
        return 1
    print(f"layer check: the includes of {len(files)} files keep the layer order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
