#!/usr/bin/env python3
"""Checks the product code's layout: no include cycle between units (a .cpp
with its .h), no folder of more than 12 translation units, no room including one above
it, and GLib only in the rooms that may use it. Prints what it finds and exits 1 on
any fault."""
import os
import re
import sys
from collections import defaultdict

# Lower rooms first; a room may include its own and the ones before it.
LAYERS = ["core", "unicode", "files", "format", "protocol", "bus", "gsettings", "texts",
          "desktop", "typeset", "appearance", "widgets", "input", "accessibility", "dialogs"]
# Folders inside a room: held to the same limit, ranked as their room.
INNER = {"accessibility/module": "accessibility", "dialogs/window": "dialogs"}
OTHERS = ["tools", "tools/glyphs"]  # on the libraries, never on the program
MAX_UNITS = 12
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
# GLib and what is built on it: the text engine's Pango, GNOME's settings, and
# the accessibility module (ATK).
GLIB_HEADERS = ("glib", "gio/", "gobject/", "pango/")
GLIB_ROOMS = ["gsettings", "typeset", "accessibility/module"]


def units(root, folder):
    found = defaultdict(list)
    path = os.path.join(root, folder)
    if not os.path.isdir(path):
        return found
    for name in os.listdir(path):
        stem, ext = os.path.splitext(name)
        if ext in (".cpp", ".h"):
            found[f"{folder}/{stem}"].append(os.path.join(path, name))
    return found


def main(root):
    graph = {}
    faults = []
    for folder in LAYERS + list(INNER) + OTHERS:
        folder_units = units(root, folder)
        sources = sum(1 for files in folder_units.values() for f in files if f.endswith(".cpp"))
        if sources > MAX_UNITS:
            faults.append(f"{folder}/ holds {sources} translation units (at most {MAX_UNITS})")
        for unit, files in folder_units.items():
            deps = set()
            for f in files:
                with open(f, encoding="utf-8", errors="replace") as fh:
                    text = fh.read()
                    for inc in SYSTEM_INCLUDE.findall(text):
                        if inc.startswith(GLIB_HEADERS) and folder not in GLIB_ROOMS:
                            faults.append(f"{os.path.relpath(f, root)} includes <{inc}>: "
                                          "GLib only in " + ", ".join(GLIB_ROOMS))
                    for inc in INCLUDE.findall(text):
                        stem = os.path.splitext(inc)[0]
                        if stem != unit:
                            deps.add(stem)
            graph[unit] = deps
    for unit, deps in graph.items():
        room = os.path.dirname(unit)
        room = INNER.get(room, room)
        for dep in deps:
            dep_room = os.path.dirname(dep)
            dep_room = INNER.get(dep_room, dep_room)
            if room in LAYERS and dep_room in LAYERS and \
                    LAYERS.index(dep_room) > LAYERS.index(room):
                faults.append(f"{unit} includes {dep}, a room above it")
            if room in OTHERS and dep_room in LAYERS[4:]:
                faults.append(f"{unit} includes {dep} of the program")
    # Strongly connected components (Tarjan) over the units.
    index, low, stack, on, sccs = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in graph.get(v, ()):
            if w not in graph:
                continue
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            comp = []
            while True:
                w = stack.pop()
                on.discard(w)
                comp.append(w)
                if w == v:
                    break
            if len(comp) > 1:
                sccs.append(sorted(comp))

    sys.setrecursionlimit(10000)
    for v in sorted(graph):
        if v not in index:
            visit(v)
    for comp in sccs:
        faults.append("include cycle: " + " ".join(comp))
    for f in faults:
        print(f)
    print(f"{len(graph)} units checked, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else
                  os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")))
