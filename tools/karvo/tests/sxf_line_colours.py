#!/usr/bin/python3
"""The colour of every line of an SFC or P21 file, read independently of the
writer: one line "Y COLOUR" per line feature, ordered by the y of its start
point, COLOUR being a predefined colour's name or "r,g,b" of a user colour.
With --texts, the text features of an SFC file too, by the y of their
anchor.

    sxf_line_colours.py [--texts] FILE
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "host", "sxflib", "tests"))
import sxf_check  # noqa: E402

PALETTE = ["black", "red", "green", "blue", "yellow", "magenta", "cyan", "white", "deeppink", "brown", "orange",
           "lightgreen", "lightblue", "lavender", "lightgray", "darkgray"]


def sfc_lines(data, texts=False):
    text = data.decode("cp932", "replace")
    users, found = [], []
    for line in text.splitlines():
        if "= " not in line or not line.startswith("#"):
            continue
        rec = line.split("= ", 1)[1]
        name, _, rest = rec.partition("(")
        args = [a.strip("'\\") for a in rest.rstrip(")").split(",")]
        if name == "user_defined_colour_feature":
            users.append(",".join(args[:3]))
        elif name == "line_feature":
            code = int(args[1])
            colour = PALETTE[code - 1] if code <= 16 else users[code - 17]
            found.append((float(args[5]), colour))
        elif name == "text_string_feature" and texts:
            # layer, colour, font, the text (which may hold commas), then
            # x, y and the rest: y counted from the end.
            code = int(args[1])
            colour = PALETTE[code - 1] if code <= 16 else users[code - 17]
            found.append((float(args[-8]), colour))
    return found


def p21_lines(data):
    _, inst, _ = sxf_check.parse_p21(data)
    part = lambda rid, name: next((p[1] for p in inst.get(rid, []) if p[0] == name), None)  # noqa: E731
    found = []
    for rid, parts in sorted(inst.items()):
        names = {p[0] for p in parts}
        if "ANNOTATION_CURVE_OCCURRENCE" not in names:
            continue
        styles, item = part(rid, "STYLED_ITEM")
        curve = inst[int(item)][0]
        if curve[0] != "TRIMMED_CURVE" or inst[int(curve[1][1])][0][0] != "LINE":
            continue
        start = inst[int(curve[1][2][0])][0][1][1]
        psa = part(int(styles[0]), "PRESENTATION_STYLE_ASSIGNMENT")
        colour_id = int(part(int(psa[0][0]), "CURVE_STYLE")[3])
        kind, values = inst[colour_id][0]
        if kind == "DRAUGHTING_PRE_DEFINED_COLOUR":
            colour = values[0]
        else:
            colour = ",".join(str(int(round(float(v) * 255))) for v in values[1:4])
        found.append((float(start[1]), colour))
    return found


def main(argv):
    texts = "--texts" in argv[1:]
    path = [a for a in argv[1:] if a != "--texts"][0]
    with open(path, "rb") as f:
        data = f.read()
    if data.startswith(b"ISO-10303-21;") and b"AP202" in data[:400]:
        if texts:
            sys.exit("--texts reads SFC files only")
        found = p21_lines(data)
    else:
        found = sfc_lines(data, texts)
    for y, colour in sorted(found):
        print("%.3f %s" % (y, colour))


if __name__ == "__main__":
    main(sys.argv)
