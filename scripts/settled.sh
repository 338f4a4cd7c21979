# Sourced by the scripts that take pictures of the desktop (screenshots.sh, package-check.sh).
# settled OUT [WINDOW]: a picture of WINDOW (by default the whole screen) into OUT once it has
# stopped changing: two shots a moment apart that are the same. Fails after about ten seconds.
settled() {
  local out="$1" window="${2:-root}" shots
  shots="$(mktemp -d)"
  import -window "$window" "$shots/a.png"
  for _ in $(seq 1 100); do
    sleep 0.1
    import -window "$window" "$shots/b.png"
    if [ "$(compare -metric AE "$shots/a.png" "$shots/b.png" null: 2>&1)" = "0" ]; then
      mv "$shots/b.png" "$out"
      rm -rf "$shots"
      return 0
    fi
    mv "$shots/b.png" "$shots/a.png"
  done
  rm -rf "$shots"
  echo "$(basename "$0"): the screen did not settle" >&2
  return 1
}
