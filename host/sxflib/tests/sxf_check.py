#!/usr/bin/python3
"""Independent checker of SFC files, standing in for an SXF viewer that Debian
lacks. It reads a file the way a strict reader does (header, feature comment
blocks, argument encodings, code tables, assembly order) and prints one line
per fault. Standard library only. Usage: sxf_check.py FILE...; exit 1 on faults.
P21 files are not checked yet."""
import re
import sys

HEADER = [
    "ISO-10303-21;",
    "HEADER;",
    "FILE_DESCRIPTION(('SCADEC level2 feature_mode'),",
    "'2;1');",
]
COLOURS = ["black", "red", "green", "blue", "yellow", "magenta", "cyan", "white", "deeppink", "brown",
           "orange", "lightgreen", "lightblue", "lavender", "lightgray", "darkgray"]
LINE_TYPES = ["continuous", "dashed", "dashed spaced", "long dashed dotted", "long dashed double-dotted",
              "long dashed triplicate-dotted", "dotted", "chain", "chain double dash", "dashed dotted",
              "double-dashed dotted", "dashed double-dotted", "double-dashed double-dotted",
              "dashed triplicate-dotted", "double-dashed triplicate-dotted"]
WIDTHS = [0.13, 0.18, 0.25, 0.35, 0.5, 0.7, 1.0, 1.4, 2.0]

# Argument kinds: I integer, R length, A angle/ratio, S string, L real list,
# N integer list; "S?" etc. are not used. Layer, colour, type, width are I.
STYLE = "IIII"
SIGNATURES = {
    "layer_feature": "SI",
    "pre_defined_font_feature": "S",
    "user_defined_font_feature": "SIL",
    "pre_defined_colour_feature": "S",
    "user_defined_colour_feature": "III",
    "width_feature": "R",
    "text_font_feature": "S",
    "point_marker_feature": "IIRRIAA",
    "line_feature": STYLE + "RRRR",
    "polyline_feature": STYLE + "ILL",
    "circle_feature": STYLE + "RRR",
    "arc_feature": STYLE + "RRRIAA",
    "ellipse_feature": STYLE + "RRRRA",
    "ellipse_arc_feature": STYLE + "RRRRIAAA",
    "text_string_feature": "IIISRRRRRAAII",
    "spline_feature": STYLE + "IILL",
    "drawing_sheet_feature": "SIIII",
    "sfig_org_feature": "SI",
    "sfig_locate_feature": "ISRRAAA",
    "composite_curve_org_feature": "IIII",
    "externally_defined_symbol_feature": "IIISRRAA",
    "fill_area_style_colour_feature": "IIIIN",
    "externally_defined_hatch_feature": "ISIIN",
}
TABLES = {"layer_feature", "pre_defined_font_feature", "user_defined_font_feature", "pre_defined_colour_feature",
          "user_defined_colour_feature", "width_feature", "text_font_feature"}
ASSEMBLIES = {"drawing_sheet_feature", "sfig_org_feature", "composite_curve_org_feature"}
CURVE_MEMBERS = {"arc_feature", "ellipse_arc_feature", "polyline_feature", "spline_feature", "clothoid_feature"}
INT = re.compile(r"^-?\d+$")
LENGTH = re.compile(r"^-?\d+\.\d{6}$")
ANGLE = re.compile(r"^-?\d+\.\d+$")


def angle_ok(text):
    if not ANGLE.match(text):
        return False
    whole, frac = text.lstrip("-").split(".")
    return len(whole) + len(frac) == 15 or (len(whole) >= 15 and frac == "")


def tokens(args):
    """Splits an argument list: strings bounded by backslash-apostrophe, other
    arguments by apostrophes, commas between."""
    out, i = [], 0
    while i < len(args):
        if args.startswith("\\'", i):
            end = args.find("\\'", i + 2)
            if end < 0:
                raise ValueError("unterminated string")
            out.append(("S", args[i + 2:end]))
            i = end + 2
        elif args[i] == "'":
            end = args.find("'", i + 1)
            if end < 0:
                raise ValueError("unterminated argument")
            out.append(("Q", args[i + 1:end]))
            i = end + 1
        else:
            raise ValueError("bare token at %r" % args[i:i + 10])
        if i < len(args):
            if args[i] != ",":
                raise ValueError("missing comma")
            i += 1
    return out


