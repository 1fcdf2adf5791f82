#!/usr/bin/env python3
"""The preview of the real bbcolour window, measured from outside, beside the
same web engine loading the same page from a file.

For each size: N characters pasted in lines of 300 (cursor at the end), then
one key typed (x, then BackSpace, then x: each a whole new preview of about
N characters). For each key, and for the same page loaded by a web view of
the preview's size and settings from a file (file_load_view, beside the
window, in the same run, right after the key):
  first screen: from the key (or the load request) to the first time the
                preview's pixels (the scroll bar left out) show something
                new that is not blank, polled from the X server every 2 ms;
  done:         the end of the renderer's last work, once the program (window
                and renderer) rests: no CPU for 250 ms;
  blank frames: rounds in which the view went blank (one colour) on the way.
Before each key and each load both programs rest 0.7 s.
The file's page is the preview HTML of the same text, byte for byte but the
colour digits: each page gets colours of its own (as each of the window's
previews does), so that its first screen can be told from the one before.
Usage: bench/preview_bench.py [build-dir] [rounds] [sizes, comma-separated]
(BBCOLOUR=path/to/bbcolour measures another build of the window;
BBCOLOUR_BENCH_ROUNDS=1 prints every round; BBCOLOUR_BENCH_FRAMES=folder
keeps every picture seen.)
"""
import ctypes
import glob
import os
import random
import signal
import statistics
import subprocess
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "desktop", "tests"))
from e2e_test import Session, TITLE, tree_memory, wait_for  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "release"))
ROUNDS = max(1, int(sys.argv[2])) if len(sys.argv) > 2 else 3
SIZES = [int(s) for s in sys.argv[3].split(",")] if len(sys.argv) > 3 else [1000, 10000, 30000, 100000, 300000]
# The program rests: no CPU for this long. Shorter than the pause after
# which the window collects the page's script heap (500 ms), which is
# housekeeping, not the preview.
QUIET = 0.25
BUSY_NS = 300_000  # more CPU than this in one 5 ms sample is work
STARTS = []  # when each measurement began, on the monotonic clock
SCROLL_BAR = 20  # pixels at the right edge of a view left out


def mixed_text(characters):
    """Mixed CJK and Latin text with a line break after every 299 characters."""
    return "".join("\n" if i % 300 == 299 else chr(ord("a") + i % 26) if i % 2 else chr(0x4E00 + (i * 37) % 0x5000)
                   for i in range(characters))


def cpu_ns(pids):
    """CPU time so far of all threads of `pids`."""
    total = 0
    for pid in pids:
        for stat in glob.glob(f"/proc/{pid}/task/*/schedstat"):
            try:
                with open(stat) as f:
                    total += int(f.read().split()[0])
            except (OSError, ValueError, IndexError):
                pass
    return total


def renderers(pid):
    """Renderer processes below `pid`: the children of its web engine's zygotes
    (they keep the zygote's command line)."""
    def children(p):
        return [int(c) for c in subprocess.run(["pgrep", "-P", str(p)], capture_output=True, text=True).stdout.split()]

    found = []
    for child in children(pid):
        try:
            with open(f"/proc/{child}/cmdline", "rb") as f:
                if b"--type=zygote" in f.read():
                    found += children(child)
        except OSError:
            pass
    return found


class Watch:
    """Every change of a rectangle of the screen, with its time."""

    def __init__(self, session, name, x, y, w, h):
        self.changes = []  # (seconds on the monotonic clock, hash)
        env = dict(session.env)
        if os.environ.get("BBCOLOUR_BENCH_FRAMES"):  # a folder to keep every picture in, to look at
            env["SCREEN_WATCH_FRAMES"] = os.path.join(os.environ["BBCOLOUR_BENCH_FRAMES"], name)
            os.makedirs(env["SCREEN_WATCH_FRAMES"], exist_ok=True)
        self.process = session.spawn([os.path.join(BUILD, "bench", "screen_watch"), str(x), str(y), str(w), str(h)],
                                     env=env, stdout=subprocess.PIPE, text=True)
        threading.Thread(target=self._read, daemon=True).start()
        wait_for(lambda: self.changes, "the first picture of the screen watcher")

    def _read(self):
        for line in self.process.stdout:
            ns, digest, blank = line.split()
            self.changes.append((int(ns) / 1e9, digest, blank == "1"))


