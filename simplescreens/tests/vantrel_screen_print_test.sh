#!/bin/bash
# vantrel screen print over the sample project: text and graphic screens give a
# PDF page (a graphic page's title lines read back when poppler-utils is there),
# bad input is named.
set -u
vantrel=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export KS_REGISTRY_DIR=$work
fail() { echo "FAIL: $*"; exit 1; }

"$vantrel" sample "$work/s.mdb" >/dev/null || fail "sample"
for screen in "TextPanel Main" "TextPanel Alarms" "TextPanel Settings" "LanguagePanel Welcome"; do
    set -- $screen
    "$vantrel" screen print "$work/s.mdb" "$1" "$2" "$work/$2.pdf" >/dev/null || fail "print $2"
    [[ $(head -c 4 "$work/$2.pdf") == "%PDF" ]] || fail "$2.pdf is not a PDF"
done
for screen in Plant Trends Alarms; do
    "$vantrel" screen print "$work/s.mdb" GraphicPanel $screen "$work/g-$screen.pdf" >/dev/null || fail "print $screen"
    [[ $(head -c 4 "$work/g-$screen.pdf") == "%PDF" ]] || fail "g-$screen.pdf is not a PDF"
    if command -v pdftotext >/dev/null; then
        text=$(pdftotext -layout "$work/g-$screen.pdf" -)
        [[ $text =~ Panel:\ +GraphicPanel && $text =~ Screen:\ +$screen ]] || fail "titles: $text"
    fi
done
out=$("$vantrel" screen print "$work/s.mdb" TextPanel Nope "$work/n.pdf" 2>&1) && fail "a missing screen printed"
[[ $out == *"has no screen 'Nope'"* ]] || fail "missing screen: $out"
out=$("$vantrel" screen print "$work/s.mdb" NoPanel Main "$work/n.pdf" 2>&1) && fail "a missing panel printed"
[[ $out == *"there is no panel 'NoPanel'"* ]] || fail "missing panel: $out"
out=$("$vantrel" screen print "$work/s.mdb" TextPanel Main "$work/none/x.pdf" 2>&1) && fail "an unwritable file printed"
[[ $out == *"cannot write"* ]] || fail "unwritable: $out"
out=$("$vantrel" screen print 2>&1); [[ $? == 2 && $out == *"usage: vantrel screen print"* ]] || fail "usage: $out"
echo "vantrel screen print: 7 passed, 0 failed"
