#!/usr/bin/env python3
"""Writes the small per-drawing data files the document tests read.

Run from this folder; the files are committed, so this is only needed when
a fixture changes."""
import plistlib
import struct


def pts(*xy):
    return struct.pack("<%df" % len(xy), *xy)


def shape(sid, pos, elems, kind=1, start="{0, 0}", end="{0, 0}", **extra):
    data = [True] + [{"type": t, "points": pts(*p)} for t, p in elems]
    rec = {
        "ShapeId": sid, "Position": pos, "ShapeData": data,
        "Color": "1.000000,0.000000,0.000000,1.000000", "Scale": 1.0, "Angle": 0.0,
        "IsLocked": False, "ShapeType": kind, "RulerStartPoint": start,
        "RulerEndPoint": end, "LineWidthUserDefined": 3.0, "VersionInfo": "3.1",
    }
    rec.update(extra)
    return rec


def camera(cid, pos, number, photo="", locked=False):
    return {"CameraId": cid, "Position": pos, "Number": number, "PhotoFile": photo,
            "IsLocked": locked, "Angle": 0.0, "IsPhotoUpdated": False, "VersionInfo": "3.1"}


def text(tid, pos, value, color="0.000000,0.000000,1.000000,1.000000", size=14.0):
    return {"TextId": tid, "Position": pos, "TextValue": value, "Color": color,
            "FontSize": size, "Rotation": 0.0, "IsLocked": False, "VersionInfo": "3.1"}


def symbol(sid, pos, caption):
    return {"GeneralInfo": {"SymbolId": sid, "Position": pos, "SymbolText": caption,
                            "IsLocked": False, "Angle": 0.0},
            "SymbolInfo": {"SymbolID": "17", "SymbolName": "Brandslang",
                           "FormIcon": "http://example.invalid/icons/brand%20slang.png",
                           "FormURL": "http://example.invalid/form?id=17"}}


def general(s1=1.0, drawing=10.0):
    return {"PdfScale": 1.0 / s1, "PdfScaleToScale1": s1, "UserDrawingScale": drawing,
            "ApplicationTitle": "Pelko"}


free = shape("20240101120000001", "{100, 100}", [(0, (10, 20)), (1, (30, 40))])
ruler = shape("20240101120000002", "{200, 200}", [(0, (150, 200)), (1, (250, 200))],
              kind=3, start="{150, 200}", end="{250, 200}",
              UserDefinedRulerLength=0, IsUserDefinedRulerLength=False, ActualValue=100.0)
area = shape("20240101120000003", "{60, 60}",
             [(0, (0, 0)), (1, (100, 0)), (1, (100, 50)), (4, ())], kind=5,
             ActualValue=5000.0, TextPosition="{50, 25}", IsTextHidden=False, TextAngle=0.0)


def page(shapes=(), cameras=(), texts=(), symbols=(), info=None):
    return {"General Info": info or general(),
            "Shapes": list(shapes),
            "Cameras": {c["CameraId"] or "noid%d" % i: c for i, c in enumerate(cameras)},
            "Texts": {t["TextId"] or "noid%d" % i: t for i, t in enumerate(texts)},
            "Symbols": {s["GeneralInfo"]["SymbolId"] or "noid%d" % i: s
                        for i, s in enumerate(symbols)}}


def write(name, root):
    with open(name, "wb") as f:
        plistlib.dump(root, f, fmt=plistlib.FMT_XML, sort_keys=True)


# Layout 3.1 with pages "1" and "3" and keys this program does not know.
write("paged-1-3.plist", {
    "3.1": {"Pages": {
        "1": page([free, ruler], [camera("c1", "{300, 300}", "1")],
                  [text("t1", "{50, 400}", "Hello")], [symbol("s1", "{400, 100}", "1")]),
        "3": page([], [camera("c2", "{10, 10}", "2"), camera("c7", "{20, 20}", "7"),
                       camera("cx", "{30, 30}", "abc")]),
    }, "Unknown inside": "kept"},
    "Unknown": {"Keep": ["this", 1]},
})

