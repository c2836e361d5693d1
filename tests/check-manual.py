#!/usr/bin/env python3
"""Checks that the built user manual is complete.

    check-manual.py MANUAL_HTML SOURCE_ROOT

Every parameter ID and mode (read from engine/ParameterIds.h, so a new
parameter must be documented), every control and button of the window, every
learn read-out and every keyboard shortcut must be named in the page, and every
picture it shows must exist beside it as a PNG. Prints each omission; exits 1 if
there is any.
"""
import html.parser
import pathlib
import re
import sys

# Captions of the window's controls, each of which must appear as a heading,
# table cell, or bold or code text of its own.
CONTROLS = [
    "Reduction", "Tail", "In", "Debleed", "Hold", "Out", "THRESHOLD",
    "BASIC", "KICK", "SNARE", "TOMS", "LIVE", "MIXING",
    "hpf", "td", "lpf", "BYP", "+", "A", "B", "<", ">",
    "Copy A to B", "Copy B to A", "Copy state", "Paste state", "Reset to default",
    "Save Preset", "Delete Current Preset",
    "START", "STOP", "CLEAR", "LEARN: ON", "LEARN: OFF", "INFLUENCE",
    "P1", "P2", "P3", "P4", "P5", "P6",
    "MANUAL", "WEBSITE", "SHORTCUTS",
]
# Texts the learn page shows; each must occur somewhere in the page.
READOUTS = [
    "LEARNING", "PROFILE COMPLETE", "PROFILE STRONG", "PROFILE READY", "PROFILE WEAK",
    "HITS", "CONF",
]
# Keys, each in the first column of a table under a "shortcuts" heading.
SHORTCUTS = ["I", "A", "B", "C", "G", "P", "Shift+Right", "Shift+Left"]

NAMED_TAGS = {"h1", "h2", "h3", "h4", "td", "th", "strong", "code", "em"}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.text = []             # all visible text
        self.named = set()         # exact texts of NAMED_TAGS elements
        self.images = []           # img src attributes
        self.shortcut_keys = set() # first-column cells under a "shortcuts" heading
        self.open = []             # stack of [tag, collected text]
        self.heading = ""
        self.column = 0

    def handle_starttag(self, tag, attrs):
        if tag == "img":
            self.images.append(dict(attrs).get("src", ""))
            return
        if tag == "tr":
            self.column = 0
        if tag in NAMED_TAGS:
            self.open.append([tag, ""])

    def handle_endtag(self, tag):
        if tag not in NAMED_TAGS or not self.open or self.open[-1][0] != tag:
            return
        _, text = self.open.pop()
        text = " ".join(text.split())
        self.named.add(text)
        if tag in {"h1", "h2", "h3", "h4"}:
            self.heading = text
        if tag in {"td", "th"}:
            if tag == "td" and self.column == 0 and "shortcut" in self.heading.lower():
                self.shortcut_keys.add(text)
            self.column += 1
        if self.open:
            self.open[-1][1] += text

    def handle_data(self, data):
        self.text.append(data)
        if self.open:
            self.open[-1][1] += data


def parameter_names(source_root):
    header = (source_root / "engine" / "ParameterIds.h").read_text()
    ids = re.findall(r'inline constexpr const char\* \w+ = "([^"]+)";', header)
    modes = re.search(r"modeNames \{([^}]*)\}", header)
    return ids, re.findall(r'"([^"]+)"', modes.group(1)) if modes else []


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    manual = pathlib.Path(sys.argv[1])
    source_root = pathlib.Path(sys.argv[2])
    if not manual.is_file():
        print(f"no manual at {manual} (build the zolv-manual target)")
        return 1

    page = Page()
    page.feed(manual.read_text(encoding="utf-8"))
    text = " ".join(" ".join(page.text).split())
    missing = []

    ids, modes = parameter_names(source_root)
    if len(ids) < 14 or len(modes) < 4:
        missing.append(f"parameters read from ParameterIds.h: {ids} {modes}")
    missing += [f"parameter {name}" for name in ids if name not in page.named]
    missing += [f"mode {name}" for name in modes if not re.search(rf"\b{re.escape(name)}\b", text)]
    missing += [f"control {name!r}" for name in CONTROLS if name not in page.named]
    missing += [f"read-out {name}" for name in READOUTS if name not in text]
    missing += [f"shortcut {key}" for key in SHORTCUTS if key not in page.shortcut_keys]

    if not page.images:
        missing.append("any picture")
    for source in page.images:
        picture = manual.parent / source
        if re.match(r"^[a-z]+:", source) or not picture.is_file():
            missing.append(f"picture {source}")
        elif picture.read_bytes()[:8] != b"\x89PNG\r\n\x1a\n":
            missing.append(f"picture {source} (not a PNG)")

    for item in missing:
        print(f"{manual}: missing {item}")
    if not missing:
        print(f"{manual}: complete ({len(page.images)} pictures)")
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
