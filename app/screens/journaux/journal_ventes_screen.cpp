/*
 * Shows one sales journal, a paged list beside the detail of the chosen folio, and drives it from
 * the JournalEtat in etat_. A user's action changes etat_, then either redraws through afficher or
 * starts a task with tache::lancer; the task's second function writes the answer into etat_ and
 * redraws. The blocking reads work on copies of the filter, the page or the folio number, so the
 * bar can change meanwhile. Reprints and cancellations chain a dialog, a task and a closing step,
 * and hold the screen through a QPointer because it may be gone by then. Layout is decided last,
 * by disposer, from the width and the selection.
 */
#include "screens/journaux/journal_ventes_screen.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/impression_liste_boutique.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pages_partagees.h"
#include "screens/shared/widgets/relais_impression.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/shared/facture_vente.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"
#include "services/commandes/vente_en_attente_service.h"
#include "services/impression/ticket_printer_service.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

using journalpdf::Journal;

// A name outside the six, "gris" included, falls to the secondary text colour, so a new tone needs
// its own line here. The theme is asked at each call and nothing is kept, so the next repaint
// follows a change of theme.
QColor teinte(const QString& nom) {
    if (nom == u"rouge") return AppTheme::couleur(RoleCouleur::erreur);
    if (nom == u"vert") return AppTheme::couleur(RoleCouleur::succes);
    if (nom == u"orange") return AppTheme::couleur(RoleCouleur::avertissement);
    if (nom == u"bleu") return AppTheme::couleur(RoleCouleur::information);
    if (nom == u"violet") return AppTheme::couleur(RoleCouleur::etatViolet);
    if (nom == u"indigo") return AppTheme::couleur(RoleCouleur::etatIndigo);
    return AppTheme::courant().texteSecondaire;
}

// A badge: the text in its colour on a tint of it, in the middle of the cell.
class DelegueBadge : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        // One delegate serves the whole table: only a cell whose model answers TeinteRole becomes
        // a badge. The cards give no tint, so they take the standard painting too.
        const QVariant t = i.data(JournalModele::TeinteRole);
        if (!t.isValid()) return QStyledItemDelegate::paint(p, o, i);
        // The cell's panel is drawn first, without its text, from an option filled by the model.
        // It carries the selection and the grey ground of a cancelled row, which would otherwise
        // break off at each badge.
        QStyleOptionViewItem fond = o;
        initStyleOption(&fond, i);
        fond.text.clear();
        const QWidget* vue = o.widget;
        QStyle* style = vue ? vue->style() : QApplication::style();
        style->drawPrimitive(QStyle::PE_PanelItemViewItem, &fond, p, vue);
        const QString texte = i.data(Qt::DisplayRole).toString();
        QColor c = teinte(t.toString());
        // A cancelled row greys its mode badge, but the status badge keeps its own colour so that
        // the cancellation still stands out. LignesJournalModele does not answer AnnuleRole, so
        // the badges of the detail lines are not greyed.
        if (i.data(JournalModele::AnnuleRole).toBool() && i.column() != JournalModele::Statut)
            c = AppTheme::courant().texteSecondaire;
        QFont f = o.font;
        f.setPointSizeF(f.pointSizeF() * 0.9);
        f.setWeight(QFont::DemiBold);
        const QFontMetrics m(f);
        // The badge is sized on its text and centred in the cell: a text 40 wide gives 40 + 16 =
        // 56, that is 8 on each side, with 3 above and 3 below.
        const int w = m.horizontalAdvance(texte) + 16, h = m.height() + 6;
        const QRect r(o.rect.center().x() - w / 2, o.rect.center().y() - h / 2, w, h);
        // The view paints its other cells with the same painter; without save and restore they
        // would inherit this pen, brush and font.
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The tint is a copy of the colour at 12 % opacity; the text is then drawn with c itself,
        // at full strength.
        QColor teinteFond = c;
        teinteFond.setAlphaF(0.12);
        p->setPen(Qt::NoPen);
        p->setBrush(teinteFond);
        p->drawRoundedRect(r, 6, 6);
        p->setPen(c);
        p->setFont(f);
        p->drawText(r, Qt::AlignCenter, texte);
        p->restore();
    }
};

}  // namespace

// Lets the user choose between preview and print, then runs suite with true for the preview or
// false for the print. "Annuler" closes without calling it. Each of the two handlers holds its own
// copy of suite, so the caller's function object need not live until the click.
void journalventes::choixImpression(QWidget* contexte, const QString& nom, const QString& titre, const QString& texte,
                                    std::function<void(bool apercu)> suite) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 460));
    d->setObjectName(nom);
    d->definirFermableDehors(false);
    d->definirTitre(icones::imprimante, titre);
    auto* l = new QLabel(texte, d->carte());
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* annuler = miseenpage::bouton(
        QStringLiteral("Annuler"), {.nom = QStringLiteral("annulerImpression"), .variante = "texte", .hauteurMin = 34},
        d->carte());
    auto* apercu = miseenpage::bouton(
        QStringLiteral("Aperçu"), {.nom = QStringLiteral("apercuImpression"), .variante = "contour", .hauteurMin = 34},
        d->carte());
    auto* imprimer = miseenpage::bouton(
        QStringLiteral("Imprimer"),
        {.nom = QStringLiteral("imprimerImpression"), .variante = "rempli", .hauteurMin = 34}, d->carte());
    for (QPushButton* b : {annuler, apercu, imprimer}) d->ajouterAction(b);
    QObject::connect(annuler, &QPushButton::clicked, d, [d] { d->fermer(0); });
    QObject::connect(apercu, &QPushButton::clicked, d, [d, suite] {
        // The dialog is closed before suite runs, so that the preview or message which suite opens
        // does not come up behind it.
        d->fermer(1);
        suite(true);
    });
    QObject::connect(imprimer, &QPushButton::clicked, d, [d, suite] {
        d->fermer(2);
        suite(false);
    });
    d->ouvrir();
}

// ---------------------------------------------------------------- models

JournalModele::JournalModele(Journal journal, QObject* parent) : ModeleListe(parent), journal_(journal) {}

// Cards and columns give different answers for the text, the roles and the headings, hence a full
// reset. The early return matters: disposer calls this at each resize, and a reset makes the view
// drop its selection.
void JournalModele::definirCartes(bool cartes) {
    if (cartes == cartes_) return;
    beginResetModel();
    cartes_ = cartes;
    endResetModel();
}

// The waiter belongs to orders and the mode to cashings. disposer relies on this both to hide the
// column and to leave its width out of the sum.
bool JournalModele::visible(int colonne) const {
    if (colonne == Serveur) return journal_ == Journal::commande;
    if (colonne == Mode) return journal_ == Journal::encaissement;
    return true;
}

