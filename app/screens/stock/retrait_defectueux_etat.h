#pragma once
// The rules of the defective-goods withdrawal screen and of its history, without a window. The
// withdrawal basket may hold several lines of one product: a scan or a tile tap grows the line of
// the same product, reason and stock, "Ajouter" always appends. The history rebuilds withdrawals
// from their journal rows, values them and says who may cancel them. The stock service alone
// decides whether the stock holds what a withdrawal asks.

#include "models/stock.h"
#include "screens/stock/transfert_magasin_etat.h"
#include "services/stock/stock_service.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class SessionUtilisateur;

struct LignePanierRetrait {
    StockProduit produit;
    Quantite quantite;
    QString motif;
    bool depuisMagasin = false;
};

class RetraitEtat : public operationsstock::SaisieProduit {
public:
    static const QStringList& motifs();  // "Périmé" first, "Autre" last
    static inline const QString kAutre = QStringLiteral("Autre");
    static inline const QString kPerime = QStringLiteral("Périmé");

    RetraitEtat(QList<StockProduit> produits, bool magasinActif, QDateTime maintenant);

    bool magasinActif() const { return magasinActif_; }
    QList<StockProduit> produitsFiltres() const;

    QString motif = kPerime;
    QString motifAutre;
    bool depuisMagasin = false;
    // The reason of the next line: the chosen one, or the free text trimmed for "Autre".
    QString motifEffectif() const;
    // The quick entry's value preview: "—" without a product.
    QString apercu() const;

    // "Ajouter": always a new line, then back to no product, "1", "Périmé" and "Boutique".
    operationsstock::Reponse ajouterLigne();
    operationsstock::Reponse scanner(const QString& texte);
    // One unit of a product; `tuile`: a tap on a tile of the narrow grid.
    operationsstock::Reponse ajouterDirect(qint64 produitId, bool tuile = false);

    const QList<LignePanierRetrait>& panier() const { return panier_; }
    // Narrow layout: 0 or less removes the line, no upper bound.
    void setQtePanier(int index, Quantite q);
    void supprimer(int index);
    bool produitAuPanier(qint64 produitId) const;
    static Montant valeur(const LignePanierRetrait& l);
    Montant valeurTotale() const;

    QString piedCompte() const;
    QString piedValeur() const;  // empty for an empty basket
    QString enteteMobile() const;

    std::optional<operationsstock::Alerte> verifierAvantEnvoi() const;
    QList<LigneRetraitDefectueux> lignesService() const;
    QString jourEnvoye() const;

    QDateTime dateRetrait;
    bool enCours = false;
    bool codebarreActif = true;
    bool modeDirect = false;
    bool afficherOptions = false;
    bool afficherRecherche = false;
    // The device settings arrived.
    void appliquerReglages(bool codebarre, const QString& mode);

private:
    bool magasinActif_;
    QList<LignePanierRetrait> panier_;
};

// One withdrawal as the history shows it, rebuilt from its journal rows (newest first).
struct OperationRetrait {
    std::optional<qint64> retraitId;
    QList<StockMouvement> mouvements;

    qint64 id() const;
    std::optional<QDateTime> date() const;
    QString agentLabel() const;
    std::optional<qint64> createdBy() const;
    bool estAnnule() const;
    int nbProduits() const { return int(mouvements.size()); }
    QString motifLabel() const;
    // The unit price of a row: the withdrawal's, else the product's purchase price, else 0.
    static Montant prixUnitaire(const StockMouvement& m, const QList<StockProduit>& produits);
    static Montant montant(const StockMouvement& m, const QList<StockProduit>& produits);
    Montant valeur(const QList<StockProduit>& produits) const;
    // The grouping key: "r<withdrawal>" or "m<movement>".
    QString cle() const;
};

namespace historiquedefectueux {
// The "defectueux" rows whose calendar day lies in [debut, fin]; an unreadable date always stays.
QList<StockMouvement> mouvementsPeriode(const QList<StockMouvement>& mouvements, const QDateTime& debut,
                                        const QDateTime& fin);
// Grouped by withdrawal, kept whole when one line's name holds `recherche` (not trimmed), newest first.
QList<OperationRetrait> operations(const QList<StockMouvement>& periode, const QString& recherche);
Montant valeurTotale(const QList<OperationRetrait>& ops, const QList<StockProduit>& produits);
// Only a withdrawal document that stands, to its creator, a manager or an administrator; a row
// written outside a document is never cancelled from here.
bool peutAnnuler(const OperationRetrait& op, const SessionUtilisateur& session);
}  // namespace historiquedefectueux
