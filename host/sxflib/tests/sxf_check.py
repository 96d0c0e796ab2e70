#!/usr/bin/python3
"""Independent checker of SFC files, standing in for an SXF viewer that Debian
lacks. It reads a file the way a strict reader does (header, feature comment
blocks, argument encodings, code tables, assembly order) and prints one line
per fault. Standard library only.

Usage: sxf_check.py FILE...          each file by its header's mode word:
                                     feature_mode (SFC) or AP202_mode (P21)
       sxf_check.py --pair SFC P21   both files, then whether they describe
                                     the same layers, fonts, texts and features
       sxf_check.py --content FILE   what the pair mode compares, one line
                                     each: "count KEYWORD N" per kind of
                                     feature and assembly (by its SFC
                                     keyword), then "text TEXT" per text
Exit status 1 when any fault is found."""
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
PROJ = "IRRRRRR"       # flag, base point, start point, end point
ARROW = "IIRRA"        # code, in/out, position, scale
DIM_TEXT = "IISRRRRRAAII"  # flag, font, text, position, height, width, spacing, angle, slant, anchor, direction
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
    "linear_dim_feature": STYLE + "RRRR" + PROJ + PROJ + ARROW + ARROW + DIM_TEXT,
    "angular_dim_feature": STYLE + "RRRAA" + PROJ + PROJ + ARROW + ARROW + DIM_TEXT,
    "curve_dim_feature": STYLE + "RRRAA" + PROJ + PROJ + ARROW + ARROW + DIM_TEXT,
    "radius_dim_feature": STYLE + "RRRR" + ARROW + DIM_TEXT,
    "diameter_dim_feature": STYLE + "RRRR" + ARROW + ARROW + DIM_TEXT,
    "label_feature": STYLE + "ILL" + "IA" + DIM_TEXT,
    "balloon_feature": STYLE + "ILL" + "RRR" + "IA" + DIM_TEXT,
    "fill_area_style_tiles_feature": "ISIRRRARAAAAIIN",
}
# Where each kind's arrow blocks and text block start (argument positions).
ARROWS_AT = {"linear_dim_feature": [22, 27], "angular_dim_feature": [23, 28], "curve_dim_feature": [23, 28],
             "radius_dim_feature": [8], "diameter_dim_feature": [8, 13]}
TEXT_AT = {"linear_dim_feature": 32, "angular_dim_feature": 33, "curve_dim_feature": 33, "radius_dim_feature": 13,
           "diameter_dim_feature": 18, "label_feature": 9, "balloon_feature": 12}
FILLS = {"fill_area_style_colour_feature", "externally_defined_hatch_feature", "fill_area_style_hatching_feature",
         "fill_area_style_tiles_feature"}