QVariant JournalModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const LigneHistorique& h = lignes().at(i.row());
    // The roles of a cancelled row are answered before the cards branch, so a cancelled card is
    // greyed like a cancelled table row.
    if (role == AnnuleRole) return h.estAnnule();
    if (role == Qt::BackgroundRole && h.estAnnule()) {
        QColor c = AppTheme::courant().texteSecondaire;
        c.setAlphaF(0.10);
        return c;
    }
    if (role == Qt::ForegroundRole && h.estAnnule()) return AppTheme::courant().texteSecondaire;
    // The overload that takes the row is used, not the one on the stored status, so that a cashing
    // with an amount still owing shows "Crédit".
    const journauxecran::Badge statut = journauxecran::badgeStatut(journal_, h);
    const journauxecran::Badge mode = journauxecran::badgeMode(h.modePaiement);
    if (cartes_) {
        if (role != Qt::DisplayRole) return {};
        // A card is three lines in one cell: number, date, hour and status; the client; then the
        // mode or waiter with the amount. disposer raises the rows from 38 to 70 to hold them. The
        // four texts go through a single arg call, so a client name that contains "%2" is not
        // taken for a placeholder.
        QString t = QStringLiteral("#%1   %2 %3   ·   %4\n%5\n")
                        .arg(h.id)
                        .arg(Formatters::date(h.createdAt.date()), h.heure, statut.texte, h.clientNom);
        if (journal_ == Journal::encaissement)
            t += mode.texte + QStringLiteral("   ") + Formatters::fcfa(h.montantTotal);
        else
            t += (h.serveurNom ? QStringLiteral("Serveur : ") + *h.serveurNom + QStringLiteral("   ") : QString()) +
                 Formatters::fcfa(h.montantTotal);
        return t;
    }
    const int c = i.column();
    // An empty answer for the other columns is what sends them to the standard painting in
    // DelegueBadge.
    if (role == TeinteRole) {
        if (c == Statut) return statut.teinte;
        if (c == Mode) return mode.teinte;
        return {};
    }
    if (role == Qt::TextAlignmentRole) {
        if (c == Montant) return int(Qt::AlignRight | Qt::AlignVCenter);
        if (c == Numero || c == Statut || c == Mode) return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    if (role != Qt::DisplayRole) return {};
    switch (c) {
        case Numero:
            return QString::number(h.id);
        case Date:
            return Formatters::date(h.createdAt.date());
        case Heure:
            return h.heure;
        case Client:
            return h.clientNom;
        case Serveur:
            // The table writes a dash for a missing waiter, where a card leaves the whole mention
            // out.
            return h.serveurNom.value_or(QStringLiteral("—"));
        case Montant:
            return Formatters::fcfa(h.montantTotal);
        case Mode:
            return mode.texte;
        case Statut:
            return statut.texte;
    }
    return {};
}

QVariant JournalModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole || cartes_) return {};
    // The titles follow the order of the column enum and must be as many as NbColonnes, the only
    // bound checked before the array is read. fromUtf8 keeps the accents and the degree sign.
    static const char* const titres[] = {"N°", "Date", "Heure", "Client", "Serveur", "Montant", "Mode", "Statut"};
    return section >= 0 && section < NbColonnes ? QString::fromUtf8(titres[section]) : QVariant();
}

// The lines are turned into display texts once per load, so that data only hands out ready strings
// while the view repaints and scrolls.
void LignesJournalModele::definir(const QList<LigneDetail>& l) {
    QList<journauxecran::LigneAffichee> affichees;
    for (const LigneDetail& d : l) affichees.append(journauxecran::afficher(d));
    ModeleListe::definir(std::move(affichees));
}

QVariant LignesJournalModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const journauxecran::LigneAffichee& l = lignes().at(i.row());
    // Crates stand out in violet and units stay grey. Only the packaging column has a tint, so the
    // other cells are painted normally.
    if (role == JournalModele::TeinteRole && i.column() == Cond)
        return l.lot ? QStringLiteral("violet") : QStringLiteral("gris");
    // The test leans on the column order: from the quantity on, the columns hold figures and are
    // aligned right.
    if (role == Qt::TextAlignmentRole)
        return i.column() >= Qte ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (i.column()) {
        case Produit:
            return l.description;
        case Cond:
            return l.conditionnement;
        case Qte:
            return l.quantite;
        case PU:
            return l.prixUnitaire;
        case Montant:
            return l.montant;
    }
    return {};
}

QVariant LignesJournalModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
    // Same rule as for the journal's headings: one title per column, in the order of the enum.
    static const char* const titres[] = {"Produit", "Cond.", "Qté", "P.U.", "Montant"};
    return section >= 0 && section < NbColonnes ? QString::fromUtf8(titres[section]) : QVariant();
}

// ---------------------------------------------------------------- screen

JournalVentesScreen::JournalVentesScreen(Journal journal, DatabaseService* db, const SessionUtilisateur* session,
                                         ImprimanteTicket& imprimante, const Horloge& horloge, QWidget* parent)
    : QWidget(parent), db_(db), session_(session), imprimante_(imprimante), horloge_(horloge), etat_(journal, horloge) {
    setObjectName(journal == Journal::encaissement ? QStringLiteral("JournalEncaissementScreen")
                                                   : QStringLiteral("JournalCommandeScreen"));
    // Without a database service_ stays null and each load stops before its task; without a
    // session the service is built with no user. It is a shared pointer because each task takes a
    // copy, which keeps the service alive until the task ends even if the screen closes first.
    if (db_)
        service_ = session_ ? std::make_shared<HistoriqueVenteService>(*db_, *session_, horloge_)
                            : std::make_shared<HistoriqueVenteService>(*db_, horloge_);
    // Single shot and restarted at each keystroke: four letters typed quickly give one read, 400
    // ms after the last.
    minuterie_ = new QTimer(this);
    minuterie_->setSingleShot(true);
    minuterie_->setInterval(journauxecran::kDelaiRechercheMs);
    connect(minuterie_, &QTimer::timeout, this, &JournalVentesScreen::_charger);
    // The widgets come first, because _charger redraws them at once and the waiters' answer
    // refills filtre_. Only orders have a waiter filter to fill.
    construire();
    if (!etat_.encaissements()) chargerServeurs();
    _charger();
}

// Stopped before the members and children go, so that a pending search cannot start a load on a
// screen being destroyed.
JournalVentesScreen::~JournalVentesScreen() { minuterie_->stop(); }

QString JournalVentesScreen::nom() const {
    return etat_.encaissements() ? QStringLiteral("encaissement") : QStringLiteral("commande");
}

// The limit itself is wide: 699 gives the cards, 700 the columns.
bool JournalVentesScreen::etroit() const { return width() < journauxecran::kLargeurEtroite; }

// Assembles the page from top to bottom and ends with a first redraw. afficher touches the model,
// the failure notice, the detail and the foot, so it can only run once all of them are built.
void JournalVentesScreen::construire() {
    const bool enc = etat_.encaissements();
    BarreTitre titre =
        barreTitre(this, enc ? icones::recu : icones::liste,
                   enc ? QStringLiteral("Journal d'encaissement") : QStringLiteral("Journal de Commande client"));
    auto* recharger = miseenpage::bouton(
        QString(), {.nom = QStringLiteral("rechargerJournal"), .variante = "texte", .hauteurMin = 34}, titre.barre);
    recharger->setIcon(icones::icone(icones::actualiser, [] { return AppTheme::courant().barreTitreTexte; }));
    recharger->setToolTip(QStringLiteral("Actualiser"));
    connect(recharger, &QPushButton::clicked, this, &JournalVentesScreen::_charger);
    titre.disposition->addWidget(recharger);
    QVBoxLayout* c = listeperiode::page(this, titre.barre, {16, 10, 16, 10});
    QWidget* contenu = c->parentWidget();
    c->addWidget(construireFiltres(contenu));
    // The retry calls _chargerPage and not _charger: when page 3 failed, page 3 is asked for again
    // instead of page 1.
    echec_ = new listeperiode::EchecLecture(contenu,
                                            enc ? QStringLiteral("les encaissements") : QStringLiteral("les commandes"),
                                            [this] { _chargerPage(); });
    c->addWidget(echec_, 0, Qt::AlignTop);

    // Body: the list and the detail pane.
    corps_ = new QWidget(contenu);
    auto* hc = new QHBoxLayout(corps_);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(12);
    hc->addWidget(construireListe(corps_), 1);
    hc->addWidget(construireDetail(corps_));
    c->addWidget(corps_, 1);
    c->addWidget(construirePied(contenu));
    afficher();
}

