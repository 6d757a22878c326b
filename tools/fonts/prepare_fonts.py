#!/usr/bin/python3

# SPDX-FileCopyrightText: 2026 The Korvani developers
# SPDX-License-Identifier: AGPL-3.0-or-later

"""Prepares the fonts compiled into the program.

symbols: static instances of the variable icon font, cut down to the ligatures the program
uses. Qt 6.4 can set no variation axes, so every look we draw is a font of its own.

inter: static Inter weights cut down to the characters we show, and "Inter Tabular", the same
weights with the digits mapped to the tabular figures; Qt 6.4 cannot turn on OpenType features.
"""
import argparse
import pathlib
import sys

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

# (file name, family, axis location). Each instance is a family of one Regular face.
SYMBOL_INSTANCES = [
    ("KorvaniSymbols.ttf", "Korvani Symbols", {"FILL": 0, "wght": 400, "GRAD": 0, "opsz": 24}),
    ("KorvaniSymbolsFilled.ttf", "Korvani Symbols Filled", {"FILL": 1, "wght": 400, "GRAD": 0, "opsz": 24}),
    ("KorvaniSymbolsLight.ttf", "Korvani Symbols Light", {"FILL": 1, "wght": 300, "GRAD": 0, "opsz": 48}),
]

# (style, OS/2 weight class)
INTER_WEIGHTS = [("Regular", 400), ("Medium", 500), ("SemiBold", 600), ("Bold", 700)]

# Latin-1, Latin Extended-A (file names), and the punctuation and signs the window shows.
INTER_UNICODES = (
    list(range(0x20, 0x7F)) + list(range(0xA0, 0x180))
    + [0x2010, 0x2011, 0x2012, 0x2013, 0x2014, 0x2015, 0x2018, 0x2019, 0x201A, 0x201C, 0x201D, 0x201E,
       0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2032, 0x2033, 0x2039, 0x203A, 0x2044, 0x20AC, 0x2122,
       0x2190, 0x2191, 0x2192, 0x2193, 0x2194, 0x2195, 0x21A9, 0x21BA, 0x21BB, 0x2212, 0x2248, 0x2260,
       0x2264, 0x2265, 0x266D, 0x266E, 0x266F, 0x2713, 0x2715, 0x2717]
)
# Features HarfBuzz applies by default; the rest (stylistic sets, tnum, fractions) Qt 6.4 cannot
# ask for, and they would pull their glyphs in.
INTER_FEATURES = ["ccmp", "locl", "mark", "mkmk", "kern", "calt", "liga", "rlig", "rclt", "curs"]


def read_icon_names(path):
    names = []
    for line in pathlib.Path(path).read_text(encoding="utf-8").splitlines():
        line = line.split("#", 1)[0].strip()
        if line and line not in names:
            names.append(line)
    if not names:
        sys.exit(f"{path}: no icon names")
    return names


def set_names(font, family, style, postscript):
    """One family name for every platform, and no typographic names that could regroup it."""
    name = font["name"]
    name.names = [n for n in name.names if n.nameID not in (1, 2, 3, 4, 6, 16, 17, 21, 22)]
    version = font["head"].fontRevision
    full = family if style == "Regular" else f"{family} {style}"
    ribbi = style in ("Regular", "Bold")
    for name_id, value in (
        (1, family if ribbi else f"{family} {style}"),
        (2, style if ribbi else "Regular"),
        (3, f"{version:.3f};KRVN;{postscript}"),
        (4, full),
        (6, postscript),
    ):
        name.setName(value, name_id, 3, 1, 0x409)
        name.setName(value, name_id, 1, 0, 0)
    if not ribbi:
        name.setName(family, 16, 3, 1, 0x409)
        name.setName(style, 17, 3, 1, 0x409)
    if "CFF " in font:
        cff = font["CFF "].cff
        cff.fontNames = [postscript]
        top = cff.topDictIndex[0]
        top.FullName = full
        top.FamilyName = family


def keep_ligatures(font, names):
    """Drops every ligature but the named ones, so the subset keeps only their glyphs."""
    cmap = font.getBestCmap()
    wanted = {}
    for icon in names:
        try:
            wanted[tuple(cmap[ord(c)] for c in icon)] = icon
        except KeyError:
            sys.exit(f"icon name {icon!r}: a character the font cannot spell")
    found = {}
    gsub = font["GSUB"].table
    for lookup in gsub.LookupList.Lookup:
        for table in lookup.SubTable:
            table = getattr(table, "ExtSubTable", table)
            if getattr(table, "LookupType", None) != 4:
                continue
            for first in list(table.ligatures):
                kept = []
                for ligature in table.ligatures[first]:
                    sequence = (first, *ligature.Component)
                    if sequence in wanted:
                        kept.append(ligature)
                        found[wanted[sequence]] = ligature.LigGlyph
                if kept:
                    table.ligatures[first] = kept
                else:
                    del table.ligatures[first]
    missing = [icon for icon in names if icon not in found]
    if missing:
        sys.exit("icons the font has no ligature for: " + ", ".join(missing))
    return sorted(set(found.values()))


