/*
 * Builds the client accounts page and drives it: the widgets come first, then their signals, then
 * a first load. The list is read by _charger in a task; its result goes to the model, and
 * rafraichir then derives the count, the enabled buttons and the visible page from the model and
 * the _chargement flag. The search, type and balance filters work on the loaded list, while the
 * inactive box needs a new read. Saved changes and deletions end in a silent reload.
 */
#include "screens/clients/clients_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/police_pdf.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/confirmation.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/pages_partagees.h"
#include "core/widgets/tache.h"
#include "screens/clients/clients_model.h"
#include "screens/clients/dialog_client.h"
#include "screens/clients/dialog_fiche_client.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/shared/documents_clients.h"
#include "screens/shared/impression_clients.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/parametres/parametres_service.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QGuiApplication>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyleHints>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

struct Chargement {
    QList<Client> clients;
    ConfigCave config;
};

// The badge of initials before the name, and the type badge.
class DelegueClients : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws by hand only the name and type cells of client rows; the totals row and the other
    // columns keep the standard painting. The base class is not called for the hand-drawn cells,
    // so the row's background has to be filled here too.
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
        const bool total = i.data(ClientsModel::TotalRole).toBool();
        const int col = i.column();
        if (total || (col != ClientsModel::ColClient && col != ClientsModel::ColType)) {
            QStyledItemDelegate::paint(p, o, i);
            return;
        }
        const ThemeTolvane& t = AppTheme::courant();
        // The view uses the same painter for one cell after another, so the font, pen and brush
        // set here must be undone by the restore at the end.
        p->save();
        const QVariant fond = i.data(Qt::BackgroundRole);
        if (fond.isValid()) p->fillRect(o.rect, fond.value<QColor>());
        p->setRenderHint(QPainter::Antialiasing);
        if (col == ClientsModel::ColClient) {
            // The disc is centred on the row: in a 50-pixel row starting at 0 the centre is 24, so
            // the disc runs from 8 to 39.
            const QRect disque(o.rect.left() + 8, o.rect.center().y() - 16, 32, 32);
            p->setPen(Qt::NoPen);
            p->setBrush(t.sombre ? t.primaire : t.couleur(RoleCouleur::marine));
            p->drawEllipse(disque);
            QFont f = o.font;
            f.setBold(true);
            f.setPointSizeF(f.pointSizeF() * 0.9);
            p->setFont(f);
            p->setPen(t.couleur(RoleCouleur::or_));
            p->drawText(disque, Qt::AlignCenter, i.data(ClientsModel::InitialesRole).toString());
            QFont fn = o.font;
            fn.setBold(true);
            p->setFont(fn);
            p->setPen(t.texte);
            // The name starts 10 pixels after the disc and stops short of the cell's edge. In a
            // cell from 0 to 399 the disc ends at 39, so the zone starts at 49 and is 399 - 39 -
            // 16 = 344 wide; a longer name ends in an ellipsis.
            const QRect zone(disque.right() + 10, o.rect.top(), o.rect.right() - disque.right() - 16, o.rect.height());
            p->drawText(zone, Qt::AlignLeft | Qt::AlignVCenter,
                        QFontMetrics(fn).elidedText(i.data().toString(), Qt::ElideRight, zone.width()));
        } else {
            const QString texte = i.data().toString();
            QFont f = o.font;
            f.setPointSizeF(f.pointSizeF() * 0.85);
            f.setBold(true);
            p->setFont(f);
            // The badge leaves 9 pixels on each side of its text, so a text 60 wide gives a badge
            // of 78. The reduced bold font must be set up before this measure.
            const int w = QFontMetrics(f).horizontalAdvance(texte) + 18;
            const QRect badge(o.rect.center().x() - w / 2, o.rect.center().y() - 11, w, 22);
            const QColor c = texte == u"Ordinaire" ? t.couleur(RoleCouleur::avertissement)
                                                   : (t.sombre ? t.primaire.lighter(150) : t.primaire);
            p->setPen(QPen(c, 1));
            // The badge is filled with its own colour at alpha 30 of 255, about 12 percent, so the
            // outline and the text stay readable on it.
            QColor fond = c;
            fond.setAlpha(30);
            p->setBrush(fond);
            p->drawRoundedRect(badge, 11, 11);
            p->setPen(c);
            p->drawText(badge, Qt::AlignCenter, texte);
        }
        p->restore();
    }
};

}  // namespace