HATCH = re.compile(r"^\((\d+),(\d+),(\d+),(-?\d+\.\d{6}),(-?\d+\.\d{6}),(-?\d+\.\d{6}),(-?\d+\.\d+)\)$")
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
    if kind == "H":
        m = HATCH.match(text)
        if not m or not angle_ok(m.group(7)):
            faults.append(where + ": hatch pattern '(c,t,w,x,y,spacing,angle)' expected, got %r" % text)
            return None
        return [int(m.group(k)) for k in (1, 2, 3)] + [float(m.group(k)) for k in (4, 5, 6, 7)]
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
        if kw not in SIGNATURES and kw != "fill_area_style_hatching_feature":
            faults.append(where + ": unknown keyword")
            continue
        try:
            toks = tokens(args)
        except ValueError as e:
            faults.append(where + ": " + str(e))
            continue
        sig = SIGNATURES.get(kw, "")
        if kw == "fill_area_style_hatching_feature":
            k = int(toks[1][1]) if len(toks) > 1 and INT.match(toks[1][1]) else 0
            if not 1 <= k <= 4:
                faults.append(where + ": hatch pattern count %s" % k)
                continue
            sig = "II" + "H" * k + "IIN"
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
        if kw == "fill_area_style_tiles_feature" and v[2] not in colours:
            faults.append(where + ": colour %s undefined" % v[2])
        if kw == "fill_area_style_hatching_feature":
            for pattern in v[2:-3]:
                if pattern is None:
                    continue
                for code, known, what in ((pattern[0], colours, "colour"), (pattern[1], types, "line type"),
                                          (pattern[2], widths, "width")):
                    if code not in known:
                        faults.append(where + ": hatch %s %s undefined" % (what, code))
                if pattern[5] <= 0:
                    faults.append(where + ": hatch spacing not positive")
        if kw in FILLS:
            out_id, holes, hole_ids = v[-3], v[-2], v[-1] or []
            refs = [out_id] + hole_ids
            if holes != len(hole_ids):
                faults.append(where + ": hole count")
            if any(r is None or r < 1 or r > curves for r in refs) or len(set(refs)) != len(refs):
                faults.append(where + ": curve reference undefined or repeated")
        for at in ARROWS_AT.get(kw, []):
            if v[at + 1] not in (0, 1, 2) or (v[at + 1] != 0 and not 1 <= (v[at] or 0) <= 11):
                faults.append(where + ": arrow code %s or direction %s" % (v[at], v[at + 1]))
        if kw in ("label_feature", "balloon_feature"):
            arrow = 10 if kw == "balloon_feature" else 7
            if not 1 <= (v[arrow] or 0) <= 11:
                faults.append(where + ": arrow code %s" % v[arrow])
            if v[4] is None or v[4] < 2 or len(v[5] or []) != v[4] or len(v[6] or []) != v[4]:
                faults.append(where + ": vertex count")
            if kw == "balloon_feature" and (v[9] or 0) <= 0:
                faults.append(where + ": balloon radius not positive")
        if kw in TEXT_AT:
            at = TEXT_AT[kw]
            if v[at] not in (0, 1):
                faults.append(where + ": text flag %s" % v[at])
            elif v[at] == 1:
                if not 1 <= (v[at + 1] or 0) <= fonts:
                    faults.append(where + ": font %s undefined" % v[at + 1])
                if (v[at + 5] or 0) <= 0 or (v[at + 6] or 0) <= 0:
                    faults.append(where + ": text height or width not positive")
                if v[at + 10] not in range(1, 10) or v[at + 11] not in (1, 2):
                    faults.append(where + ": text anchor or direction")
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


# ---- P21 ------------------------------------------------------------------------