def prepare_symbols(woff2, icons, out_dir):
    names = read_icon_names(icons)
    source = TTFont(woff2)
    glyphs = keep_ligatures(source, names)
    options = subset.Options()
    options.layout_features = ["rlig", "liga", "rclt", "calt", "ccmp"]
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.recalc_bounds = True
    subsetter = subset.Subsetter(options)
    letters = sorted({ord(c) for icon in names for c in icon} | {ord(c.upper()) for icon in names for c in icon})
    subsetter.populate(unicodes=letters, glyphs=glyphs)
    subsetter.subset(source)
    for file_name, family, location in SYMBOL_INSTANCES:
        font = instancer.instantiateVariableFont(TTFont(_to_bytes(source)), location)
        font["OS/2"].usWeightClass = 400
        font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0b1100001) | 0b1000000  # REGULAR
        font["head"].macStyle = 0
        font["name"].names = [n for n in font["name"].names if n.nameID < 256]
        if "STAT" in font:  # axis descriptions of a font that no longer varies
            del font["STAT"]
        set_names(font, family, "Regular", family.replace(" ", "") + "-Regular")
        font.flavor = None
        font.save(out_dir / file_name)


def _to_bytes(font):
    import io
    buffer = io.BytesIO()
    flavor = font.flavor
    font.flavor = None
    font.save(buffer)
    font.flavor = flavor
    buffer.seek(0)
    return buffer


def find_inter(source_dir, style, weight):
    for suffix in (".otf", ".ttf"):
        path = source_dir / f"Inter-{style}{suffix}"
        if path.exists():
            return TTFont(path)
    # Only a variable font shipped: instance it at this weight.
    for pattern in ("InterVariable.ttf", "Inter[opsz,wght].ttf", "Inter-VariableFont*.ttf", "Inter*Variable*.ttf"):
        for path in sorted(source_dir.glob(pattern)):
            font = TTFont(path)
            axes = {axis.axisTag: axis for axis in font["fvar"].axes}
            location = {"wght": weight}
            if "opsz" in axes:
                location["opsz"] = axes["opsz"].minValue
            return instancer.instantiateVariableFont(font, location, updateFontNames=False)
    sys.exit(f"{source_dir}: no Inter {style}")


def tabular_figures(font):
    """The glyphs the tnum feature puts in place of the digits 0-9."""
    cmap = font.getBestCmap()
    digits = {cmap[ord(d)]: d for d in "0123456789"}
    gsub = font["GSUB"].table
    found = {}
    for record in gsub.FeatureList.FeatureRecord:
        if record.FeatureTag != "tnum":
            continue
        for index in record.Feature.LookupListIndex:
            for table in gsub.LookupList.Lookup[index].SubTable:
                table = getattr(table, "ExtSubTable", table)
                for source, target in (getattr(table, "mapping", None) or {}).items():
                    if source in digits:
                        found.setdefault(digits[source], target)
    if len(found) != 10:
        sys.exit("Inter: tnum does not cover the digits 0-9")
    # Some Inter releases have a tabular figure a few units off; equal is what tnum promises.
    metrics = font["hmtx"].metrics
    width = max(metrics[glyph][0] for glyph in found.values())
    for glyph in found.values():
        metrics[glyph] = (width, metrics[glyph][1])
    return found


def subset_inter(font):
    options = subset.Options()
    options.layout_features = INTER_FEATURES
    options.name_IDs = ["*"]
    options.notdef_outline = True
    options.hinting = False  # CFF hints cost bytes and Qt renders unhinted vertically anyway
    options.desubroutinize = False
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=INTER_UNICODES)
    subsetter.subset(font)


def prepare_inter(source_dir, out_dir):
    for style, weight in INTER_WEIGHTS:
        proportional = find_inter(source_dir, style, weight)
        extension = ".otf" if "CFF " in proportional else ".ttf"
        tabular = TTFont(_to_bytes(proportional))

        subset_inter(proportional)
        set_names(proportional, "Inter", style, f"Inter-{style}")
        proportional.save(out_dir / f"Inter-{style}{extension}")

        figures = tabular_figures(tabular)
        for table in tabular["cmap"].tables:
            if table.isUnicode():
                for digit, glyph in figures.items():
                    if ord(digit) in table.cmap:
                        table.cmap[ord(digit)] = glyph
        subset_inter(tabular)
        set_names(tabular, "Inter Tabular", style, f"InterTabular-{style}")
        tabular.save(out_dir / f"InterTabular-{style}{extension}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    commands = parser.add_subparsers(dest="command", required=True)
    symbols = commands.add_parser("symbols")
    symbols.add_argument("--woff2", required=True, type=pathlib.Path)
    symbols.add_argument("--icons", required=True, type=pathlib.Path)
    symbols.add_argument("--out-dir", required=True, type=pathlib.Path)
    inter = commands.add_parser("inter")
    inter.add_argument("--source-dir", required=True, type=pathlib.Path)
    inter.add_argument("--out-dir", required=True, type=pathlib.Path)
    args = parser.parse_args()
    args.out_dir.mkdir(parents=True, exist_ok=True)
    if args.command == "symbols":
        prepare_symbols(args.woff2, args.icons, args.out_dir)
    else:
        prepare_inter(args.source_dir, args.out_dir)


if __name__ == "__main__":
    main()
