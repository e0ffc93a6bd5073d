#!/usr/bin/python3
"""The manual maker's own rules, on small sources: a picture the text names must be there."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "manual"))
import build_manual  # noqa: E402


class Pictures(unittest.TestCase):
    def test_a_named_picture_that_is_missing_stops_the_build_with_its_name(self):
        with tempfile.TemporaryDirectory() as manual_dir:
            os.makedirs(os.path.join(manual_dir, "images", "EN"))
            with open(os.path.join(manual_dir, "images", "EN", "main-window.png"), "wb") as f:
                f.write(b"\x89PNG")
            source = "![Main](picture:main-window)\n\n![Password](picture:password)\n"
            with self.assertRaisesRegex(build_manual.ManualError, "images/EN/password.png"):
                build_manual.place_pictures(source, manual_dir, "EN")
            shown = build_manual.place_pictures("![Main](picture:main-window)", manual_dir, "EN")
            self.assertIn('<img src="images/EN/main-window.png"', shown)


if __name__ == "__main__":
    unittest.main()
