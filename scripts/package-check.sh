#!/usr/bin/env bash
# Installs the Debian package on this machine as users install programs, uses what it installed
# from /usr/bin as a user would (the batch command, its print half, the manual pages, and the
# desktop program with its help on a desktop of its own), and removes it again, checking that
# nothing was written beside the package's files and that no file is left behind.
#   scripts/package-check.sh [PACKAGE.deb]   (scripts/package.sh's package by default)
# Needs root (sudo otherwise); refuses to run where Tallyquill is installed already. Pictures of
# the desktop go to $TQ_SCREENSHOTS when set.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
fail() { echo "package-check: $*" >&2; exit 1; }

# ---- On the desktop (run by with-desktop.sh from below) -------------------------------------
if [ "${1:-}" = "--on-desktop" ]; then
  work="$2"
  shots="${TQ_SCREENSHOTS:-$work}"
  mkdir -p "$shots"
  # Polls a condition for at most $1 tenths of a second.
  within() {
    for _ in $(seq 1 "$1"); do
      if eval "$2"; then return 0; fi
      sleep 0.1
    done
    return 1
  }
  await() { within 200 "$1" || fail "gave up waiting for: $1"; }
  # The screen, or one window, once it has stopped changing.
  source "$root/scripts/settled.sh"
  # Starts the program on the sample as a user would, by its name, opens Help, Help, and
  # pictures the help window into $1 (and the whole screen into $2, when given).
  help_window() {
    local caption="^wordfreq.c -- analysis via Tallyquill$" program main help
    (cd "$work" && exec tallyquill wordfreq.c >"$work/desktop.log" 2>&1) &
    program=$!
    await 'xdotool search --onlyvisible --name "$caption" >/dev/null'
    await 'xdotool search --onlyvisible --name "^Functions$" >/dev/null'
    main="$(xdotool search --onlyvisible --name "$caption" | head -1)"
    # A click in the view first, as a user starts: after the start the window set hands the
    # keyboard to the Functions window until then, and may take it back once more meanwhile,
    # so Help is asked for again until its window opens.
    local shown='xdotool search --onlyvisible --name "^Tallyquill Help$" >/dev/null'
    for attempt in 1 2 3 4 5; do
      xdotool windowactivate --sync "$main" mousemove --window "$main" 300 300 click 1
      within 30 '[ "$(xdotool getactivewindow)" = "$main" ]' || continue
      xdotool key --clearmodifiers alt+h
      sleep 0.2 # for the menu to drop down, which shows no window of its own to wait for
      xdotool key h
      within 50 "$shown" && break
      xdotool key Escape Escape
    done
    help="$(xdotool search --onlyvisible --name "^Tallyquill Help$" | head -1 || true)"
    [ -n "$help" ] || fail "Help, Help opened no help window"
    settled "$1" "$help"
    [ -z "${2:-}" ] || settled "$2"
    kill "$program"
    wait "$program" 2>/dev/null || true
  }
  help_window "$shots/package-help.png" "$shots/package-desktop.png"
  # The same window showing the pages of the sources: the installed pages were found and shown.
  TALLYQUILL_HELP_DIR="$root/src/res/help" help_window "$work/help-sources.png"
  differ="$(compare -metric AE "$shots/package-help.png" "$work/help-sources.png" null: 2>&1 ||
            true)"
  [ "$differ" = 0 ] || fail "the help window does not show the help pages ($differ pixels differ)"
  exit 0
fi

# ---- Install --------------------------------------------------------------------------------
deb="${1:-$(ls "${TQ_PACKAGE_BUILD_DIR:-$root/build-deb}"/tallyquill_*.deb 2>/dev/null | head -1)}"
[ -f "$deb" ] || fail "no package: make one with scripts/package.sh"
deb="$(realpath "$deb")"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
installed() { dpkg-query -W -f='${Status}' tallyquill 2>/dev/null | grep -q "ok installed"; }
if installed; then
  fail "tallyquill is installed already: remove it first (apt-get purge tallyquill)"
fi
work="$(mktemp -d)"
ours=""
cleanup() {
  if [ -n "$ours" ] && installed; then
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tallyquill >/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
# The files written since $1 where a package or its maintainer scripts would write, that name
# the programs in their path or their bytes (other installations on the machine meanwhile are
# none of ours). cupsd keeps its own state in /etc/cups.
naming_since() {
  find /usr /etc /opt -path /etc/cups -prune -o \( -type f -o -type l \) -newer "$1" -print |
    while read -r path; do
      if [[ "$path" =~ tallyquill|pickfile ]] || grep -qsE 'tallyquill|pickfile' "$path"; then
        echo "$path"
      fi
    done | sort
}
# The databases that Debian's triggers refresh from the package's desktop entry and icons.
databases=(/usr/share/applications/mimeinfo.cache /etc/mailcap
           /usr/share/icons/hicolor/icon-theme.cache)
printf '%s\n' "${databases[@]}" >"$work/databases"
# Whatever is named after the programs where packages write, but the sources and their builds.
named() {
  find /usr /etc /opt /var \( -path /var/log -o -path /etc/cups -o -path "$root" \) -prune -o \
       \( -iname '*tallyquill*' -o -iname 'pickfile*' \) -print 2>/dev/null | sort
}
named >"$work/named-before"

# Nothing but files: no maintainer script runs at install or removal time.
scripts="$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -Evx '\./|\./control|\./md5sums' || true)"
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"
# What the programs need beyond their own links: libgit2, opened only for a tree run (or linked),
# and the CUPS client library the desktop program prints through. This machine has both already,
# so only the package's own word says that another one will.
depends="$(dpkg-deb -f "$deb" Depends)"
for library in 'libgit2-[0-9.]+' 'libcups2'; do
  [[ ", $depends" =~ ,\ $library( |,|$) ]] || fail "the package does not depend on $library: $depends"
done
touch "$work/before-install"
ours=1
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get install $deb failed"; }
dpkg -L tallyquill | sort >"$work/files"
echo "package-check: installed $(dpkg-query -W -f='${Package} ${Version}' tallyquill)," \
     "$(grep -c . "$work/files") paths"
stray="$(naming_since "$work/before-install" | comm -23 - "$work/files" |
         grep -Fvxf "$work/databases" || true)"
