#!/usr/bin/env bash
# Times the sqlite3 shell and grep on the benchmark corpora, for comparison with store_bench.
# Needs the corpora that store_bench makes beside itself, and the sqlite3 shell.
set -euo pipefail
dir=${1:-build/bench}
# Output goes through a pipe: GNU grep stops at the first match when it writes to /dev/null, even with -c.
ms() { local s e; s=$(date +%s%N); "$@" | cat >/dev/null; e=$(date +%s%N); echo $(((e - s) / 1000000)); }
for n in 100000 1000000; do
    db=$dir/corpus-$n.mdb
    [[ -f $db ]] || continue
    echo "$n taglines:"
    echo "  sqlite3 count LIKE '%cat%':  $(ms sqlite3 "$db" "SELECT count(*) FROM Taglines WHERE Tagline LIKE '%cat%'") ms"
    echo "  sqlite3 count LIKE '%a_c%':  $(ms sqlite3 "$db" "SELECT count(*) FROM Taglines WHERE Tagline LIKE '%a_c%'") ms"
    echo "  sqlite3 list all rows:       $(ms sqlite3 "$db" "SELECT Tagline FROM Taglines") ms"
    echo "  sqlite3 count(*):            $(ms sqlite3 "$db" "SELECT count(*) FROM Taglines") ms"
    echo "  grep -ci cat:                $(ms grep -ci cat "$dir/corpus-$n.txt") ms"
done
