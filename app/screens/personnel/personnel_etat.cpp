/*
 * Turns loaded employees, bonus types and payments into the values and French texts that the
 * personnel screens show or save, without touching a widget or the database. Typed amounts are
 * read into Montant before they are summed, sorted or compared. BoiteLignes keeps ticks and field
 * texts by type id and must be initialised before lines are applied, since a text is only replaced
 * for an id it already knows. SalairesEtat holds the loaded payments with two optional filters,
 * and its count and totals come from the filtered list on each call, so they follow the rows
 * shown.
 */
#include "screens/personnel/personnel_etat.h"

#include "core/utils/formatters.h"
#include "services/commun/droits_session.h"
#include "services/personnel/personnel_commun.h"
#include "services/commun/session_utilisateur.h"

#include <algorithm>

namespace personnelecran {

QString _nf(const Montant& m) { return Formatters::nombreFcfa(m); }

QString entier(const Montant& m) { return QString::number(m.arrondiUnites()); }

// Both tests must pass. A search made only of spaces filters nothing, and an unset job title lets
// every title through. Name and search are both lowered, so case is ignored.
QList<Employe> employesFiltres(const QList<Employe>& employes, const QString& recherche,
                               const std::optional<QString>& poste) {
    const bool chercher = !recherche.trimmed().isEmpty();
    const QString r = recherche.toLower();
    QList<Employe> l;
    for (const Employe& e : employes) {
        if (chercher && !e.nomComplet().toLower().contains(r)) continue;
        if (poste && e.poste != *poste) continue;
        l.append(e);
    }
    return l;
}

QStringList postesDisponibles(const QList<Employe>& employes) {
    QStringList l;
    for (const Employe& e : employes)
        if (!e.poste.isEmpty() && !l.contains(e.poste)) l.append(e.poste);
    // Compares UTF-16 code values, not the French alphabet, so "Économe" comes after "Vendeur".
    std::sort(l.begin(), l.end(), [](const QString& a, const QString& b) { return a.compare(b) < 0; });
    return l;
}

QString motActivation(const Employe& e) { return e.actif ? QStringLiteral("Désactiver") : QStringLiteral("Réactiver"); }

QString questionActivation(const Employe& e) {
    return motActivation(e) + QStringLiteral(" \"") + e.nomComplet() + QStringLiteral("\" ?");
}

// Clears both maps first, so that no id of a previous type list keeps a tick or a text.
void BoiteLignes::initialiser(const QList<TypeMontant>& t) {
    types = t;
    coches.clear();
    textes.clear();
    for (const TypeMontant& x : types) {
        coches.insert(x.id, false);
        textes.insert(x.id, entier(x.montant_defaut));
    }
}

void BoiteLignes::appliquer(const QList<EmployeMontantLigne>& lignes) {
    for (const EmployeMontantLigne& l : lignes) {
        // An id missing from the list still gets a tick here but no text. It does no harm, because
        // total() and lignes() walk the types and not the ticks.
        coches.insert(l.typeId, true);
        if (textes.contains(l.typeId)) textes.insert(l.typeId, entier(l.montant));
    }
}

// Only the ticks are reset. A field changed from 5 000 to 7 000 by earlier lines still shows 7 000
// once unticked, unless the new lines carry an amount for it.
void BoiteLignes::remplacer(const QList<EmployeMontantLigne>& lignes) {
    for (auto it = coches.begin(); it != coches.end(); ++it) it.value() = false;
    appliquer(lignes);
}

// Reads the current field texts through the same walk and the same tick test as lignes(), so the
// total shown equals the sum of the lines saved.
Montant BoiteLignes::total() const {
    Montant t;
    for (const TypeMontant& x : types)
        if (coche(x.id)) t += Montant::lireChiffres(textes.value(x.id));
    return t;
}

QList<EmployeMontantLigne> BoiteLignes::lignes() const {
    QList<EmployeMontantLigne> l;
    for (const TypeMontant& x : types)
        if (coche(x.id)) l.append({x.id, Montant::lireChiffres(textes.value(x.id))});
    return l;
}

Montant pourcentSaisi(const QString& texte) {
    QString t = texte;
    // Strips the narrow no-break space, the no-break space and the plain space, which may group
    // digits in a formatted or pasted number.
    t.remove(QChar(0x202F)).remove(QChar(0x00A0)).remove(u' ');
    const std::optional<Montant> m = t.isEmpty() ? std::nullopt : Montant::lire(t);
    Montant v = m.value_or(Montant::unites(50));
    // std::clamp returns a reference, here possibly to one of the two temporary bounds. Returning
    // by value copies it before they are destroyed. A typed 150 gives 100.
    return std::clamp(v, Montant(), Montant::unites(100));
}

// The amount alone decides whether a row is kept. Rows (100 000, 5 000), (50 000, 0) and (50 000,
// 2 000) give (50 000, 2 000) then (100 000, 5 000). The stable sort leaves rows with equal
// thresholds in the order they were typed.
QList<PalierPrime> paliersAEcrire(const QList<PalierSaisi>& rangs) {
    QList<PalierPrime> l;
    for (const PalierSaisi& r : rangs) {
        const Montant m = Montant::lireChiffres(r.montant);
        if (m > Montant()) l.append({Montant::lireChiffres(r.seuil), m});
    }
    std::stable_sort(l.begin(), l.end(),
                     [](const PalierPrime& a, const PalierPrime& b) { return a.seuil_min < b.seuil_min; });
    return l;
}

QString badgeMode(const TypeMontant& t) {
    if (t.estAnciennete()) return QStringLiteral("Ancienneté");
    if (t.estPaliers()) return QStringLiteral("Paliers");
    return QStringLiteral("Fixe");
}

// Tests the modes in the same order as badgeMode, so badge and subtitle agree. A missing seniority
// rate shows as zero, and any unit other than "annee", a missing one included, reads as monthly.
QString sousTitreTypePrime(const TypeMontant& t) {
    if (t.estAnciennete())
        return texteMontant(t.taux_anciennete.value_or(Montant()), StyleMontant::document) +
               (t.unite_anciennete.value_or(QString()) == u"annee" ? QStringLiteral("/an") : QStringLiteral("/mois")) +
               QStringLiteral(" d'ancienneté");
    if (t.estPaliers()) return QStringLiteral("Calculée par paliers (voir détail dans \"Modifier\")");
    return texteMontant(t.montant_defaut, StyleMontant::document);
}

QString noteAnciennete(const QString& taux, const QString& unite) {
    return QStringLiteral("Ex. ") + entier(Montant::lireChiffres(taux)) + QStringLiteral(" FCFA ") +
           (unite == u"annee" ? QStringLiteral("par année") : QStringLiteral("par mois")) +
           QStringLiteral(" d'ancienneté — calculé automatiquement à la paie depuis la date de prise de service.");
}

// Returns the smaller of the two amounts. Advances of 20 000 and 15 000 make 35 000, so a balance
// of 30 000 proposes 30 000 and a balance of 50 000 proposes 35 000.
Montant deductionProposee(const QList<AvanceSalaire>& prevues, Montant solde) {
    Montant total;
    for (const AvanceSalaire& a : prevues) total += a.montant;
    return solde < total ? solde : total;
}

QString texteAvancesPrevues(const QList<AvanceSalaire>& prevues, const QString& periode) {
    const QString mois = Formatters::moisAnneeAffichage(periode);
    if (prevues.isEmpty()) return QStringLiteral("Aucune avance prévue pour ") + mois;
    QStringList montants;
    for (const AvanceSalaire& a : prevues) montants << texteMontant(a.montant, StyleMontant::document);
    return QStringLiteral("Calculé depuis avance(s) prévue(s) pour ") + mois + QStringLiteral(" (") +
           montants.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// Nothing deducted is never too much, also on a balance below zero (an advance cancelled after its
// repayment), as the service judges it.
bool MontantsPaiement::deductionExcessive() const {
    // With a balance of -5 000, a deduction of 0 would exceed -4 999.99, so the first test is what
    // lets it pass. With a balance of 30 000, the limit is 30 000.01 and is itself accepted.
    return deduction > Montant() && deduction > solde + personnel::kTolerance;
}

// Seniority is tested first and needs no employee. For the other types a null employee means not
// applicable, and the pointer is tested before it is read.
bool primeApplicable(const TypeMontant& t, const Employe* e) {
    return t.estAnciennete() || (e && (e->evaluer_ca_total || e->utilisateur_id.has_value()));
}

void appliquerMontant(PrimeVariable& p, Montant montant) {
    p.montant = montant;
    // Matters for a first amount of zero: the tick goes from unset to false. Later on, a zero
    // leaves the tick as it stands, while an amount above 0 ticks the line again even if it had
    // been unticked.
    if (!p.coche) p.coche = montant > Montant();
    if (montant > Montant()) p.coche = true;
}

Montant totalVariables(const QList<PrimeVariable>& primes, const Employe* e) {
    Montant t;
    // A line whose tick was never set counts as unticked, and a ticked line is still left out when
    // its type does not apply to the employee.
    for (const PrimeVariable& p : primes)
        if (p.coche.value_or(false) && primeApplicable(p.type, e)) t += p.montant;
    return t;
}

QString titrePrime(const PrimeVariable& p) {
    return p.type.nom + QStringLiteral(" — ") + texteMontant(p.montant, StyleMontant::document);
}

QString sousTitrePrime(const PrimeVariable& p, const Employe* e) {
    if (p.type.estAnciennete())
        return QStringLiteral("Ancienneté — taux ") +
               texteMontant(p.type.taux_anciennete.value_or(Montant()), StyleMontant::document) +
               (p.type.unite_anciennete.value_or(QString()) == u"annee" ? QStringLiteral("/an")
                                                                        : QStringLiteral("/mois"));
    // Seniority lines have already returned, so this refusal only concerns the types that depend
    // on a turnover.
    if (!primeApplicable(p.type, e)) return QStringLiteral("Non applicable — aucun compte/CA lié sur la fiche salarié");
    return QStringLiteral("Réalisé du mois : ") + texteMontant(p.realise, StyleMontant::document);
}

// Any code other than "mobile" and "carte" is shown as cash.
QString _modeLabel(const QString& mode) {
    if (mode == u"mobile") return QStringLiteral("Mobile");
    if (mode == u"carte") return QStringLiteral("Carte");
    return QStringLiteral("Espèces");
}

// Each pair is the label shown, then the code stored. Cash is always first, so the list is never
// empty.
QList<std::pair<QString, QString>> modesPaiement(bool mobile, bool carte) {
    QList<std::pair<QString, QString>> l{{QStringLiteral("Espèces"), QStringLiteral("especes")}};
    if (mobile) l.append({QStringLiteral("Mobile"), QStringLiteral("mobile")});
    if (carte) l.append({QStringLiteral("Carte"), QStringLiteral("carte")});
    return l;
}

}  // namespace personnelecran

// The range starts on the first day of the current month: opened on the 17th, it runs from the 1st
// to the 17th.
SalairesEtat::SalairesEtat(const QDate& aujourdhui)
    : du(QDate(aujourdhui.year(), aujourdhui.month(), 1)), au(aujourdhui) {}

// An unset filter accepts every payment, and two set filters must both match. The totals and the
// count call this again each time, so nothing has to be refreshed when a filter changes.
QList<SalairePaiement> SalairesEtat::paiementsFiltres() const {
    QList<SalairePaiement> l;
    for (const SalairePaiement& p : paiements) {
        if (employe && p.employe_id != *employe) continue;
        if (mode && p.mode_paiement != *mode) continue;
        l.append(p);
    }
    return l;
}

Montant SalairesEtat::totalNet() const {
    Montant t;
    for (const SalairePaiement& p : paiementsFiltres()) t += p.montant_net;
    return t;
}

Montant SalairesEtat::totalDeduit() const {
    Montant t;
    for (const SalairePaiement& p : paiementsFiltres()) t += deduit(p);
    return t;
}

QString SalairesEtat::texteNombre() const { return QStringLiteral("%1 paiement(s)").arg(paiementsFiltres().size()); }

// Both ids must be present before they are compared. Two empty optionals would compare equal, and
// a payment without an author would then belong to a session without a user.
bool SalairesEtat::proprietaire(const SalairePaiement& p, const SessionUtilisateur& s) {
    return s.estAdmin() || (s.userId() && p.cree_par && *s.userId() == *p.cree_par);
}

// The limit on deductions comes before the rights and holds for an administrator too: a payment
// that withheld an advance or a sanction beyond the tolerance cannot be edited, though annulable()
// does not look at deductions.
bool SalairesEtat::modifiable(const SalairePaiement& p, const SessionUtilisateur& s) {
    return p.deduction_avance <= personnel::kTolerance && p.deduction_sanction <= personnel::kTolerance &&
           s.hasSousAccess(codeDroit(Droit::salairesModifier)) && proprietaire(p, s);
}

bool SalairesEtat::annulable(const SalairePaiement& p, const SessionUtilisateur& s) {
    return proprietaire(p, s) && s.hasSousAccess(codeDroit(Droit::salairesSupprimer));
}

QString SalairesEtat::questionAnnulation(const SalairePaiement& p) {
    return QStringLiteral("Annuler le paiement de ") + texteMontant(p.montant_net, StyleMontant::document) +
           QStringLiteral(" à ") + p.employe_nom + QStringLiteral(" (période ") +
           Formatters::moisAnneeAffichage(p.periode) + QStringLiteral(") ?");
}

BulletinPaieData SalairesEtat::_bulletinData(const SalairePaiement& p, const QList<Employe>& employes,
                                             const ConfigCave& config) {
    BulletinPaieData b;
    b.numero = p.id;
    b.employeNom = p.employe_nom;
    // The payment carries no job title here, so it is looked up by employee id. An employee absent
    // from the list leaves the title at its default.
    for (const Employe& e : employes)
        if (e.id == p.employe_id) b.poste = e.poste;
    b.periode = p.periode;
    // The amounts are copied as recorded on the payment and not recomputed, so the payslip shows
    // what was paid even if the employee's salary has changed since.
    b.salaireBase = p.salaire_base;
    b.primes = p.primes;
    b.indemnites = p.indemnites;
    b.montantBrut = p.montant_brut;
    b.deductionAvance = p.deduction_avance;
    b.deductionSanction = p.deduction_sanction;
    b.montantNet = p.montant_net;
    b.modePaiement = p.mode_paiement;
    // The payment only has a day, so the time is set to midnight.
    b.datePaiement = QDateTime(p.date_paiement, QTime(0, 0));
    b.notes = p.notes;
    b.creeParNom = p.cree_par_nom;
    b.config = config;
    return b;
}
