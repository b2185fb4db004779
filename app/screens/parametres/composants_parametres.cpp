/*
 * Builds the widgets the settings pages are made of and runs their load and save cycles. A page
 * swaps its content for a waiting view, reads the configuration on a worker, then installs a
 * freshly built page and emits a signal, so nothing in the old content survives a load. A tab
 * records edits in a changed mark, and its button state is worked out again from that mark, the
 * running save and whether the configuration could be read. Field checks go through one helper
 * that shows or clears the message and restyles the field. The painted widgets look up the theme's
 * colours inside their paint events, so a repaint is enough to follow a theme change.
 */
#include "screens/parametres/composants_parametres.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/interrupteur.h"
#include "core/widgets/pictogramme.h"
#include "core/widgets/tache.h"
#include "screens/shared/session_shell.h"
#include "screens/shared/widgets/cadre_liste_periode.h"
#include "services/commun/database_service.h"
#include "services/commun/session_absente.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include <cmath>

namespace parametres_ui {

// Surrounding spaces are dropped, then the whole rest must be a base 10 number that fits an int: "
// 12 " gives 12, while an empty text, "12,5" and "99999999999" give nothing. Callers can therefore
// tell a typed 0 from unusable input.
std::optional<int> lireEntier(const QString& texte) {
    bool ok = false;
    const int v = texte.trimmed().toInt(&ok);
    if (!ok) return std::nullopt;
    return v;
}

// The test is on the exact value, not the rounded one: 3.0 gives "3" but 2.999 gives "3.00". The
// separator is a point whatever the locale.
QString formaterDecimal(double v) {
    if (v == std::round(v)) return QString::number(v, 'f', 0);
    return QString::number(v, 'f', 2);
}

// The plural is made by adding "s" alone, so `mot` must be a word with a regular plural. The word
// and its suffix are filled in by one arg call, so a percent marker inside `mot` is not taken for
// a placeholder.
QString plurielSaufUn(qint64 n, const QString& mot) {
    return QStringLiteral("%1 %2%3").arg(n).arg(mot, n == 1 ? QString() : QStringLiteral("s"));
}

QString plurielDesDeux(qint64 n, const QString& mot) {
    return QStringLiteral("%1 %2%3").arg(n).arg(mot, n >= 2 ? QStringLiteral("s") : QString());
}

bool aSousDroit(const SessionUtilisateur* s, Droit droit) { return droits::possede(s, droit); }

QLabel* note(const QString& texte, QWidget* parent, int taillePx) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    l->setProperty("role", "secondaire");
    apparence::texte(l, taillePx);
    return l;
}

QLabel* libelleGras(const QString& texte, QWidget* parent, int taillePx) {
    auto* l = new QLabel(texte, parent);
    l->setWordWrap(true);
    apparence::texte(l, taillePx, 600);
    return l;
}

QLabel* bandeauLectureEchouee(QWidget* parent) {
    return bandeauLectureEchouee(parent, QStringLiteral("La configuration n'a pas pu être lue : rien ne peut être "
                                                        "enregistré. Actualisez la page."));
}

QLabel* bandeauLectureEchouee(QWidget* parent, const QString& texte) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QStringLiteral("lectureEchouee"));
    l->setWordWrap(true);
    return l;
}

QWidget* pageLectureEchouee() { return pageLectureEchouee({}); }

// An empty text selects the general configuration message. The page is created without a parent,
// so the caller has to place it; EcranParametres::montrerContenu does so by adding it to its
// stack.
QWidget* pageLectureEchouee(const QString& texte) {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(20, 20, 20, 20);
    v->addWidget(
        centrer(texte.isEmpty() ? bandeauLectureEchouee(nullptr) : bandeauLectureEchouee(nullptr, texte), 720, p));
    v->addStretch(1);
    return p;
}

