#pragma once
// The rules of the three stock-report tabs, without a window: what each tab holds (filters, options,
// the period, the rows of the last load), what it shows for that state, and the argument record of
// its document. The tabs keep one of these and only draw it; tests drive them directly.

#include "screens/stock/rapports_stock_pdf.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// --- The stock-movement journal

struct TypeMouvementChip {
    QString label;
    std::optional<QString> type;
};

class MouvementsEtat {
public:
    // "Tout", "Entrées", "Sorties", "Défectueux", "Inventaires", "Ajustements".
    static const QList<TypeMouvementChip>& types();

    QList<StockMouvement> mouvements;
    bool chargement = false;
    std::optional<QDate> debut, fin;
    std::optional<qint64> produitId;
    std::optional<QString> type;

    // A tap on a chip: its type, or none when it is already the filter.
    void basculerType(const std::optional<QString>& t);
    void resetFiltres();
    // The reset button: a period bound or a product set (a type alone does not count).
    bool resetVisible() const { return debut || fin || produitId; }

    int compter(const QString& t) const;
    int _nbEntrees() const { return compter(QStringLiteral("entree")); }
    int _nbDefectueux() const { return compter(QStringLiteral("defectueux")); }
    // "12 mouvements" and the badges "5 entrées", "3 défectueux"… (those above 0, in order).
    QString texteCompte() const;
    QStringList badges() const;

    // "Du … au …", "Jusqu'au …", "Depuis le …", "Produit : …", "Type : …" joined by " | ".
    QString sousTitre(const QList<StockProduit>& produits) const;
    rapportsstock::MouvementsPdfArgs argumentsPdf(const ConfigCave& config, const QList<StockProduit>& produits) const;

private:
    int _nbSorties() const { return compter(QStringLiteral("sortie")); }
    int _nbInventaires() const { return compter(QStringLiteral("inventaire")); }
};

// --- Product flows

class FluxProduitsEtat {
public:
    explicit FluxProduitsEtat(const QDateTime& maintenant) : debut(maintenant.addSecs(-2592000)), fin(maintenant) {}

    QDateTime debut, fin;
    bool ventes = true, defectueux = false, entrees = false;
    QSet<QString> colonnesMasquees;
    std::optional<QString> categorie;
    std::optional<qint64> produitId;
    QList<ProduitSortiCategorie> categories;
    bool chargement = true;

    enum class Contenu { aucuneOption, chargement, vide, tableau };
    Contenu contenu() const;
    bool aucuneOption() const { return !ventes && !defectueux && !entrees; }

    // The result of a load: kept, and the filters that no longer match anything cleared.
    void charge(QList<ProduitSortiCategorie> liste);
    // The categories the table shows once the filters are applied.
    QList<ProduitSortiCategorie> categoriesAffichees() const { return _categoriesAffichees(); }
    void choisirCategorie(const std::optional<QString>& nom) { _choisirCategorie(nom); }
    void choisirProduit(std::optional<qint64> id) { _choisirProduit(id); }
    // The products the product filter offers.
    QList<ProduitSortiProduit> produitsProposes() const { return _produitsPourFiltre(); }

    // A change of the column dialog; false (nothing changed) when it would leave neither "produit"
    // nor "categorie".
    bool basculerColonne(const QString& cle, bool coche);

    rapportsstock::FluxPdfArgs pdfArgs(const ConfigCave& config) const;

    // For tests: the filters under their own names.
    QList<ProduitSortiCategorie> _categoriesAffichees() const;
    void _choisirCategorie(const std::optional<QString>& nom);
    void _choisirProduit(std::optional<qint64> id);
    QList<ProduitSortiProduit> _produitsPourFiltre() const;

private:
    std::optional<QString> _categorieDuProduit(qint64 id) const;
    std::optional<QString> _nomProduit(qint64 id) const;
};

// The rows of the on-screen flow table: per product as many as the larger of its sale and
// reception lines (at least one); defective figures on its first row only.
struct RangFlux {
    qsizetype categorie = 0;  // index in the categories shown
    bool premiereDeCategorie = false;
    int rangsCategorie = 0;  // rows of the whole category, on its first row
    const ProduitSortiProduit* produit = nullptr;
    bool premiere = true;
    std::optional<ProduitSortiLigneAchat> reception;
    std::optional<ProduitSortiLignePrix> vente;
};
QList<RangFlux> rangsFlux(const QList<ProduitSortiCategorie>& categories);

// --- Inventory corrections

class CorrectionsEtat {
public:
    explicit CorrectionsEtat(const QDateTime& maintenant) : debut(maintenant.addSecs(-2592000)), fin(maintenant) {}

    QDateTime debut, fin;
    QList<CorrectionCategorie> categories;
    bool chargement = true;

    bool peutImprimer() const { return !chargement && !categories.isEmpty(); }
    rapportsstock::CorrectionsPdfArgs pdfArgs(const ConfigCave& config) const;
    // "corrections_20260316_0905.pdf"
    static QString nomFichier(const QDateTime& maintenant);
};

// "mouvements_stock_…", "flux_produits_…" with the time as "yyyyMMdd_HHmm" and ".pdf".
QString nomFichierRapport(const QString& prefixe, const QDateTime& maintenant);
