#!/usr/bin/env bash
# Records everything a build's programs write, so that a reworked build can be shown to give
# the same bytes as the build it replaces:
#   bench/same_outputs.sh record OUTDIR [BUILD]      run BUILD's programs (default: build/), keep
#                                                    every output under OUTDIR (new or empty)
#   bench/same_outputs.sh compare OUTDIR_A OUTDIR_B  say which outputs differ and how; exit 0 only
#                                                    when every output is the same
#   bench/same_outputs.sh BUILD_A BUILD_B            record both builds, then compare them
# A baseline is recorded once; each new build is recorded and compared with it.
#
# What is recorded, each command's standard output, standard error and exit status:
#   - report, functions and lines of every input file, by both rule sets, in the file's own
#     style and as C, FORTRAN and None: the samples, tests/*/data, the corpus ($TQ_SAME_CORPUS,
#     at most $TQ_SAME_SAMPLE files of it chosen evenly by sorted path), and the two million-line
#     benchmark files;
#   - --two-line, --tabs, --mask and the .GRA files (--save-gra, its question, --yes, --apply-gra,
#     broken .GRA files) in a copy of the sources, the .GRA files' bytes included;
#   - tree runs as table, JSON with functions and CSV, with and without --ext h=c, by both rule
#     sets, on the corpus, the samples, a tree of failures (a line over 1000 characters, an
#     unreadable file and folder, a broken link, a pipe named x.c) and a tree of ignore rules;
#   - usage errors and files that fail;
#   - print and print-report on a PDF printer: the PDF with its dates masked, its pdftotext
#     -layout text, pdfinfo without dates, and every page drawn by pdftoppm at 50 dpi;
#   - the Printer Lines mode and the rules chosen in TLYQUILL.INI;
#   - the README's two pictures, made by scripts/screenshots.sh in a copy of the tree.
#
# Every program runs with a Tallyquill home, HOME and runtime folder made fresh for the
# recording, LC_ALL=C, TZ=UTC, PAPERSIZE=letter (the system's paper, for libpaper), a CUPS_SERVER
# that is not there (no machine's printers) and QT_QPA_PLATFORM=offscreen, in a scratch folder whose name is
# written <scratch> in the outputs. The million-line files are made once into $TQ_SAME_INPUTS
# (default ~/.cache/tallyquill-same-outputs) and reused, so that every recording reads the same
# bytes even after /usr/include or the generator changed; the checksums of every input are kept
# in OUTDIR/meta/inputs.sha256 and compared first.
# TQ_SAME_JOBS sets how many commands run at once (default: one a processor); compare tells how
# the first TQ_SAME_DETAILS (30) differing outputs differ and names the rest.
set -uo pipefail
self="$(cd "$(dirname "$0")" && pwd)/$(basename "$0")"
root="$(cd "$(dirname "$0")/.." && pwd)"
corpus="${TQ_SAME_CORPUS:-/work/shared/corpus}"
sample_max="${TQ_SAME_SAMPLE:-300}"
jobs="${TQ_SAME_JOBS:-$(nproc)}"
timeout_s="${TQ_SAME_TIMEOUT:-300}"
# Outputs larger than this are kept compressed: the lines of a million-line file are 45 MB.
big_output=$((1024 * 1024))

die() { echo "same_outputs.sh: $*" >&2; exit 2; }
usage() { sed -n '4,8s/^# \{0,1\}//p' "$self" >&2; exit 2; }

# ---------------------------------------------------------------------------------------------
# Running one recorded command. Each argument is "NAME<TAB>COMMAND", COMMAND a shell line run in
# the scratch inputs folder; its outputs become cases/NAME.out and cases/NAME.status.
run_cases() {
  local line name cmd o rc
  cd "$TQ_SAME_IN" || exit 1
  for line in "$@"; do
    name="${line%%$'\t'*}"
    cmd="${line#*$'\t'}"
    o="$TQ_SAME_OUT/cases/$name"
    mkdir -p "$(dirname "$o")"
    eval "timeout -k 5 $TQ_SAME_TIMEOUT $cmd" >"$o.out" 2>"$o.err" </dev/null
    rc=$?
    unscratch "$o.out" "$o.err"
    { echo "exit $rc"; cat "$o.err"; } >"$o.status"
    rm -f "$o.err"
    [ "$(stat -c %s "$o.out")" -le "$big_output" ] || zstd -q -3 --rm -f "$o.out"
  done
}

# The scratch folder's name changes with every recording; a message that shows it would
# otherwise differ between two recordings of one build.
unscratch() {
  local f
  for f in "$@"; do
    ! grep -qF "$TQ_SAME_SCRATCH" "$f" ||
      perl -pi -e 's/\Q$ENV{TQ_SAME_SCRATCH}\E/<scratch>/g' "$f"
  done
}

