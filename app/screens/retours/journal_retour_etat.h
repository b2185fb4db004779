#pragma once
// The rules of the return journal, without a window: the period and filters, the page of 100 and
// the pager, the summary of every matching return, the selection and its lines, the footer texts,
// the column scale by width, who may cancel, and what the printed listing receives.

#include "models/retour_produit.h"
#include "screens/retours/journal_retours_pdf.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class SessionUtilisateur;

class JournalRetourEtat {
public:
    static constexpr int kTaillePage = 100;

    // From the first day of the month of `maintenant` at 00:00 through the end of its day.
    explicit JournalRetourEtat(const QDateTime& maintenant);

    QDateTime debut;
    QDate fin;
    QString statut = QStringLiteral("tous");
    QString mode = QStringLiteral("tous");
    std::optional<qint64> serveurId;
    QString recherche;
    qint64 page = 1;
    qint64 total = 0;
    Montant montant;
    QList<LigneHistoriqueRetour> lignes;
    std::optional<LigneHistoriqueRetour> selection;
    QList<LigneRetour> detail;
    // The selected return's lines could not be read (true: the server out of reach).
    std::optional<bool> echecDetail;
    bool chargementListe = false;
    bool chargementDetail = false;
    QList<ServeurRetour> serveurs;

    qint64 _totalPages() const { return total <= 0 ? 1 : (total + kTaillePage - 1) / kTaillePage; }
    bool precedenteActive() const { return page >= 2; }
    bool suivanteActive() const { return page < _totalPages(); }
    // True when the page moved and must be read.
    bool pageSuivante();
    bool pagePrecedente();
    // An empty choice reads "tous".
    void choisirStatut(const QString& s) { statut = s.isEmpty() ? QStringLiteral("tous") : s; }
    void choisirMode(const QString& m) { mode = m.isEmpty() ? QStringLiteral("tous") : m; }

    QString texteNombre() const;   // "12 retour(s)"
    QString textePeriode() const;  // "Période : 01/03/2026 → 10/03/2026"
    QString textePage() const;     // "Page 1 / 2"
    // The "Impression" dialog's sentence for `n` returns.
    QString texteImpression(qint64 n) const;
    // "Retour #12 — Client de passage"
    static QString texteRetour(const LigneHistoriqueRetour& r);

    // 1 from 1020 to 1380 of width, moving 1 % for every 12 px beyond.
    static double echelle(int largeur);
    static bool peutAnnuler(const SessionUtilisateur& session, const LigneHistoriqueRetour& r);

    journalretourspdf::ListeRetours listePdf(const QList<LigneHistoriqueRetour>& tout,
                                             const Montant& totalPeriode) const;
};
