#!/usr/bin/env python3
"""An engine for the match tool's tests: plays plain legal shots (mode slider: swept with the
slider at both its ends), and in the matches with an even seed breaks the protocol the way its
mode says. It leaves a sleeping child behind on purpose, so
that the tests can see the tool stop the engine's whole process group."""
import json
import os
import signal
import subprocess
import sys
import time

mode, marker = sys.argv[1], sys.argv[2]
subprocess.Popen([sys.executable, "-c", "import time; time.sleep(600)", marker], stdin=subprocess.DEVNULL)


def send(text):
    sys.stdout.write(text + "\n")
    sys.stdout.flush()


def shot(position):
    # Draws that vary with the delivery, so that the stones move differently each time.
    n = position["delivery"]
    s = {"type": "shot", "spin": 10 + n % 3 * 4, "aimX": 105 + 4 * (n % 7), "aimY": 1742, "power": 8.8 + 0.1 * (n % 9)}
    if mode == "slider":
        # Swept straight with the slider at its MAX end, then at its MIN end, then back.
        s["controls"] = [[40, "tap", 2], [55, "strength", 0], [75, "strength", 69], [95, "strength", 0]]
    return s


faulty = False
shots = 0
for line in sys.stdin:
    message = json.loads(line)
    if message["type"] == "hello":
        faulty = message["seed"] % 2 == 0
        if faulty and mode == "exits":
            sys.exit(3)
        send(json.dumps({"type": "ready"}))
    elif message["type"] == "position":
        shots += 1
        if faulty and shots == 3:
            if mode == "silent":
                time.sleep(600)
            elif mode == "junk":
                send("hello there")
            elif mode == "range":
                send(json.dumps(dict(shot(message), power=99)))
            elif mode == "crash":
                os.kill(os.getpid(), signal.SIGSEGV)
            elif mode == "twice":
                # Both lines in one write, so that they reach the tool together.
                send(json.dumps(shot(message)) + "\n" + json.dumps(shot(message)))
                continue
        if faulty and mode == "flood":
            sys.stderr.write("x" * 1000 + "\n" * 1 * (shots % 2) + "y" * 600000)
            sys.stderr.flush()
        if faulty and mode == "slow":
            time.sleep(1.0)
        send(json.dumps(shot(message)))
    elif message["type"] == "matchOver":
        break