# One printed PDF, given as "PDF<TAB>NAME": the file with its dates masked (the only bytes that
# change from run to run), its text, its properties and its pages as pictures. A date keeps its
# length, so that the offsets of the cross-reference still hold and the masked copy opens.
pdf_cases() {
  local line pdf o
  for line in "$@"; do
    pdf="$TQ_SAME_IN/${line%%$'\t'*}"
    o="$TQ_SAME_OUT/cases/${line#*$'\t'}"
    [ -e "$pdf" ] || continue
    if [ "$(head -c 4 "$pdf")" != "%PDF" ]; then
      cp "$pdf" "$o.file"
      continue
    fi
    perl -0777 -pe 's{/(CreationDate|ModDate) \((D:[^)]*)\)}
      {"/$1 (" . substr("D:masked" . ("-" x length $2), 0, length $2) . ")"}ge' "$pdf" >"$o.pdf"
    pdftotext -layout "$pdf" "$o.txt"
    pdfinfo "$pdf" | grep -vE '^(CreationDate|ModDate):' >"$o.info"
    pdftoppm -r 50 -png "$pdf" "$o.page"
    unscratch "$o.txt" "$o.info"
  done
}

# ---------------------------------------------------------------------------------------------
# The command lists. job NAME COMMAND adds one command; print_job also has its PDF processed.
q() { printf '%q' "$1"; }
job() { printf '%s\t%s\n' "$1" "$2" >>"$list"; }
print_job() {
  local name="$1" cmd="$2" pdf
  pdf="pdf/$(printf '%s' "$name" | tr '/' '~').pdf"
  job "$name" "$cmd --to $pdf"
  printf '%s\t%s\n' "$pdf" "$name" >>"$pdfs"
}

# report, functions and lines by both rule sets in every style.
styles_jobs() {
  local f cmd rules style opt
  for f in "$@"; do
    for cmd in report functions lines; do
      for rules in classic modern; do
        for style in own c fortran none; do
          opt=""
          [ $style = own ] || opt=" --style $style"
          job "file/$f/$cmd.$rules.$style" "tallyquill-cli $cmd $(q "$f") --rules $rules$opt"
        done
      done
    done
  done
}

# The options that change how lines are read or counted, on a few files.
options_jobs() {
  local f cmd rules opts
  for f in "$@"; do
    for cmd in report functions lines; do
      job "options/$f/$cmd.default" "tallyquill-cli $cmd $(q "$f")"
      for rules in classic modern; do
        for opts in "--two-line" "--tabs 4" "--tabs 1 --two-line" "--tabs 16" "--mask 3-9" \
          "--mask 3-9 --mask 20-25" "--mask 1-2 --mask 2-3 --yes"; do
          job "options/$f/$cmd.$rules.$(printf '%s' "${opts#--}" | sed 's/ --/,/g; s/ /=/g')" \
            "tallyquill-cli $cmd $(q "$f") --rules $rules $opts"
        done
      done
    done
  done
}

# Tree runs, in each format, with and without headers, by both rule sets. PREFIX runs before
# the command (the failures tree's unreadable cases need it).
tree_jobs() {
  local tree="$1" prefix="$2" fmt ext rules opt name
  for fmt in table json csv; do
    for ext in none h=c; do
      for rules in classic modern; do
        opt=" --rules $rules"
        case $fmt in
        json) opt+=" --json --functions" ;;
        csv) opt+=" --csv" ;;
        esac
        [ $ext = none ] || opt+=" --ext $ext"
        name="tree/$tree/$fmt.$rules.ext-$ext"
        job "$name" "${prefix}tallyquill-cli report $(q "$tree")$opt"
      done
    done
  done
}

print_jobs() {
  local f="$1" n="print/$1"
  print_job "$n/plain" "tallyquill-cli print $(q "$f")"
  print_job "$n/masked" "tallyquill-cli print $(q "$f") --masked --mask 2-5"
  print_job "$n/masked.shading-1" "tallyquill-cli print $(q "$f") --masked --mask 2-5 --shading 1"
  print_job "$n/shading-2" "tallyquill-cli print $(q "$f") --shading 2"
  print_job "$n/pages-1-1" "tallyquill-cli print $(q "$f") --pages 1-1"
  print_job "$n/report" "tallyquill-cli print-report $(q "$f")"
  print_job "$n/report.masked" "tallyquill-cli print-report $(q "$f") --mask 2-5"
}

