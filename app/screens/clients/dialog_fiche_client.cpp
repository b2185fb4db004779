/*
 * Shows one client's balance, purchases and payments in a dialog, from which a new payment can be
 * recorded. Free functions turn records into row texts; the constructor builds header, tabs, page
 * stack and footer, then starts the first read. _charger hands both reads to one task, and its
 * result fills _folios, _versements and the two row models. afficherListes then picks the visible
 * page from _chargement, echec_, the current tab and those lists. After a payment the client is
 * read again first, then the header and both lists are refreshed.
 */
#include "screens/clients/dialog_fiche_client.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/utils/formatters.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/tache.h"
#include "screens/shared/widgets/dialog_versement.h"
#include "screens/shared/documents_clients.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "screens/clients/lignes_liste.h"
#include "services/parametres/parametres_service.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kPoint = QStringLiteral("  •  ");

// Holds the results of one task, so purchases and payments are replaced together and the two tab
// counts come from the same reading.
struct Listes {
    QList<FolioResume> folios;
    QList<VersementClient> versements;
};

}  // namespace

namespace fiche {

// Leaves reste empty unless something is still owed. _charger relies on that: an empty reste means
// paid and decides the icon and its colour.
LigneAchat ligneAchat(const FolioResume& f) {
    LigneAchat l;
    // arg() fills the lowest marker still present, so the id takes %1 and the amount %2. The
    // number goes first because text inserted earlier could bring a marker of its own.
    l.titre = QStringLiteral("Folio #%1  —  %2").arg(f.id).arg(texteMontant(f.montantTotal, StyleMontant::ecran));
    l.detail = Formatters::dateHeure(f.createdAt) + kPoint + QStringLiteral("Payé : ") +
               texteMontant(f.montantPaye, StyleMontant::ecran);
    // A remainder of zero or below adds nothing, so a settled purchase ends its detail line after
    // the paid amount.
    if (f.resteAPayer() > Montant()) {
        l.reste = texteMontant(f.resteAPayer(), StyleMontant::ecran);
        l.detail += kPoint + QStringLiteral("Reste : ") + l.reste;
    }
    return l;
}

// Joins date, payment mode and notes. A code other than the two tested, an empty one included,
// reads as "Espèces". With the mode "carte" and the note "acompte" the line ends in "Carte  •
// acompte"; without notes it stops at the mode.
QString detailVersement(const VersementClient& v) {
    QString mode = QStringLiteral("Espèces");
    if (v.modePaiement == u"mobile_money")
        mode = QStringLiteral("Mobile Money");
    else if (v.modePaiement == u"carte")
        mode = QStringLiteral("Carte");
    QString d = Formatters::dateHeure(v.createdAt) + kPoint + mode;
    if (!v.notes.isEmpty()) d += kPoint + v.notes;
    return d;
}

// The sign carries the meaning: a positive balance is owed by the client, a negative one is in
// their favour. So 5000 gives "Doit", 0 gives "Soldé" and -2000 gives "Avoir".
QString libelleSolde(const Montant& solde) {
    if (solde > Montant()) return QStringLiteral("Doit");
    if (solde.estNul()) return QStringLiteral("Soldé");
    return QStringLiteral("Avoir");
}

}  // namespace fiche

// db, session and imprimante are kept as references and must outlive the dialog; the service, the
// client and the two callbacks are held by value.
DialogFicheClient::DialogFicheClient(QWidget* contexte, DatabaseService& db, ClientsService service,
                                     const SessionUtilisateur& session, ImprimanteTicket& imprimante, Client client,
                                     std::function<void()> onVersement, std::function<void()> onModifier)
    : DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 620)),
      db_(db),
      service_(service),
      session_(session),
      imprimante_(imprimante),
      _client(std::move(client)),
      onVersement_(std::move(onVersement)),
      onModifier_(std::move(onModifier)) {
    setObjectName(QStringLiteral("DialogFicheClient"));
    auto* cadre = new QWidget(carte());
    // The fixed height of 510 keeps the frame the same size while the pages change or the stack is
    // hidden after a failed read.
    cadre->setFixedHeight(580 - 70);
    auto* v = new QVBoxLayout(cadre);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(10);

    v->addWidget(construireEntete(cadre));

    _tab = new QTabBar(cadre);
    _tab->setObjectName(QStringLiteral("ongletsFiche"));
    // Added without text because afficherListes writes the titles with their counts. The order
    // matters there: index 0 is purchases, index 1 payments.
    _tab->addTab(QString());
    _tab->addTab(QString());
    _tab->setExpanding(true);
    v->addWidget(_tab);

    // Receives _charger as its callback, so the failure notice can start the same read again. It
    // must exist before the first afficherListes, which questions it.
    echec_ =
        new listeperiode::EchecLecture(cadre, QStringLiteral("les achats et les versements"), [this] { _charger(); });
    v->addWidget(echec_, 0, Qt::AlignTop);
    v->addWidget(construireListes(cadre), 1);
    // Connected once the tabs are in place: adding the first tab to an empty QTabBar already emits
    // currentChanged, and afficherListes would then use corps_ and pied_ before they are built.
    connect(_tab, &QTabBar::currentChanged, this, [this] { afficherListes(); });

    v->addLayout(construirePied(cadre));
    contenu()->addWidget(cadre);

    // These two calls come last because they write to widgets made by the three build methods;
    // _charger shows the waiting page at once.
    afficherEntete();
    _charger();
}

