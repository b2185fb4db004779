/*
 * Draws and wires the controls for setting up devices: choice tiles, radio buttons, a number
 * stepper, a serial port picker, the chosen device's card and a button with a busy state. They
 * follow one pattern: the state comes in through the constructor, and a user action goes out
 * through a callback that may be empty. The click handlers here do not alter the value or choice
 * on display, so the owner has to supply a control with the new state. A tile can then play the
 * change from its former state with `animerDepuis`. Painted colours are read from the current
 * theme at each paint.
 */
#include "screens/parametres/controles_peripheriques.h"

#include "core/theme/app_theme.h"
#include "core/widgets/apparence.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/indicateur.h"
#include "screens/parametres/composants_parametres.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVariantAnimation>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace peripheriques_ui {

namespace {

constexpr auto kRecu = icones::Glyphe(0xef6e);
constexpr auto kRadioCoche = icones::Glyphe(0xe837);
constexpr auto kRadioVide = icones::Glyphe(0xe836);
constexpr auto kBluetoothConnecte = icones::Glyphe(0xe1a8);

// Linear mix of each channel, opacity included: `t` = 0 gives `a`, 1 gives `b`, and a channel
// going from 0.2 to 0.6 is at 0.4 halfway. `t` is not clamped, so callers keep it between 0 and 1.
QColor melange(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(
        float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
        float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

}  // namespace

QColor accent() { return parametres_ui::lisible(AppTheme::courant().primaire); }

// ---------------------------------------------------------------- tiles

Tuile::Tuile(bool selectionne, Tap tap, QWidget* parent)
    : QAbstractButton(parent), selectionne_(selectionne), progression_(selectionne ? 1 : 0) {
    setCursor(Qt::PointingHandCursor);
    // Tiles in a row share its width but keep their own height, which the fixed text bands of the
    // paint methods rely on.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

// Plays the passage from the former state `avant` to the state the tile was built with. For a tile
// that has just become selected, `avant` is false and `progression_` runs from 0 to 1. With no
// change of state, the tile stays as it is.
void Tuile::animerDepuis(bool avant) {
    if (avant == selectionne_) return;
    if (!animation_) {
        animation_ = new QVariantAnimation(this);
        animation_->setDuration(kAnimationMs);
        animation_->setEasingCurve(QEasingCurve::OutCubic);
        connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            progression_ = v.toReal();
            update();
        });
    }
    // A run still in progress is stopped before its bounds change, so a repeated call starts
    // afresh.
    animation_->stop();
    animation_->setStartValue(avant ? 1.0 : 0.0);
    animation_->setEndValue(selectionne_ ? 1.0 : 0.0);
    // Set by hand so that a paint before the first tick shows the former state, not a flash of the
    // final one.
    progression_ = avant ? 1 : 0;
    animation_->start();
}

// The animation object exists only after a first real change of state, hence the null test.
bool Tuile::animationEnCours() const { return animation_ && animation_->state() == QAbstractAnimation::Running; }

QColor Tuile::couleurChoix(const QColor& neutre) const { return melange(neutre, accent(), progression_); }

void Tuile::peindreCadre(QPainter& p) const {
    const ThemeTolvane& t = AppTheme::courant();
    p.setRenderHint(QPainter::Antialiasing);
    QColor fond = accent();
    // The tint grows with the selection: on the light theme it goes from 0 to 0.08, so 0.04
    // halfway. The dark theme goes up to 0.18.
    fond.setAlphaF(float((t.sombre ? 0.18 : 0.08) * progression_));
    // The border grows from 1 to 2 pixels. A stroke is centred on its path, so the rectangle is
    // inset by half the width: 1 pixel when selected, 0.5 when not. Otherwise the outer half would
    // be clipped at the widget's edge.
    const qreal e = 1 + progression_;
    p.setPen(QPen(melange(t.bordure, accent(), progression_), e));
    p.setBrush(progression_ > 0 ? QBrush(fond) : Qt::NoBrush);
    p.drawRoundedRect(QRectF(rect()).adjusted(e / 2, e / 2, -e / 2, -e / 2), 10, 10);
}

TypeBtn::TypeBtn(const QString& label, icones::Glyphe g, bool selectionne, Tap tap, QWidget* parent)
    : Tuile(selectionne, std::move(tap), parent), glyphe_(g) {
    setText(label);
    setAccessibleName(label);
    setMinimumSize(80, 74);
}

// The icon takes the band from 10 to 40 and the label the one from 44 to 66, inside the minimum
// height of 74.
void TypeBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    peindreCadre(p);
    const QColor c = couleurChoix(AppTheme::courant().texteSecondaire);
    p.setPen(c);
    p.setFont(icones::police(26));
    p.drawText(QRect(0, 10, width(), 30), Qt::AlignCenter, icones::texte(glyphe_));
    QFont f = font();
    f.setPixelSize(12);
    // The weight switches in one step at the halfway point, while the colour changes gradually. It
    // is set before the label is measured, so the elision allows for the wider bold letters.
    f.setBold(progression() >= 0.5);
    p.setFont(f);
    p.drawText(QRect(4, 44, width() - 8, 22), Qt::AlignCenter,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, width() - 8));
}

