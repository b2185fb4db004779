#pragma once
// The rules of the warehouse-to-shop transfer screen and of the transfer history, without a window:
// the basket (one line per product, in the order of the first addition), the caps that keep a
// line within the warehouse stock as the stock screen loaded it, the barcode lookup, the footer
// texts, who may cancel a transfer and the history's pages. The stock service checks every line
// again against the database when the transfer is recorded.

#include "models/stock.h"
#include "models/transfert.h"
#include "services/stock/stock_service.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

class SessionUtilisateur;

namespace operationsstock {

// A warning of the entry screens: its title and its message.
struct Alerte {
    QString titre;
    QString message;
    bool operator==(const Alerte&) const = default;
};

// Where the input focus goes after an action.
enum class Focus { inchange, codeBarre, quantite };

struct Reponse {
    std::optional<Alerte> alerte;
    Focus focus = Focus::inchange;
};

// A typed quantity, read by `lireQuantiteSaisie`; what does not read is 0.
Quantite lireQuantite(const QString& texte);
// `texte` lowered contains `recherche` trimmed and lowered (an empty search keeps everything).
bool nomCorrespond(const QString& nom, const QString& recherche);
// The first product whose barcode is exactly `code`.
const StockProduit* parCodeBarre(const QList<StockProduit>& produits, const QString& code);
// "Code barre "…" non reconnu".
Alerte produitIntrouvable(const QString& code);
// Only the characters a quantity field takes: digits, point and comma.
bool caracteresQuantite(const QString& texte);
// An administrator or a manager cancels any operation; anyone else only one they created.
bool peutAnnuler(const SessionUtilisateur& session, std::optional<qint64> createur);

// The quick entry of both entry screens: the products as loaded, the search over their names, the
// chosen product and the quantity typed for it ("1" again on each choice).
class SaisieProduit {
public:
    explicit SaisieProduit(QList<StockProduit> produits) : produits_(std::move(produits)) {}

    const QList<StockProduit>& produits() const { return produits_; }
    QString recherche;

    const StockProduit* produitSelectionne() const;
    void selectionner(qint64 produitId);
    QString texteQuantite = QStringLiteral("1");

protected:
    // The line is in the basket: no product chosen any more.
    void oublierSelection() { selection_.reset(); }

private:
    QList<StockProduit> produits_;
    std::optional<qint64> selection_;
};

}  // namespace operationsstock

struct LignePanierTransfert {
    StockProduit produit;
    Quantite quantite;
};

class TransfertEtat : public operationsstock::SaisieProduit {
public:
    TransfertEtat(QList<StockProduit> produits, QDateTime maintenant);

    // The products with warehouse stock whose name holds the search.
    QList<StockProduit> produitsFiltres() const;

    // Quick entry.
    operationsstock::Reponse ajouterLigne();

    // A scan ended by Enter: selects, or adds one unit in direct mode.
    operationsstock::Reponse scanner(const QString& texte);
    operationsstock::Reponse ajouterDirect(qint64 produitId);

    // The basket.
    const QList<LignePanierTransfert>& panier() const { return panier_; }
    QString texteLigne(qint64 produitId) const { return textes_.value(produitId); }
    void moins(qint64 produitId);
    void plus(qint64 produitId);
    // Each change of a line's field; a text above 0 becomes the quantity, without a cap.
    void saisirLigne(qint64 produitId, const QString& texte);
    // The field lost the focus: a text above 0 goes through the cap, anything else is rewritten.
    void quitterLigne(qint64 produitId);
    // q above 0, kept within [0, warehouse stock as loaded].
    void setPanierQte(qint64 produitId, Quantite q);
    void supprimer(qint64 produitId);
    Quantite dejaAuPanier(qint64 produitId) const;
    Quantite totalUnites() const;
    // Warehouse stock as loaded minus the line.
    static Quantite restant(const LignePanierTransfert& l) { return l.produit.stockMagasin - l.quantite; }

    QString piedCompte() const;
    QString piedTotal() const;  // empty for an empty basket

    // Validation: the warning of an empty basket, else nothing.
    std::optional<operationsstock::Alerte> verifierAvantEnvoi() const;
    QList<LigneTransfert> lignesService() const;
    // The stored day of the transfer date: the transfer is dated midnight of its day.
    QString jourEnvoye() const;

    QDateTime dateTransfert;
    bool enCours = false;
    bool modeDirect = false;
    bool afficherCodeBarre = true;
    int onglet = 0;  // narrow layout: 0 "Produits", 1 "Panier"

private:
    LignePanierTransfert* ligne(qint64 produitId);
    void ajouterAuPanier(const StockProduit& p, Quantite q);

    QList<LignePanierTransfert> panier_;
    QHash<qint64, QString> textes_;
};

// The transfer history's rules.
namespace historiquetransferts {
inline constexpr int kParPage = StockService::kPageTransferts;
// total / 50 rounded up, 1 without any transfer.
int totalPages(int total);
// Shown only for a transfer that stands, to its creator, a manager or an administrator.
bool peutAnnuler(const Transfert& t, const SessionUtilisateur& session);
QString piedTotal(int total);
// "2 produit(s) — 3,5 unité(s)" of a card.
QString resumeCarte(const Transfert& t);
}  // namespace historiquetransferts
