/*
 * Builds the sale screen's header, or a panel version of it, and keeps it in step with the sale
 * state. The fields are created once and live as long as the header; an arrangement is a throwaway
 * container into which disposer() moves them when the width calls for another shape. Entries go
 * from the widgets to VenteEtat, side actions go to ActionsVente, and rafraichir() carries the
 * state back into the widgets. The client search opens a list that belongs to the window, so the
 * header closes it itself when it hides, is rearranged or is destroyed.
 */
#include "screens/vente/entete_vente.h"

#include "core/theme/app_theme.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/icones.h"
#include "models/client.h"
#include "models/parametres.h"
#include "screens/vente/actions_vente.h"
#include "screens/vente/vente_etat.h"
#include "services/commun/droits_session.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QLabel* libelleEntete(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setProperty("role", QStringLiteral("secondaire"));
    return l;
}

QFrame* regleEntete(Qt::Orientation o, QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setObjectName(QStringLiteral("regleVente"));
    if (o == Qt::Horizontal)
        f->setFixedHeight(1);
    else
        f->setFixedWidth(1);
    return f;
}

// Takes the focus by Tab only, so a click on the button leaves the keyboard where it was, for
// instance in the barcode field.
QPushButton* boutonActionVente(const QString& nom, icones::Glyphe g, bool plein, QWidget* parent) {
    auto* b = new QPushButton(parent);
    b->setObjectName(nom);
    b->setProperty("variante", plein ? QStringLiteral("rempli") : QStringLiteral("contour"));
    b->setIcon(plein ? icones::icone(g, RoleCouleur::surAccent)
                     : icones::icone(g, [] { return AppTheme::courant().primaire; }));
    b->setMinimumHeight(32);
    b->setFocusPolicy(Qt::TabFocus);
    return b;
}

QString libelleTypeClientVente(const QString& type) {
    if (type == u"ordinaire") return QStringLiteral("Ordinaire");
    if (type == u"standard") return QStringLiteral("Standard");
    return type;
}

QVBoxLayout* colonneEntete(QWidget* parent, int espace = 4) {
    auto* v = new QVBoxLayout(parent);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(espace);
    return v;
}

QWidget* ligneEntete(std::initializer_list<QWidget*> ws, int espace = 6) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(espace);
    for (QWidget* x : ws) h->addWidget(x);
    return w;
}

// Leaves an equal text alone: setText would move the cursor to the end while the user types in the
// middle, and would drop the undo history.
void placerTexteEntete(QLineEdit* e, const QString& t) {
    if (e && e->text() != t) e->setText(t);
}

}  // namespace

// ---- Side-action buttons ----

BoutonsActionsVente BoutonsActionsVente::creer(ActionsVente* actions, QWidget* parent) {
    BoutonsActionsVente b;
    b.nouvelAvoir = boutonActionVente(QStringLiteral("nouvelAvoir"), icones::plus, true, parent);
    b.listeAvoirs = boutonActionVente(QStringLiteral("listeAvoirs"), icones::recu, false, parent);
    b.consigner = boutonActionVente(QStringLiteral("consigner"), icones::bouteille, true, parent);
    b.deconsigner = boutonActionVente(QStringLiteral("deconsigner"), icones::retourFleche, false, parent);
    b.echanger = boutonActionVente(QStringLiteral("echanger"), icones::fleches, false, parent);
    QObject::connect(b.nouvelAvoir, &QPushButton::clicked, actions, &ActionsVente::_nouvelAvoir);
    QObject::connect(b.listeAvoirs, &QPushButton::clicked, actions, &ActionsVente::_voirAvoirsMonnaie);
    QObject::connect(b.consigner, &QPushButton::clicked, actions, &ActionsVente::_nouvelAvoirBoisson);
    QObject::connect(b.deconsigner, &QPushButton::clicked, actions, &ActionsVente::_voirAvoirsBoissons);
    QObject::connect(b.echanger, &QPushButton::clicked, actions, &ActionsVente::_ouvrirEchangeProduit);
    b.definirLibelles(Libelles::normal);
    return b;
}

// Each form changes one part only: etroit renames the list button, compact shortens the last three
// labels, and normal does neither.
void BoutonsActionsVente::definirLibelles(Libelles l) {
    nouvelAvoir->setText(QStringLiteral("Nouvel avoir"));
    listeAvoirs->setText(l == Libelles::etroit ? QStringLiteral("Avoirs Monnaie") : QStringLiteral("Liste Avoirs"));
    const bool c = l == Libelles::compact;
    consigner->setText(c ? QStringLiteral("Consig.") : QStringLiteral("Consigner"));
    deconsigner->setText(c ? QStringLiteral("Déconsig.") : QStringLiteral("Déconsigner"));
    echanger->setText(c ? QStringLiteral("Échang.") : QStringLiteral("Échanger"));
}

