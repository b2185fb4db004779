/*
 * Shows the returns of a period as a table or as cards, beside the detail of the chosen one, and
 * lets the user cancel it, reprint its ticket or print the whole list. The filters write into
 * `etat_`; `_chargerPage` copies that state into a background task, whose answer is written back
 * into `etat_` and then drawn by the `afficher…` methods. Those methods read `etat_` alone, so a
 * change must be stored there before they are called. `disposer` closes the list and detail
 * displays, since the selection and the width together decide which panels are visible.
 */
#include "screens/retours/journal_retour_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/retours/retour_produit_etat.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"

#include <QComboBox>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <mutex>

namespace {

const QString kDfJ = QStringLiteral("dd/MM/yyyy");
// Under this width in pixels, cards replace the table, and the list and the detail take turns in
// the same space.
constexpr int kEtroitJournal = 700;

// The badge colours (text, ground) of a status or a refund mode.
std::pair<QColor, QColor> teinteBadge(bool annule, bool statut, const QString& mode) {
    const bool sombre = AppTheme::courant().sombre;
    const QColor vert = AppTheme::couleur(RoleCouleur::succes);
    const QColor rouge = AppTheme::couleur(RoleCouleur::erreur);
    const QColor bleu = AppTheme::couleur(RoleCouleur::information);
    // `statut` says which badge is wanted: the status badge looks at `annule` alone and the mode
    // badge at `mode` alone, so the other argument has no effect.
    QColor t = statut ? (annule ? rouge : vert) : (mode == u"compte" ? bleu : vert);
    QColor f = t;
    // The ground is the text colour made nearly transparent, a little stronger on a dark theme:
    // alpha 50 instead of 30, out of 255.
    f.setAlpha(sombre ? 50 : 30);
    return {t, f};
}

QString texteModeBadge(const QString& mode) {
    // Any mode other than "compte" reads as cash, an empty one included; `teinteBadge` follows the
    // same split, so text and colour agree.
    return mode == u"compte" ? QStringLiteral("Crédit") : QStringLiteral("Espèces");
}
QString texteStatutBadge(const LigneHistoriqueRetour& r) {
    return r.estAnnule() ? QStringLiteral("Annulé") : QStringLiteral("Valide");
}

QLabel* etiquetteJournal(const QString& t, QWidget* parent, int taille = 0, int graisse = 0) {
    auto* l = new QLabel(t, parent);
    // A size of 0 leaves the label's default font alone, and `graisse` is then ignored.
    if (taille) apparence::texte(l, taille, graisse);
    return l;
}

QToolButton* boutonOutil(icones::Glyphe g, const char* nom, const QString& info, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(nom));
    b->setIcon(icones::icone(g, [] { return AppTheme::courant().texte; }));
    b->setIconSize({20, 20});
    b->setAutoRaise(true);
    b->setToolTip(info);
    return b;
}

}  // namespace

// ---------------------------------------------------------------- models

