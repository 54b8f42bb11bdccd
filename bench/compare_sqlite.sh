#!/usr/bin/env bash
# Times the sqlite3 shell and grep on the benchmark corpora, for comparison with store_bench (which
# also runs the shell's bulk scripts and grep itself, in the same run, as SqliteShell and GrepCount).
# Needs the corpora and the adds/deletes scripts that store_bench makes beside itself, and the sqlite3 shell.
set -euo pipefail
dir=${1:-build/bench}
# Output goes through a pipe: GNU grep stops at the first match when it writes to /dev/null, even with -c.
ms() { local s e; s=$(date +%s%N); "$@" | cat >/dev/null; e=$(date +%s%N); echo $(((e - s) / 1000000)); }
copy=$(mktemp --suffix=.mdb)
trap 'rm -f "$copy"' EXIT
for n in 100000 1000000; do
    db=$dir/corpus-$n.mdb
    [[ -f $db ]] || continue
    echo "$n taglines:"
    echo "  sqlite3 count LIKE '%cat%':  $(ms sqlite3 "$db" "SELECT count(*) FROM Taglines WHERE Tagline LIKE '%cat%'") ms"
    echo "  sqlite3 count LIKE '%a_c%':  $(ms sqlite3 "$db" "SELECT count(*) FROM Taglines WHERE Tagline LIKE '%a_c%'") ms"
    echo "  sqlite3 list all rows:       $(ms sqlite3 "$db" "SELECT Tagline FROM Taglines") ms"
    echo "  sqlite3 count(*):            $(ms sqlite3 "$db" "SELECT count(*) FROM Taglines") ms"
    echo "  grep -ci cat:                $(ms grep -ci cat "$dir/corpus-$n.txt") ms"
    for script in adds deletes; do
        sql=$dir/$script-$n.sql
        [[ -f $sql ]] || continue
        cp "$db" "$copy"
        echo "  sqlite3 3000 $script, one transaction: $(ms sh -c "sqlite3 '$copy' < '$sql'") ms"
    done
done
