#!/usr/bin/python3
"""Tests of the SXF checker: the constructed SFC and P21 examples of the
format are accepted, and each one-fault variant of them is rejected with its
fault; the pair mode sees when an SFC and a P21 file differ. Also checks the
golden files given on the command line (their first line, which says how they
were made, is skipped)."""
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
            ("empty drawing part", BODIES[:15] + [r"sfig_org_feature(\'部品\','4')",
                                                  r"sfig_locate_feature('0',\'部品\','1.000000','1.000000',"
                                                  r"'0.00000000000000','1.00000000000000','1.00000000000000')"]
             + BODIES[15:], "empty assembly"),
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
                self.assertEqual(sxf_check.check_file(data[data.index(b"\n") + 1:]), [])


# The constructed P21 example: a red line on layer L1 on an A3 landscape sheet.
P21_HEAD = ("ISO-10303-21;\r\nHEADER;\r\nFILE_DESCRIPTION(('SCADEC level2 AP202_mode'),'2;1');\r\n"
            "FILE_NAME('EXAMPLE.P21','2024-4-1T9:0:0',(''),(''),'EXAMPLE_1.0$$3.1','EXAMPLE','');\r\n"
            "FILE_SCHEMA(('ASSOCIATIVE_DRAUGHTING'));\r\nENDSEC;\r\nDATA;\r\n")
P21_DATA = [
    "#10=(\r\nLENGTH_UNIT()\r\nNAMED_UNIT(*)\r\nSI_UNIT(.MILLI.,.METRE.)\r\n);",
    "#20=DRAUGHTING_PRE_DEFINED_COLOUR('red');",
    "#30=DRAUGHTING_PRE_DEFINED_CURVE_FONT('continuous');",
    "#40=LENGTH_MEASURE_WITH_UNIT(POSITIVE_LENGTH_MEASURE(0.250000),#10);",
    "#50=CARTESIAN_POINT(' ',(10.000000,10.000000));",
    "#60=CARTESIAN_POINT(' ',(110.000000,10.000000));",
    "#70=DIRECTION(' ',(100.000000,0.000000));",
    "#80=VECTOR(' ',#70,1.000000);",
    "#90=LINE(' ',#50,#80);",
    "#100=TRIMMED_CURVE(' ',#90,(#50),(#60),.T.,.CARTESIAN.);",
    "#110=CURVE_STYLE(' ',#30,#40,#20);",
    "#120=PRESENTATION_STYLE_ASSIGNMENT((#110));",
    "#130=(\r\nANNOTATION_CURVE_OCCURRENCE()\r\nANNOTATION_OCCURRENCE()\r\nDRAUGHTING_ANNOTATION_OCCURRENCE()\r\n"
    "GEOMETRIC_REPRESENTATION_ITEM()\r\nREPRESENTATION_ITEM(' ')\r\nSTYLED_ITEM((#120),#100)\r\n);",
    "#140=DRAWING_DEFINITION(' ',' ');",
    "#150=DRAUGHTING_DRAWING_REVISION('01',#140,' ');",
    "#160=DRAUGHTING_TITLE((#150),'JAPANESE','\\X2\\56F39762\\X0\\1');",
    "#170=DIRECTION(' ',(1.000000,0.000000));",
    "#180=CARTESIAN_POINT(' ',(0.000000,0.000000));",
    "#190=AXIS2_PLACEMENT_2D(' ',#180,#170);",
    "#200=PLANAR_BOX(' ',420.000000,297.000000,#190);",
    "#210=(\r\nNAMED_UNIT(*)\r\nPLANE_ANGLE_UNIT()\r\nSI_UNIT($,.RADIAN.)\r\n);",
    "#220=(\r\nGEOMETRIC_REPRESENTATION_CONTEXT(2)\r\nGLOBAL_UNIT_ASSIGNED_CONTEXT((#210,#10))\r\n"
    "REPRESENTATION_CONTEXT('ID1','2D')\r\n);",
    "#230=DRAWING_SHEET_REVISION('A3_horizontal',(#130,#200),#220,'01');",
    "#240=DRAWING_SHEET_REVISION_USAGE(#230,#150,'01');",
    "#250=PRESENTATION_SIZE(#230,#200);",
    "#260=PRESENTATION_LAYER_ASSIGNMENT('L1',' ',(#130));",
    "#270=PRESENTATION_LAYER_USAGE(#260,#230);",
]


