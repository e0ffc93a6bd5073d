#!/usr/bin/python3
"""The manual maker's own rules, on small sources: a picture the text names must be there, and
Japanese and Chinese lines never break inside "TCP/IP" or between a number and its unit."""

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


class KeptTogether(unittest.TestCase):
    # (language, HTML, the runs that must stand in a span of their own, why)
    CASES = [
        ("JA", "<p>TCP/IP設定と無線設定</p>", ["TCP/IP"], "TCP/IP beside Japanese text"),
        ("JA", "<p>再起動を待ち（20秒、工場出荷時は40秒）</p>", ["20秒", "40秒"], "seconds without a space"),
        ("JA", "<p>最大32文字、16進数26桁</p>", ["32文字", "26桁"], "characters and digits"),
        ("SC", "<p>最多 255 个字符，等待 6 秒</p>", ["255 个字符", "6 秒"], "a space before the unit"),
        ("TC", "<p>最多 63 個字元，速率 11 Mbit/s</p>", ["63 個字元", "11 Mbit/s"], "a Latin unit"),
        ("SC", "<p>64-bit 密钥</p>", ["64-bit"], "a hyphen would break"),
        ("JA", "<p>192.168.1.20 に 3289 番</p>", [], "an address or a number alone is no unit"),
        ("JA", '<p><a title="TCP/IP 5秒">TCP/IP</a></p>', ["TCP/IP"], "only the text, never a tag"),
    ]

    def test_runs_that_no_line_breaks(self):
        for language, html, runs, why in self.CASES:
            with self.subTest(why):
                result = build_manual.keep_together(html, language)
                self.assertEqual(result.count('<span class="nobreak">'), len(runs), result)
                for run in runs:
                    self.assertIn('<span class="nobreak">%s</span>' % run, result)
                self.assertEqual(result.replace('<span class="nobreak">', "").replace("</span>", ""), html)

    def test_other_languages_break_as_their_rules_say(self):
        self.assertEqual(build_manual.keep_together("<p>TCP/IP, 10 s</p>", "EN"), "<p>TCP/IP, 10 s</p>")


if __name__ == "__main__":
    unittest.main()
