#!/usr/bin/python3
"""A DXF of coloured lines and a text, and the colours of a DXF's lines and
texts as python3-ezdxf reads them (exit 77 when ezdxf is missing).

    dxf_colours.py make FILE      layers L1 (colour 1) and L3 (colour 3); LINEs
                                  by layer on each, in colour 5 and colour 7; a
                                  TEXT in colour 4; one above the other
    dxf_colours.py palette FILE   LINEs one above the other in the palette
                                  colours 1, 30, 3, 250, 1, 250, 3, 30 (orange
                                  and grey after red and after green)
    dxf_colours.py make-off FILE  a layer of colour 5 that is off (written as
                                  -5) with a LINE and a TEXT by layer, and a
                                  layer of colour 3 that is on with a LINE by
                                  layer; one above the other
    dxf_colours.py hatches FILE   for each of the colours 1, 3, 5, 7, 8, 9, 30,
                                  40, 250, 253: a layer of that colour with a
                                  square LWPOLYLINE and a solid HATCH by layer,
                                  the same on layer 0 in that colour, and a LINE
                                  in that colour
    dxf_colours.py aci FILE       for each colour 1 to 255: a layer of that
                                  colour with a LINE and a solid HATCH by
                                  layer, and on layer 0 a LINE and a solid
                                  HATCH in that colour; each colour in a cell
                                  of its own
    dxf_colours.py read FILE      one line "KIND COLOUR" per LINE and TEXT of the
                                  model space, from the lowest up; a BYLAYER
                                  (256) entity gives its layer's colour
    dxf_colours.py entities FILE  one line "KIND X,Y COLOUR" per LINE,
                                  LWPOLYLINE and HATCH of the model space, at
                                  its first point (a hatch bounded by a circle:
                                  its centre; 3 decimals), sorted; BYLAYER
                                  gives the layer's colour
"""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def make(path):
    doc = ezdxf.new("R2018")
    doc.layers.add("L1", color=1)
    doc.layers.add("L3", color=3)
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "L1"})
    msp.add_line((0, 10), (100, 10), dxfattribs={"layer": "L3"})
    msp.add_line((0, 20), (100, 20), dxfattribs={"layer": "L1", "color": 5})
    msp.add_line((0, 30), (100, 30), dxfattribs={"layer": "L3", "color": 7})
    msp.add_text("ABC", dxfattribs={"layer": "L1", "color": 4, "height": 2.5, "insert": (0, 40)})
    doc.saveas(path)


def palette(path):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    for i, colour in enumerate([1, 30, 3, 250, 1, 250, 3, 30]):
        msp.add_line((0, 10 * i), (100, 10 * i), dxfattribs={"color": colour})
    doc.saveas(path)


def make_off(path):
    doc = ezdxf.new("R2018")
    doc.layers.add("\u65e2\u8a2d\u69cb\u9020\u7269", color=5).off()
    doc.layers.add("\u8868\u793a", color=3)
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0), dxfattribs={"layer": "\u65e2\u8a2d\u69cb\u9020\u7269"})
    msp.add_text("\u65e2\u8a2d", dxfattribs={"layer": "\u65e2\u8a2d\u69cb\u9020\u7269", "height": 2.5,
                                              "insert": (0, 10)})
    msp.add_line((0, 20), (100, 20), dxfattribs={"layer": "\u8868\u793a"})
    doc.saveas(path)


HATCH_COLOURS = [1, 3, 5, 7, 8, 9, 30, 40, 250, 253]


def hatches(path):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    for i, colour in enumerate(HATCH_COLOURS):
        layer = "C%d" % colour
        doc.layers.add(layer, color=colour)
        x = 30.0 * i
        for y, attribs in ((0.0, {"layer": layer, "color": 256}), (40.0, {"layer": "0", "color": colour})):
            square = [(x, y), (x + 20, y), (x + 20, y + 15), (x, y + 15)]
            msp.add_lwpolyline(square, close=True, dxfattribs=attribs)
            hatch = msp.add_hatch(color=attribs["color"], dxfattribs={"layer": attribs["layer"]})
            hatch.paths.add_polyline_path(square, is_closed=True)
        msp.add_line((x, 80), (x + 20, 80), dxfattribs={"color": colour})
    doc.saveas(path)


def aci(path):
    doc = ezdxf.new("R2018")
    msp = doc.modelspace()
    for colour in range(1, 256):
        layer = "A%d" % colour
        doc.layers.add(layer, color=colour)
        x, y = 50.0 * (colour % 16), 100.0 * (colour // 16)
        for dy, attribs in ((0.0, {"layer": layer, "color": 256}), (50.0, {"layer": "0", "color": colour})):
            msp.add_line((x, y + dy), (x + 20, y + dy), dxfattribs=attribs)
            square = [(x, y + dy + 5), (x + 20, y + dy + 5), (x + 20, y + dy + 20), (x, y + dy + 20)]
            hatch = msp.add_hatch(color=attribs["color"], dxfattribs={"layer": attribs["layer"]})
            hatch.paths.add_polyline_path(square, is_closed=True)
    doc.saveas(path)


def entities(path):
    doc = ezdxf.readfile(path)
    found = []
    for e in doc.modelspace().query("LINE LWPOLYLINE HATCH"):
        colour = e.dxf.color
        if colour == 256:
            colour = doc.layers.get(e.dxf.layer).color
        kind = e.dxftype()
        if kind == "LINE":
            p = e.dxf.start
        elif kind == "LWPOLYLINE":
            p = list(e.get_points("xy"))[0]
        else:
            edge_path = e.paths.paths[0]
            if hasattr(edge_path, "vertices"):
                p = edge_path.vertices[0]
            else:  # a line edge's start; a circle's centre
                edge = edge_path.edges[0]
                p = edge.start if hasattr(edge, "start") else edge.center
        found.append("%s %.3f,%.3f %d" % (kind, p[0], p[1], colour))
    for line in sorted(found):
        print(line)


def read(path):
    doc = ezdxf.readfile(path)
    found = []
    for e in doc.modelspace().query("LINE TEXT"):
        colour = e.dxf.color
        if colour == 256:
            colour = doc.layers.get(e.dxf.layer).color
        y = e.dxf.start[1] if e.dxftype() == "LINE" else e.dxf.insert[1]
        found.append((y, e.dxftype(), colour))
    for _, kind, colour in sorted(found):
        print(kind, colour)


if __name__ == "__main__":
    {"make": make, "palette": palette, "make-off": make_off, "hatches": hatches, "aci": aci, "read": read,
     "entities": entities}[sys.argv[1]](sys.argv[2])