def p21(data):
    return (P21_HEAD + "\r\n".join(data) + "\r\nENDSEC;\r\nEND-ISO-10303-21;\r\n").encode("ascii")


def p21_replaced(old, new):
    return p21([d.replace(old, new) for d in P21_DATA])


# The same drawing as SFC.
PAIR_SFC = [
    r"pre_defined_colour_feature(\'red\')",
    r"pre_defined_font_feature(\'continuous\')",
    r"width_feature('0.250000')",
    r"layer_feature(\'L1\','1')",
    r"line_feature('1','2','1','3','10.000000','10.000000','110.000000','10.000000')",
    r"drawing_sheet_feature(\'図面1\','3','1','420','297')",
]

# Dimensions, a label, a balloon, hatching and tiles inside a partial drawing.
MORE_SFC = BODIES[:10] + [
    r"linear_dim_feature('1','1','1','4','0.000000','5.000000','10.000000','5.000000','1','0.000000','0.000000',"
    r"'0.000000','1.000000','0.000000','6.000000','0','1.000000','1.000000','1.000000','1.000000','1.000000',"
    r"'1.000000','6','1','0.000000','5.000000','1.00000000000000','6','1','10.000000','5.000000',"
    r"'1.00000000000000','1','1',\'10表\','5.000000','6.000000','3.500000','10.500000','0.000000',"
    r"'0.00000000000000','0.00000000000000','1','1')",
    r"label_feature('1','1','1','4','2','(0.000000,20.000000)','(0.000000,10.000000)','9','1.00000000000000',"
    r"'0','0',\'\','0.000000','0.000000','0.000000','0.000000','0.000000','0.00000000000000',"
    r"'0.00000000000000','0','0')",
    r"balloon_feature('1','1','1','4','2','(0.000000,20.000000)','(0.000000,10.000000)','24.000000',"
    r"'10.000000','4.000000','6','1.00000000000000','1','1',\'A\','24.000000','10.000000','3.500000',"
    r"'3.500000','0.000000','0.00000000000000','0.00000000000000','5','1')",
    r"fill_area_style_hatching_feature('1','2','(2,1,4,0.000000,0.000000,2.000000,45.0000000000000)',"
    r"'(1,1,1,0.000000,0.000000,2.000000,135.000000000000)','1','0','()')",
    r"fill_area_style_tiles_feature('1',\'sxf_hatch_style_7_symbol\','2','1.000000','1.000000','5.000000',"
    r"'0.00000000000000','5.000000','90.0000000000000','1.00000000000000','1.00000000000000',"
    r"'0.00000000000000','1','0','()')",
] + BODIES[14:]


