#!/usr/bin/env bash
# scripts/trousseau on a post without a desktop session: no session bus, no display. The program it
# starts finds an unlocked secret store of the post's own, the password file is 0600 under the root
# folder's config, and a second start opens the same keyring with what the first stored.
set -euo pipefail
trousseau=$1
for outil in gnome-keyring-daemon dbus-run-session secret-tool; do
  command -v "$outil" >/dev/null || { echo "SKIP: $outil absent"; exit 0; }
done
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cat > "$dossier/ecrire.sh" <<'FIN'
#!/usr/bin/env bash
printf 'secret-du-poste' | timeout 20 secret-tool store --label=essai service tolvane-essai compte poste
FIN
cat > "$dossier/lire.sh" <<'FIN'
#!/usr/bin/env bash
timeout 20 secret-tool lookup service tolvane-essai compte poste
FIN
chmod +x "$dossier/ecrire.sh" "$dossier/lire.sh"
lancer() { env -u DBUS_SESSION_BUS_ADDRESS -u DISPLAY -u WAYLAND_DISPLAY HOME="$dossier/home" \
  TOLVANE_RACINE="$dossier/TOLVANE" bash "$trousseau" "$@"; }

mkdir -p "$dossier/home"
lancer "$dossier/ecrire.sh"
mdp="$dossier/TOLVANE/config/trousseau.mdp"
[ -s "$mdp" ] || { echo "FAIL: pas de mot de passe du trousseau"; exit 1; }
droits=$(stat -c %a "$mdp")
[ "$droits" = 600 ] || { echo "FAIL: droits $droits sur $mdp"; exit 1; }
[ -f "$dossier/TOLVANE/config/trousseau/keyrings/login.keyring" ] || { echo "FAIL: trousseau absent"; exit 1; }
[ ! -e "$dossier/home/.local/share/keyrings" ] || { echo "FAIL: trousseau de l'utilisateur touché"; exit 1; }
lu=$(lancer "$dossier/lire.sh")
[ "$lu" = secret-du-poste ] || { echo "FAIL: second démarrage, lu « $lu »"; exit 1; }
echo "OK"
