#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo, as their validators see them: any error
# fails, and any warning of appstreamcli too. Both speak every language the program ships:
# the entry's GenericName, Comment and Keywords, the metainfo's summary and each paragraph
# and list item of its description have a text of their own in each of them.
#   desktop_entry_check.sh DESKTOP_FILE METAINFO_FILE
set -euo pipefail
desktop=$1 metainfo=$2
status=0

# SingleMainWindow came with version 1.5 of the desktop entry format, which desktop-file-utils
# knows from 0.27 on; an older validator calls it an unknown key, and only that finding is let
# through, only there.
report=$(desktop-file-validate "$desktop" 2>&1) || true
validator=$(dpkg-query -W -f='${Version}' desktop-file-utils 2>/dev/null || echo 0)
if dpkg --compare-versions "$validator" lt 0.27; then
  report=$(grep -v 'file contains key "SingleMainWindow" in group "Desktop Entry", but keys extending the format should start with "X-"' <<<"$report" || true)
fi
if [[ -n $report ]]; then
  echo "desktop-file-validate:"
  echo "$report"
  grep -q 'error:' <<<"$report" && status=1
fi
grep -qx 'SingleMainWindow=true' "$desktop" || { echo "FAIL: no SingleMainWindow=true"; status=1; }

appstreamcli validate --no-net --strict --explain "$metainfo" || status=1

languages="ja zh_CN zh_TW de es fr it nl pt ru"
for key in GenericName Comment Keywords; do
  english=$(sed -n "s/^$key=//p" "$desktop")
  for language in $languages; do
    text=$(sed -n "s/^$key\[$language\]=//p" "$desktop")
    if [ -z "$text" ] || [ "$text" = "$english" ]; then
      echo "FAIL: the desktop entry has no $key in $language"; status=1
    fi
  done
done
python3 - "$metainfo" $languages <<'PYTHON' || status=1
import sys
import xml.etree.ElementTree as ET
LANG = "{http://www.w3.org/XML/1998/namespace}lang"
metainfo, languages = sys.argv[1], sys.argv[2:]
component = ET.parse(metainfo).getroot()
# Each text in English and its translations, in the order they stand: an element without
# xml:lang starts a new text.
texts = []
for element in component.findall("summary") + \
               [e for e in component.find("description").iter() if e.tag in ("p", "li")]:
    if element.get(LANG) is None:
        texts.append({"": element.text.strip(), "tag": element.tag})
    else:
        texts[-1][element.get(LANG)] = element.text.strip()
missing = [f"{t['tag']} \"{t[''][:40]}...\" in {language}"
           for t in texts for language in languages if t.get(language, t[""]) == t[""]]
for text in missing:
    print(f"FAIL: the metainfo has no {text}")
sys.exit(1 if missing else 0)
PYTHON
exit $status
