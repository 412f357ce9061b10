#!/usr/bin/env python3
"""Writes the game's prefabs and catalogues (assets/prefabs, LevelsData, WeaponsData).

The numbers live here so the level design can be re-tuned in one place; the
generated JSON files are committed and are what the game reads.
Run: python3 tools/content/make_content.py
"""
import json
import math
import os

import art

ROOT = os.path.join(os.path.dirname(__file__), "..", "..", "assets")
KINDS = ["pizza", "sausage", "sushi", "cake", "watermelon", "cookie"]
FOODS = KINDS + list(art.NEW_FOODS)  # every kind of food the levels serve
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
    for kind in FOODS:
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


# The weapons in shop order: id, name, price, mass (the launcher's impulse is 34, so
# a weapon flies at 34 / mass units a second: heavier is slower to aim, never
# faster than 2 units per 0.02 s physics step), blade half width, throw sound.
# The whisk is the store-page weapon (granted for visiting the game's page).
WEAPONS = [
    (1, "knife", 0, 1.0, 0.3, "throw"),
    (2, "fork", 150, 1.1, 0.3, "throw_fork"),
    (3, "cleaver", 300, 1.4, 0.3, "throw_cleaver"),
    (4, "spoon", 100, 0.9, None, "throw_spoon"),
    (5, "spatula", 200, 1.2, None, "throw_spatula"),
    (6, "whisk", 0, 0.8, None, "throw_whisk"),
    (7, "ladle", 250, 1.3, None, "throw_ladle"),
    (8, "skewer", 350, 0.7, None, "throw_skewer"),
    (9, "pizzacutter", 400, 1.15, None, "throw_pizzacutter"),
    (10, "chopsticks", 500, 0.75, None, "throw_chopsticks"),
]
STORE_PAGE_WEAPON = "whisk"
LAUNCH_IMPULSE = 34
PHYSICS_STEP = 0.02
DISPLAY_NAMES = {"pizzacutter": "Pizza cutter"}


