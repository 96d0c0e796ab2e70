#!/usr/bin/python3
"""Tests of the SFC checker: the constructed example of the format is
accepted, and each one-fault variant of it is rejected with its fault. Also
checks the SFC golden files given on the command line (their first line, which
says how they were made, is skipped)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sxf_check  # noqa: E402

HEAD = ("ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 feature_mode'),\r\n        '2;1');\r\n"
        "FILE_NAME('EXAMPLE.SFC',\r\n        '2024-4-1T9:0:0',\r\n        (''),\r\n        (''),\r\n"
        "        'EXAMPLE_1.0$$3.0',\r\n        'EXAMPLE',\r\n        '');\r\n"
        "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n")
BODIES = [
    r"pre_defined_colour_feature(\'black\')",
    r"pre_defined_colour_feature(\'red\')",
    r"pre_defined_font_feature(\'continuous\')",
    r"width_feature('0.130000')",
    r"width_feature('0.350000')",
    r"text_font_feature(\'ＭＳ ゴシック\')",
    r"layer_feature(\'境界\','1')",
    r"layer_feature(\'注記\','1')",
    r"polyline_feature('0','0','0','0','5','(0.000000,20000.000000,20000.000000,0.000000,0.000000)',"
    r"'(0.000000,0.000000,15000.000000,15000.000000,0.000000)')",
    r"composite_curve_org_feature('2','1','4','1')",
    r"line_feature('1','1','1','4','0.000000','0.000000','20000.000000','15000.000000')",
    r"circle_feature('1','2','1','1','10000.000000','7500.000000','500.000000')",
    r"text_string_feature('2','1','1',\'基準点ソA\','10000.000000','8200.000000','1750.000000','5250.000000',"
    r"'0.000000','0.00000000000000','0.00000000000000','2','1')",
    r"fill_area_style_colour_feature('1','2','1','0','()')",
    r"sfig_org_feature(\'部分図-1\','1')",
    r"sfig_locate_feature('0',\'部分図-1\','50.000000','50.000000','0.00000000000000','0.00200000000000',"
    r"'0.00200000000000')",
    r"drawing_sheet_feature(\'図面1\','3','1','420','297')",
]


def sfc(bodies):
    text = HEAD
    for n, body in enumerate(bodies):
        text += "\r\n/*SXF\r\n#%d = %s\r\nSXF*/\r\n" % (10 * (n + 1), body)
    return (text + "ENDSEC;\r\nEND-ISO-10303-21;\r\n").encode("cp932")


def replaced(index, body):
    b = list(BODIES)
    b[index] = body
    return b


class CheckerTest(unittest.TestCase):
    def test_the_example_is_accepted(self):
        self.assertEqual(sxf_check.check_sfc(sfc(BODIES)), [])

    def test_one_fault_files_are_rejected(self):
        sheet = BODIES[-1]
        cases = [
            ("undefined colour code", replaced(11, BODIES[11].replace("'1','2','1','1'", "'1','3','1','1'")),
             "colour 3 undefined"),
            ("sheet not last", BODIES[:-3] + [sheet] + BODIES[-3:-1], "after the sheet"),
            ("placement before definition", BODIES[:10] + [BODIES[15]] + BODIES[10:15] + [sheet],
             "placed before it is defined"),
            ("dangling fill reference", replaced(13, BODIES[13].replace("'2','1','0'", "'2','7','0'")),
             "curve reference"),
            ("line inside a composite curve", BODIES[:8] + [BODIES[10]] + BODIES[9:10] + BODIES[11:],
             "inside a composite curve"),
            ("unquoted argument", replaced(3, "width_feature(0.130000)"), "bare token"),
            ("angle with too few digits", replaced(15, BODIES[15].replace("'0.00000000000000','0.002", "'0.0','0.002")),
             "15-digit angle"),
            ("wrong argument count", replaced(11, BODIES[11].replace(",'500.000000'", "")), "arguments"),
            ("partial drawing placed twice", BODIES[:16] + [BODIES[15], sheet], "placed twice"),
            ("unknown keyword", replaced(11, BODIES[11].replace("circle_feature", "circle2_feature")),
             "unknown keyword"),
        ]
        for what, bodies, fault in cases:
            with self.subTest(what):
                faults = sxf_check.check_sfc(sfc(bodies))
                self.assertTrue(any(fault in f for f in faults), faults)

    def test_header_and_line_ends(self):
        data = sfc(BODIES)
        self.assertTrue(any("header" in f for f in sxf_check.check_sfc(data.replace(b"level2", b"levelX"))))
        self.assertTrue(any("CR LF" in f for f in sxf_check.check_sfc(data.replace(b"\r\n", b"\n"))))

    def test_golden_files(self):
        for path in GOLDEN:
            with open(path, "rb") as f:
                data = f.read()
            with self.subTest(path):
                self.assertEqual(sxf_check.check_sfc(data[data.index(b"\n") + 1:]), [])


GOLDEN = []

if __name__ == "__main__":
    GOLDEN = sys.argv[1:]
    unittest.main(argv=sys.argv[:1])