QVariant JournalRetoursModele::data(const QModelIndex& i, int role) const {
    // An index past the rows now held gets an empty value instead of reading outside the list.
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const LigneHistoriqueRetour& r = lignes().at(i.row());
    const int c = i.column();
    const bool choisi = choisie(r.id);
    switch (role) {
        case RetourRole:
            // Gives the row's rank in the page, not the return's number; the rank is what
            // `_chargerDetail` expects.
            return QVariant::fromValue(i.row());
        case Qt::DisplayRole:
            switch (c) {
                case Numero:
                    return QString::number(r.id);
                case Date:
                    return r.createdAt.toString(kDfJ);
                case Heure:
                    return r.heure;
                case Client:
                    return r.clientNom;
                case Serveur:
                    return r.serveurNom && !r.serveurNom->isEmpty() ? *r.serveurNom : QStringLiteral("—");
                case Montant:
                    return texteMontant(r.montantTotal, StyleMontant::ecran);
                case Mode:
                    return texteModeBadge(r.modeRemboursement);
                case Statut:
                    return texteStatutBadge(r);
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            // The order of these tests sets the priority: badge colours first, then the grey of a
            // cancelled return, then the accent of the selection. The number of a chosen cancelled
            // return therefore stays grey.
            if (c == Mode || c == Statut) return teinteBadge(r.estAnnule(), c == Statut, r.modeRemboursement).first;
            if (r.estAnnule()) return AppTheme::courant().texteSecondaire;
            if (choisi && c == Numero) return AppTheme::couleur(RoleCouleur::accent);
            return {};
        case Qt::BackgroundRole: {
            // Same priority as for the text. A cancelled return keeps its grey ground when chosen,
            // and the bold number from the font role is what still marks it.
            if (c == Mode || c == Statut) return teinteBadge(r.estAnnule(), c == Statut, r.modeRemboursement).second;
            if (r.estAnnule()) {
                QColor g = AppTheme::courant().texteSecondaire;
                g.setAlpha(40);
                return g;
            }
            if (choisi) {
                QColor a = AppTheme::courant().primaire;
                a.setAlpha(45);
                return a;
            }
            return {};
        }
        case Qt::FontRole:
            if ((choisi && c == Numero) || c == Montant) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::TextAlignmentRole:
            // The flags are turned into a plain int, the form in which a view can read an
            // alignment from a QVariant.
            if (c == Montant) return int(Qt::AlignRight | Qt::AlignVCenter);
            if (c == Client || c == Serveur || c == Date || c == Heure) return int(Qt::AlignLeft | Qt::AlignVCenter);
            return int(Qt::AlignCenter);
        default:
            return {};
    }
}

QVariant JournalRetoursModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    // These alignments repeat those of `data`, so a change to one column must be made in both
    // places for the heading to stay above its values.
    if (role == Qt::TextAlignmentRole) {
        if (section == Montant) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (section == Mode || section == Statut || section == Numero) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    // Titles are found by section number, so their order must be that of the model's columns; a
    // new column needs its title at the same position.
    static const QStringList t{QStringLiteral("N°"),     QStringLiteral("Date"),    QStringLiteral("Heure"),
                               QStringLiteral("Client"), QStringLiteral("Serveur"), QStringLiteral("Montant"),
                               QStringLiteral("Mode"),   QStringLiteral("Statut")};
    // `value` answers an empty string for a section beyond the list, where indexing would be out
    // of bounds.
    return t.value(section);
}

QVariant DetailRetourModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const LigneRetour& l = lignes().at(i.row());
    if (role == Qt::DisplayRole) {
        switch (i.column()) {
            case Produit:
                return l.produit.nom;
            case Qte:
                return retoursecran::nfQ(l.quantite);
            case PrixUnitaire:
                return Formatters::nombre(l.prixUnitaire);
            case Montant:
                // The amount is not read from the line but computed from its price and quantity: 3
                // units at 500 show 1500.
                return Formatters::nombre(l.prixUnitaire * l.quantite);
            default:
                return {};
        }
    }
    if (role == Qt::TextAlignmentRole) {
        if (i.column() == Qte) return int(Qt::AlignCenter);
        if (i.column() == Produit) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

QVariant DetailRetourModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        // Mirrors the alignment of the cells in `data`: quantity centred, product on the left,
        // both prices on the right.
        if (section == Qte) return int(Qt::AlignCenter);
        if (section == Produit) return int(Qt::AlignLeft | Qt::AlignVCenter);
        return int(Qt::AlignRight | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    static const QStringList t{QStringLiteral("Produit"), QStringLiteral("Qté"), QStringLiteral("P.U."),
                               QStringLiteral("Montant")};
    return t.value(section);
}

// ---------------------------------------------------------------- cards

QSize CarteRetourDelegue::sizeHint(const QStyleOptionViewItem& o, const QModelIndex&) const {
    // `paint` places everything for this height: 96 less 4 at each edge gives a card of 88, and
    // less 8 of inner margin a zone of 72. The heading takes 0 to 20, the client 24 to 44 and the
    // total 46 to 72, so a smaller height would make them overlap.
    return {o.rect.width(), 96};
}

void CarteRetourDelegue::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const {
    const auto* m = qobject_cast<const JournalRetoursModele*>(i.model());
    // The row is read straight from `JournalRetoursModele`, not through roles, so with any other
    // model, a proxy included, the cards stay blank.
    if (!m) return;
    const LigneHistoriqueRetour& r = m->retour(i.row());
    const ThemeTolvane& t = AppTheme::courant();
    // The early return stands before this `save`, so each `save` meets its `restore` and the
    // painter goes back to the view unchanged for the next card.
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRectF carte = QRectF(o.rect).adjusted(2, 4, -2, -4);
    QPainterPath chemin;
    chemin.addRoundedRect(carte, 8, 8);
    QColor fond = t.fondCarte;
    // A cancelled card moves away from the normal ground in the direction that shows on the theme:
    // lighter on dark, darker on light.
    if (r.estAnnule()) fond = t.sombre ? fond.lighter(115) : fond.darker(106);
    p->fillPath(chemin, fond);
    p->setPen(QPen(t.bordure, 1));
    p->drawPath(chemin);
    const QRectF zone = carte.adjusted(12, 8, -12, -8);
    const QColor texte = r.estAnnule() ? t.texteSecondaire : t.texte;
    QFont f = o.font;
    // Draws a pill as wide as its text plus 14. The point is its top right corner when `aDroite`
    // is true, else its top left: a text of 40 makes a width of 54, which from a right edge at 300
    // starts at 246. It changes the painter's font and pen, so each text drawn after a badge must
    // set both again.
    auto badge = [&](const QString& s, const std::pair<QColor, QColor>& c, QPointF droiteOuGauche, bool aDroite) {
        QFont fb = o.font;
        fb.setPixelSize(11);
        fb.setBold(true);
        p->setFont(fb);
        const int w = QFontMetrics(fb).horizontalAdvance(s) + 14;
        QRectF b(aDroite ? droiteOuGauche.x() - w : droiteOuGauche.x(), droiteOuGauche.y(), w, 20);
        QPainterPath pb;
        pb.addRoundedRect(b, 10, 10);
        p->fillPath(pb, c.second);
        p->setPen(c.first);
        p->drawText(b, Qt::AlignCenter, s);
    };
    f.setPixelSize(13);
    f.setBold(true);
    p->setFont(f);
    p->setPen(texte);
    // The 80 taken off the width keep the heading clear of the status badge drawn at the right end
    // of the same row.
    p->drawText(QRectF(zone.left(), zone.top(), zone.width() - 80, 20), Qt::AlignLeft | Qt::AlignVCenter,
                QStringLiteral("#%1  ").arg(r.id) + r.createdAt.toString(QStringLiteral("dd/MM/yyyy HH:mm")));
    badge(texteStatutBadge(r), teinteBadge(r.estAnnule(), true, r.modeRemboursement), zone.topRight(), true);
    f.setBold(false);
    f.setPixelSize(14);
    p->setFont(f);
    p->setPen(texte);
    p->drawText(QRectF(zone.left(), zone.top() + 24, zone.width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(f).elidedText(r.clientNom, Qt::ElideRight, int(zone.width())));
    badge(texteModeBadge(r.modeRemboursement), teinteBadge(false, false, r.modeRemboursement),
          QPointF(zone.left(), zone.bottom() - 22), false);
    f.setBold(true);
    f.setPixelSize(17);
    p->setFont(f);
    p->setPen(texte);
    // Shares the bottom band with the mode badge: the badge holds the left end and the amount is
    // aligned to the right.
    p->drawText(QRectF(zone.left(), zone.bottom() - 26, zone.width(), 26), Qt::AlignRight | Qt::AlignVCenter,
                texteMontant(r.montantTotal, StyleMontant::ecran));
    p->restore();
}

// ---------------------------------------------------------------- screen

JournalRetourScreen::JournalRetourScreen(DatabaseService& db, const SessionUtilisateur& session,
                                         ImprimanteTicket& imprimante, const Horloge& horloge, bool dansDialogue,
                                         QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      imprimante_(imprimante),
      horloge_(horloge),
      service_(db, session, horloge),
      etat_(horloge.maintenant()),
      dansDialogue_(dansDialogue) {
    setObjectName(QStringLiteral("JournalRetourScreen"));
    debounce_ = new QTimer(this);
    debounce_->setSingleShot(true);
    // Typing restarts this delay, so the database is read once the user has paused for 400 ms
    // rather than at each letter.
    debounce_->setInterval(400);
    connect(debounce_, &QTimer::timeout, this, &JournalRetourScreen::_charger);
    // The widgets must exist before the first reading, because `_charger` redraws the list and the
    // detail at once to show the wait.
    construire();
    _charger();
    // The waiters are read once, apart from the pages, so reloading the journal does not refresh
    // this list. The task works on its own copy of the service.
    RetourProduitService s = service_;
    tache::lancer(
        this, [s]() mutable { return s.getServeursAyantRetour(); },
        [this](tache::Issue<QList<ServeurRetour>> r) {
            // On failure the box keeps the single "Tous" entry put there by `construireFiltres`,
            // and the journal works without this filter.
            if (!r.ok()) return;
            etat_.serveurs = *r;
            // Clearing and refilling moves the current index; the blocker keeps those moves from
            // being taken for a choice.
            const QSignalBlocker b(serveur_);
            serveur_->clear();
            // "Tous" must come first and carry an invalid value: `choisirServeur` goes back to
            // index 0 for no waiter, and the box's handler reads an invalid value as no filter.
            serveur_->addItem(QStringLiteral("Tous"), QVariant());
            for (const ServeurRetour& sr : etat_.serveurs) serveur_->addItem(sr.nom, sr.id);
        });
}

void JournalRetourScreen::construire() {
    BarreTitre titre = barreTitre(this, icones::horlogeRetour, QStringLiteral("Journal des retours"));
    auto* rafraichir =
        boutonOutil(icones::actualiser, "rafraichirJournalRetours", QStringLiteral("Actualiser"), titre.barre);
    connect(rafraichir, &QToolButton::clicked, this, &JournalRetourScreen::_charger);
    titre.disposition->insertWidget(0, rafraichir);
    titre.titre->setAlignment(Qt::AlignCenter);
    fermer_ = boutonOutil(icones::fermer, "fermerJournalRetours", QStringLiteral("Fermer"), titre.barre);
    connect(fermer_, &QToolButton::clicked, this, &JournalRetourScreen::fermetureDemandee);
    titre.disposition->addWidget(fermer_);
    // Over the main page, an empty space of the same width keeps the title centred.
    if (!dansDialogue_) {
        fermer_->setEnabled(false);
        QSizePolicy sp = fermer_->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        fermer_->setSizePolicy(sp);
        fermer_->hide();
    }
    QVBoxLayout* c = listeperiode::page(this, titre.barre, {14, 10, 14, 10});
    QWidget* contenu = c->parentWidget();
    c->addWidget(construireFiltres(contenu));
    // Trying again goes through `_chargerPage`, which keeps the current page, whereas "Actualiser"
    // goes through `_charger` and returns to the first.
    echec_ = new listeperiode::EchecLecture(contenu, QStringLiteral("les retours"), [this] { _chargerPage(); });
    c->addWidget(echec_, 0, Qt::AlignTop);

    auto* corps = new QWidget(contenu);
    corps_ = corps;
    auto* hc = new QHBoxLayout(corps);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(0);
    hc->addWidget(construireListe(corps), 1);
    hc->addWidget(construireDetail(corps));
    c->addWidget(corps, 1);
    c->addWidget(construirePied(contenu));
    // These calls come after every panel is built, because each of the first two ends in
    // `disposer`, which touches the list, the detail, the foot and the failure notice together.
    afficherListe();
    afficherDetail();
    afficherPied();
}

// The filters: the period, the search, the status, mode and waiter lists, "Rechercher" and the print.
QWidget* JournalRetourScreen::construireFiltres(QWidget* contenu) {
    const listeperiode::Filtres f = listeperiode::filtres(contenu, QStringLiteral("filtresJournalRetours"),
                                                          etat_.debut.date(), etat_.fin, horloge_.aujourdhui());
    QWidget* barre = f.barre;
    FluxCentre* flux = f.flux;
    barrePeriode_ = f.periode;
    du_ = barrePeriode_->champDu();
    au_ = barrePeriode_->champAu();
    du_->setObjectName(QStringLiteral("duJournalRetours"));
    au_->setObjectName(QStringLiteral("auJournalRetours"));
    // A chosen date is stored but starts no reading, unlike the status, mode and waiter lists, so
    // both ends of the period can be set before one search.
    connect(du_, &ChampDate::choisie, this, &JournalRetourScreen::definirDu);
    connect(au_, &ChampDate::choisie, this, &JournalRetourScreen::definirAu);
    recherche_ = new QLineEdit;
    recherche_->setObjectName(QStringLiteral("rechercheJournalRetours"));
    recherche_->setPlaceholderText(QStringLiteral("Client, téléphone ou N°…"));
    recherche_->setFixedWidth(200);
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    // `textEdited` is sent for the user's typing and not for text set by code, so filling the
    // field from the program starts no search.
    connect(recherche_, &QLineEdit::textEdited, this, &JournalRetourScreen::_onClientChanged);
    connect(recherche_, &QLineEdit::returnPressed, this, [this] {
        // The pending delay is stopped first, or the same search would run a second time when it
        // ends.
        debounce_->stop();
        _charger();
    });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Recherche"), recherche_, barre));
    // Each entry pairs a displayed text, read as UTF-8 for its accents, with a plain code kept as
    // item data. That code is what reaches `etat_` and the service, so a label can change without
    // touching the filter.
    auto liste = [](const char* nom, std::initializer_list<std::pair<const char*, const char*>> entrees) {
        auto* b = new QComboBox;
        b->setObjectName(QString::fromLatin1(nom));
        for (const auto& [t, val] : entrees) b->addItem(QString::fromUtf8(t), QString::fromLatin1(val));
        return b;
    };
    statut_ = liste("statutJournalRetours", {{"Tous", "tous"}, {"Valide", "valide"}, {"Annulé", "annule"}});
    // `activated` answers a user's choice alone, so the `setCurrentIndex` made in `choisirStatut`
    // does not call back here and start a loop.
    connect(statut_, &QComboBox::activated, this, [this](int i) { choisirStatut(statut_->itemData(i).toString()); });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Statut"), statut_, barre));
    mode_ = liste("modeJournalRetours", {{"Tous", "tous"}, {"Espèces", "especes"}, {"Crédit compte", "compte"}});
    connect(mode_, &QComboBox::activated, this, [this](int i) { choisirMode(mode_->itemData(i).toString()); });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Mode"), mode_, barre));
    serveur_ = new QComboBox;
    serveur_->setObjectName(QStringLiteral("serveurJournalRetours"));
    serveur_->setMinimumWidth(130);
    serveur_->addItem(QStringLiteral("Tous"), QVariant());
    connect(serveur_, &QComboBox::activated, this, [this](int i) {
        const QVariant d = serveur_->itemData(i);
        // The validity test matters: an invalid value would convert to 0 and filter on a waiter
        // numbered 0 instead of lifting the filter.
        choisirServeur(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
    });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Serveur"), serveur_, barre));
    auto* rechercher = new QPushButton(QStringLiteral("Rechercher"), barre);
    rechercher->setObjectName(QStringLiteral("rechercherJournalRetours"));
    rechercher->setProperty("variante", "rempli");
    rechercher->setIcon(icones::icone(icones::loupe, RoleCouleur::surAccent));
    connect(rechercher, &QPushButton::clicked, this, [this] {
        // Stopped for the same reason as with the Enter key: one search, not two.
        debounce_->stop();
        _charger();
    });
    flux->addWidget(rechercher);
    imprimer_ = new QPushButton(QStringLiteral("Imprimer liste"), barre);
    imprimer_->setObjectName(QStringLiteral("imprimerListeRetours"));
    imprimer_->setProperty("variante", "contour");
    imprimer_->setIcon(icones::icone(icones::imprimante, [] { return AppTheme::courant().texte; }));
    connect(imprimer_, &QPushButton::clicked, this, &JournalRetourScreen::_imprimerListe);
    flux->addWidget(imprimer_);
    return barre;
}

// The returns of the period, as a table or as cards.
QWidget* JournalRetourScreen::construireListe(QWidget* corps) {
    zoneListe_ = new QWidget(corps);
    auto* vl = new QVBoxLayout(zoneListe_);
    vl->setContentsMargins(0, 0, 0, 0);
    pileListe_ = new QStackedWidget(zoneListe_);
    auto* attente = new QWidget(pileListe_);
    auto* va = new QVBoxLayout(attente);
    va->addStretch();
    va->addWidget(new Indicateur(28, {}, attente), 0, Qt::AlignCenter);
    va->addStretch();
    QLabel* vide = listeperiode::texteVide(pileListe_, QStringLiteral("Aucun retour sur cette période"),
                                           QStringLiteral("videJournalRetours"));
    modele_ = new JournalRetoursModele(this);
    table_ = listeperiode::table(pileListe_, QStringLiteral("tableJournalRetours"), modele_, 40, false);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) _chargerDetail(i.row());
    });
    cartes_ = new QListView(pileListe_);
    cartes_->setObjectName(QStringLiteral("cartesJournalRetours"));
    // The table and the cards share one model, so rows and selection are handed over once, and
    // switching between them at a resize needs no reading.
    cartes_->setModel(modele_);
    // The view does not take ownership of a delegate; making the view its parent is what frees it.
    cartes_->setItemDelegate(new CarteRetourDelegue(cartes_));
    // Qt's own selection is off because the chosen row is kept in `etat_.selection` and coloured
    // by the model.
    cartes_->setSelectionMode(QAbstractItemView::NoSelection);
    // Holds because `sizeHint` gives the same height for each row; cards of varying height would
    // require this to go.
    cartes_->setUniformItemSizes(true);
    cartes_->setSpacing(2);
    connect(cartes_, &QListView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) _chargerDetail(i.row());
    });
    // The order of these pages is used by number in `afficherListe` and `disposer`: 0 waiting, 1
    // empty, 2 table, 3 cards. Inserting a page means changing both.
    pileListe_->addWidget(attente);
    pileListe_->addWidget(vide);
    pileListe_->addWidget(table_);
    pileListe_->addWidget(cartes_);
    vl->addWidget(pileListe_);
    return zoneListe_;
}

