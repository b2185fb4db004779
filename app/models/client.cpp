/*
 * Reads client accounts, payments and folios from result rows, and derives the few values shown
 * from them: full name, initials, type label and amount left to pay. Accounts and folios go
 * through the same strict identifier check, while a payment carries no identifier and skips it.
 * The derived values are computed at each call from the fields, so nothing needs refreshing.
 */
#include "models/client.h"

#include "models/lecture_ligne.h"
#include "platform/erreurs.h"

#include <QRegularExpression>

namespace {

// Empty or non-numeric text throws with the column name, so no record is built with a made-up id
// 0.
qint64 idRequis(const DbLigne& ligne, const QString& colonne) {
    bool ok = false;
    const qint64 id = ligne.texte(colonne).trimmed().toLongLong(&ok);
    if (!ok) throw ErreurMetier(QStringLiteral("Identifiant illisible dans la colonne %1").arg(colonne));
    return id;
}

}  // namespace

Client Client::fromJson(const DbLigne& ligne) {
    Client c;
    c.id = idRequis(ligne, QStringLiteral("id"));
    c.nom = ligne.texte(QStringLiteral("nom"));
    c.prenom = ligne.texte(QStringLiteral("prenom"));
    c.telephone = ligne.texte(QStringLiteral("telephone"));
    c.adresse = ligne.texte(QStringLiteral("adresse"));
    c.typeClient = ligne.texte(QStringLiteral("type_client"), QStringLiteral("standard"));
    c.solde = ligne.montant(QStringLiteral("solde"));
    c.actif = ligne.drapeau(QStringLiteral("actif"), true);
    return c;
}

// The trim also removes the space left at the end when there is a first name but an empty `nom`.
QString Client::nomComplet() const { return (prenom.isEmpty() ? nom : prenom + u' ' + nom).trimmed(); }

// Works on the words of nomComplet, so the first name comes first. "Le Petit Bar" gives "LP", as
// words after the second are ignored; the single word "bar" gives "BA"; a blank name gives an
// empty string.
QString Client::initiales() const {
    static const QRegularExpression blancs(QStringLiteral("\\s+"));
    const QStringList mots = nomComplet().split(blancs, Qt::SkipEmptyParts);
    if (mots.isEmpty()) return {};
    if (mots.size() == 1) return mots.first().left(2).toUpper();
    return (mots.at(0).left(1) + mots.at(1).left(1)).toUpper();
}

QString Client::labelType() const {
    if (typeClient == u"standard") return QStringLiteral("Standard");
    if (typeClient == u"ordinaire") return QStringLiteral("Ordinaire");
    // An unknown type is shown exactly as stored.
    return typeClient;
}

VersementClient VersementClient::fromJson(const DbLigne& ligne) {
    VersementClient v;
    v.montant = ligne.montant(QStringLiteral("montant"));
    v.modePaiement = ligne.texte(QStringLiteral("mode_paiement"), QStringLiteral("especes"));
    v.notes = ligne.texte(QStringLiteral("notes"));
    v.createdAt = ligne.dateHeure(QStringLiteral("created_at"));
    return v;
}

FolioResume FolioResume::fromJson(const DbLigne& ligne) {
    FolioResume f;
    f.id = idRequis(ligne, QStringLiteral("id"));
    f.montantTotal = ligne.montant(QStringLiteral("montant_total"));
    f.montantPaye = ligne.montant(QStringLiteral("montant_paye"));
    f.createdAt = ligne.dateHeure(QStringLiteral("created_at"));
    return f;
}

// An overpaid folio owes nothing: 100 due with 120 paid gives 0, not -20.
Montant FolioResume::resteAPayer() const {
    const Montant reste = montantTotal - montantPaye;
    return reste.estNegatif() ? Montant() : reste;
}
