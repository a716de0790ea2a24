#!/bin/bash
# vantrel points print over the sample project: the whole project and one panel as
# PDF point lists (header, lines and page count read back when poppler-utils is
# there); bad input is named.
set -u
vantrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KS_REGISTRY_DIR=$work
fail() { echo "FAIL: $*"; exit 1; }

"$vantrel" sample "$work/s.mdb" >/dev/null || fail "sample"
out=$("$vantrel" points print "$work/s.mdb" "$work/all.pdf") || fail "print all: $out"
[[ $(head -c 4 "$work/all.pdf") == "%PDF" ]] || fail "all.pdf is not a PDF"
[[ $out =~ ^([0-9]+)\ points\ on\ ([0-9]+)\ page ]] || fail "report: $out"
all=${BASH_REMATCH[1]}
out=$("$vantrel" points print "$work/s.mdb" "$work/text.pdf" --panel TextPanel) || fail "print TextPanel: $out"
[[ $out =~ ^([0-9]+)\ points\ on\ 1\ page ]] || fail "report: $out"
text=${BASH_REMATCH[1]}
listed=$("$vantrel" points "$work/s.mdb" TextPanel | tail -n +2 | awk -F"\t" '$3 != "__System__"' | wc -l)
[[ $text == "$listed" ]] || fail "TextPanel: $text printed, $listed listed"
(( all > text )) || fail "all $all, TextPanel $text"
if command -v pdftotext >/dev/null; then
    page=$(pdftotext -layout "$work/text.pdf" -)
    [[ $page =~ Panel[[:space:]]+TextPanel ]] || fail "panel line: $page"
    [[ $page =~ Point\ +Type\ +Address\ +B/L\ +R/W\ +Scale\ +Order\ +MsgTxt\ +Action ]] || fail "header: $page"
    [[ $page =~ PumpRun\ +BIT\ +M0010 ]] || fail "PumpRun line: $page"
    lines=$(grep -c -E '^[A-Za-z0-9_]+ +(BIT|U16|S16|U32|S32|FLT|TXT|PTX|U8) ' <<<"$page")
    [[ $lines == "$text" ]] || fail "$lines point lines for $text points"
fi
out=$("$vantrel" points print "$work/s.mdb" "$work/n.pdf" --panel NoPanel 2>&1) && fail "a missing panel printed"
[[ $out == *"no panel 'NoPanel'"* ]] || fail "missing panel: $out"
out=$("$vantrel" points print "$work/s.mdb" "$work/none/x.pdf" 2>&1) && fail "an unwritable file printed"
[[ $out == *"cannot write"* ]] || fail "unwritable: $out"
out=$("$vantrel" points print "$work/s.mdb" 2>&1); [[ $? == 2 && $out == *"usage: vantrel points"* ]] || fail "usage: $out"
out=$("$vantrel" points print "$work/nothere.mdb" "$work/x.pdf" 2>&1) && fail "a missing project printed"
echo "vantrel points print: 6 passed, 0 failed"