class P21Test(unittest.TestCase):
    def test_the_example_is_accepted(self):
        self.assertEqual(sxf_check.check_p21(p21(P21_DATA)), [])
        self.assertEqual(sxf_check.check_file(p21(P21_DATA)), [])

    def test_one_fault_files_are_rejected(self):
        cases = [
            ("dangling reference", p21_replaced("STYLED_ITEM((#120),#100)", "STYLED_ITEM((#120),#105)"),
             "#105 does not resolve"),
            ("id used twice", p21(P21_DATA + ["#270=PRESENTATION_LAYER_USAGE(#260,#230);"]), "id used twice"),
            ("unknown entity", p21_replaced("LINE(' ',#50,#80)", "LYNE(' ',#50,#80)"), "unknown entity LYNE"),
            ("orphan instance", p21(P21_DATA + ["#280=CARTESIAN_POINT(' ',(1.000000,1.000000));"]),
             "referenced by nothing"),
            ("bad X2 run", p21_replaced("56F39762", "56F3976"), "invalid \\X2\\ run"),
            ("unknown escape", p21_replaced("'JAPANESE'", "'JA\\PANESE'"), "invalid escape"),
            ("non-ASCII byte", p21(P21_DATA).replace(b"'L1'", "'Ｌ1'".encode("cp932")), "not ASCII"),
            ("missing comma", p21_replaced("(#50),(#60)", "(#50)(#60)"), "',' expected"),
            ("wrong attribute count", p21_replaced("VECTOR(' ',#70,1.000000)", "VECTOR(' ',#70)"),
             "VECTOR has 2 attributes"),
            ("partials out of order", p21_replaced("ANNOTATION_CURVE_OCCURRENCE()\r\nANNOTATION_OCCURRENCE()",
                                                   "ANNOTATION_OCCURRENCE()\r\nANNOTATION_CURVE_OCCURRENCE()"),
             "alphabetical"),
            ("no sheet", p21([d for d in P21_DATA if "DRAWING_SHEET_REVISION(" not in d]), "drawing sheets"),
            ("SFC mode word", p21(P21_DATA).replace(b"AP202_mode", b"feature_mode"), "AP202_mode"),
            ("empty drawing part", p21(P21_DATA + ["#280=DRAUGHTING_SUBFIGURE_REPRESENTATION('$$SXF_P_E',(#190),#220);",
                                                   "#290=SYMBOL_REPRESENTATION_MAP(#190,#280);"]),
             "#280: empty composite figure"),
        ]
        for what, data, fault in cases:
            with self.subTest(what):
                faults = sxf_check.check_p21(data)
                self.assertTrue(any(fault in f for f in faults), faults)

    def test_pair_mode(self):
        self.assertEqual(sxf_check.check_pair(sfc(PAIR_SFC), p21(P21_DATA)), [])
        cases = [
            ("other layer", replaced_in(PAIR_SFC, "L1", "L2"), "layers differ"),
            ("a circle for the line",
             sfc(PAIR_SFC[:4] + [r"circle_feature('1','2','1','3','10.000000','10.000000','1.000000')"] +
                 PAIR_SFC[5:]), "feature counts differ"),
            ("other text", sfc(PAIR_SFC[:5] + [r"text_font_feature(\'F\')",
                                               r"text_string_feature('1','2','1',\'A\','1.000000','1.000000',"
                                               r"'3.500000','3.500000','0.000000','0.00000000000000',"
                                               r"'0.00000000000000','1','1')"] + PAIR_SFC[5:]), "texts differ"),
        ]
        for what, data, fault in cases:
            with self.subTest(what):
                faults = sxf_check.check_pair(data, p21(P21_DATA))
                self.assertTrue(any(fault in f for f in faults), faults)

    def test_content_mode(self):
        # What the pair mode compares, read alike from both forms.
        self.assertEqual(sxf_check.content_lines(sfc(PAIR_SFC)),
                         ["count drawing_sheet_feature 1", "count line_feature 1"])
        self.assertEqual(sxf_check.content_lines(p21(P21_DATA)), sxf_check.content_lines(sfc(PAIR_SFC)))
        lines = sxf_check.content_lines(sfc(BODIES))
        self.assertIn("count text_string_feature 1", lines)
        self.assertIn("count composite_curve_org_feature 1", lines)
        self.assertEqual(lines[-1], "text 基準点ソA")

    def test_more_sfc_features(self):
        self.assertEqual(sxf_check.check_sfc(sfc(MORE_SFC)), [])
        cases = [
            ("arrow code 12", MORE_SFC[10].replace("'6','1','0.000000','5.000000'", "'12','1','0.000000','5.000000'"),
             10, "arrow code"),
            ("undefined font", MORE_SFC[10].replace(r"'1','1',\'10表\'", r"'1','2',\'10表\'"), 10,
             "font 2 undefined"),
            ("label with one vertex", MORE_SFC[11].replace("'2','(0.000000,20.000000)','(0.000000,10.000000)'",
                                                           "'1','(0.000000)','(0.000000)'"), 11, "vertex count"),
            ("hatch colour undefined", MORE_SFC[13].replace("'(2,1,4,", "'(3,1,4,"), 13, "hatch colour 3 undefined"),
            ("hatch pattern count", MORE_SFC[13].replace("('1','2','(2", "('1','5','(2"), 13, "hatch pattern count"),
            ("tiles on curve 2", MORE_SFC[14].replace("'1','0','()'", "'2','0','()'"), 14, "curve reference"),
        ]
        for what, body, index, fault in cases:
            with self.subTest(what):
                bodies = list(MORE_SFC)
                bodies[index] = body
                faults = sxf_check.check_sfc(sfc(bodies))
                self.assertTrue(any(fault in f for f in faults), faults)


def replaced_in(bodies, old, new):
    return sfc([b.replace(old, new) for b in bodies])


GOLDEN = []

if __name__ == "__main__":
    GOLDEN = sys.argv[1:]
    unittest.main(argv=sys.argv[:1])
