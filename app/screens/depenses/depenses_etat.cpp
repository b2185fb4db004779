/*
 * Holds the screen's filter, grouping and column choices and the rules of the expense entry form,
 * apart from any widget. The list state starts on the current month, produces the texts of the
 * footer, and packs itself into the structure that the PDF builders take. The entry state derives
 * the allowed types and payment modes from the rights and settings it is given, and checks the
 * fields, where an empty message means valid.
 */
#include "screens/depenses/depenses_etat.h"

#include "core/utils/formatters.h"
#include "services/depenses/depenses_service.h"
#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

namespace depensesecran {

// Separates seeing the button from being able to enter. With the register right but no register
// and no accounting right, bouton is true while caisse and comptable are both false.
Saisie saisiePour(const SessionUtilisateur& session) {
    Saisie s;
    const bool d106 = session.hasSousAccess(codeDroit(Droit::depensesCaisse));
    const bool d107 = session.hasSousAccess(codeDroit(Droit::depensesComptables));
    s.bouton = d106 || d107;
    s.caisse = d106 && session.caisseId().has_value();
    s.comptable = d107;
    return s;
}

}  // namespace depensesecran

// The default period runs from the first of the month to today: opened on 17 March, it covers 1 to
// 17 March.
DepensesEtat::DepensesEtat(const QDateTime& maintenant)
    : du(QDate(maintenant.date().year(), maintenant.date().month(), 1)), au(maintenant.date()) {}

QString DepensesEtat::texteNombre() const { return QStringLiteral("%1 depense(s)").arg(depenses.size()); }

QString DepensesEtat::textePeriode() const {
    return QStringLiteral("Periode : ") + du.toString(depensesecran::kDf) + QStringLiteral(" -> ") +
           au.toString(depensesecran::kDf);
}

QString DepensesEtat::texteImpression() const {
    return QStringLiteral("%1 dépense(s) — %2 → %3")
        .arg(depenses.size())
        .arg(du.toString(depensesecran::kDf), au.toString(depensesecran::kDf));
}

QString DepensesEtat::texteSuppression(const Depense& d) {
    // Both values go through a single arg() call, so a description that itself contains "%2" is
    // printed as it is and not replaced by the amount.
    return QStringLiteral("Supprimer \"%1\" (%2) ?").arg(d.description, Formatters::nombreFcfa(d.montant));
}

// Grouping by date and by description exclude each other, while category combines with either.
// Unticking leaves the other choice as it was.
void DepensesEtat::cocherDate(bool oui) {
    regroupement.date = oui;
    if (oui) regroupement.description = false;
}

void DepensesEtat::cocherDescription(bool oui) {
    regroupement.description = oui;
    if (oui) regroupement.date = false;
}

// Leaves the period, the type, the rows and the hidden columns untouched.
void DepensesEtat::reinitialiser() {
    regroupement = {};
    categorie.reset();
    recherche.clear();
}

// Replaces the hidden columns and drops duplicates, keeping the first position: a, b, a becomes a,
// b.
void DepensesEtat::definirMasquees(const QStringList& cles) {
    masquees_.clear();
    for (const QString& c : cles)
        if (!masquees_.contains(c)) masquees_ << c;
}

// Hiding a column twice adds its key once, which keeps the stored list free of duplicates.
void DepensesEtat::definirColonneVisible(const QString& cle, bool visible) {
    if (visible)
        masquees_.removeAll(cle);
    else if (!masquees_.contains(cle))
        masquees_ << cle;
}

depensespdf::ListeDepenses DepensesEtat::listePdf(const QDateTime& imprimeLe) const {
    // Values are given by position, so their order must match the fields of ListeDepenses. The
    // hidden keys become a set, since the builders need membership and not order.
    return {depenses, du, au, QSet<QString>(masquees_.begin(), masquees_.end()), regroupement, imprimeLe};
}

// ---------------------------------------------------------------- entry dialog

SaisieDepenseEtat::SaisieDepenseEtat(bool caisseAutorisee, bool comptableAutorisee, bool mobile, bool carte)
    : type(caisseAutorisee ? depenses::kCaisse : depenses::kComptable),
      caisse_(caisseAutorisee),
      comptable_(comptableAutorisee),
      mobile_(mobile),
      carte_(carte) {}

// Pairs a label with the stored value. The list is empty when neither type is allowed.
QList<std::pair<QString, QString>> SaisieDepenseEtat::types() const {
    QList<std::pair<QString, QString>> t;
    if (caisse_) t.push_back({QStringLiteral("Caisse (deduit a l'arret)"), depenses::kCaisse});
    if (comptable_) t.push_back({QStringLiteral("Comptable (hors caisse)"), depenses::kComptable});
    return t;
}

// Cash is offered whatever the settings; mobile and card follow their flags.
QList<std::pair<QString, QString>> SaisieDepenseEtat::modes() const {
    QList<std::pair<QString, QString>> m{{QStringLiteral("Especes"), QStringLiteral("especes")}};
    if (mobile_) m.push_back({QStringLiteral("Mobile"), QStringLiteral("mobile")});
    if (carte_) m.push_back({QStringLiteral("Carte"), QStringLiteral("carte")});
    return m;
}

// A new group drops the entry and description of the former one, which would no longer belong to
// it.
void SaisieDepenseEtat::choisirGroupe(const std::optional<QString>& g) {
    groupe = g;
    entree.reset();
    description.clear();
}

// A listed entry becomes the description itself, while kAutre leaves it blank for free text.
void SaisieDepenseEtat::choisirEntree(const QString& e) {
    entree = e;
    description = e == kAutre ? QString() : e;
}

// No group gives an empty list. A group unknown to the catalogue still offers the final free
// choice.
QStringList SaisieDepenseEtat::entreesDuGroupe() const {
    QStringList l;
    if (!groupe) return l;
    for (const depenses::GroupeDepense& g : depenses::groupes())
        if (g.nom == *groupe) l = g.descriptions;
    l << QStringLiteral("Autres...");
    return l;
}

QString SaisieDepenseEtat::erreurDescription() const {
    // Once a group is chosen an entry is required too, even if a description is already present.
    if (groupe && !entree) return QStringLiteral("Champ requis");
    return description.trimmed().isEmpty() ? QStringLiteral("Champ requis") : QString();
}

Montant SaisieDepenseEtat::montant(const QString& texte) { return Montant::lireChiffres(texte); }

// Tests go from the simplest to the service's own limits: blank gives "Requis", 0 gives
// "Invalide", and a positive amount is left to refusMontant().
QString SaisieDepenseEtat::erreurMontant(const QString& texte) {
    if (texte.trimmed().isEmpty()) return QStringLiteral("Requis");
    const Montant m = montant(texte);
    if (m <= Montant()) return QStringLiteral("Invalide");
    return DepensesService::refusMontant(m).value_or(QString());
}

// Needed because the constructor falls back to the accounting type when the register is not
// allowed, even if accounting is not allowed either; this then returns false.
bool SaisieDepenseEtat::typePermis() const {
    return (type == depenses::kCaisse && caisse_) || (type == depenses::kComptable && comptable_);
}
