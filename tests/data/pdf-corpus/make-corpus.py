#!/usr/bin/python3
# Writes the PDFs of the differential rendering test, each by a writer that
# is not MuPDF and not ours. Run once by hand; the files are committed, so CI
# needs none of these writers. Debian packages: python3-cairo,
# python3-matplotlib, python3-reportlab, ghostscript, groff-base, graphviz.
# Usage: make-corpus.py [output folder]
import math
import os
import random
import subprocess
import sys

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
os.environ["SOURCE_DATE_EPOCH"] = "1700000000"


def out(name):
    return os.path.join(OUT, name)


def cairo_plan():
    # A floor plan: walls, hatching of one pen, dashed axes, a gradient, text.
    import cairo
    s = cairo.PDFSurface(out("cairo-plan.pdf"), 842, 595)
    c = cairo.Context(s)
    rng = random.Random(7)
    c.set_source_rgb(1, 1, 1)
    c.paint()
    for r in range(6):
        for k in range(8):
            x, y, w, h = 40 + k * 95, 40 + r * 85, 95, 85
            c.set_source_rgb(0, 0, 0)
            c.set_line_width(1.6)
            c.rectangle(x, y, w, h)
            c.stroke()
            c.set_source_rgb(0.3, 0.3, 0.7)
            c.set_line_width(0.3)
            for t in range(1, 24):
                f = t / 24
                c.move_to(x + f * w, y + 3)
                c.line_to(x + 3, y + f * h)
                c.stroke()
            c.set_line_width(0.5)
            c.set_source_rgb(0, 0, 0)
            c.arc(x + w - 15, y + h - 15, 12, math.pi, 1.5 * math.pi)
            c.stroke()
            c.select_font_face("DejaVu Sans")
            c.set_font_size(6)
            c.move_to(x + 6, y + 12)
            c.show_text("Room %d.%d  %d m2" % (r + 1, k + 1, rng.randint(8, 40)))
    c.set_dash([6, 3, 1, 3])
    c.set_source_rgb(0.8, 0, 0)
    c.set_line_width(0.7)
    for x in range(40, 820, 95):
        c.move_to(x, 20)
        c.line_to(x, 575)
        c.stroke()
    c.set_dash([])
    g = cairo.LinearGradient(600, 20, 820, 30)
    g.add_color_stop_rgba(0, 0, 0.6, 0, 0.6)
    g.add_color_stop_rgba(1, 0, 0, 0.6, 0.2)
    c.set_source(g)
    c.rectangle(600, 8, 220, 25)
    c.fill()
    s.finish()


def matplotlib_plots():
    import matplotlib
    matplotlib.use("pdf")
    import matplotlib.pyplot as plt
    import numpy as np
    meta = {"CreationDate": None, "Creator": None, "Producer": None}
    # Contours: many segments of one pen drawn over one another.
    x = np.linspace(-3, 3, 160)
    X, Y = np.meshgrid(x, x)
    Z = np.sin(X * 1.7) * np.cos(Y * 1.3) + 0.2 * X
    fig, ax = plt.subplots(figsize=(6, 4.5))
    ax.contour(X, Y, Z, levels=18, colors="k", linewidths=0.5)
    ax.contourf(X, Y, Z, levels=6, alpha=0.3, cmap="viridis")
    ax.set_title("Contours")
    fig.savefig(out("matplotlib-contour.pdf"), metadata=meta)
    plt.close(fig)
    # A 3-D wire frame: crossing strokes of one pen.
    fig = plt.figure(figsize=(6, 4.5))
    ax = fig.add_subplot(projection="3d")
    x = np.linspace(-2, 2, 30)
    X, Y = np.meshgrid(x, x)
    ax.plot_wireframe(X, Y, np.exp(-(X ** 2 + Y ** 2)), linewidth=0.4, color="navy")
    fig.savefig(out("matplotlib-wire3d.pdf"), metadata=meta)
    plt.close(fig)
    # Hatched bars: tiling patterns.
    fig, ax = plt.subplots(figsize=(6, 4.5))
    for i, hatch in enumerate(["//", "xx", "..", "\\\\", "++", "oo"]):
        ax.bar(i, 3 + i % 3, color="white", edgecolor="darkred", hatch=hatch)
    ax.set_title("Hatches")
    fig.savefig(out("matplotlib-hatch.pdf"), metadata=meta)
    plt.close(fig)