// Without a database or a session the service stays empty; the page is still built, and _charger
// then ends at once on an empty list. construire must run before _charger, which already touches
// the widgets and the model.
ClientsScreen::ClientsScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                             QWidget* parent, const Horloge& horloge)
    : QWidget(parent), db_(db), session_(session), imprimante_(imprimante), horloge_(horloge) {
    setObjectName(QStringLiteral("ClientsScreen"));
    if (db_ && session_) _service.emplace(*db_, *session_);
    construire();
    _charger(false);
}

// brancher needs the widgets and the model, so it comes after construireBarre and construireTable.
// The closing rafraichir finds _chargement at its initial true and selects the waiting page.
void ClientsScreen::construire() {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* titre = new QLabel(QStringLiteral("Gestion des comptes clients"), this);
    titre->setObjectName(QStringLiteral("titreClients"));
    titre->setAlignment(Qt::AlignCenter);
    v->addWidget(titre);

    // The toolbar: centred, scrolling sideways in a narrow window.
    QWidget* barre = construireBarre();
    auto* defile = miseenpage::zoneDefilante(barre, this, Qt::ScrollBarAsNeeded);
    defile->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    defile->setFixedHeight(barre->sizeHint().height() + 14);
    v->addWidget(defile);
    echec_ = new listeperiode::EchecLecture(this, QStringLiteral("les clients"), [this] { _charger(false); });
    v->addWidget(echec_, 0, Qt::AlignTop);

    // The order of the pages matters: 0 waits, 1 says there is no client, 2 is the table.
    // rafraichir selects 0 and 2 by number and etatCorps tests for 0, so a page inserted among
    // them would break both.
    corps_ = new QStackedWidget(this);
    auto* attente = new QWidget(corps_);
    auto* va = new QVBoxLayout(attente);
    va->addStretch(1);
    va->addWidget(new Indicateur(36, {}, attente), 0, Qt::AlignHCenter);
    va->addStretch(1);
    corps_->addWidget(attente);
    aucunClient_ = new PageMessage(icones::personnes, QStringLiteral("Aucun client"), {}, 18, corps_);
    aucunClient_->setObjectName(QStringLiteral("aucunClient"));
    corps_->addWidget(aucunClient_);

    corps_->addWidget(construireTable());
    v->addWidget(corps_, 1);
    brancher();
    rafraichir();
}

