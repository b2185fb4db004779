/*
 * Builds the about page once, then redraws its changing parts from a little state: etat_,
 * version_, publiee_, url_ and erreur_. A click leads to _verifier, which starts the check and
 * gets back a published version or nothing. Whoever changes the state calls afficher afterwards,
 * the one place that turns it into texts and visible widgets. verificationTerminee is emitted
 * after that, so a listener finds the page up to date. The download button then opens url_ through
 * the help module's link opener.
 */
#include "screens/aide/a_propos_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/barre_message.h"
#include "core/widgets/indicateur.h"
#include "core/widgets/pictogramme.h"
#include "platform/installation.h"
#include "screens/aide/composants_aide.h"
#include "screens/shared/widgets/mise_en_page.h"
#include "services/aide/verification_version.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

// The coloured message strip under the check button.
class Bandeau : public QWidget {
public:
    explicit Bandeau(QWidget* parent) : QWidget(parent) {
        auto* h = new QHBoxLayout(this);
        h->setContentsMargins(10, 10, 10, 10);
        h->setSpacing(8);
        picto_ = new Pictogramme(icones::coche, 16, QColor(), this);
        // The label gets a function reading couleur_, not a colour, so it follows the strip's
        // current one.
        texte_ = new Libelle(
            QString(), 12.5, 500, [this] { return couleur_; }, this);
        texte_->setWordWrap(true);
        h->addWidget(picto_, 0, Qt::AlignTop);
        h->addWidget(texte_, 1);
    }
    void definir(QColor c, icones::Glyphe g, const QString& t) {
        // Set first: both the label's colour function and paintEvent read this field.
        couleur_ = c;
        picto_->definirGlyphe(g);
        picto_->definirCouleur(c);
        texte_->setText(t);
        texte_->definirCouleur([this] { return couleur_; });
        // The strip's own border and background depend on couleur_ too, and changing a field asks
        // for no repaint by itself.
        update();
    }
    QString texte() const { return texte_->text(); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(aide::alpha(couleur_, 30), 1));
        p.setBrush(aide::alpha(couleur_, 10));
        // A 1-pixel pen is centred on its path, so the half-pixel inset keeps the whole line
        // inside the widget and sharp.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }

private:
    QColor couleur_;
    Pictogramme* picto_;
    Libelle* texte_;
};

namespace {

// The about panel: the panel colour, a 1-pixel border, corners of 14.
class PanneauAPropos : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(aide::bordure(), 1));
        p.setBrush(aide::panneau());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
    }
};

// The gold square with the shop front.
class LogoAPropos : public QWidget {
public:
    explicit LogoAPropos(QWidget* parent) : QWidget(parent) {
        setFixedSize(56, 56);
        auto* l = new QHBoxLayout(this);
        // Margins of 14 on both sides of 56 leave 28, exactly the pictogram's size.
        l->setContentsMargins(14, 14, 14, 14);
        l->addWidget(new Pictogramme(icones::boutique, 28, RoleCouleur::surAccent, this));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppTheme::couleur(RoleCouleur::or_));
        p.drawRoundedRect(QRectF(rect()), 14, 14);
    }
};

// These three colours are fixed, the same in the light and dark themes, unlike the others, which
// are asked of the theme.
const QColor kVertAjour{0x27, 0xAE, 0x60};
const QColor kOrangeDisponible{0xE6, 0x7E, 0x22};
const QColor kRougeErreur{0xE7, 0x4C, 0x3C};

}  // namespace

