/*
 * Turns the loaded credit notes and the user's choices into what the screen shows: the filtered
 * rows, the wording for the current view and the decisions on amounts and write-offs. Nothing here
 * reads the clock; the caller passes the time, so one instant can serve the filter and the count
 * alike.
 */
#include "screens/retours/avoirs_etat.h"

#include "screens/shared/formats_vente.h"
#include "services/commun/session_utilisateur.h"

QList<Avoir> AvoirsEtat::_avoirsFiltres(const QDateTime& maintenant) const {
    const QString q = recherche.trimmed().toLower();
    QList<Avoir> r;
    for (const Avoir& a : avoirs) {
        // Both sides are lowered, so " DUP " finds the client "Dupont". A note passes if either
        // the client or the ticket number contains the text.
        if (!q.isEmpty() && !a.clientNom.toLower().contains(q) && !a.numeroTicket().toLower().contains(q)) continue;
        // Any value other than the two tested here, such as "tous", lets every note through.
        if (validite == u"valides" && a.estExpire(maintenant)) continue;
        if (validite == u"expires" && !a.estExpire(maintenant)) continue;
        r << a;
    }
    return r;
}

QString AvoirsEtat::texteCompte(const QDateTime& maintenant) const {
    // Counts the rows left by the filters, not the whole loaded view.
    const qsizetype n = _avoirsFiltres(maintenant).size();
    switch (vue()) {
        case Vue::declasses:
            return QStringLiteral("%1 avoir(s) déclassé(s)").arg(n);
        case Vue::soldes:
            return QStringLiteral("%1 avoir(s) soldé(s)").arg(n);
        case Vue::nonSoldes:
            // No default case, so a compiler that checks enums can point out a view added later;
            // the text follows the switch.
            break;
    }
    return QStringLiteral("%1 avoir(s) non soldé(s)").arg(n);
}

QString AvoirsEtat::texteVide() const {
    if (!recherche.isEmpty()) return QStringLiteral("Aucun avoir ne correspond à la recherche");
    switch (vue()) {
        case Vue::declasses:
            return QStringLiteral("Aucun avoir déclassé");
        case Vue::soldes:
            return QStringLiteral("Aucun avoir soldé");
        case Vue::nonSoldes:
            break;
    }
    return QStringLiteral("Aucun avoir en attente");
}

std::optional<QString> AvoirsEtat::texteBasculeSoldes() const {
    // In this view vue() ignores vueSoldes, so the toggle would change nothing on screen.
    if (vueDeclasses) return std::nullopt;
    return vueSoldes ? QStringLiteral("Voir les non soldés") : QStringLiteral("Voir les soldés");
}

QString AvoirsEtat::texteBasculeDeclasses() const {
    return vueDeclasses ? QStringLiteral("Retour") : QStringLiteral("Avoirs déclassés");
}

bool AvoirsEtat::peutDeclasser(const SessionUtilisateur& session, const Avoir& a, const QDateTime& maintenant) {
    return session.estAdmin() && payable(a) && a.estExpire(maintenant);
}

std::optional<Montant> AvoirsEtat::lireMontant(const QString& texte) { return vente::lireMontantAvoir(texte); }

std::optional<Montant> AvoirsEtat::lirePaiement(const QString& texte, const Montant& restant) {
    const auto m = lireMontant(texte);
    // With 500 left, 500.01 is accepted and 500.02 refused.
    if (!m || *m > restant + Montant::centimes(1)) return std::nullopt;
    return m;
}
