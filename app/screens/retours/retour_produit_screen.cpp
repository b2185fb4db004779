/*
 * Runs the page where a cashier records returned goods. The constructor builds the widgets, then
 * _charger() reads products, clients and waiters on a worker. From there, user actions change
 * `etat_` and the afficher… methods copy it back to the widgets, so the state leads and the
 * widgets follow. _valider() takes a snapshot of the state, saves it on a worker and, on success,
 * clears the form, rereads the stock and offers the ticket. Workers receive copies or pointers to
 * long-lived services, and widgets are touched in the callbacks.
 */
#include "screens/retours/retour_produit_screen.h"

#include "core/utils/formatters.h"
#include "core/theme/app_theme.h"
#include "screens/shared/textes_echec.h"
#include "screens/shared/widgets/apercu_tickets.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/choix_impression.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/champ_date.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "screens/retours/journal_retour_screen.h"
#include "screens/shared/widgets/barre_titre.h"
#include "services/caisse/caisse_service.h"
#include "services/commun/droits_session.h"
#include "services/parametres/parametres_service.h"
#include "services/commun/session_utilisateur.h"
#include "services/impression/imprimante_ticket.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace {

// The test is strict: a 699 px page is narrow, a 700 px one is wide.
constexpr int kLargeurEtroite = 700;
constexpr miseenpage::Legende kLegendeRetour{.taille = 12, .graisse = 600};

// `nom` becomes the object name, which champQteLigne()'s kind of lookup and the event filter rely
// on for basket widgets. `parent` may be null when the button is given to a view cell straight
// afterwards.
QToolButton* boutonPanier(icones::Glyphe g, const char* nom, RoleCouleur c, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(nom));
    b->setIcon(icones::icone(g, c));
    b->setIconSize({18, 18});
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

// The catalogue column: 340 px, wider on large windows.
int largeurCatalogue(int w) {
    // Growth in percent past 1200 px, less 15 points, so the column stays at 340 up to 1380. At
    // 1600, 33.3 - 15 leaves 18.3 %, and 340 becomes 402.
    const double p = (w - 1200.0) / 1200.0 * 100.0 - 15.0;
    return p > 0 ? int(340.0 * (1.0 + p / 100.0)) : 340;
}

}  // namespace

// ---------------------------------------------------------------- models

QVariant CatalogueRetourModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const StockProduit& p = lignes().at(i.row());
    // The highlight goes by product id, not by row, so it stays on the same product while the
    // search reorders or shortens the list.
    const bool choisi = choisie(p.id);
    switch (role) {
        case Qt::DisplayRole:
            switch (i.column()) {
                case Designation:
                    return p.nom;
                case Prix:
                    return texteMontant(p.pvStandard, StyleMontant::decimales);
                case Stock:
                    return retoursecran::nfQ(p.stockActuel);
                default:
                    return {};
            }
        case Qt::ForegroundRole:
            // Zero or negative stock is shown in the error colour, but the row can still be
            // picked: choisirProduit() does not look at the stock.
            if (i.column() == Stock)
                return AppTheme::couleur(p.stockActuel <= Quantite() ? RoleCouleur::erreur
                                                                     : RoleCouleur::texteSecondaire);
            return {};
        case Qt::FontRole:
            if (choisi && i.column() == Designation) {
                QFont f;
                f.setBold(true);
                return f;
            }
            return {};
        case Qt::BackgroundRole:
            if (choisi) {
                // The theme is read at each request, so a repaint after a theme change uses the
                // new colour. An alpha of 40 out of 255 keeps the text legible over it.
                QColor c = AppTheme::courant().primaire;
                c.setAlpha(40);
                return c;
            }
            return {};
        case Qt::TextAlignmentRole:
            return i.column() == Designation ? int(Qt::AlignLeft | Qt::AlignVCenter)
                                             : int(Qt::AlignRight | Qt::AlignVCenter);
        default:
            return {};
    }
}

QVariant CatalogueRetourModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return section == Designation ? int(Qt::AlignLeft | Qt::AlignVCenter) : int(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // In the order of the column enum. value() gives an empty text for a section out of range.
    static const QStringList titres{QStringLiteral("Désignation"), QStringLiteral("Prix"), QStringLiteral("Stock")};
    return titres.value(section);
}

QVariant PanierRetourModele::data(const QModelIndex& i, int role) const {
    if (!i.isValid() || i.row() >= lignes().size()) return {};
    const LigneRetour& l = lignes().at(i.row());
    if (role == Qt::DisplayRole) {
        if (i.column() == Produit) return l.produit.nom;
        // Computed from the line on each request, so a new price or quantity shows as soon as the
        // row is refreshed.
        if (i.column() == Montant) return texteMontant(l.prixUnitaire * l.quantite, StyleMontant::ecran);
        // The quantity, price and remove columns stay empty here because poserEditeursPanier()
        // covers them with real widgets.
        return {};
    }
    if (role == Qt::TextAlignmentRole)
        return i.column() == Montant ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role == Qt::FontRole && i.column() == Montant) {
        QFont f;
        f.setBold(true);
        return f;
    }
    return {};
}

