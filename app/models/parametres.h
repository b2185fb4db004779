#pragma once
// Records of the shop's settings and accounts: the shop record (ConfigCave), the reference lists
// (registers, packaging types, banks, bank accounts, mobile-payment codes) and the user and waiter
// accounts with their roles. Each is built from one database row by `fromJson`, with the reading
// rules of its columns: NULL texts read as "", flags are true only for "1", numbers fall back to
// their default. A row whose key is not a whole number throws ErreurMetier, so that a list read
// fails as a whole rather than holding a half-read record.

#include "platform/db_types.h"
#include "platform/montant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

class ParametresService;

// The shop record, the single row of `boutiques` (id 1).
struct ConfigCave {
    QString nom;
    QString adresse;
    QString ville;
    QString pays;
    QString telephone;
    QString mobile1;
    QString mobile2;
    QString mobile3;
    QString email;
    QString siteWeb;
    QString devise = QStringLiteral("FCFA");
    QString rccm;
    QString ifu;
    QString numAutorisation;
    double tauxTva = 0;
    QString mentionsLegales;
    QString enteteFacture;
    QString regimeFiscal;
    QString formatFacture = QStringLiteral("A4");
    QString logoUrl;
    QString logoData;
    bool logoSurTickets = true;
    bool logoSurPdf = true;
    QString signataire;
    bool remiseActivee = false;
    double remiseDefautPct = 0;
    bool magasinActif = false;
    bool imagesProduitsActives = false;
    QString routageCaisse = QStringLiteral("toutes");
    bool caissierUniqueActif = false;
    bool venteEnLotActivee = false;
    QString venteEnLotVisiblePour = QStringLiteral("tous");
    bool venteEnLotCocheParDefaut = false;
    QString venteEnLotProduitsSansCasier = QStringLiteral("unite");
    QString affichageStockReserve = QStringLiteral("colonne");
    bool autoriserVenteStockReserve = false;
    QString affichageStockType = QStringLiteral("vendable");
    double seuilStockMinimumDefaut = 5;
    bool mobileMoneyActif = true;
    bool carteActif = false;
    bool qteCasierActif = true;
    int avoirMonnaieValiditeValeur = 0;
    QString avoirMonnaieValiditeUnite = QStringLiteral("jours");
    int avoirBoissonValiditeValeur = 0;
    QString avoirBoissonValiditeUnite = QStringLiteral("jours");

    // The fields that copyWith may replace; an absent one keeps the record's value. Designated
    // initialisers keep call sites readable: config.copyWith({.nom = n, .devise = d}).
    struct Changements {
        std::optional<QString> nom{};
        std::optional<QString> adresse{};
        std::optional<QString> ville{};
        std::optional<QString> pays{};
        std::optional<QString> telephone{};
        std::optional<QString> mobile1{};
        std::optional<QString> mobile2{};
        std::optional<QString> mobile3{};
        std::optional<QString> email{};
        std::optional<QString> siteWeb{};
        std::optional<QString> devise{};
        std::optional<QString> rccm{};
        std::optional<QString> ifu{};
        std::optional<QString> numAutorisation{};
        std::optional<QString> logoUrl{};
        std::optional<QString> logoData{};
        std::optional<bool> logoSurTickets{};
        std::optional<bool> logoSurPdf{};
        std::optional<bool> remiseActivee{};
        std::optional<double> remiseDefautPct{};
        std::optional<bool> magasinActif{};
        std::optional<bool> imagesProduitsActives{};
        std::optional<QString> routageCaisse{};
        std::optional<bool> venteEnLotActivee{};
        std::optional<QString> venteEnLotVisiblePour{};
        std::optional<bool> venteEnLotCocheParDefaut{};
        std::optional<QString> venteEnLotProduitsSansCasier{};
        std::optional<QString> affichageStockReserve{};
        std::optional<bool> autoriserVenteStockReserve{};
        std::optional<QString> affichageStockType{};
        std::optional<double> seuilStockMinimumDefaut{};
        std::optional<bool> mobileMoneyActif{};
        std::optional<bool> carteActif{};
        std::optional<bool> qteCasierActif{};
        std::optional<int> avoirMonnaieValiditeValeur{};
        std::optional<QString> avoirMonnaieValiditeUnite{};
        std::optional<int> avoirBoissonValiditeValeur{};
        std::optional<QString> avoirBoissonValiditeUnite{};
    };
    // tauxTva, mentionsLegales, enteteFacture, regimeFiscal, formatFacture, signataire and
    // caissierUniqueActif are always copied as they are, and so is the read state.
    ConfigCave copyWith(const Changements& c) const;