# Entity names an SXF P21 file may hold (AP202 subset as SXF uses it).
ENTITIES = {
    "APPROVAL", "APPROVAL_DATE_TIME", "APPROVAL_STATUS", "ANNOTATION_CURVE_OCCURRENCE",
    "ANNOTATION_FILL_AREA", "ANNOTATION_FILL_AREA_OCCURRENCE", "ANNOTATION_OCCURRENCE", "ANNOTATION_SUBFIGURE_OCCURRENCE",
    "ANNOTATION_SYMBOL", "ANNOTATION_SYMBOL_OCCURRENCE", "ANNOTATION_TEXT_OCCURRENCE", "ANGULAR_DIMENSION",
    "AXIS2_PLACEMENT_2D", "BEZIER_CURVE", "B_SPLINE_CURVE", "CALENDAR_DATE", "CARTESIAN_POINT", "CIRCLE", "CLOTHOID",
    "COLOUR_RGB", "COMPOSITE_CURVE", "COMPOSITE_CURVE_SEGMENT", "CONTRACT", "CONTRACT_TYPE", "CURVE_DIMENSION",
    "CURVE_STYLE", "CURVE_STYLE_FONT", "CURVE_STYLE_FONT_PATTERN", "DEFINED_SYMBOL", "DIAMETER_DIMENSION",
    "DIMENSION_CALLOUT_RELATIONSHIP", "DIMENSION_CURVE", "DIMENSION_CURVE_DIRECTED_CALLOUT",
    "DIMENSION_CURVE_TERMINATOR", "DIRECTION", "DRAUGHTING_ANNOTATION_OCCURRENCE", "DRAUGHTING_APPROVAL_ASSIGNMENT",
    "DRAUGHTING_CALLOUT", "DRAUGHTING_CONTRACT_ASSIGNMENT", "DRAUGHTING_DRAWING_REVISION",
    "DRAUGHTING_ORGANIZATION_ASSIGNMENT", "DRAUGHTING_PRE_DEFINED_COLOUR", "DRAUGHTING_PRE_DEFINED_CURVE_FONT",
    "DRAUGHTING_SUBFIGURE_REPRESENTATION", "DRAUGHTING_TITLE", "DRAWING_DEFINITION", "DRAWING_SHEET_REVISION",
    "DRAWING_SHEET_REVISION_USAGE", "ELLIPSE", "EXTERNAL_SOURCE", "EXTERNALLY_DEFINED_HATCH_STYLE",
    "EXTERNALLY_DEFINED_TEXT_FONT", "EXTERNALLY_DEFINED_TILE_STYLE", "FILL_AREA_STYLE", "FILL_AREA_STYLE_COLOUR",
    "FILL_AREA_STYLE_HATCHING", "FILL_AREA_STYLE_TILES", "GEOMETRIC_REPRESENTATION_CONTEXT",
    "GEOMETRIC_REPRESENTATION_ITEM", "GLOBAL_UNIT_ASSIGNED_CONTEXT", "INVISIBILITY", "LEADER_CURVE",
    "LEADER_DIRECTED_CALLOUT", "LEADER_TERMINATOR", "LENGTH_MEASURE_WITH_UNIT", "LENGTH_UNIT", "LINE",
    "LINEAR_DIMENSION", "MAPPED_ITEM", "NAMED_UNIT", "ONE_DIRECTION_REPEAT_FACTOR", "ORGANIZATION",
    "ORGANIZATION_ROLE", "PLANAR_BOX", "PLANAR_EXTENT", "PLANE_ANGLE_UNIT", "POLYLINE", "PRE_DEFINED_POINT_MARKER_SYMBOL",
    "PRE_DEFINED_TERMINATOR_SYMBOL", "PRESENTATION_LAYER_ASSIGNMENT", "PRESENTATION_LAYER_USAGE", "PRESENTATION_SIZE",
    "PRESENTATION_STYLE_ASSIGNMENT", "PROJECTION_CURVE", "RADIUS_DIMENSION", "REPRESENTATION_CONTEXT",
    "REPRESENTATION_ITEM", "SI_UNIT", "STRUCTURED_DIMENSION_CALLOUT", "STYLED_ITEM", "SYMBOL_COLOUR",
    "SYMBOL_REPRESENTATION_MAP", "SYMBOL_STYLE", "SYMBOL_TARGET", "TERMINATOR_SYMBOL", "TEXT_LITERAL",
    "TEXT_LITERAL_WITH_EXTENT", "TEXT_STYLE", "TEXT_STYLE_FOR_DEFINED_FONT", "TEXT_STYLE_WITH_BOX_CHARACTERISTICS",
    "TEXT_STYLE_WITH_SPACING", "TRIMMED_CURVE", "TWO_DIRECTION_REPEAT_FACTOR", "VECTOR",
}
# Defined types that appear as typed parameters.
TYPES = {"PARAMETER_VALUE", "POSITIVE_LENGTH_MEASURE", "LENGTH_MEASURE", "IDENTIFIER", "NULL_STYLE", "BOX_HEIGHT",
         "BOX_WIDTH", "BOX_SLANT_ANGLE", "BOX_ROTATE_ANGLE", "PLANE_ANGLE_MEASURE", "POSITIVE_RATIO_MEASURE",
         "RATIO_MEASURE", "LABEL", "TEXT", "DESCRIPTIVE_MEASURE"}