// Header band: the client's initial, name, phone and balance, with edit and close.
QFrame* DialogFicheClient::construireEntete(QWidget* cadre) {
    auto* entete = new QFrame(cadre);
    entete->setObjectName(QStringLiteral("enteteFiche"));
    auto* he = new QHBoxLayout(entete);
    he->setContentsMargins(14, 12, 10, 12);
    he->setSpacing(12);
    badge_ = new QLabel(entete);
    badge_->setObjectName(QStringLiteral("badgeFiche"));
    badge_->setFixedSize(46, 46);
    badge_->setAlignment(Qt::AlignCenter);
    auto* textes = new QVBoxLayout();
    nom_ = new QLabel(entete);
    nom_->setObjectName(QStringLiteral("nomFiche"));
    telephone_ = new QLabel(entete);
    telephone_->setObjectName(QStringLiteral("telephoneFiche"));
    textes->addWidget(nom_);
    textes->addWidget(telephone_);
    // The balance column: a label for the kind of balance above its amount. Both stay empty here
    // and are filled by afficherEntete.
    auto* solde = new QVBoxLayout();
    libelleSolde_ = new QLabel(entete);
    libelleSolde_->setObjectName(QStringLiteral("libelleSoldeFiche"));
    libelleSolde_->setAlignment(Qt::AlignRight);
    montantSolde_ = new QLabel(entete);
    montantSolde_->setObjectName(QStringLiteral("montantSoldeFiche"));
    montantSolde_->setAlignment(Qt::AlignRight);
    solde->addWidget(libelleSolde_);
    solde->addWidget(montantSolde_);
    auto* modifier = new QToolButton(entete);
    modifier->setObjectName(QStringLiteral("modifierFiche"));
    modifier->setToolTip(QStringLiteral("Modifier"));
    modifier->setProperty("variante", "icone");
    modifier->setIcon(icones::icone(icones::crayon, RoleCouleur::surAccent));
    auto* fermer = new QToolButton(entete);
    fermer->setObjectName(QStringLiteral("fermerFiche"));
    fermer->setProperty("variante", "icone");
    fermer->setIcon(icones::icone(icones::fermer, RoleCouleur::surAccent));
    he->addWidget(badge_);
    he->addLayout(textes, 1);
    he->addLayout(solde);
    he->addWidget(modifier, 0, Qt::AlignTop);
    he->addWidget(fermer, 0, Qt::AlignTop);
    // The local button hides the inherited method of the same name, hence the explicit this.
    connect(fermer, &QToolButton::clicked, this, [this] { this->fermer(0); });
    connect(modifier, &QToolButton::clicked, this, [this] {
        // The callback is copied before closing, so the call that follows does not depend on a
        // member of a dialog that may be going away. An empty callback is skipped.
        auto suite = onModifier_;
        this->fermer(0);
        if (suite) suite();
    });
    return entete;
}