FormatBtn::FormatBtn(const QString& titre, const QString& sousTitre, bool selectionne, Tap tap, QWidget* parent)
    : Tuile(selectionne, std::move(tap), parent), sousTitre_(sousTitre) {
    setText(titre);
    setAccessibleName(titre);
    setMinimumSize(110, 58);
}

// The frame goes first because the icon and the texts are drawn over its tint. The icon column
// ends at 40 and the texts start at 48. The title moves to the accent colour with the selection,
// while the subtitle keeps the secondary colour.
void FormatBtn::paintEvent(QPaintEvent*) {
    const ThemeTolvane& t = AppTheme::courant();
    QPainter p(this);
    peindreCadre(p);
    const QColor c = couleurChoix(t.texteSecondaire);
    p.setPen(c);
    p.setFont(icones::police(24));
    p.drawText(QRect(12, 0, 28, height()), Qt::AlignCenter, icones::texte(kRecu));
    QFont f = font();
    f.setPixelSize(14);
    f.setBold(true);
    p.setFont(f);
    p.setPen(couleurChoix(t.texte));
    // At the minimum width of 110 this leaves 54 pixels for both lines, hence the elision.
    const int x = 48, w = width() - x - 8;
    p.drawText(QRect(x, 9, w, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, w));
    QFont s = font();
    s.setPixelSize(11);
    p.setFont(s);
    p.setPen(t.texteSecondaire);
    p.drawText(QRect(x, 30, w, 18), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(s).elidedText(sousTitre_, Qt::ElideRight, w));
}