// The filters: the period, the search, the status and mode (or waiter) lists, "Rechercher" and the print.
QWidget* JournalVentesScreen::construireFiltres(QWidget* contenu) {
    const bool enc = etat_.encaissements();
    const listeperiode::Filtres f =
        listeperiode::filtres(contenu, QStringLiteral("filtresJournal"), etat_.du, etat_.au, horloge_.aujourdhui());
    QWidget* barre = f.barre;
    FluxCentre* flux = f.flux;
    barrePeriode_ = f.periode;
    // A change of period redraws but does not read: the foot shows the new dates at once, and the
    // rows follow at the next load. Both dates are used without a test, so the bar has to send
    // both.
    connect(barrePeriode_, &BarrePeriode::changee, this, [this](std::optional<QDate> du, std::optional<QDate> au) {
        etat_.du = *du;
        etat_.au = *au;
        afficher();
    });
    recherche_ = new QLineEdit;
    recherche_->setObjectName(QStringLiteral("rechercheJournal"));
    recherche_->setPlaceholderText(enc ? QStringLiteral("Rechercher un client…")
                                       : QStringLiteral("Client, téléphone ou N°…"));
    recherche_->setFixedWidth(200);
    recherche_->setClearButtonEnabled(true);
    // textEdited is sent for the user's typing and not for setText, so filling the box from code
    // does not start the delay.
    connect(recherche_, &QLineEdit::textEdited, this, &JournalVentesScreen::_onClientChanged);
    connect(recherche_, &QLineEdit::returnPressed, this, [this] {
        // The pending delay is stopped, otherwise the same search would run a second time up to
        // 400 ms later. The text is taken again from the box so that the read uses exactly what is
        // shown.
        minuterie_->stop();
        etat_.recherche = recherche_->text();
        _charger();
    });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Recherche"), recherche_, barre));
    statut_ = new QComboBox;
    statut_->setObjectName(QStringLiteral("filtreStatut"));
    statut_->addItem(QStringLiteral("Tous"), QStringLiteral("tous"));
    // The label depends on the journal, the stored value does not: "Réglé" and "Encaissée" both
    // send "ferme". Only orders can be waiting.
    if (enc) {
        statut_->addItem(QStringLiteral("Réglé"), QStringLiteral("ferme"));
    } else {
        statut_->addItem(QStringLiteral("Encaissée"), QStringLiteral("ferme"));
        statut_->addItem(QStringLiteral("En attente"), QStringLiteral("en_attente"));
    }
    statut_->addItem(enc ? QStringLiteral("Annulé") : QStringLiteral("Annulée"), QStringLiteral("annule"));
    // activated answers the user's choice alone, not a change made by code. It also fires when the
    // current entry is picked again, which then simply reloads.
    connect(statut_, &QComboBox::activated, this, [this](int i) { choisirStatut(statut_->itemData(i).toString()); });
    flux->addWidget(miseenpage::avecLibelle(QStringLiteral("Statut"), statut_, barre));
    filtre_ = new QComboBox;
    filtre_->setMinimumWidth(120);
    if (enc) {
        filtre_->setObjectName(QStringLiteral("filtreMode"));
        for (const auto& [texte, valeur] : QList<std::pair<QString, QString>>{{"Tous", "tous"},
                                                                              {"Espèces", "especes"},
                                                                              {"Mobile", "mobile"},
                                                                              {"Carte", "carte"},
                                                                              {"Crédit", "credit"}})
            filtre_->addItem(texte, valeur);
        connect(filtre_, &QComboBox::activated, this, [this](int i) { choisirMode(filtre_->itemData(i).toString()); });
    } else {
        filtre_->setObjectName(QStringLiteral("filtreServeur"));
        filtre_->addItem(QStringLiteral("Tous"));
        // "Tous" carries no data, so its invalid QVariant becomes an empty optional, meaning no
        // filter on the waiter; the other entries carry the waiter's id. Clearing and refilling
        // the list in chargerServeurs does not come through here.
        connect(filtre_, &QComboBox::activated, this, [this](int i) {
            const QVariant d = filtre_->itemData(i);
            choisirServeur(d.isValid() ? std::optional<qint64>(d.toLongLong()) : std::nullopt);
        });
    }
    flux->addWidget(miseenpage::avecLibelle(enc ? QStringLiteral("Mode") : QStringLiteral("Serveur"), filtre_, barre));
    auto* chercher =
        miseenpage::bouton(QStringLiteral("Rechercher"),
                           {.nom = QStringLiteral("rechercherJournal"), .variante = "rempli", .hauteurMin = 34}, barre);
    chercher->setIcon(icones::icone(icones::loupe, RoleCouleur::surAccent));
    // Same path as the Enter key. It is also how a newly picked period gets applied when nothing
    // else in the bar changes.
    connect(chercher, &QPushButton::clicked, this, [this] {
        minuterie_->stop();
        etat_.recherche = recherche_->text();
        _charger();
    });
    flux->addWidget(chercher);
    imprimer_ =
        miseenpage::bouton(QStringLiteral("Imprimer liste"),
                           {.nom = QStringLiteral("imprimerListe"), .variante = "contour", .hauteurMin = 34}, barre);
    imprimer_->setIcon(icones::icone(icones::imprimante, [] { return AppTheme::courant().texte; }));
    connect(imprimer_, &QPushButton::clicked, this, &JournalVentesScreen::_imprimerListe);
    flux->addWidget(imprimer_);
    return barre;
}

// The list of the period: waiting, empty or the table.
QWidget* JournalVentesScreen::construireListe(QWidget* corps) {
    const bool enc = etat_.encaissements();
    pileListe_ = new QStackedWidget(corps);
    QLabel* attente = listeperiode::texteAttente(pileListe_, QStringLiteral("Chargement…"));
    vide_ = listeperiode::texteVide(pileListe_,
                                    enc ? QStringLiteral("Aucun encaissement sur cette période")
                                        : QStringLiteral("Aucune commande sur cette période"),
                                    QStringLiteral("videJournal"));
    table_ = listeperiode::table(pileListe_, QStringLiteral("tableJournal"), nullptr, 38);
    modele_ = new JournalModele(etat_.journal(), table_);
    table_->setModel(modele_);
    // A view does not own its delegate; the table is given as parent so that both are destroyed
    // together.
    table_->setItemDelegate(new DelegueBadge(table_));
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(table_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) _chargerDetail(modele_->ligne(i.row()));
    });
    // The order of these three adds sets the indexes that afficher uses: 0 waiting, 1 empty, 2
    // table.
    pileListe_->addWidget(attente);
    pileListe_->addWidget(vide_);
    pileListe_->addWidget(table_);
    return pileListe_;
}

// The chosen folio: its head, lines, totals and the cancel and print buttons.
QWidget* JournalVentesScreen::construireDetail(QWidget* corps) {
    const bool enc = etat_.encaissements();
    detail_ = new QWidget(corps);
    detail_->setObjectName(QStringLiteral("detailJournal"));
    detail_->setAttribute(Qt::WA_StyledBackground, true);
    auto* vd = new QVBoxLayout(detail_);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(0);
    vd->addWidget(construireEnteteDetail(enc));
    pileDetail_ = new QStackedWidget(detail_);
    auto* invite = new QLabel(
        enc ? QStringLiteral("Cliquez sur un encaissement") : QStringLiteral("Cliquez sur une commande"), pileDetail_);
    invite->setAlignment(Qt::AlignCenter);
    apparence::ton(invite, apparence::Ton::secondaire);
    auto* attenteDetail = new QLabel(QStringLiteral("Chargement…"), pileDetail_);
    attenteDetail->setAlignment(Qt::AlignCenter);
    QWidget* fiche = construireFiche(enc);
    // Same convention for the detail: 0 the prompt, 1 waiting, 2 the folio. afficherDetail selects
    // them by number.
    pileDetail_->addWidget(invite);
    pileDetail_->addWidget(attenteDetail);
    pileDetail_->addWidget(fiche);
    vd->addWidget(pileDetail_, 1);
    return detail_;
}

