/*
 * Builds the contents of the statistics tabs: key figures, revenue and top products. The tabs
 * share a base column with one scroll area, and their definir methods rebuild the content from the
 * data received instead of updating labels in place. recommencer destroys the old content, records
 * the state name and returns a fresh layout whose parent widget owns what is added next. Pointers
 * to charts and sections are therefore valid only until the next rebuild, and are null when that
 * part is not shown. Depending on the data and the loading flag, a tab shows a waiting indicator,
 * an empty state or its figures.
 */
#include "screens/statistiques/onglets_stats.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/statistiques/composants_stats.h"
#include "screens/statistiques/graphiques_stats.h"
#include "screens/statistiques/statistiques_etat.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

using stats::Accent;

namespace {

QFrame* filetStats(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("filetStats"));
    f->setFixedHeight(1);
    return f;
}

// The name given here is a default: callers that need another look replace it with their own
// object name.
QFrame* cadreStats(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("carteStat"));
    return f;
}

// The net profit band: red with an upward arrow below 0, green with a wallet otherwise.
QFrame* _NetEncaisseCard(const Montant& montant, bool negatif, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("bandeBenefice"));
    // Set once when the card is built. A change of sign is shown by building a new card, as the
    // tab does at each definir.
    f->setProperty("negatif", negatif);
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(18, 14, 18, 14);
    h->setSpacing(14);
    auto* icone = new QLabel(f);
    // The pictogram is rendered in the theme's colour at this moment, so the pixmap itself does
    // not follow a later theme change.
    icone->setPixmap(icones::pixmap(negatif ? icones::flecheHaut : icones::portefeuille,
                                    AppTheme::couleur(RoleCouleur::surAccent), 26));
    h->addWidget(icone);
    auto* textes = new QVBoxLayout;
    auto* t = new QLabel(QStringLiteral("Bénéfice Net Approximatif"), f);
    t->setObjectName(QStringLiteral("titreBande"));
    auto* s = new QLabel(QStringLiteral("Bénéfice sur vente − Dép. Caisse − Dép. Comptables − Dép. Personnel"), f);
    s->setObjectName(QStringLiteral("sousTitreBande"));
    s->setWordWrap(true);
    textes->addWidget(t);
    textes->addWidget(s);
    h->addLayout(textes, 1);
    auto* v = new QLabel(Formatters::fcfa(montant), f);
    v->setObjectName(QStringLiteral("valeurBande"));
    h->addWidget(v, 0, Qt::AlignRight | Qt::AlignVCenter);
    return f;
}

// Sums up the period in three rows taken from both sources: the collection rate comes from the key
// figures, the number of days and the best day from the daily rows.
QFrame* _RecapCard(const StatKpis& k, const QList<StatCaveJour>& jours, QWidget* parent) {
    QFrame* f = cadreStats(parent);
    f->setObjectName(QStringLiteral("recapStats"));
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(6);
    auto* t = new QLabel(QStringLiteral("RÉCAPITULATIF"), f);
    apparence::texte(t, 12, 800);
    apparence::ton(t, apparence::Ton::secondaire);
    v->addWidget(t);
    // There may be no best day to name, in which case the row shows a dash instead of a date and
    // an amount.
    const std::optional<StatCaveJour> best = statsregles::meilleureJournee(jours);
    const QList<std::pair<QString, QString>> lignes{
        {QStringLiteral("Jours de données"), QString::number(jours.size()) + QStringLiteral(" jour(s)")},
        {QStringLiteral("Taux d'encaissement"), statsregles::tauxEncaissement(k)},
        {QStringLiteral("Meilleure journée"),
         best ? statsregles::texteJourCourt(best->jour) + QStringLiteral(" · ") + Formatters::fcfa(best->caTtc)
              : QStringLiteral("–")}};
    for (int i = 0; i < lignes.size(); ++i) {
        // Separators go between rows, so three rows get two of them and none comes before the
        // first.
        if (i > 0) v->addWidget(filetStats(f));
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(lignes[i].first, f), 1);
        auto* val = new QLabel(lignes[i].second, f);
        val->setObjectName(QStringLiteral("valeurRecap"));
        apparence::texte(val, 14, 700);
        h->addWidget(val);
        v->addLayout(h);
    }
    return f;
}

}  // namespace

// --- Common column