RadioBtn::RadioBtn(const QString& label, bool selectionne, Tap tap, QWidget* parent)
    : QAbstractButton(parent), selectionne_(selectionne) {
    setText(label);
    setAccessibleName(label);
    setCursor(Qt::PointingHandCursor);
    connect(this, &QAbstractButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

// Measured in `DemiBold` even when the button is not selected and paints in `Normal`, so selecting
// it does not change its width. A label 60 pixels wide asks for 30 + 60 + 8 = 98.
QSize RadioBtn::sizeHint() const {
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(QFont::DemiBold);
    return {30 + QFontMetrics(f).horizontalAdvance(text()) + 8, 30};
}

void RadioBtn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor c = selectionne_ ? accent() : AppTheme::courant().texte;
    p.setPen(selectionne_ ? accent() : AppTheme::courant().texteSecondaire);
    p.setFont(icones::police(20));
    p.drawText(QRect(0, 0, 24, height()), Qt::AlignCenter, icones::texte(selectionne_ ? kRadioCoche : kRadioVide));
    QFont f = font();
    f.setPixelSize(13);
    f.setWeight(selectionne_ ? QFont::DemiBold : QFont::Normal);
    p.setFont(f);
    p.setPen(c);
    // The first 30 pixels belong to the radio glyph and its gap, the same 30 that `sizeHint`
    // counts.
    const int w = width() - 30;
    p.drawText(QRect(30, 0, w, height()), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetrics(f).elidedText(text(), Qt::ElideRight, w));
}

// ---------------------------------------------------------------- stepper

StepperNumerique::StepperNumerique(const QString& label, double valeur, double min, double max,
                                   std::function<void(double)> change, QWidget* parent)
    : QWidget(parent) {
    setAccessibleName(label);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(4);
    auto* l = new QLabel(label, this);
    l->setProperty("role", "secondaire");
    apparence::texte(l, 12, 600);
    l->setWordWrap(true);
    v->addWidget(l);
    auto* boite = new QFrame(this);
    boite->setProperty("role", "carte");
    auto* h = new QHBoxLayout(boite);
    h->setContentsMargins(4, 2, 4, 2);
    // Each button gets its target value at construction. From 12, "−" sends 11 and "+" sends 13,
    // and a second click sends the same number again until the owner builds a stepper with the new
    // value.
    auto bouton = [&](const QString& signe, const char* nom, bool actif, double nouvelle) {
        auto* b = new QToolButton(boite);
        b->setObjectName(QLatin1String(nom));
        b->setText(signe);
        b->setAutoRaise(true);
        b->setFixedSize(32, 30);
        b->setEnabled(actif);
        b->setCursor(Qt::PointingHandCursor);
        // `change` and `nouvelle` are copied because the click comes long after the constructor's
        // locals have gone.
        connect(b, &QToolButton::clicked, this, [change, nouvelle] {
            if (change) change(nouvelle);
        });
        return b;
    };
    // A button is enabled only if the full step stays within the bounds: with `valeur` and `min`
    // both 1, the target 0 is below the minimum and "−" is disabled. With 9.5 and a maximum of 10,
    // "+" is disabled too.
    moins_ = bouton(QStringLiteral("−"), "moins", valeur - 1 >= min, valeur - 1);
    plus_ = bouton(QStringLiteral("+"), "plus", valeur + 1 <= max, valeur + 1);
    // Only the display is rounded. A value of 12.4 shows "12", while the buttons still send 11.4
    // and 13.4.
    valeur_ = new QLabel(QString::number(std::round(valeur), 'f', 0), boite);
    valeur_->setObjectName(QStringLiteral("valeur"));
    valeur_->setAlignment(Qt::AlignCenter);
    apparence::texte(valeur_, 15, 700);
    h->addWidget(moins_);
    h->addWidget(valeur_, 1);
    h->addWidget(plus_);
    v->addWidget(boite);
}

QString StepperNumerique::valeurAffichee() const { return valeur_->text(); }

// ---------------------------------------------------------------- port selector

PortComSelector::PortComSelector(const QStringList& ports, const QString& choisi, bool scan,
                                 std::function<void(QString)> change, Tap scanner, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("portCom"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    liste_ = new QComboBox(this);
    liste_->setObjectName(QStringLiteral("ports"));
    liste_->setAccessibleName(QStringLiteral("Port série"));
    // Editable so that a port missing from the list can be typed. `NoInsert` keeps the typed text
    // from being added as an entry.
    liste_->setEditable(true);
    liste_->setInsertPolicy(QComboBox::NoInsert);
    liste_->lineEdit()->setPlaceholderText(QStringLiteral("Sélectionner un port série"));
    // The width is based on 12 characters and not on the longest port name, so a long entry cannot
    // stretch the row.
    liste_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    liste_->setMinimumContentsLength(12);
    QStringList tous = ports;
    // A saved port that is not among those found stays visible and selected: with COM3 and COM4
    // found and COM7 chosen, the list reads COM7, COM3, COM4.
    if (!choisi.isEmpty() && !tous.contains(choisi)) tous.prepend(choisi);
    liste_->addItems(tous);
    liste_->setCurrentIndex(choisi.isEmpty() ? -1 : int(tous.indexOf(choisi)));
    // An empty field is what lets the placeholder show.
    if (choisi.isEmpty()) liste_->lineEdit()->clear();
    // The last port announced, shared by the copies of `annoncer` held by the two connections.
    // Starting from `choisi` means that leaving the field untouched reports nothing.
    auto annonce = std::make_shared<QString>(choisi);
    auto annoncer = [annonce, change](const QString& texte) {
        const QString p = texte.trimmed();
        // Picking an entry and then leaving the field can raise both signals for one choice: the
        // first announces COM4, the second finds it already announced and stops. The value is
        // recorded before `change` runs, so a signal raised during that call is ignored as well.
        // An emptied field is not reported.
        if (p.isEmpty() || p == *annonce) return;
        *annonce = p;
        if (change) change(p);
    };
    connect(liste_, &QComboBox::activated, this, [this, annoncer](int i) {
        if (i >= 0) annoncer(liste_->itemText(i));
    });
    connect(liste_->lineEdit(), &QLineEdit::editingFinished, this,
            [this, annoncer] { annoncer(liste_->lineEdit()->text()); });
    h->addWidget(liste_, 1);
    // While `scan` is true the button shows "…" with the ring and is disabled, so a second scan
    // cannot be started from it.
    scan_ = new BoutonAction(QStringLiteral("Scanner"), QStringLiteral("…"), icones::actualiser, scan,
                             std::move(scanner), this, "contour");
    scan_->setObjectName(QStringLiteral("scannerPorts"));
    h->addWidget(scan_);
}

// ---------------------------------------------------------------- chosen device

AppareilSelectionne::AppareilSelectionne(const QString& nom, const QString& adresse, Tap effacer, QWidget* parent)
    : QFrame(parent) {
    setObjectName(QStringLiteral("appareilSelectionne"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(12, 8, 6, 8);
    h->setSpacing(10);
    auto* icone = new QLabel(this);
    icones::poser(icone, kBluetoothConnecte, RoleCouleur::succes, 22);
    h->addWidget(icone);
    auto* v = new QVBoxLayout;
    v->setSpacing(2);
    auto* n = new QLabel(nom, this);
    n->setObjectName(QStringLiteral("nom"));
    apparence::texte(n, 14, 600);
    auto* a = new QLabel(adresse, this);
    a->setObjectName(QStringLiteral("adresse"));
    a->setProperty("role", "secondaire");
    apparence::texte(a, 12);
    v->addWidget(n);
    v->addWidget(a);
    h->addLayout(v, 1);
    auto* fermer = new BoutonIcone(
        icones::fermer, [] { return AppTheme::courant().texteSecondaire; }, QStringLiteral("Oublier l'appareil"), this);
    fermer->setObjectName(QStringLiteral("oublier"));
    // This only reports the request; the card stays in place until its owner removes it.
    connect(fermer, &QToolButton::clicked, this, [effacer = std::move(effacer)] {
        if (effacer) effacer();
    });
    h->addWidget(fermer);
}

void AppareilSelectionne::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // `bord` copies the colour before `fond` receives its opacity, so the two are set
    // independently.
    QColor fond = AppTheme::couleur(RoleCouleur::succes), bord = fond;
    fond.setAlphaF(AppTheme::estSombre() ? 0.20 : 0.08);
    bord.setAlphaF(0.35);
    p.setPen(QPen(bord, 1));
    p.setBrush(fond);
    // The half-pixel inset keeps the whole 1-pixel border inside the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
}

// ---------------------------------------------------------------- action button

BoutonAction::BoutonAction(const QString& texte, const QString& texteOccupe, icones::Glyphe g, bool occupe, Tap tap,
                           QWidget* parent, const char* variante)
    : QPushButton(occupe ? texteOccupe : texte, parent), occupe_(occupe) {
    setProperty("variante", variante);
    setCursor(Qt::PointingHandCursor);
    setIconSize(QSize(18, 18));
    setMinimumHeight(38);
    // Going through `QByteArray` compares the characters; `==` on two `const char*` would compare
    // addresses.
    const bool plein = QByteArray(variante) == "rempli";
    if (occupe) {
        // The ring stands where the icon would.
        setIcon(icones::icone(g, Qt::transparent));
        // Disabled while busy, so the callback cannot be triggered again by a click.
        setEnabled(false);
        // The ring has no position yet: `resizeEvent` places it once the button has its size.
        anneau_ = new Indicateur(16, plein ? AppTheme::couleur(RoleCouleur::surAccent) : accent(), this);
    } else {
        setIcon(iconeTheme(g, [plein] { return plein ? AppTheme::couleur(RoleCouleur::surAccent) : accent(); }));
    }
    connect(this, &QPushButton::clicked, this, [tap = std::move(tap)] {
        if (tap) tap();
    });
}

void BoutonAction::resizeEvent(QResizeEvent* e) {
    QPushButton::resizeEvent(e);
    if (!anneau_) return;
    // Estimates the width of the centred icon, gap and text to find where the icon begins. With a
    // text of 10 pixels, 18 + 6 + 10 = 34; in a button of 120 by 38 the 16-pixel ring goes to x =
    // 43, y = 11. The lower bound of 4 keeps it inside a button too narrow for its content.
    const int contenu = iconSize().width() + 6 + fontMetrics().horizontalAdvance(text());
    anneau_->move(std::max(4, (width() - contenu) / 2), (height() - anneau_->height()) / 2);
}

}  // namespace peripheriques_ui