// The way back to the list and the detail's title.
QWidget* JournalVentesScreen::construireEnteteDetail(bool enc) {
    auto* tete = new QWidget(detail_);
    tete->setObjectName(QStringLiteral("enteteDetailJournal"));
    tete->setAttribute(Qt::WA_StyledBackground, true);
    auto* ht = new QHBoxLayout(tete);
    ht->setContentsMargins(8, 6, 12, 6);
    retour_ = miseenpage::bouton(QString(),
                                 {.nom = QStringLiteral("retourJournal"), .variante = "texte", .hauteurMin = 34}, tete);
    retour_->setIcon(icones::icone(icones::retourFleche, [] { return AppTheme::courant().texte; }));
    retour_->setToolTip(QStringLiteral("Retour"));
    // Leaves the folio without a new read: the rows are still in etat_, and once the selection is
    // empty disposer brings the list back in the narrow layout. The highlight is cleared
    // separately because the table keeps its own selection.
    connect(retour_, &QPushButton::clicked, this, [this] {
        etat_.effacerSelection();
        table_->clearSelection();
        afficher();
    });
    ht->addWidget(retour_);
    auto* titreDetail =
        new QLabel(enc ? QStringLiteral("DÉTAIL DE L'ENCAISSEMENT") : QStringLiteral("DÉTAIL DE LA COMMANDE"), tete);
    apparence::texte(titreDetail, 13, 700);
    ht->addWidget(titreDetail, 1);
    return tete;
}

// The folio itself: head, client, lines, totals and actions.
QWidget* JournalVentesScreen::construireFiche(bool enc) {
    auto* fiche = new QWidget(pileDetail_);
    auto* vf = new QVBoxLayout(fiche);
    vf->setContentsMargins(12, 10, 12, 10);
    vf->setSpacing(6);
    auto* l1 = new QHBoxLayout;
    entete_ = new QLabel(fiche);
    apparence::texte(entete_, 16, 700);
    quand_ = new QLabel(fiche);
    apparence::ton(quand_, apparence::Ton::secondaire);
    l1->addWidget(entete_, 1);
    l1->addWidget(quand_);
    vf->addLayout(l1);
    client_ = new QLabel(fiche);
    serveur_ = new QLabel(fiche);
    livraison_ = new QLabel(fiche);
    apparence::ton(livraison_, apparence::Ton::avertissement);
    reglement_ = new QLabel(fiche);
    for (QLabel* l : {client_, serveur_, livraison_, reglement_}) vf->addWidget(l);
    echecDetail_ = new listeperiode::EchecLecture(
        fiche, enc ? QStringLiteral("le détail de l'encaissement") : QStringLiteral("le détail de la commande"),
        [this] {
            // The selection is copied before the call: _chargerDetail overwrites the selection in
            // etat_ and still reads its argument afterwards.
            if (const auto s = etat_.selection()) _chargerDetail(*s);
        });
    vf->addWidget(echecDetail_, 0, Qt::AlignTop);
    pileLignes_ = new QStackedWidget(fiche);
    lignes_ = new QTableView(pileLignes_);
    lignes_->setObjectName(QStringLiteral("lignesJournal"));
    lignesModele_ = new LignesJournalModele(lignes_);
    lignes_->setModel(lignesModele_);
    lignes_->setItemDelegate(new DelegueBadge(lignes_));
    lignes_->verticalHeader()->hide();
    lignes_->verticalHeader()->setDefaultSectionSize(32);
    lignes_->setSelectionMode(QAbstractItemView::NoSelection);
    lignes_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lignes_->setShowGrid(false);
    lignes_->setTextElideMode(Qt::ElideRight);
    auto* hl = lignes_->horizontalHeader();
    // The first call sets the mode of all the columns, so the product's exception has to come
    // after it. The model is attached earlier because the header has no section to set without it.
    hl->setSectionResizeMode(QHeaderView::ResizeToContents);
    hl->setSectionResizeMode(LignesJournalModele::Produit, QHeaderView::Stretch);
    auto* aucune = new QLabel(QStringLiteral("Aucune ligne"), pileLignes_);
    aucune->setAlignment(Qt::AlignCenter);
    apparence::ton(aucune, apparence::Ton::secondaire);
    // Index 0 is the table and 1 the "Aucune ligne" label, as afficherDetail expects.
    pileLignes_->addWidget(lignes_);
    pileLignes_->addWidget(aucune);
    vf->addWidget(pileLignes_, 1);
    totaux_ = new QWidget(fiche);
    totaux_->setObjectName(QStringLiteral("totauxJournal"));
    // The grid stays empty here; afficherDetail rebuilds its rows at each redraw, as their number
    // depends on the folio.
    grilleTotaux_ = new QGridLayout(totaux_);
    grilleTotaux_->setContentsMargins(0, 4, 0, 4);
    grilleTotaux_->setVerticalSpacing(3);
    vf->addWidget(totaux_);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    annuler_ =
        miseenpage::bouton(QStringLiteral("Annuler"),
                           {.nom = QStringLiteral("annulerJournal"), .variante = "danger", .hauteurMin = 34}, fiche);
    connect(annuler_, &QPushButton::clicked, this, &JournalVentesScreen::_annuler);
    actions->addWidget(annuler_);
    // An order has no separate ticket button: ticket_ is created for cashings only and must be
    // tested before use.
    if (enc) {
        ticket_ = miseenpage::bouton(QStringLiteral("Ticket"),
                                     {.nom = QStringLiteral("ticketJournal"), .variante = "contour", .hauteurMin = 34},
                                     fiche);
        ticket_->setIcon(icones::icone(icones::recu, [] { return AppTheme::courant().texte; }));
        connect(ticket_, &QPushButton::clicked, this, &JournalVentesScreen::_reimprimerTicket);
        actions->addWidget(ticket_);
    }
    facture_ = miseenpage::bouton(enc ? QStringLiteral("Facture A4/A5") : QStringLiteral("Imprimer"),
                                  {.nom = enc ? QStringLiteral("factureJournal") : QStringLiteral("imprimerBonJournal"),
                                   .variante = "rempli",
                                   .hauteurMin = 34},
                                  fiche);
    facture_->setIcon(icones::icone(enc ? icones::fichierPdf : icones::imprimante, RoleCouleur::surAccent));
    // For an order this is the one print button, and it goes to _reimprimerTicket, which prints
    // the order slip; for a cashing it prints the A4/A5 invoice.
    connect(facture_, &QPushButton::clicked, this,
            enc ? &JournalVentesScreen::_reimprimerFacture : &JournalVentesScreen::_reimprimerTicket);
    actions->addWidget(facture_);
    vf->addLayout(actions);
    return fiche;
}