OngletStats::OngletStats(QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    defilement_ = miseenpage::zoneDefilante(nullptr, this);
    defilement_->setObjectName(QStringLiteral("defilementStats"));
    v->addWidget(defilement_);
    // Gives the scroll area a content widget from the start, before any data arrives.
    recommencer(QStringLiteral("vide"));
}

// Replaces the whole content of the tab and returns the empty column to fill. Callers take the
// parent for their widgets from the layout's parentWidget(). Everything built earlier is deleted
// here, so pointers into the old content must be cleared by the caller and not used afterwards.
QVBoxLayout* OngletStats::recommencer(const QString& etat) {
    etat_ = etat;
    // Read before the old content goes, since replacing it changes the scroll range. For "contenu"
    // the value is put back through a queued call, once control returns to the event loop; the new
    // column is still empty at this point and has no height to scroll.
    const int position = defilement_->verticalScrollBar() ? defilement_->verticalScrollBar()->value() : 0;
    auto* contenu = new QWidget;
    contenu->setObjectName(QStringLiteral("contenuStats"));
    auto* v = new QVBoxLayout(contenu);
    v->setContentsMargins(16, 14, 16, 18);
    v->setSpacing(12);
    // takeWidget() hands ownership back, so the old content has to be deleted here. On the first
    // call it returns null, and deleting null does nothing.
    delete defilement_->takeWidget();
    defilement_->setWidget(contenu);
    // A reload keeps the reader where he was.
    if (etat == u"contenu")
        QMetaObject::invokeMethod(
            this, [this, position] { defilement_->verticalScrollBar()->setValue(position); }, Qt::QueuedConnection);
    return v;
}

// Leaves the tab in the state "chargement". The stretches above and below keep the indicator at
// mid-height.
void OngletStats::montrerAttente() {
    QVBoxLayout* v = recommencer(QStringLiteral("chargement"));
    v->addStretch();
    auto* i = new Indicateur(32, {}, v->parentWidget());
    i->setObjectName(QStringLiteral("attenteStats"));
    v->addWidget(i, 0, Qt::AlignCenter);
    v->addStretch();
}

// --- Key figures

KpiTab::KpiTab(QWidget* parent) : OngletStats(parent) { setObjectName(QStringLiteral("KpiTab")); }