// A refused action keeps its button in place, greyed and with a tooltip. The tooltip is emptied
// once the right is there, since rafraichir() runs this again on the same buttons.
void BoutonsActionsVente::appliquerDroits(const ActionsVente* actions) const {
    using actionsvente::Action;
    const std::pair<QPushButton*, Action> paires[] = {{nouvelAvoir, Action::nouvelAvoir},
                                                      {listeAvoirs, Action::listeAvoirs},
                                                      {consigner, Action::consigner},
                                                      {deconsigner, Action::deconsigner},
                                                      {echanger, Action::echanger}};
    for (auto [b, a] : paires) {
        const bool ok = actions->autorisee(a);
        b->setEnabled(ok);
        b->setToolTip(ok ? QString() : QStringLiteral("Accès refusé"));
    }
}

// ---- Header ----

EnteteVente::Forme EnteteVente::formePour(int largeur) {
    // Lower bounds are included: 900 is large, 899 and 600 are moyenne, 599 is etroite.
    if (largeur >= 900) return Forme::large;
    if (largeur >= 600) return Forme::moyenne;
    return Forme::etroite;
}

EnteteVente::EnteteVente(VenteEtat* etat, ActionsVente* actions, bool panneau, QWidget* parent)
    : QWidget(parent), etat_(etat), actions_(actions), panneau_(panneau) {
    setObjectName(panneau ? QStringLiteral("panneauVente") : QStringLiteral("enteteVente"));
    setAttribute(Qt::WA_StyledBackground);
    forme_ = panneau ? Forme::panneau : Forme::large;
    racine_ = new QVBoxLayout(this);
    racine_->setContentsMargins(0, 0, 0, 0);

    boutons_ = BoutonsActionsVente::creer(actions, this);

    construireVenteEnLot();
    construireCodeBarre();
    construireSegmentsMode();
    construireChampsClient();
    construireServeur();
    construirePaiementDate();
    construirePlusOptions();

    // Without a layout around them the fields would pile up in the corner of the header until the
    // first arrangement. Only direct children are hidden, so the label and field inside the
    // barcode block appear with their block.
    for (QWidget* w : findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) w->hide();
    // The band is arranged at its first real width (its first resize): each arrangement moves every
    // field into new containers, and the sheet styles each moved widget again.
    if (panneau_) disposer();
}

void EnteteVente::construireVenteEnLot() {
    venteEnLot_ = new QCheckBox(QStringLiteral("Vente en lot"), this);
    venteEnLot_->setObjectName(QStringLiteral("venteEnLot"));
    connect(venteEnLot_, &QCheckBox::toggled, etat_, [this](bool oui) {
        if (oui != etat_->venteEnLot()) etat_->definirVenteEnLot(oui);
    });
}

