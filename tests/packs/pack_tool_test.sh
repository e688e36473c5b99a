#!/bin/sh
# ardelix-pack end to end: create/list/verify/extract round trips for both pack versions and every
# method, diff against a folder, the refusals (long 1.03 names, gzip in 1.03, unreadable inputs,
# entry names that climb out of the target folder), verify naming a damaged entry, help for every
# command and the progress line that only a terminal sees for big packs. Usage: pack_tool_test.sh [--quick] WORKDIR COMMAND...
# where COMMAND... runs the tool (a Windows build passes the Wine runner followed by the .exe).
# --quick (for the Windows build, where every run starts Wine) keeps one round trip, one diff,
# extraction's refusals and verify's report, which touch the platform's paths and files; the native run covers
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
    printf 'FAIL: %s\n' "$*" >&2
    failures=$((failures + 1))
}

# run EXPECTED_STATUS args...: runs the tool, keeps stdout/stderr in out.txt/err.txt (without the
# carriage returns a Windows build writes).
run() {
    expected=$1
    shift
    $tool "$@" >"$work/out.raw" 2>"$work/err.raw"
    status=$?
    tr -d '\r' <"$work/out.raw" >"$work/out.txt"
    tr -d '\r' <"$work/err.raw" >"$work/err.txt"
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

# diff: a pack matches its folder until the folder changes; 3 means "different", not "failed".
mkdir -p tree && cp -r src tree/
run 0 diff p-2.10-auto.qdf tree
cp -r src changed
run 0 create --method lz changed.qdf changed/.
echo edited >>changed/notes.txt
echo new >changed/GFX/new.txt
rm changed/GFX/empty.dat
run 3 diff changed.qdf changed
expect_in out.txt "^differs: notes.txt$"
expect_in out.txt "^only in folder: GFX.new.txt$"
expect_in out.txt "^only in pack: GFX.empty.dat$"
[ "$(wc -l <"$work/out.txt")" -eq 3 ] || fail "diff reported more than the three changes: $(cat out.txt)"

if [ "$quick" = 0 ]; then
run 0 diff p-1.03-lz.qdf tree
run 1 diff p-2.10-auto.qdf no-such-folder
expect_in err.txt "cannot find folder 'no-such-folder'"
run 1 diff no-such.qdf src
expect_in err.txt "cannot read pack 'no-such.qdf'"
run 2 diff p-2.10-auto.qdf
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
# A file that exists but cannot be read names the system's reason (root can read anything on disk,
# so the kernel's memory file stands in for an unreadable one).
if [ -r /proc/self/mem ]; then
    run 1 create unreadable.qdf /proc/self/mem
    expect_in err.txt "cannot read '/proc/self/mem': "
fi
# A damaged pack is refused with the reason: cut short inside its directory.
head -c 40 p-2.10-raw.qdf >cut.qdf
run 1 list cut.qdf
expect_in err.txt "cannot read pack 'cut.qdf': ."
run 1 verify cut.qdf
run 1 diff cut.qdf src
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
for command in create list extract verify diff; do
    run 0 "$command" --help
    expect_in out.txt "^  $command "
    [ "$(grep -c '^  [a-z]' "$work/out.txt")" -eq 1 ] || fail "$command --help shows other commands"
    run 0 help "$command"
    expect_in out.txt "^  $command "
done
run 2 help frobnicate

# The progress line appears only on a terminal and only for packs of a few megabytes.
head -c 6000000 /dev/urandom >big.bin
run 0 create --method raw big.qdf big.bin
[ -s err.txt ] && fail "progress drawn without a terminal: $(cat err.txt)"
if command -v script >/dev/null 2>&1; then
    script -qec "$tool verify big.qdf" /dev/null >tty.txt 2>&1
    grep -q '\[1/1\] big.bin' tty.txt || fail "no progress line on a terminal: $(cat tty.txt)"
    script -qec "$tool verify two.qdf" /dev/null >tty.txt 2>&1
    grep -q '\[1/' tty.txt && fail "progress line drawn for a small pack: $(cat tty.txt)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "pack tool: all checks passed"
