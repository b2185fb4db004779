/*
 * Keeps the filters and the rows of the last load for three stock reports, and derives from them
 * what the screen shows and what the document prints. A load replaces the rows; for the flows, the
 * filters then narrow them, and the same narrowed list feeds the content test and the document.
 * The category and product filters of the flows are adjusted together so that one does not
 * contradict the other. Movements are not filtered here: counts and document arguments take the
 * loaded list as it stands.
 */
#include "screens/stock/rapports_stock_etat.h"
#include "platform/dates_stockage.h"

#include <algorithm>

namespace {

QString jour(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }
// French keeps the singular for 0 and 1, hence the limit at 2: "0 mouvement", "1 mouvement", "2
// mouvements".
QString pluriel(int n, const QString& mot) { return QStringLiteral("%1 %2%3").arg(n).arg(mot, n >= 2 ? "s" : ""); }

}  // namespace

// --- Movements

const QList<TypeMouvementChip>& MouvementsEtat::types() {
    // Built once, at the first call. An empty type means no filter, and sousTitre reads its labels
    // from this same list.
    static const QList<TypeMouvementChip> t{{QStringLiteral("Tout"), std::nullopt},
                                            {QStringLiteral("Entrées"), QStringLiteral("entree")},
                                            {QStringLiteral("Sorties"), QStringLiteral("sortie")},
                                            {QStringLiteral("Défectueux"), QStringLiteral("defectueux")},
                                            {QStringLiteral("Inventaires"), QStringLiteral("inventaire")},
                                            {QStringLiteral("Ajustements"), QStringLiteral("ajustement")}};
    return t;
}

// Tapping "sortie" twice sets the filter, then clears it. "Tout" carries no type, so it clears the
// filter in both cases.
void MouvementsEtat::basculerType(const std::optional<QString>& t) { type = t == type ? std::nullopt : t; }

// Clears the type too, although resetVisible ignores it. The loaded movements are left in place.
void MouvementsEtat::resetFiltres() {
    debut.reset();
    fin.reset();
    produitId.reset();
    type.reset();
}

// Scans the loaded movements at each call, so the result follows the last load and not the
// filters.
int MouvementsEtat::compter(const QString& t) const {
    return int(
        std::count_if(mouvements.cbegin(), mouvements.cend(), [&](const StockMouvement& m) { return m.type == t; }));
}

QString MouvementsEtat::texteCompte() const { return pluriel(int(mouvements.size()), QStringLiteral("mouvement")); }

QStringList MouvementsEtat::badges() const {
    QStringList b;
    // Adjustments get no badge, so the badges can add up to less than the count in texteCompte.
    // "défectueux" has the same form in the plural and bypasses pluriel.
    if (const int n = _nbEntrees(); n > 0) b << pluriel(n, QStringLiteral("entrée"));
    if (const int n = _nbSorties(); n > 0) b << pluriel(n, QStringLiteral("sortie"));
    if (const int n = _nbDefectueux(); n > 0) b << QStringLiteral("%1 défectueux").arg(n);
    if (const int n = _nbInventaires(); n > 0) b << pluriel(n, QStringLiteral("inventaire"));
    return b;
}

QString MouvementsEtat::sousTitre(const QList<StockProduit>& produits) const {
    QStringList p;
    // Both bounds must be tested first: either of the single-bound branches would also match a
    // full period and drop its other end.
    if (debut && fin)
        p << QStringLiteral("Du ") + jour(*debut) + QStringLiteral(" au ") + jour(*fin);
    else if (fin)
        p << QStringLiteral("Jusqu'au ") + jour(*fin);
    else if (debut)
        p << QStringLiteral("Depuis le ") + jour(*debut);
    if (produitId) {
        QString nom;
        for (const StockProduit& s : produits)
            if (s.id == *produitId) nom = s.nom;
        p << QStringLiteral("Produit : ") + nom;
    }
    if (type) {
        // Starts from the raw type code, which stays as the label when no chip carries it.
        QString label = *type;
        for (const TypeMouvementChip& c : types())
            if (c.type == type) label = c.label;
        p << QStringLiteral("Type : ") + label;
    }
    return p.isEmpty() ? QStringLiteral("Tous les mouvements") : p.join(QStringLiteral(" | "));
}

rapportsstock::MouvementsPdfArgs MouvementsEtat::argumentsPdf(const ConfigCave& config,
                                                              const QList<StockProduit>& produits) const {
    // Filled by position. The fourth value is true only without a type filter, since a type column
    // would repeat one value on each row.
    return {config,       mouvements,   sousTitre(produits), !type.has_value(),
            _nbEntrees(), _nbSorties(), _nbDefectueux(),     _nbInventaires()};
}

// --- Product flows

FluxProduitsEtat::Contenu FluxProduitsEtat::contenu() const {
    // The missing option wins over loading: with nothing ticked there is no table to wait for.
    if (aucuneOption()) return Contenu::aucuneOption;
    if (chargement) return Contenu::chargement;
    return _categoriesAffichees().isEmpty() ? Contenu::vide : Contenu::tableau;
}

// The rows are replaced before the filters are checked, because the checks look names and ids up
// in the new list.
void FluxProduitsEtat::charge(QList<ProduitSortiCategorie> liste) {
    categories = std::move(liste);
    chargement = false;
    if (categorie && std::none_of(categories.cbegin(), categories.cend(),
                                  [&](const ProduitSortiCategorie& c) { return c.categorie == *categorie; })) {
        // A vanished category takes the product filter with it; otherwise a product of the old
        // choice could still empty the table.
        categorie.reset();
        produitId.reset();
    } else if (produitId && !_nomProduit(*produitId)) {
        produitId.reset();
    }
}

