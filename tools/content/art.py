"""The generated part of the game's art: the later foods, bosses and weapons.

Each picture is a few chunky shapes in the palette of ART.md: a dark 6 px
outline, 3 px inner lines, a light shape on the upper left and a shade on the
lower right. make_content.py calls write_all(); the first six foods, the teapot,
the pan, the knife, the fork and the cleaver are drawn by hand and left alone.
"""
import math
import os
import re

OUT = "#2B2118"
GREY = "#B7B0A8"


def _svg(w, h, comment, body):
    return ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
            'width="%d" height="%d" viewBox="0 0 %d %d">\n  <!-- %s -->\n%s</svg>\n' % (w, h, w, h, comment, body))


def _outlined(d, fill, width=6):
    return '  <path d="%s" fill="%s" stroke="%s" stroke-width="%d" stroke-linejoin="round" stroke-linecap="round"/>\n' % (
        d, fill, OUT, width)


def _line(d, colour, width):
    return '  <path d="%s" fill="none" stroke="%s" stroke-width="%g" stroke-linecap="round" stroke-linejoin="round"/>\n' % (
        d, colour, width)


def _clipped(name, d, fill, inner, outline=6):
    """A body shape with highlight and shade strokes clipped to it, then its outline on top."""
    return ('  <defs><path id="%s" d="%s"/><clipPath id="%sClip"><use xlink:href="#%s"/></clipPath></defs>\n'
            '  <use xlink:href="#%s" fill="%s"/>\n  <g clip-path="url(#%sClip)">\n%s  </g>\n'
            '  <use xlink:href="#%s" fill="none" stroke="%s" stroke-width="%d" stroke-linejoin="round"/>\n') % (
        name, d, name, name, name, fill, name, inner, name, OUT, outline)


def _sector(cx, cy, r_out, r_in, half_deg):
    a = math.radians(half_deg)
    ox, oy = r_out * math.sin(a), r_out * math.cos(a)
    ix, iy = r_in * math.sin(a), r_in * math.cos(a)
    return ("M%.1f,%.1f A%g,%g 0 0 1 %.1f,%.1f L%.1f,%.1f A%g,%g 0 0 0 %.1f,%.1f Z" %
            (cx - ox, cy - oy, r_out, r_out, cx + ox, cy - oy, cx + ix, cy - iy, r_in, r_in, cx - ix, cy - iy))


# ---------------------------------------------------------------- foods
# Each piece: outer end up, 130 px wide, centred (pivot 0.5, 0.5); `body` is the
# silhouette its shadow repeats.

def _donut():
    body = _sector(65, 262, 246, 118, 14.5)
    icing = _sector(65, 262, 240, 150, 13.8)
    inner = (_line("M14,40 Q60,20 100,26", "#F0B878", 12) + _line("M40,140 L100,140", "#B06E30", 14) +
             '  <path d="%s" fill="#F46FA0" stroke="%s" stroke-width="3"/>\n' % (icing, OUT) +
             _line("M22,36 Q60,22 96,26", "#F9A8C6", 8))
    sprinkles = "".join(_line("M%d,%d l%d,%d" % (x, y, dx, dy), c, 7) for x, y, dx, dy, c in [
        (30, 50, 10, -4, "#F6C445"), (62, 42, 8, 6, "#6CC24A"), (90, 52, -9, 5, "#FFFFFF"),
        (46, 78, 9, 4, "#3A7BD5"), (78, 84, -6, -7, "#F6C445"), (60, 102, 8, -3, "#FFFFFF")])
    art = _clipped("body", body, "#E0A060", inner) + sprinkles
    return body, 130, 150, art, "donut piece: a quarter of a ring donut with pink icing and sprinkles"