# The .GRA files, in order: each step reads what the one before it wrote.
gra_jobs() {
  local f="$1" g="${1%.*}.GRA" n="$1" c
  c="tallyquill-cli report $(q "$f")"
  job "$n/1.save" "$c --mask 3-9 --save-gra"
  job "$n/2.saved.GRA" "cat $(q "$g")"
  job "$n/3.save-again" "$c --mask 3-9 --save-gra"
  job "$n/4.save-yes" "$c --mask 10-12 --mask 20-22 --save-gra --yes"
  job "$n/5.saved-yes.GRA" "cat $(q "$g")"
  for cmd in report functions lines; do
    job "$n/6.$cmd.apply.classic" "tallyquill-cli $cmd $(q "$f") --apply-gra"
    job "$n/6.$cmd.apply.modern" "tallyquill-cli $cmd $(q "$f") --apply-gra --rules modern"
  done
  job "$n/7.apply.mask" "$c --apply-gra --mask 30-31"
  print_job "$n/8.print.masked" "tallyquill-cli print $(q "$f") --apply-gra --masked"
  print_job "$n/8.print-report" "tallyquill-cli print-report $(q "$f") --apply-gra"
}

# ---------------------------------------------------------------------------------------------
record() {
  local out="$1" build="$2" t0=$SECONDS
  [ -d "$build" ] || die "no build at $build: build first (scripts/build.sh)"
  build="$(cd "$build" && pwd -P)"
  local cli="$build/src/tallyquill-cli"
  [ -x "$cli" ] || die "no $cli: build first (scripts/build.sh)"
  [ -x "$build/src/tallyquill" ] || die "no $build/src/tallyquill: build first"
  for tool in zstd perl pdftotext pdftoppm pdfinfo compare timeout; do
    command -v "$tool" >/dev/null || die "$tool is missing (poppler-utils, imagemagick, zstd)"
  done
  if [ -e "$out" ] && [ -n "$(ls -A "$out")" ]; then die "$out is not empty"; fi
  mkdir -p "$out/meta" "$out/cases" "$out/images" || die "cannot make $out"
  out="$(cd "$out" && pwd -P)"

  local scratch
  scratch="$(mktemp -d)" || die "no scratch folder"
  scratch="$(cd "$scratch" && pwd -P)"
  # Chosen folders below are made unreadable on purpose; open them again before removing.
  trap 'chmod -R u+rwx "'"$scratch"'" 2>/dev/null; rm -rf "'"$scratch"'"' EXIT
  chmod 755 "$scratch"
  local in="$scratch/in"
  mkdir -p "$in/bench/data" "$in/pdf"

  # The million-line inputs, made as bench/run.sh makes them, once for every recording.
  local cache="${TQ_SAME_INPUTS:-${XDG_CACHE_HOME:-$HOME/.cache}/tallyquill-same-outputs}"
  mkdir -p "$cache" || die "cannot make $cache"
  if [ ! -s "$cache/headers.c" ]; then
    find /usr/include -name '*.h' -type f 2>/dev/null | LC_ALL=C sort | xargs cat 2>/dev/null |
      head -n 1000000 >"$cache/headers.c.new"
    local have; have=$(wc -l <"$cache/headers.c.new")
    [ "$have" -ge 1000000 ] || "$build/bench/bench_gen" c $((1000000 - have)) >>"$cache/headers.c.new"
    mv "$cache/headers.c.new" "$cache/headers.c"
  fi
  if [ ! -s "$cache/big.f" ]; then
    "$build/bench/bench_gen" fortran 1000000 >"$cache/big.f.new" || die "bench_gen failed"
    mv "$cache/big.f.new" "$cache/big.f"
  fi
  cp "$cache/headers.c" "$cache/big.f" "$in/bench/data/"
  cp -R "$root/samples" "$in/samples"
  local d
  for d in "$root"/tests/*/data; do
    [ -d "$d" ] || continue
    mkdir -p "$in/${d#"$root/"}"
    cp -R "$d/." "$in/${d#"$root/"}/"
  done
  [ -d "$corpus" ] || die "no corpus at $corpus (TQ_SAME_CORPUS)"
  cp -R "$corpus" "$in/corpus"
  chmod -R u+w "$in"

  # A copy of the sources for the .GRA files, which are written beside them.
  mkdir -p "$in/gra"
  cp "$in/samples/wordfreq.c" "$in/samples/trapez.f" "$in/gra/"
  cp "$in/samples/wordfreq.c" "$in/gra/garbage.c"
  printf 'not a mask file\n' >"$in/gra/garbage.GRA"
  cp "$in/samples/wordfreq.c" "$in/gra/empty.c"
  : >"$in/gra/empty.GRA"
  cp "$in/samples/trapez.f" "$in/gra/shorter.f"

  # Ignore rules, version-control folders and links inside and out of the tree.
  mkdir -p "$in/walk/sub" "$in/walk/.hg" "$in/walk/CVS" "$in/walk/gen"
  cp "$in/samples/wordfreq.c" "$in/walk/"
  cp "$in/samples/trapez.f" "$in/walk/sub/"
  printf 'int hidden;\n' >"$in/walk/.hg/hidden.c"
  printf 'int hidden;\n' >"$in/walk/CVS/hidden.c"
  printf 'int ignored;\n' >"$in/walk/sub/ignored.c"
  printf 'int made;\n' >"$in/walk/gen/made.c"
  printf '/* a header */\nint h;\n' >"$in/walk/sub/only.h"
  printf 'ignored.c\n/gen/\n' >"$in/walk/.gitignore"
  ln -s sub/trapez.f "$in/walk/again.f"
  ln -s .. "$in/walk/sub/up"
  ln -s ../samples/wordfreq.c "$in/walk/outside.c"

