#pragma once
// The rules of the three order forms, without widgets: the purchase-order entry, the reception of a
// pending order and the direct order (new, or the edit of a received one). Each keeps what the user
// typed as text, reads it the one way the form shows it, and builds exactly what the stock service
// is handed; the widgets only show these and pass the answers back.

#include "models/fournisseur.h"
#include "models/parametres.h"
#include "models/stock.h"
#include "platform/dates_stockage.h"
#include "services/fournisseurs/fournisseur_service.h"
#include "services/stock/stock_service.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>
#include <variant>

namespace commandesetat {

// "BC-000123"; a longer id is written whole.
QString numeroBC(qint64 id);
// A quantity typed in a field, read by `lireQuantiteSaisie` ("1 000" is 1000); 0 when it does not read.
Quantite lireQuantite(const QString& texte);
// "12", "7.5": the plain decimal form prefilled in quantity fields, whole numbers without decimals.
QString texteDecimal(const Quantite& q);
// A crate count: digits only; anything else, or nothing, is 0.
int lireEntier(const QString& texte);

// --- Purchase-order entry

class SaisieCommande {
public:
    struct Ligne {
        qint64 produitId = 0;
        Quantite quantite;
    };
    static inline const QString kAucuneLigne = QStringLiteral("Veuillez saisir au moins un produit avec une quantité");

    // Opens with one line (the first product at 0) unless there is no product.
    SaisieCommande(QList<StockProduit> produits, QDate jour);

    const QList<StockProduit>& produits() const { return produits_; }
    const QList<Ligne>& lignes() const { return lignes_; }
    // A new line with the first product at 0; nothing without products.
    void ajouterLigne();
    // The last line removed gives way to a fresh one.
    void supprimerLigne(int index);
    void definirProduit(int index, qint64 produitId);
    // Read at once; a negative number is kept, and the line then left out like one at 0.
    void definirQuantite(int index, const QString& texte);
    bool peutValider() const { return fournisseurId.has_value(); }
    // The lines above 0, in order, unmerged, each at price 0.
    QList<LigneCommande> lignesAEnvoyer() const;
    QString dateTexte() const { return datesstockage::jour(dateCommande); }
    QString notesTexte() const { return notes.trimmed(); }
    // Back to the opening state, dated `jour`.
    void reinitialiser(QDate jour);

    std::optional<qint64> fournisseurId;
    QDate dateCommande;
    QString notes;

private:
    QList<StockProduit> produits_;
    QList<Ligne> lignes_;
};

// --- Reception of a pending order

class Reception {
public:
    static inline const QString kEchec = QStringLiteral("Erreur lors de la réception. Vérifiez la connexion MySQL.");

    // Each line's fields prefilled: the ordered quantity, the stored price when above 0.
    Reception(StockAppro appro, QDate jour);

    const StockAppro& appro() const { return appro_; }
    QList<qint64> idsLignes() const;
    // The packaging rows read for the order; each "Rendus" field starts at "0".
    void definirEmballages(QList<EmballageReception> emballages);
    const QList<EmballageReception>& emballages() const { return emballages_; }
    // Those of the order, or every row with "Tous".
    QList<EmballageReception> emballagesAffiches() const;
    QString texteAucunEmballage() const;

    Quantite quantite(qint64 ligneId) const;
    Montant prix(qint64 ligneId) const;
    Montant montant(qint64 ligneId) const { return prix(ligneId) * quantite(ligneId); }
    Montant total() const;
    // The crates handed back, held between 0 and the warehouse stock (whole crates).
    int rendu(qint64 emballageId) const;
    Quantite restera(qint64 emballageId) const;

    struct Envoi {
        QString moment;  // the picked day at the time of `maintenant`
        QList<LigneReception> lignes;
        QList<EmballageRendu> rendus;
    };
    struct Refus {
        QString message;
    };
    // What confirming hands over, or why it cannot (a negative quantity).
    std::variant<Refus, Envoi> envoi(const QDateTime& maintenant) const;