def _onigiri():
    body = "M65,10 Q78,10 90,30 L120,92 Q130,118 104,126 L26,126 Q0,118 10,92 L40,30 Q52,10 65,10 Z"
    inner = (_line("M44,40 Q56,20 70,18", "#FFFFFF", 10) +
             '  <path d="M112,70 L124,98 Q126,124 100,128 L96,128 Q116,112 112,70 Z" fill="#E6DFD3"/>\n')
    art = _clipped("body", body, "#F4F1EA", inner)
    art += _outlined("M38,90 L92,90 L94,126 L36,126 Z", "#1C552A", 6)
    art += _line("M46,100 L46,118", "#2F8F46", 5)
    art += "".join('  <ellipse cx="%d" cy="%d" rx="4" ry="6" fill="#FFFFFF" stroke="%s" stroke-width="3"/>\n' % (x, y, OUT)
                   for x, y in [(50, 48), (78, 56), (64, 72), (88, 80), (36, 76)])
    return body, 130, 140, art, "onigiri: a rice triangle with its nori band"


def _cheese():
    body = "M10,22 L120,22 Q124,22 122,30 L68,142 Q65,148 62,142 L8,30 Q6,22 10,22 Z"
    inner = (_line("M4,20 L126,20", "#E09A00", 26) + _line("M26,44 L58,120", "#FADB8E", 12) +
             _line("M110,46 L72,124", "#E0A90B", 10))
    art = _clipped("body", body, "#F6C445", inner)
    art += _line("M12,33 L118,33", OUT, 3)
    art += "".join('  <ellipse cx="%d" cy="%d" rx="%d" ry="%d" fill="#E0A90B" stroke="%s" stroke-width="3"/>\n' % (x, y, rx, ry, OUT)
                   for x, y, rx, ry in [(44, 56, 12, 10), (84, 66, 9, 8), (62, 96, 8, 9), (100, 46, 6, 5)])
    return body, 130, 150, art, "cheese wedge: rind at the outer end, holes"


def _croissant():
    body = ("M8,70 Q6,40 30,30 Q50,10 65,10 Q80,10 100,30 Q124,40 122,70 Q120,84 106,78 "
            "Q96,64 65,64 Q34,64 24,78 Q10,84 8,70 Z")
    inner = (_line("M20,44 Q40,20 64,18", "#F3C98A", 12) + _line("M70,58 Q100,60 112,80", "#A8602A", 12))
    art = _clipped("body", body, "#E0A050", inner)
    art += "".join(_line(d, OUT, 3) for d in ["M34,34 Q40,48 36,62", "M52,16 Q58,34 54,54", "M78,16 Q72,34 76,54",
                                              "M96,34 Q90,48 94,62"])
    return body, 130, 96, art, "croissant: a golden crescent, its rolls marked"


def _lemon():
    body = "M65,146 L10,44 Q4,30 18,24 Q65,2 112,24 Q126,30 120,44 Z"
    pith = "M65,132 L22,46 Q65,26 108,46 Z"
    inner = (_line("M4,30 Q65,0 126,30", "#F6C445", 22) + _line("M16,34 Q40,18 66,14", "#FBE38A", 8) +
             '  <path d="%s" fill="#FFF6D0" stroke="%s" stroke-width="3"/>\n' % (pith, OUT) +
             '  <path d="M65,120 L32,56 Q65,42 98,56 Z" fill="#F9E27A"/>\n' +
             _line("M65,120 L48,52 M65,120 L65,46 M65,120 L82,52", "#FFF6D0", 6))
    art = _clipped("body", body, "#F6D445", inner)
    art += "".join('  <ellipse cx="%d" cy="%d" rx="4" ry="7" fill="#FFFFFF" stroke="%s" stroke-width="3"/>\n' % (x, y, OUT)
                   for x, y in [(54, 74), (76, 78)])
    return body, 130, 150, art, "lemon wedge: rind, pith and juicy segments"