# Attribute counts of simple instances (ISO 10303 AP202 entity layouts).
COUNTS = {
    "CARTESIAN_POINT": 2, "DIRECTION": 2, "VECTOR": 3, "LINE": 3, "TRIMMED_CURVE": 6, "POLYLINE": 2, "CIRCLE": 3,
    "ELLIPSE": 4, "AXIS2_PLACEMENT_2D": 3, "BEZIER_CURVE": 6, "CURVE_STYLE": 4, "PRESENTATION_STYLE_ASSIGNMENT": 1,
    "DRAUGHTING_PRE_DEFINED_COLOUR": 1, "COLOUR_RGB": 4, "DRAUGHTING_PRE_DEFINED_CURVE_FONT": 1,
    "CURVE_STYLE_FONT": 2, "CURVE_STYLE_FONT_PATTERN": 2, "LENGTH_MEASURE_WITH_UNIT": 2,
    "EXTERNALLY_DEFINED_TEXT_FONT": 2, "EXTERNAL_SOURCE": 1, "PLANAR_EXTENT": 3, "TEXT_LITERAL_WITH_EXTENT": 7,
    "TEXT_STYLE_FOR_DEFINED_FONT": 1, "COMPOSITE_CURVE": 3, "COMPOSITE_CURVE_SEGMENT": 3, "SYMBOL_TARGET": 4,
    "DEFINED_SYMBOL": 3, "PRE_DEFINED_POINT_MARKER_SYMBOL": 1, "PRE_DEFINED_TERMINATOR_SYMBOL": 1,
    "SYMBOL_COLOUR": 1, "SYMBOL_STYLE": 2, "DRAUGHTING_SUBFIGURE_REPRESENTATION": 3, "SYMBOL_REPRESENTATION_MAP": 2,
    "DRAWING_DEFINITION": 2, "DRAUGHTING_DRAWING_REVISION": 3, "DRAUGHTING_TITLE": 3, "PLANAR_BOX": 4,
    "DRAWING_SHEET_REVISION": 4, "DRAWING_SHEET_REVISION_USAGE": 3, "PRESENTATION_SIZE": 2,
    "PRESENTATION_LAYER_ASSIGNMENT": 3, "PRESENTATION_LAYER_USAGE": 2, "INVISIBILITY": 1, "ANNOTATION_FILL_AREA": 2,
    "FILL_AREA_STYLE": 2, "FILL_AREA_STYLE_COLOUR": 2, "FILL_AREA_STYLE_HATCHING": 6, "FILL_AREA_STYLE_TILES": 4,
    "ONE_DIRECTION_REPEAT_FACTOR": 2, "TWO_DIRECTION_REPEAT_FACTOR": 3, "EXTERNALLY_DEFINED_HATCH_STYLE": 3,
    "EXTERNALLY_DEFINED_TILE_STYLE": 3, "DIMENSION_CURVE": 3, "PROJECTION_CURVE": 3, "LEADER_CURVE": 3,
    "DIMENSION_CURVE_TERMINATOR": 5, "LEADER_TERMINATOR": 4, "LINEAR_DIMENSION": 2, "ANGULAR_DIMENSION": 2,
    "RADIUS_DIMENSION": 2, "DIAMETER_DIMENSION": 2, "CURVE_DIMENSION": 2, "LEADER_DIRECTED_CALLOUT": 2,
    "DRAUGHTING_CALLOUT": 2,
}
# Instances nothing needs to reference: the sheet's usage, size and title,
# layer usages and the invisibility sets.
ROOTS = {"DRAWING_SHEET_REVISION_USAGE", "PRESENTATION_SIZE", "DRAUGHTING_TITLE", "PRESENTATION_LAYER_USAGE",
         "INVISIBILITY", "DRAUGHTING_CONTRACT_ASSIGNMENT", "DRAUGHTING_APPROVAL_ASSIGNMENT",
         "DRAUGHTING_ORGANIZATION_ASSIGNMENT", "DIMENSION_CALLOUT_RELATIONSHIP"}


class Ref(int):
    pass


class Enum(str):
    pass


class Typed(tuple):
    pass


