#!/bin/sh
# ardelix-pack end to end: create/list/verify/extract round trips for both pack versions and every
# method, the refusals (long 1.03 names, gzip in 1.03, entry names that climb out of the target
# folder) and verify naming a damaged entry. Usage: pack_tool_test.sh [--quick] WORKDIR COMMAND...
# where COMMAND... runs the tool (a Windows build passes the Wine runner followed by the .exe).
# --quick (for the Windows build, where every run starts Wine) keeps one round trip, extraction's
# refusals and verify's report, which touch the platform's paths and files; the native run covers
# the rest.
set -u
quick=0
if [ "$1" = "--quick" ]; then
    quick=1
    shift
fi
work=$1
shift
tool="$*"
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# run EXPECTED_STATUS args...: runs the tool, keeps stdout/stderr in out.txt/err.txt.
run() {
    expected=$1
    shift
    $tool "$@" >"$work/out.txt" 2>"$work/err.txt"
    status=$?
    if [ "$status" -ne "$expected" ]; then
        fail "ardelix-pack $* exited $status, expected $expected: $(cat "$work/err.txt")"
    fi
}

expect_in() {
    grep -q -- "$2" "$work/$1" || fail "expected '$2' in $1, got: $(cat "$work/$1")"
}

rm -rf "$work"
mkdir -p "$work/src/GFX/deep" "$work/src/empty"
cd "$work" || exit 1
i=0
while [ $i -lt 300 ]; do echo "line $i of a text entry with some repetition" >>src/notes.txt; i=$((i + 1)); done
head -c 20000 /dev/urandom >src/GFX/noise.bin
: >src/GFX/empty.dat
printf 'Arial 14' >src/GFX/deep/font.txt

# Round trips.
combos="2.10 auto|2.10 raw|2.10 lz|2.10 gzip|1.03 auto|1.03 raw|1.03 lz"
[ "$quick" = 1 ] && combos="2.10 auto"
IFS='|'
for combo in $combos; do
    IFS=' '
    set -- $combo
    pack="p-$1-$2.qdf"
    run 0 create --version "$1" --method "$2" "$pack" src
    run 0 list "$pack"
    expect_in out.txt "GFX.deep.font.txt	8	"
    run 0 verify "$pack"
    expect_in out.txt "4 entries OK"
    rm -rf x
    run 0 extract "$pack" x
    if [ "$1" = "2.10" ]; then
        diff -r src x/src >/dev/null || fail "extracted $pack differs from its sources"
    else
        # 1.03 keeps no folders of its own, so the empty one does not come back.
        for f in notes.txt GFX/noise.bin GFX/empty.dat GFX/deep/font.txt; do
            cmp -s "src/$f" "x/src/$f" || fail "extracted $pack: $f differs"
        done
    fi
done
IFS=' '
if [ "$quick" = 0 ]; then
run 0 list p-2.10-auto.qdf
expect_in out.txt "noise.bin	20000	20000	raw"
run 0 list p-2.10-lz.qdf
expect_in out.txt "notes.txt	[0-9]*	[0-9]*	lz"

# Contents at the top of the pack with DIR/.
run 0 create top.qdf src/.
run 0 list top.qdf
expect_in out.txt "^[0-9]	notes.txt	"

# Refusals at creation.
long=src/a-name-that-is-far-too-long-for-the-old-flat-pack-format.txt
echo x >"$long"
run 1 create --version 1.03 long.qdf "$long"
expect_in err.txt "does not fit the 47-character name field"
rm "$long"
run 1 create --version 1.03 --method gzip g.qdf src
expect_in err.txt "raw or LZ-compressed only"
run 2 create --method zip z.qdf src
expect_in err.txt "unknown method"
run 2 create --version 3.00 z.qdf src
run 1 create missing.qdf no-such-file
expect_in err.txt "cannot find 'no-such-file'"
run 2 create only-output.qdf
fi

# Extraction refuses names that climb out of the target folder: a 1.03 entry renamed "..\..\x".
echo payload >abcdefg
run 0 create --version 1.03 --method raw evil.qdf abcdefg
printf '..\\..\\x' | dd of=evil.qdf bs=1 seek=16 conv=notrunc 2>/dev/null
mkdir -p jail/a/b
run 1 extract evil.qdf jail/a/b
expect_in err.txt "refusing entry 0"
[ -e jail/x ] && fail "extract wrote outside its folder"
[ -n "$(ls jail/a/b)" ] && fail "extract wrote files despite refusing"
# The same in a 2.10 pack, with an absolute-looking name.
run 0 create --method raw evil2.qdf abcdefg
printf '\\..\\x\0' | dd of=evil2.qdf bs=1 seek=32 conv=notrunc 2>/dev/null
run 1 extract evil2.qdf jail/a/b
expect_in err.txt "refusing"

# verify names the damaged entry: the second file's recorded size no longer matches its block.
printf 'first entry, first entry, first entry' >a.txt
printf 'second entry, second entry, second entry' >b.txt
run 0 create --method lz two.qdf a.txt b.txt
record=$(od -An -tu4 -j556 -N4 two.qdf | tr -d ' ')
printf '\377\000\000\000' | dd of=two.qdf bs=1 seek="$record" conv=notrunc 2>/dev/null
run 1 verify two.qdf
expect_in err.txt "entry 1 'b.txt' is damaged"
run 1 extract two.qdf y
expect_in err.txt "entry 1 'b.txt' is damaged"
cmp -s a.txt y/a.txt || fail "the undamaged entry was not extracted"

# Bad input in general.
[ "$quick" = 1 ] && { [ "$failures" -eq 0 ] && echo "pack tool: quick checks passed"; exit $((failures != 0)); }
run 1 list no-such.qdf
expect_in err.txt "cannot read pack 'no-such.qdf'"
run 1 verify abcdefg
expect_in err.txt "not a pack"
run 2 frobnicate
expect_in err.txt "unknown command"
run 2 list
run 0 --help
expect_in out.txt "usage: ardelix-pack"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "pack tool: all checks passed"
