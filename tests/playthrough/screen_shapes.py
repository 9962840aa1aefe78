"""Level 1 on screens of every shape, through the headless driver: the visible area stays within the portrait
shapes the layout is made for (3 : 4 … 9 : 21), the pieces, the heads-up display and the rules' buttons lie
inside it without overlapping, and the level is won by taps."""
import argparse
import sys

import game_driver

# 1080 x 1500 is just taller than 3 : 4: the margins come in with little more room.
SCREENS = [(1920, 1080), (1000, 1000), (480, 640), (768, 1024), (820, 1180), (1080, 1500), (1080, 2400),
           (1440, 3440)]
# Level 1 won within its moves (see the solver's winning sequences): cells as (column, row).
WIN = [(0, 5), (5, 6), (3, 5), (1, 0)]
HUD = ("back/Itijiteisi.png", "back/Noren0.png", "back/Noren1.png")
RULES_BUTTONS = ("back/Gamesetumei/Hidari.png", "back/Gamesetumei/Migi.png", "back/Gamesetumei/Tojiru.png")


def inside(box, visible):
    left, bottom, w, h = box
    return left >= -0.01 and bottom >= -0.01 and left + w <= visible[0] + 0.01 and bottom + h <= visible[1] + 0.01


def overlap(a, b):
    return a[0] < b[0] + b[2] and b[0] < a[0] + a[2] and a[1] < b[1] + b[3] and b[1] < a[1] + a[3]


def centre(box):
    return box[0] + box[2] / 2, box[1] + box[3] / 2


def check_screen(game, width, height):
    problems = []
    say = problems.append
    screen = "screen %d %d\nlevel 1\nlaunch\nadvance 1\ndump\n" % (width, height)
    status, dumps, err = game_driver.run(game, screen)
    if status != 0 or not dumps:
        return ["the first run failed (%d): %s" % (status, err.strip()[-300:])]
    first = dumps[0]
    visible = first["visible"]
    if visible[0] != 480 or not 640 - 0.01 <= visible[1] <= 1120 + 0.01:
        say("visible area %s outside 480 x 640 … 1120" % visible)
    buttons = [n for n in first["nodes"] if n["visible"] and n.get("image") in RULES_BUTTONS]
    if len(buttons) != len(RULES_BUTTONS):
        say("the rules show %d of their %d buttons" % (len(buttons), len(RULES_BUTTONS)))
    for i, b in enumerate(buttons):
        if not inside(b["box"], visible):
            say("rules button %s at %s is off screen" % (b["image"], b["box"]))
        for other in buttons[i + 1:]:
            if overlap(b["box"], other["box"]):
                say("rules buttons %s and %s overlap" % (b["image"], other["image"]))
    close = [b for b in buttons if b["image"].endswith("Tojiru.png")]
    if not close:
        return problems
    x, y = centre(close[0]["box"])

    script = screen + "tap %.3f %.3f\nadvance 0.5\ndump\n" % (x, y)
    status, dumps, err = game_driver.run(game, script)
    if status != 0 or len(dumps) != 2:
        return problems + ["the second run failed (%d): %s" % (status, err.strip()[-300:])]
    board = dumps[1]
    if board["game"]["inputLocked"]:
        say("closing the rules left the board locked")
    pieces = [n for n in board["nodes"] if n["type"] == "armature" and 100 <= n["tag"] <= 188 and n["visible"]]
    hud = [n for n in board["nodes"] if n["visible"] and (n.get("image") in HUD or (n["type"] == "label" and n["z"] == 4))]
    if len(pieces) != 81:
        say("%d of 81 pieces shown" % len(pieces))
    if len(hud) < 6:
        say("only %d heads-up display nodes shown" % len(hud))
    for n in pieces + hud:
        if not inside(n["box"], visible):
            say("%s %s at %s is off screen" % (n["type"], n.get("image") or n.get("text") or n["tag"], n["box"]))
    # The pause button stays in sight: no armature drawn over it (a higher z than its menu, the node the
    # dump lists just before the item) may cover it.
    nodes = board["nodes"]
    if not any(n["visible"] and n.get("image") == "back/Itijiteisi.png" for n in nodes[1:]):
        say("no pause button shown")
    for i, n in enumerate(nodes):
        if n.get("image") != "back/Itijiteisi.png" or i == 0:
            continue
        for other in nodes:
            if (other["visible"] and other["type"] == "armature" and other["z"] > nodes[i - 1]["z"]
                    and overlap(other["box"], n["box"])):
                say("%s covers the pause button" % other.get("armature"))
    # The chef cat stands clear of the rest of the heads-up display (the curtain, the pause button, the counters).
    for cat in (n for n in nodes if n["visible"] and n.get("armature") == "Oya"):
        for h in hud:
            if overlap(cat["box"], h["box"]):
                say("the chef cat covers the heads-up display's %s" % (h.get("image") or h.get("text")))
    for h in hud:
        for p in pieces:
            if overlap(h["box"], p["box"]):
                say("the heads-up display's %s covers piece %d" % (h.get("image") or h.get("text"), p["tag"]))
    for i, p in enumerate(pieces):
        for q in pieces[i + 1:]:
            if overlap(p["box"], q["box"]):
                say("pieces %d and %d overlap" % (p["tag"], q["tag"]))
    # No black band: the room and the strip under it reach from the bottom edge to the top one.
    room = [n["box"] for n in board["nodes"] if n.get("image") in ("back/gback.png", "back/back1.png")]
    top = max((b[1] + b[3] for b in room), default=0)
    bottom = min((b[1] for b in room), default=visible[1])
    if top < visible[1] - 0.01 or bottom > 0.01:
        say("the backdrop covers %.1f … %.1f of the %.1f units" % (bottom, top, visible[1]))
    cells = {((p["tag"] - 100) // 10, (p["tag"] - 100) % 10): centre(p["box"]) for p in pieces}

    # A winning tap names a cell of the board as it is then; cells keep their places on screen, so each is
    # tapped at the centre the full board showed. Each move is left to finish before the next tap.
    moves = "".join("tap %.3f %.3f\nadvance 4\n" % cells[c] for c in WIN if c in cells)
    status, dumps, err = game_driver.run(game, script + moves + "advance 3\ndump\n")
    if status != 0 or len(dumps) != 3:
        return problems + ["the winning run failed (%d): %s" % (status, err.strip()[-300:])]
    end = dumps[2]
    if end["game"]["catsFreed"] != end["game"]["catCount"] or end["store"].get("UDSTAR001", 0) < 1:
        say("level 1 was not won by taps: %d of %d cats freed, stored rating %s" % (
            end["game"]["catsFreed"], end["game"]["catCount"], end["store"].get("UDSTAR001")))
    return problems


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--game", required=True)
    args = parser.parse_args()
    failed = False
    for width, height in SCREENS:
        problems = check_screen(args.game, width, height)
        print("%d x %d: %s" % (width, height, "ok" if not problems else "; ".join(problems)))
        failed |= bool(problems)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