// The foot: the count, the period, the pages and the total.
QWidget* JournalVentesScreen::construirePied(QWidget* contenu) {
    pied_ = new QWidget(contenu);
    pied_->setObjectName(QStringLiteral("piedJournal"));
    auto* fp = new FluxCentre(pied_, 16, 4);
    nombre_ = new QLabel(pied_);
    nombre_->setObjectName(QStringLiteral("nombreJournal"));
    apparence::texte(nombre_, 13, 600);
    periode_ = new QLabel(pied_);
    apparence::ton(periode_, apparence::Ton::secondaire);
    auto* pager = new QWidget(pied_);
    auto* hp = new QHBoxLayout(pager);
    hp->setContentsMargins(0, 0, 0, 0);
    precedent_ = miseenpage::bouton(
        QString(), {.nom = QStringLiteral("pagePrecedente"), .variante = "texte", .hauteurMin = 34}, pager);
    precedent_->setIcon(icones::icone(icones::chevronGauche, [] { return AppTheme::courant().texte; }));
    precedent_->setToolTip(QStringLiteral("Page précédente"));
    connect(precedent_, &QPushButton::clicked, this, &JournalVentesScreen::_pagePrecedente);
    page_ = new QLabel(pager);
    page_->setObjectName(QStringLiteral("pageJournal"));
    suivant_ = miseenpage::bouton(
        QString(), {.nom = QStringLiteral("pageSuivante"), .variante = "texte", .hauteurMin = 34}, pager);
    suivant_->setIcon(icones::icone(icones::chevronDroit, [] { return AppTheme::courant().texte; }));
    suivant_->setToolTip(QStringLiteral("Page suivante"));
    connect(suivant_, &QPushButton::clicked, this, &JournalVentesScreen::_pageSuivante);
    hp->addWidget(precedent_);
    hp->addWidget(page_);
    hp->addWidget(suivant_);
    total_ = new QLabel(pied_);
    total_->setObjectName(QStringLiteral("totalJournal"));
    apparence::texte(total_, 15, 700);
    apparence::ton(total_, apparence::Ton::accent);
    for (QWidget* w :
         {static_cast<QWidget*>(nombre_), static_cast<QWidget*>(periode_), pager, static_cast<QWidget*>(total_)})
        fp->addWidget(w);
    return pied_;
}

// Fills the waiter filter in the background. If the read fails, the list keeps the lone "Tous" set
// at construction and the journal remains usable without this filter.
void JournalVentesScreen::chargerServeurs() {
    if (!service_) return;
    auto s = service_;
    tache::lancer(
        this, [s] { return s->getServeursAyantCommande(); },
        [this](tache::Issue<QList<ServeurCommande>> r) {
            if (!r.ok()) return;
            // "Tous" is added again, without data, because clear has removed it along with the
            // rest.
            filtre_->clear();
            filtre_->addItem(QStringLiteral("Tous"));
            for (const ServeurCommande& s : *r) filtre_->addItem(s.nom, s.id);
        });
}

// Chooses between two layouts from the present width. Narrow: cards, with either the list or the
// detail on screen. Wide: columns, with both side by side. It runs at each resize and at the end
// of each redraw, so it must set every property that the other layout may have left behind.
void JournalVentesScreen::disposer() {
    const bool e = etroit();
    modele_->definirCartes(e);
    auto* h = table_->horizontalHeader();
    if (e) {
        h->hide();
        table_->verticalHeader()->setDefaultSectionSize(70);
        h->setSectionResizeMode(QHeaderView::Stretch);
    } else {
        h->show();
        table_->verticalHeader()->setDefaultSectionSize(38);
        // At 1 200 px k is 1, and the detail takes the smaller of 460 and 1 200 x 0.42 = 504, so
        // 460. At 1 000 px k is about 0.98 and the share wins: 420 instead of 452.
        const double k = journauxecran::echelleLargeur(width());
        // The detail takes at most two fifths of a narrow wide layout.
        const int detail = std::min(int(460 * k), int(width() * 0.42));
        detail_->setFixedWidth(detail);
        // All columns become fixed first, then the client's is released to absorb what is left; in
        // the reverse order the first call would undo the second.
        h->setSectionResizeMode(QHeaderView::Fixed);
        h->setSectionResizeMode(JournalModele::Client, QHeaderView::Stretch);
        // Base widths. The number, the date and the hour keep theirs, while the others follow the
        // scale k. The status of an order starts wider, 85 against 65, its labels being longer
        // ("En attente" against "Réglé").
        const QList<std::pair<int, double>> fixes{{JournalModele::Numero, 60},
                                                  {JournalModele::Date, 105},
                                                  {JournalModele::Heure, 70},
                                                  {JournalModele::Serveur, 100 * k},
                                                  {JournalModele::Montant, 110 * k},
                                                  {JournalModele::Mode, 85 * k},
                                                  {JournalModele::Statut, (etat_.encaissements() ? 65 : 85) * k}};
        double somme = 0;
        // A column absent from this journal does not count: each sum holds either the waiter or
        // the mode.
        for (const auto& [col, l] : fixes)
            if (modele_->visible(col)) somme += l;
        // A list squeezed beside the detail keeps room for the client's name.
        const double place = width() - detail - 60 - 140;
        // Short of room the hour goes first (the detail shows it), then the columns shrink a little.
        const bool sansHeure = somme > place;
        // 70 is the hour's own width in the list above; the two figures have to change together.
        if (sansHeure) somme -= 70;
        // Cashings at 1 000 px: the columns need about 490 for 1 000 - 420 - 200 = 380 of room, so
        // the hour goes and about 420 remain, giving a factor near 0.9. The factor stops at 0.8 so
        // that the figures stay readable; beyond that the client's column gives way.
        const double reduction = somme > place && somme > 0 ? std::max(0.8, place / somme) : 1.0;
        // Visibility is set again for each column at every pass, so an hour hidden in a small
        // window comes back when the window grows.
        for (const auto& [col, l] : fixes) {
            table_->setColumnHidden(col, !modele_->visible(col) || (sansHeure && col == JournalModele::Heure));
            h->resizeSection(col, int(l * reduction));
        }
    }
    const bool selection = etat_.selection().has_value();
    retour_->setVisible(e);
    if (e) {
        // setFixedWidth in the wide layout sets both the minimum and the maximum; both are
        // released here, or the detail would keep its old width in place of filling the window.
        detail_->setMinimumWidth(0);
        detail_->setMaximumWidth(QWIDGETSIZE_MAX);
        detail_->setVisible(selection);
        pileListe_->setVisible(!selection);
    } else {
        detail_->setVisible(true);
        pileListe_->setVisible(true);
    }
    // In the narrow layout an open folio takes the whole page, foot included. The second test is
    // the one afficher applies to the body, so that the foot disappears with it.
    pied_->setVisible(!(e && selection) && !echec_->masque(etat_.lignes().isEmpty()));
}

void JournalVentesScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
}

// The rights may have changed while the screen was hidden, without any load to trigger a redraw.
void JournalVentesScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Rights are read at every redraw: another user signed in shows or hides "Annuler" at once.
    afficherDetail();
}

// Redraws the whole screen from etat_ and reads nothing from the database, so it can be called
// after any change of state. It finishes with disposer, whose visibility rules depend on the
// selection and on the rows just set.
void JournalVentesScreen::afficher() {
    const bool enc = etat_.encaissements();
    modele_->definir(etat_.lignes());
    // Waiting comes before empty, so that a list still being read is not announced as having no
    // result. The old rows remain in the model, covered by the waiting text.
    pileListe_->setCurrentIndex(etat_.chargementListe() ? 0 : etat_.lignes().isEmpty() ? 1 : 2);
    corps_->setVisible(!echec_->masque(etat_.lignes().isEmpty()));
    // Depends on the rows of the page shown, not on the total; _imprimerListe makes the same test
    // again.
    imprimer_->setEnabled(etat_.imprimable());
    nombre_->setText(QString::number(etat_.total()) +
                     (enc ? QStringLiteral(" encaissement(s)") : QStringLiteral(" commande(s)")));
    periode_->setText(QStringLiteral("Période : ") + Formatters::date(etat_.du) + QStringLiteral(" → ") +
                      Formatters::date(etat_.au));
    page_->setText(QStringLiteral("Page %1 / %2").arg(etat_.page()).arg(etat_.pages()));
    precedent_->setEnabled(etat_.precedenteActive());
    suivant_->setEnabled(etat_.suivanteActive());
    total_->setText(QStringLiteral("Montant Total : ") + Formatters::fcfa(etat_.montant()));
    afficherDetail();
    disposer();
}

