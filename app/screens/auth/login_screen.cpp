/*
 * Shows either the sign-in form or a panel telling why the database cannot be used, and switches
 * between them as the connection changes. face() derives the state from the database service and
 * majFace() applies it, at construction and after each notification. The accounts, the shop's name
 * and its logo are read in background tasks, at the first showing or when the connection comes up.
 * Whether picked or typed, the identifier ends up in login_, which connecter() reads before
 * handing it to the session with the password. The panel's widgets exist only once a face has
 * needed them, so code using them must come after that construction.
 */
#include "screens/auth/login_screen.h"

#include "screens/shared/widgets/mise_en_page.h"
#include "services/auth/accueil_connexion_service.h"

#include "core/theme/app_theme.h"
#include "core/utils/image_locale.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/style_application.h"
#include "core/widgets/tache.h"
#include "platform/lecture_image.h"
#include "platform/preferences.h"
#include "screens/auth/config_serveur.h"
#include "screens/shared/libelle_erreur.h"
#include "screens/shared/services_application.h"
#include "screens/shared/session_shell.h"
#include "services/commun/database_service.h"
#include "tolvane/window_manager.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// Marks the "other identifier" row through its item data, so the choice is recognised without
// comparing the displayed label.
const char* const kAutre = "__autre__";

// The path starts from the executable's folder, so it does not depend on the working directory.
QString cheminLogoInterne() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data/assets/images/TOLVANE.png");
}

QLabel* libelleErreurChamp(QWidget* parent) {
    auto* l = new QLabel(QStringLiteral("Requis"), parent);
    l->setProperty("role", "erreurChamp");
    l->hide();
    return l;
}

// The style has to be taken off and applied again for the sheet to notice the changed property;
// the message follows the same flag.
void marquerErreur(QWidget* champ, QLabel* message, bool erreur) {
    champ->setProperty("erreur", erreur);
    champ->style()->unpolish(champ);
    champ->style()->polish(champ);
    message->setVisible(erreur);
}

}  // namespace

// The session and database pointers are dereferenced here and kept as references, so both must be
// set in `services` and outlive the page.
LoginScreen::LoginScreen(const ServicesApplication& services, QWidget* parent)
    : QWidget(parent), services_(services), session_(*services.session), db_(*services.db) {
    setObjectName(QStringLiteral("LoginScreen"));
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    auto* zone = miseenpage::zoneDefilante(nullptr, this);
    racine->addWidget(zone);
    auto* porteur = new QWidget;
    auto* centre = new QHBoxLayout(porteur);
    centre->setContentsMargins(24, 48, 24, 24);
    // Index 0 is the form, added below; index 1 is the panel, added later by majFace(). That order
    // must hold, since the face is selected by index.
    faces_ = new QStackedWidget(porteur);
    faces_->setMaximumWidth(420);
    centre->addStretch(1);
    centre->addWidget(faces_, 100);
    centre->addStretch(1);
    zone->setWidget(porteur);

    auto* pageForm = new QWidget;
    auto* lf = new QVBoxLayout(pageForm);
    lf->setContentsMargins(0, 0, 0, 0);
    construireFormulaire(lf);
    faces_->addWidget(pageForm);

    // Kept out of every layout: it floats over the page and resizeEvent() places it.
    boutonServeur_ = new BoutonConfigServeur(db_, this);
    // Every notification redraws the face; the list and the name are read again when it comes back.
    connect(
        &db_, &DatabaseService::changed, this,
        [this] {
            // The face is updated even before the page has started; the data is not, because
            // demarrer() makes the first decision about reading it.
            majFace();
            if (demarre_) onDbChange();
        },
        Qt::QueuedConnection);
    // The signal tells of later changes, so the present state is applied once by hand.
    majFace();
    // The last known name shows at once, before the database answers.
    const QString pref = preferences::texte(QStringLiteral("boutique_nom"));
    if (!pref.isEmpty()) nomBoutique_ = pref;
    majLogo();
}

LoginScreen::~LoginScreen() = default;

void LoginScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Starting is put off to the next turn of the loop, after the showing. Two showings before
    // that turn would queue two calls, which is why demarrer() tests the flag again.
    if (!demarre_) QTimer::singleShot(0, this, &LoginScreen::demarrer);
}

