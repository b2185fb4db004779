/*
 * Turns presses on digit keys and on pictures of money into edits of an amount field. A digit,
 * backspace or money press reads the target's text, lets a static rule work out the new text, then
 * goes through `ecrire`, which puts it in the field and emits `saisie`. The rules reduce the text
 * to its digits, compute on a 64-bit integer and group the result again, so the amount is stored
 * nowhere but in the field. The target moves when a followed field takes the focus, seen by the
 * event filter. Until `suivre` or `setChampCible` has given a field, the keys do nothing.
 */
#include "screens/shared/widgets/clavier_billets.h"

#include "core/theme/app_theme.h"
#include "core/utils/filtres_saisie.h"
#include "core/widgets/icones.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace clavier_billets_detail {

// Keeps ASCII digits only, dropping group separators, currency text and any sign: "12 500" gives
// "12500". `isDigit` alone would also accept the digits of other scripts, hence the limit of 128.
QString chiffresDe(const QString& t) {
    QString r;
    for (const QChar c : t)
        if (c.isDigit() && c.unicode() < 128) r += c;
    return r;
}

// 0 when there is nothing to read or more digits than 64 bits hold.
qint64 lireEntier(const QString& chiffres) {
    bool ok = false;
    // `toLongLong` fails on an empty string and above 9223372036854775807; both cases then count
    // as 0, so a blank field behaves like an amount of zero.
    const qint64 n = chiffres.toLongLong(&ok);
    return ok ? n : 0;
}

// Colours of the drawn money: a note's main and dark shade, a coin's metals. They are the money's own, the
// same in both themes.
struct Teinte {
    QColor clair, fonce;
};

// The thresholds are tested from the largest down, so the first match decides: 5000 fails the
// first test and turns blue. Any value under 2000, such as 1000, takes the last, orange-brown
// pair.
Teinte teinteBillet(qint64 v) {
    if (v >= 10000) return {QColor(0x7F, 0xB8, 0x9A), QColor(0x1F, 0x5C, 0x45)};
    if (v >= 5000) return {QColor(0x8F, 0xB4, 0xD9), QColor(0x22, 0x4E, 0x7E)};
    if (v >= 2000) return {QColor(0xB9, 0xA3, 0xD6), QColor(0x4E, 0x33, 0x7A)};
    return {QColor(0xE3, 0xB8, 0x8A), QColor(0x7A, 0x45, 0x1C)};
}

// 500, 200 and 25 are brass, the others silver. `dessinerPiece` also asks for the tint of 100 to
// get the silver heart of the 500.
Teinte teintePiece(qint64 v) {
    const Teinte argent{QColor(0xEE, 0xEE, 0xEE), QColor(0x8A, 0x8F, 0x96)};
    const Teinte laiton{QColor(0xF3, 0xD9, 0x8B), QColor(0x9C, 0x7A, 0x22)};
    if (v == 500 || v == 200 || v == 25) return laiton;
    return argent;
}

// Gives the pictures, labels and tooltips the same grouping as the amount fields.
QString groupe(qint64 v) { return ClavierBillets::formater(v); }

