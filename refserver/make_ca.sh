#!/usr/bin/env bash
# Makes the local TLS material of the reference server's course half:
#   OUTDIR/ca.pem, OUTDIR/ca.key          a local certificate authority
#   OUTDIR/server.pem, OUTDIR/server.key  a server certificate for 127.0.0.1 and localhost,
#                                         signed by that authority
#   OUTDIR/content.pem, OUTDIR/content.key a certificate for the content hosts (any dl<N> of
#                                         the content domains *.cdn.orvaplayer.example and
#                                         *.cdn.orva.test), signed by that authority
# The keys have no password: they are throw-away test material for this machine only.
# Idempotent: when the three files the server and its clients need are there, the server
# certificate verifies against the CA, belongs to the server key and stays valid for at least
# another day, nothing is touched. Otherwise all four files are made anew (so clients must
# trust the new ca.pem).
# With DOMAIN arguments (a publisher's own domains, for trials and tests), both certificates
# also name each DOMAIN and *.DOMAIN, so the content hosts dl<N>.DOMAIN and a course host in
# that domain are served with it; OUTDIR/domains records them, and a set made for other
# domains is made anew.
# Usage: make_ca.sh OUTDIR [DOMAIN...]
set -euo pipefail

if [ $# -lt 1 ] || [ -z "$1" ]; then
  echo "usage: make_ca.sh OUTDIR [DOMAIN...]" >&2
  exit 2
fi
out=$1
shift
domains=()
for d in "$@"; do
  d=${d#.}
  if ! [[ $d =~ ^([a-z0-9]([a-z0-9-]*[a-z0-9])?\.)*[a-z0-9]([a-z0-9-]*[a-z0-9])?$ ]]; then
    echo "make_ca.sh: '$d' is not a domain name (lower-case letters, digits, hyphens and dots)" >&2
    exit 2
  fi
  domains+=("$d")
done
wanted="${domains[*]:-}"
extra=""
for d in "${domains[@]}"; do extra+=", DNS:$d, DNS:*.$d"; done
command -v openssl >/dev/null || { echo "make_ca.sh: openssl is not installed" >&2; exit 1; }

usable() {
  [ -s "$out/ca.pem" ] && [ -s "$out/server.pem" ] && [ -s "$out/server.key" ] || return 1
  [ -s "$out/content.pem" ] && [ -s "$out/content.key" ] || return 1
  [ "$(cat "$out/domains" 2>/dev/null || true)" = "$wanted" ] || return 1
  openssl verify -CAfile "$out/ca.pem" "$out/server.pem" "$out/content.pem" >/dev/null 2>&1 || return 1
  openssl x509 -in "$out/server.pem" -noout -checkend 86400 >/dev/null 2>&1 || return 1
  openssl x509 -in "$out/content.pem" -noout -checkend 86400 >/dev/null 2>&1 || return 1
  # A certificate whose key was replaced would make every handshake fail.
  local certKey keyKey
  certKey=$(openssl x509 -in "$out/server.pem" -noout -pubkey 2>/dev/null) || return 1
  keyKey=$(openssl pkey -in "$out/server.key" -pubout 2>/dev/null) || return 1
  [ "$certKey" = "$keyKey" ]
}

mkdir -p "$out"
if usable; then exit 0; fi

# Everything is made in a scratch folder next to the result and moved in at the end, so an
# interrupted run never leaves a half-made set that looks complete.
work=$(mktemp -d "$out/.make_ca.XXXXXX")
trap 'rm -rf "$work"' EXIT
umask 077

cat >"$work/ca.ext" <<'EOF'
basicConstraints = critical, CA:TRUE, pathlen:0
keyUsage = critical, keyCertSign, cRLSign
subjectKeyIdentifier = hash
EOF
cat >"$work/server.ext" <<'EOF'
basicConstraints = critical, CA:FALSE
keyUsage = critical, digitalSignature
extendedKeyUsage = serverAuth
subjectAltName = IP:127.0.0.1, DNS:localhost
subjectKeyIdentifier = hash
authorityKeyIdentifier = keyid
EOF
sed -i "s/^subjectAltName = .*/&$extra/" "$work/server.ext"

run() {
  local log
  if ! log=$("$@" 2>&1); then
    echo "make_ca.sh: '$1 $2' failed:" >&2
    echo "$log" >&2
    exit 1
  fi
}

run openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/ca.key"
run openssl req -new -key "$work/ca.key" -subj "/CN=Orvaplayer Local Test CA" -out "$work/ca.csr"
run openssl x509 -req -in "$work/ca.csr" -signkey "$work/ca.key" -sha256 -days 3650 \
  -set_serial "0x$(openssl rand -hex 16)" -extfile "$work/ca.ext" -out "$work/ca.pem"

run openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/server.key"
run openssl req -new -key "$work/server.key" -subj "/CN=localhost" -out "$work/server.csr"
# 730 days: clients refuse server certificates valid for more than 825 days.
run openssl x509 -req -in "$work/server.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -sha256 \
  -days 730 -set_serial "0x$(openssl rand -hex 16)" -extfile "$work/server.ext" \
  -out "$work/server.pem"
run openssl verify -CAfile "$work/ca.pem" "$work/server.pem"

sed "s/^subjectAltName = .*/subjectAltName = DNS:*.cdn.orvaplayer.example, DNS:*.cdn.orva.test$extra/" \
  "$work/server.ext" >"$work/content.ext"
run openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:P-256 -out "$work/content.key"
run openssl req -new -key "$work/content.key" -subj "/CN=content hosts" -out "$work/content.csr"
run openssl x509 -req -in "$work/content.csr" -CA "$work/ca.pem" -CAkey "$work/ca.key" -sha256 \
  -days 730 -set_serial "0x$(openssl rand -hex 16)" -extfile "$work/content.ext" \
  -out "$work/content.pem"
run openssl verify -CAfile "$work/ca.pem" "$work/content.pem"

chmod 600 "$work/ca.key" "$work/server.key" "$work/content.key"
chmod 644 "$work/ca.pem" "$work/server.pem" "$work/content.pem"
# Keys first: a reader that finds a new certificate also finds its key.
printf '%s' "$wanted" >"$work/domains"
chmod 644 "$work/domains"
for f in ca.key server.key content.key ca.pem server.pem content.pem domains; do mv -f "$work/$f" "$out/$f"; done
