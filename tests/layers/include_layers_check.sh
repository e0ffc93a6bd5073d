#!/usr/bin/env bash
# The include checker on the source tree (it must pass) and on a small tree with one include
# of each wrong kind (each must be named, and nothing else).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
python3 "$here/include_layers.py" --readme

set +e
found=$(python3 "$here/include_layers.py" "$here/fixture/Src")
status=$?
set -e
expected="$here/fixture/Src/NetConfig/discovery/Search.cpp:1: discovery includes transmit/Sequence.h, a folder of its own layer
$here/fixture/Src/NetConfig/gadgets/Gadget.h: its folder gadgets has no layer in the table
$here/fixture/Src/NetConfig/model/Record.h:2: includes \"Clock.h\", not by its path \"platform/Clock.h\"
$here/fixture/Src/NetConfig/platform/Clock.h:2: platform includes model/Record.h, a layer above it"
if [ "$status" -ne 1 ] || [ "$(sort <<<"$found")" != "$(sort <<<"$expected")" ]; then
    echo "the checker said (status $status):"; echo "$found"
    echo "expected (status 1):"; echo "$expected"
    exit 1
fi
echo "include layers: the tree follows the table; each wrong include of the fixture is named"