AProposScreen::AProposScreen(const QString& cle, QWidget* parent, int delaiMs)
    : QWidget(parent), verification_(new VerificationVersion(this, delaiMs)) {
    setProperty("cle", cle);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new TitreBarAide(icones::info, QStringLiteral("À propos"), RoleCouleur::anthracite, this));

    auto* panneau = new PanneauAPropos;
    auto* c = new QVBoxLayout(panneau);
    c->setContentsMargins(20, 20, 20, 20);
    c->setSpacing(0);
    c->addWidget(new LogoAPropos(panneau), 0, Qt::AlignHCenter);
    c->addSpacing(12);
    auto* nom = new Libelle(QStringLiteral("TOLVANE"), 18, 700, aide::texte, panneau, 0.5);
    nom->setAlignment(Qt::AlignCenter);
    c->addWidget(nom);
    c->addSpacing(4);
    versionLabel_ = new Libelle(QString(), 13, 400, aide::texteDiscret, panneau);
    versionLabel_->setObjectName(QStringLiteral("version"));
    versionLabel_->setAlignment(Qt::AlignCenter);
    c->addWidget(versionLabel_);
    c->addSpacing(2);
    auto* sortie = new Libelle(QStringLiteral("Sortie le 22 juillet 2026"), 11.5, 400, aide::texteDiscret, panneau);
    sortie->setAlignment(Qt::AlignCenter);
    c->addWidget(sortie);
    c->addSpacing(16);

    // Navy in both themes, disabled included: the ring stays white on it while a check runs.
    verifier_ = new QPushButton(panneau);
    verifier_->setObjectName(QStringLiteral("verifier"));
    verifier_->setCursor(Qt::PointingHandCursor);
    verifier_->setProperty("allureAide", QStringLiteral("verifier"));
    verifier_->setIconSize(QSize(18, 18));
    // While a check runs: the ring and "Vérification…" centred together on the button.
    attente_ = new QWidget(verifier_);
    // The overlay covers the button, and without this it would take the mouse events meant for it.
    attente_->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* ah = new QHBoxLayout(attente_);
    ah->setContentsMargins(0, 0, 0, 0);
    ah->setSpacing(10);
    anneau_ = new Indicateur(RoleCouleur::surAccent, 16, attente_);
    ah->addStretch(1);
    ah->addWidget(anneau_);
    ah->addWidget(
        new Libelle(QStringLiteral("Vérification…"), 14, 600, icones::teinte(RoleCouleur::surAccent), attente_));
    ah->addStretch(1);
    // A layout set on the button itself keeps the overlay at the button's size when it is resized.
    auto* bl = new QHBoxLayout(verifier_);
    bl->setContentsMargins(0, 0, 0, 0);
    bl->addWidget(attente_);
    attente_->hide();
    c->addWidget(verifier_);
    // The outcome of the last check, 12 under the button; nothing at all while there is none.
    resultat_ = new QWidget(panneau);
    auto* rv = new QVBoxLayout(resultat_);
    // The gap of 12 is a margin inside resultat_, not a spacing in the panel's layout, so it
    // vanishes when resultat_ is hidden.
    rv->setContentsMargins(0, 12, 0, 0);
    rv->setSpacing(8);
    bandeau_ = new Bandeau(resultat_);
    rv->addWidget(bandeau_);
    telecharger_ = miseenpage::bouton(QStringLiteral("Télécharger"), icones::telecharger, "contour", resultat_);
    telecharger_->setObjectName(QStringLiteral("telecharger"));
    rv->addWidget(telecharger_);
    refus_ = new Libelle(
        QString(), 12, 400, [] { return kRougeErreur; }, resultat_);
    refus_->setObjectName(QStringLiteral("refus"));
    refus_->setWordWrap(true);
    rv->addWidget(refus_);
    c->addWidget(resultat_);

    auto* colonne = new QWidget;
    auto* cv = new QVBoxLayout(colonne);
    cv->setContentsMargins(20, 10, 20, 20);
    cv->setSpacing(0);
    cv->addWidget(miseenpage::centrer(panneau, 480, colonne));
    cv->addSpacing(16);
    auto* vendeur =
        new Libelle(installation::valeur(QStringLiteral("ligne_vendeur")), 11, 400, aide::texteDiscret, colonne);
    vendeur->setObjectName(QStringLiteral("vendeur"));
    vendeur->setAlignment(Qt::AlignCenter);
    vendeur->setWordWrap(true);
    cv->addWidget(vendeur);
    cv->addStretch(1);
    v->addWidget(miseenpage::zoneDefilante(colonne, this), 1);

    connect(verifier_, &QPushButton::clicked, this, &AProposScreen::_verifier);
    connect(telecharger_, &QPushButton::clicked, this, &AProposScreen::telecharger);
    // Puts the page in its idle state, with "…" as the version. The real version is read once the
    // event loop runs; the timer is tied to the page and does nothing if the page is destroyed
    // before.
    afficher();
    QTimer::singleShot(0, this, &AProposScreen::lireVersion);
}

AProposScreen::~AProposScreen() = default;

void AProposScreen::lireVersion() {
    const QString v = QCoreApplication::applicationVersion().trimmed();
    version_ = v.isEmpty() ? QStringLiteral("indisponible") : v;
    afficher();
}

// Passes on to the same comparison that _verifier uses, so both give the same answer.
bool AProposScreen::_versionPlusRecente(const QString& publiee, const QString& courante) {
    return versionPlusRecente(publiee, courante);
}

