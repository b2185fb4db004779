#pragma once
// The state of the two sales journals without a widget: the filters as the bar holds them, the page
// and the totals of the whole selection, the rows, the selected folio and its lines, the pager's
// rules; and what the detail pane writes for a line and for the totals block.

#include "core/utils/horloge.h"
#include "models/historique_vente.h"
#include "screens/journaux/journal_liste_pdf.h"

#include <QList>
#include <QString>

#include <optional>

namespace journauxecran {

inline constexpr int kTaillePage = 100;
inline constexpr int kDelaiRechercheMs = 400;
inline constexpr int kLargeurEtroite = 700;

// The rate of a discount: "10" when whole, else one decimal after a point ("12.5").
QString texteTaux(double pct);

// A line as the detail pane writes it: a crate line counts crates at the crate's price.
struct LigneAffichee {
    QString description;
    QString conditionnement;  // "Lot 24" or "Unité"
    bool lot = false;
    QString quantite;
    QString prixUnitaire;
    QString montant;
};
LigneAffichee afficher(const LigneDetail& l);

enum class TonTotal { normal, succes, erreur, accent };
struct LigneTotal {
    QString libelle;
    QString valeur;
    TonTotal ton = TonTotal::normal;
    bool gras = false;
};
// The totals block of a folio: a cashing shows what was paid and its split, an order only its totals.
QList<LigneTotal> totaux(const LigneHistorique& h, const std::optional<PaiementDetail>& split);

// The badges: text and tone.
struct Badge {
    QString texte;
    QString teinte;  // "rouge", "vert", "orange", "bleu", "violet", "indigo", "gris"
};
Badge badgeStatut(journalpdf::Journal j, const QString& statut);
// A row's badge: a cashing with an amount still owing today (LigneHistorique::resteDu) is "Crédit" (orange)
// though its folio is stored closed; otherwise the badge of its stored status.
Badge badgeStatut(journalpdf::Journal j, const LigneHistorique& h);
Badge badgeMode(const QString& mode);

// The wide layout's scale: 1 + d / 100, d the width's excess over 1 200 in percent moved 15 towards 0.
double echelleLargeur(int largeur);

}  // namespace journauxecran

class JournalEtat {
public:
    using Journal = journalpdf::Journal;
    JournalEtat(Journal journal, const Horloge& horloge);

    Journal journal() const { return journal_; }
    bool encaissements() const { return journal_ == Journal::encaissement; }

    // The filters as they stand in the bar (a picked date counts at the next load).
    QDate du, au;
    QString statut = QStringLiteral("tous");
    QString mode = QStringLiteral("tous");  // cashings
    std::optional<qint64> serveurId;        // orders
    QString recherche;
    FiltreVentes filtre() const;
    journalpdf::ListeJournal liste(QList<LigneHistorique> lignes, Montant total) const;

    qint64 page() const { return page_; }
    qint64 total() const { return total_; }
    Montant montant() const { return montant_; }
    const QList<LigneHistorique>& lignes() const { return lignes_; }
    int pages() const;
    bool precedenteActive() const { return page_ > 1; }
    bool suivanteActive() const { return page_ < pages(); }
    bool imprimable() const { return !lignes_.isEmpty(); }
    bool chargementListe() const { return chargementListe_; }

    // Every reload but the pager's starts again at page 1.
    void recommencer() { page_ = 1; }
    // False when the pager cannot move.
    bool pageSuivante();
    bool pagePrecedente();
    // A load starts: the selection goes, the rows stay until replaced.
    void debutChargement();
    void appliquerPage(QList<LigneHistorique> lignes, const ResumeVentes& resume);
    // A read that failed: the rows and totals stay as they were.
    void finChargement() { chargementListe_ = false; }

    const std::optional<LigneHistorique>& selection() const { return selection_; }
    const QList<LigneDetail>& detail() const { return detail_; }
    const PaiementDetail& paiement() const { return paiement_; }
    bool chargementDetail() const { return chargementDetail_; }
    void selectionner(const LigneHistorique& l);
    void appliquerDetail(qint64 id, QList<LigneDetail> lignes, PaiementDetail paiement);
    // The selected folio's detail could not be read (true: the server out of reach): no line nor payment
    // is shown for it, the sentence says so.
    void detailEchoue(qint64 id, bool injoignable);
    const std::optional<bool>& echecDetail() const { return echecDetail_; }
    void effacerSelection();

    // Actions of the selected folio. A cashing is cancelled with right 116 while not cancelled; an
    // order while it waits.
    bool annulable(bool droitAnnuler) const;
    bool reimprimable() const;

private:
    Journal journal_;
    qint64 page_ = 1;
    qint64 total_ = 0;
    Montant montant_;
    QList<LigneHistorique> lignes_;
    bool chargementListe_ = false;
    std::optional<LigneHistorique> selection_;
    QList<LigneDetail> detail_;
    PaiementDetail paiement_;
    bool chargementDetail_ = false;
    std::optional<bool> echecDetail_;
};
