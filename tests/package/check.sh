#!/usr/bin/env bash
# Checks the Debian package that ./package.sh built: lintian, the AppStream and desktop entry
# validators, the files it ships, the manual pages against --help, a run of the unpacked
# program that must find its game folder and write only to the player's home, and the relay's
# systemd unit (installed, sandboxed, not enabled) and a run of the unpacked relay.
set -euo pipefail
cd "$(dirname "$0")/../.."
shopt -s nullglob
debs=(build-deb/glissara_*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "package check: want one build-deb/glissara_*.deb, found ${#debs[@]}" >&2; exit 1; }
deb=${debs[0]}
id=io.github.glissara.Glissara
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
bad() { echo "package check: $*" >&2; fail=1; }

# lintian: no error; a warning only when docs/packaging.md gives its tag a reason.
lintian --pedantic -I "$deb" 2>/dev/null >"$work/lintian" || true
cat "$work/lintian"
grep -q '^E: ' "$work/lintian" && bad "lintian reports errors"
for tag in $(sed -n 's/^W: [^:]*: \([^ ]*\).*/\1/p' "$work/lintian" | sort -u); do
  grep -Eq "^\| \`$tag\` \| .*[a-z].* \|$" docs/packaging.md || bad "lintian warning $tag has no reason in docs/packaging.md"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
for f in usr/games/glissara usr/share/games/glissara/picture/cl_rk.mif usr/share/games/glissara/data/cl_gm.cgd \
         usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml usr/share/man/man6/glissara.6.gz \
         usr/share/doc/glissara/copyright usr/share/doc/glissara/changelog.gz usr/share/doc/glissara/online.md.gz; do
  [ -f "$root/$f" ] || bad "missing /$f"
done
for lib in libRavlib.so libGlissaraPlatform.so; do
  found=$(cd "$root" && find usr/lib -path '*/glissara/*' -name "$lib" | wc -l)
  [ "$found" -eq 1 ] || bad "want one private $lib, found $found"
done
for size in 32 48 64 128 256; do
  [ -f "$root/usr/share/icons/hicolor/${size}x${size}/apps/glissara.png" ] || bad "missing the ${size}px icon"
done
grep -qx 'Icon=glissara' "$root/usr/share/applications/$id.desktop" || bad "the desktop entry's Icon is not glissara"
grep -qx 'Exec=glissara' "$root/usr/share/applications/$id.desktop" || bad "the desktop entry does not start glissara"
[ -x "$root/usr/games/glissara" ] || bad "/usr/games/glissara is not executable"

# The validators print nothing at all for a clean file (apart from appstreamcli's verdict).
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/appstream" 2>&1 || bad "appstreamcli validate failed"
cat "$work/appstream"
grep -Eq '^(E|W): ' "$work/appstream" && bad "appstreamcli reports errors or warnings"
desktop-file-validate "$root/usr/share/applications/$id.desktop" >"$work/desktop" 2>&1 || bad "desktop-file-validate failed"
[ -s "$work/desktop" ] && { cat "$work/desktop"; bad "desktop-file-validate complains"; }

# The manual page: every option --help lists, and the sections written by hand.
"$root/usr/games/glissara" --help >"$work/help"
zcat "$root/usr/share/man/man6/glissara.6.gz" | sed 's/\\-/-/g; s/\\f[BIR]//g; s/\\f\\,//g; s/\\\/\\f[BIR]//g' >"$work/man"
for opt in $(grep -o -- '--[a-z0-9-]*' "$work/help" | sort -u); do
  grep -q -- "$opt" "$work/man" || bad "the manual page lacks $opt"
done
for word in '^\.SH SYNOPSIS' '^\.SH FILES' '^\.SH ENVIRONMENT' '^\.SH "EXIT STATUS"' 'Controls' 'F12' \
            GLISSARA_GAMEPATH XDG_DATA_HOME XDG_CONFIG_HOME GLISSARA_PORTABLE registry.ini /usr/share/games/glissara; do
  grep -q -- "$word" "$work/man" || bad "the manual page lacks $word"
done

# A run of the unpacked program, as a player with no settings of any kind: it toggles the
# effects switch on the title, which writes the settings file.
listing() { (cd "$root" && find . -printf '%M %U %p %l\n' | sort && find . -type f -print0 | sort -z | xargs -0 sha256sum); }
listing >"$work/before"
home=$work/home
mkdir -p "$home"
printf '5000 down 100 130\n5100 up 100 130\n5600 quit\n' >"$work/input.txt"
status=0
env -i HOME="$home" PATH=/usr/bin:/bin "$root/usr/games/glissara" --headless --virtual-clock \
    --input "$work/input.txt" --exit-after 8000 >"$work/out" 2>"$work/err" || status=$?