// The page takes over `liste` by adding it to its layout. When `liste` is null, a stretch fills
// its place so that the notice stays at the top instead of drifting to the middle.
QWidget* pageListeEchouee(const QString& quoi, bool injoignable, QWidget* liste, std::function<void()> relire) {
    auto* p = new QWidget;
    auto* v = new QVBoxLayout(p);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* echec = new listeperiode::EchecLecture(p, quoi, std::move(relire));
    echec->echoue(injoignable);
    auto* bord = new QWidget(p);
    auto* b = new QVBoxLayout(bord);
    b->setContentsMargins(20, 12, 20, 0);
    b->addWidget(echec);
    v->addWidget(bord);
    if (liste)
        v->addWidget(liste, 1);
    else
        v->addStretch(1);
    return p;
}

// A rule painted in the border colour of the theme in force.
class ReglePeinte : public QFrame {
public:
    explicit ReglePeinte(QWidget* parent) : QFrame(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), AppTheme::courant().bordure); }
};

QFrame* regle(QWidget* parent) { return new ReglePeinte(parent); }

// The indicator is a child of the button, so it goes away with it. It is in no layout, which is
// why montrerAttente must place it by hand.
Indicateur* attenteBouton(QPushButton* valider) {
    auto* attente = new Indicateur(RoleCouleur::surAccent, 18, valider);
    attente->hide();
    return attente;
}

// The position is worked out here from the sizes of the moment: an 18 wide indicator in a 250 wide
// button lands at x = (250 - 18) / 2 = 116. The label is erased, so the caller has to keep it and
// give it back to cacherAttente.
void montrerAttente(QPushButton* valider, Indicateur* attente) {
    valider->setEnabled(false);
    valider->setText(QString());
    attente->move((valider->width() - attente->width()) / 2, (valider->height() - attente->height()) / 2);
    attente->show();
}

void cacherAttente(QPushButton* valider, Indicateur* attente, const QString& texte) {
    attente->hide();
    valider->setText(texte);
    valider->setEnabled(true);
}

}  // namespace parametres_ui

namespace pu = parametres_ui;

// ---------------------------------------------------------------- title bar and page

TitreBarParametres::TitreBarParametres(icones::Glyphe g, const QString& titre, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("titreBar"));
    setFixedHeight(56);
    auto* h = new QHBoxLayout(this);
    // The bottom margin of 1 keeps the children off the last pixel row, where paintEvent draws the
    // separating rule.
    h->setContentsMargins(16, 0, 10, 1);
    h->setSpacing(10);
    // As wide as the refresh button, so that the title stands in the middle.
    auto* equilibre = new QWidget(this);
    equilibre->setFixedWidth(36);
    auto* picto = new Pictogramme(
        g, 24, [] { return pu::lisible(AppTheme::courant().primaire); }, this);
    titre_ = new QLabel(titre, this);
    titre_->setObjectName(QStringLiteral("titre"));
    apparence::texte(titre_, 18, 700);
    auto* bouton = new BoutonIcone(
        icones::actualiser, [] { return pu::lisible(AppTheme::courant().primaire); }, QStringLiteral("Actualiser"),
        this);
    bouton->setObjectName(QStringLiteral("actualiser"));
    actualiser_ = bouton;
    h->addWidget(equilibre);
    h->addStretch(1);
    h->addWidget(picto);
    h->addWidget(titre_);
    h->addStretch(1);
    h->addWidget(bouton);
    // The bar does no refresh itself: it passes the click on as its own signal, which
    // EcranParametres ties to charger().
    connect(bouton, &QToolButton::clicked, this, &TitreBarParametres::actualiser);
}

QString TitreBarParametres::titre() const { return titre_->text(); }

void TitreBarParametres::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::courant().bordure);
}

// No load starts here, because charger() is pure virtual and cannot be called from this
// constructor: the concrete page must start the first one. Until then the waiting view shows,
// being the first widget put in the stack, and enChargement() is true. The database and the
// session are kept as a reference and a bare pointer, so both must outlive the page; the session
// may be null.
EcranParametres::EcranParametres(DatabaseService& db, const SessionUtilisateur* session, const QString& cle,
                                 icones::Glyphe g, const QString& titre, QWidget* parent)
    : QWidget(parent), db_(db), session_(session) {
    setProperty("cle", cle);
    service_ = std::make_unique<ParametresService>(db_, sessionOuAbsente(session_));
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    titreBar_ = new TitreBarParametres(g, titre, this);
    v->addWidget(titreBar_);
    pile_ = new QStackedWidget(this);
    v->addWidget(pile_, 1);
    attente_ = new QWidget(pile_);
    auto* c = new QHBoxLayout(attente_);
    c->addStretch(1);
    c->addWidget(new Indicateur(32, {}, attente_));
    c->addStretch(1);
    pile_->addWidget(attente_);
    connect(titreBar_, &TitreBarParametres::actualiser, this, [this] { charger(); });
}

