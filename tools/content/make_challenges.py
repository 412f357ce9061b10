#!/usr/bin/env python3
"""Writes the challenges: the boss and time challenge catalogues (assets/LevelsData),
the flying piece of a time challenge and the curves it flies along.

Difficulty rises through each catalogue; each challenge is meant to be won by the
built-in player on most seeds (`tabbymunch --headless --autoplay --challenge time
--index N --seed S`). Run: python3 tools/content/make_challenges.py
"""
from make_content import kind, write

KINDS = ["pizza", "sausage", "sushi", "cake", "watermelon", "cookie"]


# Boss pairs: teapot 300 health (3 hits), pan 400 (4 hits).
BOSS_PAIRS = [("teapot", "teapot"), ("teapot", "pan"), ("pan", "teapot"), ("pan", "pan")]
BOSS_CHALLENGES = [
    # (pair index, speed): more hits, then faster turns
    (0, 0.5), (0, 0.6), (0, 0.8), (1, 0.5), (1, 0.6),
    (2, 0.8), (1, 0.9), (2, 0.9), (3, 0.6), (3, 0.9),
]

# (bombs, seconds, pieces to cut, speed min, speed max, pause min, pause max)
TIME_CHALLENGES = [
    (3, 45, 20, 1.0, 3.0, 1, 4),
    (4, 45, 23, 1.2, 3.3, 1, 4),
    (5, 44, 26, 1.4, 3.6, 1, 4),
    (6, 44, 28, 1.6, 3.9, 1, 4),
    (6, 43, 30, 1.8, 4.2, 1, 4),
    (7, 43, 32, 2.0, 4.5, 1, 4),
    (8, 42, 33, 2.2, 4.8, 1, 4),
    (9, 41, 36, 2.4, 5.1, 1, 4),
    (10, 40, 38, 2.6, 5.4, 1, 4),
    (11, 39, 40, 2.8, 5.7, 1, 4),
]

# Curves across the plate's part of the screen, from off one side to off the other.
CURVES = [
    [(-7.0, 1.0), (-3.0, 3.5), (2.0, 4.5), (7.0, 2.5)],
    [(7.0, 0.5), (3.0, 3.0), (-2.0, 3.8), (-7.0, 1.5)],
    [(-7.0, -1.5), (-2.0, 4.5), (3.0, 5.0), (7.0, -0.5)],
    [(7.0, -1.0), (2.0, 5.5), (-3.0, 4.0), (-7.0, -1.0)],
    [(-7.0, 4.5), (-2.0, 2.0), (2.0, 1.5), (7.0, 4.0)],
    [(7.0, 5.5), (2.0, 3.0), (-2.0, 5.5), (-7.0, 3.5)],
]


def boss_challenges():
    items = []
    for i, (pair, speed) in enumerate(BOSS_CHALLENGES):
        first, second = BOSS_PAIRS[pair]
        items.append({"_levelId": i, "_speed": speed,
                      "bossTemplates": ["prefabs/bosses/" + first, "prefabs/bosses/" + second]})
    write("LevelsData/BossChallange", {"_bossChallangeItemData": items})


def time_item(i, values):
    bombs, seconds, pieces, smin, smax, pmin, pmax = values
    return {"_levelId": i, "_bomdCount": bombs, "_timeMax": seconds, "_foodMax": pieces,
            "_speedMin": smin, "_speedMax": smax,
            "_timeBeetwenSpawnMin": pmin, "_timeBeetwenSpawnMax": pmax,
            "_foodPieceTemplates": [kind(KINDS[(i + k) % len(KINDS)]) for k in range(3)]}


def time_challenges():
    # The online race draws its settings from the first, easier ones.
    network = [dict(time_item(i, v), _timeBeetwenSpawnMax=3) for i, v in enumerate(TIME_CHALLENGES[:3])]
    write("LevelsData/TimeLevelData", {
        "_timeChallangeItemDatas": [time_item(i, v) for i, v in enumerate(TIME_CHALLENGES)],
        "_timeChallangeNetworkItemDatas": network,
        "_speedKoef": 1.3,
    })


def flying_piece():
    write("prefabs/time/FlyingPiece", {
        "name": "FlyingPiece", "scale": 0.4,
        "components": [{"type": "CurvedMovePieace", "fields": {
            "foodPiece": {"ref": "Piece"}, "shadow": {"ref": "Piece/Shadow"}, "bombShadow": "art/bomb/bomb_shadow.svg"}}],
        "children": [{
            "name": "Piece", "tag": "FoodPiece",
            "components": [
                {"type": "SpriteRenderer", "fields": {"sprite": "art/food/pizza_piece.svg", "sortingOrder": 4}},
                {"type": "FoodPiece", "fields": {"_allow": False}},
                {"type": "Rotation", "fields": {"speed": 0.6}},
            ],
            "children": [{
                "name": "Shadow", "position": [0, -0.12],
                "components": [
                    {"type": "SpriteRenderer", "fields": {"sprite": "art/food/pizza_shadow.svg", "sortingOrder": 3}},
                    {"type": "PieaceShadow"},
                ],
            }],
        }],
    })


def curves():
    children, refs = [], []
    for c, points in enumerate(CURVES):
        name = "Curve%d" % (c + 1)
        children.append({
            "name": name,
            "components": [{"type": "PathCurved", "fields": {
                "resolution": 20, "point": [{"ref": "%s/P%d" % (name, k)} for k in range(len(points))]}}],
            "children": [{"name": "P%d" % k, "position": [x, y]} for k, (x, y) in enumerate(points)],
        })
        refs.append({"ref": name})
    write("prefabs/time/TimeCurves", {
        "name": "TimeCurves",
        "components": [{"type": "CurvedManager", "fields": {"_paths": refs}}],
        "children": children,
    })


if __name__ == "__main__":
    boss_challenges()
    time_challenges()
    flying_piece()
    curves()
