#pragma once
// Each area's part of the theme sheet: rules selected by the object names and properties of its
// screens. A part returns a template whose colour tokens the theme fills (ThemeTolvane::remplirCouleurs);
// a colour that differs between the themes and has no token is chosen here from `t.sombre`.

#include <QString>

#include <vector>

struct ThemeTolvane;

namespace feuilles {

QString communs(const ThemeTolvane& t);
QString shell(const ThemeTolvane& t);
QString auth(const ThemeTolvane& t);
QString caisse(const ThemeTolvane& t);
QString clients(const ThemeTolvane& t);
QString commandes(const ThemeTolvane& t);
QString commandesFournisseur(const ThemeTolvane& t);
QString dashboard(const ThemeTolvane& t);
QString depenses(const ThemeTolvane& t);
QString donnees(const ThemeTolvane& t);
QString importOrvik(const ThemeTolvane& t);
QString encaissement(const ThemeTolvane& t);
QString fournisseurs(const ThemeTolvane& t);
QString historiqueFournisseurs(const ThemeTolvane& t);
QString impression(const ThemeTolvane& t);
QString journaux(const ThemeTolvane& t);
QString parametres(const ThemeTolvane& t);
QString personnel(const ThemeTolvane& t);
QString retours(const ThemeTolvane& t);
QString stock(const ThemeTolvane& t);
QString rapportsStock(const ThemeTolvane& t);
QString statistiques(const ThemeTolvane& t);
QString vente(const ThemeTolvane& t);

using Partie = QString (*)(const ThemeTolvane&);
// In the order they are appended to the sheet.
const std::vector<Partie>& parties();
// The list's beginning up to the sign-in's part, in the same order.
const std::vector<Partie>& partiesConnexion();

}  // namespace feuilles
