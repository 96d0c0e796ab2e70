# Writes with ezdxf, in the DXF version given (R2000 in code page 932, R2018
# in UTF-8), one entity for each line of the cases file: "KIND HEX", HEX the
# UTF-8 bytes of the text as the entity holds it, KIND one of MTEXT, TEXT,
# BLOCK (an MTEXT in a block of its own, inserted) and ATTRIB (an ATTRIB of
# an insert of an empty block). Case k stands at (0, -10 k). Prints the
# plain text ezdxf reads back for each case, in case order, one a line, as
# code page 932 hex (a line break of an MTEXT as a blank).
# Usage: ezdxf_mtext_paths.py R2000|R2018 file.dxf cases.txt
import sys
try:
    import ezdxf
except ImportError:
    sys.exit(77)
ver, path, cases = sys.argv[1], sys.argv[2], sys.argv[3]
doc = ezdxf.new(ver)
if ver == "R2000":
    doc.encoding = "cp932"
msp = doc.modelspace()
empty = doc.blocks.new("EMPTY")
pairs = open(cases, encoding="ascii").read().split()
for k in range(len(pairs) // 2):
    kind, text = pairs[2 * k], bytes.fromhex(pairs[2 * k + 1]).decode("utf-8")
    at = (0, -10 * k)
    if kind == "MTEXT":
        msp.add_mtext(text, dxfattribs={"char_height": 1.0, "insert": at})
    elif kind == "TEXT":
        msp.add_text(text, dxfattribs={"height": 1.0, "insert": at})
    elif kind == "BLOCK":
        block = doc.blocks.new("NOTE%d" % k)
        block.add_mtext(text, dxfattribs={"char_height": 1.0, "insert": (0, 0)})
        msp.add_blockref("NOTE%d" % k, at)
    elif kind == "ATTRIB":
        msp.add_blockref("EMPTY", at).add_attrib("PATH", text, at, dxfattribs={"height": 1.0})
doc.saveas(path)


def plain(e):
    if e.dxftype() == "MTEXT":
        return e.plain_text(split=False).replace("\n", " ")
    return e.plain_text()


found = {}
for e in ezdxf.readfile(path).modelspace():
    if e.dxftype() == "INSERT":
        y = e.dxf.insert[1]
        texts = [plain(v) for v in e.virtual_entities() if v.dxftype() in ("TEXT", "MTEXT")]
        texts += [plain(a) for a in e.attribs]
    else:
        y = e.dxf.insert[1]
        texts = [plain(e)]
    found[round(-y / 10)] = "".join(texts)
for k in range(len(pairs) // 2):
    print(found[k].encode("cp932").hex())