// The chosen return: its lines, total and mode, with its cancel and print buttons.
QWidget* JournalRetourScreen::construireDetail(QWidget* corps) {
    detail_ = new QFrame(corps);
    detail_->setObjectName(QStringLiteral("detailJournalRetours"));
    auto* vd = new QVBoxLayout(detail_);
    vd->setContentsMargins(12, 0, 0, 0);
    vd->setSpacing(8);
    vd->addWidget(construireEnteteDetail());
    pileDetail_ = new QStackedWidget(detail_);
    auto* rien = construirePageInvite();
    auto* attenteDetail = construirePageAttenteDetail();
    auto* fiche = construireFiche();
    // `afficherDetail` picks these by number too: 0 the invitation to click, 1 the wait, 2 the
    // return itself.
    pileDetail_->addWidget(rien);
    pileDetail_->addWidget(attenteDetail);
    pileDetail_->addWidget(fiche);
    vd->addWidget(pileDetail_, 1);
    return detail_;
}

QWidget* JournalRetourScreen::construireEnteteDetail() {
    auto* entete = new QWidget(detail_);
    entete->setObjectName(QStringLiteral("enteteDetailRetour"));
    // A plain QWidget does not paint a style sheet's background unless this attribute is set.
    entete->setAttribute(Qt::WA_StyledBackground);
    auto* he = new QHBoxLayout(entete);
    he->setContentsMargins(8, 6, 8, 6);
    retourDetail_ = boutonOutil(icones::chevronGauche, "retourCartesRetours", QStringLiteral("Retour"), entete);
    connect(retourDetail_, &QToolButton::clicked, this, &JournalRetourScreen::retourALaListe);
    auto* iconeDetail = new QLabel(entete);
    icones::poser(iconeDetail, icones::annuler, RoleCouleur::texteSecondaire, 18);
    // This name is also how `disposer` finds the icon, and it uses the result without a null test,
    // so the two must be renamed together.
    iconeDetail->setObjectName(QStringLiteral("iconeDetailRetour"));
    he->addWidget(retourDetail_);
    he->addWidget(iconeDetail);
    he->addWidget(etiquetteJournal(QStringLiteral("DÉTAIL DU RETOUR"), entete, 13, 700), 1);
    return entete;
}