// Shows one of three states: no folio, a folio being read, or the folio itself. The first two
// return early and leave the old texts in place, hidden behind the page chosen.
void JournalVentesScreen::afficherDetail() {
    const auto& s = etat_.selection();
    if (!s) {
        pileDetail_->setCurrentIndex(0);
        return;
    }
    if (etat_.chargementDetail()) {
        pileDetail_->setCurrentIndex(1);
        return;
    }
    const bool enc = etat_.encaissements();
    pileDetail_->setCurrentIndex(2);
    entete_->setText((enc ? QStringLiteral("Encaissement ") : QStringLiteral("Commande ")) + QString::number(s->id));
    quand_->setText(Formatters::date(s->createdAt.date()) + QLatin1Char(' ') + s->heure);
    // The walk-in client is recognised by the stored name. Its line is hidden, since it would tell
    // nothing about the buyer.
    const bool passage = s->clientNom == QLatin1String(historiquevente::kClientDePassage);
    client_->setVisible(!passage);
    client_->setText(s->clientNom + (s->clientTel.isEmpty() ? QString() : QStringLiteral("  ·  ") + s->clientTel));
    serveur_->setVisible(!enc && s->serveurNom);
    serveur_->setText(QStringLiteral("Serveur : ") + s->serveurNom.value_or(QString()));
    // The mention appears only for an order whose delivery status is known and not "livre".
    // "partiel" gives "Livraison partielle", any other value "Non livrée"; an order without a
    // status shows nothing.
    const bool nonLivree = !enc && s->statutLivraison && *s->statutLivraison != u"livre";
    livraison_->setVisible(nonLivree);
    livraison_->setText(s->statutLivraison == u"partiel" ? QStringLiteral("Livraison partielle")
                                                         : QStringLiteral("Non livrée"));
    reglement_->setVisible(!enc);
    // The number of the cashing that settled the order, when there is one. The label is filled for
    // cashings as well but stays hidden there.
    reglement_->setText(s->encaissementId ? QStringLiteral("Encaissement N°") + QString::number(*s->encaissementId)
                                          : QStringLiteral("Non encaissée"));
    apparence::proprieteStyle(reglement_, "ton",
                              s->encaissementId ? QStringLiteral("succes") : QStringLiteral("avertissement"));
    lignesModele_->definir(etat_.detail());
    pileLignes_->setCurrentIndex(etat_.detail().isEmpty() ? 1 : 0);
    // A detail that could not be read says so in place of "Aucune ligne", and a cashing's payment
    // figures, not read either, give way to it.
    const auto& echec = etat_.echecDetail();
    // The test is on the presence of a value, not on the value: an optional holding false is still
    // a failed read, one where the server was not found out of reach. The value itself goes to the
    // notice.
    if (echec)
        echecDetail_->echoue(*echec);
    else
        echecDetail_->hide();
    pileLignes_->setVisible(!echec);
    // An order's totals come from its row in the list, already loaded, so they stay visible even
    // when its lines could not be read.
    totaux_->setVisible(!(echec && enc));

    // Taking an item out of a layout does not delete its widget. Both are deleted, otherwise the
    // labels of each earlier folio would pile up in totaux_.
    while (QLayoutItem* it = grilleTotaux_->takeAt(0)) {
        delete it->widget();
        delete it;
    }
    int rang = 0;
    // Only a cashing passes its payment; an order passes an empty optional and gets its totals
    // alone.
    for (const journauxecran::LigneTotal& t :
         journauxecran::totaux(*s, enc ? std::optional<PaiementDetail>(etat_.paiement()) : std::nullopt)) {
        auto* g = new QLabel(t.libelle, totaux_);
        auto* d = new QLabel(t.valeur, totaux_);
        d->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The labels are named by rank, so the first row is always totalJournal_0 whatever it
        // holds.
        d->setObjectName(QStringLiteral("totalJournal_%1").arg(rang));
        g->setObjectName(QStringLiteral("libelleTotalJournal_%1").arg(rang));
        if (t.gras) {
            apparence::texte(g, 15, 700);
            apparence::texte(d, 15, 700);
        }
        const apparence::Ton ton = t.ton == journauxecran::TonTotal::succes   ? apparence::Ton::succes
                                   : t.ton == journauxecran::TonTotal::erreur ? apparence::Ton::erreur
                                   : t.ton == journauxecran::TonTotal::accent ? apparence::Ton::accent
                                                                              : apparence::Ton::aucun;
        apparence::ton(d, ton);
        // An error tone colours the label along with the amount; the other tones touch only the
        // amount.
        if (t.ton == journauxecran::TonTotal::erreur) apparence::ton(g, ton);
        // A row without a value is a remark: its text spans both columns. The value label already
        // has totaux_ as parent, so it is deleted, or it would remain there outside the grid.
        if (t.valeur.isEmpty()) {
            apparence::ton(g, apparence::Ton::secondaire);
            grilleTotaux_->addWidget(g, rang, 0, 1, 2);
            delete d;
        } else {
            grilleTotaux_->addWidget(g, rang, 0);
            grilleTotaux_->addWidget(d, rang, 1);
        }
        ++rang;
    }
    const bool droit = droits::possede(session_, Droit::annulerEncaissement);
    // The right is read at each redraw and not kept, and etat_ combines it with the state of the
    // folio.
    annuler_->setVisible(etat_.annulable(droit));
    if (ticket_) ticket_->setEnabled(etat_.reimprimable());
    facture_->setEnabled(etat_.reimprimable());
    // A cashing that cannot be reprinted keeps its button, greyed; an order loses it altogether.
    facture_->setVisible(enc || etat_.reimprimable());
}

// ---------------------------------------------------------------- loads

void JournalVentesScreen::_charger() {
    // A new filter may leave fewer pages than before: staying on page 5 of a selection now two
    // pages long would show no row at all.
    etat_.recommencer();
    _chargerPage();
}

void JournalVentesScreen::_chargerPage() {
    // The order counts: the state drops its selection and notes the wait, the table drops its
    // highlight, and the redraw shows both before the task starts.
    etat_.debutChargement();
    table_->clearSelection();
    afficher();
    if (!service_) return;
    auto s = service_;
    // The filter and the page are copied now, because the user can go on changing etat_ while the
    // read runs.
    const FiltreVentes f = etat_.filtre();
    const qint64 page = etat_.page();
    struct Page {
        QList<LigneHistorique> lignes;
        ResumeVentes resume;
    };
    tache::lancer(
        this,
        [s, f, page] {
            // The page's rows and the summary of the whole selection are read in the same task, so
            // the count, the total and the rows are replaced together. The page is limited to 100
            // rows, the summary is not.
            return Page{s->getVentes(f, journauxecran::kTaillePage, page), s->getVentesResume(f)};
        },
        [this](tache::Issue<Page> r) {
            // A failed read keeps the rows and totals shown and says so.
            if (echec_->lu(r))
                etat_.appliquerPage(r->lignes, r->resume);
            else
                etat_.finChargement();
            // Counts the reads that have ended, failed ones included.
            ++termines_;
            afficher();
        });
}

void JournalVentesScreen::_pageSuivante() {
    // etat_ moves its own page and tells whether it could; at the last page nothing changes and no
    // read starts.
    if (etat_.pageSuivante()) _chargerPage();
}

void JournalVentesScreen::_pagePrecedente() {
    if (etat_.pagePrecedente()) _chargerPage();
}

void JournalVentesScreen::_onClientChanged(const QString& texte) {
    // The text is stored at once, but the read waits for the delay, which start sets back to zero.
    etat_.recherche = texte;
    minuterie_->start();
}

// Sets the start date from code. The state and the bar are both updated, as neither is derived
// from the other, and as with a date picked by hand no read follows.
void JournalVentesScreen::definirDu(const QDate& d) {
    etat_.du = d;
    barrePeriode_->definirDu(d);
    afficher();
}

void JournalVentesScreen::definirAu(const QDate& d) {
    etat_.au = d;
    barrePeriode_->definirAu(d);
    afficher();
}

