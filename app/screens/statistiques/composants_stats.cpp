/*
 * Builds the widgets of the statistics screens: cards with an optional trend badge, section
 * titles, a row of four cards that folds to two by two, a share bar, the payment-mode section and
 * a foldable glossary. An accent is turned into a theme role, a colour or a name by `role`,
 * `couleur` and `nom`, which the builders share. Figures are read once, at construction. Colours
 * given as functions are asked again at each drawing, whereas those written into rich text stay as
 * they were when the widget was built.
 */
#include "screens/statistiques/composants_stats.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "core/widgets/apparence.h"
#include "screens/statistiques/graphiques_stats.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

namespace stats {

// No `default` label, so compilers that check switches over an enum can report an accent left out;
// grey, or a value outside the enum, ends at the last return.
RoleCouleur role(Accent a) {
    switch (a) {
        case Accent::bleu:
            return RoleCouleur::bleu;
        case Accent::vert:
            return RoleCouleur::vert;
        case Accent::rouge:
            return RoleCouleur::rouge;
        case Accent::orange:
            return RoleCouleur::avertissement;
        case Accent::violet:
            return RoleCouleur::violet;
        case Accent::teal:
            return RoleCouleur::turquoise;
        case Accent::indigo:
            return RoleCouleur::indigo;
        case Accent::or_:
            return RoleCouleur::or_;
        case Accent::gris:
            break;
    }
    return RoleCouleur::gris;
}

QColor couleur(Accent a) { return AppTheme::couleur(role(a)); }

// Gives the text stored in the `accentStat` property of icons and amounts. `or_` carries an
// underscore because `or` is a reserved word in C++, but its text has none.
const char* nom(Accent a) {
    switch (a) {
        case Accent::bleu:
            return "bleu";
        case Accent::vert:
            return "vert";
        case Accent::rouge:
            return "rouge";
        case Accent::orange:
            return "orange";
        case Accent::violet:
            return "violet";
        case Accent::teal:
            return "teal";
        case Accent::indigo:
            return "indigo";
        case Accent::or_:
            return "or";
        case Accent::gris:
            break;
    }
    return "gris";
}

QColor lisible(const QColor& c) {
    // Only a dark theme changes anything. `lightness()` runs from 0 to 255; for #1B5E20 it is
    // about 60, under 110, so `lighter(260)` multiplies the HSV value 94 by 2.6 to about 244 and
    // keeps the hue. A colour at 110 or above is returned as it is, which keeps bright accents
    // from being washed out.
    if (!AppTheme::courant().sombre || c.lightness() >= 110) return c;
    return c.lighter(260);
}

icones::Glyphe glypheMode(const StatModePaiement& m) {
    const QString i = m.icone();
    if (i == u"billets") return icones::billets;
    if (i == u"mobile") return kSmartphone;
    if (i == u"carte") return kCarteBancaire;
    if (i == u"attente") return icones::attente;
    return kDollar;
}

namespace {

QLabel* pictogramme(icones::Glyphe g, std::function<QColor()> couleur, int taille, QWidget* parent) {
    auto* l = new QLabel(parent);
    icones::poser(l, g, std::move(couleur), taille);
    return l;
}

QLabel* pictogramme(icones::Glyphe g, Accent a, int taille, QWidget* parent) {
    return pictogramme(g, icones::teinte(role(a)), taille, parent);
}

// A payment mode's own colour, made readable on the theme in force at each drawing.
std::function<QColor()> teinteMode(const StatModePaiement& m) {
    // Copied out of `m`, since the closure may outlive the mode it was made from.
    const QColor c = QColor::fromRgba(m.couleur());
    return [c] { return lisible(c); };
}

QFrame* carte(QWidget* parent, const char* nomObjet = "carteStat") {
    auto* f = new QFrame(parent);
    f->setObjectName(QString::fromLatin1(nomObjet));
    return f;
}

}  // namespace

QLabel* _TrendBadge(const statsregles::Tendance& t, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("badgeTendance"));
    l->setProperty("hausse", t.hausse);
    // Resolved now and written into the HTML below, so the badge keeps the colour of the theme it
    // was built under.
    const QColor c = t.hausse ? couleur(Accent::vert) : couleur(Accent::rouge);
    const QString fleche = QStringLiteral("<span style=\"font-family:'Material Icons'\">%1</span> ")
                               .arg(icones::texte(t.hausse ? icones::courbeHausse : icones::courbeBaisse));
    // All three values go through one `arg` call: with chained calls, a percent sign before a
    // digit in the trend text could be taken for a place marker. The trend text is escaped because
    // the label reads HTML.
    l->setText(QStringLiteral("<span style=\"color:%1\">%2%3</span>")
                   .arg(c.name(), fleche, statsregles::texteTendance(t).toHtmlEscaped()));
    // Screen readers get the plain words, without the markup and the icon character.
    l->setAccessibleName(statsregles::texteTendance(t));
    return l;
}