def p21_string(text, i):
    """Reads a string starting at the quote at i; returns (decoded text, next
    index). Quotes are doubled; \\\\ is one backslash; \\X2\\hhhh...\\X0\\ holds
    UCS-2 characters."""
    out, i = [], i + 1
    while True:
        if i >= len(text):
            raise ValueError("unterminated string")
        ch = text[i]
        if ch == "'":
            if text.startswith("''", i):
                out.append("'")
                i += 2
                continue
            return "".join(out), i + 1
        if ch == "\\":
            if text.startswith("\\\\", i):
                out.append("\\")
                i += 2
            elif text.startswith("\\X2\\", i):
                end = text.find("\\X0\\", i + 4)
                run = text[i + 4:end] if end >= 0 else ""
                if end < 0 or not run or len(run) % 4 or not re.match(r"^[0-9A-F]+$", run):
                    raise ValueError("invalid \\X2\\ run")
                out.extend(chr(int(run[k:k + 4], 16)) for k in range(0, len(run), 4))
                i = end + 4
            else:
                raise ValueError("invalid escape %r" % text[i:i + 4])
            continue
        out.append(ch)
        i += 1


TOKEN = re.compile(r"\s*(?:(#\d+)|(-?\d+\.\d*(?:E[+-]?\d+)?)|(-?\d+)|(\.[A-Z_0-9]+\.)|([A-Z_][A-Z_0-9]*)|(.))")


def p21_params(text, i):
    """Reads a parenthesised parameter list at i; returns (list, next index)."""
    if text[i] != "(":
        raise ValueError("'(' expected")
    items, i, expect_value = [], i + 1, True
    while True:
        m = TOKEN.match(text, i)
        if not m:
            raise ValueError("unexpected end")
        ref, real, integer, enum, name, other = m.groups()
        start = m.start(m.lastindex)
        if other == ")" and (not expect_value or not items):
            return items, m.end()
        if not expect_value:
            if other != ",":
                raise ValueError("',' expected at %r" % text[start:start + 20])
            expect_value, i = True, m.end()
            continue
        if ref:
            items.append(Ref(int(ref[1:])))
            i = m.end()
        elif real:
            items.append(float(real))
            i = m.end()
        elif integer:
            items.append(int(integer))
            i = m.end()
        elif enum:
            items.append(Enum(enum[1:-1]))
            i = m.end()
        elif name:
            inner, i = p21_params(text, m.end())
            items.append(Typed((name, inner)))
        elif other == "'":
            s, i = p21_string(text, start)
            items.append(s)
        elif other == "(":
            inner, i = p21_params(text, start)
            items.append(inner)
        elif other in ("$", "*"):
            items.append(other)
            i = m.end()
        else:
            raise ValueError("unexpected %r" % text[start:start + 20])
        expect_value = False


def refs_in(value):
    if isinstance(value, Ref):
        yield int(value)
    elif isinstance(value, Typed):
        yield from refs_in(value[1])
    elif isinstance(value, list):
        for v in value:
            yield from refs_in(v)


def parse_p21(data):
    """Returns (header text, {id: [(entity, params), ...]}, faults)."""
    faults = []
    if any(b > 127 for b in data):
        faults.append("not ASCII")
    text = data.decode("latin-1")
    if "\r\n" not in text or text.replace("\r\n", "").find("\n") >= 0:
        faults.append("lines must end in CR LF")
    text = text.replace("\r\n", "\n")
    if not text.startswith("ISO-10303-21;\n"):
        faults.append("header: no ISO-10303-21 line")
    d = text.find("\nDATA;\n")
    if d < 0:
        return "", {}, faults + ["no DATA section"]
    header = text[:d]
    body = text[d + 7:]
    tail = body.rstrip("\n")
    if not tail.endswith("ENDSEC;\nEND-ISO-10303-21;"):
        faults.append("file does not end with ENDSEC and END-ISO-10303-21")
    else:
        body = tail[:-len("ENDSEC;\nEND-ISO-10303-21;")]
    instances, i = {}, 0
    inst = re.compile(r"\s*#(\d+)\s*=\s*")
    while True:
        while i < len(body) and body[i] in " \n\t":
            i += 1
        if i >= len(body):
            break
        m = inst.match(body, i)
        if not m:
            faults.append("instance expected at %r" % body[i:i + 30])
            break
        rid, i = int(m.group(1)), m.end()
        try:
            parts = []
            if body[i] == "(":  # complex instance: partial records in parentheses
                i += 1
                while True:
                    mm = re.compile(r"\s*([A-Z_][A-Z_0-9]*)\s*").match(body, i)
                    if not mm:
                        break
                    params, i = p21_params(body, mm.end())
                    parts.append((mm.group(1), params))
                while i < len(body) and body[i] in " \n\t":
                    i += 1
                if body[i] != ")" or not parts:
                    raise ValueError("bad complex instance")
                i += 1
                names = [p[0] for p in parts]
                if names != sorted(names):
                    faults.append("#%d: partial records not in alphabetical order" % rid)
            else:
                mm = re.compile(r"([A-Z_][A-Z_0-9]*)\s*").match(body, i)
                if not mm:
                    raise ValueError("entity name expected")
                params, i = p21_params(body, mm.end())
                parts.append((mm.group(1), params))
            while i < len(body) and body[i] in " \n\t":
                i += 1
            if i >= len(body) or body[i] != ";":
                raise ValueError("';' expected")
            i += 1
        except (ValueError, IndexError) as e:
            faults.append("#%d: %s" % (rid, e))
            nxt = body.find(";\n", i)
            if nxt < 0:
                break
            i = nxt + 2
            continue
        if rid in instances:
            faults.append("#%d: id used twice" % rid)
        instances[rid] = parts
    return header, instances, faults