QWidget* JournalRetourScreen::construirePageInvite() {
    auto* rien = new QWidget(pileDetail_);
    auto* vr = new QVBoxLayout(rien);
    vr->addStretch();
    auto* main = new QLabel(rien);
    icones::poser(main, icones::mainPointant, RoleCouleur::texteSecondaire, 36);
    main->setAlignment(Qt::AlignCenter);
    auto* clic = new QLabel(QStringLiteral("Cliquez sur un retour"), rien);
    clic->setAlignment(Qt::AlignCenter);
    apparence::ton(clic, apparence::Ton::secondaire);
    vr->addWidget(main);
    vr->addWidget(clic);
    vr->addStretch();
    return rien;
}

QWidget* JournalRetourScreen::construirePageAttenteDetail() {
    auto* attenteDetail = new QWidget(pileDetail_);
    auto* vad = new QVBoxLayout(attenteDetail);
    vad->addStretch();
    vad->addWidget(new Indicateur(24, {}, attenteDetail), 0, Qt::AlignCenter);
    vad->addStretch();
    return attenteDetail;
}

// The return's heading, lines, total, mode and buttons.
QWidget* JournalRetourScreen::construireFiche() {
    auto* fiche = new QWidget(pileDetail_);
    auto* vf = new QVBoxLayout(fiche);
    vf->setContentsMargins(0, 0, 0, 0);
    vf->setSpacing(6);
    auto* l1 = new QWidget(fiche);
    auto* h1 = new QHBoxLayout(l1);
    h1->setContentsMargins(0, 0, 0, 0);
    // The labels of this page start empty and are filled by `afficherDetail` at each selection.
    titreDetail_ = etiquetteJournal(QString(), l1, 16, 800);
    titreDetail_->setObjectName(QStringLiteral("titreDetailRetour"));
    dateDetail_ = etiquetteJournal(QString(), l1);
    apparence::ton(dateDetail_, apparence::Ton::secondaire);
    h1->addWidget(titreDetail_, 1);
    h1->addWidget(dateDetail_);
    vf->addWidget(l1);
    clientDetail_ = etiquetteJournal(QString(), fiche);
    clientDetail_->setObjectName(QStringLiteral("clientDetailRetour"));
    serveurDetail_ = etiquetteJournal(QString(), fiche);
    serveurDetail_->setObjectName(QStringLiteral("serveurDetailRetour"));
    vf->addWidget(clientDetail_);
    vf->addWidget(serveurDetail_);
    vf->addWidget(construireLignesDetail(fiche), 1);
    auto* lt = new QWidget(fiche);
    auto* ht = new QHBoxLayout(lt);
    ht->setContentsMargins(0, 0, 0, 0);
    ht->addWidget(etiquetteJournal(QStringLiteral("Total à rembourser"), lt, 14, 600), 1);
    totalDetail_ = etiquetteJournal(QString(), lt, 16, 800);
    totalDetail_->setObjectName(QStringLiteral("totalDetailRetour"));
    ht->addWidget(totalDetail_);
    vf->addWidget(lt);
    modeDetail_ = etiquetteJournal(QString(), fiche);
    modeDetail_->setObjectName(QStringLiteral("modeDetailRetour"));
    vf->addWidget(modeDetail_);
    vf->addWidget(construireActionsDetail(fiche));
    return fiche;
}

