/*
 * Holds the rules of the supplier screen apart from its widgets: what a search shows, how typed
 * text becomes amounts and counts, and what a form sends to be saved. FormulaireFournisseur turns
 * a stored supplier into texts, and saisie() turns the edited texts back into values beside the
 * loaded ones. For a payment, emballagesDetenus limits what retoursSaisis keeps, and
 * paiementAEnvoyer weighs that list with the amount.
 */
#include "screens/fournisseurs/fournisseurs_etat.h"

#include "core/utils/filtres_saisie.h"
#include "core/utils/formatters.h"

#include <QRegularExpression>

#include <cmath>

namespace fournisseursetat {

// Looks the id up in the current list at each call, so a selected supplier that is no longer in
// the list gives nothing rather than an old copy.
std::optional<Fournisseur> EtatFournisseurs::selectionne() const {
    if (!selection_) return std::nullopt;
    for (const Fournisseur& f : fournisseurs_)
        if (f.id == *selection_) return f;
    return std::nullopt;
}

QList<Fournisseur> EtatFournisseurs::filtres() const {
    if (recherche_.isEmpty()) return fournisseurs_;
    const QString r = recherche_.toLower();
    QList<Fournisseur> out;
    for (const Fournisseur& f : fournisseurs_)
        if (f.nom.toLower().contains(r) || f.telephone.toLower().contains(r)) out.append(f);
    return out;
}

QString EtatFournisseurs::texteCompte() const {
    const qsizetype n = fournisseurs_.size();
    return QStringLiteral("%1 fournisseur%2").arg(n).arg(n > 1 ? QStringLiteral("s") : QString());
}

int EtatFournisseurs::nombreEnDebit() const {
    int n = 0;
    for (const Fournisseur& f : fournisseurs_)
        if (f.soldeCredit > Montant()) ++n;
    return n;
}

// Shows the debt, the crates, or both around a dot. The telephone replaces them only when both are
// exactly zero; a negative balance with no crates gives an empty text.
QString sousTitre(const Fournisseur& f) {
    const bool dette = f.soldeCredit > Montant();
    const int emb = f.totalEmballagesEnCours();
    QString t;
    if (dette) t += Formatters::fcfa(f.soldeCredit);
    if (dette && emb > 0) t += QStringLiteral("  •  ");
    if (emb > 0) t += QStringLiteral("%1 emb.").arg(emb);
    if (f.soldeCredit.estNul() && emb == 0) t = f.telephone;
    return t;
}

QString initiale(const QString& nom) {
    const QString n = nom.trimmed();
    return n.isEmpty() ? QStringLiteral("?") : n.left(1).toUpper();
}

// A blank field means no debt and gives zero, while text that is not an amount gives nothing,
// which saisie() turns into a refusal.
std::optional<Montant> lireDette(const QString& texte) {
    if (texte.trimmed().isEmpty()) return Montant();
    return Montant::lireSaisie(texte);
}

// Reads a signed whole number and gives 0 for anything else: " -3 " gives -3, while "2.5", "+3"
// and a number too large for an int give 0.
int lireSoldeEmballage(const QString& texte) {
    static const QRegularExpression entier(QStringLiteral("^-?\\d+$"));
    const QString t = texte.trimmed();
    if (!entier.match(t).hasMatch()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    return ok ? n : 0;
}

bool emballageAffiche(const Emballage& e) { return e.type != QLatin1String("palette") && e.livrable; }

FormulaireFournisseur::FormulaireFournisseur(std::optional<Fournisseur> fournisseur, QList<Emballage> emballages)
    : fournisseur_(std::move(fournisseur)), emballages_(std::move(emballages)) {
    // Each packaging gets an empty text first, so it has an entry even when the supplier holds
    // none or is new.
    for (const Emballage& e : emballages_) soldesEmballages.insert(e.id, QString());
    if (!fournisseur_) return;
    const Fournisseur& f = *fournisseur_;
    nom = f.nom;
    telephone = f.telephone;
    email = f.email;
    adresse = f.adresse;
    notes = f.notes;
    // The debt is shown in whole units, halves rounding away from zero: 1250.5 becomes "1251".
    if (!f.soldeCredit.estNul()) dette = QString::number(std::llround(f.soldeCredit.enDouble()));
    QMap<qint64, int> detenus;
    for (const FournisseurEmballage& e : f.emballages) detenus.insert(e.emballageId, e.enCours());
    for (const Emballage& e : emballages_) {
        const int n = detenus.value(e.id, 0);
        if (n != 0) soldesEmballages[e.id] = QString::number(n);
    }
}

// Gives one of three results: monostate for a blank name, with no sentence to show, a refusal for
// an unreadable debt, or the values to save.
std::variant<std::monostate, FormulaireFournisseur::Refus, SaisieFournisseur> FormulaireFournisseur::saisie() const {
    if (nom.trimmed().isEmpty()) return std::monostate{};
    const std::optional<Montant> solde = lireDette(dette);
    if (!solde) return Refus{QStringLiteral("Le crédit saisi n'est pas un nombre.")};
    SaisieFournisseur s;
    s.nom = nom.trimmed();
    s.telephone = telephone.trimmed();
    s.email = email.trimmed();
    s.adresse = adresse.trimmed();
    s.notes = notes.trimmed();
    s.solde = *solde;
    if (fournisseur_) {
        s.id = fournisseur_->id;
        s.contact = fournisseur_->contact;  // the form has no contact field: the stored one stays
        s.soldeCharge = fournisseur_->soldeCredit;
        // Loaded counts are kept even at zero, while typed ones are kept only when non-zero.
        // Clearing a field loaded with 5 thus leaves 5 in emballagesCharges and no entry in
        // emballages.
        for (const FournisseurEmballage& e : fournisseur_->emballages)
            s.emballagesCharges.insert(e.emballageId, e.enCours());
    }
    for (const Emballage& e : emballages_) {
        const int n = lireSoldeEmballage(soldesEmballages.value(e.id));
        if (n != 0) s.emballages.insert(e.id, n);
    }
    return s;
}

int lireRetour(const QString& texte) {
    const int n = lireSoldeEmballage(texte);
    return n >= 1 ? n : 0;
}

QList<FournisseurEmballage> emballagesDetenus(const Fournisseur& f) {
    QList<FournisseurEmballage> out;
    for (const FournisseurEmballage& e : f.emballages)
        if (e.enCours() > 0) out.append(e);
    return out;
}

// Walks the packaging held, not the texts, so a count typed for one the supplier does not hold is
// ignored.
QList<RetourSaisi> retoursSaisis(const Fournisseur& f, const QMap<qint64, QString>& textes) {
    QList<RetourSaisi> out;
    for (const FournisseurEmballage& e : emballagesDetenus(f)) {
        const int n = lireRetour(textes.value(e.emballageId));
        if (n >= 1) out.append({e.emballageId, n});
    }
    return out;
}

// Crates alone are enough, with an amount of zero, but a negative amount is refused even when
// crates are returned.
bool paiementAEnvoyer(const Montant& montant, const QList<RetourSaisi>& retours) {
    if (montant < Montant()) return false;
    return montant > Montant() || !retours.isEmpty();
}

// Unreadable text gives zero, so a caller cannot tell it from a typed 0.
Montant lireMontantDebit(const QString& texte) { return Montant::lireDecimalPoint(texte).value_or(Montant()); }

}  // namespace fournisseursetat
