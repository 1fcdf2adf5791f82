#!/usr/bin/env python3
"""The real bbcolour.exe under Wine, driven from outside with public X tools.

Each test gets an X server, openbox, a Wine prefix and a HOME of its own, and
starts the program itself. Every wait is for a condition, with a generous
timeout. The expected markup comes from the Linux bbcolour-cli (BBCOLOUR_CLI)
for the same text.

Wine delivers a RegisterHotKey key only while one of its own windows has the
focus (on Windows the hotkey is global), so F2 is always pressed with the
program's window or its message box focused: these tests prove the road from
WM_HOTKEY to the clipboard and the box, not the system-wide grab.
"""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests"))
import e2e_test  # noqa: E402
from e2e_test import CONFIRM_TITLE, TIMEOUT, TITLE, wait_for  # noqa: E402

BBCOLOUR_EXE = os.environ.get("BBCOLOUR_EXE", "bbcolour.exe")
BBCOLOUR_CLI = os.environ.get("BBCOLOUR_CLI", "bbcolour-cli")
BBCOLOUR_PROBE = os.environ.get("BBCOLOUR_PROBE", "win32_probe.exe")
SCREEN = (1280, 1024)
OUTER = (336, 516)
TAG = re.compile(r"\[color=#([0-9A-F]{6})\](.*?)\[/color\]", re.S)


def cli_markup(text):
    """The Linux engine's markup for `text`, from a fresh colour sequence."""
    r = subprocess.run([BBCOLOUR_CLI], input=text.encode(), capture_output=True, timeout=TIMEOUT, check=True)
    return r.stdout.decode()


class Colours:
    """The engine's colour sequence: a 32-bit LCG from state 1, three draws
    per unit, each value mod 256. Restated here only to move the Linux
    engine's markup to where the window's sequence stands after earlier
    changes; the first change needs none of it."""

    def __init__(self):
        self.state = 1

    def draw(self):
        self.state = (self.state * 214013 + 2531011) & 0xFFFFFFFF
        return (self.state >> 16) & 0x7FFF

    def colour(self):
        return "".join(f"{self.draw() % 256:02X}" for _ in range(3))


def expected_after(changes):
    """The code box after the input box held each text of `changes` in
    turn: the Linux markup of the last, its colours drawn after those of
    every earlier text."""
    colours = Colours()
    for text in changes[:-1]:
        for _ in TAG.findall(cli_markup(text)):
            colours.colour()
    return TAG.sub(lambda m: f"[color=#{colours.colour()}]{m.group(2)}[/color]", cli_markup(changes[-1]))


