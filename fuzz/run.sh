#!/usr/bin/env bash
# Builds the fuzz preset and runs each fuzz target (fuzz/<target>.cpp), or the named ones, for
# SECONDS each (60 by default) from its seeds in fuzz/corpus/<target>/. Inputs that reach new
# code collect in build/fuzz/corpus/<target>/, so later runs go on from there. Any finding (a
# crash, a checker's report, a failed property, a leak, an input slower than 10 s) fails the
# run; its reproducer is left in build/fuzz/findings/<target>/ and can be replayed with
# build/fuzz/fuzz/<target> FILE.
#
#   fuzz/run.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true

bash scripts/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for source in fuzz/*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi

build=build/fuzz
mkdir -p "$build/dict"
# Dictionaries from the real files, so that they name what the parsers read today: the
# elements and attributes of the resource files, the keys and step names of the flows.
{
  grep -ohE '<[A-Za-z]+|[A-Za-z]+="' resources/*.storyboard resources/*.xib | sort -u | sed 's/"/\\"/g; s/.*/"&"/'
  printf '"%s"\n' '/>' '</' '<!--' '-->' '<![CDATA[' ']]>' '&amp;' '&#x' '<?xml version=\"1.0\"?>'
} >"$build/dict/resource_file.dict"
{
  grep -ohE '[A-Za-z]+:' tests/flows/*.yaml tests/flows/parts/*.yaml | sort -u | sed 's/.*/"&"/'
  printf '"%s"\n' '---' '- ' '{' '}' '[' ']' '&a ' '*a' '!!str ' '|' 'parts/sub.yaml' 'parts/self.yaml' \
    'parts/header.yaml' 'parts/repeat.yaml'
} >"$build/dict/flow.dict"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
# Findings name their functions and lines.
export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-14/bin/llvm-symbolizer}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# fuzz TARGET: runs one target for its SECONDS; what it reports goes to $build/TARGET.summary, and
# $build/TARGET.failed is left when it found something.
fuzz() {
  local target="$1" corpus=$build/corpus/$1 findings=$build/findings/$1 status=0
  mkdir -p "$corpus" "$findings"
  local options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$findings/")
  for dict in "fuzz/$target.dict" "$build/dict/$target.dict"; do
    [[ -f $dict ]] && options+=(-dict="$dict")
  done
  "$build/fuzz/$target" "${options[@]}" "$corpus" "fuzz/corpus/$target" 2>"$build/$target.log" || status=$?
  {
    echo "== $target: ${seconds}s"
    ((status == 0)) || { tail -n 60 "$build/$target.log"; touch "$build/$target.failed"; }
    grep -E '^stat::(number_of_executed_units|peak_rss_mb|new_units_added)|^#[0-9]+.*DONE' "$build/$target.log" || true
    echo "   corpus: $(find "$corpus" -type f | wc -l) inputs"
  } >"$build/$target.summary"
}

# The targets run side by side, as many at once as there are cores, so that each still has a core
# of its own for its whole time; their reports follow in the targets' order.
for target in "${targets[@]}"; do
  rm -f "$build/$target.failed"
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
  fuzz "$target" &
done
wait
failed=()
for target in "${targets[@]}"; do
  cat "$build/$target.summary"
  [[ ! -e $build/$target.failed ]] || failed+=("$target")
done

if ((${#failed[@]} > 0)); then
  echo "fuzzing found faults in: ${failed[*]} (reproducers in $build/findings/)" >&2
  exit 1
fi
