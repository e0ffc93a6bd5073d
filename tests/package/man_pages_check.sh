#!/usr/bin/env bash
# The man pages against the programs: every option that a program's --help names (and for
# kestrone every command's help) is in its page, and each page has the sections a reader
# looks for, is dated with the release day, and hyphenates no word at any width man shows
# it in (a program's name broken as "Ke-stroneCfg" is no longer one to type).
# Each program's help starts with its usage line and ends with where to report bugs, as GNU
# programs' help does.
#   man_pages_check.sh KESTRONE NVCP_SIM MAN_DIR RELEASE_DATE KESTRONECFG
set -euo pipefail
kestrone=$1 sim=$2 man_dir=$3 release_date=$4 window=$5
failures=0

page_text() { groff -man -Tascii -P-cbou "$man_dir/$1" 2>/dev/null; }
# Long options (--name) and the commands' words that a help text names.
options_of() { grep -oE -- '--[a-z][a-z-]+' | sort -u; }

check_page() {  # PAGE HELP_TEXT
  local page=$1 help=$2 text option section
  text=$(page_text "$page")
  for option in $(options_of <<<"$help"); do
    grep -qF -- "$option" <<<"$text" || { echo "FAIL: $page lacks $option"; failures=$((failures + 1)); }
  done
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" ENVIRONMENT FILES EXAMPLES; do
    grep -qx "$section" <<<"$text" || { echo "FAIL: $page has no $section section"; failures=$((failures + 1)); }
  done
}

kestrone_help=$("$kestrone" --help)
for command in info ports discover doctor set reset passwd; do
  kestrone_help+=$'\n'$("$kestrone" "$command" --help)
  page_text kestrone.1 | grep -qE "^       $command( |$)" ||
    { echo "FAIL: kestrone.1 does not describe $command"; failures=$((failures + 1)); }
done
check_page kestrone.1 "$kestrone_help"
check_page nvcp-sim.1 "$("$sim" --help)"
window_help=$(QT_QPA_PLATFORM=offscreen "$window" --help)
check_page KestroneCfg.1 "$window_help"
for help in "$kestrone_help" "$("$sim" --help)" "$window_help"; do
  [[ $(head -n 1 <<<"$help") == "Usage: "* ]] || { echo "FAIL: a help starts with: $(head -n 1 <<<"$help")"; failures=$((failures + 1)); }
  [[ $(tail -n 1 <<<"$help") == "Report bugs to: "* ]] || { echo "FAIL: a help ends with: $(tail -n 1 <<<"$help")"; failures=$((failures + 1)); }
done
for page in kestrone.1 KestroneCfg.1; do
  for variable in KESTRONE_SYSFS_ROOT KESTRONE_DEV_ROOT XDG_CONFIG_HOME; do
    page_text "$page" | grep -q "$variable" || { echo "FAIL: $page lacks $variable"; failures=$((failures + 1)); }
  done
done
page_text KestroneCfg.1 | grep -qF 'NORVA/Kestrone V3/KestroneCfg.ini' ||
  { echo "FAIL: KestroneCfg.1 does not name the settings file"; failures=$((failures + 1)); }

for page in kestrone.1 nvcp-sim.1 KestroneCfg.1; do
  date=$(sed -n 's/^\.TH "[^"]*" "1" "\([^"]*\)".*/\1/p' "$man_dir/$page")
  [ "$date" = "$release_date" ] || { echo "FAIL: $page is dated \"$date\", not $release_date"; failures=$((failures + 1)); }
  for width in 40 47 53 60 67 74 80 91 100; do
    broken=$(LANG=C.UTF-8 MANWIDTH=$width man -l "$man_dir/$page" 2>/dev/null | grep -- '‐$' | head -3 || true)
    [ -z "$broken" ] || { echo "FAIL: $page at $width columns breaks words: $broken"; failures=$((failures + 1)); }
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures problems in the man pages"
  exit 1
fi
echo "man pages: every option and section there"
