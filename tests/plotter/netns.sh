#!/bin/sh
# Runs a command in a private network and mount namespace, so test traffic
# never reaches the real network: loopback up with 10.77.0.0/24 on it (every
# 10.77.0.N is a local address), /run a fresh tmpfs. With --avahi, a private
# system bus and mDNS daemon run there as well and are ended afterwards.
# Usage: netns.sh [--avahi] command [args...]; exit status 77 when skipped.
set -eu

# Where the system gives no namespace (no privilege, a sandbox) the test is
# skipped with the reason: exit status 77, which ctest counts as a skip.
if [ -z "${RV_NETNS_INSIDE:-}" ]; then
    if ! why=$(unshare --net --mount --propagation private true 2>&1); then
        echo "netns.sh: skipped, no private network namespace here: $why" >&2
        exit 77
    fi
    RV_NETNS_INSIDE=1 exec unshare --net --mount --propagation private "$0" "$@"
fi

with_avahi=0
if [ "${1:-}" = "--avahi" ]; then
    with_avahi=1
    shift
fi

ip link set lo up
ip link set lo multicast on
ip addr add 10.77.0.1/24 dev lo
mount -t tmpfs -o mode=755 rv-netns-run /run

pids=""
cleanup() {
    for pid in $pids; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in $pids; do
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

if [ "$with_avahi" = 1 ]; then
    conf=/run/rv-netns
    mkdir -p /run/dbus /run/avahi-daemon "$conf"
    cat > "$conf/bus.conf" <<'CONF'
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
    cat > "$conf/avahi-daemon.conf" <<'CONF'
[server]
host-name=rv-netns
use-ipv4=yes
use-ipv6=no
allow-interfaces=lo
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
CONF
    dbus-daemon --config-file="$conf/bus.conf" --nofork --nopidfile &
    pids="$!"
    i=0
    until [ -S /run/dbus/system_bus_socket ] || [ $i -ge 50 ]; do sleep 0.1; i=$((i + 1)); done
    avahi-daemon -f "$conf/avahi-daemon.conf" --no-drop-root --no-chroot --no-rlimits 2>"$conf/avahi.log" &
    pids="$! $pids"
    # Ready once the daemon has settled its own host name (server state 2).
    i=0
    until dbus-send --system --print-reply --dest=org.freedesktop.Avahi / org.freedesktop.Avahi.Server.GetState \
            2>/dev/null | grep -q "int32 2"; do
        i=$((i + 1))
        if [ $i -ge 100 ]; then
            echo "netns.sh: avahi-daemon did not start" >&2
            cat "$conf/avahi.log" >&2
            exit 1
        fi
        sleep 0.1
    done
fi

set +e
"$@"
status=$?
set -e
exit $status
