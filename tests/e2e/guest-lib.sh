# Helpers of the end-to-end scenarios, sourced by each stage's script inside the guest:
# counting checks, polling, running orvanta-cli and comparing flashes.
passed=0
failed=0
# Each line carries the guest's uptime, which shows where the time goes.
uptime_s() { cut -d' ' -f1 /proc/uptime; }
pass() { passed=$((passed + 1)); echo "ok - $1 [$(uptime_s) s]"; }
fail() { failed=$((failed + 1)); echo "FAIL - $1 [$(uptime_s) s]"; }

hidraw_count() { ls /dev/hidraw* 2>/dev/null | wc -l; }

# Polls for up to 10 s until the command succeeds.
eventually() {
  tries=0
  while ! "$@" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ "$tries" -ge 100 ] && return 1
    sleep 0.1
  done
}
count_is() { [ "$(hidraw_count)" -eq "$1" ]; }

# cli ARGS...: runs orvanta-cli; its status lines in /tmp/cli.out, its exit status in $cli_status.
cli() {
  orvanta-cli "$@" >/tmp/cli.out 2>/tmp/cli.err
  cli_status=$?
}
# expect NAME STATUS LINE...: the last cli run exited with STATUS and printed every LINE.
expect() {
  name=$1 status=$2
  shift 2
  ok=1
  [ "$cli_status" -eq "$status" ] || ok=0
  for line in "$@"; do grep -qxF "$line" /tmp/cli.out || ok=0; done
  if [ $ok -eq 1 ]; then pass "$name"; else
    fail "$name (exit $cli_status)"
    sed 's/^/    /' /tmp/cli.out /tmp/cli.err
  fi
}

# expect_re NAME STATUS REGEX...: like expect, each REGEX (extended) matching a whole line.
expect_re() {
  name=$1 status=$2
  shift 2
  ok=1
  [ "$cli_status" -eq "$status" ] || ok=0
  for pattern in "$@"; do grep -qE "^$pattern\$" /tmp/cli.out || ok=0; done
  if [ $ok -eq 1 ]; then pass "$name"; else
    fail "$name (exit $cli_status)"
    sed 's/^/    /' /tmp/cli.out /tmp/cli.err
  fi
}

# flash_matches FLASH BIN: the flash holds BIN from address 0 and is erased (0xFF) after it.
flash_matches() {
  size=$(wc -c <"$2")
  cmp -n "$size" "$1" "$2" >/dev/null &&
    [ "$(tail -c +$((size + 1)) "$1" | tr -d '\377' | wc -c)" -eq 0 ]
}

# bump FILE OFFSET: adds 1 to the byte at OFFSET, so a round trip must carry a changed byte.
bump() {
  b=$(od -An -tu1 -j "$2" -N1 "$1" | tr -d ' ')
  printf "\\$(printf %o $(((b + 1) % 256)))" | dd of="$1" bs=1 seek="$2" conv=notrunc 2>/dev/null
}

