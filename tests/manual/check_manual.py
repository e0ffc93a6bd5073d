#!/usr/bin/python3
"""Checks one built manual as a reader's PDF viewer meets it: it opens and has the pages of a
real manual; no line runs into the page margin; every font is embedded and the body is set in the face made for its language (the
Japanese, Simplified or Traditional Chinese forms of the shared characters), so no viewer draws
boxes or the wrong forms; its first and last pages render; its text holds the program's own
words of the language whose source it was built from; and it holds every picture its source names.

Usage: check_manual.py --language XX --manual PDF --manual-dir docs/manual --resources-dir DIR
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "tools", "manual"))
import build_manual  # noqa: E402

BODY_FACES = {"JA": "Noto-Sans-CJK-JP", "SC": "Noto-Sans-CJK-SC", "TC": "Noto-Sans-CJK-TC"}
# Texts of the string file that every manual names: the settings window, a field of the TCP/IP
# page and the menu path to the subnets, and the firewall warning, quoted whole.
NAMED_TEXTS = [("IDD_SETTING_PROP_SHEET", "10000"), ("IDD_TCPIP_DLG", "1010"),
               ("IDC_NETCONFIG_MAIN", "15"), ("IDC_NETCONFIG_MAIN", "32786"),
               ("String Table", "20040")]
MINIMUM_PAGES = 6
# Lines of the command line's synopsis, which every manual shows as a code block.
SYNOPSIS_LINES = ["kestrone info ADDRESS", "kestrone ports [usb|com]", "kestrone discover [--subnet"]
# The pages have margins of about 20 mm; a word closer than 15 mm to an edge has run out of its
# column (a line that does not fit, a table wider than the page).
EDGE_POINTS = 15 / 25.4 * 72
WORD_BOX = re.compile(r'<word xMin="([\d.]+)" yMin="[\d.]+" xMax="([\d.]+)" yMax="[\d.]+">(.*?)</word>')
PAGE_BOX = re.compile(r'<page width="([\d.]+)"')
PICTURE = re.compile(r"\(picture:([a-z0-9-]+)\)")


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError("%s failed: %s" % (command[0], result.stderr.strip()))
    return result.stdout


def check(language, pdf, manual_dir, resources_dir):
    faults = []
    info = run("pdfinfo", pdf)
    pages = int(next(l.split(":", 1)[1] for l in info.splitlines() if l.startswith("Pages:")))
    if pages < MINIMUM_PAGES:
        faults.append("%d pages, a manual has at least %d" % (pages, MINIMUM_PAGES))

    # pdffonts: name, type..., then the columns emb sub uni object generation.
    fonts = [line.split() for line in run("pdffonts", pdf).splitlines()[2:]]
    names = [f[0].split("+", 1)[-1] for f in fonts]
    faults += ["font %s is not embedded" % f[0] for f in fonts if f[-5] != "yes"]
    width, page = 0.0, 0
    for line in run("pdftotext", "-bbox", pdf, "-").splitlines():
        page_box = PAGE_BOX.search(line)
        if page_box:
            width, page = float(page_box.group(1)), page + 1
        word = WORD_BOX.search(line)
        if word and (float(word.group(1)) < EDGE_POINTS or float(word.group(2)) > width - EDGE_POINTS):
            faults.append("page %d: \"%s\" runs into the page margin" % (page, word.group(3)))

    source = language if os.path.isfile(os.path.join(manual_dir, language + ".md")) else "EN"
    body = BODY_FACES.get(source, "DejaVu-Sans")
    if body not in names:
        faults.append("body face %s missing, fonts are %s" % (body, ", ".join(names)))

    with tempfile.TemporaryDirectory() as work:
        for page in sorted({1, pages}):
            picture = os.path.join(work, "page%d" % page)
            run("pdftoppm", "-r", "30", "-png", "-singlefile", "-f", str(page), "-l", str(page),
                pdf, picture)
            if os.path.getsize(picture + ".png") < 1000:
                faults.append("page %d rendered blank" % page)

    strings = build_manual.read_string_file(os.path.join(resources_dir, source, "String.ini"))
    # Lines and pages break anywhere in the text layer: compare without white space. The
    # string file's straight apostrophes are set as typographic ones.
    text = "".join(run("pdftotext", "-enc", "UTF-8", pdf, "-").split()).replace("\u2019", "'")
    for section, key in NAMED_TEXTS:
        wanted = "".join(build_manual.plain_text(strings[section.lower()][key], source).split())
        if wanted not in text:
            faults.append("the text does not name %s/%s \"%s\"" % (section, key, wanted))
    # Code blocks keep their lines: each command of the synopsis starts a line of its own.
    lines = [line.strip() for line in run("pdftotext", "-enc", "UTF-8", pdf, "-").splitlines()]
    for command in SYNOPSIS_LINES:
        if not any(line.startswith(command) for line in lines):
            faults.append("no line starts with \"%s\": a code block lost its lines" % command)

    with open(os.path.join(manual_dir, source + ".md"), encoding="utf-8") as f:
        faults += check_pictures(f.read(), pdf)
    return faults


def check_pictures(markdown_source, pdf):
    """Every picture the source names is an image of the PDF."""
    named = PICTURE.findall(markdown_source)
    images = [line for line in run("pdfimages", "-list", pdf).splitlines()[2:] if line.split()[2:3] == ["image"]]
    if len(images) != len(named):
        return ["%d images in the PDF, the source names %d pictures (%s)" % (len(images), len(named), ", ".join(named))]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--language", required=True)
    parser.add_argument("--manual", required=True)
    parser.add_argument("--manual-dir", required=True)
    parser.add_argument("--resources-dir", required=True)
    args = parser.parse_args()
    try:
        faults = check(args.language, args.manual, args.manual_dir, args.resources_dir)
    except (AssertionError, OSError, StopIteration, ValueError) as error:
        faults = [str(error) or "has no page count"]
    for fault in faults:
        print("%s: %s" % (args.manual, fault), file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