def _macaron():
    top = "M12,54 Q12,14 65,12 Q118,14 118,54 Q118,62 110,62 L20,62 Q12,62 12,54 Z"
    bottom = "M14,84 Q14,76 22,76 L108,76 Q116,76 116,84 Q114,118 65,120 Q16,118 14,84 Z"
    body = "M12,54 Q12,14 65,12 Q118,14 118,54 L118,84 Q114,118 65,120 Q16,118 12,84 Z"
    art = _outlined("M16,58 Q40,76 65,64 Q90,78 114,58 L114,80 L16,80 Z", "#FFF3DD", 6)
    art += _clipped("top", top, "#F46FA0", _line("M26,40 Q36,22 60,20", "#F9A8C6", 10) + _line("M20,58 L110,58", "#D24E80", 8))
    art += _clipped("bottom", bottom, "#F46FA0", _line("M24,100 Q60,120 100,104", "#D24E80", 10))
    art += _line("M22,66 Q32,72 38,66 M52,68 Q60,74 68,68 M82,68 Q90,74 100,66", OUT, 3)
    return body, 130, 132, art, "macaron: two pink shells and their cream"


NEW_FOODS = {"donut": _donut, "onigiri": _onigiri, "cheese": _cheese, "croissant": _croissant,
             "lemon": _lemon, "macaron": _macaron}

# Three broken bits per food: (fill, light, shade, detail colour, what it is).
BITS = {
    "donut": [("#E0A060", "#F0B878", "#B06E30", "#F46FA0", "dough with icing"),
              ("#F46FA0", "#F9A8C6", "#D24E80", "#F6C445", "icing chip"),
              ("#E0A060", "#F0B878", "#B06E30", "#6CC24A", "crumb")],
    "onigiri": [("#F4F1EA", "#FFFFFF", "#E6DFD3", "#F4F1EA", "rice lump"),
                ("#1C552A", "#2F8F46", "#123A1C", "#2F8F46", "nori scrap"),
                ("#F4F1EA", "#FFFFFF", "#E6DFD3", "#F58A5C", "rice with salmon")],
    "cheese": [("#F6C445", "#FADB8E", "#E0A90B", "#E0A90B", "cheese crumb"),
               ("#E09A00", "#F6C445", "#B87A00", "#E09A00", "rind chip"),
               ("#F6C445", "#FADB8E", "#E0A90B", "#E0A90B", "holey chunk")],
    "croissant": [("#E0A050", "#F3C98A", "#A8602A", "#A8602A", "flaky tip"),
                  ("#F3C98A", "#FBE3B8", "#E0A050", "#E0A050", "soft crumb"),
                  ("#C0783A", "#E0A050", "#8E4B2A", "#F3C98A", "crust flake")],
    "lemon": [("#F6D445", "#FBE38A", "#E0B020", "#FFF6D0", "rind curl"),
              ("#F9E27A", "#FFF6D0", "#E8C84A", "#FFF6D0", "juicy segment"),
              ("#FFF6D0", "#FFFFFF", "#E8DDB0", "#FFFFFF", "pip and pith")],
    "macaron": [("#F46FA0", "#F9A8C6", "#D24E80", "#F9A8C6", "shell chip"),
                ("#FFF3DD", "#FFFFFF", "#E6D6B8", "#F46FA0", "cream dab"),
                ("#F46FA0", "#F9A8C6", "#D24E80", "#FFF3DD", "shell with cream")],
}

_BIT_SHAPES = [
    "M10,32 Q11,14 30,11 Q50,7 68,13 Q77,22 70,38 Q45,32 16,44 Z",
    "M14,24 Q24,8 44,10 Q66,12 70,28 Q72,44 50,44 Q26,46 14,38 Q8,32 14,24 Z",
    "M12,36 L22,12 Q40,4 56,14 L70,30 Q60,46 40,44 Q20,46 12,36 Z",
]


def _bit(spec, i):
    fill, light, shade, detail, what = spec
    d = _BIT_SHAPES[(i - 1) % 3]
    inner = _line("M16,26 Q22,15 40,14", light, 8) + _line("M30,42 Q52,34 74,34", shade, 9)
    art = _clipped("bit", d, fill, inner)
    art += '  <circle cx="%d" cy="%d" r="6" fill="%s" stroke="%s" stroke-width="3"/>\n' % (36 + 6 * i, 26, detail, OUT)
    return _svg(80, 52, "broken bit: " + what, art)


# ---------------------------------------------------------------- bosses
# 560 x 560, the body's middle near (280, 318) (pivot 0.5, 0.432), a cross face.