EcranParametres::~EcranParametres() = default;

void EcranParametres::montrerChargement() {
    chargement_ = true;
    if (contenu_) {
        pile_->removeWidget(contenu_);
        // Deletion is put off to the event loop because the call may come from code of the content
        // itself, such as a button's slot. Resetting the pointer afterwards stops montrerContenu
        // from removing the same widget a second time.
        contenu_->deleteLater();
        contenu_ = nullptr;
    }
    pile_->setCurrentWidget(attente_);
}

// Ends a load. The stack becomes the parent of `w`, and a previous content still in place is
// removed and deleted later, unless it is `w` itself, which is simply shown again.
void EcranParametres::montrerContenu(QWidget* w) {
    if (contenu_ && contenu_ != w) {
        pile_->removeWidget(contenu_);
        contenu_->deleteLater();
    }
    contenu_ = w;
    pile_->addWidget(w);
    pile_->setCurrentWidget(w);
    // Cleared before the signal, so a slot that asks enChargement() or contenu() already sees the
    // finished state.
    chargement_ = false;
    Q_EMIT charge();
}

void EcranParametres::chargerConfig(std::function<void(ConfigCave)> lue) {
    montrerChargement();
    // A copy of the service goes to the worker, so the read does not reach through the page's own
    // member, which may be destroyed while the read is running.
    const ParametresService svc = service();
    tache::lancer(
        this, [svc] { return svc.getConfig(); },
        [this, lue = std::move(lue)](tache::Issue<ConfigCave> r) {
            // Only the failed read installs a page here. On success `lue` must call montrerContenu
            // itself, otherwise the waiting view stays and the load never counts as finished.
            if (!r.ok()) return montrerContenu(parametres_ui::pageLectureEchouee());
            lue(std::move(*r));
        });
}

// ---------------------------------------------------------------- form components

DeuxColonnes::DeuxColonnes(QWidget* gauche, QWidget* droite, int seuil, QWidget* parent, int largeurEmpilee)
    : QWidget(parent), gauche_(gauche), droite_(droite), seuil_(seuil), largeurEmpilee_(largeurEmpilee) {
    setObjectName(QStringLiteral("colonnes"));
    gauche_->setParent(this);
    droite_->setParent(this);
    grille_ = new QGridLayout(this);
    grille_->setContentsMargins(0, 0, 0, 0);
    grille_->setSpacing(16);
    // Starts stacked, since the final width is not known yet; the first resizeEvent moves to two
    // columns if there is room.
    disposer(false);
}

void DeuxColonnes::disposer(bool cote) {
    cote_ = cote;
    grille_->removeWidget(gauche_);
    grille_->removeWidget(droite_);
    // A grid keeps its stretch factors when its widgets are removed. Without this reset, going
    // back to the stacked form would leave the empty second column holding half the width.
    for (int i = 0; i < 2; ++i) {
        grille_->setColumnStretch(i, 0);
        grille_->setRowStretch(i, 0);
    }
    grille_->addWidget(gauche_, 0, 0, Qt::AlignTop);
    if (cote) {
        grille_->addWidget(droite_, 0, 1, Qt::AlignTop);
        grille_->setColumnStretch(0, 1);
        grille_->setColumnStretch(1, 1);
    } else {
        // With a set width the groups are centred in the column. With 0 no horizontal alignment is
        // given, so each group fills the full width; Qt::AlignTop lets each keep its own height.
        const Qt::Alignment a = largeurEmpilee_ > 0 ? Qt::AlignTop | Qt::AlignHCenter : Qt::AlignTop;
        grille_->removeWidget(gauche_);
        grille_->addWidget(gauche_, 0, 0, a);
        grille_->addWidget(droite_, 1, 0, a);
        grille_->setColumnStretch(0, 1);
    }
}

