# Helpers of the doctor's lab checks, sourced by them. They run in the lab's admin namespace,
# whose settings belong to the lab alone.
#   KESTRONE   the program
failures=0

fail() {
    echo "FAILED: $*"
    failures=$((failures + 1))
}

# The findings of one check as lines "SUBJECT<TAB>FIX", from kestrone doctor --json.
findings_of() {
    "$KESTRONE" doctor --json | python3 -c '
import json, sys
for f in json.load(sys.stdin)["findings"]:
    if f["check"] == sys.argv[1]:
        print(f["subject"] + "\t" + f["fix"])' "$1"
}

# The fix of the first finding of CHECK about SUBJECT, or nothing.
fix_of() {
    findings_of "$1" | awk -F'\t' -v subject="$2" '$1 == subject { print $2; exit }'
}

# Whether a search finds the board with MAC (digits only, upper case): "found" or "missing".
search_finds() {
    if "$KESTRONE" discover --json --timeout 1 --retry 1 --wait 2 | grep -q "\"mac\":\"$1\""; then
        echo found
    else
        echo missing
    fi
}

mac_of() {  # the MAC digits of a lab device by name
    awk -v name="$1" '$1 == name { gsub(":", "", $4); print toupper($4) }' "$LAB_DEVICES"
}

finish() {
    if ((failures)); then
        echo "$failures doctor checks failed"
        exit 1
    fi
    echo "doctor: all cases pass"
}
