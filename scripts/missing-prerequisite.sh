#!/usr/bin/env bash
# Stands in for a test run that this machine cannot make (a tool or locale is missing): prints the
# one line given, then skips (status 77, the entry's SKIP_RETURN_CODE) or, in continuous
# integration (CI=true), fails, so that coverage cannot vanish there while the suite stays green.
# Usage: missing-prerequisite.sh LINE
echo "$1" >&2
[ "${CI:-}" = true ] && exit 1
exit 77