def _face(cx=280, cy=318, scale=1.0):
    def e(v):
        return v * scale
    out = ""
    for side in (-1, 1):
        out += '  <ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#F68A99"/>\n' % (cx + side * e(104), cy + e(44), e(20), e(12))
    for side in (-1, 1):
        x = cx + side * e(60)
        out += '  <ellipse cx="%g" cy="%g" rx="%g" ry="%g" fill="#FFFFFF" stroke="%s" stroke-width="6"/>\n' % (
            x, cy - e(22), e(34), e(38), OUT)
        out += '  <circle cx="%g" cy="%g" r="%g" fill="%s"/>\n' % (x - side * e(10), cy - e(12), e(17), OUT)
        out += '  <circle cx="%g" cy="%g" r="%g" fill="#FFFFFF"/>\n' % (x - side * e(16), cy - e(20), e(6))
        out += _line("M%g,%g L%g,%g" % (cx + side * e(106), cy - e(84), cx + side * e(22), cy - e(58)), OUT, e(18))
    out += _outlined("M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z" % (
        cx - e(62), cy + e(54), cx, cy + e(34), cx + e(62), cy + e(54), cx + e(58), cy + e(104), cx, cy + e(106),
        cx - e(58), cy + e(104), cx - e(62), cy + e(54)), "#7A2E2E")
    out += '  <path d="M%g,%g Q%g,%g %g,%g L%g,%g Q%g,%g %g,%g Z" fill="#FFFFFF" stroke="%s" stroke-width="3"/>\n' % (
        cx - e(52), cy + e(56), cx, cy + e(40), cx + e(52), cy + e(56), cx + e(48), cy + e(70), cx, cy + e(58),
        cx - e(48), cy + e(70), OUT)
    out += '  <path d="M%g,%g Q%g,%g %g,%g Q%g,%g %g,%g Z" fill="#F46FA0"/>\n' % (
        cx - e(30), cy + e(94), cx, cy + e(78), cx + e(30), cy + e(94), cx, cy + e(104), cx - e(30), cy + e(94))
    return out


def _toaster():
    body = "M110,200 Q110,160 150,160 L410,160 Q450,160 450,200 L450,440 Q450,470 420,470 L140,470 Q110,470 110,440 Z"
    art = _outlined("M200,170 L200,120 Q200,100 220,100 L260,100 Q280,100 280,120 L280,170 Z", "#C97B3C")
    art += _outlined("M300,170 L300,110 Q300,90 320,90 L360,90 Q380,90 380,110 L380,170 Z", "#C97B3C")
    art += _line("M214,116 L266,116 M314,106 L366,106", "#DAA478", 8)
    art += _clipped("body", body, "#E04A4A", _line("M130,220 Q130,180 180,178", "#F08A7A", 24) +
                    _line("M440,300 L440,450 L300,456", "#B23434", 30))
    art += _outlined("M150,160 L410,160 L410,182 L150,182 Z", "#C9D3DC", 6)
    art += _outlined("M452,250 L490,250 Q500,250 500,260 L500,276 Q500,286 490,286 L452,286 Z", "#C9D3DC")
    art += _outlined("M140,470 L170,470 L170,494 L140,494 Z M390,470 L420,470 L420,494 L390,494 Z", "#8E9BA8")
    return art + _face(), "boss: an angry toaster with two slices of toast"


def _pot():
    body = "M96,220 L464,220 L448,440 Q444,474 408,474 L152,474 Q116,474 112,440 Z"
    art = _outlined("M96,240 L40,232 Q26,230 26,246 Q26,262 40,262 L100,270 Z", "#8E9BA8")
    art += _outlined("M464,240 L520,232 Q534,230 534,246 Q534,262 520,262 L460,270 Z", "#8E9BA8")
    art += _clipped("body", body, "#3A7BD5", _line("M130,250 L140,420", "#7AA6E6", 26) +
                    _line("M430,260 L418,450 L260,460", "#2A5CA5", 30))
    art += _outlined("M80,196 Q80,180 96,180 L464,180 Q480,180 480,196 L480,214 Q480,226 464,226 L96,226 "
                     "Q80,226 80,214 Z", "#C9D3DC")
    art += _outlined("M150,180 Q170,120 280,116 Q390,120 410,180 Z", "#C9D3DC")
    art += _outlined("M256,118 L256,96 Q256,84 268,84 L292,84 Q304,84 304,96 L304,118 Z", "#7A4A2A")
    art += _line("M180,160 Q200,136 250,130", "#F4F8FB", 10)
    return art + _face(cy=340), "boss: a cross soup pot with its lid"


