/*
 * Turns a set of hidden keys into an ordered list of columns, each holding its heading, weight,
 * group and a function that makes the cell's text from a balance line. The number helpers decide
 * when a figure reads as a dash, a plain number or a signed gap. Totals are found again by group
 * and heading text, so a heading is both what is displayed and what identifies the total. Nothing
 * is kept between calls.
 */
#include "screens/caisse/colonnes_bilan.h"

#include "core/utils/formatters.h"
#include "screens/shared/stock_regles.h"

namespace bilanproduits {

namespace {

const QString kTiret = QStringLiteral("—");

// Only an absent figure becomes the dash here. A present zero is still written as a number, unlike
// in _fmtQte, so "not known" and "counted as nil" stay distinct.
QString ouTiret(const std::optional<Quantite>& q) { return q ? _nfQ(*q) : kTiret; }
QString ouTiret(const std::optional<Montant>& m) { return m ? texteMontant(*m, StyleMontant::document) : kTiret; }

}  // namespace

QString _nfQ(const Quantite& q) { return texteQuantite(q); }
QString _fmtQte(const Quantite& q) { return q.estNulle() ? kTiret : _nfQ(q); }

// The plus is added by hand, while a negative value gets an empty prefix and leaves its sign to
// the number text. A gap of 3 reads "+3", and 0 or no gap reads as the dash.
QString _fmtEcart(const std::optional<Quantite>& q) {
    if (!q || q->estNulle()) return kTiret;
    return (q->estNegative() ? QString() : QStringLiteral("+")) + _nfQ(*q);
}

QString _fmtEcart(const std::optional<Montant>& m) {
    if (!m || m->estNul()) return kTiret;
    return (m->estNegatif() ? QString() : QStringLiteral("+")) + texteMontant(*m, StyleMontant::document);
}

// These must be spelled as the keys given to ajouter in _colonnesActives. "echange" hides three
// columns at once, and hiding "vendue" and "montant_vendu" also drops both gap columns, so six
// remain: Produit, Stock initial, Cmdé, Vendue déduite, Vendu déduit and Stock Final.
QSet<QString> masquesTicketInitiaux() {
    return {QStringLiteral("stock_consigne_initial"),
            QStringLiteral("retour"),
            QStringLiteral("echange"),
            QStringLiteral("vendue"),
            QStringLiteral("qte_defectueux"),
            QStringLiteral("montant_vendu"),
            QStringLiteral("stock_consigne_final")};
}

QList<ColonneBilan> _colonnesActives(const QSet<QString>& m, bool pourEcran) {
    const QString entree = QStringLiteral("Entrée"), sortie = QStringLiteral("Sortie"),
                  montant = QStringLiteral("Montant");
    // A key matching no column hides nothing, so a stale key in the set has no effect.
    auto montre = [&m](const char* cle) { return !m.contains(QString::fromLatin1(cle)); };
    QList<ColonneBilan> c;
    // The print weight comes first and the screen weight second, and pourEcran picks the one kept.
    // Produit, for example, weighs 4.0 in print and 1.8 on screen.
    auto ajouter = [&](const QString& entete, double impression, double ecran,
                       std::function<QString(const RapportStockLigne&)> cellule, const QString& rubrique,
                       const char* cle) {
        c.push_back({entete, pourEcran ? ecran : impression, std::move(cellule), rubrique, QString::fromLatin1(cle)});
    };
    // No key guards this column, so it stays first whatever the set holds.
    ajouter(
        QStringLiteral("Produit"), 4.0, 1.8, [](const RapportStockLigne& l) { return l.nom; }, {}, "");
    if (montre("stock_initial"))
        ajouter(
            QStringLiteral("Stock initial"), 0.9, 0.55, [](const auto& l) { return ouTiret(l.stockInitial); }, {},
            "stock_initial");
    if (montre("stock_consigne_initial"))
        ajouter(
            QStringLiteral("Stock\nConsigné\nInitial"), 1.1, 0.55,
            [](const auto& l) { return ouTiret(l.stockConsigneInitial); }, {}, "stock_consigne_initial");
    // A movement of zero reads as the dash, which makes the lines that did move stand out.
    if (montre("cmde"))
        ajouter(
            QStringLiteral("Cmdé"), 0.9, 0.6, [](const auto& l) { return _fmtQte(l.qteEntree); }, entree, "cmde");
    if (montre("retour"))
        ajouter(
            QStringLiteral("Retour"), 1.0, 0.6, [](const auto& l) { return _fmtQte(l.qteRetour); }, entree, "retour");
    if (montre("echange"))
        ajouter(
            QStringLiteral("Échange"), 0.8, 0.75, [](const auto& l) { return _fmtQte(l.qteEchangeEntree); }, entree,
            "echange");
    if (montre("vendue"))
        ajouter(
            QStringLiteral("Vendue"), 1.1, 0.7, [](const auto& l) { return _fmtQte(l.qteVendue); }, sortie, "vendue");
    if (montre("vendue_deduite"))
        ajouter(
            QStringLiteral("Vendue déduite"), 1.6, 0.8, [](const auto& l) { return ouTiret(l.qteVendueDeduite()); },
            sortie, "vendue_deduite");
    // The gap has no key of its own. It follows the two columns it compares and disappears as soon
    // as either is hidden.
    if (montre("vendue") && montre("vendue_deduite"))
        ajouter(
            QStringLiteral("Écart"), 0.9, 0.6, [](const auto& l) { return _fmtEcart(l.ecartQte()); }, sortie, "");
    // Same heading and key as the entry column above; only the group tells them apart.
    if (montre("echange"))
        ajouter(
            QStringLiteral("Échange"), 0.8, 0.75, [](const auto& l) { return _fmtQte(l.qteEchangeSortie); }, sortie,
            "echange");
    if (montre("qte_defectueux"))
        ajouter(
            QStringLiteral("Qté Défect."), 1.0, 0.7, [](const auto& l) { return _fmtQte(l.qteDefectueux); }, {},
            "qte_defectueux");
    if (montre("montant_vendu"))
        ajouter(
            QStringLiteral("Vendu"), 1.1, 1.1,
            [](const auto& l) { return texteMontant(l.montantVendu, StyleMontant::document); }, montant,
            "montant_vendu");
    if (montre("montant_vendu_deduit"))
        ajouter(
            QStringLiteral("Vendu déduit"), 1.2, 1.2, [](const auto& l) { return ouTiret(l.montantVenduDeduit()); },
            montant, "montant_vendu_deduit");
    if (montre("montant_vendu") && montre("montant_vendu_deduit"))
        ajouter(
            QStringLiteral("Écart"), 1.1, 1.1, [](const auto& l) { return _fmtEcart(l.ecartMontant()); }, montant, "");
    // The exchanged amount can go either way, so it is written like a gap, with a plus when
    // positive and a dash at zero. Wrapping it in an optional selects the amount overload.
    if (montre("echange"))
        ajouter(
            QStringLiteral("Échange"), 1.0, 1.0,
            [](const auto& l) { return _fmtEcart(std::optional<Montant>(l.montantEchange)); }, montant, "echange");
    if (montre("stock_final"))
        ajouter(
            QStringLiteral("Stock Final"), 0.9, 0.55, [](const auto& l) { return _nfQ(l.stockFinal); }, {},
            "stock_final");
    if (montre("stock_consigne_final"))
        ajouter(
            QStringLiteral("Stock\nConsigné\nFinal"), 1.1, 0.7,
            [](const auto& l) { return _nfQ(l.stockConsigneFinal); }, {}, "stock_consigne_final");
    return c;
}

Montant totalVenduDeduit(const QList<RapportStockLigne>& lignes) {
    Montant t;
    for (const RapportStockLigne& l : lignes) t += l.montantVenduDeduit().value_or(Montant());
    return t;
}

// "Écart" and "Échange" also head quantity columns, so the group is tested first to keep those
// without a total. A heading changed in _colonnesActives must be changed here too, or its total
// turns into an empty text.
QString _totalMontantTexte(const QString& entete, const QString& rubrique, const QList<RapportStockLigne>& lignes) {
    if (rubrique != QLatin1String("Montant")) return {};
    Montant t;
    if (entete == QLatin1String("Vendu")) {
        for (const auto& l : lignes) t += l.montantVendu;
        return texteMontant(t, StyleMontant::document);
    }
    // Accented headings are compared through QStringLiteral, because QLatin1String would read the
    // UTF-8 bytes of "é" as two characters and never match.
    if (entete == QStringLiteral("Vendu déduit")) return texteMontant(totalVenduDeduit(lignes), StyleMontant::document);
    if (entete == QStringLiteral("Écart")) {
        // A line without a gap adds nothing: gaps of 5, none and -2 total 3, shown with a plus.
        for (const auto& l : lignes) t += l.ecartMontant().value_or(Montant());
        return _fmtEcart(std::optional<Montant>(t));
    }
    if (entete == QStringLiteral("Échange")) {
        for (const auto& l : lignes) t += l.montantEchange;
        return _fmtEcart(std::optional<Montant>(t));
    }
    return {};
}

}  // namespace bilanproduits