// Rebuilds the tab from the figures. The loading flag matters only while there are no figures: it
// then chooses between the indicator and an empty column. Once figures exist they are shown even
// during a reload, so the tab does not blink.
void KpiTab::definir(const std::optional<StatKpis>& kpis, const QList<StatCaveJour>& jours,
                     const QList<StatModePaiement>& modes, bool chargement) {
    // Cleared before anything is rebuilt, because recommencer deletes the widgets they point to.
    // They stay null when the section is not created, so users of these pointers must expect null.
    modes_ = nullptr;
    courbe_ = nullptr;
    glossaire_ = nullptr;
    if (!kpis) {
        if (chargement)
            montrerAttente();
        else
            recommencer(QStringLiteral("vide"));
        return;
    }
    const StatKpis& k = *kpis;
    QVBoxLayout* v = recommencer(QStringLiteral("contenu"));
    QWidget* p = v->parentWidget();
    using namespace stats;
    // The first three cards compare with the previous period through a trend. The credit card
    // passes none and so carries no badge.
    v->addWidget(new Row4({_KpiCard(QStringLiteral("CA Période"), Formatters::fcfa(k.caTtc), icones::courbeHausse,
                                    Accent::bleu, statsregles::tendanceCa(k)),
                           _KpiCard(QStringLiteral("Panier moyen"), Formatters::fcfa(k.panierMoyen()), icones::panier,
                                    Accent::violet, statsregles::tendancePanier(k)),
                           _KpiCard(QStringLiteral("Nb Ventes"), QString::number(k.nbVentes), icones::recu,
                                    Accent::indigo, statsregles::tendanceNbVentes(k)),
                           _KpiCard(QStringLiteral("Crédit accordé (période)"), Formatters::fcfa(k.creditAccorde()),
                                    icones::attente, Accent::rouge)},
                          p));
    // This amount is a balance as of now, not a total over the period, so it gets a wide card
    // whose subtitle says so. The same goes for the credit notes and deposits further down.
    v->addWidget(_CreancesActuellesCard(k.creancesActuelles, QStringLiteral("Créances actuelles"),
                                        QStringLiteral("Solde clients à l'instant — hors période sélectionnée"),
                                        icones::groupe, Accent::rouge, p));
    v->addWidget(new Row4(
        {_KpiCard(QStringLiteral("Ventes Encaissées"), Formatters::fcfa(k.encaisse), icones::billets, Accent::vert),
         _KpiCard(QStringLiteral("Vers. Client"), Formatters::fcfa(k.versementsClients), icones::compte, Accent::teal),
         _KpiCard(QStringLiteral("Versement compte"), Formatters::fcfa(k.versCompte), icones::portefeuille,
                  Accent::teal),
         _KpiCard(QStringLiteral("Retours"), Formatters::fcfa(k.retours), icones::retourFleche, Accent::orange)},
        p));
    v->addWidget(new Row4(
        {_KpiCard(QStringLiteral("Dép. Caisse"), Formatters::fcfa(k.depensesCaisse), icones::caisse, Accent::orange),
         _KpiCard(QStringLiteral("Dép. Comptables"), Formatters::fcfa(k.depensesComptables), icones::livre,
                  Accent::orange),
         _KpiCard(QStringLiteral("Bénéfice Approx sur vente"), Formatters::fcfa(k.beneficeVentes), icones::courbeHausse,
                  Accent::vert),
         _KpiCard(QStringLiteral("Avoirs créés"), Formatters::fcfa(k.avoirsCrees), icones::recu, Accent::bleu)},
        p));
    v->addWidget(new Row4(
        {_KpiCard(QStringLiteral("Avoirs payés"), Formatters::fcfa(k.avoirsPayes), icones::argentBarre, Accent::rouge),
         _KpiCard(QStringLiteral("Dép. Personnel"), Formatters::fcfa(k.depensesPersonnel), icones::personnes,
                  Accent::orange),
         _KpiCard(QStringLiteral("Compl. échange"), Formatters::fcfa(k.complementsEchanges), icones::fleches,
                  Accent::vert),
         _KpiCard(QStringLiteral("Remb. échange"), Formatters::fcfa(k.remboursementsEchanges), icones::fleches,
                  Accent::rouge)},
        p));
    // The sign is passed separately from the amount because it selects the icon and the look of
    // the band. A profit of exactly 0 counts as not negative.
    v->addWidget(_NetEncaisseCard(k.beneficeNet, k.beneficeNet.estNegatif(), p));
    v->addWidget(_CreancesActuellesCard(k.avoirsEnCours, QStringLiteral("Avoirs en cours"),
                                        QStringLiteral("Avoirs clients non soldés — à l'instant"), icones::recu,
                                        Accent::violet, p));
    v->addWidget(_CreancesActuellesCard(k.consignationsEnCours, QStringLiteral("Consignations en cours"),
                                        QStringLiteral("Valeur des avoirs boissons non retirés — à l'instant"),
                                        icones::bouteille, Accent::teal, p));
    // A gap of exactly 0 is treated like a surplus: it gets the "+" and the green accent. Below 0
    // no sign is added here, and the card turns red.
    const bool ecartNegatif = k.ecartGeneral.estNegatif();
    v->addWidget(_KpiCard(QStringLiteral("Écart Général (arrêts de caisse)"),
                          (ecartNegatif ? QString() : QStringLiteral("+")) + Formatters::fcfa(k.ecartGeneral),
                          icones::balai, ecartNegatif ? Accent::rouge : Accent::vert, std::nullopt, p));
    // Both cards have the same stretch of 1 and so share the extra width equally. Their subtitles
    // spell out the sums, and should be kept in step with totalEntrees() and totalSorties().
    auto* nets = new QHBoxLayout;
    nets->setSpacing(12);
    nets->addWidget(_CreancesActuellesCard(k.totalEntrees(), QStringLiteral("Net Encaissé"),
                                           QStringLiteral("Encaissé + Avoirs créés + Vers. compte + Compl. échange"),
                                           icones::flecheBas, Accent::bleu, p),
                    1);
    nets->addWidget(
        _CreancesActuellesCard(k.totalSorties(), QStringLiteral("Net Sortie"),
                               QStringLiteral("Retours + Dépenses + Avoirs payés + Dép. Personnel + Remb. échange"),
                               icones::flecheHaut, Accent::orange, p),
        1);
    v->addLayout(nets);
    // Without any payment mode, both the heading and the section are left out and modes_ remains
    // null.
    if (!modes.isEmpty()) {
        v->addWidget(_sectionTitle(QStringLiteral("Répartition par mode de paiement"), p));
        // The two numbers are the pie's normal and highlighted radii in pixels. The revenue tab
        // uses slightly larger ones.
        modes_ = new ModesPaiementSection(modes, 42, 50, p);
        v->addWidget(modes_);
    }
    // A curve needs at least two days to draw a line. With one day or none, the heading and its
    // frame are skipped too, and courbe_ remains null.
    if (jours.size() > 1) {
        v->addWidget(_sectionTitle(QStringLiteral("Évolution du CA"), p));
        auto* c = cadreStats(p);
        auto* cv = new QVBoxLayout(c);
        cv->setContentsMargins(8, 10, 8, 6);
        courbe_ = new CourbeCa(c);
        courbe_->setObjectName(QStringLiteral("courbeCa"));
        courbe_->definir(jours);
        cv->addWidget(courbe_);
        v->addWidget(c);
    }
    // The recap, the glossary and the final stretch are added in all cases once there are figures.
    // The stretch takes up spare height so that the cards stay packed at the top.
    v->addWidget(_RecapCard(k, jours, p));
    glossaire_ = new LegendeStatistiques(p);
    v->addWidget(glossaire_);
    v->addStretch();
}