def reportlab_page():
    from reportlab.lib import colors
    from reportlab.lib.pagesizes import A4
    from reportlab.pdfgen import canvas
    c = canvas.Canvas(out("reportlab-form.pdf"), pagesize=A4, invariant=1, pageCompression=1)
    c.setFont("Helvetica-Bold", 16)
    c.drawString(60, 790, "Inspection form")
    c.setFont("Helvetica", 9)
    y = 760
    for row in range(28):
        c.setFillColor(colors.Color(0.92, 0.92, 0.96) if row % 2 else colors.white)
        c.rect(60, y - 4, 475, 18, stroke=0, fill=1)
        c.setFillColor(colors.black)
        c.drawString(66, y, "Item %02d" % (row + 1))
        c.drawString(200, y, "Checked by A. N. Other on site, level %d" % (row % 5))
        c.rect(500, y - 1, 10, 10, stroke=1, fill=row % 3 == 0)
        y -= 18
    c.setLineWidth(0.25)
    c.grid([60, 155, 250, 345, 440, 535], [250, 210, 170, 130, 90])
    c.setStrokeColor(colors.blue)
    c.setLineWidth(1.2)
    p = c.beginPath()
    p.moveTo(80, 120)
    for k in range(40):
        p.lineTo(80 + k * 11, 150 + 60 * math.sin(k / 4))
    c.drawPath(p)
    c.circle(450, 600, 40, stroke=1, fill=0)
    c.showPage()
    c.save()


PS_OPART = r"""%!PS
% Op-art: concentric filled rings and a clip with many bands inside.
<< /PageSize [595 842] >> setpagedevice
/ring { % r
  newpath 297 421 3 -1 roll 0 360 arc fill } def
280 -8 8 { dup 16 mod 0 eq { 0 setgray } { 1 setgray } ifelse ring } for
gsave
newpath 100 100 moveto 495 100 lineto 297 380 lineto closepath clip
0 6 842 { newpath 0 exch moveto 595 0 rlineto 0 3 rlineto -595 0 rlineto closepath
  0.8 0.1 0.1 setrgbcolor fill } for
grestore
% A pattern of crossing lines.
<< /PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 12 12] /XStep 12 /YStep 12
   /PaintProc { pop 0 0 0.6 setrgbcolor 0.6 setlinewidth
     0 0 moveto 12 12 lineto stroke 0 12 moveto 12 0 lineto stroke } >>
matrix makepattern /crosses exch def
/Pattern setcolorspace crosses setcolor
newpath 60 620 200 160 rectfill
newpath 420 700 100 0 360 arc fill
0 setgray /Helvetica findfont 14 scalefont setfont 60 810 moveto (Ghostscript op-art) show
showpage
"""

PS_TEXT = r""".TH SURVEY 1 "2024" "Field notes"
.SH NAME
survey \- notes taken on site
.SH DESCRIPTION
The rooms of the third floor were measured again after the walls moved.
Every door swing was checked against the plan; two doors open the wrong way.
.PP
.B Room 3.14
is smaller than drawn by about
.I 40 mm
along its north wall.
.SH TABLE
.TS
box;
l l n.
Room	Use	Area
3.11	Office	14.2
3.12	Store	6.8
3.14	Meeting	22.5
.TE
"""


def ghostscript_and_groff():
    ps = out("opart.ps")
    with open(ps, "w") as f:
        f.write(PS_OPART)
    subprocess.run(["ps2pdf", "-dCompressFonts=true", ps, out("ghostscript-opart.pdf")], check=True)
    os.remove(ps)
    groff = subprocess.run(["groff", "-t", "-man", "-Tps"], input=PS_TEXT.encode(), check=True,
                           capture_output=True).stdout
    ps = out("groff.ps")
    with open(ps, "wb") as f:
        f.write(groff)
    subprocess.run(["ps2pdf", ps, out("groff-man.pdf")], check=True)
    os.remove(ps)


DOT = """digraph plan {
  rankdir=LR; node [shape=box, style=rounded];
  entrance -> hall -> {office1 office2 store} ;
  hall -> stairs -> level2 -> {meeting kitchen};
  kitchen -> store [style=dashed, color=red];
  meeting [shape=ellipse, style=filled, fillcolor=lightblue];
}
"""


def graphviz_graph():
    subprocess.run(["dot", "-Tpdf", "-o", out("graphviz-graph.pdf")], input=DOT.encode(), check=True)


if __name__ == "__main__":
    cairo_plan()
    matplotlib_plots()
    reportlab_page()
    ghostscript_and_groff()
    graphviz_graph()
