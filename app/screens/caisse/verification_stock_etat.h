#pragma once
// The rules of the stock verification dialog, without a widget: each product's theoretical stock (a
// pending verification being modified counts without its own gaps), the counts and initial stocks
// typed, each product's gap and the total valued at the standard sale price, the search, the closing
// point and the day, the incoming cashier, the checks before a save and what the save sends. The
// dialog shows this state and hands it what is typed.

#include "core/utils/horloge.h"
#include "models/correction_stock.h"
#include "models/parametres.h"
#include "models/stock.h"
#include "services/auth/auth_service.h"
#include "services/caisse/correction_stock_service.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct EntreesCorrection {
    QList<StockProduit> produits{};
    qint64 caisseId = 0;
    QString caisseTexte{};
    bool adminSeul = true;
    QList<Utilisateur> caissiers{};
    std::optional<qint64> sortantId{};
    QString sortantTexte{};
    bool premiereVerification = false;
    std::optional<QDateTime> dateDerniereVerification{};
    std::optional<CorrectionStock> correctionExistante{};
    QList<CorrectionStockLigne> lignesExistantes{};
    // "Now" of the proposed stop and of the future-date check; the screen hands down its own.
    const Horloge& horloge;
};

class VerificationStockEtat {
public:
    // A new verification stops now, for today; one being modified keeps its stop, day, incoming cashier
    // (when still offered) and counts.
    explicit VerificationStockEtat(EntreesCorrection e);

    const EntreesCorrection& entrees() const { return e_; }
    QString titre() const;

    Quantite stockTheorique(const StockProduit& p) const;

    // The texts typed per product id; a count reads as correctionecran::lireQuantite.
    void saisirCompte(qint64 produitId, const QString& texte) { comptes_[produitId] = texte; }
    void saisirInitial(qint64 produitId, const QString& texte) { initiaux_[produitId] = texte; }
    void saisirConsigneInitial(qint64 produitId, const QString& texte) { consignesInitiaux_[produitId] = texte; }
    QString compte(qint64 produitId) const { return comptes_.value(produitId); }
    std::optional<Quantite> compteLu(qint64 produitId) const;
    // Counted − theoretical; nothing while the product is not counted.
    std::optional<Quantite> ecart(const StockProduit& p) const;

    // The counted products' rows, in the products' order.
    QList<CorrectionStockLigne> lignes() const;
    Montant ecartTotal() const;
    // "Manque : -1 500 FCFA", "Écart : 0 FCFA", "Surplus : +300 FCFA".
    QString texteTotal() const;
    // "+2", "-1,5", or "—" while not counted.
    QString texteEcart(const StockProduit& p) const;
    // The first verification's initial stocks: what is typed, else the theoretical / reserved stock.
    QHash<qint64, Quantite> stockInitialManuel() const;
    QHash<qint64, Quantite> stockConsigneInitialManuel() const;

    // "Tout est conforme": each product left blank is counted as the system holds it.
    void toutConforme();

    // A product is shown while its name holds the search, whatever the case.
    void rechercher(const QString& texte) { recherche_ = texte; }
    bool visible(const StockProduit& p) const;

    QDateTime dateArret;
    QDate jourConcerne;

    // The cashiers the incoming choice offers: every one but the outgoing.
    QList<Utilisateur> entrantsProposes() const;
    void choisirEntrant(std::optional<qint64> id);
    const std::optional<Utilisateur>& entrant() const { return entrant_; }

    // The first check a save breaks, in the order they are made; the hand-over's own two last.
    std::optional<QString> refus() const;
    // What "Valider" sends, with the incoming cashier once both passwords are checked.
    SaisieCorrection saisie(std::optional<qint64> entrantId, const QString& entrantTexte) const;

    bool enregistrement = false;
    QString erreur;

private:
    EntreesCorrection e_;
    QHash<qint64, Quantite> ancienEcart_;
    QHash<qint64, QString> comptes_, initiaux_, consignesInitiaux_;
    QString recherche_;
    std::optional<Utilisateur> entrant_;
};
