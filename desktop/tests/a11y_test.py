#!/usr/bin/env python3
"""The real bbcolour binary as a screen reader meets it: through AT-SPI.

A virtual X server and a private session bus of their own (as the end-to-end
tests have), Debian's AT-SPI bus launcher and registry on that bus, and
accessibility switched on the way a screen reader switches it on: by setting
org.a11y.Status.IsEnabled on the launcher before the program starts (Qt
reads it once, at start). pyatspi, the library Orca is built on, then reads
and edits both edit boxes and listens to the code box's events. Every wait
is for a condition, with a generous timeout.
"""
import os
import re
import signal
import subprocess
import sys
import unittest
import warnings

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from e2e_test import BBCOLOUR, TIMEOUT, TITLE, Session, wait_for  # noqa: E402

INPUT_NAME = "请输入想要的文字"
CODE_NAME = "代码区"
# The first two characters typed in a fresh process.
AB_CODE = "[color=#84E16C]a[/color][color=#D6AE52]b[/color]"
TAG = re.compile(r"\[color=#[0-9A-F]{6}\](.)\[/color\]", re.S)


def executable(name):
    for folder in ("/usr/libexec", "/usr/libexec/at-spi2-core", "/usr/lib/at-spi2-core"):
        path = os.path.join(folder, name)
        if os.access(path, os.X_OK):
            return path
    raise AssertionError(name + " not found: is at-spi2-core installed?")


class A11y(unittest.TestCase):
    def start_accessibility(self, s):
        """The AT-SPI bus and registry on the session's bus, accessibility on;
        returns the environment the program and the reader share."""
        runtime = os.path.join(s.tmp, "runtime")
        os.mkdir(runtime, 0o700)
        env = dict(s.env, XDG_RUNTIME_DIR=runtime)

        def session_call(*args):
            return s.x("dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus", *args)

        # The launcher keeps IsEnabled in GSettings: in memory, as this
        # session has no settings service (and must write no settings).
        # Its own session holds the bus daemon it starts, ended with it.
        launcher = subprocess.Popen([executable("at-spi-bus-launcher")], env=dict(env, GSETTINGS_BACKEND="memory"),
                                    stdin=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(lambda: (os.killpg(launcher.pid, signal.SIGKILL), launcher.wait()))
        wait_for(lambda: "org.a11y.Status" in session_call("org.freedesktop.DBus.Introspectable.Introspect"),
                 "the AT-SPI bus launcher")
        session_call("org.freedesktop.DBus.Properties.Set", "string:org.a11y.Status", "string:IsEnabled",
                     "variant:boolean:true")
        wait_for(lambda: "boolean true" in session_call("org.freedesktop.DBus.Properties.Get", "string:org.a11y.Status",
                                                        "string:IsEnabled"), "accessibility switched on")
        address = wait_for(lambda: re.search(r'string "(.+)"', session_call("org.a11y.Bus.GetAddress")),
                           "the AT-SPI bus address").group(1)
        # Everyone finds the AT-SPI bus through the launcher, as in a desktop
        # session. (Qt takes no AT_SPI_BUS_ADDRESS: with it Qt 6.4 stays off.)
        s.spawn([executable("at-spi2-registryd")], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: "org.a11y.atspi.Registry" in s.x(
            "dbus-send", "--bus=" + address, "--print-reply", "--dest=org.freedesktop.DBus", "/",
            "org.freedesktop.DBus.ListNames"), "the AT-SPI registry")
        return env

    def test_ScreenReaderReadsBothBoxes(self):
        s = Session()
        self.addCleanup(s.close)
        env = self.start_accessibility(s)
        with open(os.path.join(s.tmp, "stderr"), "w") as stderr:
            app = s.spawn([BBCOLOUR], env=env, stdout=subprocess.DEVNULL, stderr=stderr)
        window = wait_for(lambda: s.windows(TITLE), "the main window")[0]

        # The reader: this process, on the same buses. pyatspi still calls
        # libatspi's deprecated names, which would only fill the log.
        warnings.simplefilter("ignore", DeprecationWarning)
        warnings.simplefilter("ignore", ImportWarning)
        os.environ.update({k: env[k] for k in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        import pyatspi
        from gi.repository import GLib

        events = []
        pyatspi.Registry.registerEventListener(lambda e: events.append((e.type, e.source, e.detail1, e.any_data)),
                                               "object:text-changed:insert", "object:text-caret-moved")

        def heard():
            context = GLib.MainContext.default()
            while context.pending():
                context.iteration(False)
            return events

        def program():
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
            return next((a for a in apps if a is not None and a.name == "bbcolour"), None)

        def box(name):
            return pyatspi.findDescendant(program(), lambda a: a.name == name and a.getRole() == pyatspi.ROLE_TEXT)

        wait_for(program, "the program on the AT-SPI bus")
        code = wait_for(lambda: box(CODE_NAME), "the code box as a text named " + CODE_NAME)
        typed = wait_for(lambda: box(INPUT_NAME), "the input box as a text named " + INPUT_NAME)
        for accessible in (typed, code):
            states = accessible.getState()
            for state in (pyatspi.STATE_EDITABLE, pyatspi.STATE_MULTI_LINE, pyatspi.STATE_FOCUSABLE):
                self.assertTrue(states.contains(state), f"{accessible.name}: {state}")
        code_text, typed_text = code.queryText(), typed.queryText()

        s.focus(window)
        s.x("xdotool", "type", "--delay", "40", "ab", check=True)
        wait_for(lambda: code_text.getText(0, -1) == AB_CODE, "the code box's text to read " + AB_CODE)
        self.assertEqual(typed_text.getText(0, -1), "ab")

        code_text.setCaretOffset(5)
        wait_for(lambda: code_text.caretOffset == 5, "the code box's caret at 5")
        code_text.setSelection(0, 1, 6)
        wait_for(lambda: code_text.getNSelections() == 1 and tuple(code_text.getSelection(0)) == (1, 6),
                 "the selection set through AT-SPI")
        self.assertEqual(code_text.getText(1, 6), "color")

        # An edit of the input box through AT-SPI reaches the code box.
        typed.queryEditableText().insertText(2, "c", 1)
        wait_for(lambda: TAG.findall(code_text.getText(0, -1)) == list("abc"), "the code box to follow the input box")
        markup = code_text.getText(0, -1)
        self.assertEqual(TAG.sub("", markup), "", markup)

        code.queryEditableText().insertText(0, "前", 1)
        wait_for(lambda: code_text.getText(0, -1) == "前" + markup, "the text inserted into the code box")

        wait_for(lambda: any(t == "object:text-changed:insert" and source == code and offset == 0 and data == "前"
                             for t, source, offset, data in heard()),
                 "the code box to tell the insertion of its piece at its offset")
        wait_for(lambda: any(t == "object:text-caret-moved" and source == code and offset == 5
                             for t, source, offset, _ in heard()),
                 "the code box to tell its caret moved to 5")
        self.assertIsNone(app.poll(), "the program runs on")


if __name__ == "__main__":
    signal.signal(signal.SIGPIPE, signal.SIG_DFL)
    unittest.main()