void DeuxColonnes::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const bool cote = width() >= seuil_;
    if (cote != cote_) disposer(cote);
    // Equal columns whatever their contents ask for.
    const int w = cote ? (width() - grille_->horizontalSpacing()) / 2 : -1;
    // Side by side, a width of 1000 gives each group (1000 - 16) / 2 = 492. Stacked with a
    // `largeurEmpilee` of 480, the groups are 480 wide in a width of 600, and 400 in a width of
    // 400.
    for (QWidget* g : {gauche_, droite_}) {
        if (w > 0)
            g->setFixedWidth(w);
        else if (largeurEmpilee_ > 0)
            g->setFixedWidth(std::min(largeurEmpilee_, width()));
        else {
            // Lifts the fixed width left by the two-column form; otherwise the groups would keep
            // their half width once stacked.
            g->setMinimumWidth(0);
            g->setMaximumWidth(QWIDGETSIZE_MAX);
        }
    }
}

QScrollArea* parametres_ui::corpsFormulaire(QWidget* contenu, QWidget* parent) {
    auto* porteur = new QWidget;
    auto* v = new QVBoxLayout(porteur);
    v->setContentsMargins(20, 20, 20, 20);
    v->addWidget(pu::centrer(contenu, 1100, porteur));
    // Takes the spare height, so a short form stays at the top of the scrolling area.
    v->addStretch(1);
    return pu::zoneDefilante(porteur, parent);
}

void CartePeinte::paintEvent(QPaintEvent*) {
    const ThemeTolvane& t = AppTheme::courant();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor bord = t.couleur(estompee_ ? RoleCouleur::bordureEstompee : RoleCouleur::bordure);
    p.setPen(QPen(bord, 1));
    p.setBrush(t.fondCarte);
    // The half-pixel inset centres the 1 wide pen on pixel middles. On a 200 wide card the outline
    // runs from 0.5 to 199.5 and covers exactly the first and last columns; on whole coordinates
    // it would be blurred over two pixels and half cut off at the edge.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), rayon_, rayon_);
}

SectionCard::SectionCard(const QString& titre, icones::Glyphe g, RoleCouleur accent, QWidget* parent)
    : QFrame(parent), titre_(titre), glyphe_(g), accent_(accent) {
    setObjectName(QStringLiteral("section"));
    // The title is painted rather than held in a label, so assistive tools could not read it
    // without this name.
    setAccessibleName(titre);
    contenu_ = new QVBoxLayout(this);
    // The header is only painted, so the layout must leave room for it: 46 + 14 = 60 above the
    // first child.
    contenu_->setContentsMargins(16, kHauteurEntete + 14, 16, 16);
    contenu_->setSpacing(10);
}

