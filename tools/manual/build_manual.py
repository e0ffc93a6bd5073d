#!/usr/bin/python3
"""Builds one language's manual.pdf from its Markdown source.

The source is docs/manual/<LANG>.md, or EN.md for a language that has no source of its own
yet. Texts that the program shows are not copied into the source but named by their place in
the string file, so the manual always says what the user sees:

    {{SECTION/KEY}}          the text of KEY in SECTION of String.ini, in bold as the name of
                             something on the screen; ST is "String Table", M the menu
                             section. Access keys (&), shortcuts after a tab, a trailing colon
                             and a trailing ellipsis are dropped. Messages (String Table
                             entries 20000 to 20999) are quoted as they stand, not in bold.
    {{SECTION/KEY|a|b}}      the same with its %d and %s filled with a, b, ... in order
    {{M/12>15>32786}}        a menu path: the texts joined by " > ", in bold

A text of the string file is taken from the language whose source is used. A name that the
string file does not hold stops the build, so the manual cannot refer to a text that is gone.

Pictures are named, not linked: ![caption](picture:NAME) shows images/<LANG>/NAME.png of the
manual folder. A picture that is not there stops the build with its name, so no manual goes out
without one of its pictures (tools/manual/take_pictures.sh takes them).

In Japanese and Chinese, where a line may break between any two characters, "TCP/IP" and a
number with its unit (10 秒, 32 文字, 11 Mbit/s) are set so that no line breaks inside them.
"""

import argparse
import html
import logging
import os
import re
import sys
import tempfile

import markdown
import weasyprint

# Language folder -> the language tag of the document, which picks the fonts (the regional
# forms of Chinese and Japanese characters), the hyphenation and the quotation marks.
LANGUAGE_TAGS = {
    "JA": "ja", "EN": "en", "SC": "zh-Hans", "TC": "zh-Hant", "DE": "de", "ES": "es",
    "FR": "fr", "IT": "it", "NL": "nl", "PT": "pt-PT", "RU": "ru",
}
SECTION_ALIASES = {"ST": "String Table", "M": "IDC_NETCONFIG_MAIN"}
MESSAGES = range(20000, 21000)
PLACEHOLDER = re.compile(r"\{\{([^{}/|]+)/([0-9>]+)((?:\|[^{}|]*)*)\}\}")
PICTURE = re.compile(r"!\[([^\]]*)\]\(picture:([a-z0-9-]+)\)")
ACCESS_KEY_IN_BRACKETS = re.compile(r"[(（]&[^)）][)）]")


# Chinese and Japanese put no space between words: a line break of the source between two of
# their characters joins the lines instead of becoming a space. Japanese sets Latin words
# without a space as well; Chinese keeps one beside a Latin word, but none beside its own
# punctuation.
CJK = "\u2e80-\u2fdf\u3000-\u30ff\u3400-\u4dbf\u4e00-\u9fff\uf900-\ufaff\uff00-\uffef"
CJK_PUNCTUATION = "\u3000-\u303f\uff01-\uff0f\uff1a-\uff20\uff3b-\uff40\uff5b-\uff65"
BREAK = "[ \\t]*\\n[ \\t]*"
JOINED_LINES = {
    "japanese": re.compile("(?<=[%s])%s|%s(?=[%s])" % (CJK, BREAK, BREAK, CJK)),
    "chinese": re.compile("(?<=[%s])%s(?=[%s])|(?<=[%s])%s|%s(?=[%s])" % (
        CJK, BREAK, CJK, CJK_PUNCTUATION, BREAK, BREAK, CJK_PUNCTUATION)),
}
SCRIPT_OF_LANGUAGE = {"JA": "japanese", "SC": "chinese", "TC": "chinese"}
# French sets a no-break space before its high punctuation and inside its quotation marks, so
# that a line never starts with a colon or a closing guillemet.
FRENCH_SPACES = [(re.compile(r"[ \u00a0](?=[:;?!»])"), "\u00a0"), (re.compile(r"(?<=«)[ \u00a0]"), "\u00a0")]
PREFORMATTED = re.compile(r"(<pre\b.*?</pre>)", re.S)
# Japanese and Chinese break a line between any two characters, also inside "TCP/IP" and
# between a number and its unit (10秒, 32 个字符). Such a run is set in a span that no line
# breaks: the number whole (192.168.1.20, 2347), with or without a space before its unit.
UNITS = {
    "japanese": ["ミリ秒", "秒", "分", "時間", "文字", "桁", "本", "回", "個", "件", "台", "つ",
                 "ビット", "バイト"],
    "chinese": ["毫秒", "秒", "分钟", "分鐘", "小时", "小時", "个字符", "個字元", "个", "個", "位元組",
                "字节", "位", "次", "台", "条", "條"],
}
LATIN_UNITS = ["Mbit/s", "kbit/s", "-bit", "bit", "KiB", "MiB", "MB", "KB", "mm", "%"]
KEPT_TOGETHER = {
    script: re.compile(r"TCP/IP|(?<![\d.])\d+(?:[.,]\d+)*[ \u00a0]?(?:%s)" % "|".join(
        re.escape(unit) for unit in sorted(units + LATIN_UNITS, key=len, reverse=True)))
    for script, units in UNITS.items()
}
TAG = re.compile(r"(<[^>]*>)")