// --- Revenue

RevenusTab::RevenusTab(QWidget* parent) : OngletStats(parent) { setObjectName(QStringLiteral("RevenusTab")); }

// Shows the indicator only when loading with no daily rows yet; otherwise the content is rebuilt
// from what was passed. With no rows and no loading, the band still appears with its totals, and
// the sections below are left out.
void RevenusTab::definir(const QList<StatCaveJour>& jours, const QList<StatModePaiement>& modes, bool chargement) {
    barres_ = nullptr;
    modes_ = nullptr;
    if (chargement && jours.isEmpty()) return montrerAttente();
    QVBoxLayout* v = recommencer(QStringLiteral("contenu"));
    QWidget* p = v->parentWidget();
    // The total and the number of sales both come from the payment modes, while the number of days
    // comes from the daily rows. The two lists must therefore cover the same period for the band
    // to make sense.
    const Montant total = statsregles::totalModes(modes);
    auto* bande = new QFrame(p);
    bande->setObjectName(QStringLiteral("bandeRevenus"));
    auto* h = new QHBoxLayout(bande);
    h->setContentsMargins(18, 14, 18, 14);
    auto* gauche = new QVBoxLayout;
    auto* l = new QLabel(QStringLiteral("Total encaissé"), bande);
    l->setObjectName(QStringLiteral("libelleBande"));
    auto* t = new QLabel(Formatters::fcfa(total), bande);
    t->setObjectName(QStringLiteral("totalEncaisse"));
    auto* n = new QLabel(QString::number(jours.size()) + QStringLiteral(" jour(s) · ") +
                             QString::number(statsregles::nbModes(modes)) + QStringLiteral(" ventes"),
                         bande);
    n->setObjectName(QStringLiteral("compteRevenus"));
    gauche->addWidget(l);
    gauche->addWidget(t);
    gauche->addWidget(n);
    h->addLayout(gauche, 1);
    // The average divides by the number of daily rows, so it is shown only when there is at least
    // one. Days without a row do not count in it.
    if (!jours.isEmpty()) {
        auto* droite = new QVBoxLayout;
        auto* ml = new QLabel(QStringLiteral("Moy. / jour"), bande);
        ml->setObjectName(QStringLiteral("libelleBande"));
        ml->setAlignment(Qt::AlignRight);
        auto* mv = new QLabel(Formatters::fcfa(StatKpis::moyenne(total, jours.size())), bande);
        mv->setObjectName(QStringLiteral("moyenneJour"));
        mv->setAlignment(Qt::AlignRight);
        droite->addWidget(ml);
        droite->addWidget(mv);
        h->addLayout(droite);
    }
    v->addWidget(bande);
    if (!modes.isEmpty()) {
        v->addWidget(stats::_sectionLabel(QStringLiteral("Répartition par mode de paiement"), p));
        modes_ = new stats::ModesPaiementSection(modes, 44, 52, p);
        v->addWidget(modes_);
    }
    // The same threshold as for the curve of the key figures: a single day gives nothing to
    // compare, so barres_ remains null.
    if (jours.size() > 1) {
        v->addWidget(stats::_sectionLabel(QStringLiteral("Évolution du chiffre d'affaires"), p));
        auto* c = cadreStats(p);
        auto* cv = new QVBoxLayout(c);
        cv->setContentsMargins(8, 10, 8, 6);
        barres_ = new BarresCaChart(c);
        barres_->setObjectName(QStringLiteral("barresCa"));
        barres_->definir(jours);
        cv->addWidget(barres_);
        v->addWidget(c);
    }
    v->addStretch();
}