def check_value(kind, token, faults, where):
    tag, text = token
    if kind == "S":
        if tag != "S":
            faults.append(where + ": string expected")
        elif len(text.encode("cp932")) > 256:
            faults.append(where + ": string over 256 bytes")
        return text
    if tag != "Q":
        faults.append(where + ": quoted value expected")
        return None
    if kind == "I":
        if not INT.match(text):
            faults.append(where + ": integer expected, got %r" % text)
            return None
        return int(text)
    if kind == "R":
        if not LENGTH.match(text):
            faults.append(where + ": length with six decimals expected, got %r" % text)
            return None
        return float(text)
    if kind == "A":
        if not angle_ok(text):
            faults.append(where + ": 15-digit angle expected, got %r" % text)
            return None
        return float(text)
    if kind in "LN":
        if not (text.startswith("(") and text.endswith(")")):
            faults.append(where + ": list expected")
            return None
        items = [x for x in text[1:-1].split(",") if x != ""]
        pattern = LENGTH if kind == "L" else INT
        if any(not pattern.match(x) for x in items):
            faults.append(where + ": bad list element")
            return None
        return [float(x) if kind == "L" else int(x) for x in items]
    return None


def check_sfc(data):
    """Returns the list of faults of one SFC file (bytes)."""
    faults = []
    if b"\r\n" not in data or data.replace(b"\r\n", b"").find(b"\n") >= 0:
        faults.append("lines must end in CR LF")
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError as e:
        return ["not CP932: %s" % e]
    lines = [l.strip() for l in text.replace("\r\n", "\n").split("\n")]
    if lines[:4] != HEADER:
        faults.append("header: not a SCADEC level2 feature_mode file")
    if "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));" not in lines or "DATA;" not in lines:
        faults.append("header: schema or DATA missing")
        return faults
    header_text = "".join(lines[:lines.index("DATA;")])
    if any(ord(c) > 127 for c in header_text):
        faults.append("header: non-ASCII characters")
    m = re.search(r"FILE_NAME\('(.*?)','(.*?)',\((.*?)\),\((.*?)\),'(.*?)','(.*?)','(.*?)'\);", header_text)
    if not m:
        faults.append("header: FILE_NAME needs seven fields")
    elif not re.search(r"\$\$(2\.0|3\.0|3\.1)$", m.group(5)):
        faults.append("header: no SXF file version in FILE_NAME")
    if lines[-3:] != ["ENDSEC;", "END-ISO-10303-21;", ""] and lines[-2:] != ["ENDSEC;", "END-ISO-10303-21;"]:
        faults.append("file does not end with ENDSEC and END-ISO-10303-21")
    # blocks
    records, i, start = [], lines.index("DATA;") + 1, None
    while i < len(lines):
        if lines[i] in ("/*SXF", "/*SXF3", "/*SXF3.1"):
            close = lines[i][2:] + "*/"
            body = []
            i += 1
            while i < len(lines) and lines[i] != close:
                body.append(lines[i])
                i += 1
            if i == len(lines):
                faults.append("block without its end marker")
                break
            records.append("".join(body))
        i += 1
    ids = []
    layers, colours, types, widths, fonts = 0, set(), set(), set(), 0
    user_colours = user_types = user_widths = 0
    figures, placed, curves, pending = {}, {}, 0, []
    sheet_seen = False
    for n, rec in enumerate(records):
        m = re.match(r"^#(\d+)\s*=\s*([a-z_0-9]+)\((.*)\)$", rec)
        where = "record %d" % (n + 1)
        if not m:
            faults.append(where + ": not '#id = keyword(args)'")
            continue
        rid, kw, args = int(m.group(1)), m.group(2), m.group(3)
        where = "#%d %s" % (rid, kw)
        if rid <= 0 or (ids and rid <= ids[-1]):
            faults.append(where + ": ids must be positive and ascending")
        ids.append(rid)
        if kw not in SIGNATURES and kw not in ("fill_area_style_hatching_feature",):
            faults.append(where + ": unknown keyword")
            continue
        try:
            toks = tokens(args)
        except ValueError as e:
            faults.append(where + ": " + str(e))
            continue
        sig = SIGNATURES.get(kw, "")
        if len(toks) != len(sig):
            faults.append(where + ": %d arguments, %d expected" % (len(toks), len(sig)))
            continue
        v = [check_value(k, t, faults, where) for k, t in zip(sig, toks)]
        if sheet_seen and kw not in ("layer_feature",):
            faults.append(where + ": after the sheet")
        # tables
        if kw == "layer_feature":
            layers += 1
            continue
        if kw == "pre_defined_colour_feature":
            if v[0] not in COLOURS:
                faults.append(where + ": unknown colour")
            else:
                colours.add(COLOURS.index(v[0]) + 1)
            continue
        if kw == "user_defined_colour_feature":
            user_colours += 1
            colours.add(16 + user_colours)
            if any(x is None or x < 0 or x > 255 for x in v):
                faults.append(where + ": RGB out of range")
            continue
        if kw == "pre_defined_font_feature":
            if v[0] not in LINE_TYPES:
                faults.append(where + ": unknown line type")
            else:
                types.add(LINE_TYPES.index(v[0]) + 1)
            continue
        if kw == "user_defined_font_feature":
            user_types += 1
            types.add(16 + user_types)
            continue
        if kw == "width_feature":
            code = next((k + 1 for k, w in enumerate(WIDTHS) if v[0] is not None and abs(w - v[0]) < 1e-6), None)
            if code is None:
                user_widths += 1
                code = 10 + user_widths
            widths.add(code)
            continue
        if kw == "text_font_feature":
            fonts += 1
            continue
        # assemblies
        if kw in ASSEMBLIES:
            if not pending and kw != "drawing_sheet_feature":
                faults.append(where + ": empty assembly")
            if kw == "composite_curve_org_feature":
                curves += 1
                for code, known in ((v[0], colours), (v[1], types), (v[2], widths)):
                    if code not in known:
                        faults.append(where + ": code %s undefined" % code)
                for p in pending:
                    if p[0] not in CURVE_MEMBERS:
                        faults.append(where + ": %s inside a composite curve" % p[0])
            elif kw == "sfig_org_feature":
                kind = v[1]
                if kind not in (1, 2, 3, 4):
                    faults.append(where + ": figure kind %s" % kind)
                for p in pending:
                    if p[0] == "sfig_locate_feature":
                        inner = figures.get(p[1])
                        allowed = inner == 4 or (inner == 3 and kind in (1, 2, 3))
                        if not allowed:
                            faults.append(where + ": figure %r placed where its kind is not allowed" % p[1])
                figures[v[0]] = kind
            else:
                sheet_seen = True
                if v[1] not in (0, 1, 2, 3, 4, 9):
                    faults.append(where + ": sheet type")
            pending = []
            continue
        # ordinary features: codes
        names = list(sig)
        layer = v[0]
        in_curve_possible = kw in CURVE_MEMBERS
        zero_ok = in_curve_possible or kw == "sfig_locate_feature"
        if layer is not None and not ((layer == 0 and zero_ok) or 1 <= layer <= layers):
            faults.append(where + ": layer %s undefined" % layer)
        if sig.startswith(STYLE) and kw != "fill_area_style_colour_feature":
            for code, known, what in ((v[1], colours, "colour"), (v[2], types, "line type"), (v[3], widths, "width")):
                if not ((code == 0 and in_curve_possible) or code in known):
                    faults.append(where + ": %s %s undefined" % (what, code))
        if kw in ("point_marker_feature", "text_string_feature", "fill_area_style_colour_feature"):
            if v[1] not in colours:
                faults.append(where + ": colour %s undefined" % v[1])
        if kw == "text_string_feature" and not (1 <= (v[2] or 0) <= fonts):
            faults.append(where + ": font %s undefined" % v[2])
        if kw == "sfig_locate_feature":
            if v[1] not in figures:
                faults.append(where + ": figure %r placed before it is defined" % v[1])
            else:
                placed[v[1]] = placed.get(v[1], 0) + 1
                if figures[v[1]] != 4 and placed[v[1]] > 1:
                    faults.append(where + ": figure %r placed twice" % v[1])
            pending.append((kw, v[1]))
            continue
        if kw in ("fill_area_style_colour_feature", "externally_defined_hatch_feature"):
            refs = [v[2]] + (v[4] or [])
            if v[3] != len(v[4] or []):
                faults.append(where + ": hole count")
            if any(r is None or r < 1 or r > curves for r in refs) or len(set(refs)) != len(refs):
                faults.append(where + ": curve reference undefined or repeated")
        if kw == "polyline_feature" and (v[4] is None or v[4] < 2 or len(v[5] or []) != v[4] or len(v[6] or []) != v[4]):
            faults.append(where + ": vertex count")
        pending.append((kw, None))
    if not sheet_seen:
        faults.append("no drawing sheet")
    if pending:
        faults.append("features after the last assembly")
    for name, kind in figures.items():
        if name not in placed:
            faults.append("figure %r is never placed" % name)
    return faults


def main(argv):
    bad = 0
    for path in argv[1:]:
        with open(path, "rb") as f:
            data = f.read()
        for fault in check_sfc(data):
            print("%s: %s" % (path, fault))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