// A banknote: tinted paper, inner frame, engraved waves, a watermark circle and the value twice.
void dessinerBillet(QPainter& p, const QRectF& r, qint64 valeur) {
    const Teinte t = teinteBillet(valeur);
    QPainterPath bord;
    bord.addRoundedRect(r, 6, 6);
    QLinearGradient fond(r.topLeft(), r.bottomRight());
    fond.setColorAt(0, t.clair.lighter(115));
    fond.setColorAt(0.55, t.clair);
    fond.setColorAt(1, t.clair.darker(110));
    p.fillPath(bord, fond);
    // The clip keeps the waves and the watermark inside the rounded corners. The matching
    // `restore` removes it before the frame and the texts are drawn.
    p.save();
    p.setClipPath(bord);
    QPen vague(t.fonce, 0.8);
    vague.setColor(QColor(t.fonce.red(), t.fonce.green(), t.fonce.blue(), 60));
    p.setPen(vague);
    p.setBrush(Qt::NoBrush);
    // Nine sine lines, 5 units high either side of their base line. The bases run from 15% to 87%
    // of the height (0.15 + 0.09 × 8), so from 16.8 to 97.4 on a note 112 high. The `k * 0.7` term
    // shifts each line's phase, so that they don't run parallel.
    for (int k = 0; k < 9; ++k) {
        QPainterPath onde;
        const double y0 = r.top() + r.height() * (0.15 + 0.09 * k);
        onde.moveTo(r.left(), y0);
        for (double x = 0; x <= r.width(); x += 4) onde.lineTo(r.left() + x, y0 + 5 * std::sin(x / 14.0 + k * 0.7));
        p.drawPath(onde);
    }
    // The watermark sits right of the middle, leaving the top left corner to the large value: on a
    // 225 × 112 note its centre is 157.5 across and its radius 33.6.
    const QPointF centre(r.left() + r.width() * 0.70, r.center().y());
    const double rayon = r.height() * 0.30;
    QRadialGradient filigrane(centre, rayon);
    filigrane.setColorAt(0, QColor(255, 255, 255, 170));
    filigrane.setColorAt(1, QColor(255, 255, 255, 30));
    p.setPen(Qt::NoPen);
    p.setBrush(filigrane);
    p.drawEllipse(centre, rayon, rayon);
    p.restore();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(t.fonce, 1.5));
    p.drawRoundedRect(r.adjusted(5, 5, -5, -5), 4, 4);
    QFont grand = p.font();
    grand.setBold(true);
    // Sizes follow the note's height: at 112 the large value is 29 pixels and the small texts, at
    // 0.14, are 15.
    grand.setPixelSize(int(r.height() * 0.26));
    p.setFont(grand);
    p.setPen(t.fonce);
    p.drawText(r.adjusted(12, 8, -12, -8), Qt::AlignLeft | Qt::AlignTop, groupe(valeur));
    QFont petit = grand;
    petit.setPixelSize(int(r.height() * 0.14));
    p.setFont(petit);
    p.drawText(r.adjusted(12, 8, -12, -8), Qt::AlignRight | Qt::AlignBottom, groupe(valeur));
    p.drawText(r.adjusted(12, 8, -12, -8), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("FCFA"));
}

// A coin: a milled rim, a metal face lit from the top left, the value in the middle; the 500 is
// two metals.
void dessinerPiece(QPainter& p, const QRectF& r, qint64 valeur) {
    const Teinte t = teintePiece(valeur);
    const QPointF c = r.center();
    // One unit is held back so that the outline stays inside the picture: a 75 × 75 coin gets a
    // radius of 36.5.
    const double rayon = std::min(r.width(), r.height()) / 2 - 1;
    // The gradient's centre is moved up and left of the coin's centre, which puts the light there;
    // its radius of 1.4 times the coin's carries the shading across to the opposite edge.
    QRadialGradient metal(c - QPointF(rayon * 0.35, rayon * 0.35), rayon * 1.4);
    metal.setColorAt(0, t.clair.lighter(110));
    metal.setColorAt(1, t.fonce);
    p.setPen(QPen(t.fonce.darker(130), 1));
    p.setBrush(metal);
    p.drawEllipse(c, rayon, rayon);
    p.setPen(QPen(t.fonce.darker(115), 1));
    // The milling: 48 short strokes, one every 7.5 degrees, running from 3 units inside the edge
    // out to it.
    for (int k = 0; k < 48; ++k) {
        const double a = k * 2 * M_PI / 48;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * (rayon - 3), c + QPointF(std::cos(a), std::sin(a)) * rayon);
    }
    // The 500 gets a filled silver disc over its brass, covering 68% of the radius. The other
    // coins only get an engraved ring, drawn without a brush so that the metal beneath stays
    // visible.
    if (valeur == 500) {
        const Teinte coeur = teintePiece(100);
        QRadialGradient interieur(c - QPointF(rayon * 0.2, rayon * 0.2), rayon);
        interieur.setColorAt(0, coeur.clair);
        interieur.setColorAt(1, coeur.fonce);
        p.setBrush(interieur);
        p.setPen(QPen(coeur.fonce.darker(120), 1));
        p.drawEllipse(c, rayon * 0.68, rayon * 0.68);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(t.fonce, 1));
        p.drawEllipse(c, rayon * 0.78, rayon * 0.78);
    }
    QFont f = p.font();
    f.setBold(true);
    // Values of three digits take a smaller size to fit the inner circle: with a radius of 36.5,
    // "100" is drawn at 22 pixels and "50" at 27.
    f.setPixelSize(int(rayon * (valeur >= 100 ? 0.62 : 0.75)));
    p.setFont(f);
    p.setPen(t.fonce.darker(160));
    p.drawText(r, Qt::AlignCenter, QString::number(valeur));
}

