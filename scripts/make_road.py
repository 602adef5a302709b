#!/usr/bin/env python3
"""Writes tests/playthroughs/road.scn: the typical road of a new player, made of the winning
playthroughs. From a fresh store: the splash, the main menu, each main-menu level in turn with
NEXT, then the extended menu and its levels in turn with NEXT, as far as winning
playthroughs exist without a gap. Each level's steps are those of its own playthrough, from
the moment the level's scene has loaded up to its NEXT; "since the mark" checks look from the
loading of the level's scene on, as in its own file.

Run it again when a playthrough changes: scripts/make_road.py
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
PLAYTHROUGHS = ROOT / "tests" / "playthroughs"


def words(line):
    return line.split("#", 1)[0].split()


def level_steps(path):
    """The steps of a playthrough after its level has loaded, up to (not with) NEXT."""
    lines = path.read_text().splitlines()
    start = None
    for i, line in enumerate(lines):
        w = words(line)
        if w[:2] == ["load", "GamePlay"] or w[:3] == ["expect", "scene", "GamePlay"]:
            start = i + 1
            break
    if start is None:
        sys.exit(f"{path}: no 'load GamePlay' to start the level from")
    out = []
    for line in lines[start:]:
        w = words(line)
        if len(w) == 2 and w[0] == "press" and w[1].endswith("/Next"):
            break
        out.append(line)
    while out and not out[-1].strip():
        out.pop()
    return out


def file_for(flow, n):
    p = PLAYTHROUGHS / f"{flow}-{n:02d}-win.scn"
    return p if p.exists() else None


def main():
    road = [
        "# The typical road of a new player, from a fresh store: the splash, the main menu, each",
        "# main-menu level in turn with NEXT, then the extended menu's levels in turn with NEXT.",
        "# Each level plays the steps of its own winning playthrough (tests/playthroughs/).",
        "# Made by scripts/make_road.py from them; run it again when they change.",
        "load 0",
        "run 3.1",
        "expect scene MainMenu",
        "press Menu/Menu_Panel/Play",
        "frames 1",
        "press Menu/Level_Selection/1",
        "run 3.1",
        "expect scene GamePlay",
    ]
    reached = []
    stopped = ""
    for n in range(1, 12):
        f = file_for("main", n)
        if not f:
            break
        if n > 1:
            road += [
                "press Canvas/WinPanel/Next",
                "mark",
                "frames 1",
                "expect scene MainMenu",
                "run 3.1",
                "expect scene GamePlay",
                f"expect store Level_No {n}",
            ]
        road += ["", f"# --- main-menu level {n} ({f.name})"] + level_steps(f)
        reached.append(f"main {n}")
    else:
        # The last main-menu level ends on the panel controller's complete panel: its NEXT
        # opens the extended menu's level list, where level 1 is one press away.
        road += [
            "press Canvas/LevelCompletePanel/Next",
            "mark",
            "frames 2",
            "expect scene MainMenu",
            "expect shown ExtendedMenu/LevelList/Page1",
            "press ExtendedMenu/LevelList/Page1/12",
            "run 3.1",
            "expect scene GamePlay",
        ]
        for n in range(1, 13):
            f = file_for("extended", n)
            if not f:
                break
            if n > 1:
                page = (n - 1) // 4 + 1
                road += [
                    "press Canvas/LevelCompletePanel/Next",
                    "mark",
                    "frames 2",
                    "expect scene MainMenu",
                    f"press ExtendedMenu/LevelList/Page{page}/{11 + n}",
                    "run 3.1",
                    "expect scene GamePlay",
                    f"expect store Level_No {11 + n}",
                ]
            steps = level_steps(f)
            road += ["", f"# --- extended level {n} ({f.name})"] + steps
            reached.append(f"extended {n}")
            won_there = any(words(l) == ["expect", "shown", "Canvas/WinPanel"] for l in steps)
            completed = any(words(l) == ["expect", "shown", "Canvas/LevelCompletePanel"] for l in steps)
            if won_there and not completed:
                # Won through the main-menu flow's win panel alone: its NEXT leads out of this
                # flow and the next level of the list stays locked, so the road ends here.
                road += ["", f"# Extended level {n} ends on the main-menu flow's win panel; the road ends here."]
                stopped = f"extended {n} ends on the main-menu flow's win panel"
                break
    (PLAYTHROUGHS / "road.scn").write_text("\n".join(road) + "\n")
    print("road.scn: " + ", ".join(reached) + (f" (stopped: {stopped})" if stopped else ""))


if __name__ == "__main__":
    main()