class Session(e2e_test.Session):
    """The Linux tests' X server and openbox, with a Wine prefix of its own,
    at `dpi` (Windows' display scale: 96 is 100 %), in the locale `lang`."""

    def __init__(self, dpi=96, screen=SCREEN, lang="zh_CN.UTF-8"):
        super().__init__(window_manager=True, screen="%dx%d" % screen)
        home = os.path.join(self.tmp, "home")
        os.mkdir(home)
        # A prefix and HOME of the test's own; no menu entries written
        # anywhere; zh_CN so that captions and buttons show Chinese.
        self.env.update({"HOME": home, "WINEPREFIX": os.path.join(self.tmp, "prefix"),
                         "WINEDLLOVERRIDES": "winemenubuilder.exe=d", "WINEDEBUG": "-all", "LANG": lang})
        # Wine's .NET and HTML engines are not in Debian: their installers are skipped.
        subprocess.run(["wineboot", "-i"], env=dict(self.env, WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="),
                       capture_output=True, timeout=180, check=True)
        # Wine draws the window's own frame, as Windows does, instead of
        # asking openbox for one: the X window is then the whole window
        # rectangle, and its outer size can be measured.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Decorated", "/d", "N", "/f"],
                       env=self.env, capture_output=True, timeout=120, check=True)
        if dpi != 96:
            # Wine reads the scale at each program's start from here.
            subprocess.run(["wine", "reg", "add", r"HKCU\Control Panel\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                            "/d", str(dpi), "/f"], env=self.env, capture_output=True, timeout=120, check=True)

    def geometry(self, window):
        """(x, y, width, height) of `window` on the screen."""
        info = self.x("xwininfo", "-id", window)
        return tuple(int(re.search(pattern, info).group(1)) for pattern in
                     (r"Absolute upper-left X:\s+(-?\d+)", r"Absolute upper-left Y:\s+(-?\d+)",
                      r"Width: (\d+)", r"Height: (\d+)"))

    def close(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True, timeout=TIMEOUT)
        super().close()


class WineE2E(unittest.TestCase):
    DPI, SCREEN, LANG = 96, SCREEN, "zh_CN.UTF-8"

    def setUp(self):
        self.s = Session(self.DPI, self.SCREEN, self.LANG)
        self.addCleanup(self.s.close)
        self.app = self.s.spawn(["wine", BBCOLOUR_EXE], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = wait_for(lambda: self.s.windows(TITLE), "the main window")[0]
        self.wait_for_keys()

    def wait_for_keys(self):
        """Waits until keys reach the program: Wine drops the keys that come
        before its window has taken the focus it was given. F2 shows a box
        once they arrive; it copies the still empty code box and changes
        nothing else."""
        def box_shown():
            self.focus(self.window)
            self.s.x("xdotool", "key", "F2", check=True)
            try:
                return wait_for(lambda: self.s.windows(CONFIRM_TITLE), "a box", timeout=5)
            except AssertionError:
                return None

        wait_for(box_shown, "F2 to reach the program")
        self.close_boxes()
        wait_for(lambda: self.s.x("xdotool", "getactivewindow").strip() == self.window, "the window active again")

    def focus(self, window):
        self.s.x("xdotool", "windowactivate", "--sync", window, check=True)

    def type(self, text):
        self.s.x("xdotool", "type", "--delay", "60", text, check=True)

    def press_f2(self, boxes, what="the confirmation box"):
        """F2, with a window of the program focused; waits for `boxes` boxes."""
        self.s.x("xdotool", "key", "F2", check=True)
        return wait_for(lambda: len(self.s.windows(CONFIRM_TITLE)) == boxes and self.s.windows(CONFIRM_TITLE), what)

    def close_boxes(self):
        """Closes the boxes one at a time, the newest first."""
        while True:
            boxes = self.s.windows(CONFIRM_TITLE)
            if not boxes:
                return
            self.s.x("xdotool", "windowactivate", "--sync", boxes[-1])  # may be gone meanwhile
            self.s.x("xdotool", "key", "Return", check=True)
            wait_for(lambda: len(self.s.windows(CONFIRM_TITLE)) < len(boxes), "a box to close")

    def paste(self, text):
        """Pastes `text` into the input box: one change. The way in for
        characters xdotool cannot type into Wine."""
        self.s.set_clipboard(text)
        wait_for(lambda: self.s.clipboard() == text, "the clipboard to hold the text")
        self.focus(self.window)
        self.s.x("xdotool", "key", "ctrl+v", check=True)

    def test_WindowIsCentredWithItsOuterSize(self):
        x, y, width, height = self.s.geometry(self.window)
        self.assertEqual((width, height), OUTER)
        self.assertEqual((x, y), ((SCREEN[0] - OUTER[0]) // 2, (SCREEN[1] - OUTER[1]) // 2))
        hints = self.s.x("xprop", "-id", self.window, "WM_NORMAL_HINTS", "_MOTIF_WM_HINTS")
        self.assertEqual(re.search(r"minimum size: (\d+ by \d+)", hints).group(1),
                         re.search(r"maximum size: (\d+ by \d+)", hints).group(1), "not resizable")
        functions = int(re.search(r"_MOTIF_WM_HINTS\(_MOTIF_WM_HINTS\) = (\w+), (\w+)", hints).group(2), 0)
        self.assertFalse(functions & (8 | 16), "no minimise or maximise")  # MWM_FUNC_MINIMIZE, MWM_FUNC_MAXIMIZE
        self.assertTrue(functions & 32, "can be closed")  # MWM_FUNC_CLOSE
        self.assertIn("Icon (32 x 32)", self.s.x("xprop", "-id", self.window, "_NET_WM_ICON"))

    def test_TypingFillsTheCodeBoxWithTheEnginesMarkup(self):
        self.type("ab]<")
        expected = expected_after(["a", "ab", "ab]", "ab]<"])
        self.press_f2(1)
        self.assertEqual(wait_for(lambda: self.s.clipboard() == expected and expected, "the markup of ab]<"),
                         expected)
        self.assertIsNone(self.app.poll())

    def test_PastedCharactersOfEveryKindSurvive(self):
        # CJK, an emoji, a CJK Extension B character, a line break: the
        # first change of the program, so the markup is the Linux engine's
        # byte for byte, line break as CR LF.
        text = "彩色😀𠀀\nz"
        expected = cli_markup(text.replace("\n", "\r\n"))
        self.assertEqual(TAG.sub(r"\2", expected), "彩色😀𠀀\r\nz")
        for attempt in range(3):
            self.paste(text)
            self.press_f2(1)
            copied = wait_for(lambda: (lambda c: c if c in (expected, "") else None)(self.s.clipboard()),
                              "a copy", seen=self.s.clipboard)
            if copied == expected:
                break
            # An empty copy: the paste never reached the box (no change, so
            # the colour sequence is untouched). Paste again.
            self.close_boxes()
        self.assertEqual(copied, expected)

    def test_F2StacksASecondBoxAndCopiesAgain(self):
        self.type("x")
        expected = expected_after(["x"])
        first = self.press_f2(1, "the first box")[0]
        wait_for(lambda: self.s.clipboard() == expected, "the first copy")
        self.s.set_clipboard("elsewhere")
        wait_for(lambda: self.s.clipboard() == "elsewhere", "the clipboard to change")
        self.focus(first)  # the box is a window of the program: F2 reaches it
        boxes = self.press_f2(2, "a second box on top of the first")
        self.assertEqual(len(set(boxes)), 2)
        wait_for(lambda: self.s.clipboard() == expected, "the second copy")
        self.close_boxes()
        self.assertIsNone(self.app.poll())

    def test_PreviewShowsTheFirstCharactersColour(self):
        # A full block gives solid pixels of the unit's colour, #2923BE for
        # the first character.
        self.paste("\u2588")
        x, y, width, height = self.s.geometry(self.window)
        shot = os.path.join(self.s.tmp, "shot.png")

        def colour_pixels():
            # The boxes draw black text: only the preview paints in colour.
            self.s.x("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", shot, check=True)
            histogram = self.s.x("convert", shot, "-format", "%c", "histogram:info:-")
            m = re.search(r"^\s*(\d+):.*#2923BE", histogram, re.M | re.I)
            return int(m.group(1)) if m else 0

        wait_for(lambda: colour_pixels() >= 20, "pixels of colour #2923BE in the preview")

    def test_PreviewScrollsWithTheWheel(self):
        self.paste("\u2588" * 1000)  # far more lines than the preview shows
        x, y, _, _ = self.s.geometry(self.window)
        # Inside 超文本浏览框1 (16,296 296x152 of the client area) whatever the frame's exact size.
        region = f"240x100+{x + 40}+{y + 340}"
        shot = os.path.join(self.s.tmp, "preview.png")

        def pixels():
            self.s.x("import", "-window", "root", "-crop", region, "-depth", "8", "rgb:" + shot, check=True)
            with open(shot, "rb") as f:
                return f.read()

        top = wait_for(lambda: (lambda p: p if len(set(p)) > 8 else None)(pixels()), "the coloured preview")
        self.s.x("xdotool", "mousemove", "--sync", str(x + 160), str(y + 380), "click", "5", check=True)
        wait_for(lambda: pixels() != top, "the preview to scroll down")
        self.s.x("xdotool", "click", "4", check=True)
        wait_for(lambda: pixels() == top, "the preview back at its top")

    def window_pixels(self):
        """The window's pixels: (width, height, a function (x, y) -> (r, g, b))."""
        x, y, width, height = self.s.geometry(self.window)
        shot = os.path.join(self.s.tmp, "window.rgb")
        self.s.x("import", "-window", "root", "-crop", f"{width}x{height}+{x}+{y}", "-depth", "8", "rgb:" + shot,
                 check=True)
        with open(shot, "rb") as f:
            data = f.read()
        return width, height, lambda px, py: tuple(data[(py * width + px) * 3:(py * width + px) * 3 + 3])

    def test_PreviewDrawsSixteenPixelTextAndAScrollBarOnceTaller(self):
        # Below the code box only the preview draws in colour: the coloured
        # pixels there are its text.
        self.paste("中")

        def glyph_box():
            width, height, pixel = self.window_pixels()
            points = [(px, py) for py in range(height * 11 // 20, height) for px in range(width)
                      if (lambda c: max(c) - min(c) > 60)(pixel(px, py))]
            if not points:
                return None
            return min(p[0] for p in points), min(p[1] for p in points), max(p[1] for p in points)

        left, top, bottom = wait_for(glyph_box, "the preview's text")
        # A browser's default 16 px text draws 中 14-16 px tall; the GUI font 12.
        self.assertGreaterEqual(bottom - top + 1, 13)
        self.assertLessEqual(bottom - top + 1, 17)

        # The view (296 px wide) starts 8 px left of its text; a scroll bar
        # would cover its last pixels on the right, which text never reaches.
        def bar_pixels():
            _, _, pixel = self.window_pixels()
            return sum(pixel(left - 8 + 292, py) != (255, 255, 255) for py in range(top, top + 100))

        self.assertEqual(bar_pixels(), 0, "no scroll bar while the text fits")
        self.paste("中" * 400)
        # The bar's track and arrows are grey; its thumb may be white.
        wait_for(lambda: bar_pixels() > 50, "a scroll bar once the text is taller than the view", seen=bar_pixels)

    def test_AnEditInTheCodeBoxIsWhatF2Copies(self):
        self.type("a")
        # Tab moves on to the code box (a tab typed into the input box would
        # change the markup); then the code box is edited by hand.
        self.s.x("xdotool", "key", "Tab", "ctrl+End", check=True)
        self.type("zz")
        expected = expected_after(["a"]) + "zz"
        self.press_f2(1)
        self.assertEqual(wait_for(lambda: self.s.clipboard() == expected and expected, "the edited code"), expected)
        # Closing the box gives the focus back to the code box, not the input box.
        self.close_boxes()
        wait_for(lambda: self.s.x("xdotool", "getactivewindow").strip() == self.window, "the window active again")
        self.type("y")
        self.press_f2(1)
        self.assertEqual(wait_for(lambda: self.s.clipboard() == expected + "y" and expected, "the code edited again",
                                  seen=self.s.clipboard), expected)

    def test_ClickingIntoTheCodeBoxAndTypingChangesOnlyIt(self):
        self.type("a")
        x, y, _, _ = self.s.geometry(self.window)
        # Inside 编辑框2 (16,159 296x104 of the client area) whatever the frame's exact size.
        self.s.x("xdotool", "mousemove", "--sync", str(x + 160), str(y + 230), "click", "1", check=True)
        self.s.x("xdotool", "key", "ctrl+Home", check=True)
        self.type("q")
        expected = "q" + expected_after(["a"])
        self.press_f2(1)
        self.assertEqual(wait_for(lambda: self.s.clipboard() == expected and expected, "the edited code"), expected)

    def test_ASecondProgramRefusedF2RunsOn(self):
        self.type("a")
        # The second program's RegisterHotKey is refused: F2 is the first's.
        second = self.s.spawn(["wine", BBCOLOUR_EXE], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        other = wait_for(lambda: [w for w in self.s.windows(TITLE) if w != self.window], "the second window")[0]
        self.focus(other)
        self.type("b")
        self.press_f2(1)
        expected = expected_after(["a"])
        self.assertEqual(wait_for(lambda: self.s.clipboard() == expected and expected, "the first program's copy",
                                  seen=self.s.clipboard), expected)
        self.close_boxes()
        self.assertIsNone(second.poll(), "the second program runs on")
        self.assertIsNone(self.app.poll())

    def test_CtrlASelectsAllInBothBoxes(self):
        self.type("abc")
        self.s.x("xdotool", "key", "ctrl+a", check=True)
        self.type("x")  # replaces the whole input: one change more
        self.s.x("xdotool", "key", "Tab", "ctrl+a", check=True)
        self.type("q")
        self.press_f2(1)
        self.assertEqual(wait_for(lambda: self.s.clipboard() == "q" and "q", "the code box replaced by q",
                                  seen=self.s.clipboard), "q")
        self.close_boxes()
        wait_for(lambda: self.s.x("xdotool", "getactivewindow").strip() == self.window, "the window active again")
        self.s.x("xdotool", "key", "shift+Tab", check=True)  # back in the input box: "x" alone
        self.type("y")
        expected = expected_after(["a", "ab", "abc", "x", "xy"])
        self.press_f2(1)
        self.assertEqual(wait_for(lambda: self.s.clipboard() == expected and expected, "the markup of xy",
                                  seen=self.s.clipboard), expected)

    def probe(self, *args):
        """win32_probe.exe's answer, or None when it failed."""
        r = subprocess.run(["wine", BBCOLOUR_PROBE, *args], env=self.s.env, capture_output=True, timeout=TIMEOUT)
        return r.stdout.decode() if r.returncode == 0 else None

    def test_ScreenReaderNamesTheBoxesAndReadsThePreview(self):
        # What a screen reader asks (AccessibleObjectFromWindow, OBJID_CLIENT)
        # from another process: both boxes by their captions, the preview as
        # a read-only document whose value is the text it shows.
        self.type("ab  c")

        def names():
            lines = (self.probe("names") or "").splitlines()
            found = {line.split("\t")[0]: line.split("\t")[1:] for line in lines}
            return found if found.get("preview", [None])[-1] == "ab c" else None

        found = wait_for(names, "the preview's value to be the text it shows (spaces collapsed)")
        self.assertEqual(found["input"], ["请输入想要的文字"])
        self.assertEqual(found["code"], ["代码区"])
        self.assertEqual(found["preview"], ["预览区", "15", "readonly", "ab c"])  # ROLE_SYSTEM_DOCUMENT

    def test_AltF4ExitsWithZero(self):
        self.type("bye")
        self.s.x("xdotool", "key", "alt+F4", check=True)
        self.assertEqual(self.app.wait(timeout=TIMEOUT), 0)


class WineE2EInEnglish(WineE2E):
    """In an English Windows (ANSI code page 1252), where the system would
    label a copy with the writer's own locale."""
    LANG = "C.UTF-8"

    def test_F2WaitsForAHeldClipboardAndLabelsTheCopyChinese(self):
        text = "彩色"
        expected = cli_markup(text)
        for attempt in range(3):  # a paste that never reached the box is pasted again
            self.paste(text)
            try:
                wait_for(lambda: (self.probe("names") or "").rstrip("\n").endswith("\t" + text), "the paste", timeout=10)
                break
            except AssertionError:
                pass
        # Another program holds the clipboard open for a moment: the copy
        # waits for it, then lands, and only then is confirmed.
        holder = self.s.spawn(["wine", BBCOLOUR_PROBE, "hold", "700"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL)
        self.assertEqual(holder.stdout.readline(), b"held\n")
        self.focus(self.window)
        self.press_f2(1)
        self.assertEqual(holder.wait(timeout=TIMEOUT), 0)
        self.assertEqual(self.s.clipboard(), expected)
        # A reader that asks for CF_TEXT gets GBK, by the copy's CF_LOCALE
        # (0804, Chinese PRC), though both programs run in Windows-1252.
        r = subprocess.run(["wine", BBCOLOUR_PROBE, "clipboard"], env=self.s.env, capture_output=True,
                           timeout=TIMEOUT, check=True)
        self.assertEqual(r.stdout.decode().split(), ["locale", "0804", "text", expected.encode("gbk").hex().upper()])


class WineE2EAt192Dpi(WineE2E):
    """At 200 % the window is twice its 96-DPI size, still centred, and
    works as at 100 % (the rectangles and fonts of every control at 96, 144
    and 192 DPI are held in win32_window_tests)."""
    DPI, SCREEN = 192, (1600, 1200)

    def test_WindowIsScaledCentredAndWorks(self):
        x, y, width, height = self.s.geometry(self.window)
        self.assertEqual((width, height), (2 * OUTER[0], 2 * OUTER[1]))
        self.assertEqual((x, y), ((self.SCREEN[0] - width) // 2, (self.SCREEN[1] - height) // 2))
        if os.environ.get("BBCOLOUR_SHOT"):  # a picture to look at, when asked for
            self.s.x("import", "-window", "root", os.environ["BBCOLOUR_SHOT"], check=True)
        self.type("abcdefgh")
        expected = expected_after(["abcdefgh"[:n] for n in range(1, 9)])
        self.press_f2(1)
        self.assertEqual(wait_for(lambda: self.s.clipboard() == expected and expected, "the markup of abcdefgh"),
                         expected)
        # The box draws in the GUI font at 192 DPI. Wine's stock font is
        # already that size for every program at this scale (on Windows a
        # per-monitor aware program gets it at 96): the two agree.
        widths = dict(line.split() for line in self.probe("widths").splitlines())
        self.assertGreater(int(widths["stock"]), 0)
        self.assertEqual(widths["box"], widths["stock"])


if __name__ == "__main__":
    unittest.main()