// One note or coin: its picture above its value, a light frame that follows the theme.
class BoutonCoupure : public QAbstractButton {
public:
    BoutonCoupure(qint64 valeur, bool piece, QWidget* parent)
        : QAbstractButton(parent), valeur_(valeur), piece_(piece) {
        // Without a focus policy, a press leaves the focus in the amount field being edited.
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(groupe(valeur));
        setToolTip(groupe(valeur) + QStringLiteral(" FCFA"));
    }
    qint64 valeur() const { return valeur_; }
    // The picture plus 6 on each side across; down, 6 above it, a gap of 4 and 24 for the value. A
    // coin thus asks for 87 × 109 and a note for 237 × 146. `paintEvent` uses the same numbers, so
    // the two must change together.
    QSize sizeHint() const override { return piece_ ? QSize(75 + 12, 75 + 34) : QSize(225 + 12, 112 + 34); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const ThemeTolvane& th = AppTheme::courant();
        // Half a pixel in on each side, so that the one-pixel border falls on whole pixels and
        // isn't cut at the widget's edge.
        const QRectF cadre = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        QColor fond = th.fondCarte;
        // `darker` with a factor under 100 lightens: in the dark theme a pressed button goes
        // lighter (80) and a hovered one slightly so (90), while in the light theme both go
        // darker.
        if (isDown())
            fond = fond.darker(th.sombre ? 80 : 112);
        else if (underMouse())
            fond = fond.darker(th.sombre ? 90 : 104);
        p.setPen(QPen(th.bordure, 1));
        p.setBrush(fond);
        p.drawRoundedRect(cadre, 8, 8);
        const QRectF image = piece_ ? QRectF(6, 6, 75, 75) : QRectF(6, 6, 225, 112);
        // The picture drops by one pixel while the button is held down, but the value below it
        // stays in place.
        p.drawPixmap(image.topLeft() + QPointF(0, isDown() ? 1 : 0), dessin(image.size(), p.device()));
        QFont f = font();
        f.setBold(true);
        f.setPixelSize(15);
        p.setFont(f);
        p.setPen(th.texte);
        p.drawText(QRectF(0, image.bottom() + 4, width(), 24), Qt::AlignCenter, groupe(valeur_));
    }
    // The hover shade depends on `underMouse`, so entering and leaving each ask for a repaint.
    void enterEvent(QEnterEvent* e) override {
        update();
        QAbstractButton::enterEvent(e);
    }
    void leaveEvent(QEvent* e) override {
        update();
        QAbstractButton::leaveEvent(e);
    }

private:
    // The note or coin is drawn once and kept in the application's pixmap cache: a keypad is painted
    // again whenever the dialog over it changes, and its waves and gradients take milliseconds.
    QPixmap dessin(const QSizeF& taille, const QPaintDevice* cible) const {
        const qreal dpr = cible ? cible->devicePixelRatioF() : 1;
        // The key holds what changes the picture: value, kind, width, pixel ratio and font. Height
        // is left out because each kind has a single size; a second height for the same width
        // would have to join the key.
        const QString cle = QStringLiteral("coupure|%1|%2|%3@%4|%5")
                                .arg(valeur_)
                                .arg(int(piece_))
                                .arg(taille.width())
                                .arg(dpr)
                                .arg(font().key());
        QPixmap pm;
        if (QPixmapCache::find(cle, &pm)) return pm;
        // The pixmap is sized in device pixels, 450 × 224 for a note at ratio 2. Setting the ratio
        // before painting lets the drawing functions keep working in logical units.
        pm = QPixmap((taille * dpr).toSize());
        pm.setDevicePixelRatio(dpr);
        // A new pixmap's content is undefined, and the area around a coin or a note's rounded
        // corners isn't painted over.
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        // A painter opened on a pixmap doesn't know the button's font, so it is passed on; this is
        // the font named in the key.
        p.setFont(font());
        const QRectF r(QPointF(0, 0), taille);
        piece_ ? dessinerPiece(p, r, valeur_) : dessinerBillet(p, r, valeur_);
        // Painting ends before the pixmap is copied into the cache and returned.
        p.end();
        QPixmapCache::insert(cle, pm);
        return pm;
    }

