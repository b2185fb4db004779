/*
 * Turns inventories into what a list or a report can show: paired entries, busy flags, signed
 * texts, a file name and PDF bytes. An uncounted quantity travels as an empty optional from ecart
 * and valeurEcart to the text functions, which print it as a dash. Both reports follow the same
 * path: enTete makes the heading blocks, a table is filled row by row, a bold summary line
 * follows, and generer lays the blocks out on the page chosen by format. The list, its tallies and
 * the combined report all rely on the shop member being in `b` and the warehouse member in `m`.
 */
#include "screens/stock/inventaire_etat.h"

#include "core/utils/formatters.h"
#include "platform/dates_stockage.h"
#include "platform/pdf/blocs.h"
#include "platform/pdf/document.h"
#include "platform/pdf/localisateur_polices.h"
#include "platform/pdf/tableau.h"
#include "screens/shared/formats_correction.h"
#include "screens/shared/stock_regles.h"

#include <QDate>
#include <QDateTime>
#include <QSet>

namespace inventaires {

// Walks the list once and looks up each inventory's partner by group. With 12 (warehouse, group
// 5), 11 (shop, group 5) and 10 (no group), the result is the pair 11 + 12, then 10 alone.
QList<Entree> _entreesAffichees(const QList<StockInventaire>& liste) {
    QList<Entree> entrees;
    QSet<qint64> places;
    for (const StockInventaire& inv : liste) {
        // Already shown as the partner of an earlier inventory, so it must not get a second entry.
        if (places.contains(inv.id)) continue;
        const StockInventaire* partenaire = nullptr;
        if (inv.groupeId)
            for (const StockInventaire& autre : liste)
                if (autre.groupeId == inv.groupeId && autre.id != inv.id) {
                    // Points into `liste`, which stays unchanged during the call; the entry built
                    // below takes a copy.
                    partenaire = &autre;
                    break;
                }
        places.insert(inv.id);
        if (!partenaire) {
            // A lone inventory goes into `b` whatever its origin, so `b` can hold a warehouse
            // count when `m` is empty.
            entrees << Entree{inv, std::nullopt};
            continue;
        }
        // Marks the partner as placed too, or it would open a mirrored entry when the loop reaches
        // it.
        places.insert(partenaire->id);
        if (inv.origineStock == QLatin1String("magasin"))
            entrees << Entree{*partenaire, inv};
        else
            entrees << Entree{inv, *partenaire};
    }
    return entrees;
}

// One member still in progress is enough to make a combined entry count as in progress.
bool _entreeEnCours(const Entree& e) { return e.b.estEnCours() || (e.m && e.m->estEnCours()); }
// Adds both members: 3 counted shop lines and 2 counted warehouse lines give 5, even if they
// concern the same products. lignes adds up the same way, so the two figures can be compared.
int lignesSaisies(const Entree& e) { return e.b.nbLignesSaisies() + (e.m ? e.m->nbLignesSaisies() : 0); }
int lignes(const Entree& e) { return int(e.b.lignes.size() + (e.m ? e.m->lignes.size() : 0)); }

// Only inventories with the status "en_cours" count. Any origin other than "magasin" marks the
// shop as busy, the same split as in libelleOrigine.
Occupation occupation(const QList<StockInventaire>& liste) {
    Occupation o;
    for (const StockInventaire& i : liste) {
        if (i.statut != QLatin1String("en_cours")) continue;
        if (i.origineStock == QLatin1String("magasin"))
            o.magasin = true;
        else
            o.boutique = true;
    }
    return o;
}

bool creationBloquee(const QList<StockInventaire>& liste, bool magasinActif) {
    const Occupation o = occupation(liste);
    // With the warehouse active, one free origin is enough to allow a new count. Without it, the
    // warehouse flag is ignored and the shop alone decides.
    return magasinActif ? (o.boutique && o.magasin) : o.boutique;
}

// Indexes the warehouse lines by product, then walks the shop lines so that their order is kept.
// Shop products 4, 7, 9 against warehouse products 9, 4, 12 give the pairs 4 and 9; 7 and 12 are
// left out.
QList<Paire> _fusionnerLignes(const StockInventaire& b, const StockInventaire& m) {
    QHash<qint64, StockInventaireLigne> index;
    // insert replaces an existing key, so if a product appears twice in the warehouse lines, the
    // last one is used.
    for (const StockInventaireLigne& l : m.lignes) index.insert(l.boissonId, l);
    QList<Paire> paires;
    for (const StockInventaireLigne& l : b.lignes)
        if (index.contains(l.boissonId)) paires << Paire{l, index.value(l.boissonId)};
    return paires;
}

QString libelleOrigine(const QString& origine) {
    return origine == QLatin1String("magasin") ? QStringLiteral("Magasin") : QStringLiteral("Boutique");
}

QString _fmtQ(const Quantite& q) {
    // Quantities are held in thousandths, so 3000 prints as "3".
    if (q.estEntiere()) return QString::number(q.enMilliemes() / 1000);
    const qint64 m = q.enMilliemes();
    // Thousandths become hundredths. Integer division truncates toward zero, so adding or
    // subtracting 5 first rounds halves away from zero: 1255 becomes 126 and -1255 becomes -126.
    const qint64 c = m >= 0 ? (m + 5) / 10 : (m - 5) / 10;
    const qint64 a = c < 0 ? -c : c;
    // The sign is written apart because the whole part loses it between -1 and 0: -500 thousandths
    // give c = -50 and a = 50, hence "-0.50". The padding to two digits keeps 1050 as "1.05" and
    // not "1.5".
    return QStringLiteral("%1%2.%3")
        .arg(c < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString _nf(const Montant& m) { return texteMontant(m, StyleMontant::document); }

QString _fmtDate(const QString& texte) {
    const auto m = datesstockage::lireMoment(texte);
    if (!m) return texte;
    // The time is printed only when the stored text has one, so a plain day does not gain a
    // midnight.
    return m->heure ? Formatters::dateHeure(QDateTime(m->jour, *m->heure)) : Formatters::date(m->jour);
}

std::optional<Quantite> ecart(const StockInventaireLigne& l) {
    if (!l.stockReel) return std::nullopt;
    return *l.stockReel - l.stockTheorique;
}

QString texteEcart(const StockInventaireLigne& l) {
    const auto e = ecart(l);
    if (!e) return QStringLiteral("—");
    // Only the plus is added here, since _fmtQ already writes the minus. A zero gap reads "+0".
    return (e->estNegative() ? QString() : QStringLiteral("+")) + _fmtQ(*e);
}

std::optional<Montant> valeurEcart(const StockInventaireLigne& l) {
    // A price of zero gives no value at all, so the reader sees a dash and not a misleading "+0".
    if (!l.stockReel || !(l.prixAchatMoyen > Montant())) return std::nullopt;
    return l.valeurEcart();
}

QString texteValeurEcart(const StockInventaireLigne& l) {
    const auto v = valeurEcart(l);
    if (!v) return QStringLiteral("—");
    return (v->estNegatif() ? QString() : QStringLiteral("+")) + _nf(*v);
}

QString fmtQSaisie(const Quantite& q) { return stockecran::fmtQ(q); }

std::optional<Quantite> lireSaisie(const QString& texte) { return correctionecran::lireQuantite(texte); }

// Takes the sign from the exact difference, not from the rounded preview text: "8" typed against
// 10 gives -1, and "10" gives 0.
std::optional<int> signeApercu(const QString& saisie, const Quantite& theorique) {
    const auto v = lireSaisie(saisie);
    if (!v) return std::nullopt;
    const Quantite d = *v - theorique;
    return d.estNegative() ? -1 : d.estNulle() ? 0 : 1;
}

QString apercuEcart(const QString& saisie, const Quantite& theorique) {
    const auto v = lireSaisie(saisie);
    if (!v) return QStringLiteral("—");
    const Quantite d = *v - theorique;
    // Unlike texteEcart, this uses the entry sheets' number format, so the preview matches the way
    // quantities are written there.
    return (d.estNegative() ? QString() : QStringLiteral("+")) + fmtQSaisie(d);
}

std::optional<QString> nomFichier(const StockInventaire& inv) {
    // The name needs the first ten characters of the start date; a shorter text gives no name
    // instead of a partial one.
    if (inv.dateDebut.size() < 10) return std::nullopt;
    QString nom = QStringLiteral("inventaire_%1_%2.pdf").arg(inv.id).arg(inv.dateDebut.left(10));
    // Keeps ASCII characters only, so separators such as "/" or ":" cannot reach the file name.
    // Inventory 7 started on "2024-03-05" gives "inventaire_7_2024-03-05.pdf".
    QString sur;
    for (const QChar c : nom)
        if ((c.isLetterOrNumber() && c.unicode() < 128) || c == u'_' || c == u'-' || c == u'.') sur += c;
    return sur;
}

// ---------------------------------------------------------------- reports

namespace {

const QColor kFondEntete(69, 90, 100);
const QColor kGrisFonce(0x42, 0x42, 0x42);
const QColor kGris(0x75, 0x75, 0x75);
constexpr double kMarge = 28;

// Both weights are required: if either fails to load, the exception ends the report before any
// page is produced.
pdf::Theme themeRoboto() {
    const pdf::LocalisateurPolices localisateur;
    pdf::PolicePtr gras = localisateur.charger(QStringLiteral("Roboto"), true);
    pdf::PolicePtr normale = localisateur.charger(QStringLiteral("Roboto"), false);
    if (!gras || !normale) throw ErreurMetier(QStringLiteral("Police Roboto introuvable"));
    return {normale, gras};
}

pdf::StyleTableau styleTableau() {
    pdf::StyleTableau s;
    s.corps = pdf::Style{.taille = 9};
    // The white header text is readable only against the dark fill set on the next line, so change
    // the two together.
    s.entete = pdf::Style{.taille = 9, .gras = true, .couleur = QColor(Qt::white)};
    s.fondEntete = kFondEntete;
    s.trait = 1;
    s.marge = QMarginsF(5, 5, 5, 5);
    s.repeterEntete = true;
    return s;
}

// Takes the blocks by value and moves them into the document; callers pass their list with
// std::move and must not use it afterwards.
QByteArray generer(pdf::FormatPage format, QList<pdf::Bloc> blocs, const QString& titre) {
    pdf::Document doc(format.avecMarges(kMarge), themeRoboto());
    doc.definirTitre(titre);
    doc.definirPied(pdf::piedPagination(pdf::Style{.taille = 8, .alignement = pdf::Alignement::Droite},
                                        QStringLiteral("Page %1/%2"), 0, 0.5, 4),
                    6);
    for (pdf::Bloc& b : blocs) doc.ajouter(std::move(b));
    return doc.generer();
}

QList<pdf::Bloc> enTete(const QString& titre, const QString& ligne, const QString& notes) {
    QList<pdf::Bloc> blocs;
    blocs << pdf::texte(titre, pdf::Style{.taille = 14, .gras = true});
    blocs << pdf::espace(4);
    blocs << pdf::texte(ligne, pdf::Style{.taille = 9, .couleur = kGrisFonce});
    // Empty notes add no block, so the heading closes up without a bare "Note : " line.
    if (!notes.isEmpty())
        blocs << pdf::texte(QStringLiteral("Note : ") + notes, pdf::Style{.taille = 9, .couleur = kGris});
    blocs << pdf::espace(6);
    blocs << pdf::filet(0.8, QColor(0xBD, 0xBD, 0xBD));
    blocs << pdf::espace(6);
    return blocs;
}

// A configured "A5" wins and is landscape whatever paysageA4 says. Any other setting gives A4,
// where the flag decides: portrait for the single report, landscape for the combined one.
pdf::FormatPage format(const ConfigCave& c, bool paysageA4) {
    if (c.formatFacture == QLatin1String("A5")) return pdf::FormatPage::a5(pdf::Orientation::Paysage);
    return pdf::FormatPage::a4(paysageA4 ? pdf::Orientation::Paysage : pdf::Orientation::Portrait);
}

}  // namespace

// Covers one inventory of either origin. The table is filled and the totals are gathered in the
// same pass over the lines, so the summary describes exactly the rows printed.
QByteArray _construireInventairePdf(const StockInventaire& inv, const ConfigCave& config) {
    QString ligne = QStringLiteral("Début : ") + _fmtDate(inv.dateDebut);
    if (inv.clotureAt) ligne += QStringLiteral("  ·  Clôturé : ") + _fmtDate(*inv.clotureAt);
    if (!inv.createdByNom.isEmpty()) ligne += QStringLiteral("  ·  Par : ") + inv.createdByNom;
    QList<pdf::Bloc> blocs =
        enTete(QStringLiteral("Rapport d'inventaire #%1 — %2").arg(inv.id).arg(libelleOrigine(inv.origineStock)), ligne,
               inv.notes);

    using A = pdf::Alignement;
    // Column definitions, header texts and row cells are matched by position; adding or moving a
    // column means changing all three.
    auto t = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{3.2, 0, A::Gauche},
                                                                       {1.0, 0, A::Centre},
                                                                       {1.2, 0, A::Droite, true},
                                                                       {1.4, 0, A::Droite, true},
                                                                       {1.3, 0, A::Droite, true},
                                                                       {1.2, 0, A::Droite, true},
                                                                       {1.4, 0, A::Droite, true}},
                                            styleTableau());
    t->entete({QStringLiteral("Produit"), QStringLiteral("Unité"), QStringLiteral("Prix unit."),
               QStringLiteral("Val. système"), QStringLiteral("Qté comptée"), QStringLiteral("Écart qté"),
               QStringLiteral("Écart montant")});
    Montant valeurSysteme, impact;
    int ecarts = 0;
    for (const StockInventaireLigne& l : inv.lignes) {
        const bool prix = l.prixAchatMoyen > Montant();
        // Expected stock at the average purchase price: 10 units at 500 give 5000. It is added to
        // the total whether or not the line has been counted.
        const Montant systeme = l.prixAchatMoyen * l.stockTheorique;
        valeurSysteme += systeme;
        // Uncounted lines stay out of the impact and the gap tally, since a missing count is not a
        // count of zero.
        if (l.stockReel) {
            impact += l.valeurEcart();
            // ecart has a value here because stockReel was just checked. Expected 10 and counted 8
            // adds one gap; counted 10 adds none.
            if (!ecart(l)->estNulle()) ++ecarts;
        }
        t->ligne({l.produitNom, l.produitUnite, prix ? _nf(l.prixAchatMoyen) : QStringLiteral("—"),
                  prix ? _nf(systeme) : QStringLiteral("—"), l.stockReel ? _fmtQ(*l.stockReel) : QStringLiteral("—"),
                  texteEcart(l), texteValeurEcart(l)});
    }
    blocs << pdf::Bloc(t);
    blocs << pdf::espace(8);
    blocs << pdf::texte(
        QStringLiteral("Articles : %1  ·  Saisis : %2  ·  Écarts : %3  ·  Val. stock sys. : %4 FCFA  ·  "
                       "Impact écarts : %5%6 FCFA")
            .arg(inv.lignes.size())
            .arg(inv.nbLignesSaisies())
            .arg(ecarts)
            .arg(_nf(valeurSysteme), impact.estNegatif() ? QString() : QStringLiteral("+"), _nf(impact)),
        pdf::Style{.taille = 9, .gras = true});
    return generer(format(config, false), std::move(blocs), QStringLiteral("Rapport d'inventaire #%1").arg(inv.id));
}

// The number, dates and notes in the heading come from the shop member alone. Each row sets the
// two counts of one product side by side, in quantities only, without amounts.
QByteArray _construireInventairePdfCombine(const StockInventaire& b, const StockInventaire& m,
                                           const ConfigCave& config) {
    QString ligne = QStringLiteral("Début : ") + _fmtDate(b.dateDebut);
    if (b.clotureAt) ligne += QStringLiteral("  ·  Clôturé : ") + _fmtDate(*b.clotureAt);
    QList<pdf::Bloc> blocs =
        enTete(QStringLiteral("Rapport d'inventaire #%1 — Boutique + Magasin").arg(b.id), ligne, b.notes);
    using A = pdf::Alignement;
    auto t = std::make_shared<pdf::Tableau>(QList<pdf::ColonneTableau>{{3.2, 0, A::Gauche},
                                                                       {1, 0, A::Droite, true},
                                                                       {1.1, 0, A::Droite, true},
                                                                       {1, 0, A::Droite, true},
                                                                       {1, 0, A::Droite, true},
                                                                       {1.1, 0, A::Droite, true},
                                                                       {1, 0, A::Droite, true}},
                                            styleTableau());
    t->entete({QStringLiteral("Produit"), QStringLiteral("Sys. Btq"), QStringLiteral("Compté Btq"),
               QStringLiteral("Écart Btq"), QStringLiteral("Sys. Mag"), QStringLiteral("Compté Mag"),
               QStringLiteral("Écart Mag")});
    // Only products present in both inventories get a row, and the "Articles" figure below is the
    // number of these pairs.
    const QList<Paire> paires = _fusionnerLignes(b, m);
    for (const Paire& p : paires)
        t->ligne({p.b.produitNom, _fmtQ(p.b.stockTheorique),
                  p.b.stockReel ? _fmtQ(*p.b.stockReel) : QStringLiteral("—"), texteEcart(p.b),
                  _fmtQ(p.m.stockTheorique), p.m.stockReel ? _fmtQ(*p.m.stockReel) : QStringLiteral("—"),
                  texteEcart(p.m)});
    blocs << pdf::Bloc(t);
    blocs << pdf::espace(8);
    blocs << pdf::texte(QStringLiteral("Articles : %1  ·  Saisis Boutique : %2  ·  Saisis Magasin : %3")
                            .arg(paires.size())
                            .arg(b.nbLignesSaisies())
                            .arg(m.nbLignesSaisies()),
                        pdf::Style{.taille = 9, .gras = true});
    return generer(format(config, true), std::move(blocs), QStringLiteral("Rapport d'inventaire #%1").arg(b.id));
}

}  // namespace inventaires
