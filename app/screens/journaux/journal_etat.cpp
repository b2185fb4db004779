/*
 * Keeps the state of a sales journal page (period, filters, page number, selected row and its
 * detail) and turns sales rows into the texts and badges to display, with no widget or query of
 * its own. A list load goes through debutChargement and then appliquerPage; a selection goes
 * through selectionner, then appliquerDetail or detailEchoue with the id that was asked for.
 * Cashings and orders share the class, and encaissements() decides which filters and rules apply.
 */
#include "screens/journaux/journal_etat.h"

#include "core/utils/formatters.h"

#include <cmath>

namespace journauxecran {

// Rounds to one decimal and drops a zero decimal: 12.04 gives "12" and 12.5 gives "12.5". The
// small tolerance absorbs the inexactness of doubles.
QString texteTaux(double pct) {
    const double arrondi = std::round(pct * 10) / 10;
    if (std::abs(arrondi - std::round(arrondi)) < 1e-9) return QString::number(qint64(std::round(arrondi)));
    return QString::number(arrondi, 'f', 1);
}

// A sale by lot is converted from units to lots: 24 units at 500 in lots of 12 show a quantity of
// 2 at 6000 each. The line amount is the same either way and is not recomputed.
LigneAffichee afficher(const LigneDetail& l) {
    LigneAffichee a;
    a.description = l.description;
    a.montant = Formatters::nombre(l.montant);
    if (l.venteEnLot) {
        a.lot = true;
        a.conditionnement = QStringLiteral("Lot ") + texteQuantite(l.qteParCasier);
        // A lot size of zero would mean dividing by zero, so the quantity is then shown as zero.
        const bool casier = l.qteParCasier > Quantite();
        a.quantite = texteQuantite(casier ? Quantite::depuisDouble(l.quantite.enDouble() / l.qteParCasier.enDouble())
                                          : Quantite());
        a.prixUnitaire = Formatters::nombre(l.prixUnitaire * l.qteParCasier);
    } else {
        a.conditionnement = QStringLiteral("Unité");
        a.quantite = texteQuantite(l.quantite);
        a.prixUnitaire = Formatters::nombre(l.prixUnitaire);
    }
    return a;
}

// Builds the total lines from top to bottom. Without a payment split it stops after the total, so
// nothing is said about the payment.
QList<LigneTotal> totaux(const LigneHistorique& h, const std::optional<PaiementDetail>& split) {
    QList<LigneTotal> t;
    // montantTotal is already net of the discount, so the products' total adds it back: 9000 with
    // a discount of 1000 shows 10000, then -1000, then 9000.
    if (h.remise > Montant()) {
        t.append({QStringLiteral("Total produits"), Formatters::nombre(h.montantTotal + h.remise)});
        t.append({QStringLiteral("Remise (") + texteTaux(h.remisePct()) + QStringLiteral("%)"),
                  QStringLiteral("-") + Formatters::nombre(h.remise), TonTotal::erreur});
    }
    t.append({QStringLiteral("Total"), Formatters::nombre(h.montantTotal), TonTotal::normal, true});
    if (!split) return t;
    if (h.modePaiement == u"credit") {
        t.append({QStringLiteral("Mt Avance"), Formatters::nombre(h.montantPaye), TonTotal::succes});
        // 4000 paid on 10000 leaves 6000 in the error tone; once nothing is left the line stays,
        // in the success tone.
        const Montant reste = h.montantTotal - h.montantPaye;
        t.append({QStringLiteral("Reste à Payer"), Formatters::nombre(reste),
                  reste > Montant() ? TonTotal::erreur : TonTotal::succes, true});
    } else {
        t.append({QStringLiteral("Mt Payé"), Formatters::nombre(h.montantPaye), TonTotal::succes});
        // What was put on the account is not handed back: 10000 paid for 7000 with 1000 to the
        // account gives 2000 in change.
        const Montant rendu = h.montantPaye - h.montantTotal - h.versCompte;
        if (rendu > Montant()) t.append({QStringLiteral("Mt Rendu"), Formatters::nombre(rendu)});
    }
    if (h.versCompte > Montant())
        t.append({!h.clientId && !h.clientAffiniteId ? QStringLiteral("Avoir") : QStringLiteral("Vers compte"),
                  Formatters::nombre(h.versCompte), TonTotal::accent});
    // Only the means that received something are named, and the line is left out when there are
    // none.
    QStringList parts;
    if (split->especes > Montant()) parts << QStringLiteral("Espèces ") + Formatters::nombre(split->especes);
    if (split->mobile > Montant()) parts << QStringLiteral("Mobile ") + Formatters::nombre(split->mobile);
    if (split->carte > Montant()) parts << QStringLiteral("Carte ") + Formatters::nombre(split->carte);
    if (!parts.isEmpty()) t.append({QStringLiteral("Réglé par : ") + parts.join(QStringLiteral(" + ")), QString()});
    return t;
}

// A status that is neither cancelled nor closed falls to the last case: credit for a cashing,
// pending for an order. Both spellings of closed are accepted.
Badge badgeStatut(journalpdf::Journal j, const QString& statut) {
    const bool ferme = statut == u"ferme" || statut == u"fermé";
    if (j == journalpdf::Journal::encaissement) {
        if (statut == u"annule") return {QStringLiteral("Annulé"), QStringLiteral("rouge")};
        if (ferme) return {QStringLiteral("Réglé"), QStringLiteral("vert")};
        return {QStringLiteral("Crédit"), QStringLiteral("orange")};
    }
    if (statut == u"annule") return {QStringLiteral("Annulée"), QStringLiteral("rouge")};
    if (ferme) return {QStringLiteral("Encaissée"), QStringLiteral("vert")};
    return {QStringLiteral("En attente"), QStringLiteral("orange")};
}

// For a cashing, an amount still due takes precedence over the stored status.
Badge badgeStatut(journalpdf::Journal j, const LigneHistorique& h) {
    if (j == journalpdf::Journal::encaissement && h.resteDu > Montant())
        return {QStringLiteral("Crédit"), QStringLiteral("orange")};
    return badgeStatut(j, h.statut);
}

Badge badgeMode(const QString& mode) {
    if (mode == u"especes" || mode == u"cash") return {QStringLiteral("Espèces"), QStringLiteral("vert")};
    if (mode == u"mobile") return {QStringLiteral("Mobile"), QStringLiteral("bleu")};
    if (mode == u"carte") return {QStringLiteral("Carte"), QStringLiteral("violet")};
    if (mode == u"credit") return {QStringLiteral("Crédit"), QStringLiteral("orange")};
    if (mode == u"mixte") return {QStringLiteral("Mixte"), QStringLiteral("indigo")};
    // An unknown mode is displayed as it is, in grey.
    return {mode, QStringLiteral("gris")};
}

// Widths within 15% of 1200 keep a scale of 1, and beyond that only the excess counts, so the
// scale does not jump at the edge. 1500 is 25% more and gives 1.10; 900 gives 0.90.
double echelleLargeur(int largeur) {
    double d = (largeur - 1200) / 1200.0 * 100.0;
    if (d >= 15)
        d -= 15;
    else if (d <= -15)
        d += 15;
    else
        d = 0;
    return 1 + d / 100.0;
}

}  // namespace journauxecran

