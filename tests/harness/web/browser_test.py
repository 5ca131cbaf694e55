#!/usr/bin/env python3
"""The browser harness's process bookkeeping, which ends a browser's helpers by their ids:
a process group's members are found whatever bytes the other programs on the machine have
in their names (such a name once made every web test fail)."""
import os
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..",
                                "harness", "web"))
import browser  # noqa: E402


class GroupMembersTest(unittest.TestCase):
    def test_finds_a_group_whose_members_have_names_of_any_bytes(self):
        with tempfile.TemporaryDirectory() as folder:
            cases = {"ascii": b"sleeper", "latin-1": b"caf\xe9", "not utf-8": b"\xff\xfe"}
            for what, name in cases.items():
                with self.subTest(what):
                    program = os.path.join(os.fsencode(folder), name)
                    os.symlink(b"/bin/sleep", program)
                    child = subprocess.Popen([program, "30"], start_new_session=True)
                    try:
                        self.assertEqual(browser._group_members(child.pid), [child.pid])
                        self.assertGreaterEqual(browser._cpu_seconds(child.pid), 0.0)
                    finally:
                        child.send_signal(signal.SIGKILL)
                        child.wait()
                    self.assertEqual(browser._group_members(child.pid), [])

    def test_a_gone_process_has_no_fields(self):
        child = subprocess.Popen(["true"])
        child.wait()
        self.assertIsNone(browser._stat_fields(child.pid))
        self.assertEqual(browser._cpu_seconds(child.pid), 0.0)


if __name__ == "__main__":
    unittest.main(verbosity=2)