  (cd "$in" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum) >"$out/meta/inputs.sha256"

  # The failures. Root reads a file whatever its mode: the tree runs then drop the two
  # capabilities that let it, or leave the unreadable cases out where that cannot be done.
  mkdir -p "$in/fail/closed"
  cp "$in/samples/wordfreq.c" "$in/fail/"
  perl -e 'print "int x; /* ", "a" x 1200, " */\n"' >"$in/fail/long.c"
  printf 'int y;\n' >"$in/fail/secret.c"
  printf 'int z;\n' >"$in/fail/closed/in.c"
  ln -s nowhere.c "$in/fail/broken.c"
  mkfifo "$in/fail/x.c"
  local no_dac="" unreadable="yes"
  if [ "$(id -u)" = 0 ]; then
    no_dac="setpriv --bounding-set=-dac_override,-dac_read_search "
    setpriv --bounding-set=-dac_override,-dac_read_search true 2>/dev/null || {
      no_dac=""; unreadable="left out: root cannot drop its capabilities here"
      rm -rf "$in/fail/secret.c" "$in/fail/closed"; }
  fi
  [ ! -e "$in/fail/secret.c" ] || chmod 000 "$in/fail/secret.c" "$in/fail/closed"
  echo "unreadable file and folder in fail/: $unreadable" >>"$out/meta/inputs.sha256"
  mkdir -p "$in/pdf/kept"
  printf 'left as it was\n' >"$in/pdf/kept/old.pdf"

  # Fresh settings, so that the user's never leak in; the desktop program writes its own.
  mkdir -p "$scratch/home" "$scratch/homes/printer-lines" "$scratch/homes/rules-modern" \
    "$scratch/user/.config" "$scratch/bin" "$scratch/runtime"
  chmod 700 "$scratch/runtime"
  printf '[ScrLineStyle]\nscrlinestylflag=141\n' >"$scratch/homes/printer-lines/TLYQUILL.INI"
  printf '[Rules]\nrules=modern\n' >"$scratch/homes/rules-modern/TLYQUILL.INI"
  # Called by name from PATH, so that nothing shows where the build is.
  ln -s "$cli" "$scratch/bin/tallyquill-cli"
  export PATH="$scratch/bin:$PATH" TALLYQUILL_HOME="$scratch/home" HOME="$scratch/user" \
    XDG_CONFIG_HOME="$scratch/user/.config" XDG_RUNTIME_DIR="$scratch/runtime" \
    LC_ALL=C TZ=UTC QT_QPA_PLATFORM=offscreen PAPERSIZE=letter CUPS_SERVER="$scratch/no-cups.sock"
  unset DISPLAY PAPERCONF WAYLAND_DISPLAY XDG_DATA_HOME XDG_CACHE_HOME
  export TQ_SAME_IN="$in" TQ_SAME_OUT="$out" TQ_SAME_SCRATCH="$scratch" \
    TQ_SAME_TIMEOUT="$timeout_s" TQ_HOMES="$scratch/homes" TQ_NO_DAC="$no_dac"
  # A build that cannot start would still be recorded, as thousands of failures.
  tallyquill-cli --version >/dev/null 2>&1 || die "$cli does not start"

