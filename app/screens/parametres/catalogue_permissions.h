#pragma once
// The permission vocabulary an administrator grants from the user editor: the module catalogue in
// display order with the labels of its sub-rights, the prerequisites some sub-rights pull in, the
// role presets, and the edits of a permission list that the editor's boxes make. Pure functions over
// lists of codes; the editor never adds a code the catalogue does not offer.

#include "core/widgets/icones.h"
#include "models/parametres.h"

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

struct ModuleDef {
    int numero;
    QString libelle;
    icones::Glyphe icone;
    QList<QPair<int, QString>> sousDroits;  // code, label, in display order

    QList<int> codesSousDroits() const;
};

namespace permissions {

// The eight modules that can be granted, in display order (101 sub-rights).
const QList<ModuleDef>& kModules();
// Every module followed by its sub-rights, in catalogue order: 109 codes.
const QList<int>& listeComplete();
// The module a code belongs to (a module number belongs to itself); none outside the catalogue.
const ModuleDef* moduleDe(int code);
// The sub-right that checking `code` also checks.
std::optional<int> prerequis(int code);
// The editor's preset of a role, a new list each time.
QList<int> permissionsDefautRole(RoleUtilisateur role);
// "Administrateur", "Gérant", "Caissier", "Comptable", "Serveur".
QString libelleRole(RoleUtilisateur role);
// The roles the user editor and the conversion offer, in that order: admin, gerant, caissier, comptable.
const QList<RoleUtilisateur>& rolesProposes();

bool moduleCompletementCoche(const QList<int>& p, const ModuleDef& m);
bool modulePartiellementCoche(const QList<int>& p, const ModuleDef& m);
// The module's box: a full module is cleared (one occurrence of each code), any other is filled.
void basculerModule(QList<int>& p, const ModuleDef& m);
// A sub-right's box. Unchecking the last sub-right of a module drops the module; checking one adds
// its prerequisite and its module when they are missing.
void basculerSousDroit(QList<int>& p, const ModuleDef& m, int code);

}  // namespace permissions
