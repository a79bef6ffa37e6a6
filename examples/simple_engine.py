#!/usr/bin/env python3
"""A small outside engine for glissara-sim's match command (docs/engine-protocol.md).

For each of its deliveries it tries a few dozen draws and take-outs through
`glissara-sim deliver --batch`, which plays them with the game's own rules, and throws the
one whose resting stones score best.

    glissara-sim match --red "engine:python3 examples/simple_engine.py" --blue NORMAL --ends 3 --seed 1
"""
import argparse
import json
import subprocess
import sys


def send(message):
    sys.stdout.write(json.dumps(message, separators=(",", ":")) + "\n")
    sys.stdout.flush()


def value(stones, team, sheet):
    """The end's points if it ended now (ours positive), then how close each side lies."""
    bx, by = sheet["button"]
    radius = sheet["houseRadius"]
    house = sorted(
        (((s["x"] - bx) ** 2 + (s["y"] - by) ** 2) ** 0.5, s["team"])
        for s in stones if s["inPlay"]
    )
    house = [(d, t) for d, t in house if d <= radius]
    points = 0
    if house:
        leader = house[0][1]
        for _, t in house:
            if t != leader:
                break
            points += 1
        points = points if leader == team else -points
    nearness = sum((radius - d) / radius * (1 if t == team else -1) for d, t in house)
    return 10 * points + nearness


def candidates(position, sheet):
    """Draws around the button, and a take-out of each of the other side's stones near it."""
    bx, by = sheet["button"]
    shots = []
    for spin in (10, 14, 18):
        for dx in (-16, -8, 0, 8, 16):
            for step in range(8):
                shots.append({"spin": spin, "aimX": bx + dx, "aimY": by, "power": 8.6 + 0.2 * step})
    for s in position["stones"]:
        if s["inPlay"] and s["team"] != position["team"] and s["y"] > sheet["hogLineY"]:
            for power in (14, 17):
                shots.append({"spin": 14, "aimX": s["x"], "aimY": min(s["y"], 1975), "power": power})
    return shots


def choose(position, sheet, sim):
    laid = [{k: s[k] for k in ("slot", "team", "x", "y", "spinFrame")}
            for s in position["stones"] if s["inPlay"]]
    shots = candidates(position, sheet)
    lines = "".join(
        json.dumps(dict(shot, stones=laid, deliveryNumber=position["delivery"],
                        firstTeam=position["firstTeam"])) + "\n"
        for shot in shots
    )
    run = subprocess.run(sim + ["deliver", "--batch"], input=lines, capture_output=True, text=True)
    best, best_value = shots[0], None
    for shot, line in zip(shots, run.stdout.splitlines()):
        outcome = json.loads(line)
        if "stones" not in outcome:
            continue
        v = value(outcome["stones"], position["team"], sheet)
        if best_value is None or v > best_value:
            best, best_value = shot, v
    return best


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--sim", default="glissara-sim", help="the glissara-sim to try shots with")
    parser.add_argument("--gamepath", help="the game folder the match is played with, if any")
    args = parser.parse_args()
    sim = [args.sim] + (["--gamepath", args.gamepath] if args.gamepath else [])
    sheet = None
    for line in sys.stdin:
        message = json.loads(line)
        kind = message["type"]
        if kind == "hello":
            sheet = message["sheet"]
            send({"type": "ready", "name": "simple"})
        elif kind == "position":
            send(dict(choose(message, sheet, sim), type="shot"))
        elif kind == "matchOver":
            return


if __name__ == "__main__":
    main()
