#!/usr/bin/env bash
# Regular-expression search on a 1 GB log in kavo -L beside LC_ALL=C grep -m1 -E
# and less on the same file and pattern, the match on the last line. kavo and
# less run on a pseudo-terminal: the keys are typed ahead (the search, then
# quit) and the time is from the start to the end of the process, less the
# time of a run that only quits. Measures only; nothing passes or fails.
# SIZE=200M sets the file's size (default 1G), RUNS=n the rounds (default 3).
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/build-bench
size=${SIZE:-1G}
runs=${RUNS:-3}
cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$out" -j8 --target kavo >/dev/null
fx=$(mktemp -d "${TMPDIR:-/tmp}/kavo-regex-XXXXXX")
trap 'rm -rf "$fx"' EXIT
f=$fx/log
{ yes "2026-12-21 03:50:00 host service[123]: all is well, nothing to report here" || true; } |
  head -c "$(numfmt --from=iec "$size")" >"$f"
echo "2026-12-21 03:50:01 host service[123]: ERROR code 4711 in module" >>"$f"
regex='ERROR code [0-9]+'

# Seconds from the start to the end of argv on a pseudo-terminal, the keys typed first.
pty_time() {
  python3 - "$@" <<'PY'
import os, pty, sys, time, select
keys = sys.argv[1].encode().decode('unicode_escape').encode('latin-1')
start = time.monotonic()
pid, fd = pty.fork()
if pid == 0:
    os.environ['TERM'] = 'xterm-256color'
    os.execvp(sys.argv[2], sys.argv[2:])
os.write(fd, keys)
while True:
    r, _, _ = select.select([fd], [], [], 0.5)
    if r:
        try:
            os.read(fd, 65536)
        except OSError:
            break
    done, _ = os.waitpid(pid, os.WNOHANG)
    if done:
        break
os.waitpid(pid, 0) if not done else None
print(f"{time.monotonic() - start:.3f}")
PY
}

kavo=$out/kavo
echo "### Regular-expression search, $size, match on the last line ($runs rounds, seconds)"
echo
echo "| run | grep -m1 -E | kavo -L --regex | kavo -L plain | less |"
echo "|---|---|---|---|---|"
for r in $(seq "$runs"); do
  g=$( { /usr/bin/time -f %e env LC_ALL=C grep -m1 -E "$regex" "$f" >/dev/null; } 2>&1 )
  base=$(pty_time 'Q' "$kavo" -L "$f")
  kr=$(pty_time "/$regex\\rQ" "$kavo" -L --regex "$f")
  kp=$(pty_time '/ERROR code 4711\rQ' "$kavo" -L "$f")
  lbase=$(pty_time 'q' less "$f")
  l=$(pty_time "/$regex\\rq" less "$f")
  printf '| %s | %s | %.3f | %.3f | %.3f |\n' "$r" "$g" "$(echo "$kr - $base" | bc)" \
    "$(echo "$kp - $base" | bc)" "$(echo "$l - $lbase" | bc)"
done