void SectionCard::paintEvent(QPaintEvent*) {
    const ThemeTolvane& t = AppTheme::courant();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath carte;
    carte.addRoundedRect(r, 12, 12);
    p.setPen(Qt::NoPen);
    p.setBrush(t.couleur(RoleCouleur::champ));
    p.drawPath(carte);
    QColor teinte = t.couleur(accent_);
    teinte.setAlphaF(t.sombre ? 0.16 : 0.07);
    p.save();
    // The tint and the rule are plain rectangles; the clip keeps their square corners inside the
    // card's rounded ones. The outline is drawn after the clip is lifted, so that the tint does
    // not cover it.
    p.setClipPath(carte);
    p.fillRect(QRectF(r.left(), r.top(), r.width(), kHauteurEntete), teinte);
    p.fillRect(QRectF(r.left(), r.top() + kHauteurEntete, r.width(), 1), t.bordure);
    p.restore();
    p.setPen(QPen(t.bordure, 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(carte);

    const QColor c = pu::lisible(AppTheme::couleur(accent_));
    p.setPen(c);
    p.setFont(icones::police(20));
    p.drawText(QRect(16, 0, 22, kHauteurEntete), Qt::AlignVCenter | Qt::AlignLeft, icones::texte(glyphe_));
    QFont f = font();
    f.setPixelSize(15);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    // The title starts after the pictogram and stops 16 before the right edge: on a 400 wide card
    // it has 338, from 46 to 384.
    const QRect zoneTitre(46, 0, width() - 62, kHauteurEntete);
    p.drawText(zoneTitre, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(f).elidedText(titre_, Qt::ElideRight, zoneTitre.width()));
}

BoutonSave::BoutonSave(QWidget* parent) : QPushButton(parent) {
    setObjectName(QStringLiteral("boutonSave"));
    setProperty("variante", "rempli");
    setFixedHeight(46);
    setMinimumWidth(250);
    setIconSize(QSize(20, 20));
    setCursor(Qt::PointingHandCursor);
    indicateur_ = new Indicateur(RoleCouleur::surAccent, 18, this);
    indicateur_->hide();
    definirEtat(false, false);
}

// A running save wins over the changed mark: the button is then disabled whatever `modifie` says.
// Must be called at each change of either value, as the button keeps neither.
void BoutonSave::definirEtat(bool enregistrement, bool modifie) {
    setEnabled(!enregistrement && modifie);
    if (enregistrement) {
        setText(QStringLiteral("Enregistrement…"));
        // Room for the spinner where the icon stands.
        setIcon(icones::icone(icones::disquette, Qt::transparent));
        indicateur_->show();
    } else {
        indicateur_->hide();
        setText(modifie ? QStringLiteral("Enregistrer les modifications") : QStringLiteral("Aucune modification"));
        setIcon(icones::icone(icones::disquette, modifie ? RoleCouleur::surAccent : RoleCouleur::texteSecondaire));
    }
    const QFontMetrics fm(font());
    const int largeurTexte = fm.horizontalAdvance(text());
    // Finds the left end of the centred icon and text pair, counting 4 between them, so that the
    // spinner covers the transparent icon. With a width of 250 and a text of 120 this gives (250 -
    // 120 - 20 - 4) / 2 = 53. A text too wide for the button falls back to 8.
    const int gauche = (width() - largeurTexte - iconSize().width() - 4) / 2;
    indicateur_->move(std::max(8, gauche), (height() - indicateur_->height()) / 2);
}

OngletConfiguration::OngletConfiguration(ConfigCave config, QWidget* parent)
    : QWidget(parent), config_(std::move(config)) {}

// The button is worked out again because the new configuration may be one that could not be read,
// which forbids saving even with changes pending.
void OngletConfiguration::definirConfig(const ConfigCave& config) {
    config_ = config;
    majBouton();
}

// Until a tab calls this, `save_` is null: majBouton does nothing and enregistrable() answers
// false.
void OngletConfiguration::poserBoutonSave(QVBoxLayout* v, QWidget* contenu) {
    save_ = new BoutonSave(contenu);
    auto* ligne = new QHBoxLayout;
    ligne->addStretch(1);
    ligne->addWidget(save_);
    v->addLayout(ligne);
}

void OngletConfiguration::marquerModifie() {
    modifie_ = true;
    majBouton();
}

void OngletConfiguration::majBouton() {
    if (save_) save_->definirEtat(enregistrement_, modifie_ && !config_.lectureEchouee());
}

// Does not test enregistrable() itself, so the caller must do it first. The saving mark is set
// before `sauver` runs, as the outcome may come back at once or later. On failure the changed mark
// stays, which enables the button again for another try.
void OngletConfiguration::enregistrer(const Sauver& sauver, const QString& succes) {
    enregistrement_ = true;
    majBouton();
    // A refresh during the save deletes this tab with the page's content. The guarded pointer then
    // turns null and the outcome is dropped instead of touching a destroyed object.
    QPointer<OngletConfiguration> garde(this);
    sauver(configSaisie(), [garde, succes](bool ok, const QString& refus) {
        if (!garde) return;
        garde->enregistrement_ = false;
        if (ok) garde->modifie_ = false;
        garde->majBouton();
        if (ok)
            BarreMessage::succes(garde, succes);
        else
            BarreMessage::erreur(garde, refus.isEmpty() ? QStringLiteral("Erreur lors de l'enregistrement") : refus);
    });
}

namespace composants_detail {

QLabel* legende(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    l->setObjectName(QStringLiteral("legende"));
    l->setProperty("role", "secondaire");
    apparence::texte(l, 12, 600);
    return l;
}

QLabel* messageChamp(QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("erreur"));
    l->setProperty("role", "erreurChamp");
    l->hide();
    return l;
}

bool marquer(QWidget* champ, QLabel* l, const QString& message) {
    l->setText(message);
    l->setVisible(!message.isEmpty());
    champ->setProperty("erreur", !message.isEmpty());
    // A style sheet rule that depends on a dynamic property is not evaluated again when the
    // property changes; unpolishing and polishing the field forces it.
    champ->style()->unpolish(champ);
    champ->style()->polish(champ);
    return message.isEmpty();
}

}  // namespace composants_detail

namespace cd = composants_detail;

ChampTexte::ChampTexte(const QString& libelle, QWidget* parent, Clavier clavier) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    if (!libelle.isEmpty()) v->addWidget(cd::legende(libelle, this));
    edit_ = new QLineEdit(this);
    edit_->setAccessibleName(libelle);
    // These hints only steer input methods such as on-screen keyboards. They do not check the
    // text, so validation remains the form's task.
    switch (clavier) {
        case Clavier::telephone:
            edit_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
            break;
        case Clavier::email:
            edit_->setInputMethodHints(Qt::ImhEmailCharactersOnly);
            break;
        case Clavier::texte:
            break;
    }
    v->addWidget(edit_);
    erreur_ = cd::messageChamp(this);
    v->addWidget(erreur_);
}