QWidget* JournalRetourScreen::construireLignesDetail(QWidget* fiche) {
    auto* lieu = new QWidget(fiche);
    auto* vl = new QVBoxLayout(lieu);
    vl->setContentsMargins(0, 0, 0, 0);
    echecDetail_ = new listeperiode::EchecLecture(lieu, QStringLiteral("les lignes du retour"), [this] {
        // Trying again needs a rank, but only the chosen return is kept, so its rank is looked up
        // by id in the current rows. If it is no longer among them, nothing is read.
        if (!etat_.selection) return;
        for (int i = 0; i < etat_.lignes.size(); ++i)
            if (etat_.lignes.at(i).id == etat_.selection->id) return _chargerDetail(i);
    });
    vl->addWidget(echecDetail_);
    pileLignes_ = new QStackedWidget(lieu);
    auto* aucune = new QLabel(QStringLiteral("Aucune ligne"), pileLignes_);
    aucune->setAlignment(Qt::AlignCenter);
    apparence::ton(aucune, apparence::Ton::secondaire);
    auto* lignes = new QTableView(pileLignes_);
    lignes->setObjectName(QStringLiteral("lignesDetailRetour"));
    modeleDetail_ = new DetailRetourModele(lignes);
    lignes->setModel(modeleDetail_);
    lignes->verticalHeader()->hide();
    lignes->setSelectionMode(QAbstractItemView::NoSelection);
    lignes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lignes->setShowGrid(false);
    lignes->setAlternatingRowColors(true);
    lignes->setWordWrap(false);
    lignes->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise put this column back to its
    // contents' width.
    lignes->horizontalHeader()->setSectionResizeMode(DetailRetourModele::Produit, QHeaderView::Stretch);
    // Page 0 says there is no line and page 1 holds them; `afficherDetail` chooses between the two
    // by number.
    pileLignes_->addWidget(aucune);
    pileLignes_->addWidget(lignes);
    vl->addWidget(pileLignes_, 1);
    return lieu;
}

QWidget* JournalRetourScreen::construireActionsDetail(QWidget* fiche) {
    auto* actions = new QWidget(fiche);
    auto* ha = new QHBoxLayout(actions);
    ha->setContentsMargins(0, 0, 0, 0);
    ha->addStretch();
    // Both buttons are created visible here; `afficherDetail` shows or hides them for each return,
    // by its status and, for this one, the user's right.
    annuler_ = new QPushButton(QStringLiteral("Annuler"), actions);
    annuler_->setObjectName(QStringLiteral("annulerRetour"));
    annuler_->setProperty("variante", "danger");
    annuler_->setIcon(icones::icone(icones::annuler, RoleCouleur::surAccent));
    connect(annuler_, &QPushButton::clicked, this, &JournalRetourScreen::_annulerRetour);
    reimprimer_ = new QPushButton(QStringLiteral("Imprimer"), actions);
    reimprimer_->setObjectName(QStringLiteral("reimprimerRetour"));
    reimprimer_->setProperty("variante", "contour");
    reimprimer_->setIcon(icones::icone(icones::imprimante, [] { return AppTheme::courant().texte; }));
    connect(reimprimer_, &QPushButton::clicked, this, &JournalRetourScreen::_reimprimerTicket);
    ha->addWidget(annuler_);
    ha->addWidget(reimprimer_);
    return actions;
}