class Keyboard:
    """Key presses through XTest, sent the moment they are asked for."""

    def __init__(self, display):
        self.x11 = ctypes.CDLL("libX11.so.6")
        self.xtst = ctypes.CDLL("libXtst.so.6")
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XFlush.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        assert self.display, "no X display"

    def key(self, name):
        code = self.x11.XKeysymToKeycode(self.display, self.x11.XStringToKeysym(name.encode()))
        self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XFlush(self.display)


def wait_or_none(condition):
    try:
        return condition()
    except AssertionError:
        return None


def settle(pids, quiet=2.0, timeout=120):
    """Waits until `pids` (both programs) have used no CPU for `quiet`
    seconds: longer than the window's pause before it collects the page's
    script heap, so that one program's housekeeping never falls into the
    other's measurement."""
    start = last_busy = time.monotonic()
    cpu = cpu_ns(pids)
    while time.monotonic() - last_busy < quiet and time.monotonic() - start < timeout:
        time.sleep(0.05)
        used = cpu_ns(pids)
        if used - cpu > 10 * BUSY_NS:  # a caret's blink is not work
            last_busy = time.monotonic()
        cpu = used


def measure(trigger, program, renderer, watch, timeout=300,
            changed_before=False):
    """Runs `trigger` and times (first screen, done) in ms, and tells
    whether the view went blank on the way: the first time the watched
    pixels show something new that is not blank (the new document's first
    screen: each page has colours of its own), and the end of the last CPU
    of the `renderer` processes once the `program`'s processes (the window
    and its renderers) all rest."""
    seen = len(watch.changes)
    before = watch.changes[-1][1]
    cpu, rendering = cpu_ns(program), cpu_ns(renderer)
    start = time.monotonic()
    STARTS.append(start)
    trigger()
    last_busy = last_rendering = None
    while True:
        time.sleep(0.005)
        now, used, rendered = time.monotonic(), cpu_ns(program), cpu_ns(renderer)
        if used - cpu > BUSY_NS:
            last_busy = now
        if rendered - rendering > BUSY_NS:
            last_rendering = now
        cpu, rendering = used, rendered
        changed = changed_before or any(digest != before for _, digest, _ in watch.changes[seen:])
        if changed and last_rendering and now - last_busy > QUIET:
            break
        if now - start > timeout:
            raise AssertionError("the preview did not come to rest")
    changes = [c for c in watch.changes[seen:] if c[0] >= start] or watch.changes[-1:]
    first = next((t for t, digest, blank in changes if not blank and digest != before), changes[-1][0])
    flashed = any(blank for _, _, blank in changes)
    done = max(last_rendering, changes[-1][0])
    return (first - start) * 1000, (done - start) * 1000, flashed


