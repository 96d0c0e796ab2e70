# Flattens a GeoJSON file (as GDAL's ogr2ogr writes one from a DXF) into one
# line a feature: "P x y" a point, "T x y" a point with a text, "Y x1 y1 ..."
# a line string (rings of a polygon each as one). Standard library only.
# Usage: geojson_rows.py in.geojson out.txt
import json
import sys

rows = []
with open(sys.argv[1], encoding="utf-8") as f:
    doc = json.load(f)
for feat in doc.get("features", []):
    g = feat.get("geometry") or {}
    t, c = g.get("type"), g.get("coordinates")
    if t == "Point":
        rows.append(("T" if feat.get("properties", {}).get("Text") else "P", c[:2]))
    elif t == "LineString":
        rows.append(("Y", [v for p in c for v in p[:2]]))
    elif t == "Polygon":
        for ring in c:
            rows.append(("Y", [v for p in ring for v in p[:2]]))
    elif t == "MultiLineString":
        for line in c:
            rows.append(("Y", [v for p in line for v in p[:2]]))
with open(sys.argv[2], "w") as f:
    for k, v in rows:
        f.write(k + " " + " ".join(repr(x) for x in v) + "\n")