// The foot: the count, the period, the pages and the amount.
QWidget* JournalRetourScreen::construirePied(QWidget* contenu) {
    pied_ = new QWidget(contenu);
    pied_->setObjectName(QStringLiteral("piedJournalRetours"));
    auto* fp = new FluxCentre(pied_, 18, 6);
    nombre_ = etiquetteJournal(QString(), pied_, 14, 700);
    nombre_->setObjectName(QStringLiteral("nombreJournalRetours"));
    periode_ = etiquetteJournal(QString(), pied_);
    periode_->setObjectName(QStringLiteral("periodeJournalRetours"));
    apparence::ton(periode_, apparence::Ton::secondaire);
    auto* pager = new QWidget(pied_);
    auto* hp = new QHBoxLayout(pager);
    hp->setContentsMargins(0, 0, 0, 0);
    // The arrows are wired to the screen's page methods, and their enabled state is refreshed by
    // `afficherPied` after each reading.
    precedente_ = boutonOutil(icones::chevronGauche, "pagePrecedenteRetours", QStringLiteral("Page précédente"), pager);
    suivante_ = boutonOutil(icones::chevronDroit, "pageSuivanteRetours", QStringLiteral("Page suivante"), pager);
    page_ = etiquetteJournal(QString(), pager);
    page_->setObjectName(QStringLiteral("pageJournalRetours"));
    connect(precedente_, &QToolButton::clicked, this, &JournalRetourScreen::_pagePrecedente);
    connect(suivante_, &QToolButton::clicked, this, &JournalRetourScreen::_pageSuivante);
    hp->addWidget(precedente_);
    hp->addWidget(page_);
    hp->addWidget(suivante_);
    montant_ = etiquetteJournal(QString(), pied_, 16, 800);
    montant_->setObjectName(QStringLiteral("montantJournalRetours"));
    apparence::ton(montant_, apparence::Ton::accent);
    fp->addWidget(nombre_);
    fp->addWidget(periode_);
    fp->addWidget(pager);
    fp->addWidget(montant_);
    return pied_;
}

void JournalRetourScreen::disposer() {
    const int w = width();
    etroit_ = w < kEtroitJournal;
    const double e = JournalRetourEtat::echelle(w);
    // In a narrow window a selection gives the whole width to the detail; without one the list has
    // it. In a wide window both stay visible, chosen return or not.
    const bool detailSeul = etroit_ && etat_.selection.has_value();
    zoneListe_->setVisible(!detailSeul);
    detail_->setVisible(!etroit_ || detailSeul);
    if (etroit_) {
        // `setFixedWidth` sets both the minimum and the maximum, so both must be released here, or
        // the panel would keep its wide-window width after shrinking.
        detail_->setMinimumWidth(0);
        detail_->setMaximumWidth(QWIDGETSIZE_MAX);
    } else {
        // A screen 1500 wide has a scale of 1.1 and a panel of 396; at 900 the scale is 0.9 and
        // the panel 324.
        detail_->setFixedWidth(int(360 * e));
    }
    retourDetail_->setVisible(etroit_);
    detail_->findChild<QLabel*>(QStringLiteral("iconeDetailRetour"))->setVisible(!etroit_);
    pied_->setVisible(!detailSeul && !echec_->masque(etat_.lignes.isEmpty()));
    auto* h = table_->horizontalHeader();
    // Applies to all columns, so it comes before the client column is set to stretch and take what
    // the others leave.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->resizeSection(JournalRetoursModele::Numero, 60);
    h->resizeSection(JournalRetoursModele::Date, 105);
    h->resizeSection(JournalRetoursModele::Heure, 70);
    h->resizeSection(JournalRetoursModele::Serveur, int(100 * e));
    h->resizeSection(JournalRetoursModele::Montant, int(110 * e));
    h->resizeSection(JournalRetoursModele::Mode, int(85 * e));
    h->resizeSection(JournalRetoursModele::Statut, int(65 * e));
    h->setSectionResizeMode(JournalRetoursModele::Client, QHeaderView::Stretch);
    // A resize swaps table and cards just when rows are displayed; the waiting and empty pages
    // must stay as `afficherListe` set them.
    if (!etat_.chargementListe && !etat_.lignes.isEmpty()) pileListe_->setCurrentIndex(etroit_ ? 3 : 2);
}

void JournalRetourScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

void JournalRetourScreen::afficherListe() {
    // The model receives the chosen id along with the rows, which is how it knows the row to
    // highlight.
    modele_->definir(etat_.lignes, etat_.selection ? std::optional<qint64>(etat_.selection->id) : std::nullopt);
    // Loading is tested before emptiness, so a first reading shows the wait and not the message
    // for an empty period. `etroit_` dates from the last layout; the closing `disposer` corrects
    // the page if the width has changed.
    pileListe_->setCurrentIndex(etat_.chargementListe ? 0 : (etat_.lignes.isEmpty() ? 1 : (etroit_ ? 3 : 2)));
    imprimer_->setEnabled(!etat_.lignes.isEmpty());
    corps_->setVisible(!echec_->masque(etat_.lignes.isEmpty()));
    disposer();
}

void JournalRetourScreen::afficherDetail() {
    if (!etat_.selection) {
        pileDetail_->setCurrentIndex(0);
    } else if (etat_.chargementDetail) {
        pileDetail_->setCurrentIndex(1);
    } else {
        const LigneHistoriqueRetour& r = *etat_.selection;
        titreDetail_->setText(QStringLiteral("Retour %1").arg(r.id));
        dateDetail_->setText(r.createdAt.toString(kDfJ) + u' ' + r.heure);
        // A walk-in customer is recognised by this exact text, so changing the wording where
        // returns are recorded would make the line appear here.
        const bool passage = r.clientNom == u"Client de passage";
        clientDetail_->setVisible(!passage);
        clientDetail_->setText(r.clientNom + (r.clientTel.isEmpty() ? QString() : QStringLiteral(" — ") + r.clientTel));
        const bool serveur = r.serveurNom && !r.serveurNom->isEmpty();
        serveurDetail_->setVisible(serveur);
        // The text is set inside the test because the waiter's name is optional and reading it
        // when absent would be undefined.
        if (serveur) serveurDetail_->setText(QStringLiteral("Serveur : ") + *r.serveurNom);
        modeleDetail_->definir(etat_.detail);
        pileLignes_->setCurrentIndex(etat_.detail.isEmpty() ? 0 : 1);
        // Lines that could not be read say so in place of "Aucune ligne".
        if (etat_.echecDetail)
            echecDetail_->echoue(*etat_.echecDetail);
        else
            echecDetail_->hide();
        // The stack is hidden during a failure, since an empty list would otherwise say there is
        // no line beside the failure message.
        pileLignes_->setVisible(!etat_.echecDetail);
        totalDetail_->setText(Formatters::nombre(r.montantTotal));
        modeDetail_->setText(QStringLiteral("Mode : ") + (r.modeRemboursement == u"compte"
                                                              ? QStringLiteral("Crédit compte")
                                                              : QStringLiteral("Espèces")));
        annuler_->setVisible(JournalRetourEtat::peutAnnuler(session_, r));
        reimprimer_->setVisible(!r.estAnnule());
        pileDetail_->setCurrentIndex(2);
    }
    // Needed in each of the three cases: in a narrow window the presence of a selection decides
    // whether the list or the detail is shown.
    disposer();
}