QList<ProduitSortiCategorie> FluxProduitsEtat::_categoriesAffichees() const {
    QList<ProduitSortiCategorie> r;
    for (const ProduitSortiCategorie& c : categories) {
        if (categorie && c.categorie != *categorie) continue;
        // Without a product filter the category passes unchanged, with the totals it was loaded
        // with.
        if (!produitId) {
            r << c;
            continue;
        }
        // With a product chosen the stored totals would cover the whole category, so they are
        // summed again from that product's lines. Two defective pieces at a standard price of 5
        // give 10.
        ProduitSortiCategorie f;
        f.categorie = c.categorie;
        for (const ProduitSortiProduit& p : c.produits) {
            if (p.id != *produitId) continue;
            f.produits << p;
            for (const auto& v : p.lignesVente) f.totalVentes += v.montant;
            for (const auto& e : p.lignesReception) f.totalReceptions += e.montant;
            f.valeurDefectueux += p.prixStandard * p.qteDefectueux;
        }
        if (!f.produits.isEmpty()) r << f;
    }
    return r;
}

void FluxProduitsEtat::_choisirCategorie(const std::optional<QString>& nom) {
    categorie = nom;
    // Going back to all categories also drops the product, since its own category then differs
    // from the empty choice.
    if (produitId && _categorieDuProduit(*produitId) != categorie) produitId.reset();
}

void FluxProduitsEtat::_choisirProduit(std::optional<qint64> id) {
    produitId = id;
    // A product brings its category along. Clearing the product, or giving an unknown id, leaves
    // the category as it was.
    if (id)
        if (const auto c = _categorieDuProduit(*id)) categorie = c;
}

std::optional<QString> FluxProduitsEtat::_categorieDuProduit(qint64 id) const {
    for (const ProduitSortiCategorie& c : categories)
        for (const ProduitSortiProduit& p : c.produits)
            if (p.id == id) return c.categorie;
    return std::nullopt;
}

std::optional<QString> FluxProduitsEtat::_nomProduit(qint64 id) const {
    for (const ProduitSortiCategorie& c : categories)
        for (const ProduitSortiProduit& p : c.produits)
            if (p.id == id) return p.nom;
    return std::nullopt;
}

QList<ProduitSortiProduit> FluxProduitsEtat::_produitsPourFiltre() const {
    QList<ProduitSortiProduit> r;
    for (const ProduitSortiCategorie& c : categories)
        if (!categorie || c.categorie == *categorie) r << c.produits;
    // Names are compared by character code, so capitals come before lower case; equal names keep
    // their category order.
    std::stable_sort(r.begin(), r.end(),
                     [](const ProduitSortiProduit& a, const ProduitSortiProduit& b) { return a.nom < b.nom; });
    return r;
}

bool FluxProduitsEtat::basculerColonne(const QString& cle, bool coche) {
    if (!coche) {
        const bool produit = cle == QLatin1String("produit"), cat = cle == QLatin1String("categorie");
        // Refused before anything is changed, so the set never loses its last identifying column
        // through this method. Showing a column again is not restricted.
        if ((produit && colonnesMasquees.contains(QStringLiteral("categorie"))) ||
            (cat && colonnesMasquees.contains(QStringLiteral("produit"))))
            return false;
        colonnesMasquees.insert(cle);
    } else {
        colonnesMasquees.remove(cle);
    }
    return true;
}

rapportsstock::FluxPdfArgs FluxProduitsEtat::pdfArgs(const ConfigCave& config) const {
    return {config, _categoriesAffichees(), ventes, defectueux, entrees, debut.date(), fin.date(), colonnesMasquees};
}

// The rows point into `categories`, so the caller must keep that list alive and unchanged while it
// uses them.
QList<RangFlux> rangsFlux(const QList<ProduitSortiCategorie>& categories) {
    QList<RangFlux> r;
    for (qsizetype c = 0; c < categories.size(); ++c) {
        const qsizetype debut = r.size();
        for (const ProduitSortiProduit& p : categories.at(c).produits) {
            // Sales and receptions share rows side by side: two sales and three receptions give
            // three rows, the third without a sale. The 1 keeps a product that has neither.
            const qsizetype n = std::max<qsizetype>({p.lignesVente.size(), p.lignesReception.size(), 1});
            for (qsizetype j = 0; j < n; ++j) {
                RangFlux x;
                x.categorie = c;
                x.produit = &p;
                x.premiere = j == 0;
                if (j < p.lignesVente.size()) x.vente = p.lignesVente.at(j);
                if (j < p.lignesReception.size()) x.reception = p.lignesReception.at(j);
                r << x;
            }
        }
        // A category without products gives no row, but its index still counts. Products of 3 and
        // 1 rows put 4 in rangsCategorie on the first row.
        if (r.size() > debut) {
            r[debut].premiereDeCategorie = true;
            r[debut].rangsCategorie = int(r.size() - debut);
        }
    }
    return r;
}

// --- Corrections

rapportsstock::CorrectionsPdfArgs CorrectionsEtat::pdfArgs(const ConfigCave& config) const {
    return {config, categories, debut.date(), fin.date()};
}

QString CorrectionsEtat::nomFichier(const QDateTime& maintenant) {
    return nomFichierRapport(QStringLiteral("corrections_"), maintenant);
}

QString nomFichierRapport(const QString& prefixe, const QDateTime& maintenant) {
    return prefixe + maintenant.toString(datesstockage::kMomentNomPdf) + QStringLiteral(".pdf");
}