    qint64 valeur_;
    bool piece_;
};

QLabel* petitTitre(const QString& texte, QWidget* parent) {
    auto* l = new QLabel(texte, parent);
    QFont f = l->font();
    f.setBold(true);
    f.setPixelSize(13);
    l->setFont(f);
    l->setProperty("role", "secondaire");
    return l;
}

}  // namespace clavier_billets_detail

namespace cbd = clavier_billets_detail;

// Delegates with a default `Coupures`, whose member initialisers supply the notes and coins.
ClavierBillets::ClavierBillets(QWidget* parent) : ClavierBillets(Coupures{}, parent) {}

// `coupures_` is filled in the initialiser list because `construireCoupures` reads it in the body.
// The keypad has stretch 0 and keeps its fixed width, while the money takes the rest. The
// content's layout is complete before `setWidget`, as a scroll area expects.
ClavierBillets::ClavierBillets(Coupures coupures, QWidget* parent) : QWidget(parent), coupures_(std::move(coupures)) {
    auto* zone = miseenpage::zoneDefilante(nullptr, this, Qt::ScrollBarAsNeeded);
    auto* contenu = new QWidget(zone);
    auto* rangee = new QHBoxLayout(contenu);
    rangee->setContentsMargins(0, 0, 0, 0);
    rangee->setSpacing(12);
    rangee->addWidget(construireClavier(), 0, Qt::AlignTop);
    rangee->addWidget(construireCoupures(), 1);
    zone->setWidget(contenu);
    // Too narrow for the keypad beside a banknote, the money goes under the keypad.
    zone->viewport()->installEventFilter(this);
    // `eventFilter` recognises the viewport by this name, so the two strings must stay identical.
    zone->viewport()->setObjectName(QStringLiteral("zoneClavierBillets"));
    auto* racine = new QVBoxLayout(this);
    racine->setContentsMargins(0, 0, 0, 0);
    racine->addWidget(zone);
}