def weapon(name, mass, half_width, sound):
    if half_width is not None:
        blade = [[-half_width, 0.0], [half_width, 0.0], [half_width, 2.2], [-half_width, 2.2]]
    else:
        blade = art.blade_outline(name)
    widest = max(abs(x) for x, _ in blade)
    top = max(y for _, y in blade)
    box = [[-widest, -1.05], [widest, -1.05], [widest, top], [-widest, top]]
    handle = [[-0.3, -1.05], [0.3, -1.05], [0.3, 0.0], [-0.3, 0.0]]
    write("prefabs/weapons/" + name, {
        "name": DISPLAY_NAMES.get(name, name.capitalize()), "tag": "Weapon", "scale": 0.8,
        "components": [
            {"type": "Rigidbody2D", "fields": {"gravityScale": 0, "isBullet": True, "mass": mass, "freezeRotation": True}},
            {"type": "PolygonCollider2D", "fields": {"paths": [box]}},
            {"type": "Weapon", "fields": {
                "_collider": {"ref": "."}, "_rigidBody": {"ref": "."},
                "_bladeCollider": {"ref": "Blade"}, "_handleCollider": {"ref": "Handle"},
                "_shootAudioClip": "sounds/%s.wav" % sound, "rikochetSound": {"ref": "Ricochet"}, "rotate": False}},
        ],
        "children": [
            {"name": "Ricochet", "components": [{"type": "AudioSource", "fields": {"clip": "sounds/ricochet.wav"}}]},
            {"name": "Blade", "components": [
                sprite("art/weapons/%s_blade.svg" % name, 8, [0.5, 0.029]),
                {"type": "PolygonCollider2D", "fields": {"isTrigger": True, "paths": [blade]}}]},
            {"name": "Handle", "components": [
                sprite("art/weapons/%s_handle.svg" % name, 8, [0.5, 0.942]),
                {"type": "PolygonCollider2D", "fields": {"isTrigger": True, "paths": [handle]}}]},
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


# Bosses and their health (a stuck weapon takes 100).
BOSSES = [("teapot", [0.5, 0.432], 300), ("pan", [0.393, 0.493], 400), ("toaster", [0.5, 0.432], 300),
          ("mug", [0.5, 0.432], 300), ("pot", [0.5, 0.432], 400), ("blender", [0.5, 0.432], 400),
          ("microwave", [0.5, 0.432], 400), ("grater", [0.5, 0.432], 400)]

# The map's four regions in map order: the cat's costume, the waypoints of the
# cat's path that the region's levels sit on (the costume follows the waypoint),
# the region's food and its bosses. Each region has LEVELS_PER_REGION levels.
REGIONS = [
    ("USA", (0, 14), ["pizza", "cookie", "donut", "sausage"], ["teapot", "toaster", "mug"]),
    ("Japan", (15, 36), ["sushi", "onigiri", "watermelon"], ["pot", "teapot", "microwave"]),
    ("France", (37, 50), ["croissant", "cheese", "macaron", "cake"], ["pan", "blender", "mug"]),
    ("Italian", (51, 64), ["pizza", "lemon", "sausage"], ["grater", "pot", "pan", "microwave"]),
]
LEVELS_PER_REGION = 12
# A side level is a dead end off the main path: the level before it opens both it
# and the next main level (8, 20, 32, 44; 6 -> 7 and 9 -> 10 stay on the main path).
SIDE_POSITION = 7
SHAPES = ["Ring6Center", "Ring7", "Ring8"]
# A reversing plate turns at least this fast: slower, its stage drags on through more
# reversals, each of which fools a casual player for a reaction time.
VARIABLE_SPEED = 0.8


def difficulty(n, total):
    """0 at level 1, 1 at the last: three quarters a steady climb over the map, one
    quarter a climb within the region, so each region opens a little gentler
    than the last one ended."""
    x = (n - 1) / float(total - 1)
    p = (n - 1) % LEVELS_PER_REGION
    return 0.75 * x + 0.25 * p / float(LEVELS_PER_REGION - 1)


def level_stages(n, d):
    """Stage count, speed, turning and bombs all rise with the difficulty d.

    - stages: 3 at first, one more as d passes a quarter and three quarters, and one
      more on every third level (a longer level between two shorter ones), at most 5;
    - speed: 0.55 to 0.9 of the plate's turn, a little faster on each later stage;
    - turning (Variable, the plate reverses now and then, which fools a player for a
      reaction time): from level 4 on the middle stage reverses, slower than a plate
      turning one way (0.45 of its speed at first, 0.8 at the end); the boss reverses
      in the second half of the map;
    - bombs: none on levels 1-2, one on the last stage of levels 3-4, then one on
      every stage whose plate turns one way (a reversing plate is its stage's whole
      challenge: it hides none), so a level's bombs rise with its stages, from 1 to 4.
      Two bombs on one plate leave a casual player too few safe moments: never.
    """
    p = (n - 1) % LEVELS_PER_REGION
    count = min(5, 3 + int(round(1.5 * d)) + (1 if p % 3 == 1 else 0))
    turning = {}
    if n >= 4:
        turning[count // 2] = True
    stages = []
    for s in range(count):
        variable = s in turning
        if n <= 2:
            bombs = 0
        elif n <= 4:
            bombs = 1 if s == count - 1 else 0
        elif variable:
            bombs = 0
        else:
            bombs = 1
        direction = "Variable" if variable else ("Left" if (n + s) % 2 else "Right")
        speed = 0.55 + 0.35 * d + 0.04 * s
        stages.append({
            "name": "Level %d stage %d" % (n, s + 1),
            "_bombsOnStage": bombs,
            "_speedScale": round(max(VARIABLE_SPEED, speed) if variable else speed, 3),
            "foodTemplate": "prefabs/food/" + ("Ring6Center" if variable else SHAPES[(n - 1 + s) % len(SHAPES)]),
            "_rotatingDirection": direction,
        })
    return stages


def levels():
    total = LEVELS_PER_REGION * len(REGIONS)
    out = []
    for n in range(1, total + 1):
        r, p = divmod(n - 1, LEVELS_PER_REGION)
        country, (low, high), foods, bosses = REGIONS[r]
        d = difficulty(n, total)
        before = low + int(p * (high - low + 1) / float(LEVELS_PER_REGION))
        if n == total:
            unlocks = []
        elif p == SIDE_POSITION:
            unlocks = []
        elif p == SIDE_POSITION - 1:
            unlocks = [n + 1, n + 2]
        else:
            unlocks = [n + 1]
        out.append({
            "bossTemplate": "prefabs/bosses/" + bosses[p % len(bosses)],
            "_rotatingDirection": "Variable" if n > 2 * LEVELS_PER_REGION else ("Left" if n % 2 else "Right"),
            "_bossSpeedScale": round(0.45 + 0.45 * d, 3),
            "_foodPieceTemplate": kind(foods[p % len(foods)]),
            "_unlockingLevelsOnComplete": unlocks,
            "country": country,
            "wayPointBeforeBoss": before,
            "wayPointAfterBoss": before + 1,
            "_stageData": level_stages(n, d),
        })
    write("LevelsData/LevelsData", {"_levelData": out})


def manifest(made):
    path = os.path.join(ROOT, "art", "manifest.json")
    with open(path) as f:
        doc = json.load(f)
    doc["files"].update(made)
    doc["files"] = dict(sorted(doc["files"].items()))
    with open(path, "w") as f:
        json.dump(doc, f, indent=1, ensure_ascii=False)
        f.write("\n")


def weapons_catalogue():
    items = []
    for wid, name, price, mass, _, _ in WEAPONS:
        assert LAUNCH_IMPULSE / mass * PHYSICS_STEP < 2, name + " would skip thin pieces"
        items.append({
            "name": DISPLAY_NAMES.get(name, name.capitalize()), "weaponId": wid, "priceInShop": price,
            "isUnlocked": wid == 1, "isAds": name == STORE_PAGE_WEAPON,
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
    manifest(art.write_all(ROOT))
    food_shape("Ring8", 8, False, {0})
    food_shape("Ring7", 7, False, set())
    food_shape("Ring6Center", 6, True, {6})
    bits()
    for _, name, _, mass, half_width, sound in WEAPONS:
        weapon(name, mass, half_width, sound)
    axe_holder()
    for name, pivot, health in BOSSES:
        boss(name, pivot, health)
    levels()
    weapons_catalogue()
    boss_challenges()
