/*
 * Holds the journal's page moves, its texts and the copy of its filters handed to the printed
 * listing. The pager methods change `page` and answer whether it moved, so the caller reads the
 * database just when there is something new to show. The texts are built from the current fields
 * at each call and need no refresh of their own.
 */
#include "screens/retours/journal_retour_etat.h"

#include "services/commun/droits_session.h"
#include "services/commun/session_utilisateur.h"

namespace {
const QString kDfEtatJournal = QStringLiteral("dd/MM/yyyy");
}

JournalRetourEtat::JournalRetourEtat(const QDateTime& maintenant)
    : debut(QDate(maintenant.date().year(), maintenant.date().month(), 1), QTime(0, 0)), fin(maintenant.date()) {}

bool JournalRetourEtat::pageSuivante() {
    // The bound comes from `total`, so it is as recent as the last summary read.
    if (!suivanteActive()) return false;
    ++page;
    return true;
}

bool JournalRetourEtat::pagePrecedente() {
    if (!precedenteActive()) return false;
    --page;
    return true;
}

QString JournalRetourEtat::texteNombre() const { return QStringLiteral("%1 retour(s)").arg(total); }

QString JournalRetourEtat::textePeriode() const {
    return QStringLiteral("Période : ") + debut.date().toString(kDfEtatJournal) + QStringLiteral(" → ") +
           fin.toString(kDfEtatJournal);
}

QString JournalRetourEtat::textePage() const { return QStringLiteral("Page %1 / %2").arg(page).arg(_totalPages()); }

QString JournalRetourEtat::texteImpression(qint64 n) const {
    return QStringLiteral("%1 retour(s) — ").arg(n) + debut.date().toString(kDfEtatJournal) + QStringLiteral(" → ") +
           fin.toString(kDfEtatJournal);
}

QString JournalRetourEtat::texteRetour(const LigneHistoriqueRetour& r) {
    return QStringLiteral("Retour #%1 — ").arg(r.id) + r.clientNom;
}

double JournalRetourEtat::echelle(int largeur) {
    // A width of 1500 is 25 % over 1200; taking off the 15 % dead band leaves 10, hence 1.1. A
    // width of 900 gives -25, then -10, hence 0.9. Subtracting the band avoids a jump at its
    // edges.
    const double p = (largeur - 1200.0) / 1200.0 * 100.0;
    const double d = p >= 15 ? p - 15 : (p <= -15 ? p + 15 : 0);
    return 1.0 + d / 100.0;
}

bool JournalRetourEtat::peutAnnuler(const SessionUtilisateur& session, const LigneHistoriqueRetour& r) {
    return !r.estAnnule() && session.hasSousAccess(codeDroit(Droit::annulerRetour));
}

journalretourspdf::ListeRetours JournalRetourEtat::listePdf(const QList<LigneHistoriqueRetour>& tout,
                                                            const Montant& totalPeriode) const {
    return {.lignes = tout,
            .totalPeriode = totalPeriode,
            .du = debut.date(),
            .au = fin,
            .recherche = recherche,
            .statut = statut,
            .mode = mode};
}