QVariant PanierRetourModele::headerData(int section, Qt::Orientation o, int role) const {
    if (o != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole)
        return section == Montant ? int(Qt::AlignRight | Qt::AlignVCenter) : int(Qt::AlignLeft | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    // The fifth title is empty on purpose: that column holds the remove button.
    static const QStringList titres{QStringLiteral("Produit"), QStringLiteral("Qté"), QStringLiteral("Prix unit."),
                                    QStringLiteral("Montant"), QString()};
    return titres.value(section);
}

// ---------------------------------------------------------------- screen

RetourProduitScreen::RetourProduitScreen(DatabaseService& db, const SessionUtilisateur& session,
                                         ImprimanteTicket& imprimante, const Horloge& horloge, QWidget* parent)
    : QWidget(parent),
      db_(db),
      session_(session),
      imprimante_(imprimante),
      horloge_(horloge),
      service_(db, session, horloge),
      etat_(horloge.maintenant()) {
    setObjectName(QStringLiteral("RetourProduitScreen"));
    // Must come before _charger(), which switches the pages of `pile_` at once, even when there is
    // nothing to load.
    construire();
    _charger();
}

RetourProduitScreen::~RetourProduitScreen() { _hideClientOverlay(); }

void RetourProduitScreen::construire() {
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->setSpacing(0);
    BarreTitre titre = barreTitre(this, icones::retourCirculaire, QStringLiteral("Retour de produits"));
    racine->addWidget(titre.barre);

    // Page numbers follow the order of addition and are used as bare numbers in _charger(): 0 is
    // the wait, 1 the missing till, 2 the content. Inserting a page shifts them.
    pile_ = new QStackedWidget(this);
    racine->addWidget(pile_, 1);
    auto* attente = new QWidget(pile_);
    auto* va = new QVBoxLayout(attente);
    va->addStretch();
    va->addWidget(new Indicateur(32, {}, attente), 0, Qt::AlignCenter);
    va->addStretch();
    pile_->addWidget(attente);
    pile_->addWidget(new CaisseRequiseView(session_.hasSousAccess(codeDroit(Droit::modifierUtilisateur)), pile_));

    auto* contenu = new QWidget(pile_);
    contenu->setObjectName(QStringLiteral("contenuRetour"));
    auto* c = new QVBoxLayout(contenu);
    c->setContentsMargins(14, 10, 14, 10);
    c->setSpacing(10);
    pile_->addWidget(contenu);

    c->addWidget(construireEntete(contenu));
    auto* corps = new QWidget(contenu);
    // Item 0 is the catalogue and item 1 the entry side. disposer() addresses them by these
    // positions when it changes the stretch and the direction.
    corps_ = new QBoxLayout(QBoxLayout::LeftToRight, corps);
    corps_->setContentsMargins(0, 0, 0, 0);
    corps_->setSpacing(12);
    corps_->addWidget(construireCatalogue(corps));
    corps_->addWidget(construireSaisie(corps), 1);
    c->addWidget(corps, 1);
    c->addWidget(construirePied(contenu));

    // The floating client list, over the screen.
    listeClients_ = new QListWidget(this);
    listeClients_->setObjectName(QStringLiteral("listeClientsRetour"));
    // The list must not take focus: `client_` would lose it, and that loss starts the timer that
    // hides the list.
    listeClients_->setFocusPolicy(Qt::NoFocus);
    listeClients_->hide();
    // The item carries the client's position in `etat_.clients`, not its row in the filtered list,
    // and choisirClient() expects exactly that.
    connect(listeClients_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* it) { choisirClient(it->data(Qt::UserRole).toInt()); });

    pile_->setCurrentIndex(0);
    // First paint from the initial state. These calls touch widgets of the catalogue, the entry,
    // the basket and the foot, so the whole page has to be built first.
    afficherSaisie();
    afficherPanier(true);
    afficherPied();
}

// The head: the client, the waiter, the journal and the date.
QWidget* RetourProduitScreen::construireEntete(QWidget* contenu) {
    auto* entete = new QWidget(contenu);
    entete->setObjectName(QStringLiteral("enteteRetour"));
    entete_ = new QBoxLayout(QBoxLayout::LeftToRight, entete);
    entete_->setContentsMargins(0, 0, 0, 0);
    entete_->setSpacing(12);
    client_ = new QLineEdit;
    client_->setObjectName(QStringLiteral("clientRetour"));
    client_->setPlaceholderText(QStringLiteral("Rechercher un client…"));
    client_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                       QLineEdit::LeadingPosition);
    // Lets eventFilter() see the field lose focus and close the floating list.
    client_->installEventFilter(this);
    // textEdited is not emitted by setText(), so filling the field with a chosen client does not
    // open the list again.
    connect(client_, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (etat_.saisirClient(t))
            _showClientOverlay();
        else
            _hideClientOverlay();
        // The clear button is there only while a client is chosen, and typing over the name
        // removes both.
        client_->setClearButtonEnabled(etat_.client.has_value());
    });
    connect(client_, &QLineEdit::textChanged, this, [this](const QString& t) {
        // The clear button (×) empties the field: the client goes with it.
        if (t.isEmpty() && etat_.client) {
            etat_.effacerClient();
            client_->setClearButtonEnabled(false);
            _hideClientOverlay();
        }
    });
    entete_->addWidget(miseenpage::avecLibelle(QStringLiteral("Client (optionnel)"), client_, entete, kLegendeRetour));
    serveur_ = new QComboBox;
    serveur_->setObjectName(QStringLiteral("serveurRetour"));
    serveur_->setMinimumWidth(170);
    // The "—" entry carries an invalid QVariant, which becomes "no waiter". activated comes from a
    // user's choice alone, so refilling the list leaves `serveurId` as it was.
    connect(serveur_, &QComboBox::activated, this, [this](int i) {
        const QVariant v = serveur_->itemData(i);
        etat_.serveurId = v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt;
    });
    blocServeur_ = miseenpage::avecLibelle(QStringLiteral("Serveur"), serveur_, entete, kLegendeRetour);
    entete_->addWidget(blocServeur_);
    entete_->addStretch();
    auto* journal = new QPushButton;
    journal->setObjectName(QStringLiteral("journalRetours"));
    journal->setProperty("variante", "contour");
    journal->setIcon(icones::icone(icones::horlogeRetour, [] { return AppTheme::courant().texte; }));
    journal->setToolTip(QStringLiteral("Journal des retours"));
    connect(journal, &QPushButton::clicked, this, &RetourProduitScreen::_ouvrirJournalRetours);
    // The journal and the date stay side by side, also on a narrow window.
    auto* ligneDate = new QWidget(entete);
    auto* hd = new QHBoxLayout(ligneDate);
    hd->setContentsMargins(0, 0, 0, 0);
    hd->setSpacing(12);
    blocJournal_ = miseenpage::avecLibelle(QStringLiteral("Journal"), journal, ligneDate, kLegendeRetour);
    // Hides the entry point without the right. _ouvrirJournalRetours() checks again, so the
    // refusal does not depend on this visibility.
    blocJournal_->setVisible(session_.hasSousAccess(codeDroit(Droit::journalRetours)));
    hd->addWidget(blocJournal_);
    date_ = new ChampDate(QStringLiteral("Date"), etat_.date.date(), ligneDate);
    date_->setObjectName(QStringLiteral("dateRetour"));
    date_->definirDernierJour(horloge_.aujourdhui());
    // A picked day is stored at midnight. That is enough because _valider() passes on the date
    // alone.
    connect(date_, &ChampDate::choisie, this, [this](const QDate& d) { etat_.date = QDateTime(d, QTime(0, 0)); });
    hd->addWidget(date_, 1);
    entete_->addWidget(ligneDate);

    return entete;
}