void JournalRetourScreen::afficherPied() {
    nombre_->setText(etat_.texteNombre());
    periode_->setText(etat_.textePeriode());
    page_->setText(etat_.textePage());
    precedente_->setEnabled(etat_.precedenteActive());
    suivante_->setEnabled(etat_.suivanteActive());
    montant_->setText(QStringLiteral("Montant Total : ") + ::texteMontant(etat_.montant, StyleMontant::ecran));
}

void JournalRetourScreen::_charger() {
    // A change of filter can leave fewer pages than the current number, so a new search starts
    // from the first. Page moves call `_chargerPage` directly to keep theirs.
    etat_.page = 1;
    _chargerPage();
}

void JournalRetourScreen::_chargerPage() {
    etat_.chargementListe = true;
    // The selection goes before the reading because the new rows may not contain it; in a narrow
    // window this also brings the list back.
    etat_.selection.reset();
    etat_.detail.clear();
    afficherListe();
    afficherDetail();
    RetourProduitService s = service_;
    // The task reads this copy, not `etat_`, so the user can change a filter meanwhile without the
    // two threads sharing data, and the rows and the summary are read with the same filters.
    const JournalRetourEtat e = etat_;
    tache::lancer(
        this,
        [s, e]() mutable {
            auto lignes = s.getRetours(e.recherche, e.debut, e.fin, e.mode, JournalRetourEtat::kTaillePage, e.serveurId,
                                       e.statut, e.page);
            // The summary takes neither page nor page size: it covers every matching return. With
            // 250 of them, a page holds at most 100 rows while the foot shows 250 and their full
            // amount.
            auto resume = s.getRetoursResume(e.recherche, e.debut, e.fin, e.mode, e.serveurId, e.statut);
            return std::pair(lignes, resume);
        },
        [this](tache::Issue<std::pair<QList<LigneHistoriqueRetour>, ResumeRetours>> r) {
            // A failed read keeps the rows and totals shown and says so.
            if (echec_->lu(r)) {
                etat_.lignes = r->first;
                etat_.total = r->second.total;
                etat_.montant = r->second.montant;
            }
            // Done on success and failure alike, or a failed reading would leave the wait on
            // screen.
            etat_.chargementListe = false;
            // Counts finished readings, failed ones included.
            ++termines_;
            afficherListe();
            afficherPied();
        });
}

void JournalRetourScreen::_pageSuivante() {
    // `etat_.pageSuivante` has already moved the page when it answers true; at the last page it
    // answers false and nothing is read.
    if (etat_.pageSuivante()) _chargerPage();
}

void JournalRetourScreen::_pagePrecedente() {
    if (etat_.pagePrecedente()) _chargerPage();
}

void JournalRetourScreen::_onClientChanged(const QString& texte) {
    // The text is stored at once, so a reading started by another filter during the delay already
    // uses it.
    etat_.recherche = texte;
    debounce_->start();
}

void JournalRetourScreen::definirDu(const QDate& d) {
    etat_.debut = QDateTime(d, QTime(0, 0));
    barrePeriode_->definirDu(d);
    // The foot shows the new period right away; the rows follow at the next reading.
    afficherPied();
}

void JournalRetourScreen::definirAu(const QDate& d) {
    etat_.fin = d;
    barrePeriode_->definirAu(d);
    afficherPied();
}

void JournalRetourScreen::choisirStatut(const QString& s) {
    etat_.choisirStatut(s);
    // `findData` answers -1 for an unknown code, which would empty the box; the lower bound of 0
    // shows "Tous" instead.
    statut_->setCurrentIndex(std::max(0, statut_->findData(etat_.statut)));
    _charger();
}

void JournalRetourScreen::choisirMode(const QString& m) {
    etat_.choisirMode(m);
    mode_->setCurrentIndex(std::max(0, mode_->findData(etat_.mode)));
    _charger();
}

void JournalRetourScreen::choisirServeur(std::optional<qint64> id) {
    etat_.serveurId = id;
    // Without an id the box returns to "Tous", the entry kept at index 0.
    serveur_->setCurrentIndex(id ? std::max(0, serveur_->findData(*id)) : 0);
    _charger();
}

void JournalRetourScreen::retourALaListe() {
    // Dropping the selection is what makes `disposer` show the list again. The rows are still in
    // `etat_`, so nothing is read.
    etat_.selection.reset();
    etat_.detail.clear();
    afficherListe();
    afficherDetail();
}

void JournalRetourScreen::_chargerDetail(int rang) {
    if (rang < 0 || rang >= etat_.lignes.size()) return;
    // A copy of the row is kept, not a reference, so the selection survives a replacement of
    // `etat_.lignes`.
    etat_.selection = etat_.lignes.at(rang);
    etat_.chargementDetail = true;
    etat_.detail.clear();
    // The former failure is erased, or it would be shown again over the lines of this return.
    etat_.echecDetail.reset();
    // The model is updated directly to move the highlight, without the whole of `afficherListe`.
    modele_->definir(etat_.lignes, etat_.selection->id);
    afficherDetail();
    const qint64 id = etat_.selection->id;
    RetourProduitService s = service_;
    tache::lancer(
        this, [s, id]() mutable { return s.getDetailRetour(id); },
        [this, id](tache::Issue<QList<LigneRetour>> r) {
            // Counted before the test below, so answers that are then dropped count too.
            ++detailsTermines_;
            // Answers may come after the user has moved on: if return 12 is clicked and then 15,
            // the lines of 12 are dropped here instead of appearing under the heading of 15.
            if (!etat_.selection || etat_.selection->id != id) return;
            if (r.ok())
                etat_.detail = *r;
            else
                etat_.echecDetail = r.echec.estInjoignable();
            etat_.chargementDetail = false;
            afficherDetail();
        });
}

