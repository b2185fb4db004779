#pragma once
// The records of products and stock: one product of `tarifs`, one row of the stock-movement journal,
// inventories, supplier orders as the supplier screens read them, the report records and one entry
// of the undo history of deletions. Every record parses a row of text with its own defaults and
// never fails; quantities are exact thousandths, prices exact hundredths.

#include "platform/db_types.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// One product as read from `tarifs`.
struct StockProduit {
    qint64 id = 0;
    QString nom;
    QString codeBarre;
    QString reference;
    QString categorie = QStringLiteral("autre");
    QString unite = QStringLiteral("unité");
    Quantite qteParCasier;
    std::optional<qint64> emballageId;
    Montant prixAchat;
    Quantite stockActuel;
    Quantite stockMagasin;
    Quantite stockReserve;
    Quantite stockMinimum;
    Montant pvStandard;
    std::optional<qint64> fournisseurId;
    QString origine;
    bool venteADecouvert = false;
    bool venduAuPoids = false;
    QString codeBalance;
    bool disponibleJour = true;
    std::optional<QString> imageData;  // Base64 JPEG; absent when NULL or empty

    // All columns of a `tarifs` row, or the column lists of the sale-side readers.
    static StockProduit fromJson(const DbLigne& ligne);
    // A product known only by name and crate size (reprints of sales and returns).
    static StockProduit sansLigne(const QString& nom, Quantite qteParCasier);

    // Units per received crate: the crate size when above 0, else 1.
    Quantite facteurCasier() const;
};

// One journal row as the journal reads return it (its columns plus the joined names).
struct StockMouvement {
    qint64 id = 0;
    qint64 boissonId = 0;
    QString produitNom;
    QString produitUnite = QStringLiteral("unité");
    QString type;
    Quantite quantite;
    Quantite stockAvant;
    Quantite stockApres;
    bool stocksEnregistres = false;  // the row stores both its stock before and after
    QString motif;
    QString origineStock = QStringLiteral("boutique");
    std::optional<qint64> retraitId;
    std::optional<Montant> prixUnitaireRetrait;
    QString reference;
    QString userNom;
    QString agentTexte;
    QDateTime createdAt;  // as stored; invalid when missing
    std::optional<qint64> createdBy;
    std::optional<QDateTime> retraitAnnuleAt;

    static StockMouvement fromJson(const DbLigne& ligne);
    // "Entrée", "Sortie", "Défectueux", "Inventaire", "Ajustement"; other types as stored.
    QString typeLabel() const;
    // "+" or "-" before the quantity: the direction of the stored stock when the row stores a stock
    // before and after that differ (a correction or a count goes either way), else "+" for an
    // "entree" alone.
    QString signe() const;
};

// One line of a physical inventory.
struct StockInventaireLigne {
    qint64 id = 0;
    qint64 boissonId = 0;
    QString produitNom;
    QString produitUnite = QStringLiteral("unité");
    Quantite stockTheorique;
    Montant prixAchatMoyen;  // the product's purchase price when the snapshot was read
    std::optional<Quantite> stockReel;
    QString categorie;

    static StockInventaireLigne fromJson(const DbLigne& ligne);
    // (counted − expected) × purchase price; 0 while not counted.
    Montant valeurEcart() const;
};

// One physical inventory of the shop or the warehouse column.
struct StockInventaire {
    qint64 id = 0;
    QString statut = QStringLiteral("en_cours");
    QString origineStock = QStringLiteral("boutique");
    QString dateDebut;  // the stored day
    std::optional<QString> clotureAt;
    QString notes;
    QString createdByNom;
    QList<StockInventaireLigne> lignes;
    std::optional<qint64> groupeId;

    static StockInventaire fromJson(const DbLigne& ligne, const QList<DbLigne>& lignes = {});
    bool estEnCours() const { return statut == QLatin1String("en_cours"); }
    int nbLignesSaisies() const;
};