// The catalogue column: the search and the products to pick from.
QWidget* RetourProduitScreen::construireCatalogue(QWidget* corps) {
    colonneCatalogue_ = new QWidget(corps);
    colonneCatalogue_->setObjectName(QStringLiteral("catalogueRetour"));
    auto* vc = new QVBoxLayout(colonneCatalogue_);
    vc->setContentsMargins(0, 0, 0, 0);
    vc->setSpacing(6);
    recherche_ = new QLineEdit(colonneCatalogue_);
    recherche_->setObjectName(QStringLiteral("rechercheCatalogueRetour"));
    recherche_->setPlaceholderText(QStringLiteral("Rechercher par nom…"));
    recherche_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    // Filters the list already in memory, without a database read, so it can run on each change of
    // the text.
    connect(recherche_, &QLineEdit::textChanged, this, [this](const QString& t) {
        etat_.rechercheCatalogue = t;
        afficherSaisie();
    });
    vc->addWidget(recherche_);
    // Page 0 is the "Aucun produit" label and page 1 the table. afficherSaisie() relies on that
    // order.
    pileCatalogue_ = new QStackedWidget(colonneCatalogue_);
    auto* aucun = new QLabel(QStringLiteral("Aucun produit"), pileCatalogue_);
    aucun->setAlignment(Qt::AlignCenter);
    apparence::ton(aucun, apparence::Ton::secondaire);
    catalogue_ = new QTableView(pileCatalogue_);
    catalogue_->setObjectName(QStringLiteral("tableCatalogueRetour"));
    modeleCatalogue_ = new CatalogueRetourModele(catalogue_);
    catalogue_->setModel(modeleCatalogue_);
    catalogue_->verticalHeader()->hide();
    catalogue_->verticalHeader()->setDefaultSectionSize(38);
    // Qt's own selection is off because the model paints the chosen product. A view selection
    // would go by row and drift when the search changes.
    catalogue_->setSelectionMode(QAbstractItemView::NoSelection);
    catalogue_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    catalogue_->setFocusPolicy(Qt::NoFocus);
    catalogue_->setWordWrap(false);
    catalogue_->setTextElideMode(Qt::ElideRight);
    catalogue_->horizontalHeader()->setSectionResizeMode(CatalogueRetourModele::Designation, QHeaderView::Stretch);
    catalogue_->horizontalHeader()->setSectionResizeMode(CatalogueRetourModele::Prix, QHeaderView::Fixed);
    catalogue_->horizontalHeader()->setSectionResizeMode(CatalogueRetourModele::Stock, QHeaderView::Fixed);
    catalogue_->horizontalHeader()->resizeSection(CatalogueRetourModele::Prix, 80);
    catalogue_->horizontalHeader()->resizeSection(CatalogueRetourModele::Stock, 70);
    // The row refers to the filtered list on screen, and choisirProduit() applies the same filter
    // before reading it.
    connect(catalogue_, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) _selectionnerProduit(i.row());
    });
    pileCatalogue_->addWidget(aucun);
    pileCatalogue_->addWidget(catalogue_);
    vc->addWidget(pileCatalogue_, 1);

    return colonneCatalogue_;
}

// The entry panel (product, price, quantity) over the basket.
QWidget* RetourProduitScreen::construireSaisie(QWidget* corps) {
    auto* droite = new QWidget(corps);
    auto* vd = new QVBoxLayout(droite);
    vd->setContentsMargins(0, 0, 0, 0);
    vd->setSpacing(8);
    auto* panneau = new QFrame(droite);
    panneau->setObjectName(QStringLiteral("saisieRetour"));
    saisie_ = new QBoxLayout(QBoxLayout::LeftToRight, panneau);
    saisie_->setContentsMargins(10, 8, 10, 8);
    saisie_->setSpacing(8);
    nomSaisie_ = new QLabel(panneau);
    nomSaisie_->setObjectName(QStringLiteral("produitSaisieRetour"));
    nomSaisie_->setMinimumWidth(60);
    // Squeezed beside the fields at narrow widths, the hint or the name goes onto a second line.
    nomSaisie_->setWordWrap(true);
    apparence::texte(nomSaisie_, 14, 600);
    saisie_->addWidget(nomSaisie_, 1);
    auto* champs = new QWidget(panneau);
    auto* hc = new QHBoxLayout(champs);
    hc->setContentsMargins(0, 0, 0, 0);
    hc->setSpacing(8);
    // One filter for price and quantity. It restricts characters, not form: "1,,5" passes and is
    // left to the parser. An empty field is acceptable too, which matters because QLineEdit emits
    // returnPressed only for acceptable text, and Enter must reach _ajouterLigne() to be answered.
    const auto* filtre = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9., ]*")), this);
    prix_ = new QLineEdit(champs);
    prix_->setObjectName(QStringLiteral("prixSaisieRetour"));
    prix_->setPlaceholderText(QStringLiteral("Prix U."));
    prix_->setAlignment(Qt::AlignRight);
    prix_->setValidator(filtre);
    prix_->setFixedWidth(90);
    // Updates the amount label alone. afficherSaisie() would also refill the catalogue on each
    // keystroke. Without a chosen product the amount stays a dash, whatever is typed.
    connect(prix_, &QLineEdit::textEdited, this, [this](const QString& t) {
        etat_.prixSaisie = t;
        montantSaisie_->setText(etat_.produitSelectionne ? texteMontant(etat_.montantSaisie(), StyleMontant::ecran)
                                                         : QStringLiteral("—"));
    });
    auto* fcfa = new QLabel(QStringLiteral("FCFA"), champs);
    apparence::ton(fcfa, apparence::Ton::secondaire);
    qte_ = new QLineEdit(champs);
    qte_->setObjectName(QStringLiteral("qteSaisieRetour"));
    qte_->setPlaceholderText(QStringLiteral("Quantité"));
    qte_->setAlignment(Qt::AlignCenter);
    qte_->setValidator(filtre);
    qte_->setFixedWidth(64);
    connect(qte_, &QLineEdit::textEdited, this, [this](const QString& t) {
        etat_.qteSaisie = t;
        montantSaisie_->setText(etat_.produitSelectionne ? texteMontant(etat_.montantSaisie(), StyleMontant::ecran)
                                                         : QStringLiteral("—"));
    });
    // Enter adds the line from the quantity field. The price field has no such shortcut.
    connect(qte_, &QLineEdit::returnPressed, this, &RetourProduitScreen::_ajouterLigne);
    montantSaisie_ = new QLabel(champs);
    montantSaisie_->setObjectName(QStringLiteral("montantSaisieRetour"));
    montantSaisie_->setMinimumWidth(80);
    montantSaisie_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(montantSaisie_, 14, 700);
    hc->addWidget(prix_);
    hc->addWidget(fcfa);
    hc->addWidget(qte_);
    hc->addWidget(montantSaisie_, 1);
    saisie_->addWidget(champs);
    ajouter_ = new QPushButton(QStringLiteral("Ajouter"), panneau);
    ajouter_->setObjectName(QStringLiteral("ajouterRetour"));
    ajouter_->setProperty("variante", "rempli");
    ajouter_->setIcon(icones::icone(icones::plus, RoleCouleur::surAccent));
    connect(ajouter_, &QPushButton::clicked, this, &RetourProduitScreen::_ajouterLigne);
    saisie_->addWidget(ajouter_);
    vd->addWidget(panneau);

    // Page 0 is the empty basket and page 1 the table, as afficherPanier() expects.
    pilePanier_ = new QStackedWidget(droite);
    auto* vide = new QWidget(pilePanier_);
    auto* vv = new QVBoxLayout(vide);
    vv->addStretch();
    auto* icone = new QLabel(vide);
    icones::poser(icone, icones::panier, RoleCouleur::texteSecondaire, 40);
    icone->setAlignment(Qt::AlignCenter);
    auto* videTexte = new QLabel(QStringLiteral("Aucun produit sélectionné"), vide);
    videTexte->setObjectName(QStringLiteral("panierVideRetour"));
    videTexte->setAlignment(Qt::AlignCenter);
    apparence::ton(videTexte, apparence::Ton::secondaire);
    vv->addWidget(icone);
    vv->addWidget(videTexte);
    vv->addStretch();
    panierVue_ = new QTableView(pilePanier_);
    panierVue_->setObjectName(QStringLiteral("tablePanierRetour"));
    modelePanier_ = new PanierRetourModele(panierVue_);
    panierVue_->setModel(modelePanier_);
    panierVue_->verticalHeader()->hide();
    panierVue_->verticalHeader()->setDefaultSectionSize(44);
    panierVue_->setSelectionMode(QAbstractItemView::NoSelection);
    panierVue_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    panierVue_->setWordWrap(false);
    panierVue_->setTextElideMode(Qt::ElideRight);
    auto* h = panierVue_->horizontalHeader();
    // The one-argument form applies to the whole header, so it must precede the exception for the
    // product column. Both need the model to be set already, since the sections come from its
    // columns.
    h->setSectionResizeMode(QHeaderView::Fixed);
    h->setSectionResizeMode(PanierRetourModele::Produit, QHeaderView::Stretch);
    h->resizeSection(PanierRetourModele::Qte, 130);
    h->resizeSection(PanierRetourModele::PrixUnitaire, 100);
    h->resizeSection(PanierRetourModele::Montant, 110);
    h->resizeSection(PanierRetourModele::Retirer, 40);
    pilePanier_->addWidget(vide);
    pilePanier_->addWidget(panierVue_);
    vd->addWidget(pilePanier_, 1);

    return droite;
}

