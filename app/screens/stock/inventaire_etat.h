#pragma once
// What the inventory screen, its list tab, its entry sheets and its reports share: the entries of the
// list (a combined count is one entry of two inventories), which origins are busy, the line pairs of a
// combined count, the texts of quantities, gaps, amounts and dates, the reports' file name, and the
// two reports themselves. Pure functions of their arguments.

#include "models/parametres.h"
#include "models/stock.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace inventaires {

// One inventory, or a combined count: `b` the shop member, `m` the warehouse member.
struct Entree {
    StockInventaire b;
    std::optional<StockInventaire> m;
    bool combine() const { return m.has_value(); }
    const StockInventaire& principal() const { return b; }
};

struct Paire {
    StockInventaireLigne b;
    StockInventaireLigne m;
};

// The list's entries in its order, each combined count once, where its first member stands.
QList<Entree> _entreesAffichees(const QList<StockInventaire>& inventaires);
bool _entreeEnCours(const Entree& e);
int lignesSaisies(const Entree& e);
int lignes(const Entree& e);

struct Occupation {
    bool boutique = false;
    bool magasin = false;
};
Occupation occupation(const QList<StockInventaire>& inventaires);
// Without the warehouse a shop count in progress blocks; with it, only both origins busy.
bool creationBloquee(const QList<StockInventaire>& inventaires, bool magasinActif);

// The shop lines that have a warehouse line of the same product, in the shop's order.
QList<Paire> _fusionnerLignes(const StockInventaire& boutique, const StockInventaire& magasin);

// "Magasin" for the warehouse, "Boutique" for anything else.
QString libelleOrigine(const QString& origine);

// The list's and the reports' texts: whole quantities without decimals, others with two and a point.
QString _fmtQ(const Quantite& q);
// "#,##0" in French: rounded half away from zero, groups split by U+202F, no symbol.
QString _nf(const Montant& m);
// A stored day (maybe with a time) shown day first; any other text unchanged.
QString _fmtDate(const QString& texte);
// Counted minus expected; nothing while not counted.
std::optional<Quantite> ecart(const StockInventaireLigne& l);
QString texteEcart(const StockInventaireLigne& l);
// The valued gap: only for a counted line with a price above 0.
std::optional<Montant> valeurEcart(const StockInventaireLigne& l);
QString texteValeurEcart(const StockInventaireLigne& l);

// The entry sheets' quantity: whole without decimals, else one decimal and a point.
QString fmtQSaisie(const Quantite& q);
// The entry sheets' difference preview of a typed text against the expected quantity: "—" without a
// readable value, else "+0", "+0.5", "-2".
QString apercuEcart(const QString& saisie, const Quantite& theorique);
// -1, 0, 1, or nothing without a readable value.
std::optional<int> signeApercu(const QString& saisie, const Quantite& theorique);
// The typed text read as a decimal number ("," as "."); nothing when empty or malformed.
std::optional<Quantite> lireSaisie(const QString& texte);

// "inventaire_<id>_<stored day>.pdf", kept to letters, digits, "_", "-" and "."; nothing when the
// start date is shorter than ten characters.
std::optional<QString> nomFichier(const StockInventaire& inv);

// The reports (Roboto regular and bold, shipped with the system; throws ErreurMetier when they
// cannot be read or the document fails).
QByteArray _construireInventairePdf(const StockInventaire& inv, const ConfigCave& config);
QByteArray _construireInventairePdfCombine(const StockInventaire& boutique, const StockInventaire& magasin,
                                           const ConfigCave& config);

}  // namespace inventaires