// The search, the filters, the count and the actions.
QWidget* ClientsScreen::construireBarre() {
    auto* barre = new QWidget();
    auto* h = new QHBoxLayout(barre);
    h->setContentsMargins(16, 4, 16, 8);
    h->setSpacing(10);
    h->addStretch(1);
    recherche_ = new QLineEdit(barre);
    recherche_->setObjectName(QStringLiteral("rechercheClients"));
    recherche_->setFixedWidth(260);
    recherche_->setPlaceholderText(QStringLiteral("Rechercher (nom, adresse…)"));
    recherche_->addAction(icones::icone(icones::loupe, RoleCouleur::texteSecondaire), QLineEdit::LeadingPosition);
    filtreType_ = new QComboBox(barre);
    filtreType_->setObjectName(QStringLiteral("filtreTypeClients"));
    // The second argument is the key passed on to definirFiltreType; the visible label plays no
    // part in the filter.
    filtreType_->addItem(QStringLiteral("Tous les types"), QStringLiteral("tous"));
    filtreType_->addItem(QStringLiteral("Ordinaire"), QStringLiteral("ordinaire"));
    filtreType_->addItem(QStringLiteral("Standard"), QStringLiteral("standard"));
    avecSolde_ = new QCheckBox(QStringLiteral("Avec solde"), barre);
    avecSolde_->setObjectName(QStringLiteral("avecSolde"));
    inactifs_ = new QCheckBox(QStringLiteral("Inactifs"), barre);
    inactifs_->setObjectName(QStringLiteral("inactifs"));
    compte_ = new QLabel(barre);
    compte_->setObjectName(QStringLiteral("compteClients"));
    apparence::texte(compte_, 0, 600);
    apparence::ton(compte_, apparence::Ton::secondaire);
    nouveau_ = new QPushButton(QStringLiteral("Nouveau client"), barre);
    nouveau_->setObjectName(QStringLiteral("nouveauClient"));
    nouveau_->setProperty("variante", "rempli");
    nouveau_->setIcon(icones::icone(icones::plus, RoleCouleur::surAccent));
    auto* separateur = new QFrame(barre);
    separateur->setObjectName(QStringLiteral("separateurClients"));
    separateur->setFrameShape(QFrame::VLine);
    // Qt reads a single ampersand in a button's text as a shortcut mark, so it is doubled to be
    // displayed.
    credit_ = new QPushButton(QStringLiteral("Créance && Avoir"), barre);
    credit_->setObjectName(QStringLiteral("creanceAvoir"));
    credit_->setProperty("variante", "contour");
    credit_->setIcon(icones::icone(icones::fichierPdf, [] { return AppTheme::courant().texte; }));
    liste_ = new QPushButton(QStringLiteral("Liste clients"), barre);
    liste_->setObjectName(QStringLiteral("listeClients"));
    liste_->setProperty("variante", "contour");
    liste_->setIcon(icones::icone(icones::imprimante, [] { return AppTheme::courant().texte; }));
    for (QWidget* w : std::initializer_list<QWidget*>{recherche_, filtreType_, avecSolde_, inactifs_, compte_, nouveau_,
                                                      separateur, credit_, liste_})
        h->addWidget(w);
    h->addStretch(1);
    return barre;
}

// The clients' table, with its sentence when the filters leave none.
QWidget* ClientsScreen::construireTable() {
    auto* cadreTable = new QWidget(corps_);
    auto* ht = new QHBoxLayout(cadreTable);
    ht->setContentsMargins(12, 0, 12, 12);
    modele_ = new ClientsModel(this);
    vue_ = new QTableView(cadreTable);
    vue_->setObjectName(QStringLiteral("tableClients"));
    vue_->setModel(modele_);
    // The view does not take ownership of a delegate, so the delegate gets the view as its parent
    // to be freed with it.
    vue_->setItemDelegate(new DelegueClients(vue_));
    vue_->verticalHeader()->hide();
    vue_->verticalHeader()->setDefaultSectionSize(50);
    vue_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One width for each column, in the order of ClientsModel::Colonne. A column added there needs
    // a width here, or the loop reads past the end of the array.
    const int largeurs[] = {400, 160, 150, 140, 110};
    for (int c = 0; c < ClientsModel::NbColonnes; ++c) vue_->setColumnWidth(c, largeurs[c]);
    vue_->horizontalHeader()->setStretchLastSection(false);
    vue_->setShowGrid(false);
    vue_->setSelectionMode(QAbstractItemView::NoSelection);
    vue_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vue_->setFocusPolicy(Qt::NoFocus);
    vue_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // The columns add up to 400 + 160 + 150 + 140 + 110 = 960 pixels. The cap keeps the table from
    // stretching over a wide window and leaves 28 pixels beyond the columns and the frame, where a
    // vertical scroll bar fits.
    vue_->setMaximumWidth(974 + 2 * vue_->frameWidth() + 14);
    vue_->setContextMenuPolicy(Qt::CustomContextMenu);
    ht->addWidget(vue_);
    // As a child of the viewport the sentence lies over the area of the rows, below the header. No
    // layout manages it there, hence the fixed geometry.
    aucunResultat_ = new QLabel(QStringLiteral("Aucun résultat"), vue_->viewport());
    aucunResultat_->setObjectName(QStringLiteral("aucunResultat"));
    aucunResultat_->setAlignment(Qt::AlignCenter);
    apparence::texte(aucunResultat_, 15);
    apparence::ton(aucunResultat_, apparence::Ton::secondaire);
    aucunResultat_->setGeometry(0, 20, 974, 60);
    return cadreTable;
}