QWidget* ClavierBillets::construireClavier() {
    auto* bloc = new QWidget(this);
    bloc->setFixedWidth(300);
    auto* v = new QVBoxLayout(bloc);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* grille = new QGridLayout();
    grille->setSpacing(8);
    // Keys fill the grid in reading order, three to a row: "000", at index 10, lands in row 3,
    // column 1. Moving an entry in the list moves its key.
    const QStringList touches{"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", "000", "⌫"};
    for (int i = 0; i < touches.size(); ++i) {
        const QString k = touches[i];
        auto* b = new QPushButton(bloc);
        b->setFocusPolicy(Qt::NoFocus);
        b->setMinimumHeight(64);
        b->setProperty("toucheClavier", true);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont f = b->font();
        f.setPixelSize(24);
        f.setBold(true);
        b->setFont(f);
        // Backspace is the one key that shows an icon instead of its text, so it carries a spoken
        // name for accessibility and its own object name.
        if (k == QStringLiteral("⌫")) {
            b->setObjectName(QStringLiteral("toucheRetour"));
            b->setAccessibleName(QStringLiteral("Effacer le dernier chiffre"));
            b->setIcon(icones::icone(icones::effacerArriere, RoleCouleur::erreur));
            b->setIconSize(QSize(30, 30));
            connect(b, &QPushButton::clicked, this, [this] { effacerDernierChiffre(); });
        } else {
            b->setText(k);
            b->setObjectName(QStringLiteral("touche_") + k);
            // `k` is captured by value because the loop variable is gone by the time of the click.
            // "000" goes through as a single touch, hence a single `saisie`.
            connect(b, &QPushButton::clicked, this, [this, k] { taperChiffre(k); });
        }
        grille->addWidget(b, i / 3, i % 3);
    }
    v->addLayout(grille);
    v->addSpacing(32);
    auto* effacerTout = new QPushButton(QStringLiteral("Effacer le montant"), bloc);
    effacerTout->setObjectName(QStringLiteral("effacerMontant"));
    effacerTout->setFocusPolicy(Qt::NoFocus);
    effacerTout->setMinimumHeight(48);
    effacerTout->setIcon(icones::icone(icones::annuler, RoleCouleur::surAccent));
    connect(effacerTout, &QPushButton::clicked, this, [this] { effacer(); });
    v->addWidget(effacerTout);
    v->addStretch(1);
    return bloc;
}

QWidget* ClavierBillets::construireCoupures() {
    auto* bloc = new QWidget(this);
    auto* v = new QVBoxLayout(bloc);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(8);
    // Builds one titled group of buttons. An empty list adds nothing, not even the title, so a
    // currency without coins shows no empty heading.
    auto serie = [this, bloc, v](const QString& titre, const QList<qint64>& valeurs, bool piece) {
        if (valeurs.isEmpty()) return;
        v->addWidget(cbd::petitTitre(titre, bloc));
        auto* hote = new QWidget(bloc);
        auto* flux = new FluxCentre(hote, 8, 8);
        for (const qint64 val : valeurs) {
            auto* b = new cbd::BoutonCoupure(val, piece, hote);
            b->setObjectName((piece ? QStringLiteral("piece_") : QStringLiteral("billet_")) + QString::number(val));
            connect(b, &QAbstractButton::clicked, this, [this, val] { ajouterBillet(val); });
            flux->addWidget(b);
        }
        v->addWidget(hote);
    };
    serie(QStringLiteral("Billets"), coupures_.billets, false);
    serie(QStringLiteral("Pièces"), coupures_.pieces, true);
    v->addStretch(1);
    return bloc;
}

void ClavierBillets::suivre(QLineEdit* champ) {
    // A field already followed is skipped; a second pass would connect its destruction twice.
    if (!champ || suivis_.contains(champ)) return;
    suivis_.push_back(champ);
    champ->installEventFilter(this);
    // By the time `destroyed` arrives the line edit part of the object is gone, so `champ` serves
    // only as an address to compare. Forgetting it here keeps `champCible` from returning a
    // deleted field.
    connect(champ, &QObject::destroyed, this, [this, champ] {
        suivis_.removeAll(champ);
        if (cible_ == champ) cible_ = nullptr;
    });
}

// The choice lasts until a followed field next takes the focus, which replaces it.
void ClavierBillets::setChampCible(QLineEdit* champ) { cible_ = champ; }

QLineEdit* ClavierBillets::champCible() const {
    if (cible_) return cible_;
    return suivis_.isEmpty() ? nullptr : suivis_.first();
}