void LoginScreen::demarrer() {
    if (demarre_) return;
    demarre_ = true;
    // Records the starting state that onDbChange() compares with. If the first connection is still
    // on its way, this is false and its arrival counts as a change that triggers the reads.
    etaitConnecte_ = db_.estConnecte();
    // The first connection is on its way: the list and the name are read when it answers.
    if (!etaitConnecte_ && db_.connexionAnnoncee()) return;
    chargerNomCave();
    chargerUtilisateurs();
}

// Acts on the passage from disconnected to connected, not on the state: a second notification
// while connected reads nothing again. A loss resets the flag, so the next reconnection reloads
// the name and the list.
void LoginScreen::onDbChange() {
    const bool c = db_.estConnecte();
    if (c && !etaitConnecte_) {
        etaitConnecte_ = true;
        chargerNomCave();
        chargerUtilisateurs();
        // Nobody signs in before the server answers: the wait takes the style's one search, not the
        // screen that follows the sign-in.
        StyleApplication::preparer();
    } else if (!c) {
        etaitConnecte_ = false;
    }
}

// Reads the proposed accounts in a task that holds its own copy of the service object. If the
// reading fails, the list already shown is kept.
void LoginScreen::chargerUtilisateurs() {
    const AccueilConnexionService accueil(db_);
    tache::lancer(
        this,
        [accueil] {
            QList<IdentifiantRow> r;
            for (const CompteConnexion& c : accueil.comptesProposes()) r.append({c.login, c.nom});
            return r;
        },
        [this](tache::Issue<QList<IdentifiantRow>> r) {
            if (r.ok()) {
                // An identifier already being typed stays a field; the list is one tap away.
                if (utilisateurs_.isEmpty() && champIdentifiant_->currentWidget() == login_ &&
                    (login_->hasFocus() || !login_->text().isEmpty()))
                    saisieManuelle_ = true;
                // An empty result is taken as well; majIdentifiant() then falls back to the typed
                // field.
                utilisateurs_ = *r;
                majIdentifiant();
            }
            // Sent after a failure too: it says that the reading is over, not that there are
            // accounts.
            Q_EMIT donneesChargees();
        });
}

// The name goes through two stages: the one kept in the preferences shows at once, then the
// database's replaces it if it is not empty. A failed reading leaves the first in place.
void LoginScreen::chargerNomCave() {
    const QString pref = preferences::texte(QStringLiteral("boutique_nom"));
    if (!pref.isEmpty()) {
        nomBoutique_ = pref;
        majLogo();
    }
    const AccueilConnexionService accueil(db_);
    tache::lancer(
        this, [accueil] { return accueil.vitrine(); },
        [this](tache::Issue<std::optional<VitrineBoutique>> r) {
            if (r.ok() && r->has_value()) {
                const VitrineBoutique& v = **r;
                if (!v.nom.isEmpty()) nomBoutique_ = v.nom;
                // The logo's two sources are copied even when empty, so a shop without a logo goes
                // back to the application's own.
                logoUrl_ = v.logoUrl;
                logoData_ = v.logoData;
                majLogo();
            }
        });
}

// The builders append to the same layout, so their order is the order on screen. The tab order,
// the connections and the event filter need the widgets they create and therefore come afterwards.
void LoginScreen::construireFormulaire(QVBoxLayout* l) {
    l->setSpacing(0);
    construireEnteteFormulaire(l);
    construireIdentifiant(l);
    construireMotDePasse(l);
    QPushButton* fermer = construireBoutons(l);

    // Tab goes from the identifier to the password, as one types them; the list switch comes after.
    QWidget::setTabOrder(liste_, login_);
    QWidget::setTabOrder(login_, motDePasse_);
    QWidget::setTabOrder(motDePasse_, boutonConnexion_);
    QWidget::setTabOrder(boutonConnexion_, choisirListe_);
    QWidget::setTabOrder(choisirListe_, fermer);
    // The list always opens under the field (the sheet's combobox-popup), whatever is chosen: a reflex
    // click lands on an account, never on "Autre identifiant…".
    liste_->setMaxVisibleItems(8);

    brancherFormulaire(fermer);
    liste_->installEventFilter(this);
    // No account has been read at this point, so the form opens on the typed field.
    majIdentifiant();
}