void EnteteVente::construireCodeBarre() {
    blocCodeBarre_ = new QWidget(this);
    auto* vb = new QVBoxLayout(blocCodeBarre_);
    vb->setContentsMargins(0, 0, 0, 0);
    vb->setSpacing(2);
    vb->addWidget(libelleEntete(QStringLiteral("Code barre"), blocCodeBarre_));
    codeBarre_ = new QLineEdit(blocCodeBarre_);
    codeBarre_->setObjectName(QStringLiteral("codeBarre"));
    codeBarre_->setPlaceholderText(QStringLiteral("Scanner…"));
    codeBarre_->setProperty("compact", true);
    codeBarre_->setClearButtonEnabled(true);
    codeBarre_->addAction(icones::icone(icones::qrCode, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    connect(codeBarre_, &QLineEdit::textChanged, etat_, [this](const QString& t) { etat_->saisirCodeBarre(t); });
    // A keyboard-wedge scanner types the code and ends it with Enter.
    connect(codeBarre_, &QLineEdit::returnPressed, etat_, [this] { etat_->scannerCode(codeBarre_->text()); });
    vb->addWidget(codeBarre_);
}

void EnteteVente::construireSegmentsMode() {
    modeStandard_ = new QPushButton(QStringLiteral("Standard"), this);
    modeCompte_ = new QPushButton(QStringLiteral("Compte"), this);
    for (auto [b, g] : {std::pair{modeStandard_, icones::boutique}, std::pair{modeCompte_, icones::personne}}) {
        // The colour function may outlive the button, so it holds a guarded pointer and falls back
        // to the plain text colour once the button is gone. Reading isChecked() at the call lets
        // the icon follow the highlighted segment.
        QPointer<QPushButton> garde(b);
        b->setIcon(icones::icone(g, [garde] {
            return AppTheme::couleur(garde && garde->isChecked() ? RoleCouleur::surAccent : RoleCouleur::texte);
        }));
        b->setObjectName(QStringLiteral("segmentMode"));
        b->setCheckable(true);
        b->setFocusPolicy(Qt::TabFocus);
    }
    // A tap on a segment, the highlighted one included, switches (and so resets) the mode.
    connect(modeStandard_, &QPushButton::clicked, etat_, [this] { etat_->changerMode(true); });
    connect(modeCompte_, &QPushButton::clicked, etat_, [this] { etat_->changerMode(false); });
}

void EnteteVente::construireChampsClient() {
    clientNom_ = new QLineEdit(this);
    clientNom_->setObjectName(QStringLiteral("nomClient"));
    clientNom_->setPlaceholderText(QStringLiteral("Nom client"));
    clientNom_->setProperty("compact", true);
    clientNom_->addAction(icones::icone(icones::personne, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    clientNom_->installEventFilter(this);
    // textEdited is sent for the user's typing, not for setText, so the name that rafraichir()
    // writes does not come back as an entry.
    connect(clientNom_, &QLineEdit::textEdited, etat_, &VenteEtat::saisirNomClient);
    connect(clientNom_, &QLineEdit::returnPressed, etat_, &VenteEtat::validerNomClient);
    clientTel_ = new QLineEdit(this);
    clientTel_->setObjectName(QStringLiteral("telClient"));
    clientTel_->setPlaceholderText(QStringLiteral("Contact"));
    clientTel_->setProperty("compact", true);
    clientTel_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    clientTel_->addAction(icones::icone(icones::telephone, [] { return AppTheme::courant().texteSecondaire; }),
                          QLineEdit::LeadingPosition);
    // The country is asked for at each filtering, so a change of it counts from the next key. The
    // guarded pointer covers a filter that outlives the state.
    QPointer<VenteEtat> e(etat_);
    attacherFiltre(clientTel_, FiltreSaisie([e](const ValeurSaisie& a, const ValeurSaisie& n) {
                       return TelephoneInputFormatter(e ? e->pays() : std::nullopt).filtrer(a, n);
                   }));
    connect(clientTel_, &QLineEdit::textChanged, etat_, [this](const QString& t) {
        // Here textChanged is used, which setText fires too: the comparison stops the number
        // written by rafraichir() from returning to the state as an entry.
        if (t != etat_->client().telephone()) etat_->saisirTelClient(t);
    });

    rechercheClient_ = new QLineEdit(this);
    rechercheClient_->setObjectName(QStringLiteral("rechercheClient"));
    rechercheClient_->setPlaceholderText(QStringLiteral("Rechercher un client..."));
    rechercheClient_->setProperty("compact", true);
    rechercheClient_->setClearButtonEnabled(true);
    rechercheClient_->addAction(icones::icone(icones::loupe, [] { return AppTheme::courant().texteSecondaire; }),
                                QLineEdit::LeadingPosition);
    rechercheClient_->installEventFilter(this);
    connect(rechercheClient_, &QLineEdit::textEdited, etat_, [this](const QString& t) {
        // Emptied (typed away or the clear button): the client goes with the text.
        if (t.isEmpty()) {
            etat_->effacerRechercheClient();
            _hideClientDropdown();
            return;
        }
        // The state filters first, for the list is built from its result.
        etat_->saisirRechercheClient(t);
        _showClientDropdown();
    });
    typeClient_ = libelleEntete(QString(), this);
}

void EnteteVente::construireServeur() {
    libelleServeur_ = libelleEntete(QStringLiteral("Serveur"), this);
    serveur_ = new QComboBox(this);
    serveur_->setObjectName(QStringLiteral("choixServeur"));
    // activated comes from the user alone, not from setCurrentIndex, so refreshing the box cannot
    // change the waiter. The dash entry carries no data, which becomes no waiter.
    connect(serveur_, &QComboBox::activated, etat_, [this](int i) {
        const QVariant v = serveur_->itemData(i);
        etat_->definirServeur(v.isValid() ? std::optional<qint64>(v.toLongLong()) : std::nullopt);
    });
    presence_ = new QToolButton(this);
    presence_->setObjectName(QStringLiteral("presenceServeurs"));
    presence_->setIcon(icones::icone(icones::personneCoche, [] { return AppTheme::courant().texte; }));
    presence_->setToolTip(QStringLiteral("Marquer la présence des serveurs"));
    presence_->setFixedSize(32, 32);
    connect(presence_, &QToolButton::clicked, actions_, &ActionsVente::_dialogPresenceServeurs);
    caisse_ = boutonActionVente(QStringLiteral("caisseAttente"), icones::caisse, false, this);
    caisse_->setText(QStringLiteral("Caisse"));
    connect(caisse_, &QPushButton::clicked, actions_, &ActionsVente::_voirVentesEnAttente);
}

void EnteteVente::construirePaiementDate() {
    libellePaiement_ = libelleEntete(QStringLiteral("Mode de paiement"), this);
    modePaiement_ = new QComboBox(this);
    modePaiement_->setObjectName(QStringLiteral("modePaiement"));
    modePaiement_->addItem(QStringLiteral("Comptant"), QStringLiteral("cash"));
    modePaiement_->addItem(QStringLiteral("Crédit"), QStringLiteral("credit"));
    connect(modePaiement_, &QComboBox::activated, etat_,
            [this](int i) { etat_->definirModePaiement(modePaiement_->itemData(i).toString()); });
    libelleDate_ = libelleEntete(QStringLiteral("Date opération"), this);
    dateOperation_ = new QDateEdit(this);
    dateOperation_->setObjectName(QStringLiteral("dateOperation"));
    dateOperation_->setCalendarPopup(true);
    dateOperation_->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    dateOperation_->setMinimumDate(QDate(2020, 1, 1));
    dateOperation_->setFixedHeight(32);
    connect(dateOperation_, &QDateEdit::dateChanged, etat_, [this](const QDate& d) {
        // An unchanged day is ignored, which keeps the time of day the state holds; a newly chosen
        // day starts at midnight.
        if (d != etat_->dateOperation().date()) etat_->definirDateOperation(QDateTime(d, QTime(0, 0)));
    });
}

void EnteteVente::construirePlusOptions() {
    plusOptions_ = new QPushButton(QStringLiteral("Plus d'options"), this);
    plusOptions_->setObjectName(QStringLiteral("plusOptions"));
    plusOptions_->setProperty("variante", QStringLiteral("texte"));
    plusOptions_->setLayoutDirection(Qt::RightToLeft);
    connect(plusOptions_, &QPushButton::clicked, etat_, &VenteEtat::basculerPlusOptions);
}

// Half of the extra width goes to the barcode block and half to the client search: with a surplus
// of 100 they become 250 and at most 370 pixels wide. Before the first arrangement the value is
// only stored, and the builders read it later.
void EnteteVente::definirSurplus(int surplus) {
    if (surplus == surplus_) return;
    surplus_ = surplus;
    if (!dispose_) return;
    // The same arrangement: only the widths that take a share of the extra width change.
    if (forme_ == Forme::large) {
        blocCodeBarre_->setFixedWidth(200 + surplus_ / 2);
        rechercheClient_->setMaximumWidth(320 + surplus_ / 2);
    }
    rafraichir();
}

QWidget* EnteteVente::toggleMode() {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addWidget(modeStandard_);
    h->addWidget(modeCompte_);
    h->addStretch();
    return w;
}

// Puts the fields of both modes in place, each in its own zone, and leaves it to rafraichir() to
// show the one that fits the mode. In the narrow variant the type label is not placed: it remains
// a child of the header and stays hidden.
QWidget* EnteteVente::champsClient(bool empile, bool etroit) {
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    zoneStandard_ = new QWidget(w);
    QBoxLayout* s = empile ? static_cast<QBoxLayout*>(new QVBoxLayout(zoneStandard_))
                           : static_cast<QBoxLayout*>(new QHBoxLayout(zoneStandard_));
    s->setContentsMargins(0, 0, 0, 0);
    s->setSpacing(6);
    s->addWidget(clientNom_, 6);
    s->addWidget(clientTel_, 5);
    v->addWidget(zoneStandard_);
    zoneCompte_ = new QWidget(w);
    auto* c = new QVBoxLayout(zoneCompte_);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(2);
    c->addWidget(rechercheClient_);
    rechercheClient_->setMinimumWidth(0);
    rechercheClient_->setMaximumWidth(etroit ? QWIDGETSIZE_MAX : 320 + surplus_ / 2);
    if (!etroit) c->addWidget(typeClient_);
    v->addWidget(zoneCompte_);
    return w;
}

QWidget* EnteteVente::colonneServeur(bool compact) {
    auto* w = new QWidget;
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(6);
    h->addWidget(libelleServeur_);
    serveur_->setMinimumWidth(compact ? 80 : 130);
    h->addWidget(serveur_, compact ? 1 : 0);
    h->addWidget(presence_);
    h->addWidget(caisse_);
    if (!compact) h->addStretch();
    return w;
}

QWidget* EnteteVente::colonnesPaiementDate(Colonnes c) {
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    g->setContentsMargins(0, 0, 0, 0);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(2);
    modePaiement_->setMinimumWidth(c == Colonnes::empilees ? 150 : 100);
    dateOperation_->setMinimumWidth(c == Colonnes::empilees ? 150 : 110);
    switch (c) {
        case Colonnes::empilees:
            g->addWidget(libellePaiement_, 0, 0);
            g->addWidget(modePaiement_, 1, 0);
            g->addWidget(libelleDate_, 2, 0);
            g->addWidget(dateOperation_, 3, 0);
            break;
        case Colonnes::coteACote:
            g->addWidget(libellePaiement_, 0, 0);
            g->addWidget(modePaiement_, 1, 0);
            g->addWidget(libelleDate_, 0, 1);
            g->addWidget(dateOperation_, 1, 1);
            break;
        case Colonnes::enLigne:
            g->addWidget(libellePaiement_, 0, 0);
            g->addWidget(modePaiement_, 0, 1);
            g->addWidget(libelleDate_, 0, 2);
            g->addWidget(dateOperation_, 0, 3);
            break;
    }
    return w;
}

// Changes the arrangement in a fixed order: take back the lasting widgets, delete the old
// container, undo the widths it had set, build the new one, show what was placed, then refresh.
// Called for a shape that is already in place, it does nothing.
void EnteteVente::disposer() {
    const Forme voulue = panneau_ ? Forme::panneau : formePour(width());
    const bool serre = width() < kMoyenneSerree;
    // serre only matters in the moyenne shape, where it decides on an additional row; elsewhere
    // crossing that limit costs no rebuild.
    if (dispose_ && voulue == forme_ && (voulue != Forme::moyenne || serre == serre_)) return;
    dispose_ = true;
    forme_ = voulue;
    serre_ = serre;
    _hideClientDropdown();
    // The lasting widgets come back to the band before the old arrangement goes.
    const QList<QWidget*> durables = durablesEntete();
    for (QWidget* w : durables) {
        w->hide();
        w->setParent(this);
    }
    delete contenu_;
    // These pointed into the container just deleted. rafraichir() tests them for null, which is
    // how it knows that a shape has no such part.
    optionsEtroites_ = clientEtroit_ = zoneStandard_ = zoneCompte_ = sectionClient_ = nullptr;
    contenu_ = new QWidget(this);
    racine_->addWidget(contenu_);
    // The large shape fixes the block's width and the moyenne one turns it sideways; both are
    // undone here, or they would carry over into the next shape.
    blocCodeBarre_->setMinimumWidth(0);
    blocCodeBarre_->setMaximumWidth(QWIDGETSIZE_MAX);
    static_cast<QBoxLayout*>(blocCodeBarre_->layout())->setDirection(QBoxLayout::TopToBottom);

    switch (forme_) {
        case Forme::large:
            construireLarge();
            break;
        case Forme::moyenne:
            construireMoyenne();
            break;
        case Forme::etroite:
            construireEtroite();
            break;
        case Forme::panneau:
            construirePanneau();
            break;
    }
    // A widget still attached to the header has no place in this shape and stays hidden. The
    // others were hidden above and need an explicit show().
    for (QWidget* w : durables)
        if (w->parent() != this) w->show();
    contenu_->show();
    // Last, because the loop above shows every placed widget, including those the state or the
    // rights want hidden.
    rafraichir();
}

// Must name each member widget that a builder moves into contenu_: one that is missing would be
// deleted with the old arrangement, and its member would dangle. Containers made anew by the
// builders do not belong here.
QList<QWidget*> EnteteVente::durablesEntete() const {
    return {boutons_.nouvelAvoir,
            boutons_.listeAvoirs,
            boutons_.consigner,
            boutons_.deconsigner,
            boutons_.echanger,
            venteEnLot_,
            blocCodeBarre_,
            modeStandard_,
            modeCompte_,
            clientNom_,
            clientTel_,
            rechercheClient_,
            typeClient_,
            libelleServeur_,
            serveur_,
            presence_,
            caisse_,
            libellePaiement_,
            modePaiement_,
            libelleDate_,
            dateOperation_,
            plusOptions_};
}

// Four blocks side by side, where only the client section stretches. The options button is not
// placed, since nothing is folded away in this shape.
void EnteteVente::construireLarge() {
    boutons_.definirLibelles(BoutonsActionsVente::Libelles::normal);
    auto* h = new QHBoxLayout(contenu_);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(12);
    auto* gauche = new QWidget(contenu_);
    auto* vg = colonneEntete(gauche);
    auto* avoirs = new QWidget(gauche);
    auto* va = colonneEntete(avoirs);
    va->addWidget(boutons_.nouvelAvoir);
    va->addWidget(boutons_.listeAvoirs);
    auto* haut = new QHBoxLayout;
    haut->setSpacing(10);
    haut->addWidget(avoirs);
    haut->addWidget(venteEnLot_, 0, Qt::AlignTop);
    haut->addStretch();
    vg->addLayout(haut);
    blocCodeBarre_->setFixedWidth(200 + surplus_ / 2);
    vg->addWidget(blocCodeBarre_);
    vg->addStretch();
    h->addWidget(gauche);
    h->addWidget(regleEntete(Qt::Vertical, contenu_));
    sectionClient_ = new QWidget(contenu_);
    auto* vc = colonneEntete(sectionClient_, 6);
    auto* rangee = new QHBoxLayout;
    rangee->setSpacing(10);
    rangee->addWidget(toggleMode(), 0, Qt::AlignTop);
    rangee->addWidget(champsClient(false, false), 1);
    vc->addLayout(rangee);
    vc->addWidget(colonneServeur(false));
    vc->addStretch();
    h->addWidget(sectionClient_, 1);
    h->addWidget(regleEntete(Qt::Vertical, contenu_));
    auto* boissons = new QWidget(contenu_);
    auto* vb = colonneEntete(boissons);
    vb->addWidget(boutons_.consigner);
    vb->addWidget(boutons_.deconsigner);
    vb->addWidget(boutons_.echanger);
    vb->addStretch();
    h->addWidget(boissons);
    h->addWidget(colonnesPaiementDate(Colonnes::empilees), 0, Qt::AlignTop);
}

void EnteteVente::construireMoyenne() {
    // Three rows at most, so that the basket keeps its height on a small post.
    boutons_.definirLibelles(BoutonsActionsVente::Libelles::compact);
    auto* v = colonneEntete(contenu_, 6);
    v->setContentsMargins(12, 6, 12, 6);
    auto* l1 = new QHBoxLayout;
    l1->setSpacing(8);
    l1->addWidget(boutons_.nouvelAvoir);
    l1->addWidget(boutons_.listeAvoirs);
    l1->addWidget(venteEnLot_);
    l1->addSpacing(8);
    static_cast<QBoxLayout*>(blocCodeBarre_->layout())->setDirection(QBoxLayout::LeftToRight);
    l1->addWidget(blocCodeBarre_, 1);
    l1->addStretch();
    v->addLayout(l1);
    auto* l2 = new QHBoxLayout;
    l2->setSpacing(10);
    l2->addWidget(toggleMode());
    l2->addWidget(champsClient(false, true), 1);
    v->addLayout(l2);
    auto* l4 = new QHBoxLayout;
    l4->setSpacing(8);
    l4->addWidget(colonneServeur(true));
    l4->addWidget(ligneEntete({boutons_.consigner, boutons_.deconsigner, boutons_.echanger}, 4));
    l4->addStretch();
    // Short of width, the two columns take a row of their own.
    if (serre_) {
        v->addLayout(l4);
        auto* l5 = new QHBoxLayout;
        l5->addWidget(colonnesPaiementDate(Colonnes::enLigne));
        l5->addStretch();
        v->addLayout(l5);
    } else {
        l4->addWidget(colonnesPaiementDate(Colonnes::coteACote));
        v->addLayout(l4);
    }
}

// The waiter row and the barcode stay outside the fold; the rest goes into two containers kept as
// members, because rafraichir() folds them separately: the options by the button alone, the client
// fields by the button or the payment mode.
void EnteteVente::construireEtroite() {
    boutons_.definirLibelles(BoutonsActionsVente::Libelles::etroit);
    auto* v = colonneEntete(contenu_, 6);
    v->setContentsMargins(10, 6, 10, 6);
    v->addWidget(colonneServeur(true));
    v->addWidget(blocCodeBarre_);
    v->addWidget(plusOptions_, 0, Qt::AlignLeft);
    optionsEtroites_ = new QWidget(contenu_);
    auto* vo = colonneEntete(optionsEtroites_, 6);
    vo->addWidget(ligneEntete({boutons_.nouvelAvoir, boutons_.listeAvoirs}));
    vo->addWidget(ligneEntete({boutons_.consigner, boutons_.deconsigner, boutons_.echanger}));
    vo->addWidget(venteEnLot_);
    vo->addWidget(colonnesPaiementDate(Colonnes::coteACote));
    v->addWidget(optionsEtroites_);
    clientEtroit_ = new QWidget(contenu_);
    auto* vc = colonneEntete(clientEtroit_, 4);
    vc->addWidget(toggleMode());
    vc->addWidget(champsClient(false, true));
    v->addWidget(clientEtroit_);
}

// The panel places neither the side-action buttons, nor the barcode, nor the Vente en lot box.
// They exist all the same, hidden under the header, so the code that updates them needs no special
// case.
void EnteteVente::construirePanneau() {
    auto* v = colonneEntete(contenu_, 6);
    v->setContentsMargins(8, 6, 8, 6);
    v->addWidget(plusOptions_, 0, Qt::AlignLeft);
    optionsEtroites_ = colonnesPaiementDate(Colonnes::coteACote);
    optionsEtroites_->setParent(contenu_);
    v->addWidget(optionsEtroites_);
    clientEtroit_ = new QWidget(contenu_);
    auto* vc = colonneEntete(clientEtroit_, 4);
    vc->addWidget(toggleMode());
    vc->addWidget(champsClient(true, true));
    v->addWidget(clientEtroit_);
    v->addWidget(colonneServeur(true));
}

// A resize rebuilds only when a limit is crossed, or the first time, when dispose_ is still false.
// The panel has one shape for all widths and was arranged in the constructor.
void EnteteVente::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    if (panneau_) return;
    const Forme f = formePour(width());
    if (!dispose_ || f != forme_ || (f == Forme::moyenne && (width() < kMoyenneSerree) != serre_)) disposer();
}

// Carries the state into the widgets and may run before the first arrangement, when the containers
// are still null. The check box, the waiter box and the date are set with their signals blocked,
// so that the refresh is not taken for an entry.
void EnteteVente::rafraichir() {
    const VenteEtat& s = *etat_;
    // Being offered is not enough: a widget that is still a direct child of the header has no
    // place in this shape, and showing it would draw it over the others. The barcode block and the
    // waiter row follow the same rule.
    venteEnLot_->setVisible(s.venteEnLotOffert() && venteEnLot_->parent() != this);
    if (venteEnLot_->isChecked() != s.venteEnLot()) {
        const QSignalBlocker b(venteEnLot_);
        venteEnLot_->setChecked(s.venteEnLot());
    }
    blocCodeBarre_->setVisible(s.codeBarreActif() && blocCodeBarre_->parent() != this);
    placerTexteEntete(codeBarre_, s.codeBarre());
    modeStandard_->setChecked(s.modeStandard());
    modeCompte_->setChecked(!s.modeStandard());
    if (zoneStandard_) zoneStandard_->setVisible(s.modeStandard());
    if (zoneCompte_) zoneCompte_->setVisible(!s.modeStandard());
    if (sectionClient_) {
        // In the Compte mode the section keeps its own width and the free width stays after it.
        sectionClient_->setMaximumWidth(s.modeStandard() ? QWIDGETSIZE_MAX : 560 + surplus_ / 2);
    }
    placerTexteEntete(clientNom_, s.client().nom());
    placerTexteEntete(clientTel_, s.client().telephone());
    placerTexteEntete(rechercheClient_, s.client().recherche());
    typeClient_->setText(s.client().choisi()
                             ? QStringLiteral("Type : ") + libelleTypeClientVente(s.client().choisi()->typeClient)
                             : QString());

    // Waiters: "—" and those present today.
    const QList<Utilisateur> offerts = s.serveursOfferts();
    QList<std::optional<qint64>> voulus{std::nullopt};
    for (const Utilisateur& u : offerts) voulus.append(u.id);
    bool memes = serveur_->count() == voulus.size();
    // The box is refilled only if its length, ids or order differ. Holding {none, 4, 7}, it is
    // kept for waiters 4 and 7, and refilled for 7 and 4 or for 4 alone.
    for (int i = 0; memes && i < voulus.size(); ++i) {
        const QVariant v = serveur_->itemData(i);
        memes = voulus[i] ? v.isValid() && v.toLongLong() == *voulus[i] : !v.isValid();
    }
    if (!memes) {
        const QSignalBlocker b(serveur_);
        serveur_->clear();
        serveur_->addItem(QStringLiteral("—"));
        for (const Utilisateur& u : offerts) serveur_->addItem(u.nomComplet(), u.id);
    }
    // findData gives -1 when the chosen waiter is not among those offered; max() turns that into
    // 0, so the box shows the dash while the state keeps its choice.
    const int is = s.serveurChoisi() ? serveur_->findData(*s.serveurChoisi()) : 0;
    if (serveur_->currentIndex() != std::max(0, is)) {
        const QSignalBlocker b(serveur_);
        serveur_->setCurrentIndex(std::max(0, is));
    }
    // Based on serveurs() and not on the offered list: if nobody is offered, the row can still
    // show, with the dash alone in its box. The Caisse button does not depend on it.
    const bool avecServeurs = !s.serveurs().isEmpty();
    const bool place = serveur_->parent() != this;
    libelleServeur_->setVisible(place && avecServeurs);
    serveur_->setVisible(place && avecServeurs);
    presence_->setVisible(place && avecServeurs && s.sousDroit(codeDroit(Droit::presenceServeurs)));
    caisse_->setEnabled(actions_->autorisee(actionsvente::Action::ventesEnAttente));
    caisse_->setToolTip(caisse_->isEnabled() ? QString() : QStringLiteral("Accès refusé"));

    const int im = modePaiement_->findData(s.paiement().mode());
    // No blocker needed: the handler listens to activated, which setCurrentIndex does not fire. A
    // mode without an entry gives -1 and leaves the box as it is.
    if (im >= 0 && modePaiement_->currentIndex() != im) modePaiement_->setCurrentIndex(im);
    // A setting that did not change still repaints the field: only a new day moves the limit.
    if (const QDate limite = etat_->horloge().aujourdhui().addDays(1); dateOperation_->maximumDate() != limite)
        dateOperation_->setMaximumDate(limite);
    // Comes after the limit, which is tomorrow by the state's clock: a date above the maximum
    // would not be accepted as it stands.
    if (dateOperation_->date() != s.dateOperation().date()) {
        const QSignalBlocker b(dateOperation_);
        dateOperation_->setDate(s.dateOperation().date());
    }

    if (optionsEtroites_) optionsEtroites_->setVisible(s.plusOptions());
    // On credit the client fields stay open even when the options are folded.
    if (clientEtroit_) clientEtroit_->setVisible(s.plusOptions() || s.paiement().mode() == u"credit");
    // A new icon lays the header out again: only when the arrow turns.
    if (plusOptions_->property("ouvert") != QVariant(s.plusOptions())) {
        // On the first pass the property does not exist yet and differs from both values, so the
        // icon is set whichever way the arrow points.
        plusOptions_->setProperty("ouvert", s.plusOptions());
        plusOptions_->setIcon(icones::icone(s.plusOptions() ? icones::flecheHaut : icones::flecheBas,
                                            [] { return AppTheme::courant().primaire; }));
    }
    boutons_.appliquerDroits(actions_);
}

// ---- Client drop-down ----

QListWidget* EnteteVente::listeClients() const { return listeClients_.data(); }

// Starts by closing any open list, so calling it after each key replaces the list by one for the
// current matches. With no match, or with the search field hidden as in the Standard mode, nothing
// opens.
void EnteteVente::_showClientDropdown() {
    _hideClientDropdown();
    const QList<Client> clients = etat_->client().filtres();
    if (clients.isEmpty() || !rechercheClient_->isVisible()) return;
    QWidget* fenetre = window();
    // A child of the window and not of the header, so that it can hang below the header's edge
    // without being cut off. For the same reason it does not hide or go with the header.
    auto* l = new QListWidget(fenetre);
    l->setObjectName(QStringLiteral("listeClients"));
    l->setFixedWidth(280);
    l->setFocusPolicy(Qt::NoFocus);
    l->setProperty("clientsVente", true);
    for (const Client& c : clients) {
        auto* it = new QListWidgetItem(
            c.nomComplet() + u'\n' + c.telephone + QStringLiteral("  •  ") + libelleTypeClientVente(c.typeClient), l);
        it->setData(Qt::UserRole, c.id);
    }
    // Height of the rows plus 4 pixels, up to 220: three rows of 40 give 124, six would give 244
    // and are held to 220, with scrolling.
    int h = 4;
    for (int i = 0; i < l->count(); ++i) h += l->sizeHintForRow(i);
    l->setFixedHeight(std::min(220, h));
    l->move(rechercheClient_->mapTo(fenetre, QPoint(0, 36)));
    connect(l, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        // The client is looked up again by id in the state's full list. If it is no longer there,
        // the click does nothing and the list stays open.
        const qint64 id = it->data(Qt::UserRole).toLongLong();
        for (const Client& c : etat_->client().clients())
            if (c.id == id) {
                _hideClientDropdown();
                etat_->choisirClient(c);
                return;
            }
    });
    listeClients_ = l;
    l->show();
    l->raise();
    // Installed on the whole application, to see presses outside the header as well;
    // _hideClientDropdown() takes it off again with the list.
    qApp->installEventFilter(this);
}

// The list's parent is the window, so it would remain on screen after the header. The pointer is
// null if the window has already deleted it.
EnteteVente::~EnteteVente() {
    if (listeClients_) {
        qApp->removeEventFilter(this);
        delete listeClients_.data();
    }
}

void EnteteVente::hideEvent(QHideEvent* e) {
    _hideClientDropdown();
    QWidget::hideEvent(e);
}

void EnteteVente::_hideClientDropdown() {
    if (listeClients_) {
        qApp->removeEventFilter(this);
        // Deleted later, since this may run inside the list's own itemClicked signal. The pointer
        // is cleared at once, so a second call does nothing and a new list can be opened straight
        // away.
        listeClients_->deleteLater();
    }
    listeClients_ = nullptr;
}

// Receives events from the two client fields and, while the list is open, from the whole
// application. A press on the search field may thus arrive twice, which only builds the list again
// in place of the previous one. Events are watched here, not held back.
bool EnteteVente::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::MouseButtonPress) {
        // A tap into the walk-in name while it reads "Ordinaire" empties it.
        if (o == clientNom_ && clientNom_->text() == u"Ordinaire") {
            clientNom_->clear();
            // clear() does not fire textEdited, so the state has to be told here.
            etat_->saisirNomClient(QString());
        }
        if (o == rechercheClient_) {
            QTimer::singleShot(0, this, [this] { _showClientDropdown(); });
        } else if (listeClients_ && o->isWidgetType()) {
            // The application filter also sees objects that are not widgets, such as the native
            // window, so the type is tested before the cast. A press inside the list leaves it
            // open, or its click would never reach the item.
            auto* w = static_cast<QWidget*>(o);
            if (w != listeClients_ && !listeClients_->isAncestorOf(w)) _hideClientDropdown();
        }
    }
    return QWidget::eventFilter(o, e);
}
