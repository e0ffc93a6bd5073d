#!/usr/bin/env bash
# kestrone exporter end to end in the network lab (run by lab.sh in the admin namespace):
# the exporter searches every 2 s, Debian's Prometheus scrapes it every 2 s with the example
# rule at a short for:, one board is stopped (SIGSTOP to its nvcp-sim) and started again
# (SIGCONT): the alert for its MAC fires and resolves, read through Prometheus's HTTP API.
# On the way: promtool on a scrape and on the rule file, bad HTTP input while the exporter
# polls, a hostile board that changes nothing but its own series, and a board on a serial
# port (a simulator's pseudo-terminal behind COM5) examined as the window does with --serial.
#
#   exporter_lab.sh KESTRONE RULES_FILE NVCP_SIM
set -uo pipefail

kestrone=$1 rules=$2 sim=$3
readonly PORT=9733 PROM_PORT=9090
work=$(mktemp -d) || exit 1
exporter_pid="" prometheus_pid="" stopped_pid="" port_sim_pid=""
failures=0

cleanup() {
    [[ -n $stopped_pid ]] && kill -CONT "$stopped_pid" 2>/dev/null
    [[ -n $prometheus_pid ]] && kill "$prometheus_pid" 2>/dev/null && wait "$prometheus_pid" 2>/dev/null
    [[ -n $exporter_pid ]] && kill "$exporter_pid" 2>/dev/null && wait "$exporter_pid" 2>/dev/null
    [[ -n $port_sim_pid ]] && kill "$port_sim_pid" 2>/dev/null && wait "$port_sim_pid" 2>/dev/null
    exec 9<&- 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Repeats "$@" every half second until it succeeds or $1 seconds have passed.
within() {
    local seconds=$1
    shift
    local end=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.5
    done
}

scrape() { curl -sf --max-time 5 "http://127.0.0.1:$PORT/metrics"; }
metric() { scrape | awk -v name="$1" '$1 == name { print $2 }'; }
query() { curl -sf --max-time 5 "http://127.0.0.1:$PROM_PORT/api/v1/query" --data-urlencode "query=$1"; }
mac_of() { awk -v n="$1" '$1 == n { print $4 }' "$LAB_DEVICES"; }
namespace_of() { awk -v n="$1" '$1 == n { print $5 }' "$LAB_DEVICES"; }

# ---- A board on a serial port ------------------------------------------------------------
readonly SERIAL_MAC=02:00:5E:27:03:01
cat >"$work/port.ini" <<PORT
[device serial]
mac = $SERIAL_MAC
model = QL-N100
pty = $work/pty
PORT
mkfifo "$work/port-ready"
"$sim" --config "$work/port.ini" >"$work/port-ready" 2>"$work/port-sim.err" &
port_sim_pid=$!
exec 9<"$work/port-ready"
read -r -t 20 ready <&9 && [[ $ready == ready ]] || { cat "$work/port-sim.err"; echo "FAIL: no port simulator"; exit 1; }
links="$work/config/NORVA/Kestrone V3/dosdevices"
mkdir -p "$links"
ln -s "$work/pty" "$links/com5"

# ---- The exporter --------------------------------------------------------------------
XDG_CONFIG_HOME=$work/config "$kestrone" exporter --listen 127.0.0.1:$PORT --interval 2 --timeout 2 --wait 1 \
    --subnet "$LAB_SUBNET2" --serial com:5 >"$work/exporter.out" 2>"$work/exporter.err" &
exporter_pid=$!
within 10 grep -q "serving http://127.0.0.1:$PORT/metrics" "$work/exporter.out" || {
    cat "$work/exporter.err"
    echo "FAIL: the exporter did not start"
    exit 1
}
rounds_two() { (($(metric kestrone_exporter_rounds_total) >= 2)); }
within 30 rounds_two || fail "no two rounds in 30 s"

scrape >"$work/scrape.txt"
promtool check metrics <"$work/scrape.txt" >"$work/promtool.txt" 2>&1 || { cat "$work/promtool.txt"; fail "promtool check metrics"; }
promtool check rules "$rules" >/dev/null || fail "promtool check rules $rules"
for name in alpha beta gamma wifi hostile mute; do
    grep -q "^kestrone_device_up{.*mac=\"$(mac_of $name)\".*} 1$" "$work/scrape.txt" || fail "$name is not up"
done

# ---- The hostile board changes nothing but its own series ------------------------------
grep -q "mac=\"$(mac_of hostile)\",model=\"unknown\"" "$work/scrape.txt" || fail "the hostile model text is a label"
grep -q 'evil' "$work/scrape.txt" && fail "a device text reached the scrape"
grep -q "^kestrone_device_wireless_signal_level{.*mac=\"$(mac_of wifi)\",model=\"QL-N100W\".*} 77$" \
    "$work/scrape.txt" || fail "the wireless board's signal"
grep -q "^kestrone_device_wireless_signal_level{.*mac=\"$(mac_of mute)\"" "$work/scrape.txt" &&
    fail "a link read without an answer gave a reading"
(($(metric kestrone_exporter_failed_reads_total) >= 1)) || fail "the unanswered read is not counted"
grep -q "^kestrone_device_up{kind=\"board\",ip=\"\",mac=\"$SERIAL_MAC\",model=\"QL-N100\",path=\"serial\"} 1$" \
    "$work/scrape.txt" || fail "the board on COM5 is not up"
[[ $(grep -c "^kestrone_device_up{" "$work/scrape.txt") == 7 ]] || fail "not one series per board"

# ---- Bad input while it polls: the exporter keeps polling and answering -------------------
before=$(metric kestrone_exporter_rounds_total)
exec 7<>/dev/tcp/127.0.0.1/$PORT  # a client that never sends its request
printf 'GET /metr' >&7            # ... and one that never finishes it
exec 8<>/dev/tcp/127.0.0.1/$PORT
printf 'GET /metr' >&8
head -c $((1 << 20)) /dev/zero | tr '\0' a | sed 's/^/X-Fill: /' >"$work/big-header"
curl -s --max-time 10 -o /dev/null -H @"$work/big-header" "http://127.0.0.1:$PORT/metrics"
[[ $(curl -s --max-time 5 -o /dev/null -w '%{http_code}' -I "http://127.0.0.1:$PORT/metrics") == 200 ]] || fail "HEAD"
[[ $(curl -s --max-time 5 -o /dev/null -w '%{http_code}' "http://127.0.0.1:$PORT/nothing") == 404 ]] || fail "404"
curl -s --max-time 5 "http://127.0.0.1:$PORT/" | grep -q 'href="/metrics"' || fail "the index page"
seq 1000 | xargs -P 1000 -I{} curl -s --max-time 30 -o /dev/null -w '%{http_code}\n' \
    "http://127.0.0.1:$PORT/metrics" >"$work/parallel.txt"
answered=$(grep -c '^200$' "$work/parallel.txt")
[[ $answered == 1000 ]] || fail "of 1000 parallel scrapes $answered were answered"
exec 7>&- 8>&-
more_rounds() { (($(metric kestrone_exporter_rounds_total) >= before + 2)); }
within 20 more_rounds || fail "polling stopped under the bad input"

# ---- Prometheus, the rule and one board stopped and started again ------------------------
sed 's/for: 5m/for: 4s/' "$rules" >"$work/rules.yml"
cat >"$work/prometheus.yml" <<CONFIG
global:
  scrape_interval: 2s
  evaluation_interval: 1s
rule_files: [$work/rules.yml]
scrape_configs:
  - job_name: kestrone
    static_configs:
      - targets: ['127.0.0.1:$PORT']
CONFIG
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
    --web.listen-address=127.0.0.1:$PROM_PORT >"$work/prometheus.log" 2>&1 &
prometheus_pid=$!
ready() { curl -sf --max-time 2 "http://127.0.0.1:$PROM_PORT/-/ready" >/dev/null; }
within 30 ready || { tail -20 "$work/prometheus.log"; echo "FAIL: Prometheus did not start"; exit 1; }

all_up() { [[ $(query 'count(kestrone_device_up == 1)' | jq -r '.data.result[0].value[1] // 0') == 7 ]]; }
within 40 all_up || fail "Prometheus did not see the seven boards up"

beta=$(mac_of beta)
firing() { # MACs whose KestroneBoardDown fires
    curl -sf --max-time 5 "http://127.0.0.1:$PROM_PORT/api/v1/alerts" |
        jq -r '.data.alerts[] | select(.labels.alertname == "KestroneBoardDown" and .state == "firing") | .labels.mac'
}
[[ -z $(firing) ]] || fail "alerts fire before any board is stopped: $(firing)"

stopped_pid=$(ip netns pids "$(namespace_of beta)")
[[ $stopped_pid =~ ^[0-9]+$ ]] || { echo "FAIL: no single process for beta: '$stopped_pid'"; exit 1; }
kill -STOP "$stopped_pid"
beta_fires() { [[ $(firing) == "$beta" ]]; }
within 60 beta_fires || fail "KestroneBoardDown did not fire for $beta alone (firing: $(firing | paste -sd ' '))"

kill -CONT "$stopped_pid"
stopped_pid=""
none_fires() { [[ -z $(firing) ]]; }
within 60 none_fires || fail "KestroneBoardDown did not resolve (firing: $(firing | paste -sd ' '))"

kill -0 "$exporter_pid" 2>/dev/null || fail "the exporter ended"
if ((failures)); then
    echo "--- exporter's standard error"; tail -20 "$work/exporter.err"
    exit 1
fi
echo "exporter lab: all checks pass"