// The shop's logo and name over the page's title.
void LoginScreen::construireEnteteFormulaire(QVBoxLayout* l) {
    // The builders take the page from the layout, so the layout must already be installed on its
    // widget when they are called.
    QWidget* p = l->parentWidget();
    logo_ = new QLabel(p);
    logo_->setObjectName(QStringLiteral("logo"));
    logo_->setAlignment(Qt::AlignCenter);
    // The same height as the limit in appliquerLogo(), so the fields below keep their place
    // whatever the logo's shape, or without one.
    logo_->setFixedHeight(72);
    l->addWidget(logo_);
    l->addSpacing(14);
    nomCave_ = new QLabel(p);
    nomCave_->setObjectName(QStringLiteral("nomBoutique"));
    nomCave_->setAlignment(Qt::AlignCenter);
    nomCave_->setWordWrap(true);
    l->addWidget(nomCave_);
    // The line is wrapped in a widget of its own so that majLogo() can hide it together with its
    // top margin.
    barreNom_ = new QWidget(p);
    auto* hb = new QHBoxLayout(barreNom_);
    hb->setContentsMargins(0, 6, 0, 0);
    auto* trait = new QWidget(barreNom_);
    trait->setObjectName(QStringLiteral("traitNom"));
    trait->setFixedSize(40, 3);
    hb->addStretch(1);
    hb->addWidget(trait);
    hb->addStretch(1);
    l->addWidget(barreNom_);
    l->addSpacing(18);
    auto* titre = new QLabel(QStringLiteral("Connexion"), p);
    apparence::texte(titre, 20, 700);
    auto* sous = new QLabel(QStringLiteral("Accédez à votre espace boutique"), p);
    sous->setProperty("role", "secondaire");
    apparence::texte(sous, 13);
    l->addWidget(titre);
    l->addSpacing(2);
    l->addWidget(sous);
    l->addSpacing(16);
}

// Two ways of giving the identifier share one slot, but login_ holds the value in both: a choice
// in the list is copied into it while it is hidden. Code that needs the identifier reads login_,
// not the list.
void LoginScreen::construireIdentifiant(QVBoxLayout* l) {
    QWidget* p = l->parentWidget();
    const RoleCouleur muet = RoleCouleur::texteSecondaire;
    liste_ = new QComboBox(p);
    liste_->setObjectName(QStringLiteral("listeIdentifiants"));
    liste_->setPlaceholderText(QStringLiteral("Identifiant"));
    liste_->setCursor(Qt::PointingHandCursor);
    login_ = new QLineEdit(p);
    login_->setObjectName(QStringLiteral("identifiant"));
    login_->setPlaceholderText(QStringLiteral("Identifiant"));
    login_->addAction(icones::icone(icones::personne, muet), QLineEdit::LeadingPosition);
    choisirListe_ = new QPushButton(QStringLiteral("Choisir dans la liste"), p);
    choisirListe_->setObjectName(QStringLiteral("choisirListe"));
    choisirListe_->setProperty("variante", "texte");
    choisirListe_->setCursor(Qt::PointingHandCursor);
    // The list and the typed identifier share one slot, and the switch keeps its room when hidden: the
    // fields below never move under the pointer when the accounts arrive.
    choisirListe_->setSizePolicy([&] {
        QSizePolicy sp = choisirListe_->sizePolicy();
        sp.setRetainSizeWhenHidden(true);
        return sp;
    }());
    champIdentifiant_ = new QStackedWidget(p);
    champIdentifiant_->addWidget(liste_);
    champIdentifiant_->addWidget(login_);
    champIdentifiant_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    loginRequis_ = libelleErreurChamp(p);
    l->addWidget(champIdentifiant_);
    l->addWidget(loginRequis_);
    auto* hChoisir = new QHBoxLayout;
    hChoisir->addStretch(1);
    hChoisir->addWidget(choisirListe_);
    l->addLayout(hChoisir);
    l->addSpacing(10);
}

void LoginScreen::construireMotDePasse(QVBoxLayout* l) {
    QWidget* p = l->parentWidget();
    const RoleCouleur muet = RoleCouleur::texteSecondaire;
    motDePasse_ = new QLineEdit(p);
    motDePasse_->setObjectName(QStringLiteral("motDePasse"));
    motDePasse_->setPlaceholderText(QStringLiteral("Mot de passe"));
    motDePasse_->setEchoMode(QLineEdit::Password);
    motDePasse_->addAction(icones::icone(icones::cadenas, muet), QLineEdit::LeadingPosition);
    QAction* oeil = motDePasse_->addAction(icones::icone(icones::oeil, muet), QLineEdit::TrailingPosition);
    oeil->setObjectName(QStringLiteral("oeil"));
    // The flag is flipped first, then the echo mode and the icon are both set from it, so they
    // cannot disagree.
    connect(oeil, &QAction::triggered, this, [this, oeil, muet] {
        montrerMotDePasse_ = !montrerMotDePasse_;
        motDePasse_->setEchoMode(montrerMotDePasse_ ? QLineEdit::Normal : QLineEdit::Password);
        oeil->setIcon(icones::icone(montrerMotDePasse_ ? icones::oeilBarre : icones::oeil, muet));
    });
    motDePasseRequis_ = libelleErreurChamp(p);
    l->addWidget(motDePasse_);
    l->addWidget(motDePasseRequis_);
    l->addSpacing(14);
}