def _blender():
    body = "M150,110 L410,110 L380,400 L180,400 Z"
    art = _outlined("M410,150 Q470,150 470,220 Q470,300 396,300", "none", 30)
    art += _line("M410,150 Q470,150 470,220 Q470,300 396,300", "#CDEBF7", 18)
    art += _outlined("M140,80 Q140,64 156,64 L404,64 Q420,64 420,80 L420,112 L140,112 Z", "#2D2D3A")
    art += _line("M160,80 L300,80", "#5A5A6E", 8)
    art += _clipped("jar", body, "#CDEBF7", _line("M170,130 L196,380", "#FFFFFF", 22) +
                    '    <path d="M160,250 L400,250 L380,400 L180,400 Z" fill="#F46FA0"/>\n' +
                    _line("M392,130 L366,390", "#9BC8DC", 18))
    art += _outlined("M150,400 L410,400 L440,500 Q444,512 430,512 L130,512 Q116,512 120,500 Z", "#E04A4A")
    art += _line("M160,414 L180,496", "#F08A7A", 14)
    art += '  <circle cx="280" cy="458" r="22" fill="#F6C445" stroke="%s" stroke-width="6"/>\n' % OUT
    return art + _face(cy=230, scale=0.85), "boss: a blender with a smoothie and a frown"


def _microwave():
    body = "M60,150 Q60,120 90,120 L470,120 Q500,120 500,150 L500,450 Q500,480 470,480 L90,480 Q60,480 60,450 Z"
    art = _outlined("M90,480 L120,480 L120,504 L90,504 Z M440,480 L470,480 L470,504 L440,504 Z", "#8E9BA8")
    art += _clipped("body", body, "#FFFFFF", _line("M490,200 L490,470 L300,470", "#D8D2C8", 26))
    art += _outlined("M90,160 L380,160 L380,440 L90,440 Z", "#4CB7A5")
    art += _line("M110,200 Q120,176 160,174", "#83CDC0", 16)
    art += _outlined("M404,170 L476,170 L476,230 L404,230 Z", "#2D2D3A")
    art += _line("M418,200 L460,200", "#6CC24A", 8)
    for y in (270, 320, 370):
        art += '  <circle cx="440" cy="%d" r="16" fill="#B7B0A8" stroke="%s" stroke-width="6"/>\n' % (y, OUT)
    return art + _face(cx=235, cy=300, scale=0.8), "boss: a grumbling microwave, its face in the window"


def _mug():
    body = "M120,150 L400,150 L384,450 Q380,486 344,486 L176,486 Q140,486 136,450 Z"
    art = _outlined("M396,210 Q500,200 500,300 Q500,400 390,396", "none", 44)
    art += _line("M396,210 Q500,200 500,300 Q500,400 390,396", "#F6C445", 30)
    art += _clipped("body", body, "#F6C445", _line("M150,180 L166,420", "#FADB8E", 26) +
                    _line("M380,200 L364,470 L240,476", "#E09A00", 30) +
                    '    <path d="M120,150 L400,150 L398,186 L122,186 Z" fill="#8E4B2A"/>\n')
    art += _outlined("M110,150 Q110,136 124,136 L396,136 Q410,136 410,150 Q410,164 396,164 L124,164 "
                     "Q110,164 110,150 Z", "#FFFFFF")
    art += _line("M220,110 Q200,80 224,50 M300,110 Q280,80 304,50", "#D8D2C8", 12)
    return art + _face(cx=264, cy=320, scale=0.9), "boss: a hot cocoa mug, steaming mad"


