#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo, as their validators see them: any error
# fails, and any warning of appstreamcli too.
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
exit $status