// Waiting, purchases, payments, or the sentence of an empty list.
QStackedWidget* DialogFicheClient::construireListes(QWidget* cadre) {
    // The pages go in as waiting, purchases, payments, sentence. The waiting page must stay first,
    // since afficherListes selects it by index 0.
    corps_ = new QStackedWidget(cadre);
    auto* attente = new QWidget(corps_);
    auto* va = new QVBoxLayout(attente);
    va->addStretch(1);
    va->addWidget(new Indicateur(32, {}, attente), 0, Qt::AlignHCenter);
    va->addStretch(1);
    corps_->addWidget(attente);
    // Takes the model pointer by reference, so one helper sets achats_ or versementsModele_ and
    // gives both lists the same view settings.
    auto vue = [&](LignesListeModel*& modele) {
        auto* lv = new QListView(corps_);
        modele = new LignesListeModel(lv);
        lv->setModel(modele);
        lv->setItemDelegate(new LignesListeDelegue(lv));
        lv->setFrameShape(QFrame::NoFrame);
        lv->setSelectionMode(QAbstractItemView::NoSelection);
        lv->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        // Lets the view measure one row for all of them, which holds as long as the delegate's
        // sizeHint returns one fixed height.
        lv->setUniformItemSizes(true);
        lv->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        corps_->addWidget(lv);
        return lv;
    };
    vueAchats_ = vue(achats_);
    vueAchats_->setObjectName(QStringLiteral("listeAchats"));
    vueVersements_ = vue(versementsModele_);
    vueVersements_->setObjectName(QStringLiteral("listeVersements"));
    vide_ = new QLabel(corps_);
    vide_->setObjectName(QStringLiteral("videFiche"));
    vide_->setAlignment(Qt::AlignCenter);
    apparence::ton(vide_, apparence::Ton::secondaire);
    corps_->addWidget(vide_);
    return corps_;
}

// The count takes the spare width and pushes the button to the right. The button stays enabled
// during a load, since a payment needs the client and not the lists.
QHBoxLayout* DialogFicheClient::construirePied(QWidget* cadre) {
    auto* pied = new QHBoxLayout();
    pied_ = new QLabel(cadre);
    pied_->setObjectName(QStringLiteral("piedFiche"));
    apparence::ton(pied_, apparence::Ton::secondaire);
    boutonVersement_ = new QPushButton(QStringLiteral("Enregistrer un versement"), cadre);
    boutonVersement_->setObjectName(QStringLiteral("enregistrerUnVersement"));
    boutonVersement_->setProperty("variante", "rempli");
    boutonVersement_->setIcon(icones::icone(icones::portefeuille, RoleCouleur::surAccent));
    connect(boutonVersement_, &QPushButton::clicked, this, &DialogFicheClient::_ouvrirVersement);
    pied->addWidget(pied_, 1);
    pied->addWidget(boutonVersement_);
    return pied;
}

// Rewrites the header from _client. It runs at construction and again after a payment, once the
// client has been read anew.
void DialogFicheClient::afficherEntete() {
    badge_->setText(_client.initiales());
    nom_->setText(_client.nomComplet());
    telephone_->setText(formatTelephoneAffichage(_client.telephone));
    telephone_->setVisible(!_client.telephone.isEmpty());
    libelleSolde_->setText(fiche::libelleSolde(_client.solde));
    // The amount is shown without its sign because the label beside it already tells the
    // direction: -2000 appears as 2000 under "Avoir".
    montantSolde_->setText(texteMontant(_client.solde.abs(), StyleMontant::ecran));
    // The "du" property is true for a debt alone; a settled account and a credit both set it to
    // false.
    apparence::proprieteStyle(montantSolde_, "du", _client.solde > Montant());
}

// vide_ keeps its last sentence when a list takes its place, so the current page is checked before
// the text is returned.
QString DialogFicheClient::texteVide() const { return corps_->currentWidget() == vide_ ? vide_->text() : QString(); }

// Derives titles, footer and page from the present state without reading anything. It runs on a
// tab change and at the start and end of each load.
void DialogFicheClient::afficherListes() {
    // Lists never read show the sentence alone: "Achats (0)" or "Aucun achat enregistré" would claim the
    // client has none.
    const bool masque = !_chargement && echec_->masque(_folios.isEmpty() && _versements.isEmpty());
    _tab->setTabText(0, masque ? QStringLiteral("Achats") : QStringLiteral("Achats (%1)").arg(_folios.size()));
    _tab->setTabText(1,
                     masque ? QStringLiteral("Versements") : QStringLiteral("Versements (%1)").arg(_versements.size()));
    pied_->setText(masque ? QString() : QStringLiteral("%1 achat(s)").arg(_folios.size()));
    corps_->setVisible(!masque);
    // While loading, both tabs show the waiting page, and the choice between list and sentence is
    // put off until the result is in.
    if (_chargement) {
        corps_->setCurrentIndex(0);
        return;
    }
    // Each tab is judged on its own list: with three purchases and no payment, the first tab shows
    // rows and the second "Aucun versement enregistré".
    const bool achats = _tab->currentIndex() == 0;
    if (achats ? _folios.isEmpty() : _versements.isEmpty()) {
        vide_->setText(achats ? QStringLiteral("Aucun achat enregistré")
                              : QStringLiteral("Aucun versement enregistré"));
        corps_->setCurrentWidget(vide_);
        return;
    }
    corps_->setCurrentWidget(achats ? static_cast<QWidget*>(vueAchats_) : vueVersements_);
}