def _grater():
    body = "M170,110 L390,110 L450,480 Q452,494 438,494 L122,494 Q108,494 110,480 Z"
    art = _outlined("M230,110 L230,60 Q230,40 250,40 L310,40 Q330,40 330,60 L330,110 Z", "#2D2D3A")
    art += _line("M250,60 L250,100", "#5A5A6E", 8)
    holes = "".join('    <path d="M%d,%d q10,-12 20,0" fill="none" stroke="#8E9BA8" stroke-width="6" '
                    'stroke-linecap="round"/>\n' % (x, y)
                    for y in range(150, 480, 44) for x in range(130 + (y // 44) % 2 * 20, 440, 52))
    art += _clipped("body", body, "#C9D3DC", holes + _line("M180,130 L130,470", "#F4F8FB", 18) +
                    _line("M396,150 L440,480", "#8E9BA8", 26))
    return art + _face(cy=330, scale=0.8), "boss: a sharp-tempered cheese grater"


NEW_BOSSES = {"toaster": (_toaster, ["#E04A4A", "#C97B3C", "#C9D3DC", "#E04A4A"]),
              "pot": (_pot, ["#3A7BD5", "#C9D3DC", "#3A7BD5", "#7A4A2A"]),
              "blender": (_blender, ["#CDEBF7", "#F46FA0", "#E04A4A", "#2D2D3A"]),
              "microwave": (_microwave, ["#FFFFFF", "#4CB7A5", "#2D2D3A", "#FFFFFF"]),
              "mug": (_mug, ["#F6C445", "#FFFFFF", "#F6C445", "#8E4B2A"]),
              "grater": (_grater, ["#C9D3DC", "#2D2D3A", "#C9D3DC", "#C9D3DC"])}

_SHARD_SHAPES = [
    "M12,60 Q20,18 66,10 L92,36 L70,44 L62,72 Z",
    "M10,20 L60,8 L94,30 L80,70 L40,76 L30,50 Z",
    "M16,70 L24,24 L52,12 L88,22 L76,50 L50,56 Z",
    "M8,40 L40,10 L90,14 L96,50 L60,74 L30,66 Z",
]


def _shard(colour, i, what):
    art = _outlined(_SHARD_SHAPES[(i - 1) % 4], colour)
    art += ('  <path d="M26,48 Q32,28 56,22" fill="none" stroke="#FFFFFF" stroke-opacity="0.5" stroke-width="6" '
            'stroke-linecap="round"/>\n')
    art += _line("M40,44 L58,36 L66,52", OUT, 3)
    return _svg(104, 84, "%s shard %d" % (what, i), art)


# ---------------------------------------------------------------- weapons
# Blade 90 x 240 (tip up, its join with the handle at y 233), handle 90 x 120
# (its top at y 7). Each blade also gives its cutting outline: a convex polygon
# in the picture's pixels, which the prefab turns into the blade's collider.

def _spoon():
    blade = (_outlined("M39,233 L39,110 L51,110 L51,233 Z", "#C9D3DC") +
             _clipped("bowl", "M45,14 Q78,16 78,62 Q78,108 45,116 Q12,108 12,62 Q12,16 45,14 Z", "#C9D3DC",
                      _line("M26,40 Q32,24 46,22", "#F4F8FB", 10) + _line("M70,70 Q66,100 46,108", "#8E9BA8", 12)))
    outline = [(45, 14), (74, 30), (78, 62), (66, 104), (51, 233), (39, 233), (24, 104), (12, 62)]
    return blade, outline, "#3A7BD5", "spoon: a deep round bowl"


def _spatula():
    slots = "".join('    <path d="M%d,40 L%d,128" stroke="%s" stroke-width="8" stroke-linecap="round"/>\n' % (x, x, OUT)
                    for x in (32, 45, 58))
    blade = (_outlined("M40,233 L40,150 L50,150 L50,233 Z", "#8E9BA8") +
             _clipped("head", "M14,24 Q14,12 26,12 L64,12 Q76,12 76,24 L76,140 Q76,156 60,156 L30,156 "
                      "Q14,156 14,140 Z", "#C9D3DC", slots + _line("M68,20 L68,150", "#8E9BA8", 10)))
    outline = [(14, 12), (76, 12), (76, 156), (50, 233), (40, 233), (14, 156)]
    return blade, outline, "#E04A4A", "spatula: a slotted turner"


def _whisk():
    loops = [-34, -18, 0, 18, 34]
    blade = "".join(_line("M45,226 Q%d,100 45,16" % (45 + 2 * dx), OUT, 12) for dx in loops)
    blade += "".join(_line("M45,226 Q%d,100 45,16" % (45 + 2 * dx), "#C9D3DC", 5) for dx in loops)
    blade += _outlined("M34,196 L56,196 L56,233 L34,233 Z", "#8E9BA8")
    outline = [(45, 12), (74, 60), (80, 120), (56, 233), (34, 233), (10, 120), (16, 60)]
    return blade, outline, "#4CB7A5", "whisk: five wire loops"


def _ladle():
    blade = (_outlined("M40,233 L40,80 L50,80 L50,233 Z", "#C9D3DC") +
             _clipped("cup", "M10,18 L80,18 Q82,78 45,84 Q8,78 10,18 Z", "#C9D3DC",
                      _line("M20,28 Q22,60 40,70", "#F4F8FB", 10) + _line("M72,30 Q70,70 46,78", "#8E9BA8", 12)) +
             _line("M12,18 L78,18", OUT, 6))
    outline = [(10, 18), (80, 18), (74, 64), (50, 233), (40, 233), (16, 64)]
    return blade, outline, "#7A4A2A", "ladle: a soup cup on a long neck"


def _skewer():
    blade = _clipped("stick", "M45,6 L54,46 L54,233 L36,233 L36,46 Z", "#E0B070",
                     _line("M40,50 L40,228", "#F3D4A0", 5) + _line("M51,50 L51,228", "#B98A4A", 5))
    outline = [(45, 6), (56, 46), (56, 233), (34, 233), (34, 46)]
    return blade, outline, "#C97B3C", "skewer: a pointed bamboo stick"


def _pizzacutter():
    blade = (_outlined("M36,233 L36,100 L54,100 L54,233 Z", "#8E9BA8") +
             '  <circle cx="45" cy="68" r="40" fill="#C9D3DC" stroke="%s" stroke-width="6"/>\n' % OUT +
             _line("M16,58 Q20,38 38,30", "#F4F8FB", 8) +
             '  <circle cx="45" cy="68" r="12" fill="#8E9BA8" stroke="%s" stroke-width="6"/>\n' % OUT)
    outline = [(45, 25), (76, 38), (88, 68), (76, 98), (54, 233), (36, 233), (14, 98), (2, 68)]
    return blade, outline, "#E04A4A", "pizza cutter: a wheel on a fork"


def _chopsticks():
    blade = (_outlined("M28,20 L38,20 L40,233 L26,233 Z", "#C0392B") + _outlined("M52,20 L62,20 L64,233 L50,233 Z", "#C0392B") +
             _line("M32,40 L33,220 M56,40 L57,220", "#E8776A", 4))
    outline = [(26, 20), (64, 20), (64, 233), (26, 233)]
    return blade, outline, "#2D2D3A", "chopsticks: a lacquered pair"


NEW_WEAPONS = {"spoon": _spoon, "spatula": _spatula, "whisk": _whisk, "ladle": _ladle, "skewer": _skewer,
               "pizzacutter": _pizzacutter, "chopsticks": _chopsticks}

_HANDLE_LIGHT = {"#3A7BD5": "#7AA6E6", "#E04A4A": "#F08A7A", "#4CB7A5": "#83CDC0", "#7A4A2A": "#B36D3E",
                 "#C97B3C": "#DAA478", "#2D2D3A": "#5A5A6E"}


def _handle_art(colour):
    d = "M28,7 L62,7 L64,94 Q64,113 46,113 Q26,113 26,94 Z"
    art = _clipped("handle", d, colour, _line("M33,12 L33,96", _HANDLE_LIGHT[colour], 8))
    art += '  <circle cx="45" cy="92" r="7" fill="#FFF3DD" stroke="%s" stroke-width="3"/>\n' % OUT
    return art


def _icon_part(svg, prefix, grey):
    body = svg.split("-->\n", 1)[1].rsplit("</svg>", 1)[0]
    body = re.sub(r'id="(\w+)"', lambda m: 'id="%s%s"' % (prefix, m.group(1)), body)
    body = re.sub(r'(href="#|url\(#)(\w+)', lambda m: m.group(1) + prefix + m.group(2), body)
    if grey:
        body = re.sub(r'(fill|stroke)="#([0-9A-Fa-f]{6})"',
                      lambda m: m.group(0) if m.group(2).upper() == OUT[1:] else '%s="%s"' % (m.group(1), GREY), body)
    return body


def _icon(blade_svg, handle_svg, grey):
    return ('  <g transform="translate(100,100) rotate(45) scale(0.6) translate(-45,-173)">\n'
            '  <g transform="translate(0,226)">\n%s  </g>\n  <g>\n%s  </g>\n  </g>\n') % (
        _icon_part(handle_svg, "h", grey), _icon_part(blade_svg, "b", grey))


def blade_outline(name):
    """The blade's cutting outline in units from the join with the handle (x right, y up)."""
    return [[round((x - 45) / 100.0, 3), round((233 - y) / 100.0, 3)] for x, y in NEW_WEAPONS[name]()[1]]


def write_all(root):
    """Writes every generated picture; returns {path: manifest entry} for the art manifest."""
    made = {}

    def put(path, text, w, h, pivot, use):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)
        made[path] = {"width": w, "height": h, "pivot": pivot, "use": use}

    for name, draw in NEW_FOODS.items():
        body, w, h, art, what = draw()
        put("art/food/%s_piece.svg" % name, _svg(w, h, what, art), w, h, [0.5, 0.5], "food piece: " + what + ", outer end up")
        shadow = '  <path d="%s" fill="%s" fill-opacity="0.25" transform="translate(2,4)"/>\n' % (body, OUT)
        put("art/food/%s_shadow.svg" % name, _svg(w, h, name + " shadow", shadow), w, h, [0.5, 0.5], name + " piece shadow")
        for i, spec in enumerate(BITS[name], 1):
            put("art/food/%s_bit_%d.svg" % (name, i), _bit(spec, i), 80, 52, [0.5, 0.5],
                "broken bit of %s: %s" % (name, spec[4]))
    for name, (draw, colours) in NEW_BOSSES.items():
        art, what = draw()
        put("art/bosses/%s.svg" % name, _svg(560, 560, what, art), 560, 560, [0.5, 0.432], what)
        for i, colour in enumerate(colours, 1):
            put("art/bosses/%s_shard_%d.svg" % (name, i), _shard(colour, i, name), 104, 84, [0.5, 0.5], "%s shard" % name)
    for name, draw in NEW_WEAPONS.items():
        blade_art, _, handle_colour, what = draw()
        blade = _svg(90, 240, what + "; tip up, the join with the handle at y 233", blade_art)
        handle = _svg(90, 120, name + " handle; its top edge (y 7) meets the blade", _handle_art(handle_colour))
        put("art/weapons/%s_blade.svg" % name, blade, 90, 240, [0.5, 0.029], what + "; pivot on the join with the handle")
        put("art/weapons/%s_handle.svg" % name, handle, 90, 120, [0.5, 0.942], name + " handle; pivot on the join")
        put("art/weapons/%s_icon.svg" % name, _svg(200, 200, "shop icon: the whole " + name, _icon(blade, handle, False)),
            200, 200, [0.5, 0.5], name + " shop icon")
        put("art/weapons/%s_icon_locked.svg" % name,
            _svg(200, 200, "shop icon: the " + name + " not yet owned (grey)", _icon(blade, handle, True)),
            200, 200, [0.5, 0.5], name + " shop icon, not yet owned")
    return made