void journalretours::questionTicket(QWidget* ecran, const QString& texte, std::function<void(const QString&)> suite) {
    // The second text of each pair is the code passed to `suite`, so the caller tests "apercu" or
    // "imprimer" and not the label.
    choixImpression(ecran, QStringLiteral("ticketRetour"), QStringLiteral("Ticket de retour"), texte, 420,
                    {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
                     {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
                    std::move(suite));
}

void JournalRetourScreen::_reimprimerTicket() {
    // Tests the status again although the button is hidden for a cancelled return, since the
    // method can be called without the button.
    if (!etat_.selection || etat_.selection->estAnnule()) return;
    // Copied because the selection may change while the question is open; the ticket must be the
    // one named in it.
    const LigneHistoriqueRetour r = *etat_.selection;
    journalretours::questionTicket(this, JournalRetourEtat::texteRetour(r), [this, r](const QString& choix) {
        RetourProduitService s = service_;
        // The task captures pointers and plain copies rather than the screen, so it touches no
        // widget from its thread. The database and the printer must outlive it.
        DatabaseService* db = &db_;
        const QString login = session_.login();
        const qint64 id = r.id;
        ImprimanteTicket* imprimante = &imprimante_;
        tache::lancer(
            this,
            [s, db, imprimante, id, login]() mutable {
                // The settings are read in the task, at the moment of printing, so the ticket
                // follows the current configuration.
                const ConfigCave config = ParametresLecture(*db).getConfig();
                return std::pair(s.getTicketPourReimpression(id, config, login), imprimante->config());
            },
            [this, r, choix](tache::Issue<std::pair<std::optional<RetourTicketData>, TicketPrinterConfig>> e) {
                // Two cases share the message: the task failed, or it ran and found no data for
                // this return. The first test must come first, as there is no result to look into
                // after a failure.
                if (!e.ok() || !e->first) {
                    BarreMessage::erreur(this, QStringLiteral("Impossible de charger les données du retour"));
                    return;
                }
                const RetourTicketData& t = *e->first;
                const TicketPrinterConfig& c = e->second;
                retour_ticket_pdf::montrerOuImprimer(this, db_, session_, imprimante_, choix, t, c,
                                                     {QStringLiteral("retour"), r.id, r.clientNom, r.montantTotal});
            });
    });
}

void JournalRetourScreen::_annulerRetour() {
    // The right and the status are checked here as well as in the display, so a call that does not
    // come from the button obeys the same rule.
    if (!etat_.selection || !JournalRetourEtat::peutAnnuler(session_, *etat_.selection)) return;
    // The copy ties the confirmation to the return it names, whatever is selected when the user
    // answers.
    const LigneHistoriqueRetour r = *etat_.selection;
    DialogueSuperpose* d = confirmer(
        this,
        {QStringLiteral("Annuler le retour"),
         JournalRetourEtat::texteRetour(r) +
             QStringLiteral("\n\nLe stock repris sera de nouveau retiré et, en cas de crédit compte, le solde client "
                            "sera réajusté. Cette action est irréversible."),
         QStringLiteral("Oui, annuler le retour"), QStringLiteral("Non, garder")},
        [this, r](bool oui) {
            if (!oui) return;
            RetourProduitService s = service_;
            const qint64 id = r.id;
            tache::lancer(
                this, [s, id]() mutable { return s.annulerRetour(id); },
                [this, id](tache::Issue<ResultatAnnulationRetour> e) {
                    // A failure leaves the list and the selection as they are, so the user can try
                    // again on the same return.
                    if (const auto echec = tache::echecResultat(e, QStringLiteral("Erreur lors de l'annulation")))
                        return (void)BarreMessage::erreur(this, *echec);
                    // Cancelling changes the row's status and may change the summary, so both are
                    // read again from the first page, which also closes the detail.
                    _charger();
                    BarreMessage::info(this, QStringLiteral("Retour #%1 annulé avec succès").arg(id));
                });
        });
    // `confirmer` may give no dialog, hence the test.
    if (d) {
        d->setObjectName(QStringLiteral("annulationRetour"));
        // A click outside does not dismiss the question: the action cannot be undone, so it asks
        // for an explicit answer.
        d->definirFermableDehors(false);
    }
}

void JournalRetourScreen::_imprimerListe() {
    if (etat_.lignes.isEmpty()) return;
    RetourProduitService s = service_;
    // The filters are frozen at the click: the sentence of the dialog, the file's dates and the
    // printed rows all come from this copy, even if the screen's filters change while the dialog
    // is open.
    const JournalRetourEtat e = etat_;
    tache::lancer(
        this,
        [s, e]() mutable { return s.getRetoursResume(e.recherche, e.debut, e.fin, e.mode, e.serveurId, e.statut); },
        [this, s, e](tache::Issue<ResumeRetours> r) mutable {
            const ResumeRetours resume = r.ok() ? *r : ResumeRetours{};
            // Every matching return, read once the user chose, for every build of this use.
            struct Lecture {
                std::once_flag une;
                journalretourspdf::ListeRetours liste;
            };
            // Held by a shared pointer because a `once_flag` cannot be copied, while the function
            // below may be; its copies then share one reading.
            auto lecture = std::make_shared<Lecture>();
            impressionliste::imprimerListe(
                this, &db_,
                {.nomObjet = QStringLiteral("impressionJournalRetours"),
                 .texte = e.texteImpression(resume.total),
                 .prefixe = QStringLiteral("JournalRetours_"),
                 .du = e.debut.date(),
                 .au = e.fin,
                 .titreApercu = QStringLiteral("Aperçu — Journal des retours"),
                 .marge = 24},
                [s, e, resume, lecture](const impressionliste::ContexteListe& c) mutable {
                    // Several builds may ask for the list, for instance with another paper format:
                    // the first reads it and the others wait for it, then reuse it. If the reading
                    // throws, the flag stays unset and the next build tries again.
                    std::call_once(lecture->une, [&] {
                        // A page size of 0 takes the place of `kTaillePage`, as the listing needs
                        // all the rows and not the page on screen.
                        lecture->liste =
                            e.listePdf(s.getRetours(e.recherche, e.debut, e.fin, e.mode, 0, e.serveurId, e.statut, 1),
                                       resume.montant);
                    });
                    // Runs at each build, since fonts and format come from the context, whereas
                    // the rows are those already read.
                    return journalretourspdf::construireListePdf(c.config, c.gras, c.regulier, c.format, c.a4,
                                                                 lecture->liste);
                });
        });
}