[ -z "$stray" ] || fail "the installation wrote files that are not the package's:"$'\n'"$stray"
if [ -f /usr/share/applications/mimeinfo.cache ]; then
  grep -q "tallyquill.desktop" /usr/share/applications/mimeinfo.cache ||
    fail "the desktop database was not refreshed: mimeinfo.cache names no tallyquill.desktop"
fi

# ---- Use, as a user -------------------------------------------------------------------------
# A user of our own: a fresh home, no settings, the programs found on the PATH.
mkdir -p "$work/home" "$work/tree"
(
  export HOME="$work/home"
  unset TALLYQUILL_HOME XDG_CONFIG_HOME TALLYQUILL_HELP_DIR TALLYQUILL_PICKFILE QT_QPA_PLATFORM
  export PATH="/usr/local/bin:/usr/bin:/bin"
  cd "$work"
  cp "$root/samples/wordfreq.c" "$work/wordfreq.c"
  for program in tallyquill tallyquill-cli tallyquill-cli-print pickfile; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] || fail "$program is not /usr/bin/$program"
  done

  version="$(dpkg-query -W -f='${Version}' tallyquill)"
  tallyquill-cli --version | grep -qF "$version" ||
    fail "tallyquill-cli --version does not say $version: $(tallyquill-cli --version)"

  tallyquill-cli report wordfreq.c --mask 21-36 >report.txt || fail "report failed"
  grep -qE '^File Name: +wordfreq\.c$' report.txt && grep -qE '^All +55 +16 +71$' report.txt ||
    fail "the report of the sample is not the README's:"$'\n'"$(cat report.txt)"

  # A tree run reads .gitignore through libgit2, which is loaded only then.
  printf 'int a;\n' >tree/kept.c
  printf 'int b;\n' >tree/ignored.c
  printf 'ignored.c\n' >tree/.gitignore
  tallyquill-cli report tree --csv >tree.csv 2>tree.err || fail "tree run failed: $(cat tree.err)"
  grep -q 'tree/kept.c' tree.csv && ! grep -q 'ignored.c' tree.csv ||
    fail "the tree run did not honour .gitignore:"$'\n'"$(cat tree.csv tree.err)"

  # Printing goes through tallyquill-cli-print, beside tallyquill-cli in /usr/bin.
  tallyquill-cli print wordfreq.c --to wordfreq.pdf 2>print.err || fail "print: $(cat print.err)"
  pdftotext -layout wordfreq.pdf - | head -1 | grep -q 'wordfreq\.c' ||
    fail "the printed page does not carry the file's name"
  pdftotext wordfreq.pdf - | grep -q 'lookup' || fail "the printed page has not the file's text"

  for page in tallyquill tallyquill-cli tallyquill-cli-print pickfile; do
    where="$(man -w "$page")" || fail "man -w $page found nothing"
    case "$where" in /usr/share/man/man1/*.1.gz) ;; *) fail "man -w $page: $where" ;; esac
    # Read as the file it is, so that man keeps no formatted copy of its own in /var/cache/man.
    man -P cat -l "$where" >/dev/null || fail "man $page failed"
  done
  echo "package-check: tallyquill-cli --version, report, a tree run, print and man -w work"

  # The help pages are where the programs look for them, relative to their own folder.
  [ -f /usr/share/tallyquill/help/contents.html ] || fail "no help pages in /usr/share/tallyquill"
  grep -qF -- "../share/tallyquill/help" /usr/bin/tallyquill ||
    fail "tallyquill does not look for its help in ../share/tallyquill/help"
  if command -v Xvfb >/dev/null && command -v openbox >/dev/null && command -v xdotool >/dev/null
  then
    "$root/scripts/with-desktop.sh" bash "$root/scripts/package-check.sh" --on-desktop "$work" \
      >/dev/null ||
      fail "the desktop program: $(cat "$work/desktop.log" 2>/dev/null)"
    echo "package-check: the desktop program started from the PATH and showed its help"
  else
    echo "package-check: no Xvfb, openbox and xdotool here: the desktop program was not started"
  fi
)

# ---- Remove ---------------------------------------------------------------------------------
$sudo env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq tallyquill >"$work/apt.log" 2>&1 ||
  { cat "$work/apt.log" >&2; fail "apt-get purge tallyquill failed"; }
! installed || fail "tallyquill is still installed"
left=()
while read -r path; do
  if [ -L "$path" ] || [ -f "$path" ]; then
    left+=("$path")
  elif [ -d "$path" ] && ! dpkg-query -S "$path" >/dev/null 2>&1; then
    left+=("$path/")
  fi
done <"$work/files"
# And a search for anything else: named after the programs and not there before, or written
# since they were installed and naming them, the refreshed databases among them.
while read -r path; do
  left+=("$path")
done < <( (named | comm -13 "$work/named-before" -
           naming_since "$work/before-install") | sort -u)
if [ ${#left[@]} -gt 0 ]; then
  fail "the removal left these behind:"$'\n'"$(printf '%s\n' "${left[@]}")"
fi
echo "package-check: removed, no file left behind"