class ManualError(Exception):
    pass


def read_string_file(path):
    """The string file as {section (lower case): {key: text}}, read as the program reads it:
    the text between the quotes with the quotes removed, and \\n, \\r, \\t turned into the
    characters."""
    sections = {}
    current = None
    with open(path, encoding="utf-8-sig") as f:
        for line in f:
            line = line.strip()
            if not line or line.startswith(";"):
                continue
            if line.startswith("[") and line.endswith("]"):
                current = sections.setdefault(line[1:-1].strip().lower(), {})
                continue
            key, sep, value = line.partition("=")
            if not sep or current is None:
                continue
            value = value.strip().replace('"', "")
            value = value.replace("\\n", "\n").replace("\\r", "\r").replace("\\t", "\t")
            current.setdefault(key.strip(), value)
    return sections


def plain_text(text, language="EN"):
    """A menu item, button or label as a sentence names it."""
    text = text.split("\t", 1)[0]
    text = ACCESS_KEY_IN_BRACKETS.sub("", text).replace("&", "")
    text = text.strip()
    for tail in ("...", "…", ":", "："):
        if text.endswith(tail):
            text = text[: -len(tail)].rstrip()
    return join_lines(text.replace("\r", ""), language).replace("\n", " ")


def fill(text, arguments):
    """The string file's %d and %s filled in order; %% is a percent sign."""
    values = iter(arguments)

    def conversion(match):
        if match.group(0) == "%%":
            return "%"
        try:
            return next(values)
        except StopIteration:
            raise ManualError("too few values for the text %r" % text)

    return re.sub(r"%%|%[ds]", conversion, text)


def markdown_text(text):
    """A text of the string file, safe inside Markdown and HTML."""
    text = html.escape(text, quote=False)
    return re.sub(r"([\\`*_\[\]])", r"\\\1", text)


def substitute_texts(source, strings, language):
    def lookup(section, key):
        entries = strings.get(SECTION_ALIASES.get(section, section).lower())
        if entries is None or key not in entries:
            raise ManualError("the string file has no text %s/%s" % (section, key))
        return entries[key]

    def replace(match):
        section, keys, arguments = match.group(1).strip(), match.group(2), match.group(3)
        arguments = arguments.split("|")[1:]
        if ">" in keys:
            path = [markdown_text(plain_text(lookup(section, k), language)) for k in keys.split(">")]
            return "**" + " &gt; ".join(path) + "**"
        text = lookup(section, keys)
        if arguments:
            text = fill(text, arguments)
        if SECTION_ALIASES.get(section, section) == "String Table" and int(keys) in MESSAGES:
            return markdown_text(plain_text(text, language))
        return "**" + markdown_text(plain_text(text, language)) + "**"

    source = PLACEHOLDER.sub(replace, source)
    if "****" in source:
        raise ManualError("a program text is written in bold twice (**{{...}}**): it is bold already")
    return source