// A tap opens the client's card, once a double tap is ruled out.
void ClientsScreen::brancher() {
    connect(recherche_, &QLineEdit::textChanged, this, [this](const QString& s) {
        modele_->definirRecherche(s);
        rafraichir();
    });
    connect(filtreType_, &QComboBox::currentIndexChanged, this, [this] {
        modele_->definirFiltreType(filtreType_->currentData().toString());
        rafraichir();
    });
    connect(avecSolde_, &QCheckBox::toggled, this, [this](bool oui) {
        modele_->definirAvecSolde(oui);
        rafraichir();
    });
    // Unlike the other filters, this one changes what is read: the flag goes to getClients. The
    // reload is silent, so the present list stays up until the result arrives.
    connect(inactifs_, &QCheckBox::toggled, this, [this](bool oui) {
        _afficherInactifs = oui;
        _charger(true);
    });
    connect(nouveau_, &QPushButton::clicked, this, [this] { _ouvrirFormulaire(); });
    connect(credit_, &QPushButton::clicked, this, &ClientsScreen::_imprimerCredit);
    connect(liste_, &QPushButton::clicked, this, &ClientsScreen::_imprimerListe);
    // Gives a copy of the client on a row, or nothing for an invalid index or the totals row. With
    // 3 filtered clients, rows 0 to 2 are clients and row 3 is the totals row.
    auto clientDe = [this](const QModelIndex& i) -> std::optional<Client> {
        if (!i.isValid() || modele_->estLigneTotal(i.row())) return std::nullopt;
        return modele_->clientsFiltres().value(i.row());
    };
    tapEnAttente_ = new QTimer(this);
    tapEnAttente_->setSingleShot(true);
    connect(tapEnAttente_, &QTimer::timeout, this, [this] {
        if (const auto c = std::exchange(clientTape_, std::nullopt)) _ouvrirFiche(*c);
    });
    // The client is kept, not the row number, because the list may change during the wait. A tap
    // on the totals row empties clientTape_, so a timer still running from an earlier tap opens
    // nothing.
    connect(vue_, &QTableView::clicked, this, [this, clientDe](const QModelIndex& i) {
        clientTape_ = clientDe(i);
        if (!clientTape_) return;
        tapEnAttente_->start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    });
    // The first tap of the pair has already started the timer; it is stopped and its client
    // dropped before the menu opens, or the sheet would open as well.
    connect(vue_, &QTableView::doubleClicked, this, [this, clientDe](const QModelIndex& i) {
        tapEnAttente_->stop();
        clientTape_.reset();
        if (const auto c = clientDe(i)) _menuLigne(*c, pointMenuDoubleTap());
    });
    connect(vue_, &QTableView::customContextMenuRequested, this, [this, clientDe](const QPoint& p) {
        if (auto c = clientDe(vue_->indexAt(p))) _menuLigne(*c, vue_->viewport()->mapToGlobal(p));
    });
}

QString ClientsScreen::etatCorps() const {
    if (corps_->currentIndex() == 0) return QStringLiteral("chargement");
    if (corps_->currentWidget() == aucunClient_) return QStringLiteral("aucunClient");
    return aucunResultat_->isVisible() ? QStringLiteral("aucunResultat") : QStringLiteral("table");
}

// Derives the display from the model and _chargement, so it has to be called after each change to
// either. The count and the buttons come before the early return, so they follow the filters
// during a read as well.
void ClientsScreen::rafraichir() {
    const int n = int(modele_->clientsFiltres().size());
    compte_->setText(QStringLiteral("%1 client(s)").arg(n));
    credit_->setEnabled(n > 0);
    liste_->setEnabled(n > 0);
    if (_chargement) {
        corps_->setCurrentIndex(0);
        return;
    }
    corps_->setVisible(!echec_->masque(modele_->clients().isEmpty()));
    // Two empty cases are kept apart. No client loaded at all gets its own page; 40 loaded clients
    // of which a search keeps none stay on the table page, with the sentence over it and a count
    // of 0.
    if (n == 0 && modele_->clients().isEmpty()) {
        corps_->setCurrentWidget(aucunClient_);
        return;
    }
    corps_->setCurrentIndex(2);
    aucunResultat_->setVisible(n == 0);
}