    QDate jour;
    bool tous = false;
    QMap<qint64, QString> textesQuantite;  // line id → "Reçu *"
    QMap<qint64, QString> textesPrix;      // line id → "Prix unit."
    QMap<qint64, QString> textesRendus;    // packaging id → "Rendus"

private:
    StockAppro appro_;
    QList<EmballageReception> emballages_;
};

// --- Direct order, new or edit of a received order

class CommandeDirecte {
public:
    struct Ligne {
        StockProduit produit;
        Quantite quantite;
        Montant prix;
    };
    static inline const QString kEchec = QStringLiteral("Erreur lors de l'enregistrement");

    // A new order; `emballages` every packaging type (only deliverable crates get a cell).
    CommandeDirecte(QList<StockProduit> produits, QList<Emballage> emballages, QDateTime maintenant);
    // The edit of a received order: its supplier, day, amount paid and lines as received.
    CommandeDirecte(QList<StockProduit> produits, const StockAppro& aModifier, QDateTime maintenant);

    bool modeEdition() const { return aModifier_.has_value(); }
    std::optional<qint64> approId() const;
    const QList<StockProduit>& produits() const { return produits_; }
    QList<StockProduit> produitsFiltres() const;
    const QList<Emballage>& emballages() const { return emballages_; }
    const QList<Ligne>& lignes() const { return lignes_; }

    // Quick entry: the product chosen, and what its two fields then show.
    struct Prefill {
        QString quantite;
        QString prix;
    };
    Prefill selectionner(const StockProduit& p);
    const std::optional<StockProduit>& produitSelectionne() const { return selection_; }
    // A line from the quick entry, merged with the product's line (its price replaced); false when
    // nothing was chosen or the quantity is not above 0.
    bool ajouter(const QString& texteQuantite, const QString& textePrix);
    // The quick-entry preview: "—" without a product.
    QString apercu(const QString& texteQuantite, const QString& textePrix) const;

    int indexDe(qint64 produitId) const;
    void plus(int index);
    // Only above 1.
    void moins(int index);
    // Typing: a value above 0 is taken, anything else ignored. True when taken.
    bool definirQuantite(int index, const QString& texte);
    // Leaving the field: the quantity the field must then show.
    QString quitterQuantite(int index, const QString& texte);
    void definirPrix(int index, const QString& texte);
    // Leaving the price field: the text it then shows.
    QString quitterPrix(int index, const QString& texte);
    void supprimer(int index);

    Montant total() const;
    Montant montantPaye() const { return Montant::lireSaisieCaisse(texteMontantPaye); }
    Montant reste() const;
    Quantite recuAuto(qint64 emballageId) const;
    int renduSaisi(qint64 emballageId) const { return lireEntier(textesRendus.value(emballageId)); }
    Quantite netEmballage(qint64 emballageId) const {
        return recuAuto(emballageId) - Quantite::entiere(renduSaisi(emballageId));
    }
    bool peutEnregistrer(bool enregistrement) const {
        return !enregistrement && fournisseurId.has_value() && !lignes_.isEmpty();
    }

    QList<LigneRecue> lignesAEnvoyer() const;
    QList<EmballageRendu> rendusAEnvoyer() const;
    // The picked day at the time of `maintenant`, as a stored instant.
    QString dateTexte(const QDateTime& maintenant) const;
    bool versMagasin() const { return destination == QLatin1String("magasin"); }
    // After a recorded new order: basket, amount paid and crates cleared, today, the shop.
    void reinitialiser(const QDateTime& maintenant);

    std::optional<qint64> fournisseurId;
    QDate dateOperation;
    QString modePaiement = QStringLiteral("cash");
    QString destination = QStringLiteral("boutique");
    QString recherche;
    QString texteMontantPaye;
    QMap<qint64, QString> textesRendus;  // packaging id → crates handed back

private:
    QList<StockProduit> produits_;
    QList<Emballage> emballages_;
    std::optional<StockAppro> aModifier_;
    QList<Ligne> lignes_;
    std::optional<StockProduit> selection_;
};

// "Emb 24" for "Emballage 24".
QString nomCourtEmballage(const QString& nom);
// "cash" when the amount paid covers the total, else "credit".
QString modePaiementPour(Montant total, Montant paye);

}  // namespace commandesetat