  # The inputs by kind.
  local samples=() data=() sources=() picked=() few=() f
  mapfile -t samples < <(cd "$in" && find samples -type f | LC_ALL=C sort)
  mapfile -t data < <(cd "$in" && find tests -type f 2>/dev/null | LC_ALL=C sort)
  mapfile -t sources < <(cd "$in" && find corpus -type f -regextype posix-extended \
    -iregex '.*\.(c|cc|cp|cpp|cxx|c\+\+|h|hh|hpp|hxx|f|for|f77|ftn|f90|f95)' | LC_ALL=C sort)
  local n=${#sources[@]} i
  if [ "$n" -le "$sample_max" ]; then picked=("${sources[@]}")
  else for ((i = 0; i < sample_max; i++)); do picked+=("${sources[i * n / sample_max]}"); done; fi
  # The first source of each corpus project, for the options and the Printer Lines mode.
  mapfile -t few < <(printf '%s\n' "${sources[@]}" | awk -F/ '!seen[$2]++')
  # The longest C file of the corpus, printed over many pages.
  local long_c
  long_c=$(cd "$in" && printf '%s\n' "${sources[@]}" | grep '\.c$' | xargs wc -l |
    grep -v ' total$' | sort -k1,1nr -k2,2 | awk 'NR == 1 { print $2 }')

  list="$scratch/heavy.list" pdfs="$scratch/pdf.list"
  : >"$list"; : >"$pdfs"
  # The slow ones first, so that the parallel run does not end on them.
  styles_jobs bench/data/headers.c bench/data/big.f
  [ -z "$long_c" ] || print_jobs "$long_c"
  local heavy="$list"
  list="$scratch/light.list"
  : >"$list"
  styles_jobs "${samples[@]}" "${data[@]}" "${picked[@]}"
  options_jobs "${samples[@]}" "${few[@]}"
  for f in corpus samples walk; do tree_jobs "$f" ""; done
  tree_jobs fail '${TQ_NO_DAC}'
  local c="tallyquill-cli report"
  job "tree/corpus/json.two-line" "$c corpus --json --functions --two-line"
  job "tree/corpus/json.every-ext" "$c corpus --json --functions --ext h=c --ext hpp=c --ext f90=fortran --ext F90=fortran"
  job "tree/corpus/json.jobs-1" "$c corpus --json --functions --jobs 1"
  job "tree/corpus/csv.jobs-3" "$c corpus --csv --jobs 3"
  job "tree/corpus/table.style-c" "$c corpus --style c --ext h=c"
  job "tree/corpus/table.exclude" "$c corpus --exclude unix --exclude 'test*' --exclude 'json/include/*'"
  job "tree/corpus/table.tabs-4" "$c corpus --tabs 4 --rules modern"
  job "tree/walk/table.no-ignore" "$c walk --no-ignore"
  job "tree/walk/table.exclude-sub" "$c walk --exclude 'sub/*'"
  job "tree/walk/table.exclude-w" "$c walk --exclude 'w*'"
  job "tree/walk/table.named-sub" "$c walk/sub walk/gen"
  job "tree/files/table" "$c samples/wordfreq.c samples/trapez.f"
  job "tree/files/json" "$c samples/wordfreq.c samples/trapez.f --json --functions"
  job "tree/files/csv" "$c samples/trapez.f samples/wordfreq.c --csv"
  job "tree/files/json.one" "$c samples/wordfreq.c --json"
  job "tree/fail/json.jobs-1" '${TQ_NO_DAC}'"$c fail --json --jobs 1"
  job "tree/fail/table.no-ignore" '${TQ_NO_DAC}'"$c fail --no-ignore --rules modern"
  for f in long.c broken.c x.c secret.c closed/in.c; do
    for cmd in report functions lines; do
      job "fail/$f/$cmd" '${TQ_NO_DAC}'"tallyquill-cli $cmd fail/$f"
    done
  done
  local w="samples/wordfreq.c"
  job "usage/none" "tallyquill-cli"
  job "usage/help" "tallyquill-cli --help"
  job "usage/version" "tallyquill-cli --version"
  job "usage/report-nothing" "tallyquill-cli report"
  job "usage/missing-file" "tallyquill-cli report nothere.c"
  job "usage/unknown-command" "tallyquill-cli frobnicate $w"
  job "usage/unknown-option" "tallyquill-cli report $w --bogus"
  job "usage/tabs-0" "tallyquill-cli report $w --tabs 0"
  job "usage/tabs-17" "tallyquill-cli report $w --tabs 17"
  job "usage/tabs-word" "tallyquill-cli report $w --tabs four"
  job "usage/style" "tallyquill-cli report $w --style cobol"
  job "usage/rules" "tallyquill-cli report $w --rules newest"
  job "usage/mask-backwards" "tallyquill-cli report $w --mask 9-3"
  job "usage/mask-zero" "tallyquill-cli report $w --mask 0-2"
  job "usage/mask-word" "tallyquill-cli report $w --mask some"
  job "usage/mask-past-end" "tallyquill-cli report $w --mask 60-200"
  job "usage/mask-tree" "tallyquill-cli report samples --mask 1-2"
  job "usage/save-gra-tree" "tallyquill-cli report samples --save-gra"
  job "usage/functions-two-files" "tallyquill-cli functions $w samples/trapez.f"
  job "usage/apply-gra-none" "tallyquill-cli report $w --apply-gra"
  job "usage/ext" "tallyquill-cli report samples --ext h=cobol"
  job "usage/jobs-0" "tallyquill-cli report samples --jobs 0"
  job "usage/json-csv" "tallyquill-cli report samples --json --csv"
  job "usage/print-no-to" "tallyquill-cli print $w"
  print_job "usage/print-two-files" "tallyquill-cli print $w samples/trapez.f"
  print_job "usage/print-shading-3" "tallyquill-cli print $w --shading 3"
  print_job "usage/print-dpi-10" "tallyquill-cli print $w --dpi 10"
  print_job "usage/print-paper" "tallyquill-cli print $w --paper a5"
  print_job "usage/print-pages-backwards" "tallyquill-cli print $w --pages 5-1"
  print_job "usage/print-folder" "tallyquill-cli print samples"
  job "usage/print-to-nowhere" "tallyquill-cli print $w --to no/such/folder/out.pdf"
  print_job "print/fail/long.c" "tallyquill-cli print fail/long.c"
  job "print/kept/pages-past-end" "tallyquill-cli print $w --pages 50-60 --to pdf/kept/old.pdf"
  printf '%s\t%s\n' "pdf/kept/old.pdf" "print/kept/pages-past-end" >>"$pdfs"
  for f in "${samples[@]}"; do print_jobs "$f"; done
  print_job "print/$w/a4" "tallyquill-cli print $w --paper a4"
  print_job "print/$w/dpi-600" "tallyquill-cli print $w --dpi 600"
  print_job "print/$w/dpi-72.masked" "tallyquill-cli print $w --dpi 72 --masked --mask 1-71"
  print_job "print/$w/tabs-4" "tallyquill-cli print $w --tabs 4"
  print_job "print/$w/pages-2-2" "tallyquill-cli print $w --pages 2-2"
  print_job "print/$w/report.modern" "tallyquill-cli print-report $w --rules modern"
  print_job "print/$w/report.a4" "tallyquill-cli print-report $w --paper a4 --mask 10-20"
  # The settings file's modes. Printer Lines counts what the PDF printer would print.
  local pl='env TALLYQUILL_HOME=$TQ_HOMES/printer-lines tallyquill-cli'
  local ini_modern='env TALLYQUILL_HOME=$TQ_HOMES/rules-modern tallyquill-cli'
  for f in "${samples[@]}" "${few[@]}" ${long_c:+"$long_c"}; do
    for cmd in report functions lines; do
      job "printer-lines/$f/$cmd" "$pl $cmd $(q "$f")"
      job "printer-lines/$f/$cmd.modern" "$pl $cmd $(q "$f") --rules modern"
      job "printer-lines/$f/$cmd.mask" "$pl $cmd $(q "$f") --mask 3-9"
      job "rules-ini/$f/$cmd" "$ini_modern $cmd $(q "$f")"
      job "rules-ini/$f/$cmd.classic" "$ini_modern $cmd $(q "$f") --rules classic"
    done
    job "printer-lines/$f/report.pages-1-1" "$pl report $(q "$f") --pages 1-1"
    job "printer-lines/$f/report.pages-2-3" "$pl report $(q "$f") --pages 2-3"
    job "printer-lines/$f/report.a4" "$pl report $(q "$f") --paper a4 --dpi 600"
  done
  print_job "printer-lines/$w/print" "$pl print $w"
  print_job "printer-lines/$w/print-report" "$pl print-report $w --pages 1-1"
  job "printer-lines/samples/tree-json" "$pl report samples --json --functions"
  job "rules-ini/samples/tree-json" "$ini_modern report samples --json --functions"
  job "rules-ini/samples/tree-table" "$ini_modern report samples"

  list="$scratch/gra.list"
  : >"$list"
  gra_jobs gra/wordfreq.c
  gra_jobs gra/trapez.f
  for cmd in report functions lines; do
    job "gra/garbage/$cmd" "tallyquill-cli $cmd gra/garbage.c --apply-gra"
    job "gra/empty/$cmd" "tallyquill-cli $cmd gra/empty.c --apply-gra"
  done
  # A mask file written for a longer file than the one now beside it.
  job "gra/shorter/1.save" "tallyquill-cli report gra/shorter.f --mask 20-32 --save-gra"
  job "gra/shorter/2.cut" "sed -i 10q gra/shorter.f"
  job "gra/shorter/3.apply" "tallyquill-cli report gra/shorter.f --apply-gra"
  job "gra/shorter/4.lines" "tallyquill-cli lines gra/shorter.f --apply-gra"
  job "gra/tree/table" "tallyquill-cli report gra --apply-gra"
  job "gra/tree/json" "tallyquill-cli report gra --apply-gra --json --functions"
  job "gra/tree/csv" "tallyquill-cli report gra --apply-gra --csv"
  job "gra/tree/no-apply" "tallyquill-cli report gra --json"

  cat "$heavy" "$scratch/light.list" "$scratch/gra.list" >"$out/commands.list"
  local njobs; njobs=$(wc -l <"$out/commands.list")
  echo "same_outputs.sh: $njobs commands of $cli, $jobs at once"
  # Each command's outputs go to a file of its own; the heavy ones get a process each.
  xargs -d '\n' -n 1 -P "$jobs" bash "$self" _run <"$heavy" &
  local heavy_pid=$!
  xargs -d '\n' -n 16 -P "$jobs" bash "$self" _run <"$scratch/light.list"
  wait "$heavy_pid"
  mapfile -t gra_lines <"$scratch/gra.list"
  bash "$self" _run "${gra_lines[@]}"
  xargs -d '\n' -n 4 -P "$jobs" bash "$self" _pdf <"$pdfs"
  local t_cmds=$((SECONDS - t0))

  # The pictures, alone on the machine: screenshots.sh gives each menu a fixed moment to open.
  local shots="$scratch/shots"
  mkdir -p "$shots/scripts" "$shots/samples"
  cp "$root/scripts/screenshots.sh" "$root/scripts/settled.sh" "$shots/scripts/"
  cp "$root/samples/wordfreq.c" "$shots/samples/"
  TQ_BUILD_DIR="$build" bash "$shots/scripts/screenshots.sh" >"$out/images/screenshots.out" 2>"$out/images/screenshots.err"
  local rc=$?
  unscratch "$out/images/screenshots.out" "$out/images/screenshots.err"
  { echo "exit $rc"; cat "$out/images/screenshots.out" "$out/images/screenshots.err"; } >"$out/images/screenshots.status"
  rm -f "$out/images/screenshots.out" "$out/images/screenshots.err"
  cp "$shots"/docs/images/*.png "$out/images/" 2>/dev/null

  local total=$((SECONDS - t0))
  {
    echo "build: $build"
    echo "source: $(git -C "$root" describe --always --dirty 2>/dev/null)"
    echo "recorded: $(date -u '+%Y-%m-%d %H:%M:%S UTC') as $(id -un)"
    echo "commands: $njobs in ${t_cmds} s; with the pictures ${total} s"
    echo "inputs: $cache, $corpus, $root"
  } >"$out/meta/recording.txt"
  echo "same_outputs.sh: recorded $(find "$out" -type f ! -path "$out/meta/*" | wc -l) outputs into $out in ${total} s"
}

# ---------------------------------------------------------------------------------------------
# How two differing outputs differ, in a few lines.
describe() {
  local a="$1" b="$2" rel="$3" ta tb
  case "$rel" in
  *.png)
    local ga gb ae
    ga=$(identify -format '%wx%h' "$a" 2>/dev/null); gb=$(identify -format '%wx%h' "$b" 2>/dev/null)
    if [ "$ga" != "$gb" ]; then echo "  the picture is $ga against $gb"; return 1; fi
    ae=$(compare -metric AE "$a" "$b" null: 2>&1)
    [ "$ae" != 0 ] || { echo "  (other PNG bytes, the same pixels)"; return 0; }
    echo "  $ae of the $ga pixels differ"
    return 1 ;;
  *.pdf | *.file)
    echo "  $(cmp "$a" "$b" 2>&1 | sed 's/^.* differ: //') (dates masked)"
    return 1 ;;
  *.zst)
    ta="$cmp_tmp/a" tb="$cmp_tmp/b"
    zstd -q -d -c "$a" >"$ta"; zstd -q -d -c "$b" >"$tb"
    if cmp -s "$ta" "$tb"; then echo "  (other compressed bytes, the same text)"; return 0; fi
    a="$ta" b="$tb" ;;
  esac
  local where line
  where=$(cmp "$a" "$b" 2>&1 | sed -n 's/.* differ: //p')
  if [ -n "$where" ]; then
    echo "  first at $where; $(wc -l <"$a") lines against $(wc -l <"$b")"
  else
    echo "  one is the start of the other: $(wc -c <"$a") bytes against $(wc -c <"$b")," \
      "$(wc -l <"$a") lines against $(wc -l <"$b")"
  fi
  local small=0 la lb
  [ "$(stat -c %s "$a")" -gt 65536 ] || [ "$(stat -c %s "$b")" -gt 65536 ] || small=1
  [ $small = 0 ] || diff -u "$a" "$b" | tail -n +3 | head -n 12 | cut -c 1-160 | sed 's/^/  /'
  [ -n "$where" ] || return 1
  line=${where##*line }
  la=$(sed -n "${line}{p;q}" "$a"); lb=$(sed -n "${line}{p;q}" "$b")
  # A long line (a JSON file is one a file) is shown around its first differing byte.
  local at=${where%%,*} col from
  at=${at#byte }
  col=$((at - $(head -n $((line - 1)) "$a" | wc -c)))
  from=$((col > 60 ? col - 60 : 1))
  if [ $small = 0 ] || [ ${#la} -gt 150 ] || [ ${#lb} -gt 150 ]; then
    echo "  line $line from column $from:"
    echo "  - $(printf '%s' "$la" | cut -c "$from-$((from + 149))")"
    echo "  + $(printf '%s' "$lb" | cut -c "$from-$((from + 149))")"
  fi
  return 1
}

compare_dirs() {
  local a="${1%/}" b="${2%/}" d
  for d in "$a" "$b"; do
    [ -f "$d/commands.list" ] && [ -f "$d/meta/inputs.sha256" ] || die "$d is no recording of same_outputs.sh"
  done
  cmp_tmp="$(mktemp -d)"
  trap 'rm -rf "$cmp_tmp"' EXIT
  local differ=0 notes=0 total details="${TQ_SAME_DETAILS:-30}"
  total=$(find "$a" -type f ! -path "$a/meta/*" | wc -l)
  echo "same_outputs.sh: $a against $b"
  if ! cmp -s "$a/meta/inputs.sha256" "$b/meta/inputs.sha256"; then
    echo "THE INPUTS DIFFER: the recordings did not read the same files (see meta/inputs.sha256):"
    diff "$a/meta/inputs.sha256" "$b/meta/inputs.sha256" | grep '^[<>]' | head -n 10 | sed 's/^/  /'
    differ=$((differ + 1))
  fi
  local line rel
  while IFS= read -r line; do
    case "$line" in
    "Only in $a"*)
      rel="${line#Only in "$a"}"; rel="${rel#/}"; rel="${rel/: //}"; rel="${rel#/}"
      echo "only in $a: $rel"; differ=$((differ + 1)) ;;
    "Only in $b"*)
      rel="${line#Only in "$b"}"; rel="${rel#/}"; rel="${rel/: //}"; rel="${rel#/}"
      echo "only in $b: $rel"; differ=$((differ + 1)) ;;
    "Files $a/"*" differ")
      rel="${line#Files "$a"/}"; rel="${rel%% and *}"
      local text
      if text=$(describe "$a/$rel" "$b/$rel" "$rel"); then
        notes=$((notes + 1))
        echo "same: $rel"
        printf '%s\n' "$text"
      else
        differ=$((differ + 1))
        echo "DIFFERS: $rel"
        # One fault often shows in hundreds of outputs; the first ones tell how.
        [ "$differ" -gt "$details" ] || printf '%s\n' "$text"
      fi ;;
    *) echo "$line"; differ=$((differ + 1)) ;;
    esac
  done < <(LC_ALL=C diff -rq --no-dereference -x meta "$a" "$b" 2>&1)
  if [ "$differ" = 0 ]; then
    local also=""
    [ "$notes" = 0 ] || also=" ($notes in other bytes with the same content)"
    echo "same_outputs.sh: all $total outputs are the same$also"
    return 0
  fi
  echo "same_outputs.sh: $differ of $total outputs differ"
  return 1
}

case "${1:-}" in
_run) shift; run_cases "$@" ;;
_pdf) shift; pdf_cases "$@" ;;
record)
  [ $# -ge 2 ] && [ $# -le 3 ] || usage
  record "$2" "${3:-$root/build}" ;;
compare)
  [ $# -eq 3 ] || usage
  compare_dirs "$2" "$3" ;;
"" | -h | --help) usage ;;
*)
  [ $# -eq 2 ] && [ -d "$1" ] && [ -d "$2" ] || usage
  both="$(mktemp -d)"
  bash "$self" record "$both/a" "$1" || exit 2
  bash "$self" record "$both/b" "$2" || exit 2
  echo "same_outputs.sh: the recordings are $both/a and $both/b"
  bash "$self" compare "$both/a" "$both/b" ;;
esac
