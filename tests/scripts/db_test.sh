#!/usr/bin/env bash
# scripts/db start on a server of its own, on another loopback address: the server asks no client for
# a file of its post (no LOAD DATA LOCAL), and the restore accounts a restore cut short left open are
# locked again, under a new password, by the next start; other accounts stay as they were.
set -euo pipefail
db=$1
command -v mariadb >/dev/null || { echo "SKIP: mariadb absent"; exit 0; }
dossier=$(mktemp -d)
trap '"$db" stop --dir "$dossier/db" >/dev/null 2>&1 || true; rm -rf "$dossier"' EXIT
export TOLVANE_RACINE="$dossier/racine" TOLVANE_DB_NO_LINKS=1
"$db" start --dir "$dossier/db" --bind 127.0.0.8 >/dev/null
racine() { mariadb --no-defaults --protocol=socket --socket="$dossier/db/mysqld.sock" -uroot -N "$@"; }
attendu() { # WHAT GOT
  [ "$2" = "$1" ] || { echo "FAIL: attendu « $1 », obtenu « $2 »"; exit 1; }
}
attendu 0 "$(racine -e 'SELECT @@local_infile')"
racine -e "CREATE USER 'tolvane_restauration'@'127.0.0.1' IDENTIFIED BY 'connu' REQUIRE SSL;
  CREATE USER 'tolvane_t9_restauration'@'127.0.0.1' IDENTIFIED BY 'connu' REQUIRE SSL;
  CREATE USER 'restauration'@'127.0.0.1' IDENTIFIED BY 'connu' REQUIRE SSL;"
etat() {
  racine -e "SELECT GROUP_CONCAT(CONCAT(User, ':', IFNULL(JSON_VALUE(Priv, '\$.account_locked'), 0), ':',
    JSON_VALUE(Priv, '\$.authentication_string') = PASSWORD('connu')) ORDER BY User SEPARATOR ' ')
    FROM mysql.global_priv WHERE Host = '127.0.0.1' AND User <> 'root'"
}
attendu "restauration:0:1 tolvane_restauration:0:1 tolvane_t9_restauration:0:1" "$(etat)"
"$db" stop --dir "$dossier/db" >/dev/null
"$db" start --dir "$dossier/db" --bind 127.0.0.8 >/dev/null
attendu "restauration:0:1 tolvane_restauration:1:0 tolvane_t9_restauration:1:0" "$(etat)"
attendu 0 "$(racine -e 'SELECT @@local_infile')"
echo "OK"
