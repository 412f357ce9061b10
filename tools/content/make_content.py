#!/usr/bin/env python3
"""Writes the game's prefabs and catalogues (assets/prefabs, LevelsData, WeaponsData).

The numbers live here so the level design can be re-tuned in one place; the
generated JSON files are committed and are what the game reads.
Run: python3 tools/content/make_content.py
"""
import json
import math
import os

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
KINDS = ["pizza", "sausage", "sushi", "cake", "watermelon", "cookie"]
PIECE_SCALE = 1.15
RING_RADIUS = 1.75


def write(path, data):
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def sprite(path, order=0, pivot=None):
    fields = {"sprite": path, "sortingOrder": order}
    if pivot:
        fields["pivot"] = pivot
    return {"type": "SpriteRenderer", "fields": fields}


def food_shape(name, ring, center, blocked):
    """`ring` pieces around the plate, an optional centre piece; `blocked` never become bombs."""
    holders, refs = [], []
    slots = [(RING_RADIUS, 360.0 * i / ring) for i in range(ring)]
    if center:
        slots.append((0.0, 0.0))
    for i, (radius, angle) in enumerate(slots):
        rad = math.radians(angle + 90)
        holder = {
            "name": "Holder%d" % i,
            "position": [round(radius * math.cos(rad), 4), round(radius * math.sin(rad), 4)],
            "rotation": angle,
            "children": [{
                "name": "Piece", "tag": "FoodPiece", "scale": PIECE_SCALE,
                "components": [
                    sprite("art/food/pizza_piece.svg", 2),
                    {"type": "FoodPiece", "fields": {"blockTransformToBomb": i in blocked}},
                ],
            }],
        }
        holders.append(holder)
        refs.append({"ref": "Holder%d/Piece" % i})
    plate = {"name": "Plate", "components": [sprite("art/plate/plate.svg", 0)]}
    write("prefabs/food/" + name, {
        "name": name,
        "components": [{"type": "Food", "fields": {"foodsPieces": refs, "pieceCount": len(refs)}}],
        "children": [plate] + holders,
    })


def bits():
    for kind in KINDS:
        for i in (1, 2, 3):
            angle = math.radians(60 + 30 * i)
            write("prefabs/bits/%s_bit_%d" % (kind, i), {
                "name": "%s_bit_%d" % (kind, i),
                "components": [
                    sprite("art/food/%s_bit_%d.svg" % (kind, i), 6),
                    {"type": "Rigidbody2D", "fields": {"gravityScale": 1.5, "mass": 0.2}},
                    {"type": "BeatenFoodPiece", "fields": {
                        "rotationSpeed": 4 + i, "speed": 14,
                        "forceDirection": [round(0.4 * math.cos(angle) * (1 if i % 2 else -1), 3),
                                           round(0.6 * math.sin(angle), 3)]}},
                ],
            })


def kind(name):
    return {
        "sprite": "art/food/%s_piece.svg" % name,
        "shadow": "art/food/%s_shadow.svg" % name,
        "beatenFoodPieces": ["prefabs/bits/%s_bit_%d" % (name, i) for i in (1, 2, 3)],
    }