void AProposScreen::_verifier() {
    // The button is disabled during a check, but this method is public and can be called directly:
    // a second call must not start another check.
    if (etat_ == EtatVerif::enCours) return;
    erreur_.clear();
    const QString adresse = adresseFichierVersion();
    if (adresse.isEmpty()) {
        // No version file set for this installation: nothing to ask, and the connection is not at fault.
        etat_ = EtatVerif::erreur;
        erreur_ = QStringLiteral("Non configuré");
        afficher();
        Q_EMIT verificationTerminee();
        return;
    }
    // Set before lancer, because the callback writes the outcome into etat_: set afterwards, this
    // would overwrite the outcome of a callback that ran at once. afficher also disables the
    // button here.
    etat_ = EtatVerif::enCours;
    afficher();
    verification_->lancer(adresse, [this](std::optional<VersionPubliee> v) {
        // The verification belongs to the page: a page gone has dropped it, so this one is shown.
        if (!v) {
            etat_ = EtatVerif::erreur;
            erreur_ = kMessageEchec;
        } else {
            publiee_ = v->version;
            url_ = v->url;
            // Whatever the comparison doesn't report as newer counts as up to date. publiee_ and
            // url_ are stored in both cases, but the page shows them only in the state
            // `disponible`.
            etat_ = versionPlusRecente(publiee_, version_) ? EtatVerif::disponible : EtatVerif::ajour;
        }
        afficher();
        Q_EMIT verificationTerminee();
    });
}

void AProposScreen::telecharger() {
    // Only a secure web address from the version file is ever opened.
    if (!adresseHttps(url_) || !aide::ouvrirLien(url_))
        BarreMessage::erreur(this, QStringLiteral("Impossible d'ouvrir le lien de téléchargement"));
}

// Sets every changing widget at each call, whatever was shown before, so it can be called after
// any change of state and as often as needed.
void AProposScreen::afficher() {
    versionLabel_->setText(QStringLiteral("Version ") + version_);
    const bool enCours = etat_ == EtatVerif::enCours;
    verifier_->setEnabled(!enCours);
    if (enCours) {
        // The button's own icon and text are emptied, or they would be drawn behind the ring and
        // its label.
        verifier_->setIcon(QIcon());
        verifier_->setText(QString());
        attente_->show();
    } else {
        attente_->hide();
        verifier_->setIcon(icones::icone(icones::miseAJour, RoleCouleur::surAccent));
        verifier_->setText(QStringLiteral("Vérifier les mises à jour"));
    }
    bool bandeau = true;
    switch (etat_) {
        case EtatVerif::ajour:
            bandeau_->definir(kVertAjour, icones::coche, QStringLiteral("Vous êtes sur la dernière version ✓"));
            break;
        case EtatVerif::disponible:
            bandeau_->definir(kOrangeDisponible, icones::nouveaute,
                              QStringLiteral("Nouvelle version disponible : ") + publiee_);
            break;
        case EtatVerif::erreur:
            bandeau_->definir(kRougeErreur, icones::erreur,
                              erreur_.isEmpty() ? QStringLiteral("Erreur inconnue.") : erreur_);
            break;
        // Starting a new check thus also clears the outcome of the previous one from the page.
        case EtatVerif::inactif:
        case EtatVerif::enCours:
            bandeau = false;
            break;
    }
    bandeau_->setVisible(bandeau);
    resultat_->setVisible(bandeau);
    // A newer version has three outcomes: with an https address the download button appears; with
    // another address the refusal line takes its place; with no address the strip stands alone.
    const bool disponible = etat_ == EtatVerif::disponible && !url_.isEmpty();
    const bool sure = adresseHttps(url_);
    telecharger_->setVisible(disponible && sure);
    refus_->setText(disponible && !sure ? QStringLiteral("Lien de téléchargement refusé : seule une adresse https:// "
                                                         "peut être ouverte. Contactez le support.")
                                        : QString());
    refus_->setVisible(disponible && !sure);
}

// isVisibleTo(this) asks whether the strip would show if the page did, so the answer also holds
// while the page itself is not on screen.
QString AProposScreen::texteBandeau() const { return bandeau_->isVisibleTo(this) ? bandeau_->texte() : QString(); }

// The ring is never hidden itself: its parent attente_ is, and isVisibleTo takes that into
// account.
bool AProposScreen::anneauVisible() const { return anneau_->isVisibleTo(this); }

QString AProposScreen::texteRefus() const { return refus_->isVisibleTo(this) ? refus_->text() : QString(); }

void AProposScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), aide::fondPage()); }