QString ChampTexte::texte() const { return edit_->text(); }
void ChampTexte::definirTexte(const QString& t) { edit_->setText(t); }
bool ChampTexte::definirErreur(const QString& message) { return cd::marquer(edit_, erreur_, message); }
// isVisibleTo(this) asks whether the message would show if the field did, so the answer is also
// right while the page or tab is hidden. isVisible() would report no error there.
QString ChampTexte::erreur() const { return erreur_->isVisibleTo(this) ? erreur_->text() : QString(); }

// Also clears an earlier message once the field is filled. Only the test trims: "   " is refused,
// but texte() still returns the spaces around a valid entry.
bool ChampTexte::validerRequis(const QString& message) {
    return definirErreur(edit_->text().trimmed().isEmpty() ? message : QString());
}

ChampListe::ChampListe(const QString& libelle, QWidget* parent) : QWidget(parent) {
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    if (!libelle.isEmpty()) v->addWidget(cd::legende(libelle, this));
    liste_ = new QComboBox(this);
    liste_->setAccessibleName(libelle);
    // The width comes from the minimum length set below, not from the longest entry, so a long
    // name in the list does not widen the form.
    liste_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    liste_->setMinimumContentsLength(6);
    v->addWidget(liste_);
    erreur_ = cd::messageChamp(this);
    v->addWidget(erreur_);
}

bool ChampListe::definirErreur(const QString& message) { return cd::marquer(liste_, erreur_, message); }
QString ChampListe::erreur() const { return erreur_->isVisibleTo(this) ? erreur_->text() : QString(); }

LigneInterrupteur::LigneInterrupteur(const QString& titre, const QString& explication, QWidget* parent)
    : QWidget(parent) {
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 2, 0, 2);
    h->setSpacing(12);
    auto* v = new QVBoxLayout;
    v->setSpacing(3);
    v->addWidget(pu::libelleGras(titre, this));
    explication_ = pu::note(explication, this, 12);
    // An empty explanation is hidden and takes no room. A caller that fills it later through
    // explication() must also make it visible.
    explication_->setVisible(!explication.isEmpty());
    v->addWidget(explication_);
    h->addLayout(v, 1);
    interrupteur_ = new Interrupteur(this);
    interrupteur_->setAccessibleName(titre);
    h->addWidget(interrupteur_, 0, Qt::AlignTop);
}

// ---------------------------------------------------------------- pills, avatars, tabs