def weapon(name):
    box = [[-0.3, -1.05], [0.3, -1.05], [0.3, 2.2], [-0.3, 2.2]]
    write("prefabs/weapons/" + name, {
        "name": name.capitalize(), "tag": "Weapon", "scale": 0.8,
        "components": [
            {"type": "Rigidbody2D", "fields": {"gravityScale": 0, "isBullet": True, "mass": 1, "freezeRotation": True}},
            {"type": "PolygonCollider2D", "fields": {"paths": [box]}},
            {"type": "Weapon", "fields": {
                "_collider": {"ref": "."}, "_rigidBody": {"ref": "."},
                "_bladeCollider": {"ref": "Blade"}, "_handleCollider": {"ref": "Handle"},
                "_shootAudioClip": "sounds/throw.wav", "rikochetSound": {"ref": "Ricochet"}, "rotate": False}},
        ],
        "children": [
            {"name": "Ricochet", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/ricochet.wav"}}]},
            {"name": "Blade", "components": [
                sprite("art/weapons/%s_blade.svg" % name, 8, [0.5, 0.029]),
                {"type": "PolygonCollider2D", "fields": {"isTrigger": True,
                                                         "paths": [[[-0.3, 0.0], [0.3, 0.0], [0.3, 2.2], [-0.3, 2.2]]]}}]},
            {"name": "Handle", "components": [
                sprite("art/weapons/%s_handle.svg" % name, 8, [0.5, 0.942]),
                {"type": "PolygonCollider2D", "fields": {"isTrigger": True,
                                                         "paths": [[[-0.3, -1.05], [0.3, -1.05], [0.3, 0.0], [-0.3, 0.0]]]}}]},
        ],
    })


def axe_holder():
    # The tap-to-aim thrower's axe: it cuts only for a moment at the end of its flight.
    box = [[-0.45, -0.9], [0.45, -0.9], [0.45, 0.9], [-0.45, 0.9]]
    write("prefabs/weapons/axe_holder", {
        "name": "AxeHolder",
        "children": [{
            "name": "Axe", "tag": "Weapon", "scale": 3,
            "components": [
                sprite("art/weapons/cleaver_blade.svg", -9, [0.5, 0.5]),
                {"type": "Rigidbody2D", "fields": {"gravityScale": 0, "isBullet": True, "mass": 1}},
                {"type": "PolygonCollider2D", "enabled": False, "fields": {"isTrigger": True, "paths": [box]}},
                {"type": "AxeWaepon", "fields": {"collid": {"ref": "Axe"}}},
            ],
        }],
    })


def boss(name, pivot, health):
    octagon = [[round(2.2 * math.cos(math.radians(22.5 + 45 * k)), 3),
                round(2.2 * math.sin(math.radians(22.5 + 45 * k)), 3)] for k in range(8)]
    shards = []
    for i in (1, 2, 3, 4):
        angle = math.radians(45 + 90 * i)
        path = "prefabs/bosses/%s_shard_%d" % (name, i)
        write(path, {
            "name": "%s_shard_%d" % (name, i),
            "components": [
                sprite("art/bosses/%s_shard_%d.svg" % (name, i), 9),
                {"type": "Rigidbody2D", "fields": {"gravityScale": 2, "mass": 0.3}},
                {"type": "BrokenDishes", "fields": {"rotationSpeed": 3 + i,
                                                    "forceDirection": [round(120 * math.cos(angle), 1),
                                                                       round(160 * abs(math.sin(angle)) + 60, 1)]}},
            ],
        })
        shards.append(path)
    write("prefabs/bosses/" + name, {
        "name": name.capitalize(), "tag": "BOSS", "scale": 0.85,
        "components": [
            sprite("art/bosses/%s.svg" % name, 3, pivot),
            {"type": "PolygonCollider2D", "fields": {"isTrigger": True, "paths": [octagon]}},
            {"type": "Boss", "fields": {"health": health, "damage": 100, "brokenDishes": shards,
                                        "timeForSmoothUpdateSlider": 0.3,
                                        "soundSource": {"ref": "Hit"}, "deathSound": {"ref": "Death"}}},
        ],
        "children": [
            {"name": "Hit", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/hit.wav"}}]},
            {"name": "Death", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/win.wav"}}]},
        ],
    })


def levels():
    shapes = ["Ring8", "Ring6Center", "Ring7", "Ring8", "Ring6Center"]
    directions = ["Left", "Right", "Left", "Variable", "Right"]
    out = []
    for n in range(1, 13):
        stages = []
        count = 3 + (n - 1) % 3  # 3, 4 or 5 stages
        for s in range(count):
            bombs = 0 if n < 3 else min(2, (n + s) // 4)
            if n == 3 and s == count - 1:
                bombs = 1
            direction = directions[(n + s) % len(directions)]
            if n == 4 and s == 1:
                direction = "Variable"
            stages.append({
                "name": "Level %d stage %d" % (n, s + 1),
                "_bombsOnStage": bombs,
                "_speedScale": round(0.55 + 0.05 * n + 0.06 * s, 3),
                "foodTemplate": "prefabs/food/" + shapes[(n + s) % len(shapes)],
                "_rotatingDirection": direction,
            })
        out.append({
            "bossTemplate": "prefabs/bosses/" + ("teapot" if n % 2 else "pan"),
            "_rotatingDirection": "Variable" if n > 4 else ("Left" if n % 2 else "Right"),
            "_bossSpeedScale": round(0.45 + 0.04 * n, 3),
            "_foodPieceTemplate": kind(KINDS[(n - 1) % len(KINDS)]),
            "_unlockingLevelsOnComplete": [n + 1] if n < 12 else [],
            "_stageData": stages,
        })
    write("LevelsData/LevelsData", {"_levelData": out})


def weapons_catalogue():
    items = []
    for i, (name, price) in enumerate([("knife", 0), ("fork", 150), ("cleaver", 300)]):
        items.append({
            "name": name.capitalize(), "weaponId": i + 1, "priceInShop": price, "isUnlocked": i == 0,
            "weaponShopActiveImage": "art/weapons/%s_icon.svg" % name,
            "weaponShopImage": "art/weapons/%s_icon.svg" % name,
            "weaponShadowShopImage": "art/weapons/%s_icon_locked.svg" % name,
            "weaponTemplate": "prefabs/weapons/" + name,
            "rotationType": "None",
        })
    write("WeaponsData", {"_kitchenWeaponData": items})


def boss_challenges():
    write("prefabs/bosses/BossChallangeParents", {
        "name": "BossChallangeParents",
        "components": [{"type": "BossChallangeParents", "fields": {
            "_challangeBossParent1": {"ref": "Left"}, "_challangeBossParent2": {"ref": "Right"}}}],
        "children": [{"name": "Left", "position": [-1.45, 0.4], "scale": 0.55},
                     {"name": "Right", "position": [1.45, -0.4], "scale": 0.55}],
    })
    # The challenge catalogues themselves: tools/content/make_challenges.py.


if __name__ == "__main__":
    food_shape("Ring8", 8, False, {0})
    food_shape("Ring7", 7, False, set())
    food_shape("Ring6Center", 6, True, {6})
    bits()
    for name in ("knife", "fork", "cleaver"):
        weapon(name)
    axe_holder()
    boss("teapot", [0.5, 0.432], 300)
    boss("pan", [0.393, 0.493], 400)
    levels()
    weapons_catalogue()
    boss_challenges()