def main():
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # the X server and the window go too
    if os.getuid() == 0:
        os.environ["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
    s = Session()
    try:
        tmp = s.tmp
        env = dict(s.env, MESA_SHADER_CACHE_DISABLE="true")
        app = s.spawn([os.environ.get("BBCOLOUR", os.path.join(BUILD, "desktop", "bbcolour"))], env=env,
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        window = wait_for(lambda: s.windows(TITLE), "the window")[0]
        x, y = s.window_origin(window)
        floor = subprocess.Popen([os.path.join(BUILD, "bench", "file_load_view"), "900", "100"], env=env,
                                 stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        s.processes.append(floor)
        floor_pid = [0]

        def read_floor():
            for line in floor.stdout:
                if line.startswith("pid "):
                    floor_pid[0] = int(line.split()[1])

        threading.Thread(target=read_floor, daemon=True).start()
        ours = Watch(s, "ours", x + 16, y + 296, 296 - SCROLL_BAR, 152)  # 超文本浏览框1 inside 分组框3
        theirs = Watch(s, "file", 900, 100, 296 - SCROLL_BAR, 152)
        wait_for(lambda: floor_pid[0] and renderers(app.pid), "both renderers", timeout=120)
        s.x("xdotool", "windowfocus", "--sync", window, check=True)
        keyboard = Keyboard(s.display)
        colours = random.Random(1)

        def page(text, name):
            # The preview HTML of `text` as the window makes it (a line break
            # is the units CR and LF), with colours of its own, so that each
            # page looks different from the one before.
            units = text.replace("\n", "\r\n")
            html = "".join(f'<span style="color:#{colours.randrange(1 << 24):06X} ">{u}</span>' for u in units)
            path = os.path.join(tmp, name)
            with open(path, "w", encoding="utf-8") as f:
                f.write('<meta charset="utf-8">' + html)
            return path

        def load(path):
            floor.stdin.write(path + "\n")
            floor.stdin.flush()

        print(f"{'characters':>10} {'first screen: ours / file':>27} {'done: ours / file':>22} {'ratios':>14}"
              f" {'blank frames: ours / file':>27}")
        for n in SIZES:
            text = mixed_text(n - 1)
            pages = [page(text + ("x" if r % 2 == 0 else ""), f"{n}-{r}.html") for r in range(ROUNDS + 1)]
            s.set_clipboard(text)
            wait_for(lambda: s.clipboard() == text, "the clipboard to hold the text")

            def paste():
                # A paste sent before the window is ready for it is lost: again.
                seen = len(ours.changes)
                s.x("xdotool", "windowfocus", "--sync", window, check=True)
                s.x("xdotool", "key", "ctrl+a", "ctrl+v", check=True)
                return wait_for(lambda: len(ours.changes) > seen, "the paste's preview", timeout=20)

            wait_for(lambda: wait_or_none(paste), "a paste that lands", timeout=300)
            ours_renderer = renderers(app.pid)
            measure(lambda: None, [app.pid] + ours_renderer, ours_renderer, ours, changed_before=True)
            floor_processes = [floor.pid, floor_pid[0]]
            measure(lambda: load(pages[ROUNDS]), floor_processes, [floor_pid[0]], theirs)  # the floor at this size
            ours_first, ours_done, file_first, file_done, ours_blank, file_blank = [], [], [], [], 0, 0
            for r in range(ROUNDS):
                ours_renderer = renderers(app.pid)
                settle([app.pid, floor.pid, floor_pid[0]] + ours_renderer)
                f, d, flashed = measure(lambda: keyboard.key("x" if r % 2 == 0 else "BackSpace"),
                                        [app.pid] + ours_renderer, ours_renderer, ours)
                settle([app.pid, floor.pid, floor_pid[0]] + ours_renderer)
                ff, fd, file_flashed = measure(lambda: load(pages[r]), floor_processes, [floor_pid[0]], theirs)
                ours_first.append(f), ours_done.append(d), file_first.append(ff), file_done.append(fd)
                ours_blank += flashed
                file_blank += file_flashed
                if os.environ.get("BBCOLOUR_BENCH_ROUNDS"):
                    print(f"   round {r} (key at {STARTS[-2]:.3f} s, load at {STARTS[-1]:.3f} s): "
                          f"first {f:.0f} / {ff:.0f} ms, done {d:.0f} / {fd:.0f} ms, "
                          f"renderer {sum(map(tree_memory, ours_renderer)) / 2**20:.0f} / {tree_memory(floor_pid[0]) / 2**20:.0f} MiB", flush=True)
            m = statistics.median
            print(f"{n:>10} {m(ours_first):>12.0f} / {m(file_first):>5.0f} ms"
                  f" {m(ours_done):>10.0f} / {m(file_done):>5.0f} ms"
                  f"   {m(ours_first) / m(file_first):>4.2f} {m(ours_done) / m(file_done):>5.2f}"
                  f" {ours_blank:>16} / {file_blank}", flush=True)
        print(f"(medians of {ROUNDS}; first screen: the first new picture that is not blank, polled every 2 ms; "
              f"done: the renderer's last work before the program rests {QUIET * 1000:.0f} ms; ratios: ours / file; "
              f"blank frames: rounds in which the view went blank on the way)")
        floor.stdin.close()
    finally:
        s.close()


if __name__ == "__main__":
    main()