def place_pictures(source, manual_dir, language):
    def replace(match):
        caption, name = match.group(1), match.group(2)
        relative = "images/%s/%s.png" % (language, name)
        if not os.path.isfile(os.path.join(manual_dir, relative)):
            raise ManualError("the picture %s is missing (take it with tools/manual/take_pictures.sh)"
                              % relative)
        return '<figure><img src="%s" alt=""><figcaption>%s</figcaption></figure>' % (
            relative, caption)

    return PICTURE.sub(replace, source)


def join_lines(text, language):
    script = SCRIPT_OF_LANGUAGE.get(language)
    return JOINED_LINES[script].sub("", text) if script else text


APOSTROPHE = re.compile(r"(?<=\w)'(?=\w)")


def keep_together(text, language):
    """Every run that must not break across lines, in a span that none breaks (HTML text and
    tags; only the text between the tags is looked at)."""
    script = SCRIPT_OF_LANGUAGE.get(language)
    if not script:
        return text
    pattern = KEPT_TOGETHER[script]
    return "".join(part if part.startswith("<") else
                   pattern.sub(lambda m: '<span class="nobreak">%s</span>' % m.group(0), part)
                   for part in TAG.split(text))


def typeset_text(text, language):
    text = APOSTROPHE.sub("\u2019", join_lines(text, language))
    if language == "FR":
        for pattern, space in FRENCH_SPACES:
            text = pattern.sub(space, text)
    return keep_together(text, language)


def typeset(body, language):
    """The language's rules for spaces, on every text of the body but the code blocks."""
    parts = PREFORMATTED.split(body)
    return "".join(part if part.startswith("<pre") else typeset_text(part, language) for part in parts)


def build(language, manual_dir, resources_dir, output):
    source_language = language if os.path.isfile(os.path.join(manual_dir, language + ".md")) else "EN"
    with open(os.path.join(manual_dir, source_language + ".md"), encoding="utf-8") as f:
        source = f.read()
    strings = read_string_file(os.path.join(resources_dir, source_language, "String.ini"))
    source = substitute_texts(source, strings, source_language)
    source = place_pictures(source, manual_dir, source_language)
    body = markdown.markdown(
        source,
        extensions=["fenced_code", "tables", "attr_list", "sane_lists", "toc"],
        extension_configs={"toc": {"toc_depth": "2-3"}},
        output_format="html5",
    )
    body = typeset(body, source_language)
    title_match = re.search(r"<h1[^>]*>(.*?)</h1>", body, re.S)
    title = re.sub(r"<[^>]+>", "", title_match.group(1)) if title_match else "Kestrone"
    document = (
        '<!DOCTYPE html>\n<html lang="%s"><head><meta charset="utf-8"><title>%s</title></head>'
        "<body>%s</body></html>" % (LANGUAGE_TAGS[source_language], title, body)
    )
    stylesheet = weasyprint.CSS(filename=os.path.join(manual_dir, "manual.css"))
    pdf = weasyprint.HTML(string=document, base_url=manual_dir + "/").write_pdf(stylesheets=[stylesheet])
    # Written whole beside its place and renamed, so a failed build never leaves half a file.
    folder = os.path.dirname(os.path.abspath(output))
    os.makedirs(folder, exist_ok=True)
    fd, temporary = tempfile.mkstemp(dir=folder, prefix=".manual-", suffix=".pdf")
    with os.fdopen(fd, "wb") as f:
        f.write(pdf)
    umask = os.umask(0)
    os.umask(umask)
    os.chmod(temporary, 0o666 & ~umask)
    os.replace(temporary, output)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--language", required=True, choices=sorted(LANGUAGE_TAGS))
    parser.add_argument("--manual-dir", required=True, help="docs/manual of the sources")
    parser.add_argument("--resources-dir", required=True, help="Resources of the sources")
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    logging.basicConfig(format="manual " + args.language + ": %(message)s", level=logging.ERROR)
    try:
        build(args.language, os.path.abspath(args.manual_dir), os.path.abspath(args.resources_dir),
              args.output)
    except (ManualError, OSError) as error:
        print("manual %s: %s" % (args.language, error), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