StatPill::StatPill(const QString& texte, icones::Glyphe g, RoleCouleur couleur, QWidget* parent)
    : QWidget(parent), texte_(texte), glyphe_(g), couleur_(couleur) {
    setObjectName(QStringLiteral("statPill"));
    setFixedHeight(30);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void StatPill::definirTexte(const QString& t) {
    texte_ = t;
    // The size policy is fixed, so the pill's width follows sizeHint(), which depends on the text;
    // the layout has to be told to ask again.
    updateGeometry();
    update();
}

QSize StatPill::sizeHint() const {
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    // Must match the offsets and the font of paintEvent: 12 of margin, 14 of pictogram and 6 of
    // gap put the text at x = 32, and 14 remain at the right. A text of 80 makes a pill of 126.
    return {12 + 14 + 6 + QFontMetrics(f).horizontalAdvance(texte_) + 14, 30};
}

void StatPill::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor teinte = AppTheme::couleur(couleur_);
    const QColor c = pu::lisible(teinte);
    QColor fond = teinte, bord = teinte;
    fond.setAlphaF(AppTheme::estSombre() ? 0.22 : 0.10);
    bord.setAlphaF(0.30);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(bord, 1));
    p.setBrush(fond);
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    p.setPen(c);
    p.setFont(icones::police(14));
    p.drawText(QRect(12, 0, 14, height()), Qt::AlignCenter, icones::texte(glyphe_));
    QFont f = font();
    f.setPixelSize(12);
    f.setWeight(QFont::DemiBold);
    p.setFont(f);
    p.drawText(QRect(32, 0, width() - 32, height()), Qt::AlignVCenter | Qt::AlignLeft, texte_);
}

Avatar::Avatar(const QString& initiales, QColor couleur, bool actif, QWidget* parent, int diametre)
    : QWidget(parent), initiales_(initiales), couleur_(std::move(couleur)), actif_(actif) {
    setFixedSize(diametre, diametre);
}

void Avatar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // An inactive avatar ignores its own colour for both the initials and the disc.
    const QColor c = actif_ ? pu::lisible(couleur_) : AppTheme::courant().texteSecondaire;
    QColor fond = actif_ ? couleur_ : AppTheme::couleur(RoleCouleur::inactif);
    fond.setAlphaF(actif_ ? (AppTheme::estSombre() ? 0.25 : 0.15) : 0.10);
    p.setPen(Qt::NoPen);
    p.setBrush(fond);
    p.drawEllipse(rect());
    QFont f = font();
    // The initials scale with the disc, and the product is cut to a whole number: a diameter of 44
    // gives 15.84, so 15.
    f.setPixelSize(height() * 0.36);
    f.setWeight(QFont::Bold);
    p.setFont(f);
    p.setPen(c);
    p.drawText(rect(), Qt::AlignCenter, initiales_);
}

// One item of the tab bar.
class OngletItem : public QAbstractButton {
public:
    OngletItem(icones::Glyphe g, const QString& libelle, QWidget* parent) : QAbstractButton(parent), glyphe_(g) {
        setText(libelle);
        setCheckable(true);
        setCursor(Qt::PointingHandCursor);
        setFixedHeight(46);
    }
    // Written directly by BarreOnglets, which must then call updateGeometry() and update(), since
    // both marks change the width as well as the drawing. Nothing is drawn for 0 or less.
    int badge = 0;
    bool point = false;