// Raises the flag and shows the waiting page before the task starts, then lets the result handler
// lower it.
void DialogFicheClient::_charger() {
    _chargement = true;
    afficherListes();
    // The task works on its own copies of the service and the id, so it touches no member of the
    // dialog while it runs.
    ClientsService svc = service_;
    const qint64 id = _client.id;
    tache::lancer(
        this,
        [svc, id]() mutable {
            return Listes{svc.getFoliosClient(id), svc.getVersementsClient(id)};
        },
        [this](tache::Issue<Listes> r) {
            // A failed read keeps the lists shown and says so.
            if (!echec_->lu(r)) {
                // The flag must drop here too, or the waiting page would stay up. _folios,
                // _versements and the models are left as they were.
                _chargement = false;
                return afficherListes();
            }
            _folios = r->folios;
            _versements = r->versements;
            QList<LigneListe> achats;
            // A paid purchase gets a green tick and no figure at the right; one with 5000 left
            // gets the waiting icon in red and that amount repeated at the right.
            for (const FolioResume& f : _folios) {
                const fiche::LigneAchat l = fiche::ligneAchat(f);
                const bool paye = l.reste.isEmpty();
                achats << LigneListe{paye ? icones::coche : icones::attente,
                                     paye ? RoleCouleur::succes : RoleCouleur::erreur,
                                     l.titre,
                                     RoleCouleur::texte,
                                     l.detail,
                                     l.reste,
                                     RoleCouleur::erreur};
            }
            achats_->definir(achats);
            QList<LigneListe> versements;
            // The amount serves as the title and the right-hand figure stays empty, so the
            // delegate leaves the full width to the text.
            for (const VersementClient& v : _versements)
                versements << LigneListe{icones::portefeuille, RoleCouleur::succes,       Formatters::fcfa(v.montant),
                                         RoleCouleur::succes,  fiche::detailVersement(v), {},
                                         RoleCouleur::texte};
            versementsModele_->definir(versements);
            // Lowered before the refresh, which would otherwise stop at the waiting page.
            _chargement = false;
            afficherListes();
        });
}

// Works in two stages: the configuration is read in a task, and the payment dialog is built from
// its result, since it needs to know whether mobile money and card are enabled.
void DialogFicheClient::_ouvrirVersement() {
    DatabaseService* db = &db_;
    tache::lancer(
        this, [db] { return ParametresLecture(*db).getConfig(); },
        [this](tache::Issue<ConfigCave> r) {
            // A failed read does not block the payment: the dialog opens with the default values
            // of ConfigCave.
            const ConfigCave config = r.ok() ? *r : ConfigCave{};
            auto* d = new DialogVersement(this, service_, session_, _client, _client.solde, config.mobileMoneyActif,
                                          config.carteActif, std::make_shared<PeripheriquesPoste>(imprimante_));
            // Becomes null once the sheet is destroyed. It is tested when the payment dialog
            // closes and again when the client list arrives.
            QPointer<DialogFicheClient> garde(this);
            connect(d, &DialogueSuperpose::ferme, this, [garde](int resultat) {
                // A result of 1 is the one that leads on to a refresh; with another result the
                // sheet stays as it is.
                if (!garde || resultat != 1) return;
                if (garde->onVersement_) garde->onVersement_();
                ClientsService svc = garde->service_;
                // The payment changes the balance, so the clients are read again and this one is
                // picked out by its id.
                tache::lancer(
                    garde.data(), [svc]() mutable { return svc.getClients(); },
                    [garde](tache::Issue<QList<Client>> clients) {
                        if (!garde) return;
                        // If the read fails or the id is no longer in the list, the previous
                        // _client stays; header and lists are refreshed in either case.
                        if (clients.ok())
                            for (const Client& c : *clients)
                                if (c.id == garde->_client.id) {
                                    garde->_client = c;
                                    break;
                                }
                        garde->afficherEntete();
                        garde->_charger();
                    });
            });
            // Opened after ferme is connected, so its closing cannot be missed.
            d->ouvrir();
        });
}