void JournalVentesScreen::choisirStatut(const QString& statut) {
    // An empty value counts as "tous". Unlike a date, a status takes effect at once, from page 1.
    etat_.statut = statut.isEmpty() ? QStringLiteral("tous") : statut;
    _charger();
}

void JournalVentesScreen::choisirMode(const QString& mode) {
    etat_.mode = mode.isEmpty() ? QStringLiteral("tous") : mode;
    _charger();
}

void JournalVentesScreen::choisirServeur(std::optional<qint64> id) {
    // An empty optional stands for all the waiters.
    etat_.serveurId = id;
    _charger();
}

void JournalVentesScreen::_chargerDetail(const LigneHistorique& l) {
    // The row goes into the state first, so that the redraw shows the waiting page straight away,
    // and in the narrow layout switches to the detail.
    etat_.selectionner(l);
    afficher();
    if (!service_) return;
    auto s = service_;
    // The number travels with the answer and is handed back to etat_, which can then tell it from
    // the answer for a folio chosen since.
    const qint64 id = l.id;
    const bool enc = etat_.encaissements();
    struct Detail {
        QList<LigneDetail> lignes;
        PaiementDetail paiement;
    };
    tache::lancer(
        this,
        [s, id, enc] {
            // Only a cashing has a payment to read; an order gets an empty one, which
            // afficherDetail does not pass on to the totals.
            return enc ? Detail{s->getDetailEncaissement(id), s->getPaiementDetail(id)} : Detail{s->getDetail(id), {}};
        },
        [this, id](tache::Issue<Detail> r) {
            // On failure the folio stays selected, so its head remains on screen and the notice's
            // retry knows what to read again.
            if (r.ok())
                etat_.appliquerDetail(id, r->lignes, r->paiement);
            else
                etat_.detailEchoue(id, r.echec.estInjoignable());
            ++detailsTermines_;
            afficher();
        });
}

// ---------------------------------------------------------------- reprints

void JournalVentesScreen::_reimprimerTicket() {
    // Reprints the ticket of a cashing or the slip of an order in four steps: choice of preview or
    // print, reading in a task, then preview or printing. The row is copied into h, because the
    // selection may change or vanish between two steps.
    const auto s = etat_.selection();
    if (!s || !db_ || !etat_.reimprimable()) return;
    const bool enc = etat_.encaissements();
    const LigneHistorique h = *s;
    const QString texte = (enc ? QStringLiteral("Encaissement #") : QStringLiteral("Commande #")) +
                          QString::number(h.id) + QStringLiteral(" — ") + h.clientNom;
    // Becomes null when the screen is destroyed; each later step tests it before touching a
    // member.
    QPointer<JournalVentesScreen> garde(this);
    journalventes::choixImpression(
        this, enc ? QStringLiteral("dialogTicketJournal") : QStringLiteral("dialogBonJournal"),
        enc ? QStringLiteral("Ticket") : QStringLiteral("Bon de commande"), texte, [garde, h, enc](bool apercu) {
            if (!garde) return;
            DatabaseService* db = garde->db_;
            auto service = garde->service_;
            // The name passed to the service as defaut differs: the user's full name for a ticket,
            // the login for an order slip.
            const QString defaut =
                garde->session_ ? (enc ? garde->session_->userNomComplet() : garde->session_->login()) : QString();
            struct Donnees {
                std::optional<RecuVenteData> recu;
                std::optional<BonCommandeVenteData> bon;
                TicketPrinterConfig poste;
            };
            tache::lancer(
                garde,
                [db, service, imprimante = &garde->imprimante_, h, enc, defaut] {
                    // Only one of the two documents is filled: recu for a cashing, bon for an
                    // order. The closing step relies on this to choose the kind of ticket.
                    Donnees d;
                    ParametresLecture p(*db);
                    const ConfigCave config = p.getConfig();
                    if (enc) {
                        d.recu = service->getRecuPourReimpression(h.id, config, defaut);
                    } else {
                        QList<CodePaiementMobile> codes;
                        // Mobile payment codes that are switched off are left out of the slip.
                        for (const CodePaiementMobile& c : p.getCodesPaiementMobile())
                            if (c.actif) codes.append(c);
                        d.bon = service->getBonCommandePourReimpression(h.id, config, codes, defaut);
                    }
                    // The printer's settings are read in the task too, so the closing step has the
                    // paper, the font and the margins without another read.
                    d.poste = imprimante->config();
                    return d;
                },
                [garde, h, enc, apercu](tache::Issue<Donnees> r) {
                    if (!garde) return;
                    // A read can succeed and still bring no document, and both cases give the same
                    // message. r.ok() has to be tested first, since r-> is only usable after a
                    // success.
                    if (!r.ok() || (enc ? !r->recu : !r->bon)) {
                        BarreMessage::erreur(garde,
                                             enc ? QStringLiteral("Impossible de charger les données de la vente")
                                                 : QStringLiteral("Impossible de charger les données de la commande"));
                        return;
                    }
                    const TicketPrinterConfig& c = r->poste;
                    if (apercu) {
                        if (enc)
                            apercuVenteTicket(garde, *r->recu, c.formatPapier, c.piedTicket, c.pdfPolice,
                                              c.pdfMargeHautMm, c.pdfMargeMm, c.pdfTaille, c.pdfMargeDroiteMm);
                        else
                            apercuBonCommandeVenteTicket(garde, *r->bon, c.formatPapier, c.pdfPolice, c.pdfMargeHautMm,
                                                         c.pdfMargeMm, c.pdfTaille);
                        return;
                    }
                    // One of the two is present, as checked above. The variant lets both kinds
                    // take the same printing path.
                    const DocumentTicket ticket = r->recu ? DocumentTicket(*r->recu) : DocumentTicket(*r->bon);
                    // With a session the ticket goes to imprimerOuRelayer along with its kind,
                    // number, client and amount; without one it is printed directly by the task
                    // below.
                    if (garde->session_) {
                        imprimerOuRelayer(garde, *garde->db_, *garde->session_, garde->imprimante_,
                                          {enc ? QStringLiteral("ticket_vente") : QStringLiteral("bon_commande"), h.id,
                                           h.clientNom, h.montantTotal},
                                          ticket);
                        return;
                    }
                    tache::lancer(
                        garde,
                        [recu = r->recu, bon = r->bon, imprimante = &garde->imprimante_] {
                            return recu ? TicketPrinterService::imprimerVente(*imprimante, *recu)
                                        : TicketPrinterService::imprimerBonCommandeVente(*imprimante, *bon);
                        },
                        [garde](tache::Issue<ResultatImpression> e) {
                            // There are two levels of failure: the task itself, or a printer that
                            // returned a message. An empty result means the ticket was printed,
                            // and nothing is shown.
                            const QString erreur = !e.ok() ? e.erreur : e->value_or(QString());
                            if (garde && !erreur.isEmpty()) BarreMessage::erreur(garde, erreur);
                        });
                });
        });
}