def check_p21(data):
    """Returns the list of faults of one P21 file (bytes)."""
    header, instances, faults = parse_p21(data)
    flat = header.replace("\n", "")
    if not re.search(r"FILE_DESCRIPTION\(\('SCADEC level2 AP202_mode'\),\s*'2;1'\);", flat):
        faults.append("header: not a SCADEC level2 AP202_mode file")
    m = re.search(r"FILE_NAME\(('(?:[^']|'')*'),\s*('.*?'),\s*\((.*?)\),\s*\((.*?)\),\s*'(.*?)',\s*('(?:[^']|'')*'),"
                  r"\s*'(.*?)'\);", flat)
    if not m:
        faults.append("header: FILE_NAME needs seven fields")
    elif not re.search(r"\$\$(2\.0|3\.0|3\.1)$", m.group(5)):
        faults.append("header: no SXF file version in FILE_NAME")
    if "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));" not in flat:
        faults.append("header: schema missing")
    referenced = set()
    for rid, parts in sorted(instances.items()):
        for name, params in parts:
            if name not in ENTITIES:
                faults.append("#%d: unknown entity %s" % (rid, name))
            elif len(parts) == 1 and name in COUNTS and len(params) != COUNTS[name]:
                faults.append("#%d: %s has %d attributes, %d expected" % (rid, name, len(params), COUNTS[name]))
            for t in typed_in(params):
                if t not in TYPES:
                    faults.append("#%d: unknown type %s" % (rid, t))
            for r in refs_in(params):
                if r not in instances:
                    faults.append("#%d: reference #%d does not resolve" % (rid, r))
                referenced.add(r)
    for rid, parts in sorted(instances.items()):
        if rid not in referenced and not any(p[0] in ROOTS for p in parts):
            faults.append("#%d: %s is referenced by nothing" % (rid, parts[0][0]))
    # A composite figure's items are its members and its origin placement:
    # one that holds only placements is an empty assembly.
    for rid, parts in sorted(instances.items()):
        if len(parts) != 1 or parts[0][0] != "DRAUGHTING_SUBFIGURE_REPRESENTATION" or len(parts[0][1]) != 3:
            continue
        items = list(refs_in(parts[0][1][1]))
        if all(instances.get(r, [("",)])[0][0] == "AXIS2_PLACEMENT_2D" for r in items):
            faults.append("#%d: empty composite figure" % rid)
    sheets = [rid for rid, parts in instances.items() if parts[0][0] == "DRAWING_SHEET_REVISION"]
    if len(sheets) != 1:
        faults.append("%d drawing sheets, one expected" % len(sheets))
    return faults


def typed_in(value):
    if isinstance(value, Typed):
        yield value[0]
        yield from typed_in(value[1])
    elif isinstance(value, list):
        for v in value:
            yield from typed_in(v)


# ---- pair mode -------------------------------------------------------------------------