// The error box, the sign-in button with its waiting line, and the close button.
QPushButton* LoginScreen::construireBoutons(QVBoxLayout* l) {
    QWidget* p = l->parentWidget();
    erreur_ = encadreErreur(p);
    l->addWidget(erreur_);
    l->addSpacing(6);

    boutonConnexion_ = miseenpage::bouton(
        QStringLiteral("Se connecter"),
        {.variante = "rempli", .glyphe = icones::connexion, .taillePictogramme = 18, .main = true}, p);
    boutonConnexion_->setObjectName(QStringLiteral("seConnecter"));
    boutonConnexion_->setMinimumHeight(44);
    l->addWidget(boutonConnexion_);
    attenteConnexion_ = new QLabel(QStringLiteral("Connexion au serveur…"), p);
    attenteConnexion_->setObjectName(QStringLiteral("attenteConnexion"));
    attenteConnexion_->setAlignment(Qt::AlignCenter);
    attenteConnexion_->setProperty("role", "secondaire");
    apparence::texte(attenteConnexion_, 12);
    // Its room stays when it goes: the button below never moves under the pointer.
    QSizePolicy garde = attenteConnexion_->sizePolicy();
    garde.setRetainSizeWhenHidden(true);
    attenteConnexion_->setSizePolicy(garde);
    attenteConnexion_->hide();
    l->addSpacing(4);
    l->addWidget(attenteConnexion_);
    l->addSpacing(6);
    auto* fermer = miseenpage::bouton(QStringLiteral("Fermer"),
                                      {.variante = "contour",
                                       .glyphe = icones::fermer,
                                       .teinte = icones::teinte(RoleCouleur::contour),
                                       .taillePictogramme = 18,
                                       .main = true},
                                      p);
    fermer->setObjectName(QStringLiteral("fermer"));
    l->addWidget(fermer);
    l->addStretch(1);
    // Returned because it is not kept as a member, while the caller still needs it for the tab
    // order and the connections.
    return fermer;
}

// Wires both ways of signing in, the button and Return in the password field, to connecter();
// Return in the identifier moves on to the password.
void LoginScreen::brancherFormulaire(QPushButton* fermer) {
    connect(boutonConnexion_, &QPushButton::clicked, this, &LoginScreen::connecter);
    connect(motDePasse_, &QLineEdit::returnPressed, this, &LoginScreen::connecter);
    connect(login_, &QLineEdit::returnPressed, this, [this] { motDePasse_->setFocus(); });
    connect(fermer, &QPushButton::clicked, this, [this] {
        // Without a window manager object the top-level widget is closed directly.
        if (auto* wm = services_.fenetre)
            wm->close();
        else
            window()->close();
    });
    connect(choisirListe_, &QPushButton::clicked, this, [this] {
        // Going back to the list clears the typed text, so majIdentifiant() finds nothing to
        // select and the list shows its placeholder.
        saisieManuelle_ = false;
        login_->clear();
        majIdentifiant();
    });
    // `activated` comes from a choice by the user, even of the row already selected, and not from
    // setCurrentIndex(); filling the list again therefore never moves the focus.
    connect(liste_, &QComboBox::activated, this, [this](int i) {
        const QString v = liste_->itemData(i).toString();
        if (v == QLatin1String(kAutre)) {
            // The flag must be set before majIdentifiant(), which would otherwise put the list
            // back; the focus comes last, once the field is on show.
            saisieManuelle_ = true;
            login_->clear();
            majIdentifiant();
            login_->setFocus();
            return;
        }
        // connecter() reads this field, so the choice has to be written here even though the list
        // is what the user sees.
        login_->setText(v);
        // At once, not on a later turn of the loop: the first letter of the password may already wait
        // behind the key that chose the account, and it must land in the password.
        motDePasse_->setFocus(Qt::OtherFocusReason);
    });
}