// `valeur` arrives already formatted. The trend adds two things that go together, the badge at the
// top right and the line under the value; without a trend the card is one line shorter.
QFrame* _KpiCard(const QString& titre, const QString& valeur, icones::Glyphe g, Accent a,
                 std::optional<statsregles::Tendance> tendance, QWidget* parent) {
    QFrame* f = carte(parent);
    f->setProperty("titreCarte", titre);
    auto* v = new QVBoxLayout(f);
    v->setContentsMargins(14, 12, 14, 12);
    v->setSpacing(4);
    auto* haut = new QHBoxLayout;
    auto* icone = pictogramme(g, a, 18, f);
    icone->setObjectName(QStringLiteral("iconeCarte"));
    icone->setProperty("accentStat", QString::fromLatin1(nom(a)));
    haut->addWidget(icone);
    haut->addStretch();
    if (tendance) haut->addWidget(_TrendBadge(*tendance, f));
    v->addLayout(haut);
    auto* t = new QLabel(titre, f);
    t->setObjectName(QStringLiteral("titreCarte"));
    apparence::texte(t, 12, 600);
    apparence::ton(t, apparence::Ton::secondaire);
    v->addWidget(t);
    auto* val = new QLabel(valeur, f);
    val->setObjectName(QStringLiteral("valeurCarte"));
    val->setProperty("accentStat", QString::fromLatin1(nom(a)));
    apparence::texte(val, 19, 800);
    // An explicit minimum replaces the one QLabel derives from its text, so a narrow grid can
    // shrink the card below the width of a long amount; the tooltip then still gives the whole
    // value.
    val->setMinimumWidth(60);
    val->setToolTip(valeur);
    v->addWidget(val);
    if (tendance) {
        auto* vs = new QLabel(QStringLiteral("vs période préc."), f);
        vs->setObjectName(QStringLiteral("vsPrecedente"));
        apparence::texte(vs, 11);
        apparence::ton(vs, apparence::Ton::secondaire);
        v->addWidget(vs);
    }
    return f;
}

// A single-row card: unlike `_KpiCard`, it takes an amount and formats it itself.
QFrame* _CreancesActuellesCard(const Montant& montant, const QString& titre, const QString& sousTitre, icones::Glyphe g,
                               Accent a, QWidget* parent) {
    QFrame* f = carte(parent);
    f->setProperty("titreCarte", titre);
    auto* h = new QHBoxLayout(f);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(12);
    h->addWidget(pictogramme(g, a, 22, f));
    auto* textes = new QVBoxLayout;
    textes->setSpacing(2);
    auto* t = new QLabel(titre, f);
    t->setObjectName(QStringLiteral("titreCarte"));
    apparence::texte(t, 14, 700);
    auto* s = new QLabel(sousTitre, f);
    s->setObjectName(QStringLiteral("sousTitreCarte"));
    s->setWordWrap(true);
    apparence::texte(s, 11);
    apparence::ton(s, apparence::Ton::secondaire);
    textes->addWidget(t);
    textes->addWidget(s);
    // The text column has the only stretch, so the amount keeps its natural width and the subtitle
    // wraps instead.
    h->addLayout(textes, 1);
    auto* val = new QLabel(Formatters::fcfa(montant), f);
    val->setObjectName(QStringLiteral("valeurCarte"));
    val->setProperty("accentStat", QString::fromLatin1(nom(a)));
    apparence::texte(val, 18, 800);
    h->addWidget(val, 0, Qt::AlignRight | Qt::AlignVCenter);
    return f;
}