def sfc_content(data):
    """Layers holding features, fonts of texts, texts and feature counts of an SFC file."""
    lines = [l.strip() for l in data.decode("cp932").replace("\r\n", "\n").split("\n")]
    layers, fonts, texts, counts = [], [], [], {}
    used_layers, used_fonts = set(), set()
    for line in lines:
        m = re.match(r"^#\d+\s*=\s*([a-z_0-9]+)\((.*)\)$", line)
        if not m:
            continue
        kw, toks = m.group(1), tokens(m.group(2))
        if kw == "layer_feature":
            layers.append(toks[0][1])
            continue
        if kw == "text_font_feature":
            fonts.append(toks[0][1])
            continue
        if kw in TABLES:
            continue
        counts[kw] = counts.get(kw, 0) + 1
        if kw in ASSEMBLIES:
            continue
        layer = int(toks[0][1])
        if layer > 0:
            used_layers.add(layer)
        if kw == "text_string_feature":
            texts.append(toks[3][1])
            used_fonts.add(int(toks[2][1]))
        elif kw in TEXT_AT and toks[TEXT_AT[kw]][1] == "1":
            texts.append(toks[TEXT_AT[kw] + 2][1])
            used_fonts.add(int(toks[TEXT_AT[kw] + 1][1]))
    return ({layers[k - 1] for k in used_layers if k <= len(layers)},
            {fonts[k - 1] for k in used_fonts if k <= len(fonts)}, sorted(texts), counts)


GEOMETRY_KINDS = {"POLYLINE": "polyline_feature", "CIRCLE": "circle_feature", "ELLIPSE": "ellipse_feature",
                  "BEZIER_CURVE": "spline_feature", "B_SPLINE_CURVE": "spline_feature",
                  "COMPOSITE_CURVE": "composite_curve_org_feature", "CLOTHOID": "clothoid_feature"}
TRIMMED_KINDS = {"LINE": "line_feature", "CIRCLE": "arc_feature", "ELLIPSE": "ellipse_arc_feature"}
CALLOUT_KINDS = {"LINEAR_DIMENSION": "linear_dim_feature", "ANGULAR_DIMENSION": "angular_dim_feature",
                 "RADIUS_DIMENSION": "radius_dim_feature", "DIAMETER_DIMENSION": "diameter_dim_feature",
                 "CURVE_DIMENSION": "curve_dim_feature"}
FILL_KINDS = {"FILL_AREA_STYLE_HATCHING": "fill_area_style_hatching_feature",
              "FILL_AREA_STYLE_TILES": "fill_area_style_tiles_feature",
              "EXTERNALLY_DEFINED_HATCH_STYLE": "externally_defined_hatch_feature"}


