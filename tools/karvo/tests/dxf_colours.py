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
    dxf_colours.py read FILE      one line "KIND COLOUR" per LINE and TEXT of the
                                  model space, from the lowest up; a BYLAYER
                                  (256) entity gives its layer's colour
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
    {"make": make, "palette": palette, "make-off": make_off, "read": read}[sys.argv[1]](sys.argv[2])
