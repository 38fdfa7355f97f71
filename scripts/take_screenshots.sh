#!/usr/bin/env bash
# Screenshots for the README: the splash screen and the centred main window, under a virtual
# display with openbox as window manager. Needs xvfb, openbox, xdotool and imagemagick.
# usage: scripts/take_screenshots.sh [BUILD]   (writes docs/splash.png and docs/window.png)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=docs
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
cat > "$config/shoot.sh" <<'INNER'
#!/usr/bin/env bash
set -euo pipefail
openbox & sleep 1
"$PROGRAM" & pid=$!
sleep 1.5
import -window root "$OUT/splash.png"
sleep 4.5
import -window root "$OUT/window.png"
kill "$pid"; wait "$pid" 2>/dev/null || true
INNER
chmod +x "$config/shoot.sh"
XDG_CONFIG_HOME="$config" PROGRAM="$PWD/$build/src/orvandel" OUT="$PWD/$out" \
  xvfb-run -a -s "-screen 0 1024x768x24" "$config/shoot.sh"
echo "wrote $out/splash.png and $out/window.png"