namespace {

// No sale over the period: a faded chart and its sentence.
void afficherVideTop(QVBoxLayout* v) {
    // Equal stretches before the icon and after the sentence centre the pair vertically in the
    // column.
    v->addStretch();
    auto* icone = new QLabel(v->parentWidget());
    icone->setObjectName(QStringLiteral("iconeVideStats"));
    QColor c = stats::couleur(Accent::gris);
    c.setAlphaF(0.45f);
    icone->setPixmap(icones::pixmap(icones::graphique, c, 72));
    icone->setAlignment(Qt::AlignCenter);
    v->addWidget(icone);
    auto* t = new QLabel(QStringLiteral("Aucune vente sur cette période"), v->parentWidget());
    t->setObjectName(QStringLiteral("texteVideStats"));
    t->setAlignment(Qt::AlignCenter);
    apparence::texte(t, 16, 600);
    apparence::ton(t, apparence::Ton::secondaire);
    v->addWidget(t);
    v->addStretch();
}

// The rank: a trophy for the first three, the number after.
QLabel* rangMedaille(int i, QWidget* table) {
    auto* rang = new QLabel(table);
    rang->setObjectName(QStringLiteral("rangTop"));
    rang->setFixedWidth(30);
    rang->setAlignment(Qt::AlignCenter);
    // The index counts from 0, so 0, 1 and 2 take gold, silver and bronze, and this test also
    // keeps the access within the three-entry table. Index 3 is written as "4".
    if (i < 3) {
        constexpr RoleCouleur kMedailles[3] = {RoleCouleur::medailleOr, RoleCouleur::medailleArgent,
                                               RoleCouleur::medailleBronze};
        icones::poser(rang, icones::trophee, kMedailles[i], 22);
        // The trophy carries no text, so the rank is given as the accessible name for screen
        // readers.
        rang->setAccessibleName(QString::number(i + 1));
    } else {
        rang->setText(QString::number(i + 1));
        apparence::texte(rang, 14, 800);
        apparence::ton(rang, apparence::Ton::secondaire);
    }
    return rang;
}

// The product's name and share, its bar against the first one, its category.
QWidget* blocProduitTop(const StatProduit& pr, const Montant& total, const Montant& premier, const QColor& cc,
                        QWidget* table) {
    // Two shares are shown against different bases. With sales of 200, 100 and 100, the second
    // product reads 25 % of the total of 400, while its bar is half full because it is measured
    // against the first product's 200.
    auto* bloc = new QWidget(table);
    auto* bv = new QVBoxLayout(bloc);
    bv->setContentsMargins(0, 2, 0, 2);
    bv->setSpacing(3);
    auto* ligne = new QHBoxLayout;
    auto* nomL = new QLabel(bloc);
    nomL->setObjectName(QStringLiteral("nomTop"));
    nomL->setMinimumWidth(60);
    // With the Ignored policy a long name does not widen the column: the label takes the width
    // left over, down to the 60 px minimum. The full name remains readable in the tooltip.
    nomL->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    nomL->setText(pr.nom);
    nomL->setToolTip(pr.nom);
    apparence::texte(nomL, 14, 600);
    ligne->addWidget(nomL, 1);
    auto* part =
        new QLabel(statsregles::pourcent1(statsregles::part(pr.caTtc, total) * 100.0) + QStringLiteral(" %"), bloc);
    part->setObjectName(QStringLiteral("partTop"));
    apparence::texte(part, 12, 600);
    apparence::ton(part, apparence::Ton::secondaire);
    ligne->addWidget(part);
    bv->addLayout(ligne);
    // The bar of the first product is full. The others stay within 0 to 1 only if the list arrives
    // sorted by falling turnover, since nothing is sorted here.
    bv->addWidget(new stats::BarrePart(statsregles::part(pr.caTtc, premier), cc, bloc));
    if (!pr.categorie.isEmpty()) {
        auto* cat = new QLabel(pr.categorie, bloc);
        apparence::texte(cat, 11);
        apparence::ton(cat, apparence::Ton::secondaire);
        bv->addWidget(cat);
    }
    return bloc;
}

}  // namespace

// --- Top products