# The older layout: one object set under the drawing's base name "Plan".
write("older-layout.plist", {
    "Plan": {"General Info": {"PdfScaleToScale1": 1.0, "UserDrawingScale": 5.0},
             "Shapes": [free],
             "Cameras": {"c1": camera("c1", "{300, 300}", "3")},
             "Texts": {"t1": text("t1", "{50, 400}", "Old")}},
})

# Saved on a device whose fit scale differs: paths double on a device with 1.0.
write("other-device.plist", {"3.1": {"Pages": {"1": page(
    [free, ruler, area], [], [text("t1", "{50, 400}", "Far", size=14.0)],
    info=general(s1=2.0, drawing=10.0))}}})

# A text whose colour has only three parts: the reading stops there.
write("faulty-text-colour.plist", {"3.1": {"Pages": {"1": page(
    [free], [camera("c1", "{300, 300}", "1")],
    [text("t1", "{50, 400}", "Bad", color="1.000000,0.000000,0.000000")],
    [symbol("s1", "{400, 100}", "4")])}}})

# Records without identifiers, and two of one kind sharing one.
write("missing-ids.plist", {"3.1": {"Pages": {"1": {
    "General Info": general(),
    "Shapes": [],
    "Cameras": {"a": camera("", "{1, 1}", "1"), "b": camera("", "{2, 2}", "2"),
                "c": camera("same", "{3, 3}", "3"), "d": camera("same", "{4, 4}", "4")},
    "Texts": {"a": text("", "{5, 5}", "one"), "b": text("dup", "{6, 6}", "two"),
              "c": text("dup", "{7, 7}", "three")},
    "Symbols": {"a": symbol("", "{8, 8}", "1"), "b": symbol("", "{9, 9}", "2")},
}}}})

# A drawing named "3.1.pdf": its base name is the version key.
write("named-3.1.plist", {"3.1": {"Pages": {
    "1": page([free]), "2": page([], [camera("c1", "{1, 1}", "5")])}}})

# A page whose "General Info" has no "PdfScaleToScale1".
write("no-scale.plist", {"3.1": {"Pages": {"1": page(
    [free], info={"UserDrawingScale": 0.0})}}})

# A local copy cut short in the middle of a record.
with open("paged-1-3.plist", "rb") as f:
    whole = f.read()
with open("corrupt-local.plist", "wb") as f:
    f.write(whole[: len(whole) // 2])

# Values a file can hold but no save could write again (non-finite reals)
# or that do not fit the single-precision fields they are read into, on the
# open page, on another page, in a record that cannot be read and under a
# key this program does not know.
nan, inf = float("nan"), float("inf")
write("unwritable-values.plist", {
    "3.1": {"Pages": {
        "1": page([shape("20240101120000001", "{100, 100}", [(0, (10, 20)), (1, (30, 40))],
                         Angle=nan, LineWidthUserDefined=1e300, Scale=inf),
                   shape("20240101120000002", "{200, 200}", [(0, (150, 200)), (1, (250, 200))],
                         kind=3, start="{1e300, 200}", end="{250, 200}",
                         UserDefinedRulerLength=0, IsUserDefinedRulerLength=False,
                         ActualValue=nan)],
                  [dict(camera("c1", "{300, 300}", "1"), Angle=-inf)],
                  [dict(text("t1", "{50, 400}", "Turned"), Rotation=1e300, FontSize=inf),
                   dict(text("t2", "{60, 400}", "Bad", color="1,0,0"), FontSize=nan)],
                  [symbol("s1", "{400, 100}", "1")],
                  info=dict(general(), UserDrawingScale=nan)),
        "3": page([], [dict(camera("c2", "{10, 10}", "2"), Angle=nan)]),
    }},
    "Unknown": {"n": nan, "list": [1.0, inf], "kept": "yes"},
})

# The older layout holding symbols, which it has no place for.
write("older-layout-symbols.plist", {
    "Plan": {"General Info": {"PdfScaleToScale1": 1.0, "UserDrawingScale": 5.0},
             "Shapes": [free],
             "Cameras": {"c1": camera("c1", "{300, 300}", "3")},
             "Texts": {"t1": text("t1", "{50, 400}", "Old")},
             "Symbols": {"s1": symbol("s1", "{400, 100}", "7")}},
})