// The foot: the notes, the refund mode, the total and "Valider le retour".
QWidget* RetourProduitScreen::construirePied(QWidget* contenu) {
    auto* pied = new QFrame(contenu);
    pied->setObjectName(QStringLiteral("piedRetour"));
    pied_ = new QBoxLayout(QBoxLayout::LeftToRight, pied);
    pied_->setContentsMargins(10, 8, 10, 8);
    pied_->setSpacing(14);
    notes_ = new QLineEdit;
    notes_->setObjectName(QStringLiteral("notesRetour"));
    notes_->setPlaceholderText(QStringLiteral("Motif du retour, observations…"));
    // Goes one way, from field to state. clear() does not emit textEdited, so _reset() has to
    // clear both sides.
    connect(notes_, &QLineEdit::textEdited, this, [this](const QString& t) { etat_.notes = t; });
    blocNotes_ = miseenpage::avecLibelle(QStringLiteral("Notes"), notes_, pied, kLegendeRetour);
    pied_->addWidget(blocNotes_, 1);
    auto* segments = new QWidget;
    auto* hs = new QHBoxLayout(segments);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->setSpacing(0);
    modes_ = new QButtonGroup(this);
    modes_->setExclusive(true);
    for (const auto& [libelle, valeur] : {std::pair{QStringLiteral("Espèces"), QStringLiteral("especes")},
                                          std::pair{QStringLiteral("Crédit compte"), QStringLiteral("compte")}}) {
        auto* b = new QPushButton(libelle, segments);
        // afficherPied() finds the button to check by comparing this name with "mode_" plus the
        // current mode, so the prefix and the value must stay as they are there.
        b->setObjectName(QStringLiteral("mode_") + valeur);
        b->setProperty("segmentRetour", true);
        b->setCheckable(true);
        b->setChecked(valeur == etat_.mode);
        modes_->addButton(b);
        hs->addWidget(b);
        // A copy for the lambda: the pair it comes from dies with the loop, while the connection
        // lives as long as the button.
        const QString v = valeur;
        connect(b, &QPushButton::clicked, this, [this, v] { choisirMode(v); });
    }
    pied_->addWidget(miseenpage::avecLibelle(QStringLiteral("Mode de remboursement"), segments, pied, kLegendeRetour));
    auto* droitePied = new QWidget(pied);
    droitePied->setMinimumWidth(300);
    auto* vt = new QVBoxLayout(droitePied);
    vt->setContentsMargins(0, 0, 0, 0);
    vt->setSpacing(4);
    auto* ligneTotal = new QWidget(droitePied);
    auto* ht = new QHBoxLayout(ligneTotal);
    ht->setContentsMargins(0, 0, 0, 0);
    auto* libTotal = new QLabel(QStringLiteral("Total à rembourser"), ligneTotal);
    apparence::ton(libTotal, apparence::Ton::secondaire);
    total_ = new QLabel(ligneTotal);
    total_->setObjectName(QStringLiteral("totalRetour"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    apparence::texte(total_, 20, 800);
    apparence::ton(total_, apparence::Ton::accent);
    ht->addWidget(libTotal);
    ht->addWidget(total_, 1);
    vt->addWidget(ligneTotal);
    valider_ = new QPushButton(QStringLiteral("Valider le retour"), droitePied);
    valider_->setObjectName(QStringLiteral("validerRetour"));
    valider_->setProperty("variante", "rempli");
    valider_->setIcon(icones::icone(icones::coche, RoleCouleur::surAccent));
    valider_->setMinimumHeight(42);
    connect(valider_, &QPushButton::clicked, this, &RetourProduitScreen::_valider);
    vt->addWidget(valider_);
    pied_->addWidget(droitePied);

    return pied;
}

// Without an open till in the session, the page that says so is shown and nothing is read.
// Otherwise the wait page stays until the callback runs.
void RetourProduitScreen::_charger() {
    if (!session_.caisseId()) {
        pile_->setCurrentIndex(1);
        return;
    }
    etat_.chargement = true;
    pile_->setCurrentIndex(0);
    // The worker gets its own copy of the service and a pointer to the database, never `this`. The
    // database object must therefore outlive the task.
    RetourProduitService s = service_;
    DatabaseService* db = &db_;
    const QDate jour = horloge_.maintenant().date();
    tache::lancer(
        this,
        [s, db, jour]() mutable {
            ParametresLecture p(*db);
            // The four results must keep the order of the tuple type in the callback and of the
            // std::tie there.
            return std::make_tuple(s.getProduits(), s.getClients(), p.getServeursActifs(), p.getPresenceDuJour(jour));
        },
        [this](tache::Issue<std::tuple<QList<StockProduit>, QList<Client>, QList<Utilisateur>, QSet<qint64>>> r) {
            // The four lists are replaced together or not at all, so the present waiters always
            // belong to the waiter list loaded with them.
            if (r.ok()) std::tie(etat_.produits, etat_.clients, etat_.serveurs, etat_.presents) = *r;
            etat_.chargement = false;
            pile_->setCurrentIndex(2);
            afficherServeurs();
            afficherSaisie();
            // Counted last, once the widgets show the outcome, so a change in the number means the
            // page is up to date.
            ++chargements_;
        });
}

// After a return the stock shown is the stock stored: the products are read again, the page stays.
void RetourProduitScreen::_relireProduits() {
    // Lighter than _charger(): clients and waiters are kept and no page is switched. If the read
    // fails, the list already shown stays.
    RetourProduitService s = service_;
    tache::lancer(
        this, [s]() mutable { return s.getProduits(); },
        [this](tache::Issue<QList<StockProduit>> r) {
            if (!r.ok()) return;
            etat_.produits = *r;
            afficherSaisie();
        });
}

void RetourProduitScreen::afficherServeurs() {
    // Visibility depends on the active waiters, the entries on those present. With nobody present
    // the block stays, offering just "—".
    blocServeur_->setVisible(!etat_.serveurs.isEmpty());
    const QSignalBlocker b(serveur_);
    serveur_->clear();
    serveur_->addItem(QStringLiteral("—"), QVariant());
    // The full name is for choosing. The saved name and the ticket use the login instead, through
    // serveurNom().
    for (const Utilisateur& u : etat_.serveursOfferts()) serveur_->addItem(u.nomComplet(), u.id);
    // findData() gives -1 for an id that is not offered, and max() turns that into row 0, the "—"
    // entry.
    const int i = etat_.serveurId ? serveur_->findData(*etat_.serveurId) : 0;
    serveur_->setCurrentIndex(std::max(0, i));
}

// Redraws the catalogue and the quick entry from the state. It can be called at any time after
// construction, as it changes no rule and writes nothing back to `etat_`.
void RetourProduitScreen::afficherSaisie() {
    const QList<StockProduit> liste = etat_.produitsAffiches();
    modeleCatalogue_->definir(
        liste, etat_.produitSelectionne ? std::optional<qint64>(etat_.produitSelectionne->id) : std::nullopt);
    pileCatalogue_->setCurrentIndex(liste.isEmpty() ? 0 : 1);
    const bool choisi = etat_.produitSelectionne.has_value();
    nomSaisie_->setText(choisi ? etat_.produitSelectionne->nom : QStringLiteral("← Cliquer sur un produit"));
    apparence::ton(nomSaisie_, choisi ? apparence::Ton::aucun : apparence::Ton::secondaire);
    apparence::repolir(nomSaisie_);
    // Written only when different, because setText() moves the cursor to the end and would disturb
    // someone typing.
    if (prix_->text() != etat_.prixSaisie) prix_->setText(etat_.prixSaisie);
    if (qte_->text() != etat_.qteSaisie) qte_->setText(etat_.qteSaisie);
    montantSaisie_->setText(choisi ? texteMontant(etat_.montantSaisie(), StyleMontant::ecran) : QStringLiteral("—"));
    ajouter_->setEnabled(choisi);
}

// Null when the row has no editor, for instance out of range. Callers must test the result.
QLineEdit* RetourProduitScreen::champQteLigne(int rang) const {
    QWidget* w = panierVue_->indexWidget(modelePanier_->index(rang, PanierRetourModele::Qte));
    return w ? w->findChild<QLineEdit*>(QStringLiteral("qteLigneRetour")) : nullptr;
}

QLineEdit* RetourProduitScreen::champPrixLigne(int rang) const {
    QWidget* w = panierVue_->indexWidget(modelePanier_->index(rang, PanierRetourModele::PrixUnitaire));
    return w ? w->findChild<QLineEdit*>(QStringLiteral("prixLigneRetour")) : nullptr;
}

void RetourProduitScreen::poserEditeursPanier() {
    // Accepts U+202F, the narrow no-break space, besides what the quick entry allows, so grouped
    // quantities using it pass. QLineEdit holds back editingFinished for text its validator
    // rejects.
    const auto* filtreQte =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,\\x{202F} ]*")), modelePanier_);
    for (int i = 0; i < etat_.panier.size(); ++i) {
        const LigneRetour& l = etat_.panier.at(i);
        // The handlers below keep the product id, not the row: removing a line shifts the rows
        // after it, so each one looks its row up again when it runs.
        const qint64 id = l.produit.id;
        // Quantity: minus, field, plus.
        auto* q = new QWidget;
        auto* hq = new QHBoxLayout(q);
        hq->setContentsMargins(2, 2, 2, 2);
        hq->setSpacing(2);
        auto* moins = boutonPanier(icones::moinsCercle, "moinsLigneRetour", RoleCouleur::texteSecondaire, q);
        auto* champ = new QLineEdit(q);
        champ->setObjectName(QStringLiteral("qteLigneRetour"));
        champ->setAlignment(Qt::AlignCenter);
        champ->setValidator(filtreQte);
        champ->setText(etat_.textesQte.value(id));
        auto* plus = boutonPanier(icones::ajouterCercle, "plusLigneRetour", RoleCouleur::primaire, q);
        hq->addWidget(moins);
        hq->addWidget(champ, 1);
        hq->addWidget(plus);
        // Works on the stored quantity. From 1 it reaches 0, and from 0.5 it reaches -0.5; either
        // way _setPanierQte() removes the line.
        connect(moins, &QToolButton::clicked, this, [this, id] {
            const int r = etat_.rang(id);
            if (r >= 0) _setPanierQte(id, etat_.panier[r].quantite - Quantite::entiere(1));
        });
        connect(plus, &QToolButton::clicked, this, [this, id] {
            const int r = etat_.rang(id);
            if (r >= 0) _setPanierQte(id, etat_.panier[r].quantite + Quantite::entiere(1));
        });
        // For the select-all on focus done in eventFilter().
        champ->installEventFilter(this);
        connect(champ, &QLineEdit::editingFinished, this, [this, id, champ] {
            // Queued: the line (and this field) may go away.
            const Quantite v = retoursecran::lireQuantitePanier(champ->text());
            // The text is parsed before the delay, because the field may no longer exist
            // afterwards, and the line is looked up inside it for the same reason. Text that
            // cannot be read counts as 0, so emptying the field removes the line.
            QTimer::singleShot(0, this, [this, id, v] {
                if (etat_.rang(id) >= 0) _setPanierQte(id, v);
            });
        });
        // The view takes ownership of the widget and disposes of the one it replaces, so nothing
        // is deleted by hand.
        panierVue_->setIndexWidget(modelePanier_->index(i, PanierRetourModele::Qte), q);
        // Unit price, grouped as typed.
        auto* p = new QWidget;
        auto* hp = new QHBoxLayout(p);
        hp->setContentsMargins(2, 2, 2, 2);
        auto* prix = new QLineEdit(p);
        prix->setObjectName(QStringLiteral("prixLigneRetour"));
        prix->setAlignment(Qt::AlignRight);
        // Attached before the text is set, so the initial price goes through the same formatting
        // as typed digits.
        attacherFiltre(prix, MontantFormatter{});
        prix->setText(QString::number(l.prixUnitaire.arrondiUnites()));
        hp->addWidget(prix);
        // Connected after setText(), so showing a line does not write the price, rounded to whole
        // units for display, back into the basket. An actual edit does replace the stored price.
        connect(prix, &QLineEdit::textChanged, this, [this, id](const QString& t) {
            etat_.definirPrixLigne(id, t);
            // False is essential here: a rebuild would replace the field while the cashier is
            // typing in it.
            afficherPanier(false);
        });
        panierVue_->setIndexWidget(modelePanier_->index(i, PanierRetourModele::PrixUnitaire), p);
        // Created without a parent because the view adopts it two lines below.
        auto* retirer = boutonPanier(icones::fermer, "retirerLigneRetour", RoleCouleur::erreur, nullptr);
        connect(retirer, &QToolButton::clicked, this, [this, id] { _retirerDuPanier(id); });
        panierVue_->setIndexWidget(modelePanier_->index(i, PanierRetourModele::Retirer), retirer);
    }
}

// Pass true when lines were added or removed: the cells' widgets are then built afresh. False
// refreshes the model and the quantity texts in place and does not touch the price fields, so a
// price changed from outside the row also needs true.
void RetourProduitScreen::afficherPanier(bool structure) {
    if (structure) {
        modelePanier_->definir(etat_.panier);
        poserEditeursPanier();
    } else {
        modelePanier_->actualiser(etat_.panier);
        for (int i = 0; i < etat_.panier.size(); ++i) {
            QLineEdit* q = champQteLigne(i);
            const QString t = etat_.textesQte.value(etat_.panier[i].produit.id);
            // A field with focus is left alone, so a refresh caused elsewhere does not overwrite
            // what is being typed.
            if (q && !q->hasFocus() && q->text() != t) q->setText(t);
        }
    }
    pilePanier_->setCurrentIndex(etat_.panier.isEmpty() ? 0 : 1);
    // The total depends on the basket, so the foot is refreshed in both cases.
    afficherPied();
}

void RetourProduitScreen::afficherPied() {
    total_->setText(texteMontant(etat_.total(), StyleMontant::ecran));
    // Brings the buttons back in line with the state, notably after a reset. setChecked() does not
    // emit clicked, so this cannot loop through choisirMode().
    for (QAbstractButton* b : modes_->buttons()) b->setChecked(b->objectName() == QStringLiteral("mode_") + etat_.mode);
    // Off while a save is running, which keeps a second click from storing the same return twice.
    valider_->setEnabled(!etat_.enregistrement);
    valider_->setText(etat_.enregistrement ? QStringLiteral("Enregistrement…") : QStringLiteral("Valider le retour"));
}

void RetourProduitScreen::choisirMode(const QString& mode) {
    etat_.mode = mode;
    afficherPied();
}

void RetourProduitScreen::_selectionnerProduit(int rang) {
    // A row outside the shown list leaves the current entry and the focus unchanged.
    if (!etat_.choisirProduit(rang)) return;
    afficherSaisie();
    // The quantity has just been set to "1". Selecting it lets the cashier type another figure
    // over it directly.
    qte_->setFocus();
    qte_->selectAll();
}

void RetourProduitScreen::_ajouterLigne() {
    // Reads the fields again, so text that got there without textEdited is taken into account as
    // well.
    etat_.qteSaisie = qte_->text();
    etat_.prixSaisie = prix_->text();
    switch (etat_.ajouter()) {
        case RetourProduitEtat::Ajout::aucunProduit:
            // Reached by pressing Enter in the quantity field with no product chosen, since the
            // button itself is disabled then. Nothing is said and the entry is kept.
            return;
        case RetourProduitEtat::Ajout::quantiteInvalide:
            BarreMessage::erreur(this, QStringLiteral("Quantité invalide"));
            return;
        case RetourProduitEtat::Ajout::ajoute:
            break;
    }
    // The state has emptied the quick entry, so this clears the fields and the highlight. The
    // basket is rebuilt even when the product was merged into an existing line, because that
    // line's price may have changed.
    afficherSaisie();
    afficherPanier(true);
}

void RetourProduitScreen::_setPanierQte(qint64 produitId, Quantite q) {
    // Comparing the sizes tells whether the line was removed. Taking 1 from a quantity of 1 in a
    // basket of three leaves two lines, hence a rebuild. A simple change keeps the editors and the
    // focus.
    const int avant = int(etat_.panier.size());
    etat_.changerQuantite(produitId, q);
    afficherPanier(etat_.panier.size() != avant);
}

void RetourProduitScreen::_retirerDuPanier(qint64 produitId) {
    etat_.retirer(produitId);
    afficherPanier(true);
}

// Fills and places the floating list from the current search. It can be called while the list is
// already open, which the typing and resize handlers do.
void RetourProduitScreen::_showClientOverlay() {
    const QList<Client> l = etat_.clientsAffiches();
    listeClients_->clear();
    const QList<Client>& tous = etat_.clients;
    for (const Client& c : l) {
        auto* it = new QListWidgetItem(c.nomComplet() + u'\n' + c.telephone, listeClients_);
        // The filtered row would point at another client in the full list, so the position is
        // searched by id and stored with the item.
        int rang = 0;
        for (int i = 0; i < tous.size(); ++i)
            if (tous[i].id == c.id) rang = i;
        it->setData(Qt::UserRole, rang);
    }
    // 42 stands in for the height while the field has not been laid out.
    const int hauteurChamp = client_->height() > 0 ? client_->height() : 42;
    // The list is a child of the page, not of the field, so the point has to be converted to the
    // page's coordinates. The extra 2 px separate it from the field.
    const QPoint p = client_->mapTo(this, QPoint(0, hauteurChamp + 2));
    // 46 px per client plus 4, up to 220: three clients give 142, five would give 234 and are cut
    // to 220 with scrolling. No match gives a height of 0.
    const int h = l.isEmpty() ? 0 : std::min(220, int(l.size()) * 46 + 4);
    listeClients_->setGeometry(p.x(), p.y(), 300, h);
    listeClients_->setVisible(true);
    // The pages of `pile_` cover the same area, so the list has to be brought to the front.
    listeClients_->raise();
}

void RetourProduitScreen::_hideClientOverlay() {
    if (listeClients_) listeClients_->hide();
}

void RetourProduitScreen::choisirClient(int rang) {
    // `rang` is a position in the full client list. An invalid one leaves the field and the list
    // as they are.
    if (rang < 0 || rang >= etat_.clients.size()) return;
    etat_.choisirClient(etat_.clients.at(rang));
    // The state is already complete, so the field just mirrors it and its change signal is not
    // needed.
    const QSignalBlocker b(client_);
    client_->setText(etat_.rechercheClient);
    client_->setClearButtonEnabled(true);
    _hideClientOverlay();
}

bool RetourProduitScreen::eventFilter(QObject* o, QEvent* e) {
    if (o == client_ && e->type() == QEvent::FocusOut) {
        // The short delay leaves time for a click on the list to be delivered before it
        // disappears. Being tied to `this`, the timer is dropped if the page is destroyed
        // meanwhile.
        QTimer::singleShot(150, this, [this] { _hideClientOverlay(); });
    } else if (e->type() == QEvent::FocusIn) {
        // A tap in a basket quantity field selects its whole text.
        if (auto* l = qobject_cast<QLineEdit*>(o); l && l->objectName() == u"qteLigneRetour")
            QTimer::singleShot(0, l, [l] { l->selectAll(); });
    }
    // The filter observes and passes the event on, so the fields keep their normal behaviour.
    return QWidget::eventFilter(o, e);
}

// Checks, takes a snapshot, saves on a worker, then reports. The state stays as typed until
// success is known, so a failed save leaves the basket ready for another try.
void RetourProduitScreen::_valider() {
    // Second barrier besides the disabled button, for calls that do not come from a click.
    if (etat_.enregistrement) return;
    const QString refus = etat_.refusValidation();
    if (!refus.isEmpty()) {
        BarreMessage::erreur(this, refus);
        return;
    }
    etat_.enregistrement = true;
    afficherPied();
    // The worker reads this copy, never `etat_`, which belongs to the interface thread and can
    // still change during the save.
    RetourTicketData ticket;
    ticket.clientNom = etat_.clientNomTicket();
    ticket.lignes = etat_.panier;
    ticket.caissier = session_.login();
    const QString serveurNom = etat_.serveurNom();
    // Left unset without a waiter, so the ticket can tell "none" from an empty name.
    if (!serveurNom.isEmpty()) ticket.serveurNom = serveurNom;
    ticket.modeRemboursement = etat_.mode;
    ticket.notes = etat_.notes;
    const std::optional<qint64> clientId = etat_.client ? std::optional<qint64>(etat_.client->id) : std::nullopt;
    const std::optional<qint64> serveurId = etat_.serveurId;
    const QDate jour = etat_.date.date();
    RetourProduitService s = service_;
    // The clock is used on the worker by address, so like the database it must outlive the task.
    const Horloge* horloge = &horloge_;
    tache::lancer(
        this,
        [s, clientId, jour, ticket, serveurId, serveurNom, horloge]() mutable -> std::optional<RetourTicketData> {
            const std::optional<qint64> id = s.saveRetour(clientId, jour, ticket.lignes, ticket.modeRemboursement,
                                                          ticket.notes, serveurId, serveurNom);
            // An empty result means the return was not stored. The task itself still ended
            // normally, which is why the callback tests two levels.
            if (!id) return std::nullopt;
            // The paper shows what was stored, its validation time above all.
            if (std::optional<RetourTicketData> lu = s.getTicketPourReimpression(*id, ConfigCave(), ticket.caissier))
                return lu;
            // Reached when the return is stored but cannot be read back. The ticket is completed
            // from the screen's data, with the chosen day and the current time, so this case is
            // not reported as a failed save.
            ticket.id = *id;
            ticket.createdAt = QDateTime(jour, horloge->maintenant().time());
            return ticket;
        },
        [this](tache::Issue<std::optional<RetourTicketData>> r) {
            // Cleared before the outcome is examined, so the button comes back after a failure
            // too.
            etat_.enregistrement = false;
            ++termines_;
            afficherPied();
            // The first test covers a task that failed, the second a save that returned no id.
            // Both keep the form filled.
            if (!r.ok() || !*r) {
                BarreMessage::erreur(this, tache::texteEchec(r, QStringLiteral("Erreur lors de l'enregistrement")));
                return;
            }
            const RetourTicketData ticket = **r;
            BarreMessage::succes(this, QStringLiteral("Retour enregistré"));
            // The form is emptied before the ticket is offered, so the page is ready for the next
            // customer whatever is answered. `ticket` is a separate copy and keeps its lines.
            _reset();
            _relireProduits();
            _dialogImpressionRetour(ticket.id, ticket);
        });
}

void RetourProduitScreen::_reset() {
    _hideClientOverlay();
    // The state goes first because the display calls below read from it. The waiter and the
    // catalogue search are kept, so their widgets are left alone.
    etat_.recommencer(horloge_.maintenant());
    {
        // The braces limit the blocking to these two calls, after which the field signals again.
        const QSignalBlocker b(client_);
        client_->clear();
        client_->setClearButtonEnabled(false);
    }
    notes_->clear();
    date_->definirDate(etat_.date.date());
    afficherSaisie();
    afficherPanier(true);
}

// By the time this opens the return is stored, so declining costs nothing but the paper. `suite`
// receives the code paired with the button, not its label.
void retoursecran::questionTicket(QWidget* ecran, qint64 groupeId, std::function<void(const QString&)> suite) {
    choixImpression(ecran, QStringLiteral("choixImpressionRetour"),
                    QStringLiteral("Retour RET-%1 enregistré").arg(groupeId),
                    QStringLiteral("Voulez-vous imprimer le ticket de retour ?"), 420,
                    {{QStringLiteral("Aperçu"), QStringLiteral("apercu")},
                     {QStringLiteral("Imprimer"), QStringLiteral("imprimer")}},
                    std::move(suite), QStringLiteral("Ignorer"));
}

// The shop and printer settings are read after the answer, on a worker, so the question appears
// without waiting and the print uses the settings of that moment.
void RetourProduitScreen::_dialogImpressionRetour(qint64 groupeId, const RetourTicketData& donnees) {
    retoursecran::questionTicket(this, groupeId, [this, donnees](const QString& choix) {
        DatabaseService* db = &db_;
        ImprimanteTicket* imprimante = &imprimante_;
        // Both settings come back as one pair: either both are available or the failure branch is
        // taken.
        tache::lancer(
            this, [db, imprimante] { return std::pair(ParametresLecture(*db).getConfig(), imprimante->config()); },
            [this, donnees, choix](tache::Issue<std::pair<ConfigCave, TicketPrinterConfig>> r) {
                if (!r.ok()) {
                    BarreMessage::echec(this, r, textesechec::kReglagesImpression);
                    return;
                }
                // A copy is needed because captured values are read-only in this lambda. It also
                // receives the real shop settings: _valider() asked for the ticket with an empty
                // ConfigCave.
                RetourTicketData t = donnees;
                t.config = r->first;
                const TicketPrinterConfig& c = r->second;
                retour_ticket_pdf::montrerOuImprimer(this, db_, session_, imprimante_, choix, t, c,
                                                     {QStringLiteral("retour"), t.id, t.clientNom, t.montantTotal()});
            });
    });
}

void RetourProduitScreen::_ouvrirJournalRetours() {
    // Repeats the check behind the button's visibility, so another caller of this method meets the
    // same refusal.
    if (!session_.hasSousAccess(codeDroit(Droit::journalRetours))) {
        BarreMessage::erreur(this, QStringLiteral("Accès refusé : vous n'avez pas le droit d'ouvrir cet écran."));
        return;
    }
    // screen() can be null, in which case a 1280 by 800 area is assumed.
    const QRect ecran = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 800);
    auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 1500));
    d->setObjectName(QStringLiteral("dialogJournalRetours"));
    d->definirFermableDehors(true);
    // `true` asks for the close button. The card is its parent, so the journal goes away with the
    // overlay.
    auto* j = new JournalRetourScreen(db_, session_, imprimante_, horloge_, true, d->carte());
    // 92 % of the smaller of window and screen height, less 60, and at least 300. A height of 800
    // gives 736 - 60 = 676; one of 380 would give 289 and is raised to 300.
    j->setMinimumHeight(std::max(300, int(std::min(window()->height(), ecran.height()) * 0.92) - 60));
    // `d` is the context object, so the connection ends when the overlay does.
    connect(j, &JournalRetourScreen::fermetureDemandee, d, [d] { d->fermer(0); });
    d->contenu()->addWidget(j);
    d->ouvrir();
}

