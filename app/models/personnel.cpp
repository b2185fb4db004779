/*
 * Turns database rows into personnel records and tidies typed names. Each depuisLigne first reads
 * the keys its record cannot do without and returns nullopt when one is unreadable; only then does
 * it fill the fields, falling back to defaults for the rest. Amounts are taken as stored, with no
 * arithmetic between them. The calls share no state, so rows can be read in any order.
 */
#include "models/personnel.h"

#include "models/lecture_ligne.h"

#include <QStringList>

namespace {

// Maps an invalid date to nullopt, so that callers test one condition for a missing day instead of
// also having to call isValid.
std::optional<QDate> jourOpt(const DbLigne& l, const char* colonne) {
    const QDate d = l.date(QString::fromLatin1(colonne));
    if (!d.isValid()) return std::nullopt;
    return d;
}

// Invalid when the row has no readable date: shown as missing, never as now.
QDateTime dateLue(const DbLigne& l, const char* colonne) {
    return lecture::dateHeure(l, {colonne}).value_or(QDateTime());
}

// Joins only the parts that are filled, so a missing first or family name leaves no stray space;
// with both empty the result is an empty string.
QString joindreNoms(const QString& prenom, const QString& nom) {
    QStringList p;
    if (!prenom.isEmpty()) p << prenom;
    if (!nom.isEmpty()) p << nom;
    return p.join(QLatin1Char(' '));
}

}  // namespace

QString Employe::nomComplet() const { return joindreNoms(prenom, nom); }

// The id is the only mandatory key here. An employee without a linked account is a normal row:
// utilisateur_id then stays empty instead of becoming 0, which would look like a real key.
std::optional<Employe> Employe::depuisLigne(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    if (!id) return std::nullopt;
    Employe e;
    e.id = *id;
    e.nom = l.texte(QStringLiteral("nom"));
    e.prenom = l.texte(QStringLiteral("prenom"));
    e.telephone = l.texte(QStringLiteral("telephone"));
    e.adresse = l.texte(QStringLiteral("adresse"));
    e.poste = l.texte(QStringLiteral("poste"));
    e.utilisateur_id = lecture::entierOpt(l, {"utilisateur_id"});
    e.utilisateur_role = l.texte(QStringLiteral("utilisateur_role"));
    e.evaluer_ca_total = l.drapeau(QStringLiteral("evaluer_ca_total"), false);
    e.date_embauche = jourOpt(l, "date_embauche");
    e.salaire_base = lecture::montant(l, {"salaire_base"});
    e.primes = lecture::montant(l, {"primes"});
    e.indemnites = lecture::montant(l, {"indemnites"});
    // The fallback is true, unlike evaluer_ca_total above; both match the initial values declared
    // in the struct, and the two places must stay in step.
    e.actif = l.drapeau(QStringLiteral("actif"), true);
    e.notes = l.texte(QStringLiteral("notes"));
    return e;
}

std::optional<TypeMontant> TypeMontant::depuisLigne(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    if (!id) return std::nullopt;
    TypeMontant t;
    t.id = *id;
    t.nom = l.texte(QStringLiteral("nom"));
    t.montant_defaut = lecture::montant(l, {"montant_defaut"});
    t.criteres = l.texte(QStringLiteral("criteres"));
    // A type without a stored mode counts as a fixed amount, so estFixe holds for it. Another text
    // is kept as read, and one outside the three known modes makes all three predicates false.
    t.mode_calcul = l.texte(QStringLiteral("mode_calcul"), QStringLiteral("fixe"));
    // Kept optional, as is the unit below, so that a rate that was never set stays distinct from a
    // rate of 0; montant_defaut makes no such distinction.
    t.taux_anciennete = lecture::montantOpt(l, {"taux_anciennete"});
    t.unite_anciennete = l.valeur(QStringLiteral("unite_anciennete"));
    t.actif = l.drapeau(QStringLiteral("actif"), true);
    return t;
}

// Needs both its own id and the employee's, since a payment tied to nobody could not be
// attributed. The net is the stored one and is not recomputed from the gross and the two
// deductions, so a past payslip keeps the figures it was saved with.
std::optional<SalairePaiement> SalairePaiement::depuisLigne(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    const auto employe = lecture::entierOpt(l, {"employe_id"});
    if (!id || !employe) return std::nullopt;
    SalairePaiement p;
    p.id = *id;
    p.employe_id = *employe;
    p.employe_nom = l.texte(QStringLiteral("employe_nom"));
    p.periode = l.texte(QStringLiteral("periode"));
    p.salaire_base = lecture::montant(l, {"salaire_base"});
    p.primes = lecture::montant(l, {"primes"});
    p.indemnites = lecture::montant(l, {"indemnites"});
    p.montant_brut = lecture::montant(l, {"montant_brut"});
    p.deduction_avance = lecture::montant(l, {"deduction_avance"});
    p.deduction_sanction = lecture::montant(l, {"deduction_sanction"});
    p.montant_net = lecture::montant(l, {"montant_net"});
    p.mode_paiement = l.texte(QStringLiteral("mode_paiement"), QStringLiteral("especes"));
    // A plain QDate rather than an optional: an unreadable day leaves it invalid, so check isValid
    // before using it.
    p.date_paiement = l.date(QStringLiteral("date_paiement"));
    p.notes = l.texte(QStringLiteral("notes"));
    p.cree_par = lecture::entierOpt(l, {"cree_par"});
    p.cree_par_nom = l.texte(QStringLiteral("cree_par_nom"));
    return p;
}

