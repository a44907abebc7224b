#!/usr/bin/env bash
# Checks the built formula database with the sqlcipher command-line client:
#   check_database.sh <database> <password file> [<expected database version>]
# The password file holds the password as UTF-8 text (a final line end is ignored), so the password
# never shows on a command line.
# It must open with the password and hold the six tables with their rows, and it must not open
# without the password or with a wrong one. Prints a few rows; exits non-zero on any failure.
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 <database> <password file> [<expected database version>]" >&2
  exit 2
fi
db=$1
password_file=$2
expected_version=${3:-}

fail() {
  echo "check_database: FAIL: $*" >&2
  exit 1
}

[ -r "$password_file" ] || fail "cannot read the password file $password_file"
# $(…) drops the final line ends an editor may have added.
password=$(cat "$password_file")

command -v sqlcipher >/dev/null || fail "the sqlcipher command-line client is not installed"
[ -f "$db" ] || fail "$db does not exist"
[ -n "$password" ] || fail "the password is empty"

# The password goes in on standard input (not the command line), quoted as an SQL text.
sql_password=${password//\'/\'\'}

# Runs SQL against the database with the key; output in list mode, fields separated by " | ".
with_key() {
  printf "PRAGMA key = '%s';\n.separator ' | '\n%s\n" "$sql_password" "$1" | sqlcipher -batch -bail "$db"
}

# Runs SQL with the given key line (possibly empty); succeeds only if the database could be read.
readable_with() {
  printf "%s\nSELECT count(*) FROM sqlite_master;\n" "$1" | sqlcipher -batch -bail "$db" >/dev/null 2>&1
}

header=$(head -c 16 "$db" | tr -d '\0')
[ "$header" != "SQLite format 3" ] || fail "$db is a plain SQLite file, not encrypted"

readable_with "" && fail "$db opens without the password"
readable_with "PRAGMA key = 'not-the-password';" && fail "$db opens with a wrong password"

tables=$(with_key "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name;") ||
  fail "$db does not open with the password"
expected_tables=$(printf '%s\n' Table_G autocity options pipe storm substorm)
[ "$tables" = "$expected_tables" ] || fail "tables are [$(echo $tables)], expected [$(echo $expected_tables)]"
echo "tables: $(echo $tables)"

count() {
  with_key "SELECT count(*) FROM $1;"
}
for table in storm autocity pipe Table_G options; do
  n=$(count "$table")
  echo "$table: $n rows"
  [ "$n" -gt 0 ] || fail "table $table is empty"
done
echo "substorm: $(count substorm) rows"

options=$(with_key "SELECT value FROM options ORDER BY rowid;")
[ "$(echo "$options" | wc -l)" -eq 2 ] || fail "options must hold two rows, found: $options"
version=$(echo "$options" | sed -n 1p)
update_date=$(echo "$options" | sed -n 2p)
echo "database version: $version, last update: $update_date"
if [ -n "$expected_version" ] && [ "$version" != "$expected_version" ]; then
  fail "database version is '$version', expected '$expected_version'"
fi
[[ "$update_date" =~ ^[0-9]{4}/[0-9]{2}/[0-9]{2}$ ]] || fail "update date '$update_date' is not yyyy/MM/dd"

visible=$(with_key "SELECT count(*) FROM storm WHERE hide IS NULL OR hide = '';")
[ "$visible" -gt 0 ] || fail "no visible formula"
echo "visible formulas: $visible"

echo "sample formulas (id | province | city | type | a1 | c | b | n | condition):"
with_key "SELECT id, province, city, type, a1, c, b, n, condition FROM storm
          WHERE hide IS NULL OR hide = '' ORDER BY rowid LIMIT 4;"
echo "automatic choice (city | province | calc_type | autocityid):"
with_key "SELECT city, province, calc_type, autocityid FROM autocity ORDER BY rowid LIMIT 3;"
echo "pipe materials 4 and 8 (PipeName | PipeType | Prefix | CrudeRadio):"
with_key "SELECT PipeName, PipeType, Prefix, CrudeRadio FROM pipe ORDER BY rowid LIMIT 1 OFFSET 3;
          SELECT PipeName, PipeType, Prefix, CrudeRadio FROM pipe ORDER BY rowid LIMIT 1 OFFSET 7;"
echo "standpipes (pipename | pre | diameter | flow):"
with_key "SELECT pipename, pre, diameter, flow FROM Table_G ORDER BY rowid LIMIT 3;"

echo "check_database: OK"
