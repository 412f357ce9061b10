#!/usr/bin/env python3
"""The layer check on a copy of the tree: each planted include adds exactly its own
edge to what the check prints, and allowed includes add nothing."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "check-layers")
REPO = os.path.dirname(os.path.dirname(HERE))
SCANNED = ("src", "server", "tests", "bench", "tools")
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")


def run(root, *extra):
    p = subprocess.run([sys.executable, CHECK, "--root", root, *extra], capture_output=True, text=True)
    return p.returncode, p.stdout.splitlines(), p.stderr


class PlantedIncludes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp(prefix="layers-")
        cls.base = os.path.join(cls.tmp, "base")
        for top in SCANNED:
            for folder, _, files in os.walk(os.path.join(REPO, top)):
                for f in files:
                    if f.endswith(SOURCES):
                        src = os.path.join(folder, f)
                        dst = os.path.join(cls.base, os.path.relpath(src, REPO))
                        os.makedirs(os.path.dirname(dst), exist_ok=True)
                        shutil.copy(src, dst)
        # Headers to aim at, so the cases do not depend on where game files live today.
        for path in ("src/gameplay/planted/Target.h", "src/gameplay/screens/PlantedScreen.h",
                     "src/online/screens/PlantedOnlineScreen.h", "src/shell/player/PlantedRecord.h",
                     "src/platform/core/PlantedEngine.h"):
            cls.write(cls.base, path, "#pragma once\n")
        cls.write(cls.base, "src/platform/physics/PlantedBody.h", "#pragma once\n#include <box2d/box2d.h>\n")
        cls.baseRc, cls.baseLines, _ = run(cls.base)
        cls.baseEdges = cls.baseLines[:-1]

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    @staticmethod
    def write(root, path, text):
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)

    def planted(self, path, text, also=()):
        root = os.path.join(self.tmp, "case")
        shutil.rmtree(root, ignore_errors=True)
        shutil.copytree(self.base, root)
        for p, t in [(path, text), *also]:
            self.write(root, p, t)
        rc, lines, err = run(root)
        self.assertEqual(err, "")
        return rc, lines

    def test_wrong_includes_print_their_edge_and_fail(self):
        cases = [
            ("src/platform/core/Planted.cpp", '#include "gameplay/planted/Target.h"\n',
             'src/platform/core/Planted.cpp:1: platform -> gameplay ("gameplay/planted/Target.h")'),
            ("src/gameplay/planted/Uses.cpp", '// uses a screen\n#include <vector>\n#include "gameplay/screens/PlantedScreen.h"\n',
             'src/gameplay/planted/Uses.cpp:3: gameplay -> screens ("gameplay/screens/PlantedScreen.h")'),
            ("src/gameplay/planted/Uses.cpp", "#include <SDL.h>\n",
             "src/gameplay/planted/Uses.cpp:1: gameplay -> SDL2 (<SDL.h>)"),
            ("src/gameplay/planted/Uses.cpp", '#include "SDL2/SDL.h"\n',
             'src/gameplay/planted/Uses.cpp:1: gameplay -> SDL2 ("SDL2/SDL.h")'),
            ("server/Planted.cpp", '#include "gameplay/planted/Target.h"\n',
             'server/Planted.cpp:1: server -> gameplay ("gameplay/planted/Target.h")'),
            ("server/Planted.cpp", "#include <SDL.h>\n",
             "server/Planted.cpp:1: server -> SDL2 (<SDL.h>)"),
            ("src/foundation/Planted.cpp", '#include "shell/player/PlantedRecord.h"\n',
             'src/foundation/Planted.cpp:1: foundation -> player+ui ("shell/player/PlantedRecord.h")'),
            ("src/shell/player/Planted.cpp", '#include "PlantedRecord.h"\n#include "../../gameplay/planted/Target.h"\n',
             'src/shell/player/Planted.cpp:2: player+ui -> gameplay ("../../gameplay/planted/Target.h")'),
            ("src/platform/core/Planted.cpp", "#  include <curl/curl.h>\n",
             "src/platform/core/Planted.cpp:1: platform -> libcurl (<curl/curl.h>)"),
            ("src/platform/render/Planted.cpp", "#include <imgui.h>\n",
             "src/platform/render/Planted.cpp:1: platform -> ImGui (<imgui.h>)"),
            ("src/platform/render/Planted.cpp", "#include <librsvg/rsvg.h>\n",
             "src/platform/render/Planted.cpp:1: platform -> librsvg (<librsvg/rsvg.h>)"),
            ("src/gameplay/planted/Uses.cpp", "#include <made_up_library.h>\n",
             "src/gameplay/planted/Uses.cpp:1: gameplay -> unknown library (<made_up_library.h>)"),
            ("src/newfolder/Thing.cpp", "#include <vector>\n",
             "src/newfolder/Thing.cpp:1: (no layer): its folder is in no line of the rules"),
        ]
        # An engine header that carries a library out of its subsystem, at the first step out.
        wrapper = [("src/gameplay/planted/Wrap.h", '#include "platform/physics/PlantedBody.h"\n')]
        cases += [
            ("src/gameplay/planted/Uses.cpp", '#include "platform/physics/PlantedBody.h"\n',
             'src/gameplay/planted/Uses.cpp:1: gameplay -> Box2D ("platform/physics/PlantedBody.h", which brings <box2d/box2d.h>)',
             ()),
            ("src/gameplay/planted/Uses.cpp", '#include "Wrap.h"\n',
             'src/gameplay/planted/Wrap.h:1: gameplay -> Box2D ("platform/physics/PlantedBody.h", which brings <box2d/box2d.h>)',
             wrapper),
        ]
        for path, text, edge, *also in cases:
            with self.subTest(edge=edge):
                rc, lines = self.planted(path, text, *also)
                self.assertEqual(rc, 1)
                self.assertEqual(sorted(lines[:-1]), sorted(self.baseEdges + [edge]))
                self.assertIn("breaks of the layer rules", lines[-1])

    def test_allowed_includes_add_nothing(self):
        cases = [
            ("src/online/screens/PlantedOnlineScreen.cpp",
             '#include "gameplay/screens/PlantedScreen.h"\n#include "gameplay/planted/Target.h"\n'),
            ("src/gameplay/planted/Uses.cpp",
             '#include "Target.h"\n#include "shell/player/PlantedRecord.h"\n#include "platform/core/PlantedEngine.h"\n'
             '#include <glm/vec2.hpp>\n#include <nlohmann/json.hpp>\n#include <cstdio>\n'),
            ("src/gameplay/planted/Uses.cpp", '/* #include "gameplay/screens/PlantedScreen.h"\n'
                                              '#include <SDL.h> */\n// #include <SDL.h>\n'),
            ("server/Planted.cpp", '#include "platform/core/PlantedEngine.h"\n#include <sqlite3.h>\n#include <boost/beast.hpp>\n'),
            ("src/app/Planted.cpp", '#include "gameplay/screens/PlantedScreen.h"\n#include "shell/player/PlantedRecord.h"\n'),
            ("tests/gameplay/PlantedTest.cpp", "#include <SDL.h>\n#include <gtest/gtest.h>\n#include \"gameplay/screens/PlantedScreen.h\"\n"),
            ("bench/bench_planted.cpp", "#include <pixman.h>\n#include <box2d/box2d.h>\n"),
            ("src/platform/physics/Planted.cpp", '#include <box2d/box2d.h>\n#include "PlantedBody.h"\n'),
            ("tests/platform/PlantedTest.cpp", '#include "platform/physics/PlantedBody.h"\n'),
        ]
        for path, text in cases:
            with self.subTest(path=path, text=text):
                rc, lines = self.planted(path, text)
                self.assertEqual(rc, self.baseRc)
                self.assertEqual(lines[:-1], self.baseEdges)

    def test_a_clean_tree_passes_with_one_line(self):
        root = os.path.join(self.tmp, "clean")
        self.write(root, "src/platform/core/A.h", "#pragma once\n#include <vector>\n")
        self.write(root, "src/gameplay/B.cpp", '#include "platform/core/A.h"\n')
        rc, lines, _ = run(root)
        self.assertEqual(rc, 0)
        self.assertEqual(lines, ["check-layers: 2 includes in 2 files keep the layer rules"])

    def test_unreadable_rules_or_root_stop_with_one_line(self):
        bad = os.path.join(self.tmp, "bad-rules.txt")
        with open(bad, "w") as f:
            f.write("layer platform src/platform/\nlayr gameplay src/gameplay/\n")
        for extra, message in (([ "--rules", bad], "bad-rules.txt:2"),
                               (["--rules", os.path.join(self.tmp, "missing.txt")], "cannot read the rules")):
            with self.subTest(message=message):
                rc, lines, err = run(self.base, *extra)
                self.assertEqual(rc, 2)
                self.assertEqual(lines, [])
                self.assertIn(message, err)
        rc, _, err = run(os.path.join(self.tmp, "nowhere"))
        self.assertEqual(rc, 2)
        self.assertIn("has no src/ folder", err)


if __name__ == "__main__":
    unittest.main()