void ClientsScreen::_charger(bool silent, std::function<void()> fini) {
    if (!silent) {
        _chargement = true;
        rafraichir();
    }
    // With no service there is nothing to read: the flag is cleared and fini runs before this call
    // returns. chargementsTermines_ does not count this case.
    if (!_service) {
        _chargement = false;
        rafraichir();
        if (fini) fini();
        return;
    }
    // The task gets copies of the service and of the flag, plus the database pointer, and uses no
    // member of the screen; the members change only in the callback that receives the result.
    ClientsService svc = *_service;
    DatabaseService* db = db_;
    const bool inactifs = _afficherInactifs;
    tache::lancer(
        this,
        [svc, db, inactifs]() mutable {
            return Chargement{svc.getClients(inactifs), ParametresLecture(*db).getConfig()};
        },
        [this, fini](tache::Issue<Chargement> r) {
            // A failed read keeps the clients shown and says so.
            if (echec_->lu(r)) {
                modele_->definirClients(r->clients);
                _pays = trouverPays(r->config.pays);
            }
            // From here on success and failure are handled alike. fini also runs after a failed
            // read, so the message about a change already saved is still shown.
            _chargement = false;
            ++chargementsTermines_;
            rafraichir();
            if (fini) fini();
        });
}

// A set _service also means that session_ is not null, since the constructor fills it only with
// both pointers present; session_ can therefore be dereferenced below.
void ClientsScreen::_ouvrirFiche(const Client& c) {
    if (!_service || !db_) return;
    QPointer<ClientsScreen> g(this);
    auto* d = new DialogFicheClient(
        this, *db_, *_service, *session_, imprimante_, c,
        [g] {
            if (g) g->_charger(true);
        },
        [g, c] {
            if (g) g->_ouvrirFormulaire(c);
        });
    connect(d, &DialogueSuperpose::ferme, this, [this] { _charger(true); });
    d->ouvrir();
}

void ClientsScreen::_ouvrirFormulaire(const std::optional<Client>& c) {
    if (!_service) return;
    if (!c) {
        _afficherFormulaire(std::nullopt);
        return;
    }
    // The list or the sheet may hold the client as it was before a payment: the form edits the
    // account as stored now.
    ClientsService svc = *_service;
    const qint64 id = c->id;
    tache::lancer(
        this, [svc, id]() mutable { return svc.getClient(id); },
        [this](tache::Issue<std::optional<Client>> r) {
            // A client found opens the form, a good read without a client means it is gone, and a
            // failed read shows the failure's text. The last two also reload the list, so that a
            // vanished client can leave it.
            if (r.ok() && r->has_value()) {
                _afficherFormulaire(**r);
                return;
            }
            BarreMessage::erreur(this,
                                 r.ok() ? QStringLiteral("Ce client n'existe plus")
                                        : tache::texteEchec(r, QStringLiteral("Erreur lors du chargement du client")));
            _charger(true);
        });
}

void ClientsScreen::_afficherFormulaire(const std::optional<Client>& c) {
    auto* d = new DialogClient(this, *_service, c, _pays);
    const bool nouveau = !c.has_value();
    connect(d, &DialogueSuperpose::ferme, this, [this, nouveau](int r) {
        // DialogClient closes with 1 after a successful save and with 0 when cancelled, so a
        // cancelled form triggers no reload.
        if (r != 1) return;
        // The message once the list holds the change.
        _charger(true, [this, nouveau] {
            BarreMessage::succes(this, nouveau ? QStringLiteral("Client ajouté") : QStringLiteral("Client mis à jour"));
        });
    });
    d->ouvrir();
}

// Asks first, then deletes by id in a task. The page may be gone by the time the answer comes, so
// the pointer is checked before the service is copied from it. A task that ends without error but
// answers false counts as a failure too.
void ClientsScreen::_confirmerSuppression(const Client& c) {
    if (!_service) return;
    QPointer<ClientsScreen> g(this);
    confirmer(this,
              {QStringLiteral("Supprimer le client"),
               QStringLiteral("Supprimer « %1 » définitivement ?").arg(c.nomComplet()), QStringLiteral("Supprimer")},
              [g, c](bool oui) {
                  if (!oui || !g) return;
                  ClientsService svc = *g->_service;
                  const qint64 id = c.id;
                  tache::lancer(
                      g.data(), [svc, id]() mutable { return svc.supprimerClient(id); },
                      [g](tache::Issue<bool> r) {
                          if (r.ok() && *r) {
                              g->_charger(true, [g] {
                                  if (g) BarreMessage::succes(g, QStringLiteral("Client supprimé"));
                              });
                          } else {
                              BarreMessage::echec(g, r, QStringLiteral("Erreur lors de la suppression"));
                          }
                      });
              });
}