std::optional<AvanceSalaire> AvanceSalaire::depuisLigne(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    const auto employe = lecture::entierOpt(l, {"employe_id"});
    if (!id || !employe) return std::nullopt;
    AvanceSalaire a;
    a.id = *id;
    a.employeId = *employe;
    a.employeNom = l.texte(QStringLiteral("employe_nom"));
    a.montant = lecture::montant(l, {"montant"});
    a.type = l.texte(QStringLiteral("type"), QStringLiteral("caisse"));
    a.dateAvance = dateLue(l, "date_avance");
    a.motif = l.texte(QStringLiteral("motif"));
    // Stays an optional text, so an advance with no month set can be told from one that has a
    // value.
    a.moisPrelevement = l.valeur(QStringLiteral("mois_prelevement"));
    a.creePar = lecture::entierOpt(l, {"cree_par"});
    a.creeParNom = l.texte(QStringLiteral("cree_par_nom"));
    a.caisseId = lecture::entierOpt(l, {"caisse_id"});
    a.createdAt = dateLue(l, "created_at");
    // The row says nothing of repayments, so the whole amount is still due at this point: an
    // advance of 20000 starts with rembourse at 0 and solde at 20000. Code that allots repayments
    // must update both fields together.
    a.solde = a.montant;
    return a;
}

std::optional<RemboursementAvance> RemboursementAvance::depuisLigne(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    const auto employe = lecture::entierOpt(l, {"employe_id"});
    if (!id || !employe) return std::nullopt;
    RemboursementAvance r;
    r.id = *id;
    r.employeId = *employe;
    r.employeNom = l.texte(QStringLiteral("employe_nom"));
    r.montant = lecture::montant(l, {"montant"});
    r.type = l.texte(QStringLiteral("type"), QStringLiteral("caisse"));
    r.dateRemboursement = dateLue(l, "date_remboursement");
    r.notes = l.texte(QStringLiteral("notes"));
    r.creePar = lecture::entierOpt(l, {"cree_par"});
    r.creeParNom = l.texte(QStringLiteral("cree_par_nom"));
    // Empty for a repayment entered on its own. Keep it optional: a 0 would make the repayment
    // look tied to a salary payment.
    r.salairePaiementId = lecture::entierOpt(l, {"salaire_paiement_id"});
    return r;
}

std::optional<Sanction> Sanction::depuisLigne(const DbLigne& l) {
    const auto id = lecture::entierOpt(l, {"id"});
    const auto employe = lecture::entierOpt(l, {"employe_id"});
    if (!id || !employe) return std::nullopt;
    Sanction s;
    s.id = *id;
    s.employeId = *employe;
    s.employeNom = l.texte(QStringLiteral("employe_nom"));
    s.typeSanctionId = lecture::entierOpt(l, {"type_sanction_id"});
    s.typeSanctionNom = l.texte(QStringLiteral("type_sanction_nom"));
    s.montant = lecture::montant(l, {"montant"});
    s.dateSanction = dateLue(l, "date_sanction");
    s.motif = l.texte(QStringLiteral("motif"));
    // The presence of this key is what estDeduite tests, so it must stay empty until a salary
    // payment has taken the sanction.
    s.salairePaiementId = lecture::entierOpt(l, {"salaire_paiement_id"});
    s.creePar = lecture::entierOpt(l, {"cree_par"});
    s.creeParNom = l.texte(QStringLiteral("cree_par_nom"));
    return s;
}

namespace personnel {

QString normaliserPrenom(const QString& prenom) {
    // simplified already trims the ends and reduces inner runs of whitespace, tabs included, to
    // one space. Skipping empty parts makes a blank input give no words, hence an empty result.
    QStringList mots = prenom.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // The rest of each word is lowered as well, so "aNNA  maria" becomes "Anna Maria".
    for (QString& m : mots) m = m.left(1).toUpper() + m.mid(1).toLower();
    return mots.join(QLatin1Char(' '));
}

// Only the ends are trimmed; spaces inside the name stay as typed, unlike in normaliserPrenom.
QString normaliserNom(const QString& nom) { return nom.trimmed().toUpper(); }

}  // namespace personnel