JournalEtat::JournalEtat(Journal journal, const Horloge& horloge) : journal_(journal) {
    const QDate auj = horloge.aujourdhui();
    du = QDate(auj.year(), auj.month(), 1);
    au = auj;
}

FiltreVentes JournalEtat::filtre() const {
    FiltreVentes f;
    f.recherche = recherche;
    f.debut = QDateTime(du, QTime(0, 0));
    f.fin = au;
    f.statut = statut;
    // The payment mode filters cashings only and the server filters orders only; the other value
    // stays unset even if the state holds one.
    if (encaissements()) {
        f.typeFolio = QString::fromLatin1(historiquevente::kEncaissement);
        f.modePaiement = mode;
    } else {
        f.typeFolio = QString::fromLatin1(historiquevente::kCommande);
        f.serveurId = serveurId;
    }
    return f;
}

// The rows and total come from the caller, not from lignes_, which holds just the loaded page.
journalpdf::ListeJournal JournalEtat::liste(QList<LigneHistorique> lignes, Montant total) const {
    journalpdf::ListeJournal l;
    l.journal = journal_;
    l.lignes = std::move(lignes);
    l.total = total;
    l.du = du;
    l.au = au;
    l.statut = statut;
    l.mode = encaissements() ? mode : QStringLiteral("tous");
    l.recherche = recherche;
    return l;
}

// Rounds up, so one row beyond a full page opens another. An empty list still counts as one page.
int JournalEtat::pages() const {
    if (total_ <= 0) return 1;
    return int((total_ + journauxecran::kTaillePage - 1) / journauxecran::kTaillePage);
}

// Moves only the number; true tells the caller that another page has to be loaded.
bool JournalEtat::pageSuivante() {
    if (page_ >= pages()) return false;
    ++page_;
    return true;
}

bool JournalEtat::pagePrecedente() {
    if (page_ <= 1) return false;
    --page_;
    return true;
}

// The selection goes because its row may not be in the next page; the old rows stay until
// appliquerPage replaces them.
void JournalEtat::debutChargement() {
    chargementListe_ = true;
    effacerSelection();
}

void JournalEtat::appliquerPage(QList<LigneHistorique> lignes, const ResumeVentes& resume) {
    lignes_ = std::move(lignes);
    total_ = resume.total;
    montant_ = resume.montant;
    chargementListe_ = false;
}

// Empties the previous detail at once, so its lines are never shown under the new row.
void JournalEtat::selectionner(const LigneHistorique& l) {
    selection_ = l;
    detail_.clear();
    paiement_ = {};
    chargementDetail_ = true;
    echecDetail_.reset();
}

void JournalEtat::appliquerDetail(qint64 id, QList<LigneDetail> lignes, PaiementDetail paiement) {
    // An answer for a row no longer selected is dropped.
    if (!selection_ || selection_->id != id) return;
    detail_ = std::move(lignes);
    paiement_ = paiement;
    chargementDetail_ = false;
    echecDetail_.reset();
}

void JournalEtat::detailEchoue(qint64 id, bool injoignable) {
    if (!selection_ || selection_->id != id) return;
    detail_.clear();
    paiement_ = {};
    chargementDetail_ = false;
    // Three states: unset means no failure, true an unreachable source, false another failure.
    echecDetail_ = injoignable;
}

// With no selection left, a detail answer still on its way is dropped by the id check.
void JournalEtat::effacerSelection() {
    selection_.reset();
    detail_.clear();
    paiement_ = {};
    chargementDetail_ = false;
    echecDetail_.reset();
}

// A cashing needs the right and must not be cancelled yet; an order only has to be pending.
bool JournalEtat::annulable(bool droitAnnuler) const {
    if (!selection_) return false;
    if (encaissements()) return droitAnnuler && !selection_->estAnnule();
    return selection_->statut == QLatin1String(historiquevente::kEnAttente);
}

bool JournalEtat::reimprimable() const { return selection_ && !selection_->estAnnule(); }
