# The DXF reader benchmark's helper. "make N file.dxf": ezdxf writes an
# R2000 drawing of about N entities (lines, arcs, circles, polylines and
# inserts of a small block, in equal shares). "read file.dxf": prints the
# seconds ezdxf.readfile takes on it, timed inside Python.
import sys
import time
try:
    import ezdxf
except ImportError:
    sys.exit(77)
if sys.argv[1] == "make":
    n, path = int(sys.argv[2]), sys.argv[3]
    doc = ezdxf.new("R2000")
    msp = doc.modelspace()
    b = doc.blocks.new("SMALL")
    b.add_line((0, 0), (1, 1))
    b.add_circle((0, 0), 0.5)
    for i in range(n // 5):
        x, y = (i % 300) * 10.0, (i // 300) * 10.0
        msp.add_line((x, y), (x + 5, y + 3))
        msp.add_arc((x + 2, y + 2), 1.5, 10, 200)
        msp.add_circle((x + 5, y + 5), 2)
        msp.add_lwpolyline([(x, y), (x + 3, y), (x + 3, y + 3), (x, y + 4)])
        msp.add_blockref("SMALL", (x + 7, y + 7), dxfattribs={"rotation": i % 360})
    doc.saveas(path)
else:
    t0 = time.perf_counter()
    ezdxf.readfile(sys.argv[2])
    print("%.6f" % (time.perf_counter() - t0))
