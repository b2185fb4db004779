/*
 * Derives what the advances, repayments and sanctions screens show and allow from the lists
 * already loaded into the state objects. Each object starts with a period from the first of the
 * month to the given moment, then recomputes its filtered list on every call, so footers and
 * counts follow the filters with nothing cached. The filters never test the period: `du` and `au`
 * do not narrow a list once it is loaded. Permission checks are static and take the session at
 * each call, and the document builders copy a row and the configuration into a plain record.
 */
#include "screens/personnel/avances_salaire_etat.h"

#include "screens/personnel/personnel_etat.h"
#include "services/commun/droits_session.h"
#include "services/personnel/personnel_commun.h"
#include "services/commun/session_utilisateur.h"

namespace personnelecran {

// Keeps the year and month and resets the rest: 17 March 2025 at 14:30 gives 1 March 2025 at
// 00:00.
QDateTime debutDuMois(const QDateTime& maintenant) {
    const QDate j = maintenant.date();
    return QDateTime(QDate(j.year(), j.month(), 1), QTime(0, 0));
}

// The second member of each pair is the stored type that `permet` and the filters compare, so only
// the labels may vary between screens. With neither type allowed the list is empty, although
// `initial` would still answer "comptable".
QList<std::pair<QString, QString>> TypesPermis::options(const QString& libelleCaisse,
                                                        const QString& libelleComptable) const {
    QList<std::pair<QString, QString>> l;
    if (caisse) l.append({libelleCaisse, QStringLiteral("caisse")});
    if (comptable) l.append({libelleComptable, QStringLiteral("comptable")});
    return l;
}

// Both ids must be present before they are compared; otherwise a row without a creator would match
// a session without a user id.
bool sienne(const std::optional<qint64>& creePar, const SessionUtilisateur& s) {
    return creePar && s.userId() && *creePar == *s.userId();
}

}  // namespace personnelecran

using personnelecran::sienne;

// --- advances ---

AvancesEtat::AvancesEtat(const QDateTime& maintenant) : du(personnelecran::debutDuMois(maintenant)), au(maintenant) {}

// An absent criterion lets every row through, and the two combine with "and". The type is compared
// exactly, and the order of the list is kept.
QList<AvanceSalaire> AvancesEtat::filtrer(const QList<AvanceSalaire>& l, const std::optional<qint64>& employe,
                                          const std::optional<QString>& type) {
    QList<AvanceSalaire> r;
    for (const AvanceSalaire& a : l)
        if ((!employe || a.employeId == *employe) && (!type || a.type == *type)) r.append(a);
    return r;
}

// Adds what remains due (`solde`), not the amount first granted. It runs over the filtered rows,
// so choosing the type "comptable" brings this total to zero.
Montant AvancesEtat::_totalCaisse() const {
    Montant t;
    for (const AvanceSalaire& a : _avancesFiltrees())
        if (a.estCaisse()) t += a.solde;
    return t;
}

// Takes whatever is not a register advance, so each filtered row falls in exactly one of the two
// totals and their sum, `totalRestant`, misses none.
Montant AvancesEtat::_totalComptable() const {
    Montant t;
    for (const AvanceSalaire& a : _avancesFiltrees())
        if (!a.estCaisse()) t += a.solde;
    return t;
}

QString AvancesEtat::texteNombre() const {
    return QStringLiteral("%1 avance(s) active(s)").arg(_avancesFiltrees().size());
}

// One right opens both types, but the register type also needs a register in the session. With the
// right and no register the result is {false, true}, and the choice starts on "comptable". The
// values follow the member order of `TypesPermis`.
personnelecran::TypesPermis AvancesEtat::typesPermis(const SessionUtilisateur& s) {
    const bool droit = s.hasSousAccess(codeDroit(Droit::avancesCreer));
    return {droit && s.caisseId().has_value(), droit};
}