[ $status -eq 0 ] || bad "the unpacked program exited with $status"
[ -s "$work/err" ] && { cat "$work/err" >&2; bad "the unpacked program wrote to standard error"; }
mine=$home/.local/share/glissara/data/cl_gm.cgd
if [ -f "$mine" ]; then
  cmp -s "$mine" "$root/usr/share/games/glissara/data/cl_gm.cgd" && bad "the settings in $mine did not change"
else
  bad "no settings written to \$HOME/.local/share/glissara/data"
fi
written=$(cd "$home" && find . -type f | sort)
[ "$written" = "./.local/share/glissara/data/cl_gm.cgd" ] || bad "the program wrote other files under \$HOME: $written"
listing >"$work/after"
diff "$work/before" "$work/after" >&2 || bad "the run changed the unpacked tree"

# The relay: its manual page, its unit installed but enabled by nothing, and a run answering /health.
relay=$root/usr/bin/glissara-relay
unit=$root/lib/systemd/system/glissara-relay.service
[ -x "$relay" ] || bad "/usr/bin/glissara-relay is missing or not executable"
[ -f "$root/usr/share/man/man1/glissara-relay.1.gz" ] || bad "missing /usr/share/man/man1/glissara-relay.1.gz"
if [ -x "$relay" ] && [ -f "$root/usr/share/man/man1/glissara-relay.1.gz" ]; then
  "$relay" --help >"$work/relay-help"
  zcat "$root/usr/share/man/man1/glissara-relay.1.gz" | sed 's/\\-/-/g; s/\\f[BIR]//g' >"$work/relay-man"
  for opt in $(grep -o -- '--[a-z0-9-]*' "$work/relay-help" | sort -u); do
    grep -q -- "$opt" "$work/relay-man" || bad "the relay's manual page lacks $opt"
  done
fi
if [ -f "$unit" ]; then
  for line in 'ExecStart=/usr/bin/glissara-relay --data /var/lib/glissara-relay $GLISSARA_RELAY_OPTIONS' \
              DynamicUser=yes ProtectSystem=strict StateDirectory=glissara-relay StateDirectoryMode=0700 \
              ProtectHome=yes NoNewPrivileges=yes PrivateDevices=yes CapabilityBoundingSet= WantedBy=multi-user.target; do
    grep -qxF -- "$line" "$unit" || bad "the relay's unit lacks $line"
  done
  # Its state folder (the rooms) is the one place it may write.
  grep -Eq '^(ReadWritePaths|CacheDirectory|LogsDirectory|RuntimeDirectory)=' "$unit" &&
    bad "the relay's unit gives it somewhere to write beyond its state folder"
  if command -v systemd-analyze >/dev/null; then
    # Only the unit's own findings: the verifier also looks for the program and its manual page
    # on this machine, where the package is not installed.
    systemd-analyze verify "$unit" 2>&1 |
      grep -v 'glissara-relay: No such file\|Command .* is not executable\|man glissara-relay(1)' >"$work/verify" || true
    [ -s "$work/verify" ] && { cat "$work/verify" >&2; bad "systemd-analyze verify complains about the relay's unit"; }
  fi
else
  bad "missing /lib/systemd/system/glissara-relay.service"
fi
# Not enabled: no link to it in the package, and no maintainer script that would make one or start it.
links=$(cd "$root" && find . -path '*systemd*' -name '*.wants' -o -lname '*glissara-relay.service' | wc -l)
[ "$links" -eq 0 ] || bad "the package enables the relay's unit"
dpkg-deb -e "$deb" "$work/control"
for script in preinst postinst prerm postrm; do
  [ -f "$work/control/$script" ] && grep -Eq 'systemctl|deb-systemd-helper|deb-systemd-invoke' "$work/control/$script" &&
    bad "the $script script enables or starts a unit"
done
if [ -x "$relay" ]; then
  "$relay" --port 0 --bind 127.0.0.1 >"$work/relay-out" 2>"$work/relay-err" &
  relay_pid=$!
  port=""
  for _ in $(seq 50); do
    port=$(sed -n '1s/^glissara-relay: listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$work/relay-out")
    [ -n "$port" ] && break
    sleep 0.1
  done
  answer=""
  if [ -n "$port" ]; then
    answer=$(exec 3<>"/dev/tcp/127.0.0.1/$port" && printf 'GET /health HTTP/1.1\r\nHost: relay\r\nConnection: close\r\n\r\n' >&3 &&
             timeout 5 cat <&3 || true)
  fi
  kill "$relay_pid" 2>/dev/null || true
  status=0
  wait "$relay_pid" || status=$?
  printf '%s\n' "$answer" | grep -q '^{"status":"ok","rooms":0,"connections":0}$' ||
    bad "the unpacked relay did not answer /health: $answer"
  [ $status -eq 0 ] || bad "the unpacked relay exited with $status on SIGTERM"
  [ -s "$work/relay-err" ] && { cat "$work/relay-err" >&2; bad "the unpacked relay wrote to standard error"; }
fi

[ $fail -eq 0 ] && echo "package check: $deb passes"
exit $fail