void JournalVentesScreen::_reimprimerFacture() {
    const auto s = etat_.selection();
    // Cashings only: an order has no invoice, and its button leads to _reimprimerTicket.
    if (!s || !db_ || !etat_.encaissements() || !etat_.reimprimable()) return;
    const LigneHistorique h = *s;
    QPointer<JournalVentesScreen> garde(this);
    journalventes::choixImpression(
        this, QStringLiteral("dialogFactureJournal"), QStringLiteral("Facture A4/A5"),
        QStringLiteral("Encaissement #") + QString::number(h.id) + QStringLiteral(" — ") + h.clientNom,
        [garde, h](bool apercu) {
            if (!garde) return;
            DatabaseService* db = garde->db_;
            auto service = garde->service_;
            const QString defaut = garde->session_ ? garde->session_->userNomComplet() : QString();
            struct Donnees {
                std::optional<RecuVenteData> recu;
                TicketPrinterConfig poste;
            };
            tache::lancer(
                garde,
                [db, service, imprimante = &garde->imprimante_, h, defaut] {
                    Donnees d;
                    d.recu = service->getRecuPourReimpression(h.id, ParametresLecture(*db).getConfig(), defaut);
                    d.poste = imprimante->config();
                    return d;
                },
                [garde, h, apercu](tache::Issue<Donnees> r) {
                    if (!garde) return;
                    if (!r.ok() || !r->recu) {
                        BarreMessage::erreur(garde, QStringLiteral("Impossible de charger les données de la vente"));
                        return;
                    }
                    // A copy, because its paper format is replaced just below before use.
                    RecuVenteData recu = *r->recu;
                    // The post's own invoice paper governs the preview and the page.
                    recu.config.formatFacture = r->poste.factureSecondaireFormat;
                    // Tested before the relay, so that a preview opens on this post even when its
                    // invoices are printed elsewhere.
                    if (apercu) {
                        apercuRecuVente(garde, recu);
                        return;
                    }
                    // The relay needs a session as well as the setting; without a session the
                    // invoice is printed from here. What is queued is the folio's number, client
                    // and amount, not the receipt just read.
                    if (ApresPaiementService::relaie(r->poste, QStringLiteral("facture_a4a5")) && garde->session_) {
                        enfilerImpressionRelais(garde, *garde->db_, *garde->session_, h.clientNom, h.id,
                                                QStringLiteral("facture_a4a5"), h.montantTotal);
                        return;
                    }
                    facturevente::imprimerFactureA4A5(garde, recu, r->poste.factureSecondaireImprimante);
                });
        });
}

// ---------------------------------------------------------------- cancellations

void JournalVentesScreen::_annuler() {
    // Cancels the chosen folio after the checks, a confirmation and a task. The row is copied, so
    // the folio cancelled is the one named in the question even if the selection changes
    // meanwhile.
    const auto s = etat_.selection();
    if (!s || !db_ || !session_) return;
    const LigneHistorique h = *s;
    const bool enc = etat_.encaissements();
    // The right is checked again at the click: the button may have been drawn before the user or
    // the folio's state changed.
    if (!etat_.annulable(droits::possede(session_, Droit::annulerEncaissement))) return;
    // A cashier must be attached to a till to cancel a cashing. Managers and administrators are
    // exempt, and so are orders.
    if (enc && !session_->estGerantOuAdmin() && !session_->caisseId()) {
        alerterCaisseRequise(this,
                             QStringLiteral("Vous devez être rattaché à une caisse pour annuler un encaissement."));
        return;
    }
    const QString ligne = (enc ? QStringLiteral("Encaissement #") : QStringLiteral("Commande #")) +
                          QString::number(h.id) + QStringLiteral(" — ") + h.clientNom;
    // The two questions differ because the effects do: cancelling a cashing erases the payment and
    // puts its orders back in the queue, cancelling an order gives back the stock already
    // delivered.
    const Confirmation c =
        enc ? Confirmation{QStringLiteral("Annuler l'encaissement"),
                           ligne +
                               QStringLiteral("\n\nCette action est irréversible.\nLe paiement sera effacé et la ou "
                                              "les commandes réglées par cet encaissement repasseront en file "
                                              "d'attente pour être re-encaissées."),
                           QStringLiteral("Oui, annuler l'encaissement"), QStringLiteral("Non, garder")}
            : Confirmation{QStringLiteral("Annuler la commande"),
                           ligne + QStringLiteral("\n\nLe stock déjà décrémenté (part livrée) sera restitué. Cette "
                                                  "action est irréversible."),
                           QStringLiteral("Oui, annuler la commande"), QStringLiteral("Non, garder")};
    QPointer<JournalVentesScreen> garde(this);
    confirmer(this, c, [garde, h, enc](bool oui) {
        if (!oui || !garde) return;
        // The database and the session are passed to the task as plain pointers, so both must
        // outlive it; the service is shared and looks after itself.
        DatabaseService* db = garde->db_;
        const SessionUtilisateur* session = garde->session_;
        auto service = garde->service_;
        tache::lancer(
            garde,
            [db, session, service, h, enc] {
                // Each journal has its own path: the history service undoes a cashing, while an
                // order goes through a service of waiting sales built inside the task, which is
                // also told whether the user is an administrator.
                if (enc) return service->annulerEncaissement(h.id);
                return VenteEnAttenteService(*db, *session).annulerVenteEnAttente(h.id, session->estAdmin());
            },
            [garde, h, enc](tache::Issue<ResultatAnnulation> r) {
                if (!garde) return;
                const QString defaut = enc ? QStringLiteral("Erreur lors de l'annulation")
                                           : QStringLiteral("Erreur lors de l'annulation (déjà traitée ?)");
                // A failed task and a refused cancellation come out as the same failure, with
                // defaut as the fallback text. The screen is then left as it was, selection
                // included.
                if (const auto echec = tache::echecResultat(r, defaut))
                    return (void)BarreMessage::afficher(garde, *echec, BarreMessage::Genre::erreur, 6000);
                // Reloads from page 1, which drops the selection and brings the row back with its
                // new status, before the success message is shown.
                garde->_charger();
                BarreMessage::succes(garde, enc ? QStringLiteral("Encaissement #%1 annulé avec succès").arg(h.id)
                                                : QStringLiteral("Commande #%1 annulée, stock restitué").arg(h.id));
            });
    });
}

// ---------------------------------------------------------------- printed list

void JournalVentesScreen::_imprimerListe() {
    // Prints the whole selection, not the page shown. The summary is read first because the dialog
    // announces the number of folios; the rows are read later, by the function given to
    // imprimerListe.
    if (!service_ || !etat_.imprimable()) return;
    auto s = service_;
    // The filters as they stand in the bar, even before a reload.
    etat_.recherche = recherche_->text();
    // One copy of the filter serves both the summary and the rows, so the bar can change while the
    // dialog is open without the two drifting apart.
    const FiltreVentes f = etat_.filtre();
    // Carries only the filters and the period, for the title and the period line; the rows and the
    // sum are added when the PDF is built.
    const journalpdf::ListeJournal modele = etat_.liste({}, {});
    const bool enc = etat_.encaissements();
    tache::lancer(
        this, [s, f] { return s->getVentesResume(f); },
        [this, s, f, modele, enc](tache::Issue<ResumeVentes> r) {
            const ResumeVentes resume = r.ok() ? *r : ResumeVentes{};
            const QString df = QStringLiteral("dd/MM/yyyy");
            impressionliste::imprimerListe(
                this, db_,
                {.nomObjet = QStringLiteral("impressionJournal"),
                 .texte = QStringLiteral("%1 %2(s) — %3 → %4")
                              .arg(resume.total)
                              .arg(enc ? QStringLiteral("encaissement") : QStringLiteral("commande"),
                                   modele.du.toString(df), modele.au.toString(df)),
                 .prefixe = enc ? QStringLiteral("JournalEncaissement_") : QStringLiteral("JournalCommande_"),
                 .du = modele.du,
                 .au = modele.au,
                 .titreApercu = enc ? QStringLiteral("Aperçu — Journal d'encaissement")
                                    : QStringLiteral("Aperçu — Journal de Commande client"),
                 .marge = 24},
                [s, f, modele, resume](const impressionliste::ContexteListe& c) {
                    // The captured model is constant, so a copy is completed. getVentes receives 0
                    // where the screen passes its page size of 100, to obtain every row of the
                    // filters.
                    journalpdf::ListeJournal l = modele;
                    l.lignes = s->getVentes(f, 0);
                    l.total = resume.montant;
                    return journalpdf::_construireListePdf(c.config, l, c.gras, c.regulier, c.format, c.a4);
                });
        });
}