QPoint ClientsScreen::pointMenuDoubleTap() const {
    if (isVisible() && !rect().isEmpty()) return mapToGlobal(rect().center());
    return window()->mapToGlobal(QPoint(400, 300));
}

void ClientsScreen::_menuLigne(const Client& c, const QPoint& global) {
    QPointer<ClientsScreen> g(this);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("menuClient"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const QColor texte = AppTheme::courant().texte;
    // popup returns before a choice is made, so each action holds its own copy of the client; the
    // reference given to this method may no longer be valid by then.
    menu->addAction(icones::icone(icones::portefeuille, texte), QStringLiteral("Fiche & Versement"), this, [g, c] {
        if (g) g->_ouvrirFiche(c);
    });
    menu->addAction(icones::icone(icones::crayon, texte), QStringLiteral("Modifier"), this, [g, c] {
        if (g) g->_ouvrirFormulaire(c);
    });
    menu->addAction(icones::icone(icones::corbeille, RoleCouleur::erreur), QStringLiteral("Supprimer"), this, [g, c] {
        if (g) g->_confirmerSuppression(c);
    });
    menu->popup(global);
}

void ClientsScreen::_imprimerListe() { imprimer(false); }
void ClientsScreen::_imprimerCredit() { imprimer(true); }

void ClientsScreen::imprimer(bool credit) {
    // The document covers the filtered clients as they stand at the click: a reload or a new
    // search while the choice is open does not alter this copy. The totals row is not part of it.
    const QList<Client> lignes = modele_->clientsFiltres();
    if (lignes.isEmpty()) return;
    QPointer<ClientsScreen> g(this);
    DatabaseService* db = db_;
    // The clock outlives the screens: a document built after the page closed still reads it.
    const Horloge* horloge = &horloge_;
    impressionclients::dialogueChoix(
        this, credit ? QStringLiteral("Créance & Avoir") : QStringLiteral("Liste des clients"),
        QStringLiteral("%1 client(s)").arg(lignes.size()), [g, db, horloge, lignes, credit](const QString& choix) {
            if (!g) return;
            tache::lancer(
                g.data(), [db] { return db ? ParametresLecture(*db).getConfig() : ConfigCave{}; },
                [g, horloge, lignes, credit, choix](tache::Issue<ConfigCave> r) {
                    // When the configuration cannot be read, printing goes on with a default one.
                    const ConfigCave config = r.ok() ? *r : ConfigCave{};
                    const bool a4 = !documentsclients::estA5(config);
                    const pdf::FormatPage format = documentsclients::formatPortrait(config, credit ? 22 : 20);
                    impressionclients::Document d;
                    // This only stores how to build the document; the fonts are loaded and the
                    // pages made when it is called. It captures values and the clock's pointer but
                    // not the page, so it does not depend on the page still being open.
                    d.construire = [horloge, lignes, config, format, a4, credit] {
                        const pdf::PolicePtr regulier = loadPdfFont();
                        const pdf::PolicePtr gras = loadPdfFont({.bold = true});
                        return credit ? documentsclients::_construireCreditPdf(lignes, config, gras, regulier, format,
                                                                               a4, *horloge)
                                      : documentsclients::_construireListePdf(lignes, config, gras, regulier, format,
                                                                              a4, *horloge);
                    };
                    d.format = format;
                    d.nomTravail = credit ? QStringLiteral("Credit_Avoir") : QStringLiteral("Liste_Clients");
                    d.nomFichier = d.nomTravail + QStringLiteral(".pdf");
                    d.titreApercu = credit ? QStringLiteral("Aperçu — Créance & Avoir")
                                           : QStringLiteral("Aperçu — Liste des clients");
                    impressionclients::lancerImpression(g, choix, d);
                });
        });
}
