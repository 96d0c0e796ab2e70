#!/usr/bin/python3
"""A DXF whose lines and fills show the DXF output conditions, and what
python3-ezdxf reads of a DXF written under them (exit 77 when ezdxf is
missing).

    dxf_conditions.py make FILE   LINEs in colours 1, 2 and 3 (the last of a
                                  dashed line type DASHX, 6 long: 4 drawn, 2
                                  blank), one above the other; a LINE of
                                  colour 4 ending at x = 100/3; a solid HATCH
                                  in colour 2 above them
    dxf_conditions.py read FILE   one line "KIND COLOUR LINETYPE" per LINE and
                                  HATCH of the model space, from the lowest
                                  up; BYLAYER gives the layer's colour and
                                  line type
"""
import sys

try:
    import ezdxf
except ImportError:
    sys.exit(77)


def make(path):
    doc = ezdxf.new("R2000")
    doc.linetypes.add("DASHX", pattern=[6.0, 4.0, -2.0])
    msp = doc.modelspace()
    msp.add_line((0, 0), (100, 0), dxfattribs={"color": 1})
    msp.add_line((0, 10), (100, 10), dxfattribs={"color": 2})
    msp.add_line((0, 20), (100, 20), dxfattribs={"color": 3, "linetype": "DASHX"})
    msp.add_line((0, 30), (100 / 3, 30), dxfattribs={"color": 4})
    hatch = msp.add_hatch(color=2)
    hatch.paths.add_polyline_path([(0, 40), (20, 40), (20, 50), (0, 50)], is_closed=True)
    doc.saveas(path)


def read(path):
    doc = ezdxf.readfile(path)
    found = []
    for e in doc.modelspace().query("LINE HATCH"):
        layer = doc.layers.get(e.dxf.layer)
        colour = e.dxf.color
        if colour == 256:
            colour = layer.color
        linetype = e.dxf.get("linetype", "BYLAYER")
        if linetype.upper() == "BYLAYER":
            linetype = layer.dxf.linetype
        if e.dxftype() == "LINE":
            y = e.dxf.start[1]
        else:
            edge_path = e.paths.paths[0]
            if hasattr(edge_path, "vertices"):
                y = edge_path.vertices[0][1]
            else:  # a line edge's start
                y = edge_path.edges[0].start[1]
        found.append((y, e.dxftype(), colour, linetype.upper()))
    for _, kind, colour, linetype in sorted(found):
        print(kind, colour, linetype)


if __name__ == "__main__":
    {"make": make, "read": read}[sys.argv[1]](sys.argv[2])