def p21_content(data):
    """The same four things read from a P21 file."""
    _, inst, _ = parse_p21(data)
    names = {rid: {p[0] for p in parts} for rid, parts in inst.items()}
    part = lambda rid, name: next((p[1] for p in inst.get(rid, []) if p[0] == name), None)  # noqa: E731

    def geometry(rid):
        first = inst[rid][0][0]
        if first == "TRIMMED_CURVE":
            return TRIMMED_KINDS.get(inst[int(inst[rid][0][1][1])][0][0])
        return GEOMETRY_KINDS.get(first)

    in_callout = set()
    for rid, parts in inst.items():
        if parts[0][0] in CALLOUT_KINDS or parts[0][0] == "LEADER_DIRECTED_CALLOUT":
            in_callout.update(refs_in(parts[0][1][1]))
    layers, fonts, texts, counts = set(), set(), [], {}

    def count(kind):
        if kind:
            counts[kind] = counts.get(kind, 0) + 1

    for rid, parts in sorted(inst.items()):
        n, first = names[rid], parts[0]
        if first[0] == "PRESENTATION_LAYER_ASSIGNMENT" and first[1][0] != "$$SXF_dummy_layer_for_subfigure":
            layers.add(first[1][0])
        elif first[0] == "EXTERNALLY_DEFINED_TEXT_FONT":
            fonts.add(first[1][0][1][0])
        elif first[0] in ("TEXT_LITERAL", "TEXT_LITERAL_WITH_EXTENT"):
            texts.append(first[1][1])
        elif first[0] in CALLOUT_KINDS:
            count(CALLOUT_KINDS[first[0]])
        elif first[0] == "LEADER_DIRECTED_CALLOUT":
            count("balloon_feature" if first[1][0] == "$$SXF_balloon" else "label_feature")
        elif first[0] == "COMPOSITE_CURVE_SEGMENT":
            count(geometry(int(first[1][2])))
        elif first[0] == "DRAUGHTING_SUBFIGURE_REPRESENTATION":
            count("sfig_org_feature")
        elif first[0] == "DRAWING_SHEET_REVISION":
            count("drawing_sheet_feature")
        if rid in in_callout or "STYLED_ITEM" not in n:
            continue
        styles, item = part(rid, "STYLED_ITEM")
        if "ANNOTATION_CURVE_OCCURRENCE" in n:
            count(geometry(int(item)))
        elif "ANNOTATION_TEXT_OCCURRENCE" in n:
            count("text_string_feature")
        elif "ANNOTATION_SUBFIGURE_OCCURRENCE" in n:
            count("sfig_locate_feature")
        elif "ANNOTATION_SYMBOL_OCCURRENCE" in n:
            count("point_marker_feature")
        elif "ANNOTATION_FILL_AREA_OCCURRENCE" in n:
            fas = part(int(part(int(styles[0]), "PRESENTATION_STYLE_ASSIGNMENT")[0][0]), "FILL_AREA_STYLE")
            kinds = [FILL_KINDS.get(inst[int(s)][0][0]) for s in fas[1]]
            count(next((k for k in kinds if k), "fill_area_style_colour_feature"))
    return layers, fonts, sorted(texts), counts


def check_pair(sfc_data, p21_data):
    """Faults where an SFC file and a P21 file do not describe the same drawing."""
    try:
        a, b = sfc_content(sfc_data), p21_content(p21_data)
    except (ValueError, IndexError, KeyError, TypeError, UnicodeDecodeError) as e:
        return ["pair: cannot read both files (%s)" % e]
    faults = []
    for what, x, y in zip(("layers", "fonts", "texts", "feature counts"), a, b):
        if x != y:
            faults.append("pair: %s differ: SFC %r, P21 %r" % (what, x, y))
    return faults


def content_lines(data):
    """The feature counts and texts of an SFC or P21 file, as --content prints them."""
    content = p21_content(data) if b"AP202_mode" in data[:400] else sfc_content(data)
    counts, texts = content[3], content[2]
    return ["count %s %d" % (k, counts[k]) for k in sorted(counts)] + ["text " + t for t in texts]


def check_file(data):
    head = data[:400]
    if b"AP202_mode" in head:
        return check_p21(data)
    return check_sfc(data)


def main(argv):
    bad = 0
    args = argv[1:]
    if args[:1] == ["--content"]:
        if len(args) != 2:
            print("usage: sxf_check.py --content FILE")
            return 2
        with open(args[1], "rb") as f:
            data = f.read()
        try:
            lines = content_lines(data)
        except (ValueError, IndexError, KeyError, TypeError, UnicodeDecodeError) as e:
            print("%s: cannot read (%s)" % (args[1], e))
            return 1
        sys.stdout.buffer.write("".join(line + "\n" for line in lines).encode("utf-8"))
        return 0
    if args[:1] == ["--pair"]:
        if len(args) != 3:
            print("usage: sxf_check.py --pair SFC P21")
            return 2
        with open(args[1], "rb") as f:
            sfc_data = f.read()
        with open(args[2], "rb") as f:
            p21_data = f.read()
        faults = ["%s: %s" % (args[1], x) for x in check_sfc(sfc_data)]
        faults += ["%s: %s" % (args[2], x) for x in check_p21(p21_data)]
        faults += check_pair(sfc_data, p21_data)
        for fault in faults:
            print(fault)
        return 1 if faults else 0
    for path in args:
        with open(path, "rb") as f:
            data = f.read()
        for fault in check_file(data):
            print("%s: %s" % (path, fault))
            bad += 1
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
