#!/usr/bin/python3
"""Checks one built manual as a reader's PDF viewer meets it: it opens and has the pages of a
real manual; no line runs into the page margin; every font is embedded and the body is set in the face made for its language (the
Japanese, Simplified or Traditional Chinese forms of the shared characters), so no viewer draws
boxes or the wrong forms; its first and last pages render; and its text holds the program's own
words of the language whose source it was built from. It holds every picture its source names and
the chapters every manual has (installing, quick start, security, the messages); the table of
messages quotes every message a user can meet; and in Japanese and Chinese no line breaks inside
"TCP/IP" or between a number and its unit.

Usage: check_manual.py --language XX --manual PDF --manual-dir docs/manual --resources-dir DIR
"""

import argparse
import html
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
# The messages table's second column begins at 58 % of the text width (manual.css) after a
# left margin of 22 mm: at 57 % of the page's width.
MESSAGE_COLUMN = 0.57
# Chapters every manual has, by the ids their headings carry in each source.
CHAPTERS = ["installing", "quick-start", "security", "messages"]
HEADING = re.compile(r"^(#{2,3}) (.*?) \{#([a-z-]+)\}\s*$", re.M)
PICTURE = re.compile(r"\(picture:([a-z0-9-]+)\)")
MESSAGE = re.compile(r"\{\{ST/(2\d{4})")
# String Table entries from 20000 up are the messages of the window program; all of them are met
# by a user but the export dialog's title and its two file types, which are no messages.
NOT_MESSAGES = {20050, 20051, 20052}
# Japanese and Chinese: a line that ends inside "TCP/IP" or on a number whose unit opens the next.
CJK_UNITS = "|".join(re.escape(u) for u in sorted(
    set(build_manual.UNITS["japanese"] + build_manual.UNITS["chinese"] + build_manual.LATIN_UNITS),
    key=len, reverse=True))
BROKEN_RUNS = [(re.compile(r"TCP/?$"), re.compile(r"/?IP")),
               (re.compile(r"(?<![.\d])\d+$"), re.compile(r"(%s)" % CJK_UNITS))]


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
    left_column = []  # the words that begin left of the messages table's second column
    for line in run("pdftotext", "-bbox", pdf, "-").splitlines():
        page_box = PAGE_BOX.search(line)
        if page_box:
            width, page = float(page_box.group(1)), page + 1
        word = WORD_BOX.search(line)
        if word and (float(word.group(1)) < EDGE_POINTS or float(word.group(2)) > width - EDGE_POINTS):
            faults.append("page %d: \"%s\" runs into the page margin" % (page, word.group(3)))
        if word and float(word.group(1)) < MESSAGE_COLUMN * width:
            left_column.append(html.unescape(word.group(3)))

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
        markdown_source = f.read()
    faults += check_pictures(markdown_source, pdf)
    faults += check_chapters(markdown_source, strings, source, text, "".join(left_column).replace("\u2019", "'"))
    if source in build_manual.SCRIPT_OF_LANGUAGE:
        # The contents list's lines end on page numbers; its entries are not running text.
        body = [line for line in lines if "...." not in line]
        for ending, opening in BROKEN_RUNS:
            for line, following in zip(body, body[1:]):
                if ending.search(line) and opening.match(following):
                    faults.append("a line break splits \"%s\" | \"%s\"" % (line[-12:], following[:12]))
    return faults


def check_pictures(markdown_source, pdf):
    """Every picture the source names is an image of the PDF."""
    named = PICTURE.findall(markdown_source)
    images = [line for line in run("pdfimages", "-list", pdf).splitlines()[2:] if line.split()[2:3] == ["image"]]
    if len(images) != len(named):
        return ["%d images in the PDF, the source names %d pictures (%s)" % (len(images), len(named), ", ".join(named))]
    return []


def check_chapters(markdown_source, strings, source, text, messages_text):
    """The chapters every manual has are there, each heading in the PDF's text, and the table of
    messages quotes every message a user can meet, as its first column in the PDF shows
    (`messages_text`, the words left of the second column, in their order)."""
    faults = []
    headings = {anchor: (level, title, match.start())
                for match in HEADING.finditer(markdown_source)
                for level, title, anchor in [match.groups()]}
    for anchor in CHAPTERS:
        if anchor not in headings or headings[anchor][0] != "##":
            faults.append("no chapter {#%s}" % anchor)
            continue
        title = "".join(build_manual.substitute_texts(headings[anchor][1], strings, source).split())
        if title.replace("'", "\u2019").replace("\u2019", "'") not in text:
            faults.append("the chapter heading \"%s\" is not in the text" % headings[anchor][1])
    if "messages" not in headings:
        return faults
    start = headings["messages"][2]
    end = markdown_source.find("\n## ", start + 1)
    chapter = markdown_source[start:] if end < 0 else markdown_source[start:end]
    quoted = {int(key) for key in MESSAGE.findall(chapter)}
    for key in sorted(int(k) for k in strings["string table"] if k.isdigit() and 20000 <= int(k) <= 20999):
        if key in NOT_MESSAGES:
            continue
        if key not in quoted:
            faults.append("the table of messages lacks String Table entry %d" % key)
            continue
        # A message with values is looked for up to its first one.
        message = strings["string table"][str(key)].split("%", 1)[0]
        wanted = "".join(build_manual.plain_text(message, source).split()).replace("\u2019", "'")
        if wanted and wanted not in messages_text:
            faults.append("the text does not quote message %d" % key)
    return faults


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