bool LoginScreen::eventFilter(QObject* o, QEvent* e) {
    // A letter typed on the closed list opens it and searches there: a keystroke never picks an account
    // and sends the next ones to the password.
    if (o == liste_ && e->type() == QEvent::KeyPress && !liste_->view()->isVisible()) {
        auto* k = static_cast<QKeyEvent*>(e);
        // Arrow keys carry no text and Return carries a control character, so both keep their
        // usual effect on the list, as do shortcuts with Ctrl, Alt or Meta. A space is printable
        // and counts as a letter here.
        const bool lettre = !k->text().isEmpty() && k->text().at(0).isPrint() &&
                            !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (lettre) {
            liste_->showPopup();
            // Opening the popup does not pass the keystroke on, so a copy is sent to the view,
            // where it starts the search. Returning true keeps the closed list from handling the
            // original as well.
            QKeyEvent copie(k->type(), k->key(), k->modifiers(), k->text(), k->isAutoRepeat(), k->count());
            QCoreApplication::sendEvent(liste_->view(), &copie);
            return true;
        }
    }
    return QWidget::eventFilter(o, e);
}

// Rebuilds the list from utilisateurs_ and picks the widget to show. The list appears when there
// are accounts and the user has not asked to type; otherwise the typed field does.
void LoginScreen::majIdentifiant() {
    const bool avecListe = !utilisateurs_.isEmpty() && !saisieManuelle_;
    {
        // Clearing and refilling change the current row; the blocker, limited to this block, hides
        // those passing changes from listeners.
        const QSignalBlocker b(liste_);
        liste_->clear();
        for (const IdentifiantRow& r : utilisateurs_)
            liste_->addItem(icones::icone(icones::personne, RoleCouleur::texteSecondaire), r.nom, r.login);
        liste_->addItem(QStringLiteral("Autre identifiant…"), QString::fromLatin1(kAutre));
        // Restores the selection from the identifier: if it is the login of the second row, i is
        // 1. An empty or unknown identifier gives -1, which selects nothing.
        const int i = login_->text().isEmpty() ? -1 : liste_->findData(login_->text());
        liste_->setCurrentIndex(i);
    }
    champIdentifiant_->setCurrentWidget(avecListe ? static_cast<QWidget*>(liste_) : login_);
    // The way back to the list is offered when the typed field is shown and there are accounts to
    // choose from.
    choisirListe_->setVisible(!avecListe && !utilisateurs_.isEmpty());
}

void LoginScreen::majLogo() {
    nomCave_->setText(nomBoutique_.toUpper());
    nomCave_->setVisible(!nomBoutique_.isEmpty());
    barreNom_->setVisible(!nomBoutique_.isEmpty());
    // Numbers each refresh so that a slow reading cannot overwrite a newer one: if the first is
    // still running when a second call raises the counter to 2, its result carries 1 and is
    // dropped.
    const int generation = ++generationLogo_;
    // The application's own logo until the shop's is read, on a worker and bounded.
    appliquerLogo(imagelocale::lireRessource(cheminLogoInterne()));
    if (logoData_.isEmpty() && logoUrl_.isEmpty()) return;
    // The task takes copies of both sources. A reading that yields nothing gives a null image, and
    // the application's logo set above stays.
    tache::lancer(
        this, [data = logoData_, url = logoUrl_] { return lecture_image::lireLogo(data, url).value_or(QImage()); },
        [this, generation](tache::Issue<QImage> r) {
            if (generation == generationLogo_ && r.ok() && !r->isNull()) appliquerLogo(*r);
        });
}