// The right comes first, even for an administrator; after it, a user who is not one may cancel
// only the rows they created.
bool AvancesEtat::annulable(const AvanceSalaire& a, const SessionUtilisateur& s) {
    return s.hasSousAccess(codeDroit(Droit::avancesAnnuler)) && (s.estAdmin() || sienne(a.creePar, s));
}

QString AvancesEtat::questionAnnulation(const AvanceSalaire& a) {
    return QStringLiteral("Annuler l'avance de ") + personnelecran::_nf(a.montant) + QStringLiteral(" à ") +
           a.employeNom + QStringLiteral(" ?");
}

AvanceSalairePdfData AvancesEtat::_avanceData(const AvanceSalaire& a, const ConfigCave& config) {
    AvanceSalairePdfData d;
    d.numero = a.id;
    d.employeNom = a.employeNom;
    d.montant = a.montant;
    d.type = a.type;
    d.dateAvance = a.dateAvance;
    d.motif = a.motif;
    d.moisPrelevement = a.moisPrelevement;
    d.creeParNom = a.creeParNom;
    d.rembourse = a.rembourse;
    d.solde = a.solde;
    d.config = config;
    return d;
}

// --- repayments ---

RemboursementsEtat::RemboursementsEtat(const QDateTime& maintenant)
    : du(personnelecran::debutDuMois(maintenant)), au(maintenant) {}

QList<RemboursementAvance> RemboursementsEtat::_remboursementsFiltres() const {
    QList<RemboursementAvance> r;
    for (const RemboursementAvance& x : remboursements)
        if ((!employe || x.employeId == *employe) && (!type || x.type == *type)) r.append(x);
    return r;
}

Montant RemboursementsEtat::_totalCaisse() const {
    Montant t;
    for (const RemboursementAvance& r : _remboursementsFiltres())
        if (r.type == u"caisse") t += r.montant;
    return t;
}

// Catches each type other than "caisse" and "salaire", an unexpected one included, so the three
// totals always add up to the whole filtered list: 100 register, 50 accounting and 30 salary give
// 180.
Montant RemboursementsEtat::_totalComptable() const {
    Montant t;
    for (const RemboursementAvance& r : _remboursementsFiltres())
        if (r.type != u"caisse" && r.type != u"salaire") t += r.montant;
    return t;
}

Montant RemboursementsEtat::_totalSalaire() const {
    Montant t;
    for (const RemboursementAvance& r : _remboursementsFiltres())
        if (r.type == u"salaire") t += r.montant;
    return t;
}

QString RemboursementsEtat::texteNombre() const {
    return QStringLiteral("%1 remboursement(s)").arg(_remboursementsFiltres().size());
}

// An employee missing from `soldes` reads as a zero balance and is left out; a single centime owed
// is enough to be listed.
QList<Employe> RemboursementsEtat::employesAvecSolde() const {
    QList<Employe> l;
    for (const Employe& e : employes)
        if (soldes.value(e.id) > Montant::centimes(0)) l.append(e);
    return l;
}

// Unlike advances, each type has its own right here, so a user may hold the register one alone.
personnelecran::TypesPermis RemboursementsEtat::typesPermis(const SessionUtilisateur& s) {
    return {s.hasSousAccess(codeDroit(Droit::remboursementCaisse)) && s.caisseId().has_value(),
            s.hasSousAccess(codeDroit(Droit::remboursementComptable))};
}

// A repayment of type "salaire" can't be cancelled from here by anyone, administrators included.
bool RemboursementsEtat::annulable(const RemboursementAvance& r, const SessionUtilisateur& s) {
    return r.type != u"salaire" && s.hasSousAccess(codeDroit(Droit::remboursementAnnuler)) &&
           (s.estAdmin() || sienne(r.creePar, s));
}

QString RemboursementsEtat::questionAnnulation(const RemboursementAvance& r) {
    return QStringLiteral("Annuler le remboursement de ") + personnelecran::_nf(r.montant) + QStringLiteral(" de ") +
           r.employeNom + QStringLiteral(" ?");
}