TopProduitsTab::TopProduitsTab(QWidget* parent) : OngletStats(parent) {
    setObjectName(QStringLiteral("TopProduitsTab"));
}

// The list alone decides what is shown: products already known stay visible during a reload, and
// the loading flag only chooses between the indicator and the "no sale" message when the list is
// empty.
void TopProduitsTab::definir(const QList<StatProduit>& produits, bool chargement) {
    if (produits.isEmpty()) {
        if (chargement) return montrerAttente();
        QVBoxLayout* v = recommencer(QStringLiteral("vide"));
        afficherVideTop(v);
        return;
    }
    QVBoxLayout* v = recommencer(QStringLiteral("contenu"));
    QWidget* p = v->parentWidget();
    auto* titre = new QLabel(QStringLiteral("TOP %1 PRODUITS").arg(produits.size()), p);
    titre->setObjectName(QStringLiteral("titreTop"));
    apparence::texte(titre, 13, 800);
    apparence::ton(titre, apparence::Ton::secondaire);
    v->addWidget(titre);
    QFrame* table = cadreStats(p);
    table->setObjectName(QStringLiteral("tableTop"));
    auto* g = new QGridLayout(table);
    g->setContentsMargins(14, 10, 14, 10);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(6);
    const QStringList entetes{QStringLiteral("#"), QStringLiteral("Produit"), QStringLiteral("Qté"),
                              QStringLiteral("CA")};
    for (int c = 0; c < entetes.size(); ++c) {
        auto* e = new QLabel(entetes[c], table);
        apparence::texte(e, 12, 700);
        apparence::ton(e, apparence::Ton::secondaire);
        // The quantity and turnover headings are aligned right, like the figures below them.
        if (c >= 2) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(e, 0, c);
    }
    // The total covers the listed products only, so the percentages are shares of this top list
    // and not of the whole turnover.
    const Montant total = statsregles::totalProduits(produits);
    // first() requires a non-empty list, which the early return above guarantees.
    const Montant premier = produits.first().caTtc;
    // Next free grid row; row 0 holds the headings. Each product uses two rows, a separator and
    // then its cells, so product i has its cells on row 2 + 2i. Three products fill rows 1 to 6,
    // the closing separator takes row 7 and the total row 8.
    int r = 1;
    for (int i = 0; i < produits.size(); ++i) {
        const StatProduit& pr = produits[i];
        g->addWidget(filetStats(table), r++, 0, 1, 4);
        QLabel* rang = rangMedaille(i, table);
        g->addWidget(rang, r, 0);
        // One colour per category ties the row together: it fills the bar as it is, and goes
        // through lisible() before being used for the turnover text.
        const QColor cc = statsregles::_couleurCat(pr.categorie);
        g->addWidget(blocProduitTop(pr, total, premier, cc, table), r, 1);
        auto* q = new QLabel(statsregles::_fmtQte(pr.qteVendue), table);
        q->setObjectName(QStringLiteral("qteTop"));
        q->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(q, r, 2);
        // The colour varies with the category, so it is set in the text itself as rich text. That
        // is why the amount is HTML-escaped before being inserted.
        auto* ca = new QLabel(QStringLiteral("<span style=\"color:%1\">%2</span>")
                                  .arg(stats::lisible(cc).name(), Formatters::fcfa(pr.caTtc).toHtmlEscaped()),
                              table);
        ca->setObjectName(QStringLiteral("caTop"));
        apparence::texte(ca, 14, 800);
        ca->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        g->addWidget(ca, r, 3);
        ++r;
    }
    g->addWidget(filetStats(table), r++, 0, 1, 4);
    auto* pied = new QLabel(QStringLiteral("TOTAL TOP %1").arg(produits.size()), table);
    pied->setObjectName(QStringLiteral("piedTop"));
    apparence::texte(pied, 13, 800);
    // The footer label spans the rank and product columns and the amount spans the last two, so a
    // large total does not have to fit the turnover column alone.
    g->addWidget(pied, r, 0, 1, 2);
    auto* totalL = new QLabel(Formatters::fcfa(total), table);
    totalL->setObjectName(QStringLiteral("totalTop"));
    apparence::texte(totalL, 14, 800);
    totalL->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    g->addWidget(totalL, r, 2, 1, 2);
    // The product column takes the spare width, and the rank, quantity and turnover columns keep
    // to their contents.
    g->setColumnStretch(1, 1);
    v->addWidget(table);
    v->addStretch();
}
