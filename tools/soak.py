#!/usr/bin/env python3
"""Random-key soak of a rostella binary in a tmux server of its own, bounded by time.

    tools/soak.py BINARY FOLDER SECONDS [SEED]

FOLDER holds the four data files (make one with build/rostella-init --sample FOLDER; set the
device of Setup 2 to a file so that printing reaches no spooler). Letters, digits, function
keys, Enter, Esc, arrows, PgUp/PgDn, Ins/Del, Ctrl-S, Ctrl-Q and pastes go in at random, with a
walk to a main menu item now and then. The program's stderr goes to FOLDER/../soak-SEED.txt (a
sanitizer build writes its reports there); a program that ends (Esc then Y) is started again.
Every 200 keys the screen is checked: when F1 and Esc change nothing for four seconds it is
reported as a possible hang. Not part of the test suite: the keys are random and it takes
minutes. Ends by itself; prints the keys sent, restarts, hangs and the size of stderr.
"""
import os
import random
import subprocess
import sys
import time

binary, folder, seconds = sys.argv[1], os.path.abspath(sys.argv[2]), float(sys.argv[3])
seed = int(sys.argv[4]) if len(sys.argv) > 4 else 1
rnd = random.Random(seed)
server = ["tmux", "-L", f"rostella-soak-{seed}"]
err = os.path.join(folder, "..", f"soak-{seed}.txt")
env = "ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
cmd = f"cd {folder} && exec env {env} {os.path.abspath(binary)} 2>>{err}"


def tmux(*args):
    return subprocess.run(server + list(args), capture_output=True, text=True)


def screen():
    return tmux("capture-pane", "-p", "-t", "s").stdout


def send(*keys):
    tmux("send-keys", "-t", "s", *keys)


KEYS = ["Enter", "Escape", "Up", "Down", "Left", "Right", "PPage", "NPage", "IC", "DC", "Home",
        "End", "BSpace", "Tab", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10",
        "C-s", "C-q", "C-t", "C-e", "Enter", "Escape", "n", "N"]
TEXT = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ,.-/*<>"

tmux("kill-server")
tmux("new-session", "-d", "-x", "80", "-y", "25", "-s", "s", cmd)
tmux("set-option", "-t", "s", "remain-on-exit", "on")
time.sleep(1.5)
keys = restarts = hangs = 0
start = time.time()
while time.time() - start < seconds:
    r = rnd.random()
    if r < 0.45:
        send(rnd.choice(KEYS))
    elif r < 0.8:
        send("-l", rnd.choice(TEXT))
    elif r < 0.85:  # a burst, as a terminal without bracketed paste sends one
        send("-l", "".join(rnd.choice("abc 0123\u00e9\u00fc") for _ in range(rnd.randint(5, 60))))
    elif r < 0.9:
        send("-l", "\x1b[200~" + "pasted text\nline two " * rnd.randint(1, 5) + "\x1b[201~")
    else:  # back to the main menu ("Quit this?" answered N) and into one of its items
        for _ in range(6):
            send("Escape")
        send("n")
        for _ in range(rnd.randint(0, 6)):
            send("Right")
        send("Enter")
    keys += 1
    time.sleep(0.01)
    if keys % 25 == 0 and tmux("display", "-p", "-t", "s", "#{pane_dead}").stdout.strip() == "1":
        restarts += 1
        tmux("respawn-pane", "-k", "-t", "s", cmd)
        time.sleep(1)
    if keys % 200 == 0:
        if os.path.exists(err) and os.path.getsize(err) > 0:
            print(f"seed {seed}: stderr not empty after {keys} keys", flush=True)
            break
        before = screen()
        send("F1")
        time.sleep(0.5)
        after_f1 = screen()
        send("Escape")
        time.sleep(0.5)
        if before == after_f1 == screen():
            time.sleep(3)
            if screen() == before:
                hangs += 1
                print(f"seed {seed}: possible hang after {keys} keys:\n{before}", flush=True)
size = os.path.getsize(err) if os.path.exists(err) else 0
print(f"seed {seed}: {keys} keys in {time.time() - start:.0f} s, {restarts} restarts, "
      f"{hangs} possible hangs, stderr {size} bytes", flush=True)
tmux("kill-server")
