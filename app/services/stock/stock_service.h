#pragma once
// The stock service: reads the catalogue and writes every stock change that is not a sale — the
// catalogue itself, inventories, the stock side of supplier orders (with the supplier's balance,
// ledger and crate counters), warehouse-to-shop transfers, defective withdrawals and the manual
// correction — plus the stock reports.
//
// A light object over the shared DatabaseService, without state of its own; synchronous, so the
// screens call it from a worker. Guarantees: every multi-row write runs in one transaction and is
// all-or-nothing; stock moves by relative updates whose "before" values are read under a row lock
// in the same transaction; each operation that may only happen once (a reception, the closing of an
// inventory, a cancellation) is decided by a guarded update judged by its affected-row count, so two
// posts never apply or reverse it twice. Quantities below 0 are refused.
//
// Failures are reported as each operation's result (nothing, false, or a message pair) with a debug
// line "operation error: …" or "✗ operation: …"; the supplier orders' writes and the picture operations
// throw.

#include "models/resultat_annulation.h"
#include "models/stock.h"
#include "models/transfert.h"
#include "services/commun/droits_session.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DatabaseService;
class SessionUtilisateur;
class SqlExecuteur;

// A count of the origin asked is in progress already; the text names the busy origin(s).
class InventaireEnCoursException : public ErreurMetier {
public:
    using ErreurMetier::ErreurMetier;
};

// What getData reads in one go for the stock screens.
struct DonneesStock {
    QList<StockProduit> produits;        // active products by category, then name
    QList<DbLigne> fournisseurs;         // active suppliers by name, every column
    QList<StockAppro> appros;            // the 100 latest orders with their lines
    QList<StockMouvement> mouvements;    // the 200 latest journal rows
    QList<StockInventaire> inventaires;  // the 20 latest inventories with their lines
};

// The product form's values; without id a product is created.
struct SaisieProduit {
    std::optional<qint64> id;
    QString nom;
    QString categorie;
    QString codeBarre;  // empty: stored as NULL
    std::optional<qint64> emballageId;
    Montant prixAchat;
    Montant pvStandard;
    Quantite qteParCasier;
    Quantite stockMinimum;
};

// A value of the product form its column cannot store: the field's label and the sentence to show.
struct RefusChampProduit {
    QString champ;  // "Désignation", "Prix de vente", "Prix d'achat", "Stock minimum", "Quantité par casier"
    QString texte;
};

struct SuppressionCategorie {
    bool enUsage = false;
    bool ok = false;
};

// Bytes of a picture file → bytes of the stored JPEG. Empty: the shell's `redimensionnerImage` with
// its defaults (longest side 400, quality 80), which throws ImageInvalideException on bytes that are
// not an image.
using RedimensionneurImage = std::function<QByteArray(const QByteArray&)>;

// A line of a purchase order: crates ordered and the crate price (none counts as 0).
struct LigneCommande {
    qint64 produitId = 0;
    Quantite qteCommandee;
    std::optional<Montant> prixUnitaire;
};

// A received line of a purchase order, addressed by its line id.
struct LigneReception {
    qint64 ligneId = 0;
    Quantite qteRecue;     // crates
    Montant prixUnitaire;  // per crate
};

// A line received at once: a direct order, or the new lines of an edited received order.
struct LigneRecue {
    qint64 produitId = 0;
    Quantite quantite;     // crates
    Montant prixUnitaire;  // per crate
};

// Empty crates of one packaging type handed back to the supplier.
struct EmballageRendu {
    qint64 emballageId = 0;
    Quantite quantite;
};

struct LigneTransfert {
    qint64 produitId = 0;
    Quantite quantite;  // units
};

struct ResultatTransfert {
    QStringList avertissements;
    bool success = false;
};

struct PageTransferts {
    int total = 0;
    QList<Transfert> transferts;
};

// One line of a multi-line defective withdrawal.
struct LigneRetraitDefectueux {
    bool depuisMagasin = false;
    QString motif;
    qint64 produitId = 0;
    Quantite quantite;  // units
};

class StockService {
public:
    // Every write checks the right of `session`'s user itself (none: nobody signed in, every write
    // refused) and records that user as its author; reads need no session. A refused right is a
    // DroitRefuseException, thrown before anything is written.
    StockService(DatabaseService& db, const SessionUtilisateur* session) : db_(db), session_(session) {}
    // The text of a refused right.
    static inline const QString kDroitRefuse = QStringLiteral("Vous n'avez pas le droit de faire cette opération.");

    // --- Catalogue
    bool getMagasinActif();
    std::optional<DonneesStock> getData();
    QList<StockCategorie> getCategories();
    // The catalogue's writes throw their refusal or the database's failure (logged), nothing written.
    // The new id, or the edited id; refused when the edited row no longer exists.
    qint64 saveProduit(const SaisieProduit& produit);
    // The first value of `produit` the write refuses (a control character in the name, a figure beyond
    // its column); nothing when all fit.
    static std::optional<RefusChampProduit> refusProduit(const SaisieProduit& produit);
    void supprimerProduit(qint64 produitId);
    // Refused for an empty list.
    void supprimerProduitsLot(const QList<qint64>& produitIds);
    // All or nothing, under the former ids; refused for an empty list.
    void restaurerProduits(const QList<StockProduit>& produits);
    void addCategorie(const QString& nom);
    // A failed read or delete is the record's failure (`ok` false), logged; only a right refused throws.
    SuppressionCategorie deleteCategorie(qint64 categorieId, const QString& nom);
    // A product gone meanwhile throws DbErreur as the database's failure does (logged); the screen says
    // its own sentence.
    void setCodeBalance(qint64 produitId, const QString& code);
    void setVenduAuPoids(qint64 produitId, bool venduAuPoids);
    void setVenteADecouvert(qint64 produitId, bool venteADecouvert);
    void setTousVenteADecouvert(bool venteADecouvert);
    // Resizes (on the caller's worker), stores and gives the Base64 text; throws on failure and then
    // writes nothing.
    QString uploaderImageProduit(qint64 produitId, const QByteArray& image,
                                 const RedimensionneurImage& redimensionner = {});
    void supprimerImageProduit(qint64 produitId);