// Fits the image within 320 by 72 logical pixels, keeping its proportions: 800 by 400 becomes 144
// by 72. A null image empties the label.
void LoginScreen::appliquerLogo(const QImage& image) {
    if (image.isNull()) {
        logo_->clear();
        return;
    }
    const qreal ratio = devicePixelRatioF();
    // Scaled in physical pixels, then marked with the screen's ratio. At a ratio of 2 the limit is
    // 640 by 144 real pixels, still shown as 320 by 72 and therefore sharp.
    QPixmap pm =
        QPixmap::fromImage(image.scaled(QSize(320, 72) * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    pm.setDevicePixelRatio(ratio);
    logo_->setPixmap(pm);
}

// Creates the panel's widgets once and wires them; the title, the text and the visible buttons
// depend on the face, so majFace() must fill them in afterwards.
void LoginScreen::construirePanneau(QVBoxLayout* l) {
    QWidget* p = l->parentWidget();
    auto* carte = new QFrame(p);
    carte->setObjectName(QStringLiteral("panneauServeur"));
    auto* v = new QVBoxLayout(carte);
    v->setContentsMargins(22, 26, 22, 22);
    v->setSpacing(10);
    panneauIcone_ = new QLabel(carte);
    panneauIcone_->setAlignment(Qt::AlignCenter);
    panneauTitre_ = new QLabel(carte);
    panneauTitre_->setObjectName(QStringLiteral("titrePanneau"));
    panneauTitre_->setAlignment(Qt::AlignCenter);
    apparence::texte(panneauTitre_, 19, 700);
    panneauTexte_ = new QLabel(carte);
    panneauTexte_->setObjectName(QStringLiteral("textePanneau"));
    panneauTexte_->setAlignment(Qt::AlignCenter);
    panneauTexte_->setWordWrap(true);
    panneauTexte_->setProperty("role", "secondaire");
    apparence::texte(panneauTexte_, 13);
    // Groups the spinner and its text so that the row can be hidden as a whole.
    panneauStatut_ = new QWidget(carte);
    auto* hs = new QHBoxLayout(panneauStatut_);
    hs->setContentsMargins(0, 0, 0, 0);
    hs->setSpacing(8);
    panneauSpin_ = new Indicateur(RoleCouleur::avertissement, 14, panneauStatut_);
    panneauStatutTexte_ = new QLabel(panneauStatut_);
    panneauStatutTexte_->setObjectName(QStringLiteral("statutPanneau"));
    apparence::texte(panneauStatutTexte_, 12, 500);
    apparence::ton(panneauStatutTexte_, apparence::Ton::avertissement);
    hs->addStretch(1);
    hs->addWidget(panneauSpin_);
    hs->addWidget(panneauStatutTexte_);
    hs->addStretch(1);
    v->addWidget(panneauIcone_);
    v->addWidget(panneauTitre_);
    v->addWidget(panneauTexte_);
    v->addWidget(panneauStatut_);
    v->addSpacing(8);
    boutonJumeler_ = miseenpage::bouton(
        QString(), {.variante = "rempli", .glyphe = icones::qrCode, .taillePictogramme = 18, .main = true}, carte);
    boutonJumeler_->setObjectName(QStringLiteral("jumeler"));
    boutonReessayer_ = miseenpage::bouton(
        QStringLiteral("Réessayer"),
        {.variante = "rempli", .glyphe = icones::actualiser, .taillePictogramme = 18, .main = true}, carte);
    boutonReessayer_->setObjectName(QStringLiteral("reessayer"));
    boutonConfigurer_ = miseenpage::bouton(QStringLiteral("Configurer le serveur"),
                                           {.variante = "contour",
                                            .glyphe = icones::engrenage,
                                            .teinte = icones::teinte(RoleCouleur::contour),
                                            .taillePictogramme = 18,
                                            .main = true},
                                           carte);
    boutonConfigurer_->setObjectName(QStringLiteral("configurer"));
    v->addWidget(boutonJumeler_);
    v->addWidget(boutonReessayer_);
    v->addWidget(boutonConfigurer_);
    l->addWidget(carte);
    l->addStretch(1);

    connect(boutonJumeler_, &QPushButton::clicked, this, [this] {
        // The callback is optional; majFace() also disables the button when there is none.
        if (services_.ouvrirDemandeAcces) services_.ouvrirDemandeAcces(this);
    });
    connect(boutonReessayer_, &QPushButton::clicked, this, [this] {
        DatabaseService* db = &db_;
        // Disabled at once against a second click. majFace() decides on it again when the task
        // ends, from the service's state, which is why the task's own result is ignored.
        boutonReessayer_->setEnabled(false);
        tache::lancer(
            this, [db] { return db->reessayer(true); }, [this](tache::Issue<bool>) { majFace(); });
    });
    connect(boutonConfigurer_, &QPushButton::clicked, this, [this] { ouvrirConfigServeur(this, db_); });
}

// The order of the tests sets the priority. A live connection wins over everything, and a first
// connection under way keeps the form on show. A keyring that is not open yet comes before missing
// credentials, so the user is asked to open it rather than to request access again.
LoginScreen::Face LoginScreen::face() const {
    if (db_.estConnecte()) return Face::formulaire;
    if (db_.connexionAnnoncee()) return Face::connexionEnCours;
    if (db_.coffreEnAttente()) return Face::coffreNonPret;
    if (db_.identifiantsManquants()) return Face::identifiantsManquants;
    if (db_.typeEchec() == DbEchecType::identifiantsRefuses) return Face::identifiantsRefuses;
    if (db_.certificatChange()) return Face::certificatChange;
    return Face::serveurInjoignable;
}

void LoginScreen::majFace() {
    // Computed once, so the whole refresh rests on a single state even if the connection changes
    // meanwhile.
    const Face f = face();
    const bool formulaire = f == Face::formulaire || f == Face::connexionEnCours;
    if (!formulaire && faces_->count() == 1) {
        // Built the first time it shows: a post that reaches its server never lays it out nor loads
        // its fonts before the form's first frame.
        auto* pagePanneau = new QWidget;
        auto* lp = new QVBoxLayout(pagePanneau);
        lp->setContentsMargins(0, 0, 0, 0);
        construirePanneau(lp);
        faces_->addWidget(pagePanneau);
    }
    faces_->setCurrentIndex(formulaire ? 0 : 1);
    attenteConnexion_->setVisible(f == Face::connexionEnCours);
    boutonConnexion_->setEnabled(!occupe_ && f != Face::connexionEnCours);
    // The waiting line and the sign-in button belong to the form and are set above for all faces.
    // What follows touches the panel, which may not have been built yet when the form is shown.
    if (formulaire) return;
    // Groups the two faces where the post lacks a usable password; trying again or changing the
    // address is not offered for them.
    const bool cle = f == Face::identifiantsManquants || f == Face::identifiantsRefuses;
    // A reinstalled server is reached again only through a new admission, which forgets the pin.
    const bool rejumeler = cle || f == Face::certificatChange;
    // A barred key stands for a password or keyring trouble, a barred network for a server that is
    // silent or not recognised.
    icones::poser(panneauIcone_, cle || f == Face::coffreNonPret ? icones::cleBarree : icones::reseauBarre,
                  RoleCouleur::avertissement, 56);
    const bool admission = bool(services_.ouvrirDemandeAcces);
    switch (f) {
        case Face::identifiantsManquants:
            panneauTitre_->setText(QStringLiteral("Identifiants introuvables"));
            panneauTexte_->setText(
                QStringLiteral("Ce poste n'est pas encore autorisé à se connecter à la base de données. Envoyez une "
                               "demande d'accès : un "
                               "responsable l'acceptera depuis le serveur ou un poste déjà autorisé."));
            boutonJumeler_->setText(QStringLiteral("Jumeler ce poste"));
            break;
        case Face::identifiantsRefuses:
            panneauTitre_->setText(QStringLiteral("Identifiants refusés"));
            panneauTexte_->setText(QStringLiteral(
                "Le mot de passe enregistré sur ce poste n'est plus valide. Envoyez une nouvelle demande d'accès : un "
                "responsable l'acceptera depuis le serveur ou un poste déjà autorisé."));
            boutonJumeler_->setText(QStringLiteral("Rejumeler ce poste"));
            break;
        // The pairing button is hidden on this face, so its label is left as it was.
        case Face::coffreNonPret:
            panneauTitre_->setText(QStringLiteral("Trousseau de clés non prêt"));
            panneauTexte_->setText(QStringLiteral(
                "Ce poste garde son mot de passe de connexion dans le trousseau de clés de la session, qui n'est pas "
                "encore ouvert. Ouvrez-le (ou créez-le) avec le mot de passe de la session : la connexion reprendra "
                "d'elle-même."));
            break;
        case Face::certificatChange:
            panneauTitre_->setText(QStringLiteral("Serveur non reconnu"));
            panneauTexte_->setText(
                QStringLiteral("Le serveur (") + db_.hoteServeur() +
                QStringLiteral(") ne présente plus le certificat que ce poste connaît. S'il a été "
                               "réinstallé, jumelez ce poste à nouveau ; sinon, vérifiez l'adresse du "
                               "serveur."));
            boutonJumeler_->setText(QStringLiteral("Rejumeler ce poste"));
            break;
        // Only the unreachable server gets here: the two form faces have already returned and the
        // other panel faces have their own cases.
        default:
            panneauTitre_->setText(QStringLiteral("Serveur non connecté"));
            panneauTexte_->setText(
                QStringLiteral("Le serveur (") + db_.hoteServeur() +
                QStringLiteral(") ne répond pas.\nVérifiez qu'il est allumé : ce poste se reconnectera "
                               "tout seul dès qu'il sera prêt."));
            break;
    }
    const bool coffre = f == Face::coffreNonPret;
    // Missing or refused credentials leave the pairing button alone. A changed certificate shows
    // all three buttons, a waiting keyring just the configuration, and an unreachable server retry
    // and configuration.
    boutonJumeler_->setVisible(rejumeler);
    boutonJumeler_->setEnabled(admission);
    boutonReessayer_->setVisible(!cle && !coffre);
    boutonConfigurer_->setVisible(!cle);
    panneauStatut_->setVisible(!cle);
    const bool reco = db_.reconnexionEnCours();
    // Also undoes the disabling made by a click on the button, once no reconnection is running.
    boutonReessayer_->setEnabled(!reco);
    panneauSpin_->setVisible(reco || coffre);
    // Several conditions can hold together, so the most specific is tested first: the keyring,
    // then the network search, then a plain reconnection. The last text is for the pause between
    // attempts.
    panneauStatutTexte_->setText(coffre                   ? QStringLiteral("En attente du trousseau de clés…")
                                 : db_.rechercheEnCours() ? QStringLiteral("Recherche du serveur sur le réseau…")
                                 : reco                   ? QStringLiteral("Connexion en cours…")
                                        : QStringLiteral("Nouvelle tentative automatique toutes les 10 secondes"));
}

void LoginScreen::definirOccupe(bool oui) {
    occupe_ = oui;
    // The end of an attempt must not enable the button while the first connection is still
    // awaited. majFace() applies the same two conditions, and both places have to stay in step.
    boutonConnexion_->setEnabled(!oui && face() != Face::connexionEnCours);
    boutonConnexion_->setText(oui ? QStringLiteral("Connexion…") : QStringLiteral("Se connecter"));
    boutonConnexion_->setIcon(oui ? QIcon() : icones::icone(icones::connexion, RoleCouleur::surAccent));
}

void LoginScreen::majErreur() {
    // The label shows rich text, so the message is escaped to appear literally. The two-argument
    // arg() replaces both places in one pass, so a "%1" inside the message is left alone.
    erreur_->setText(QStringLiteral("<span style=\"font-family:'Material Icons'; font-size:16px\">%1</span>&nbsp; %2")
                         .arg(icones::texte(icones::erreurContour), erreurTexte_.toHtmlEscaped()));
    // Keeps the bare message beside the label's HTML, so that it can be read back without the icon
    // and the markup.
    erreur_->setProperty("texte", erreurTexte_);
    erreur_->setVisible(!erreurTexte_.isEmpty());
}

// Checks the two entries, then signs in through a background task whose callback frees the form
// and shows a failure, if any.
void LoginScreen::connecter() {
    // Return in the password field gets here without the button, so the conditions that disable it
    // are tested again.
    if (occupe_ || face() == Face::connexionEnCours) return;
    const bool avecListe = liste_->isVisible();
    const bool loginVide = login_->text().isEmpty();
    const bool mdpVide = motDePasse_->text().isEmpty();
    // The mark goes on whichever widget the user sees, while the emptiness is judged on login_,
    // which holds the identifier in both modes. Valid fields are passed too, which removes an
    // earlier mark.
    marquerErreur(avecListe ? static_cast<QWidget*>(liste_) : login_, loginRequis_, loginVide);
    marquerErreur(motDePasse_, motDePasseRequis_, mdpVide);
    if (loginVide || mdpVide) return;
    definirOccupe(true);
    // The last failure is wiped before the new attempt, so an old message is not taken for its
    // result.
    erreurTexte_.clear();
    majErreur();
    // The identifier loses its outer spaces; the password is sent exactly as typed.
    const QString login = login_->text().trimmed();
    const QString mdp = motDePasse_->text();
    // The work captures the session and copies of the entries, not the page; the session must
    // outlive the work.
    SessionShell* s = &session_;
    tache::lancer(
        this, [s, login, mdp] { return s->connecter(login, mdp); },
        [this](tache::Issue<ResultatSession> r) {
            // Comes before the result is examined, so the form is usable again after success and
            // failure alike.
            definirOccupe(false);
            if (const auto echec = tache::echecResultat(r, QStringLiteral("Connexion impossible"))) {
                erreurTexte_ = *echec;
                majErreur();
            }
        });
}

void LoginScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Holds the button 16 pixels from the top and right edges: in a page 1000 wide, a button of 40
    // goes to x = 944. Raising it keeps it above the scrolling area, which covers the whole page.
    boutonServeur_->move(width() - 16 - boutonServeur_->width(), 16);
    boutonServeur_->raise();
}

// Paints the theme's page colour behind the form and the panel, read anew each time so that a
// repaint follows a change of theme.
void LoginScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), AppTheme::courant().fondPage); }
