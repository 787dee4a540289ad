#!/usr/bin/env bash
# Installs the build into a fresh prefix and checks that every program and
# its manual page arrive, that each page renders without a warning, that
# each program answers --help and --version from there, and that the license
# and the Debian copyright file arrive.
set -euo pipefail
build="$1"
prefix="$(mktemp -d)"
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
failed=0
for tool in lenjoin gapjoin lenjoin-screen indjoin-screen gapjoin-screen whichjoin; do
    bin="$prefix/bin/$tool"
    page="$prefix/share/man/man1/$tool.1"
    [[ -x $bin ]] || { echo "missing $bin"; failed=1; continue; }
    [[ -f $page ]] || { echo "missing $page"; failed=1; continue; }
    warnings="$(groff -Tutf8 -man -ww -z "$page" 2>&1)"
    [[ -z $warnings ]] || { echo "$tool.1: $warnings"; failed=1; }
    help="$("$bin" --help)"
    [[ $help == *"Usage: $tool"* && $help == *"man $tool"* ]] || { echo "$tool --help: $help"; failed=1; }
    lines="$("$bin" --version | wc -l)"
    [[ $lines == 1 ]] || { echo "$tool --version: $lines lines"; failed=1; }
    (( $("$bin" --help | wc -l) <= 24 )) || { echo "$tool --help is longer than a screen"; failed=1; }
done
doc="$prefix/share/doc/cp866-paragraph-joiners"
for file in LICENSE copyright changelog; do
    [[ -s $doc/$file ]] || { echo "missing $doc/$file"; failed=1; }
done
grep -q "^License: Expat$" "$doc/copyright" || { echo "copyright names no license"; failed=1; }
exit $failed