    QSize sizeHint() const override {
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(QFont::DemiBold);
        // Adds up the same steps as paintEvent, so the two must change together. A label of 60
        // gives 120, a badge brings it to 154 and the dot to 166; painting then ends at 150,
        // leaving the right margin of 16.
        int w = 16 + 20 + 8 + QFontMetrics(f).horizontalAdvance(text()) + 16;
        if (badge > 0) w += 8 + 26;
        if (point) w += 12;
        return {w, 46};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const ThemeTolvane& t = AppTheme::courant();
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor actif = pu::lisible(t.primaire);
        const QColor c = isChecked() ? actif : t.texteSecondaire;
        if (underMouse()) p.fillRect(rect(), t.couleur(RoleCouleur::survol));
        int x = 16;
        p.setPen(c);
        p.setFont(icones::police(20));
        p.drawText(QRect(x, 0, 20, height()), Qt::AlignCenter, icones::texte(glyphe_));
        x += 28;
        QFont f = font();
        f.setPixelSize(14);
        f.setWeight(isChecked() ? QFont::Bold : QFont::DemiBold);
        p.setFont(f);
        const int lw = QFontMetrics(f).horizontalAdvance(text());
        p.drawText(QRect(x, 0, lw + 2, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        x += lw + 8;
        if (point) {
            p.setPen(Qt::NoPen);
            p.setBrush(AppTheme::couleur(RoleCouleur::avertissement));
            p.drawEllipse(QRectF(x, height() / 2.0 - 4, 8, 8));
            x += 12;
        }
        if (badge > 0) {
            const QRectF b(x, height() / 2.0 - 10, 26, 20);
            QColor fond = AppTheme::couleur(RoleCouleur::marine);
            fond.setAlphaF(t.sombre ? 0.35 : 0.12);
            p.setPen(Qt::NoPen);
            p.setBrush(fond);
            p.drawRoundedRect(b, 10, 10);
            QFont fb = font();
            fb.setPixelSize(11);
            fb.setWeight(QFont::Bold);
            p.setFont(fb);
            p.setPen(pu::lisible(AppTheme::couleur(RoleCouleur::marine)));
            p.drawText(b, Qt::AlignCenter, QString::number(badge));
        }
        if (isChecked()) p.fillRect(QRect(8, height() - 3, width() - 16, 3), actif);
    }
    // paintEvent reads underMouse() for the hover background, so entering and leaving must each
    // ask for a repaint.
    void enterEvent(QEnterEvent*) override { update(); }
    void leaveEvent(QEvent*) override { update(); }

private:
    icones::Glyphe glyphe_;
};

BarreOnglets::BarreOnglets(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("barreOnglets"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    // Two stretches frame the items; ajouter inserts between them, which keeps the group centred.
    h->addStretch(1);
    h->addStretch(1);
}

int BarreOnglets::ajouter(icones::Glyphe g, const QString& libelle) {
    auto* item = new OngletItem(g, libelle, this);
    const int index = int(items_.size());
    items_ << item;
    auto* h = static_cast<QHBoxLayout*>(layout());
    // The last position belongs to the closing stretch: the first item goes in at 1, the second at
    // 2. The cast holds because the constructor installs a QHBoxLayout.
    h->insertWidget(h->count() - 1, item);
    connect(item, &QAbstractButton::clicked, this, [this, index] { selectionner(index); });
    // As `courant_` starts at 0, the first item added is checked at once, but without
    // `changement`: the page has to show its first tab itself.
    item->setChecked(index == courant_);
    return index;
}

void BarreOnglets::definirBadge(int index, int nombre) {
    if (index < 0 || index >= items_.size()) return;
    items_[index]->badge = nombre;
    items_[index]->updateGeometry();
    items_[index]->update();
}

void BarreOnglets::definirPoint(int index, bool visible) {
    // An unchanged dot is skipped, so a tab can report its state at every edit without causing a
    // new layout.
    if (index < 0 || index >= items_.size() || items_[index]->point == visible) return;
    items_[index]->point = visible;
    items_[index]->updateGeometry();
    items_[index]->update();
}

int BarreOnglets::badge(int index) const { return index >= 0 && index < items_.size() ? items_[index]->badge : 0; }
bool BarreOnglets::point(int index) const { return index >= 0 && index < items_.size() && items_[index]->point; }
int BarreOnglets::nombre() const { return int(items_.size()); }
QString BarreOnglets::libelle(int index) const {
    return index >= 0 && index < items_.size() ? items_[index]->text() : QString();
}

void BarreOnglets::selectionner(int index) {
    if (index < 0 || index >= items_.size()) return;
    // Done before the test on the current tab because a click has already toggled the item:
    // clicking the selected tab unchecks it, and this loop checks it again. The signal is then
    // left out, as the selection did not change.
    for (int i = 0; i < items_.size(); ++i) items_[i]->setChecked(i == index);
    if (index == courant_) return;
    // Updated before the signal, so that a slot calling courant() gets the new tab.
    courant_ = index;
    Q_EMIT changement(index);
}

void BarreOnglets::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // Children are painted after their parent, so where they overlap, the selected item's
    // underline covers this rule.
    p.fillRect(QRect(0, height() - 1, width(), 1), AppTheme::courant().bordure);
}
