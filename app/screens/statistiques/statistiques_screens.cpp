/*
 * Builds the three statistics screens and runs their loads. The period bar only emits what was
 * clicked; EcranStatistiques updates its period, refreshes the bar and calls _load, which numbers
 * the load and hands it to the subclass's lancer. Each lancer reads on a worker, then its callback
 * asks terminer whether the result may be stored before montrer passes the stored figures to the
 * tab. A subclass constructor must create its tab, call construire and only then _load, because
 * these steps use the widgets made before them.
 */
#include "screens/statistiques/statistiques_screens.h"

#include "core/utils/horloge.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/statistiques/composants_stats.h"
#include "screens/statistiques/onglets_stats.h"
#include "screens/statistiques/rapport_statistiques_pdf.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// --- Period bar

PeriodeStatsBar::PeriodeStatsBar(QWidget* parent) : QWidget(parent) {
    // Three stacked rows: the period text with its button and ring, the chips, and a row that
    // stays empty until definirExtra.
    setObjectName(QStringLiteral("PeriodeStatsBar"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(12, 8, 12, 8);
    v->setSpacing(6);
    auto* l1 = new QHBoxLayout;
    l1->addStretch();
    texte_ = new QLabel(this);
    texte_->setObjectName(QStringLiteral("textePeriode"));
    apparence::texte(texte_, 14, 600);
    l1->addWidget(texte_);
    perso_ = new QToolButton(this);
    perso_->setObjectName(QStringLiteral("periodePersonnalisee"));
    perso_->setToolTip(QStringLiteral("Période personnalisée"));
    perso_->setIcon(icones::icone(stats::kPlageDates, RoleCouleur::bleu));
    perso_->setIconSize(QSize(20, 20));
    perso_->setAutoRaise(true);
    // Signal connected to signal: the button and the custom chip both end in personnaliser, so the
    // screen has one request to handle.
    connect(perso_, &QToolButton::clicked, this, &PeriodeStatsBar::personnaliser);
    l1->addWidget(perso_);
    anneau_ = new Indicateur(16, {}, this);
    anneau_->setObjectName(QStringLiteral("chargementStats"));
    anneau_->hide();
    l1->addWidget(anneau_);
    l1->addStretch();
    v->addLayout(l1);

    auto* l2 = new QHBoxLayout;
    l2->setSpacing(8);
    l2->addStretch();
    // The order matters: definir finds these chips by position in puces_ and repeats the same four
    // presets in its own array.
    const QList<std::pair<QString, PresetPeriode>> presets{{QStringLiteral("Auj."), PresetPeriode::today},
                                                           {QStringLiteral("Semaine"), PresetPeriode::week},
                                                           {QStringLiteral("Ce mois"), PresetPeriode::month},
                                                           {QStringLiteral("Cette année"), PresetPeriode::year}};
    for (const auto& [texte, p] : presets) {
        auto* b = new QPushButton(texte, this);  // _Chip
        b->setProperty("role", "puceStats");
        b->setCheckable(true);
        b->setCursor(Qt::PointingHandCursor);
        // A click toggles a checkable button, so clicking the active chip would uncheck it;
        // checking it again keeps it lit. `p = p` copies the structured binding, which C++17 does
        // not let a lambda capture by name alone.
        connect(b, &QPushButton::clicked, this, [this, b, p = p] {
            b->setChecked(true);  // the look follows the preset the screen gives back
            Q_EMIT presetChoisi(p);
        });
        puces_.append(b);
        l2->addWidget(b);
    }
    // Exists from the start but stays hidden until definir receives the custom preset. It is added
    // last so that the presets keep positions 0 to 3.
    pucePerso_ = new QPushButton(this);
    pucePerso_->setObjectName(QStringLiteral("pucePersonnalisee"));
    pucePerso_->setProperty("role", "puceStats");
    pucePerso_->setCheckable(true);
    pucePerso_->setChecked(true);
    pucePerso_->hide();
    // Clicking the custom chip does not reapply its range; it asks for the picker again, so the
    // dates can be changed.
    connect(pucePerso_, &QPushButton::clicked, this, [this] {
        pucePerso_->setChecked(true);
        Q_EMIT personnaliser();
    });
    puces_.append(pucePerso_);
    l2->addWidget(pucePerso_);
    l2->addStretch();
    v->addLayout(l2);
    ligneExtra_ = new QHBoxLayout;
    ligneExtra_->setContentsMargins(0, 0, 0, 0);
    v->addLayout(ligneExtra_);
}

// Makes the bar match the screen's state. setChecked and setVisible do not emit clicked, so
// calling this from a click handler cannot start another load.
void PeriodeStatsBar::definir(PresetPeriode preset, const QDate& debut, const QDate& fin, bool chargement) {
    const QString periode = statsregles::textePeriode(debut, fin);
    texte_->setText(QStringLiteral("Période : ") + periode);
    // The ring takes the place of the custom-range button during a load, while the preset chips
    // stay clickable.
    perso_->setVisible(!chargement);
    anneau_->setVisible(chargement);
    const PresetPeriode ordre[4] = {PresetPeriode::today, PresetPeriode::week, PresetPeriode::month,
                                    PresetPeriode::year};
    // Unchecks the chip lit by an earlier click too, since the buttons are not in an exclusive
    // group. With the custom preset all four go dark.
    for (int i = 0; i < 4; ++i) puces_[i]->setChecked(preset == ordre[i]);
    pucePerso_->setVisible(preset == PresetPeriode::custom);
    pucePerso_->setText(periode);
}

// The stretches on both sides centre the widget; a second call would add another such group to the
// same row.
void PeriodeStatsBar::definirExtra(QWidget* extra) {
    ligneExtra_->addStretch();
    ligneExtra_->addWidget(extra);
    ligneExtra_->addStretch();
}

// --- Screens

EcranStatistiques::EcranStatistiques(DatabaseService& db, const Horloge& horloge, const QString& nom,
                                     const QString& ecran, QWidget* parent)
    : QWidget(parent), db_(db), horloge_(horloge), _svc(db), periode_(horloge) {
    setObjectName(nom);
    // construireBandeTitre copies this value to the title band, so it must be set before
    // construire runs.
    setProperty("ecranStats", ecran);
}

// To be called once, from the subclass constructor: it installs the layout and creates barre_,
// which is null until then. The tab gets stretch 1 and so takes the height left by the title and
// the bar.
void EcranStatistiques::construire(int glyphe, const QString& titre, QWidget* onglet) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(construireBandeTitre(glyphe, titre));
    barre_ = new PeriodeStatsBar(this);
    connect(barre_, &PeriodeStatsBar::presetChoisi, this, &EcranStatistiques::_applyPreset);
    connect(barre_, &PeriodeStatsBar::personnaliser, this, &EcranStatistiques::_pickCustom);
    v->addWidget(barre_);
    auto* filet = new QFrame(this);
    filet->setObjectName(QStringLiteral("filetStats"));
    filet->setFixedHeight(1);
    v->addWidget(filet);
    v->addWidget(onglet, 1);
    rafraichirBarre();
}

// The title band: the screen's icon and title, centred.
QFrame* EcranStatistiques::construireBandeTitre(int glyphe, const QString& titre) {
    auto* bande = new QFrame(this);
    bande->setObjectName(QStringLiteral("bandeTitreStats"));
    bande->setProperty("ecranStats", property("ecranStats"));
    auto* h = new QHBoxLayout(bande);
    h->setContentsMargins(16, 10, 16, 10);
    h->addStretch();
    auto* icone = new QLabel(bande);
    icone->setObjectName(QStringLiteral("iconeTitreStats"));
    // A picture, not a character: the sheet's font would replace the icon font of a text.
    icones::poser(
        icone, icones::Glyphe(glyphe), [icone] { return icone->palette().color(QPalette::WindowText); }, 22);
    h->addWidget(icone);
    auto* t = new QLabel(titre, bande);
    t->setObjectName(QStringLiteral("titreStats"));
    h->addWidget(t);
    h->addStretch();
    return bande;
}

// The null test allows a call before construire has made the bar.
void EcranStatistiques::rafraichirBarre() {
    if (barre_) barre_->definir(periode_.preset(), periode_.debut(), periode_.fin(), chargement());
}

// Stops before any load when the preset is refused, which happens for `custom`; an accepted preset
// reloads even if it was already active.
void EcranStatistiques::_applyPreset(PresetPeriode p) {
    if (!periode_.appliquerPreset(p)) return;
    rafraichirBarre();
    _load();
}

void EcranStatistiques::choisirPlage(const QDate& debut, const QDate& fin) {
    periode_.choisirPlage(debut, fin);
    rafraichirBarre();
    _load();
}

// Opens the picker on the current period, limited to days from 1 January 2020 up to today. The
// screen's own choisirPlage hides the free function of that name, hence the leading `::`. The
// QPointer turns null if the screen is destroyed, so a late confirmation does nothing.
void EcranStatistiques::_pickCustom() {
    QPointer<EcranStatistiques> g(this);
    ::choisirPlage(this,
                   {.glyphe = stats::kPlageDates,
                    .titre = QStringLiteral("Période personnalisée"),
                    .premier = QDate(2020, 1, 1),
                    .dernier = horloge_.aujourdhui(),
                    .du = periode_.debut(),
                    .au = periode_.fin(),
                    .nomObjet = QStringLiteral("choixPeriodeStats"),
                    .nomDu = QStringLiteral("calendrierDu"),
                    .nomAu = QStringLiteral("calendrierAu"),
                    .nomValider = QStringLiteral("validerPeriodeStats")},
                   [g](const QDate& du, const QDate& au) {
                       if (g) g->choisirPlage(du, au);
                   });
}

// The count rises before the bar is refreshed, so that the ring shows at once. lancer is virtual,
// so this must not be called from the base constructor, where the subclass part does not exist
// yet.
void EcranStatistiques::_load() {
    ++enCours_;
    rafraichirBarre();
    lancer(++generation_);
}

// Called once per finished load, failed or not. A result is kept if its number is above the last
// one kept: when load 2 ends before load 1, montree_ becomes 2 and load 1 is then dropped; in the
// usual order both are kept in turn. A failed load counts too, so an older success cannot follow
// it.
bool EcranStatistiques::terminer(int generation) {
    ++termines_;
    const bool garder = generation > montree_;
    if (garder) montree_ = generation;
    // The flag goes as soon as any load ends, as the chips stay usable meanwhile.
    enCours_ = 0;
    rafraichirBarre();
    return garder;
}

namespace {
// A figure that could not be read is shown as missing, never as zero (a period without sales).
const QString kLectureImpossible = QStringLiteral("Lecture impossible des statistiques de la période.");
}  // namespace

// --- Key figures

namespace {
// Carries one read from the worker to the callback. `echecs` holds one bit per figure that failed,
// using the same flags as the request passed to lire.
struct LectureKpi {
    QList<StatCaveJour> jours;
    StatKpis kpis;
    QList<StatModePaiement> modes;
    QList<StatProduit> produits;
    unsigned echecs = 0;
};
}  // namespace

KpiScreen::KpiScreen(DatabaseService& db, const Horloge& horloge, QWidget* parent)
    : EcranStatistiques(db, horloge, QStringLiteral("KpiScreen"), QStringLiteral("kpi"), parent) {
    onglet_ = new KpiTab(this);
    construire(icones::etincelle, QStringLiteral("KPIs"), onglet_);
    imprimer_ = new QPushButton(QStringLiteral("Imprimer"), this);
    imprimer_->setObjectName(QStringLiteral("imprimerStats"));
    imprimer_->setProperty("variante", "contour");
    imprimer_->setIcon(icones::icone(icones::imprimante, RoleCouleur::bleu));
    imprimer_->hide();
    connect(imprimer_, &QPushButton::clicked, this, &KpiScreen::_imprimer);
    // Needs barre_, so it comes after construire; montrer then needs imprimer_, which it shows or
    // hides.
    barre_->definirExtra(imprimer_);
    montrer();
    _load();
}

void KpiScreen::lancer(int generation) {
    // The worker gets its own copies of the service and the dates, so it never touches the screen,
    // and a period chosen meanwhile does not alter this read. `mutable` lets the lambda call
    // non-const methods on its copy.
    StatistiquesService svc = _svc;
    const QDate d = debut(), f = fin();
    tache::lancer(
        this,
        [svc, d, f]() mutable {
            auto l = svc.lire(d, f,
                              StatistiquesService::Jours | StatistiquesService::Kpis | StatistiquesService::Modes |
                                  StatistiquesService::Produits);
            return LectureKpi{std::move(l.jours), l.kpis, std::move(l.modes), std::move(l.produits), l.echecs};
        },
        [this, generation](tache::Issue<LectureKpi> r) {
            // Even a dropped result redraws the tab, because terminer has just changed the loading
            // state.
            if (!terminer(generation)) return montrer();
            // A read that failed as a whole becomes empty lists with every failure bit set, so the
            // code below handles total and partial failures alike.
            const LectureKpi l = r.ok() ? *r : LectureKpi{{}, {}, {}, {}, ~0U};
            jours_ = l.jours;
            modes_ = l.modes;
            produits_ = l.produits;
            // Without key figures kpis_ is emptied rather than left at zeros, which also makes
            // montrer hide the print button.
            if (l.echecs & StatistiquesService::Kpis)
                kpis_.reset();
            else
                kpis_ = l.kpis;
            montrer();
            if (l.echecs) BarreMessage::echec(this, r, kLectureImpossible);
        });
    // Until key figures have been read the tab is redrawn to show the loading state; afterwards
    // the previous figures stay in view until the new ones arrive.
    if (!kpis_) montrer();
}

void KpiScreen::montrer() {
    onglet_->definir(kpis_, jours_, modes_, chargement());
    imprimer_->setVisible(kpis_.has_value());
}

// The guard repeats the button's visibility rule, since this method is public and the code below
// dereferences kpis_.
void KpiScreen::_imprimer() {
    if (!kpis_) return;
    const QLocale fr(QLocale::French, QLocale::France);
    const QString motif = QStringLiteral("d MMM yyyy");
    // The text reads like "Rapport du 1 mars 2025 → 15 mars 2025", then "15 jour(s) · 42
    // vente(s)". The first count is the number of day rows read, not the length of the period.
    impressionliste::DemandeListe demande{
        .nomObjet = QStringLiteral("impressionStats"),
        .texte = QStringLiteral("Rapport du ") + fr.toString(debut(), motif) + QStringLiteral(" → ") +
                 fr.toString(fin(), motif) + QLatin1Char('\n') + QString::number(jours_.size()) +
                 QStringLiteral(" jour(s) · ") + QString::number(kpis_->nbVentes) + QStringLiteral(" vente(s)"),
        .prefixe = QStringLiteral("Stats_"),
        .du = debut(),
        .au = fin(),
        .titreApercu = QStringLiteral("Aperçu — Rapport de statistiques"),
        .marge = 24,
    };
    // Everything the report needs is copied into the lambda, so a load that ends while the report
    // is being built cannot change its figures.
    const QDate d = debut(), f = fin(), imprime = horloge_.aujourdhui();
    impressionliste::imprimerListe(this, &db_, demande,
                                   [d, f, imprime, jours = jours_, k = *kpis_, modes = modes_,
                                    produits = produits_](const impressionliste::ContexteListe& c) {
                                       return rapportstats::buildRapportPdf(c.config, d, f, c.gras, c.regulier,
                                                                            c.format, c.a4, jours, k, modes, produits,
                                                                            imprime);
                                   });
}

// --- Revenue

namespace {
struct LectureRevenus {
    QList<StatCaveJour> jours;
    QList<StatModePaiement> modes;
    unsigned echecs = 0;
};
}  // namespace

RevenusScreen::RevenusScreen(DatabaseService& db, const Horloge& horloge, QWidget* parent)
    : EcranStatistiques(db, horloge, QStringLiteral("RevenusScreen"), QStringLiteral("revenus"), parent) {
    onglet_ = new RevenusTab(this);
    construire(icones::courbeHausse, QStringLiteral("Revenus"), onglet_);
    _load();
}

// Same course as KpiScreen::lancer, but asks only for the days and the payment modes.
void RevenusScreen::lancer(int generation) {
    StatistiquesService svc = _svc;
    const QDate d = debut(), f = fin();
    tache::lancer(
        this,
        [svc, d, f]() mutable {
            auto l = svc.lire(d, f, StatistiquesService::Jours | StatistiquesService::Modes);
            return LectureRevenus{std::move(l.jours), std::move(l.modes), l.echecs};
        },
        [this, generation](tache::Issue<LectureRevenus> r) {
            if (!terminer(generation)) return montrer();
            // On a total failure the lists are emptied, so the earlier figures are not left under
            // the new period.
            const LectureRevenus l = r.ok() ? *r : LectureRevenus{{}, {}, ~0U};
            jours_ = l.jours;
            modes_ = l.modes;
            montrer();
            if (l.echecs) BarreMessage::echec(this, r, kLectureImpossible);
        });
    // There is no optional here: an empty day list stands for "nothing shown yet", so a period
    // without rows also redraws at the start of the next load.
    if (jours_.isEmpty()) montrer();
}

void RevenusScreen::montrer() { onglet_->definir(jours_, modes_, chargement()); }

// --- Top products

TopProduitsScreen::TopProduitsScreen(DatabaseService& db, const Horloge& horloge, QWidget* parent)
    : EcranStatistiques(db, horloge, QStringLiteral("TopProduitsScreen"), QStringLiteral("top"), parent) {
    onglet_ = new TopProduitsTab(this);
    // Its retry action goes through _load and so gets a new load number like any other request. It
    // must exist before the first load, as montrer reads it.
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les produits"), [this] { _load(); });
    // Wraps the failure notice and the tab in one widget, since construire accepts only one; the
    // inner `bord` gives margins to the notice alone.
    auto* page = new QWidget(this);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* bord = new QWidget(page);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(16, 10, 16, 0);
    b->addWidget(echec_);
    v->addWidget(bord);
    v->addWidget(onglet_, 1);
    v->addStretch();  // takes the room while products never read give way to the sentence
    construire(icones::podium, QStringLiteral("Top produits"), page);
    _load();
}

// Unlike the other two screens, reads a single list, so the load either succeeds or fails as a
// whole and needs no failure bits.
void TopProduitsScreen::lancer(int generation) {
    StatistiquesService svc = _svc;
    const QDate d = debut(), f = fin();
    tache::lancer(
        this, [svc, d, f]() mutable { return svc.getTopProduits(d, f); },
        [this, generation](tache::Issue<QList<StatProduit>> r) {
            if (!terminer(generation)) return montrer();
            // A failed read keeps the products shown and says so above them.
            if (echec_->lu(r)) produits_ = *r;
            montrer();
            if (!r.ok()) BarreMessage::echec(this, r, kLectureImpossible);
        });
    // With products already listed, the tab is left as it is until the load ends; only the bar
    // shows the progress.
    if (produits_.isEmpty()) montrer();
}

void TopProduitsScreen::montrer() {
    onglet_->definir(produits_, chargement());
    // Never read: no "no product" under the sentence.
    onglet_->setVisible(!echec_->masque(produits_.isEmpty()));
}