    // The record of a row, each NULL or unreadable column at its read default.
    static ConfigCave fromJson(const DbLigne& l);
    // What getConfig answers without a row or after a failed read: the read defaults, named "TOLVANE".
    static ConfigCave _configVide();
    static const QStringList& affichagesStockReserve();  // "colonne", "exposant", "indice", "point"

    // True when this record stands for a read that failed: it holds the defaults, not the shop's
    // values, and ParametresService::sauvegarderConfig refuses it.
    bool lectureEchouee() const { return lectureEchouee_; }

    bool operator==(const ConfigCave&) const = default;

private:
    friend class ParametresService;
    bool lectureEchouee_ = false;
};

// A cash register.
struct Caisse {
    qint64 id = 0;
    QString nom;
    bool actif = true;
    static Caisse fromJson(const DbLigne& l);
    bool operator==(const Caisse&) const = default;
};

// A packaging or pallet type; `valeur` is the value of one unit.
struct Emballage {
    qint64 id = 0;
    QString nom;
    QString type = QStringLiteral("emballage");  // "emballage" or "palette"
    Montant valeur;
    bool actif = true;
    bool livrable = true;  // may go out to customers
    static Emballage fromJson(const DbLigne& l);
    bool operator==(const Emballage&) const = default;
};

struct Banque {
    qint64 id = 0;
    QString nom;
    bool actif = true;
    static Banque fromJson(const DbLigne& l);
    bool operator==(const Banque&) const = default;
};

// A bank account of the shop.
struct CompteBancaire {
    qint64 id = 0;
    qint64 banqueId = 0;
    QString intitule;
    QString numeroCompte;
    bool actif = true;
    static CompteBancaire fromJson(const DbLigne& l);
    bool operator==(const CompteBancaire&) const = default;
};

// A mobile-payment code printed at the foot of order slips.
struct CodePaiementMobile {
    qint64 id = 0;
    QString libelle;
    QString code;
    QString detenteur;
    bool actif = true;
    static CodePaiementMobile fromJson(const DbLigne& l);
    bool operator==(const CodePaiementMobile&) const = default;
};

// The roles an account can be given here. "super_admin" (the support account) has no value: it is
// never listed nor edited, and reads as caissier like any unknown text.
enum class RoleUtilisateur { admin, gerant, caissier, comptable, serveur };

QString nomRole(RoleUtilisateur r);                 // "admin", "gerant", …
RoleUtilisateur roleDepuisTexte(const QString& t);  // exact name, else caissier
const QList<RoleUtilisateur>& tousLesRoles();       // in the enumeration's order

// A user or waiter account.
struct Utilisateur {
    qint64 id = 0;
    QString nom;
    QString prenom;
    QString login;
    RoleUtilisateur role = RoleUtilisateur::caissier;
    std::optional<qint64> caisseId;
    bool actif = true;
    std::optional<QDateTime> derniereConnexion;
    QList<int> permissions;

    // "prenom nom" without stray spaces.
    QString nomComplet() const;
    // First letters of prenom and nom in capitals, "?" when both are empty.
    QString initiales() const;

    static Utilisateur fromJson(const DbLigne& l);
    // The stored permission list: a JSON array whose whole, non-negative elements are kept in order
    // (numbers or texts); anything else, NULL included, gives an empty list.
    static QList<int> _parsePermissions(const std::optional<QString>& valeur);
    // The list as stored: a JSON array without spaces ("[]", "[1,101]").
    static QString permissionsEnJson(const QList<int>& permissions);

    bool operator==(const Utilisateur&) const = default;
};