// One product line of a supplier order; quantities in crates, price per crate.
struct StockApproLigne {
    qint64 id = 0;
    qint64 boissonId = 0;
    QString produitNom;
    QString produitUnite = QStringLiteral("unité");
    Quantite parCasier;  // the product's units per crate (0: sold without crates)
    Quantite quantite;
    Quantite qteRecue;
    Montant prixUnitaire;
    Montant produitPrixAchat;  // the product's purchase price of one unit today

    static StockApproLigne fromJson(const DbLigne& ligne);
};

// A supplier order counts crates at the crate's price for a product sold by the crate, units
// otherwise: what each field and document of the chain says it counts.
namespace conditionnement {
// The product comes in crates of more than one unit.
bool enCasiers(const Quantite& parCasier);
// Units in one counted item: the crate's size, 1 without crates.
Quantite facteur(const Quantite& parCasier);
// "48", "1,5": whole quantities without decimals.
QString nombre(const Quantite& q);
// The price a field that counts `parCasier` offers for a product bought at `prixUnite` the unit: the
// crate's price (the unit's × the crate factor), or the unit's. The order stores it and divides it back,
// so the product's cost stays as it was.
Montant prixOffert(const Montant& prixUnite, const Quantite& parCasier);
// "Casiers de 12" or "Unités": what a quantity field counts.
QString libelleQuantite(const Quantite& parCasier);
// "Prix casier" or "Prix unit.".
QString libellePrix(const Quantite& parCasier);
// "48 casiers = 576 unités", "1 casier = 12 unités", or "5 unités" without crates.
QString equivalence(const Quantite& qte, const Quantite& parCasier);
}  // namespace conditionnement

// The packaging counts of one order for one packaging type.
struct ApproEmballageLigne {
    qint64 emballageId = 0;
    QString nom;
    Quantite qteEnvoyees;
    Quantite qteRetournees;

    static ApproEmballageLigne fromJson(const DbLigne& ligne);
};

// One supplier order as the supplier screens show it.
struct StockAppro {
    qint64 id = 0;
    std::optional<qint64> fournisseurId;
    QString fournisseurNom;
    QDateTime date;  // the creation, as stored; invalid when missing
    QString notes;
    QString statut = QStringLiteral("en_attente");
    Montant montantTotal;
    Montant montantPaye;
    QList<StockApproLigne> lignes;
    QList<ApproEmballageLigne> emballages;

    // The order row (with `fournisseur_nom` and `montant_paye` when the reader adds them), its lines
    // and its packaging rows.
    static StockAppro fromJson(const DbLigne& ligne, const QList<DbLigne>& lignes = {},
                               const QList<DbLigne>& emballages = {});
    bool estAnnule() const { return statut == QLatin1String("annule"); }
    bool estReceptionne() const { return statut == QLatin1String("recu") || statut == QLatin1String("partiel"); }
};

// Product-flow report: one price line of sales (or of receptions).
struct ProduitSortiLignePrix {
    Montant prix;
    Quantite qte;
    Montant montant;
};
using ProduitSortiLigneAchat = ProduitSortiLignePrix;

struct ProduitSortiProduit {
    qint64 id = 0;
    QString nom;
    Montant prixStandard;
    Montant paMoyenActuel;
    QList<ProduitSortiLignePrix> lignesVente;  // by price; one line of zeros without sales
    Quantite qteDefectueux;
    QList<ProduitSortiLigneAchat> lignesReception;  // by price
};

struct ProduitSortiCategorie {
    QString categorie;
    QList<ProduitSortiProduit> produits;
    Montant totalVentes;
    Montant totalReceptions;
    Montant valeurDefectueux;
};

// Inventory-corrections report.
struct CorrectionProduit {
    QString nom;
    Quantite qteManquant;
    Montant valeurManquant;
    Quantite qteExcedent;
    Montant valeurExcedent;
};

struct CorrectionCategorie {
    QString categorie;
    QList<CorrectionProduit> produits;
    Montant valeurNette;  // surpluses minus shortages
};

// One row of `categories`.
struct StockCategorie {
    qint64 id = 0;
    QString nom;
};

// One deletion of the process-wide undo history.
struct SuppressionEntry {
    QList<StockProduit> produits;
    bool masquee = false;
};
