#!/usr/bin/env bash
# Prints the same jobs with two builds and says whether each prints the same pages
# (bench/pdf_compare.py: the text page by page, and renders equal within antialiasing): the
# samples, the masked file shaded both ways, two up, the report, non-ASCII text, and fonts a
# user may choose (TrueType faces and a Type 1 one, bold, italic, underlined, proportional).
# usage: bench/print_pages.sh OLD_BUILD [NEW_BUILD]   (NEW_BUILD: build/)
# TQ_PRINT_DPI sets the renders' resolution (default 100).
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
old="$1"
new="${2:-$root/build}"
dpi="${TQ_PRINT_DPI:-100}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 TZ=UTC PAPERSIZE=letter

cat >"$work/odd.c" <<'EOF'
/* └──────── 32 byte boundary ────────┘ */
int größe = 1; /* naïve café — 日本語, e + combining acute: é */
	char *s = "tab before me"; /* (parentheses) and \backslash\ */
EOF

# Name, TLYQUILL.INI's font section (empty: the default), options, file.
cases=(
  "plain||--pages 1-3|$root/samples/wordfreq.c"
  "fortran|||$root/samples/trapez.f"
  "masked-v1||--masked --mask 2-12 --shading 1|$root/samples/wordfreq.c"
  "masked-v2||--masked --mask 2-12 --shading 2|$root/samples/wordfreq.c"
  "shaded-v1||--mask 3-9 --shading 1|$root/samples/wordfreq.c"
  "shaded-v2||--mask 3-9 --shading 2|$root/samples/wordfreq.c"
  "two-up||--two-up --pages 1-3|$root/samples/wordfreq.c"
  "no-numbers-a4-600||--line-numbers off --paper a4 --dpi 600 --pages 1-2|$root/samples/wordfreq.c"
  "non-ascii|||$work/odd.c"
  "masked-non-ascii||--masked --mask 1-2 --shading 1|$work/odd.c"
  "dejavu-bold-italic|DejaVu Sans Mono,700,1,0,120|--pages 1-2|$root/samples/wordfreq.c"
  "noto-underlined-struck|Noto Sans Mono,400,0,1,100|--pages 1-2|$root/samples/wordfreq.c"
  "nimbus-type1|Nimbus Mono PS,400,0,0,110|--pages 1-2|$root/samples/wordfreq.c"
  "proportional|DejaVu Sans,400,0,0,100|--pages 1-2|$root/samples/wordfreq.c"
  "report||report|$root/samples/wordfreq.c"
)

font_ini() { # face,weight,italic,underline+strikeout,tenths
  IFS=, read -r face weight italic under tenths <<<"$1"
  printf '[FontInfo]\nlogicalf.facename=%s\nlogicalf.weight=%s\nlogicalf.Italic=%s\n' \
    "$face" "$weight" "$italic"
  printf 'logicalf.underline=%s\nlogicalf.strikeout=%s\nlogicalf.npntsizetenths=%s\n' \
    "$under" "$under" "$tenths"
  printf 'logicalf.pitchandfamily=49\n'
}

status=0
for c in "${cases[@]}"; do
  IFS='|' read -r name font opts file <<<"$c"
  for side in old new; do
    home="$work/$side-$name"
    mkdir -p "$home"
    [ -z "$font" ] || font_ini "$font" >"$home/TLYQUILL.INI"
    bin="$old"
    [ "$side" = new ] && bin="$new"
    cmd=(print "$file" $opts)
    [ "$opts" = report ] && cmd=(print-report "$file" --mask 1-4)
    TALLYQUILL_HOME="$home" "$bin/src/tallyquill-cli" "${cmd[@]}" --to "$work/$side-$name.pdf" \
      >"$work/$side-$name.log" 2>&1 || echo "$name: the $side build failed: $(cat "$work/$side-$name.log")"
  done
  echo "== $name: $(stat -c %s "$work/old-$name.pdf") bytes, now $(stat -c %s "$work/new-$name.pdf")"
  python3 "$root/bench/pdf_compare.py" "$work/old-$name.pdf" "$work/new-$name.pdf" \
    --pages all --dpi "$dpi" || status=1
done
exit $status