// Arranges the page for its current width. Each property is set for both cases, so going from
// narrow back to wide restores the layout without remembering the previous one.
void RetourProduitScreen::disposer() {
    const int w = width();
    const bool etroit = w < kLargeurEtroite;
    etroit_ = etroit;
    entete_->setDirection(etroit ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    client_->setFixedWidth(etroit ? QWIDGETSIZE_MAX : 300);
    // setFixedWidth() sets the minimum as well as the maximum. Without this line a narrow page
    // would demand the largest width Qt allows.
    if (etroit) client_->setMinimumWidth(0);
    corps_->setDirection(etroit ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Stacked, the catalogue and the entry share the height 5 to 4. Side by side, the catalogue
    // keeps its fixed width and the entry takes the rest.
    corps_->setStretch(0, etroit ? 5 : 0);
    corps_->setStretch(1, etroit ? 4 : 1);
    colonneCatalogue_->setFixedWidth(etroit ? QWIDGETSIZE_MAX : largeurCatalogue(w));
    if (etroit) colonneCatalogue_->setMinimumWidth(0);
    // The panel's own width: the window less the catalogue, the margins and the gap.
    const int panneau = etroit ? w - 28 : w - largeurCatalogue(w) - 40;
    saisie_->setDirection(panneau < 500 ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // Hiding the field does not clear `etat_.notes`: notes typed on a wide page are still saved
    // after it is narrowed.
    blocNotes_->setVisible(!etroit);
    pied_->setDirection(etroit ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    auto* h = panierVue_->horizontalHeader();
    // Replaces the widths given in construireSaisie(), so a lasting change of these two columns
    // has to be made here.
    h->resizeSection(PanierRetourModele::PrixUnitaire, etroit ? 84 : 100);
    h->resizeSection(PanierRetourModele::Montant, etroit ? 90 : 110);
}

void RetourProduitScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    disposer();
    // The floating list belongs to no layout and does not follow the field, so an open one is
    // placed again.
    if (listeClients_->isVisible()) _showClientOverlay();
}