// Upper case is applied to the text itself, so reading the label back gives the capitals.
// `_sectionLabel` shares the object name and differs in size, weight, case and tone.
QLabel* _sectionTitle(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte.toUpper(), parent);
    l->setObjectName(QStringLiteral("titreSectionStats"));
    apparence::texte(l, 12, 800);
    apparence::ton(l, apparence::Ton::secondaire);
    return l;
}

QLabel* _sectionLabel(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QStringLiteral("titreSectionStats"));
    apparence::texte(l, 14, 700);
    return l;
}

// --- Row of four

Row4::Row4(QList<QWidget*> cartes, QWidget* parent) : QWidget(parent), cartes_(std::move(cartes)) {
    grille_ = new QGridLayout(this);
    grille_->setContentsMargins(0, 0, 0, 0);
    // Reparenting makes the row the owner of the cards, which are then deleted with it.
    for (QWidget* c : cartes_) c->setParent(this);
    disposer(false);
}

// Can be called any number of times: the cards are first taken out of the grid, which leaves the
// widgets alive, then put back at their new cells.
void Row4::disposer(bool uneLigne) {
    uneLigne_ = uneLigne;
    for (QWidget* c : cartes_) grille_->removeWidget(c);
    // QGridLayout remembers the stretch of emptied columns. Left at 1, columns 2 and 3 would keep
    // half the width blank after a return to two columns.
    for (int i = 0; i < 4; ++i) {
        grille_->setColumnStretch(i, 0);
    }
    const int ecart = uneLigne ? 12 : 10;
    grille_->setHorizontalSpacing(ecart);
    grille_->setVerticalSpacing(ecart);
    for (int i = 0; i < cartes_.size(); ++i) {
        if (uneLigne)
            grille_->addWidget(cartes_[i], 0, i);
        else
            grille_->addWidget(cartes_[i], i / 2, i % 2);
    }
    for (int i = 0; i < (uneLigne ? 4 : 2); ++i) grille_->setColumnStretch(i, 1);
}

void Row4::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // At 700 px the cards stay two by two, at 701 they form one row. The grid is rebuilt only when
    // the threshold is crossed, not at each resize step.
    const bool une = width() > 700;
    if (une != uneLigne_) disposer(une);
}

// --- Share bar