// Handles two kinds of watched objects: the scroll viewport, for the layout's direction, and the
// followed fields, for the target. The event goes on to the base class in both cases, so the
// watched widget still receives it.
bool ClavierBillets::eventFilter(QObject* objet, QEvent* evenement) {
    if (evenement->type() == QEvent::Resize && objet->objectName() == QLatin1String("zoneClavierBillets")) {
        auto* zone = findChild<QScrollArea*>();
        if (auto* rangee = zone && zone->widget() ? qobject_cast<QBoxLayout*>(zone->widget()->layout()) : nullptr) {
            // The width needed side by side: keypad 300, the row's spacing of 12, a banknote
            // button of 225 + 12, and 8 to spare, 557 in all. At 556 the money goes below; at 557
            // it stands beside. The 300 must match the keypad's fixed width.
            const int large = 300 + rangee->spacing() + 225 + 12 + 8;
            rangee->setDirection(static_cast<QWidget*>(objet)->width() < large ? QBoxLayout::TopToBottom
                                                                               : QBoxLayout::LeftToRight);
        }
    }
    if (evenement->type() == QEvent::FocusIn) {
        if (auto* champ = qobject_cast<QLineEdit*>(objet); champ && suivis_.contains(champ)) cible_ = champ;
    }
    return QWidget::eventFilter(objet, evenement);
}

void ClavierBillets::ecrire(const QString& texte) {
    QLineEdit* champ = champCible();
    if (!champ) return;
    champ->setText(texte);
    // The length is read back from the field, since `setText` emits `textChanged` and a slot on it
    // may have rewritten the text. `saisie` comes last, so that listeners find the final amount.
    champ->setCursorPosition(int(champ->text().size()));
    emit saisie(champ);
}

void ClavierBillets::taperChiffre(const QString& touche) {
    if (QLineEdit* c = champCible()) ecrire(apresChiffre(c->text(), touche));
}

void ClavierBillets::effacerDernierChiffre() {
    if (QLineEdit* c = champCible()) ecrire(apresEffacement(c->text()));
}

void ClavierBillets::effacer() {
    // Clearing leaves "0" rather than a blank field, as erasing the last digit does.
    if (champCible()) ecrire(QStringLiteral("0"));
}

void ClavierBillets::ajouterBillet(qint64 valeur) {
    if (QLineEdit* c = champCible()) ecrire(apresBillet(c->text(), valeur));
}

QString ClavierBillets::formater(qint64 montant) {
    // The amount fields' own filter gives the one grouping they show.
    return MontantFormatter{}.filtrer({}, {QString::number(montant), 0}).texte;
}

QString ClavierBillets::apresChiffre(const QString& texte, const QString& touche) {
    QString d = cbd::chiffresDe(texte);
    // A lone zero is replaced rather than extended: "0" then "7" reads 7. Otherwise the touch is
    // appended: "1 250" then "000" gives 1250000, grouped. When the digits no longer fit in 64
    // bits the result is 0.
    if (d == QStringLiteral("0")) d.clear();
    return formater(cbd::lireEntier(d + cbd::chiffresDe(touche)));
}

QString ClavierBillets::apresEffacement(const QString& texte) {
    const QString d = cbd::chiffresDe(texte);
    // Covers a blank field and a single digit, both of which end at "0". Longer amounts lose their
    // last digit, not a separator: "1 250" becomes 125.
    if (d.size() < 2) return QStringLiteral("0");
    return formater(cbd::lireEntier(d.left(d.size() - 1)));
}

QString ClavierBillets::apresBillet(const QString& texte, qint64 valeur) {
    // Never negative, since the sign is dropped with the other non-digits; only adding a positive
    // value can therefore overflow. A blank field counts as 0.
    const qint64 actuel = cbd::lireEntier(cbd::chiffresDe(texte));
    // An addition past 64 bits would wrap to a negative amount: the field keeps its amount instead.
    if (valeur > 0 && actuel > std::numeric_limits<qint64>::max() - valeur) return formater(actuel);
    // "7 500" and a 2000 note give 9500, grouped.
    return formater(actuel + valeur);
}