    // --- Inventories ("boutique", "magasin" or "combine")
    // Each write throws its refusal or the database's failure, nothing written.
    // InventaireEnCoursException when a count of that origin is already in progress (on any post,
    // however old): its differences would apply twice.
    qint64 creerInventaire(const QString& origine);
    // The difference stored; refused when the line is gone, its inventory no longer in progress, or
    // the count below 0.
    Quantite majLigneInventaire(qint64 ligneId, Quantite quantiteComptee);
    void cloturerInventaire(qint64 inventaireId);
    void annulerInventaire(qint64 inventaireId);

    // --- Reports
    // Journal rows with the joined names, newest first, at most 1000. Days are calendar days.
    QList<DbLigne> getMouvements(const std::optional<QString>& type = {}, const std::optional<QDate>& debut = {},
                                 const std::optional<QDate>& fin = {}, std::optional<qint64> produitId = {});
    // The same rows as records, as the movement report lists them.
    QList<StockMouvement> lireMouvementsListe(const std::optional<QString>& type = {},
                                              const std::optional<QDate>& debut = {},
                                              const std::optional<QDate>& fin = {},
                                              std::optional<qint64> produitId = {});
    QList<ProduitSortiCategorie> getProduitsSortis(const QDate& debut, const QDate& fin, bool avecDefectueux,
                                                   bool avecReceptions, bool avecVentes);
    QList<CorrectionCategorie> getCorrectionsInventaire(const QDate& debut, const QDate& fin);

    // --- Supplier orders
    // The supplier orders' writes throw their refusal or the database's failure (logged), nothing written.
    qint64 saveAppro(std::optional<qint64> fournisseurId, const QList<LigneCommande>& lignes, const QString& notes);
    // Refused when the order is no longer pending.
    void recevoirAppro(qint64 approId, const QString& dateReception, const QList<EmballageRendu>& emballagesRendus,
                       const QList<LigneReception>& lignesRecues);
    // modePaiement "credit" or "cash"; an amount paid above the total stores nothing.
    qint64 enregistrerCommandeDirecte(const QString& date, const QList<EmballageRendu>& emballagesRendus,
                                      qint64 fournisseurId, const QList<LigneRecue>& lignes,
                                      const QString& modePaiement, Montant montantPaye, bool versMagasin);
    // Each refused when it would change nothing (an order received, or already in the state asked for).
    void annulerAppro(qint64 approId);
    void reprendreAppro(qint64 approId);
    void annulerCommandeRecue(qint64 approId);
    void modifierCommandeRecue(qint64 approId, const QList<LigneRecue>& lignes);

    // --- Transfers
    ResultatTransfert transfererVersBoutique(const QString& date, const QList<LigneTransfert>& lignes);
    // An administrator or manager cancels any transfer, anyone else only their own.
    ResultatAnnulation annulerTransfert(qint64 transfertId);
    PageTransferts getHistoriqueTransferts(const QDate& premierJour, const QDate& dernierJour, int page,
                                           const QString& recherche);
    QList<TransfertLigne> getDetailTransfert(qint64 transfertId);

    // --- Defective goods and manual correction
    // The withdrawals and the correction throw their refusal or the database's failure (logged),
    // nothing written. The new shop quantity.
    Quantite saveMouvement(const QString& motif, qint64 produitId, Quantite quantite);
    // Refused without lines.
    void validerRetraitDefectueux(const QString& date, const QList<LigneRetraitDefectueux>& lignes);
    // The newest "defectueux" journal rows (at most 1000), as records.
    QList<StockMouvement> getMouvementsDefectueux();
    // An administrator or manager cancels any withdrawal, anyone else only their own.
    ResultatAnnulation annulerRetraitDefectueux(qint64 retraitId);
    // Sets one column ("magasin", else the shop) to an absolute value; reserved to the support account
    // and the corrections right.
    Quantite corrigerStockManuel(const QString& cote, const QString& motif, qint64 produitId,
                                 Quantite nouvelleQuantite);

    static constexpr int kPageTransferts = 50;

private:
    qint64 _creerUnInventaire(SqlExecuteur& c, std::optional<qint64> userId, const QString& origine);
    QList<qint64> _membresGroupe(SqlExecuteur& c, qint64 inventaireId);
    void _cloturerUnInventaire(SqlExecuteur& c, qint64 inventaireId);

    // DroitRefuseException unless the signed-in user holds `droit`; a refusal is logged under the
    // operation's name.
    void exiger(Droit droit, const char* operation) const;
    // The signed-in user's name, stored as the author of journal rows.
    QString _agentNom() const { return session_ ? session_->userNomComplet() : QString(); }

    DatabaseService& db_;
    const SessionUtilisateur* session_;
};