BarrePart::BarrePart(double part, QColor couleur, QWidget* parent)
    : QWidget(parent), part_(std::clamp(part, 0.0, 1.0)), couleur_(couleur) {
    // The painting relies on this height: 6 px with a corner radius of 3 gives fully rounded ends.
    setFixedHeight(6);
    setMinimumWidth(40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void BarrePart::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fond = couleur_;
    fond.setAlphaF(0.15f);
    const QRectF r = QRectF(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawRoundedRect(r, 3, 3);
    // A zero share leaves only the pale track. Otherwise the fill takes its part of the width:
    // 0.25 of 200 px is 50 px. The constructor's clamp keeps it from running past the track.
    if (part_ > 0) {
        p.setBrush(couleur_);
        p.drawRoundedRect(QRectF(r.left(), r.top(), r.width() * part_, r.height()), 3, 3);
    }
}

// --- Payment modes

ModesPaiementSection::ModesPaiementSection(const QList<StatModePaiement>& modes, int rayon, int rayonSurligne,
                                           QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("sectionModes"));
    // One total serves the legend and the bars, so both show the same shares.
    const Montant total = statsregles::totalModes(modes);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    auto* haut = carte(this);
    auto* h = new QHBoxLayout(haut);
    h->setContentsMargins(14, 12, 14, 12);
    h->setSpacing(18);
    pie_ = new CamembertModes(rayon, rayonSurligne, haut);
    pie_->setObjectName(QStringLiteral("camembertModes"));
    pie_->definir(modes);
    // The pie is both sender and receiver: its hover signal feeds its own highlight slot, without
    // the section taking part.
    connect(pie_, &CamembertModes::survol, pie_, &CamembertModes::definirSurligne);
    h->addWidget(pie_, 0, Qt::AlignVCenter);
    auto* legende = new QVBoxLayout;
    legende->setSpacing(6);
    for (const StatModePaiement& m : modes) {
        auto* l = new QHBoxLayout;
        // The dot has the mode's raw colour, while the pictogram beside it goes through `lisible`.
        auto* point = new QLabel(
            QStringLiteral("<span style=\"color:%1\">●</span>").arg(QColor::fromRgba(m.couleur()).name()), haut);
        l->addWidget(point);
        l->addWidget(pictogramme(glypheMode(m), teinteMode(m), 16, haut));
        auto* libelle = new QLabel(m.label(), haut);
        l->addWidget(libelle, 1);
        const QString p = statsregles::pourcent1(statsregles::part(m.montant, total) * 100.0) + QLatin1Char('%');
        parts_.append(p);
        auto* pc = new QLabel(p, haut);
        pc->setObjectName(QStringLiteral("partLegende"));
        apparence::texte(pc, 13, 700);
        l->addWidget(pc);
        legende->addLayout(l);
    }
    legende->addStretch();
    h->addLayout(legende, 1);
    v->addWidget(haut);

    auto* lignes = carte(this);
    auto* lv = new QVBoxLayout(lignes);
    lv->setContentsMargins(14, 8, 14, 8);
    lv->setSpacing(6);
    for (int i = 0; i < modes.size(); ++i) {
        const StatModePaiement& m = modes[i];
        // A rule between rows only: three modes get two.
        if (i > 0) {
            auto* filet = new QFrame(lignes);
            filet->setObjectName(QStringLiteral("filetStats"));
            filet->setFixedHeight(1);
            lv->addWidget(filet);
        }
        // Fixed at building for the amount and the bar, whereas the pictogram asks `teinteMode`
        // again.
        const QColor c = lisible(QColor::fromRgba(m.couleur()));
        auto* l1 = new QHBoxLayout;
        l1->addWidget(pictogramme(glypheMode(m), teinteMode(m), 18, lignes));
        auto* libelle = new QLabel(m.label(), lignes);
        apparence::texte(libelle, 14, 600);
        l1->addWidget(libelle, 1);
        auto* montant = new QLabel(QStringLiteral("<span style=\"color:%1\">%2</span>")
                                       .arg(c.name(), Formatters::fcfa(m.montant).toHtmlEscaped()),
                                   lignes);
        montant->setObjectName(QStringLiteral("montantMode"));
        apparence::texte(montant, 14, 800);
        l1->addWidget(montant);
        lv->addLayout(l1);
        auto* l2 = new QHBoxLayout;
        l2->addWidget(new BarrePart(statsregles::part(m.montant, total), c, lignes), 1);
        auto* nb = new QLabel(QString::number(m.nb) + QStringLiteral(" vente(s)"), lignes);
        apparence::texte(nb, 11);
        apparence::ton(nb, apparence::Ton::secondaire);
        l2->addWidget(nb);
        lv->addLayout(l2);
    }
    v->addWidget(lignes);
}

// --- Glossary

const QList<std::pair<QString, QString>>& LegendeStatistiques::entrees() {
    // Built on the first call and then shared: callers get a reference to one list that lives
    // until the program ends. The order here is the order of the rows on screen.
    static const QList<std::pair<QString, QString>> e{
        {QStringLiteral("KPI"), QStringLiteral("Key Performance Indicator — indicateur clé de performance")},
        {QStringLiteral("CA"),
         QStringLiteral("Chiffre d'affaires — total des revenus générés (montant total facturé)")},
        {QStringLiteral("Encaissé"), QStringLiteral("Montant effectivement reçu (cash + mobile + carte)")},
        {QStringLiteral("Crédit accordé"),
         QStringLiteral(
             "Crédit accordé pendant la période (CA − Encaissé) — un flux, pas forcément encore dû aujourd'hui")},
        {QStringLiteral("Créances actuelles"),
         QStringLiteral(
             "Solde clients réellement dû à l'instant, tous confondus — indépendant de la période sélectionnée")},
        {QStringLiteral("Panier moyen"), QStringLiteral("CA total divisé par le nombre de ventes")},
        {QStringLiteral("Net Encaissé"),
         QStringLiteral("Toutes méthodes de paiement confondues (espèces + mobile + carte) : Encaissé + Avoirs créés + "
                        "Versement compte − Retours − Dépenses − Avoirs payés. Pour vérifier le tiroir-caisse "
                        "physique, utilisez l'écran Arrêt de caisse.")},
        {QStringLiteral("FCFA"), QStringLiteral("Franc CFA — devise utilisée pour tous les montants")},
        {QStringLiteral("Retours"), QStringLiteral("Montant total des produits retournés par les clients")},
        {QStringLiteral("Avoirs créés"),
         QStringLiteral(
             "Trop-perçu sur une vente ou création manuelle — argent réellement entré, transformé en crédit client")},
        {QStringLiteral("Versement compte"),
         QStringLiteral("Trop-perçu crédité sur le compte d'un client PENDANT une vente — distinct de \"Vers. Client\" "
                        "(un remboursement dédié, pas lié à une vente)")},
        {QStringLiteral("Avoirs payés"),
         QStringLiteral("Montant réglé quand un client vient récupérer son avoir, tous modes de paiement confondus")},
        {QStringLiteral("Bénéfice (approx.)"),
         QStringLiteral("CA − coût des produits vendus, au prix d'achat ACTUEL de chaque produit — une approximation, "
                        "pas un calcul exact si les prix d'achat ont changé depuis la vente")},
    };
    return e;
}

LegendeStatistiques::LegendeStatistiques(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("glossaireStats"));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(14, 10, 14, 10);
    v->setSpacing(8);
    // The header is a widget of its own so that `mousePressEvent` can test a press against its
    // rectangle.
    entete_ = new QWidget(this);
    entete_->setObjectName(QStringLiteral("enteteGlossaire"));
    entete_->setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(entete_);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(pictogramme(icones::info, Accent::bleu, 18, entete_));
    auto* t = new QLabel(QStringLiteral("Glossaire & abréviations"), entete_);
    apparence::texte(t, 14, 700);
    h->addWidget(t, 1);
    chevron_ = new QLabel(entete_);
    chevron_->setObjectName(QStringLiteral("chevronGlossaire"));
    h->addWidget(chevron_);
    v->addWidget(entete_);

    corps_ = new QWidget(this);
    corps_->setObjectName(QStringLiteral("corpsGlossaire"));
    auto* g = new QGridLayout(corps_);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(14);
    g->setVerticalSpacing(6);
    auto* filet = new QFrame(corps_);
    filet->setObjectName(QStringLiteral("filetStats"));
    filet->setFixedHeight(1);
    // Spans both columns in row 0, which is why the terms start at row 1.
    g->addWidget(filet, 0, 0, 1, 2);
    int r = 1;
    for (const auto& [terme, definition] : entrees()) {
        auto* a = new QLabel(terme, corps_);
        apparence::texte(a, 13, 700);
        a->setFixedWidth(150);
        a->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto* b = new QLabel(definition, corps_);
        b->setWordWrap(true);
        apparence::texte(b, 13);
        g->addWidget(a, r, 0);
        g->addWidget(b, r, 1);
        ++r;
    }
    g->setColumnStretch(1, 1);
    v->addWidget(corps_);
    // Folded at first, with the matching chevron. `deplie_` has to start false as well, or the
    // first press would leave the body hidden.
    corps_->setVisible(false);
    chevron_->setPixmap(icones::pixmap(icones::deplier, couleur(Accent::gris), 20));
}

void LegendeStatistiques::basculer() {
    deplie_ = !deplie_;
    corps_->setVisible(deplie_);
    // The pixmap is a finished image, so it is made again at each toggle, in the grey of the theme
    // in force.
    chevron_->setPixmap(icones::pixmap(deplie_ ? icones::replier : icones::deplier, couleur(Accent::gris), 20));
}

void LegendeStatistiques::mousePressEvent(QMouseEvent* e) {
    // Event position and header geometry are both in this frame's coordinates, so no mapping is
    // needed. Presses on the header's labels arrive here because the labels leave them unhandled;
    // presses on the open body change nothing.
    if (entete_->geometry().contains(e->position().toPoint())) basculer();
    QFrame::mousePressEvent(e);
}

}  // namespace stats