// The tolerance absorbs rounding: with a tolerance of 0.01 and a balance of 100.00, 100.01 is
// accepted and 100.02 refused. Zero and negative amounts are turned away first.
std::optional<QString> RemboursementsEtat::erreurMontant(const Montant& montant, const Montant& solde) {
    if (montant <= Montant()) return QStringLiteral("Invalide");
    if (montant > solde + personnel::kTolerance) return QStringLiteral("Dépasse le solde");
    return std::nullopt;
}

RemboursementAvancePdfData RemboursementsEtat::_remboursementData(const RemboursementAvance& r,
                                                                  const ConfigCave& config) {
    RemboursementAvancePdfData d;
    d.numero = r.id;
    d.employeNom = r.employeNom;
    d.montant = r.montant;
    d.type = r.type;
    d.dateRemboursement = r.dateRemboursement;
    d.notes = r.notes;
    d.creeParNom = r.creeParNom;
    d.config = config;
    return d;
}

// --- sanctions ---

SanctionsEtat::SanctionsEtat(const QDateTime& maintenant)
    : du(personnelecran::debutDuMois(maintenant)), au(maintenant) {}

QList<Sanction> SanctionsEtat::_sanctionsFiltrees() const {
    QList<Sanction> r;
    for (const Sanction& s : sanctions) {
        if (employe && s.employeId != *employe) continue;
        // A sanction without a type can't match a chosen type, so it shows only when no type is
        // chosen.
        if (type && (!s.typeSanctionId || *s.typeSanctionId != *type)) continue;
        // Three states: unset keeps both kinds, while true and false each keep one.
        if (deduite && s.estDeduite() != *deduite) continue;
        r.append(s);
    }
    return r;
}

Montant SanctionsEtat::_total() const {
    Montant t;
    for (const Sanction& s : _sanctionsFiltrees()) t += s.montant;
    return t;
}

QString SanctionsEtat::texteNombre() const { return QStringLiteral("%1 sanction(s)").arg(_sanctionsFiltrees().size()); }

// A deducted sanction is frozen for everyone, administrators included, before any right is looked
// at.
bool SanctionsEtat::modifiable(const Sanction& s, const SessionUtilisateur& session) {
    return !s.estDeduite() && session.hasSousAccess(codeDroit(Droit::sanctionsModifier)) &&
           (session.estAdmin() || sienne(s.creePar, session));
}

bool SanctionsEtat::annulable(const Sanction& s, const SessionUtilisateur& session) {
    return !s.estDeduite() && session.hasSousAccess(codeDroit(Droit::sanctionsSupprimer)) &&
           (session.estAdmin() || sienne(s.creePar, session));
}

QString SanctionsEtat::questionAnnulation(const Sanction& s) {
    return QStringLiteral("Annuler la sanction de ") + personnelecran::_nf(s.montant) + QStringLiteral(" pour ") +
           s.employeNom + QStringLiteral(" ?");
}

// A type with no default above zero, or an id not in the list, leaves what the user typed
// untouched.
QString SanctionsEtat::montantApresType(const QList<TypeMontant>& types, std::optional<qint64> typeId,
                                        const QString& texteActuel) {
    if (!typeId) return texteActuel;
    for (const TypeMontant& t : types)
        if (t.id == *typeId && t.montant_defaut > Montant()) return personnelecran::entier(t.montant_defaut);
    return texteActuel;
}

SanctionPdfData SanctionsEtat::_sanctionData(const Sanction& s, const ConfigCave& config) {
    SanctionPdfData d;
    d.numero = s.id;
    d.employeNom = s.employeNom;
    // The document prints a dash rather than a blank when the sanction has no type name.
    d.typeSanctionNom = s.typeSanctionNom.isEmpty() ? QStringLiteral("—") : s.typeSanctionNom;
    d.montant = s.montant;
    d.dateSanction = s.dateSanction;
    d.motif = s.motif;
    d.deduite = s.estDeduite();
    d.creeParNom = s.creeParNom;
    d.config = config;
    return d;
}
