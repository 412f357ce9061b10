#!/usr/bin/env python3
"""Writes the challenges: the boss and time challenge catalogues (assets/LevelsData),
the flying piece of a time challenge and the curves it flies along.

Difficulty rises through each catalogue; every challenge is checked with the
built-in player (see docs/challenges.md). Run: python3 tools/content/make_challenges.py
"""
import json
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
KINDS = ["pizza", "sausage", "sushi", "cake", "watermelon", "cookie"]


def write(path, data):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def kind(name):
    return {
        "sprite": "art/food/%s_piece.svg" % name,
        "shadow": "art/food/%s_shadow.svg" % name,
        "beatenFoodPieces": ["prefabs/bits/%s_bit_%d" % (name, i) for i in (1, 2, 3)],
    }


# Boss pairs: teapot 300 health (3 hits), pan 400 (4 hits).
BOSS_PAIRS = [("teapot", "teapot"), ("teapot", "pan"), ("pan", "teapot"), ("pan", "pan")]
BOSS_CHALLENGES = [
    # (pair index, speed)
    (0, 0.45), (1, 0.5), (2, 0.55), (0, 0.62), (1, 0.68),
    (3, 0.7), (2, 0.76), (1, 0.82), (3, 0.86), (3, 0.92),
]

# (bombs, seconds, pieces to cut, speed min, speed max, pause min, pause max)
TIME_CHALLENGES = [
    (2, 45, 10, 1.0, 2.4, 1, 4),
    (3, 45, 12, 1.1, 2.6, 1, 4),
    (3, 44, 13, 1.2, 2.8, 1, 4),
    (4, 43, 14, 1.3, 3.0, 1, 4),
    (4, 42, 15, 1.4, 3.2, 1, 4),
    (5, 42, 16, 1.5, 3.4, 1, 4),
    (5, 41, 17, 1.6, 3.6, 1, 4),
    (6, 40, 18, 1.7, 3.8, 1, 4),
    (6, 40, 19, 1.8, 4.0, 1, 4),
    (7, 40, 20, 1.9, 4.2, 1, 4),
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
