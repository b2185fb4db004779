#!/usr/bin/env bash
# scripts/format-check on a small repository of its own: a tree that keeps the rules passes; each case
# below adds one line that breaks a rule, and the check must then fail and name the file.
set -euo pipefail
verif=$1
format=$2
command -v clang-format >/dev/null || { echo "SKIP: clang-format absent"; exit 0; }
dossier=$(mktemp -d)
trap 'rm -rf "$dossier"' EXIT
cd "$dossier"
git init -q .
mkdir -p scripts app/screens/stock app/screens/vente app/screens/shared app/screens/dashboard app/core/widgets \
  app/core/utils app/services app/models app/platform
cp "$verif" scripts/format-check
cp "$format" .clang-format
ecrire() { printf '%s\n' "$2" >"$1"; }
ecrire app/screens/stock/stock.cpp '#include "screens/stock/stock.h"
#include "screens/shared/regles.h"'
ecrire app/screens/vente/vente.cpp '#include "screens/shared/regles.h"'
ecrire app/screens/shared/regles.cpp '#include "screens/shared/regles.h"'
ecrire app/screens/dashboard/routes.cpp '#include "screens/stock/stock.h"
#include "screens/vente/vente.h"'
ecrire app/core/widgets/tache.cpp '#include "core/widgets/tache.h"'
# The clock itself is the one place that reads the computer's.
ecrire app/core/utils/horloge.cpp 'QDateTime maintenant() { return QDateTime::currentDateTime(); }'
ecrire app/services/caisse.cpp 'QDateTime jour(const Horloge& h) { return h.maintenant(); }'
ecrire app/models/avoir.cpp 'QDateTime cree(const DbLigne& l) { return l.dateHeure(QStringLiteral("created_at")); }'
# The storage formats are named in one file; a comment may quote them.
ecrire app/platform/dates_stockage.h 'inline const QString kMois = QStringLiteral("yyyy-MM");'
ecrire app/models/personnel.h 'QString periode;  // "yyyy-MM" as stored'
git add -A

passe() {
  bash scripts/format-check >sortie 2>&1 || { echo "FAIL: $1"; cat sortie; exit 1; }
}
passe "arbre sain refusé"

# file | line added | what the check must name
cas=(
  'app/screens/stock/stock.cpp|#include "screens/vente/vente.h"|une fonction inclut une autre'
  'app/screens/shared/regles.cpp|#include "screens/stock/stock.h"|le partagé inclut une fonction'
  'app/core/widgets/tache.cpp|#include "services/parametres/parametres_service.h"|un widget de base inclut un service'
  'app/core/widgets/tache.cpp|#include "screens/shared/regles.h"|un widget de base inclut un écran'
  'app/screens/vente/vente.cpp|const QString q = QStringLiteral("SELECT id FROM clients");|un écran écrit du SQL'
  'app/screens/vente/vente.cpp|const QDate jour = QDate::currentDate();|un écran lit le jour'
  'app/services/caisse.cpp|const qint64 t = QDateTime::currentMSecsSinceEpoch();|un service lit l’heure'
  'app/services/caisse.cpp|const QTime t = QTime::currentTime();|un service lit l’heure du jour'
  'app/core/widgets/tache.cpp|const QColor c = couleurs::erreur;|un widget peint une couleur fixe'
  'app/models/avoir.cpp|QDateTime d = l.valeur("x") ? QDateTime() : QDateTime::currentDateTime();|un modèle date d’aujourd’hui'
  'app/models/avoir.cpp|const QString j = d.toString(QStringLiteral("yyyy-MM-dd"));|un modèle tape le format du jour'
  'app/services/caisse.cpp|const QString t = d.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));|un service tape le format de l’instant'
  'app/screens/vente/vente.cpp|const QString m = d.toString(QStringLiteral("yyyy-MM"));  // "yyyy-MM"|un écran tape le format du mois'
  'app/screens/stock/stock.cpp|const QString n = t.toString(QStringLiteral("yyyyMMdd_HHmm")) + ".pdf";|un écran tape le moment d’un nom de PDF'
)
for c in "${cas[@]}"; do
  IFS='|' read -r fichier ligne nom <<<"$c"
  cp "$fichier" sauvegarde
  printf '%s\n' "$ligne" >>"$fichier"
  if bash scripts/format-check >sortie 2>&1; then echo "FAIL: $nom: accepté"; exit 1; fi
  grep -q "^$fichier:" sortie || { echo "FAIL: $nom: $fichier non nommé"; cat sortie; exit 1; }
  mv sauvegarde "$fichier"
  passe "$nom: arbre rétabli refusé"
done
echo "OK"
