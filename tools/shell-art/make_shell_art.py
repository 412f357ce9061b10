#!/usr/bin/env python3
"""Writes the art of the level map, the weapons screen and shop, and the fortune wheel
(assets/art/map, assets/art/shop, assets/art/wheel) in the game's look: flat shapes,
#2B2118 outlines of 6 px (inner details 3 px), light from the top left."""
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets", "art")
OUT = "#2B2118"


def write(rel, w, h, body, about):
    path = os.path.join(ROOT, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">\n' % (w, h, w, h))
        f.write("  <!-- %s -->\n" % about)
        f.write(body)
        f.write("</svg>\n")


def g(inner, width=6):
    return ('  <g stroke="%s" stroke-width="%d" stroke-linejoin="round" stroke-linecap="round">\n%s  </g>\n'
            % (OUT, width, inner))


# ---- the map ---------------------------------------------------------------------------
W, H = 332, 1920


def ground(name, base, pattern, scenery, about):
    body = '  <rect x="0" y="0" width="%d" height="%d" fill="%s"/>\n' % (W, H, base)
    # soft rows of the place's pattern, in the background colour family
    dots = ""
    for row in range(0, H, 120):
        for col in range(0, W, 110):
            x = col + (55 if (row // 120) % 2 else 0) + 20
            dots += '    <circle cx="%d" cy="%d" r="14"/>\n' % (x, row + 40)
    body += '  <g fill="%s">\n%s  </g>\n' % (pattern, dots)
    body += scenery
    write("map/%s.svg" % name, W, H, body, about)


def tree(x, y, leaf, shade, trunk="#7A4A2A"):
    return g('    <rect x="%d" y="%d" width="22" height="60" fill="%s"/>\n'
             '    <circle cx="%d" cy="%d" r="52" fill="%s"/>\n'
             '    <path d="M%d,%d A52,52 0 0 1 %d,%d" fill="none" stroke="%s" stroke-width="12"/>\n'
             % (x - 11, y, trunk, x, y - 20, leaf, x + 30, y - 50, x + 14, y + 28, shade))


def usa():
    s = tree(70, 300, "#6CC24A", "#4E9E33") + tree(250, 1500, "#6CC24A", "#4E9E33")
    # a flag on a pole
    s += g('    <path d="M230,180 L230,420" fill="none"/>\n'
           '    <rect x="230" y="180" width="86" height="58" fill="#FFFFFF"/>\n'
           '    <rect x="230" y="180" width="36" height="30" fill="#3A7BD5" stroke-width="3"/>\n'
           '    <path d="M266,195 L316,195 M266,210 L316,210 M230,224 L316,224" stroke="#E04A4A" stroke-width="7"/>\n')
    s += g('    <path d="M40,1700 Q80,1640 120,1700 Z" fill="#F6C445"/>\n'
           '    <path d="M200,1000 q20,-30 40,0 q20,-30 40,0" fill="none" stroke-width="4"/>\n', 4)
    ground("ground_usa", "#DDF0C8", "#C9E6AE", s, "map ground of the first place: meadow, trees, a striped flag")


def japan():
    s = g('    <path d="M40,250 L300,250 M60,300 L280,300" fill="none" stroke="#E04A4A" stroke-width="22"/>\n'
          '    <path d="M40,250 L300,250 M60,300 L280,300" fill="none" stroke-width="4"/>\n'
          '    <rect x="90" y="250" width="24" height="190" fill="#E04A4A"/>\n'
          '    <rect x="226" y="250" width="24" height="190" fill="#E04A4A"/>\n')
    s += tree(240, 1520, "#F46FA0", "#D94F84", "#8E4B2A")
    s += g('    <circle cx="80" cy="1180" r="12" fill="#F46FA0"/>\n    <circle cx="120" cy="1230" r="10" fill="#F46FA0"/>\n'
           '    <circle cx="270" cy="980" r="12" fill="#F46FA0"/>\n', 3)
    ground("ground_japan", "#FCE6EC", "#F7D2DD", s, "map ground of the second place: blossom trees and a red gate")


def france():
    s = g('    <path d="M166,130 L120,440 L212,440 Z" fill="#B7B0A8"/>\n'
          '    <path d="M134,340 L198,340 M146,250 L186,250" fill="none" stroke-width="5"/>\n'
          '    <path d="M148,440 Q166,390 184,440" fill="#E6DDF5" stroke-width="4"/>\n')
    rows = ""
    for i in range(4):
        rows += '    <path d="M20,%d Q166,%d 312,%d" fill="none" stroke="#9C7BD4" stroke-width="18"/>\n' % (
            1420 + i * 70, 1390 + i * 70, 1420 + i * 70)
    s += '  <g stroke-linecap="round">\n%s  </g>\n' % rows
    ground("ground_france", "#EEE7F8", "#E0D5F2", s, "map ground of the third place: a tall iron tower and lavender rows")


def italy():
    s = tree(80, 320, "#8FB35A", "#6F9140") + tree(260, 1560, "#8FB35A", "#6F9140")
    s += g('    <path d="M170,1050 A70,70 0 0 1 310,1050 Z" fill="#E8553D"/>\n'
           '    <rect x="218" y="1020" width="44" height="30" fill="#2B2118"/>\n'
           '    <path d="M150,1050 L330,1050" fill="none"/>\n')
    ground("ground_italy", "#FCE9D2", "#F6D8B4", s, "map ground of the fourth place: olive trees and a brick oven")


def map_pieces():
    write("map/level_button.svg", 200, 200, g(
        '    <circle cx="100" cy="104" r="88" fill="#FF8A3D"/>\n'
        '    <path d="M40,80 A66,66 0 0 1 96,38" fill="none" stroke="#FFB27A" stroke-width="14"/>\n'
        '    <path d="M164,124 A66,66 0 0 1 120,168" fill="none" stroke="#E0702A" stroke-width="14"/>\n'
        '    <circle cx="100" cy="104" r="64" fill="none" stroke="#FFFFFF" stroke-width="5"/>\n'),
        "a level on the map: an orange plate with a white ring")
    links = ""
    for i in range(-3, 4):
        for sign in (1, -1):
            cx, cy = 115 + i * 30, 115 + sign * i * 30
            links += '    <rect x="%d" y="%d" width="44" height="24" rx="12" transform="rotate(%d %d %d)" fill="#C9D3DC"/>\n' % (
                cx - 22, cy - 12, 45 * sign, cx, cy)
    write("map/chain.svg", 230, 230, g(links, 5) + g(
        '    <path d="M93,110 L93,92 A22,22 0 0 1 137,92 L137,110" fill="none" stroke-width="10"/>\n'
        '    <path d="M93,110 L93,92 A22,22 0 0 1 137,92 L137,110" fill="none" stroke="#8E9BA8" stroke-width="4"/>\n'
        '    <rect x="80" y="106" width="70" height="58" rx="10" fill="#FFC83D"/>\n'
        '    <path d="M86,150 L144,150" stroke="#E09A00" stroke-width="6"/>\n'
        '    <circle cx="115" cy="130" r="7" fill="#2B2118" stroke-width="2"/>\n'),
        "the chain over a locked level, with its padlock")
    write("map/path_dot.svg", 26, 26, '  <circle cx="13" cy="13" r="8.5" fill="#FFFFFF" stroke="%s" stroke-width="4"/>\n' % OUT,
          "one dot of the cat's path")
    write("map/sign.svg", 300, 150, g(
        '    <rect x="138" y="90" width="24" height="58" fill="#7A4A2A"/>\n'
        '    <rect x="10" y="8" width="280" height="100" rx="18" fill="#C97B3C"/>\n'
        '    <path d="M28,30 L272,30" stroke="#E0A46A" stroke-width="6"/>\n'), "a wooden sign with a place's name")


# ---- the weapons screen and shop ---------------------------------------------------------
def shop_pieces():
    write("shop/tile.svg", 240, 280, g(
        '    <rect x="6" y="6" width="228" height="268" rx="30" fill="#FFFFFF"/>\n'
        '    <rect x="22" y="22" width="196" height="200" rx="22" fill="#FFF3DD" stroke="#F7E3C0" stroke-width="3"/>\n'),
        "a weapon's tile on the board")
    write("shop/select.svg", 260, 300, g('    <rect x="8" y="8" width="244" height="284" rx="34" fill="none" stroke="#FFC83D" stroke-width="12"/>\n', 3)
          + g('    <rect x="2" y="2" width="256" height="296" rx="38" fill="none" stroke-width="4"/>\n', 4),
          "the golden frame of the chosen tile")
    write("shop/lock.svg", 100, 110, g(
        '    <path d="M28,50 L28,34 A22,22 0 0 1 72,34 L72,50" fill="none" stroke-width="10"/>\n'
        '    <path d="M28,50 L28,34 A22,22 0 0 1 72,34 L72,50" fill="none" stroke="#8E9BA8" stroke-width="4"/>\n'
        '    <rect x="14" y="48" width="72" height="56" rx="12" fill="#FFC83D"/>\n'
        '    <circle cx="50" cy="72" r="8" fill="#2B2118" stroke-width="2"/>\n'
        '    <path d="M50,78 L50,92" stroke-width="6"/>\n'), "a padlock on a weapon not owned yet")
    write("shop/board.svg", 1000, 760, g(
        '    <rect x="6" y="6" width="988" height="748" rx="46" fill="#C97B3C"/>\n'
        '    <rect x="30" y="30" width="940" height="700" rx="32" fill="#E0A46A" stroke-width="3"/>\n'
        '    <path d="M60,160 L940,160 M60,380 L940,380 M60,600 L940,600" stroke="#C97B3C" stroke-width="8"/>\n', 6),
        "the wooden board the weapon tiles hang on")
    write("shop/stand.svg", 420, 420, g(
        '    <circle cx="210" cy="210" r="196" fill="#FFFFFF"/>\n'
        '    <circle cx="210" cy="210" r="160" fill="#FFF3DD" stroke="#F7E3C0" stroke-width="4"/>\n'
        '    <path d="M60,150 A160,160 0 0 1 150,62" fill="none" stroke="#FFFFFF" stroke-width="16"/>\n'),
        "the round stand of the weapon in hand")
    write("shop/store.svg", 120, 120, g(
        '    <path d="M20,44 L100,44 L92,104 L28,104 Z" fill="#4CB7A5"/>\n'
        '    <path d="M40,44 A20,20 0 0 1 80,44" fill="none" stroke-width="8"/>\n'
        '    <path d="M60,60 L66,74 L80,74 L69,82 L73,96 L60,88 L47,96 L51,82 L40,74 L54,74 Z" fill="#FFC83D" stroke-width="3"/>\n'),
        "the store's bag with a star: a weapon granted from the store page")


# ---- the fortune wheel ---------------------------------------------------------------------
SECTOR_COLOURS = ["#FF8A3D", "#4CB7A5", "#F6C445", "#F46FA0"]


def wheel():
    r, c = 270, 290
    body = '  <circle cx="%d" cy="%d" r="%d" fill="#FFFFFF" stroke="%s" stroke-width="10"/>\n' % (c, c, r + 10, OUT)
    # four sectors: right (0 deg), top, left, bottom in the wheel's own turn
    for i, colour in enumerate(SECTOR_COLOURS):
        a0, a1 = math.radians(-45 + 90 * i), math.radians(45 + 90 * i)
        x0, y0 = c + r * math.cos(a0), c - r * math.sin(a0)
        x1, y1 = c + r * math.cos(a1), c - r * math.sin(a1)
        body += '  <path d="M%d,%d L%.1f,%.1f A%d,%d 0 0 0 %.1f,%.1f Z" fill="%s" stroke="%s" stroke-width="6" stroke-linejoin="round"/>\n' % (
            c, c, x0, y0, r, r, x1, y1, colour, OUT)
    for i in range(16):
        a = math.radians(i * 22.5)
        body += '  <circle cx="%.1f" cy="%.1f" r="9" fill="#FFC83D" stroke="%s" stroke-width="3"/>\n' % (
            c + (r + 2) * math.cos(a), c - (r + 2) * math.sin(a), OUT)
    body += '  <path d="M110,150 A230,230 0 0 1 200,80" fill="none" stroke="#FFFFFF" stroke-opacity="0.55" stroke-width="16" stroke-linecap="round"/>\n'
    body += g('    <circle cx="%d" cy="%d" r="46" fill="#FFFFFF"/>\n    <circle cx="%d" cy="%d" r="22" fill="#F0435B"/>\n' % (c, c, c, c))
    write("wheel/wheel.svg", 2 * c, 2 * c, body, "the fortune wheel: four sectors, gold studs round the rim")
    write("wheel/stand.svg", 300, 260, g(
        '    <path d="M150,20 L270,240 L30,240 Z" fill="#C97B3C"/>\n'
        '    <path d="M150,70 L226,210 L74,210 Z" fill="#E0A46A" stroke-width="3"/>\n'
        '    <rect x="10" y="224" width="280" height="30" rx="14" fill="#8E4B2A"/>\n'), "the wheel's wooden stand")


def coins(name, count, about):
    body = ""
    spots = {1: [(60, 60)], 3: [(40, 74), (80, 74), (60, 40)], 5: [(30, 84), (60, 84), (90, 84), (45, 52), (75, 52)]}[count]
    rr = {1: 46, 3: 30, 5: 24}[count]
    for (x, y) in spots:
        body += g('    <circle cx="%d" cy="%d" r="%d" fill="#FFC83D"/>\n'
                  '    <circle cx="%d" cy="%d" r="%d" fill="none" stroke="#E09A00" stroke-width="4"/>\n'
                  % (x, y, rr, x, y, int(rr * 0.66)), 5)
    body += ('  <text x="104" y="112" font-family="DejaVu Sans" font-weight="bold" font-size="40" text-anchor="end" '
             'fill="#FFFFFF" stroke="%s" stroke-width="3" paint-order="stroke">%d</text>\n' % (OUT, count)) if count == 5 else ""
    write("wheel/%s.svg" % name, 120, 120, body, about)


if __name__ == "__main__":
    usa(); japan(); france(); italy(); map_pieces()
    shop_pieces()
    wheel()
    coins("one_coin", 1, "prize: one coin")
    coins("three_coins", 3, "prize: three coins")
    coins("five_coins", 5, "prize: five coins, shown on a sector that has paid")
