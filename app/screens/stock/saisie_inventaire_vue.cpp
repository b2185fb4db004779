/*
 * Draws the rows of an inventory count and moves one real text field and confirm button over the
 * line being typed in. zones() is the one source of row geometry: the delegate's painting, the hit
 * test in cibleEn() and the field placement in placer() all use it, so what is drawn, tapped and
 * typed in coincide. Typed text goes straight to the model, and the model's signals lead back to
 * placer(). Confirming emits validationDemandee() and leaves the save to the receiver, while a
 * timer turns the rings of the lines being saved.
 */
#include "screens/stock/saisie_inventaire_vue.h"

#include "core/theme/app_theme.h"
#include "core/widgets/icones.h"
#include "core/widgets/indicateur.h"
#include "screens/stock/saisie_inventaire_modele.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QToolButton>

using namespace saisievue;
using Modele = SaisieInventaireModele;

namespace {

// The sheet's tints, as its labels carry them in the theme sheet.
const QColor kBoutique(0x1E, 0x88, 0xE5);
const QColor kMagasin(0x8E, 0x24, 0xAA);
// The entry fields' ground, as the sheet gives the real one.
QColor fondChamp(const ThemeTolvane& t) { return t.couleur(RoleCouleur::champ); }
QColor fondCompte(const ThemeTolvane& t) { return t.couleur(RoleCouleur::fondSucces); }
// The sign picks the colour: below zero the error colour, above zero the warning colour, zero the
// success colour. An invalid variant must be tested first, because toInt() would turn it into 0
// and paint a missing value as a match.
QColor teinteEcart(const ThemeTolvane& t, const QVariant& signe) {
    if (!signe.isValid()) return t.texteSecondaire;
    const int s = signe.toInt();
    return t.couleur(s < 0 ? RoleCouleur::erreur : s > 0 ? RoleCouleur::avertissement : RoleCouleur::succes);
}

constexpr int kChamp = 30, kBouton = 26, kRangeeLarge = 38, kPasLarge = 2, kPasCarte = 8, kPadCarte = 12;
constexpr int kLigneChamp = 36;  // a card's row of an entry field

// A name on at most two lines, the second cut with an ellipsis.
void deuxLignes(QPainter* p, const QRect& r, const QString& texte) {
    // The text layout serves just to find where the first line breaks; both parts are then drawn
    // as plain text. The rest is trimmed so that blanks left at the break do not indent the second
    // line.
    const QFontMetrics fm(p->font());
    QTextLayout tl(texte, p->font());
    tl.beginLayout();
    QTextLine l1 = tl.createLine();
    if (!l1.isValid()) return tl.endLayout();
    l1.setLineWidth(r.width());
    const QString premiere = texte.left(l1.textLength());
    const QString reste = texte.mid(l1.textLength());
    tl.endLayout();
    p->drawText(QRect(r.left(), r.top(), r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, premiere);
    if (!reste.isEmpty())
        p->drawText(QRect(r.left(), r.top() + fm.height(), r.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    fm.elidedText(reste.trimmed(), Qt::ElideRight, r.width()));
}

}  // namespace

namespace saisievue {

// Must add up to what zones() uses for the same arguments, or the parts of a card run out of it.
// With a font height of 16 a single card takes 10 + 32 + 4 + 16 + 6 + 36 + 10 + 8 = 122, the last
// 8 being the gap to the next card.
int hauteurRangee(bool compact, bool combine, const QFontMetrics& fm) {
    if (!compact) return kRangeeLarge;
    const int ls = fm.height();
    if (!combine) return 10 + 2 * ls + 4 + ls + 6 + kLigneChamp + 10 + kPasCarte;
    // With the same font each side takes 16 + 4 + 36 + 6 = 62, so the card is 10 + 32 + 4 + 124 +
    // 4 + 8 = 182. The 6 after the second side and the 4 together make the bottom padding of 10.
    return 10 + 2 * ls + 4 + 2 * (ls + 4 + kLigneChamp + 6) + 4 + kPasCarte;
}

Zones zones(const QRect& r, bool compact, bool combine, const QFontMetrics& fm) {
    Zones z;
    if (!compact) {
        z.fond = r.adjusted(0, 0, 0, -kPasLarge);
        // Cells are taken from the right edge leftwards, and x is the left edge of the last one
        // placed. In a single row 600 wide starting at 0, x goes 592, 522, 422, 332, which leaves
        // the name 332 - 8 - 4 = 320. The + 1 is needed because QRect::right() is the last pixel
        // inside.
        int x = z.fond.right() + 1 - kMarge;
        auto cellule = [&](int w) {
            x -= w;
            return QRect(x, z.fond.top(), w, z.fond.height());
        };
        // The warehouse group stands rightmost, so it is placed first. The calls to cellule() must
        // keep the order difference, count, system, as each one moves x. A combined group takes 52
        // + 74 + 56 = 182, with 8 more between the two.
        for (int g = combine ? 1 : 0; g >= 0; --g) {
            z.ecart[g] = cellule(combine ? kEcartC : kEcart);
            const QRect c = cellule(combine ? kCompteC : kCompte);
            z.systeme[g] = cellule(combine ? kSystemeC : kSysteme);
            // The count cell holds the field, a gap of 4 and the button: a cell of 100 leaves a
            // field of 70, one of 74 leaves 44.
            z.champ[g] = QRect(c.left(), c.top() + (c.height() - kChamp) / 2, c.width() - kBouton - 4, kChamp);
            z.bouton[g] = QRect(z.champ[g].right() + 1 + 4, c.top() + (c.height() - kBouton) / 2, kBouton, kBouton);
            if (g == 1) x -= kEntreGroupes;
        }
        z.nom =
            QRect(z.fond.left() + kMarge, z.fond.top(), std::max(0, x - z.fond.left() - kMarge - 4), z.fond.height());
        return z;
    }
    const int ls = fm.height();
    z.fond = r.adjusted(0, 0, 0, -kPasCarte);
    const QRect in = z.fond.adjusted(kPadCarte, 10, -kPadCarte, -10);
    z.nom = QRect(in.left(), in.top(), in.width(), 2 * ls);
    int y = z.nom.bottom() + 1 + 4;
    if (!combine) {
        z.systeme[0] = QRect(in.left(), y, in.width(), ls);
        y += ls + 6;
        z.champ[0] = QRect(in.left(), y + (kLigneChamp - kChamp) / 2, 90, kChamp);
        z.legende = QRect(z.champ[0].right() + 1 + 12, y, 120, kLigneChamp / 2);
        z.ecart[0] = QRect(z.legende.left(), y + kLigneChamp / 2, 120, kLigneChamp / 2);
        z.bouton[0] = QRect(in.right() + 1 - kBouton, y + (kLigneChamp - kBouton) / 2, kBouton, kBouton);
        return z;
    }
    for (int g = 0; g < 2; ++g) {
        z.systeme[g] = QRect(in.left(), y, in.width(), ls);
        y += ls + 4;
        z.champ[g] = QRect(in.left(), y + (kLigneChamp - kChamp) / 2, 90, kChamp);
        z.bouton[g] = QRect(z.champ[g].right() + 1 + 4, y + (kLigneChamp - kBouton) / 2, kBouton, kBouton);
        z.ecart[g] = QRect(z.bouton[g].right() + 1 + 12, y, 120, kLigneChamp);
        y += kLigneChamp + 6;
    }
    return z;
}

}  // namespace saisievue

SaisieInventaireDelegue::SaisieInventaireDelegue(const SaisieInventaireModele& modele, QObject* parent)
    : QStyledItemDelegate(parent), m_(modele) {}

QSize SaisieInventaireDelegue::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), hauteurRangee(compact_, m_.combine(), option.fontMetrics)};
}

// Called for column 0 alone, since the view hides the others; the whole row is painted from it and
// the other columns are read through sibling indexes.
void SaisieInventaireDelegue::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const ThemeTolvane& t = AppTheme::courant();
    const bool combine = m_.combine();
    const QFontMetrics& fm = option.fontMetrics;
    const Zones z = zones(option.rect, compact_, combine, fm);
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const bool comptee = index.data(Modele::roleRangeeComptee).toBool();
    if (compact_) {
        p->setPen(QPen(t.bordure, 1));
        p->setBrush(comptee ? fondCompte(t) : t.fondCarte);
        p->drawRoundedRect(QRectF(z.fond).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    } else if (comptee) {
        p->setPen(Qt::NoPen);
        p->setBrush(fondCompte(t));
        p->drawRoundedRect(z.fond, 6, 6);
    }

    QFont normal = option.font, gras = option.font;
    gras.setBold(true);
    const QString nom = index.data(Qt::DisplayRole).toString();
    p->setPen(t.texte);
    if (compact_) {
        p->setFont(gras);
        deuxLignes(p, z.nom, nom);
    } else {
        p->setFont(normal);
        p->drawText(z.nom, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(nom, Qt::ElideRight, z.nom.width()));
    }

    const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;
    const QPixmap coche = icones::pixmap(icones::coche, AppTheme::couleur(RoleCouleur::succes), 22, ratio);
    for (int s = 0; s < m_.cotes(); ++s) {
        // Relies on the order of Modele::Colonne: each group runs system, count, difference, so
        // base + 1 and base + 2 reach the other two. The first group starts at column 1, the
        // warehouse group at column 4.
        const int base = s == 0 ? Modele::systeme : Modele::systemeMagasin;
        const QModelIndex iSys = index.siblingAtColumn(base);
        const QModelIndex iCompte = index.siblingAtColumn(base + 1);
        const QModelIndex iEcart = index.siblingAtColumn(base + 2);
        const QString systeme = iSys.data().toString();
        if (!compact_) {
            p->setFont(normal);
            p->setPen(t.texte);
            p->drawText(z.systeme[s], Qt::AlignCenter, systeme);
        } else if (!combine) {
            p->setFont(normal);
            p->setPen(t.texteSecondaire);
            const bool magasin = m_.inventaire().origineStock == QLatin1String("magasin");
            p->drawText(z.systeme[s], Qt::AlignLeft | Qt::AlignVCenter,
                        QStringLiteral("Système (%1) : %2")
                            .arg(magasin ? QStringLiteral("magasin") : QStringLiteral("boutique"), systeme));
        } else {
            p->setFont(gras);
            p->setPen(s == 0 ? kBoutique : kMagasin);
            p->drawText(
                z.systeme[s], Qt::AlignLeft | Qt::AlignVCenter,
                (s == 0 ? QStringLiteral("Boutique — système : ") : QStringLiteral("Magasin — système : ")) + systeme);
        }

        // The entry field as drawn; the real one lies over the line being typed in.
        p->setPen(QPen(t.bordure, 1));
        p->setBrush(fondChamp(t));
        p->drawRoundedRect(QRectF(z.champ[s]).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p->setFont(normal);
        p->setPen(t.texte);
        p->drawText(z.champ[s].adjusted(4, 0, -4, 0), Qt::AlignCenter,
                    fm.elidedText(iCompte.data().toString(), Qt::ElideRight, z.champ[s].width() - 8));

        if (iCompte.data(Modele::roleEnCours).toBool()) {
            const QRectF anneau =
                QRectF(QRect(z.bouton[s].center() - QPoint(9, 9), QSize(20, 20))).adjusted(2.5, 2.5, -2.5, -2.5);
            p->setPen(QPen(t.primaire, 2.5, Qt::SolidLine, Qt::RoundCap));
            p->setBrush(Qt::NoBrush);
            // drawArc() counts in sixteenths of a degree, anticlockwise; the minus sign makes the
            // three-quarter ring turn clockwise as angle_ grows.
            p->drawArc(anneau, -angle_ * 16, 270 * 16);
        } else {
            const QSizeF taille = QSizeF(coche.size()) / coche.devicePixelRatio();
            p->drawPixmap(
                QRectF(QPointF(z.bouton[s].center()) - QPointF(taille.width() / 2 - 0.5, taille.height() / 2 - 0.5),
                       taille),
                coche, QRectF(coche.rect()));
        }

        if (compact_ && !combine) {
            p->setFont(normal);
            p->setPen(t.texteSecondaire);
            p->drawText(z.legende, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Écart"));
        }
        p->setFont(gras);
        p->setPen(teinteEcart(t, iEcart.data(Modele::roleSigne)));
        p->drawText(z.ecart[s], (compact_ ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter,
                    iEcart.data().toString());
    }
    p->restore();
}

SaisieInventaireVue::SaisieInventaireVue(SaisieInventaireModele* modele, QWidget* parent)
    : QTableView(parent), m_(modele), delegue_(new SaisieInventaireDelegue(*modele, this)) {
    setObjectName(QStringLiteral("listeSaisieInventaire"));
    setModel(modele);
    setItemDelegate(delegue_);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    masquerColonnes();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(hauteurRangee(false, m_->combine(), fontMetrics()));
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::NoFocus);  // a tap beside a field leaves the typing where it is
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalScrollBar()->setSingleStep(24);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrap(false);

    champ_ = new QLineEdit(viewport());
    champ_->setAlignment(Qt::AlignCenter);
    champ_->setProperty("champInventaire", true);
    // Digits, dots and commas pass in any arrangement, so "1.2,3" can be typed; whether the text
    // is a number is settled when the save starts.
    champ_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.,]*")), champ_));
    champ_->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    champ_->hide();
    // textEdited fires for typing and not for setText(), so moving the field to another line
    // writes nothing back to the model. An active_ of 0 means no line.
    connect(champ_, &QLineEdit::textEdited, this, [this](const QString& s) {
        if (active_) m_->saisir(active_, s);
    });
    valider_ = new QToolButton(viewport());
    valider_->setProperty("variante", "icone");
    valider_->setIcon(icones::icone(icones::coche, RoleCouleur::succes));
    valider_->setIconSize(QSize(22, 22));
    // Reached by Tab but not by a click, so tapping the button leaves the focus on the field.
    valider_->setFocusPolicy(Qt::TabFocus);
    valider_->hide();
    connect(valider_, &QToolButton::clicked, this, [this] {
        if (active_) Q_EMIT validationDemandee(active_);
    });
    attente_ = new Indicateur(20, {}, viewport());
    attente_->hide();
    champ_->installEventFilter(this);
    valider_->installEventFilter(this);

    // Made after the field, the button and the ring: resizeEvent() and updateGeometries() can run
    // while the table is still being set up, and they and placer() take a non-null vide_ as the
    // sign that all four exist.
    vide_ = new QLabel(QStringLiteral("Aucun produit ne correspond à la recherche"), viewport());
    vide_->setObjectName(QStringLiteral("aucunProduit"));
    vide_->setAlignment(Qt::AlignCenter);
    vide_->setProperty("role", "secondaire");
    vide_->hide();

    anim_ = new QTimer(this);
    anim_->setInterval(40);
    connect(anim_, &QTimer::timeout, this, &SaisieInventaireVue::animer);
    connect(m_, &QAbstractItemModel::modelReset, this, [this] {
        masquerColonnes();  // a reset of the header shows them all again
        placer();
        majVide();
    });
    connect(m_, &QAbstractItemModel::dataChanged, this, [this] {
        placer();
        if (m_->aDesEnregistrements() && !anim_->isActive()) anim_->start();
    });
    majVide();
}

void SaisieInventaireVue::masquerColonnes() {
    // One cell spans each row: the delegate draws the row from the line's columns.
    for (int c = 1; c < m_->columnCount(); ++c) setColumnHidden(c, true);
}

// The flag is held twice and both copies must change together: painting uses the delegate's, hit
// testing and field placement use the view's.
void SaisieInventaireVue::definirCompact(bool oui) {
    compact_ = oui;
    delegue_->definirCompact(oui);
    verticalHeader()->setDefaultSectionSize(hauteurRangee(oui, m_->combine(), fontMetrics()));
    viewport()->update();
    placer();
}

QRect SaisieInventaireVue::rectRangee(int rangee) const {
    return {0, rowViewportPosition(rangee), viewport()->width(), rowHeight(rangee)};
}

// ligneId may be null. Otherwise it is written before the hit test, so after Cible::rien it can
// hold the id of the last side tried and must not be used.
SaisieInventaireVue::Cible SaisieInventaireVue::cibleEn(const QPoint& p, qint64* ligneId) const {
    const int r = rowAt(p.y());
    if (r < 0) return Cible::rien;
    const Zones z = zones(rectRangee(r), compact_, m_->combine(), fontMetrics());
    for (int s = 0; s < m_->cotes(); ++s) {
        if (ligneId) *ligneId = m_->ligneId(r, s);
        if (z.champ[s].contains(p)) return Cible::champ;
        if (z.bouton[s].contains(p)) return Cible::bouton;
    }
    return Cible::rien;
}

bool SaisieInventaireVue::activer(qint64 ligneId, Qt::FocusReason raison) {
    const int r = m_->rangeeDe(ligneId);
    if (r < 0) return false;
    // Skipped when the line is already active, because setText() would move the cursor and drop
    // the selection.
    if (ligneId != active_) {
        active_ = ligneId;
        champ_->setObjectName(QStringLiteral("champ_%1").arg(ligneId));
        valider_->setObjectName(QStringLiteral("valider_%1").arg(ligneId));
        champ_->setText(m_->texteChamp(ligneId));
    }
    // scrollTo() scrolls nothing when the row is already in view, so placer() is called here as
    // well. The focus comes last, once the field is shown.
    scrollTo(m_->index(r, 0));
    placer();
    champ_->setFocus(raison);
    return true;
}

void SaisieInventaireVue::placer() {
    if (!vide_) return;
    const int r = active_ ? m_->rangeeDe(active_) : -1;
    // No line is chosen, or the search hides it. active_ is kept, so the field comes back with its
    // text when the line reappears.
    if (r < 0) {
        champ_->hide();
        valider_->hide();
        attente_->hide();
        return;
    }
    const int cote = m_->combine() && m_->ligneId(r, 1) == active_ ? 1 : 0;
    const Zones z = zones(rectRangee(r), compact_, m_->combine(), fontMetrics());
    champ_->setGeometry(z.champ[cote]);
    champ_->show();
    if (m_->enCours(active_)) {
        // Read before the button is hidden, because hiding a focused widget makes Qt pass the
        // focus on; it is then given to the field of the same line.
        const bool avaitFocus = valider_->hasFocus();
        attente_->move(z.bouton[cote].center() - QPoint(9, 9));
        attente_->show();
        valider_->hide();
        if (avaitFocus) champ_->setFocus(Qt::OtherFocusReason);
    } else {
        attente_->hide();
        valider_->setGeometry(z.bouton[cote]);
        valider_->show();
    }
}

void SaisieInventaireVue::suivant(bool avant) {
    const int r = m_->rangeeDe(active_);
    const int cote = m_->combine() && m_->ligneId(r, 1) == active_ ? 1 : 0;
    // Fields are numbered in one run, row after row. In a combined sheet the warehouse side of row
    // 2 is 2 * 2 + 1 = 5; forward gives 6, which is row 3, side 0. Past either end the focus
    // leaves the list.
    int pos = r * m_->cotes() + cote + (avant ? 1 : -1);
    if (r < 0 || pos < 0 || pos >= m_->rowCount() * m_->cotes()) {
        QWidget::focusNextPrevChild(avant);
        return;
    }
    const qint64 id = m_->ligneId(pos / m_->cotes(), pos % m_->cotes());
    activer(id, avant ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    // Going back, the stop before a field is the button of the previous line. While that line is
    // being saved its button is hidden and the field keeps the focus.
    if (!avant && valider_->isVisible()) valider_->setFocus(Qt::BacktabFocusReason);
}

bool SaisieInventaireVue::eventFilter(QObject* o, QEvent* e) {
    if ((o == champ_ || o == valider_) && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        const bool autre = k->modifiers() & (Qt::ControlModifier | Qt::AltModifier);
        // Shift+Tab may arrive as Backtab or as Tab with Shift, so both count as going back.
        const bool arriere =
            k->key() == Qt::Key_Backtab || (k->key() == Qt::Key_Tab && (k->modifiers() & Qt::ShiftModifier));
        const bool avant = k->key() == Qt::Key_Tab && !arriere;
        if (!autre && (avant || arriere)) {
            if (o == champ_ && avant && valider_->isVisible())
                valider_->setFocus(Qt::TabFocusReason);
            else if (o == valider_ && arriere)
                champ_->setFocus(Qt::BacktabFocusReason);
            else
                suivant(avant);
            return true;
        }
    }
    return QTableView::eventFilter(o, e);
}

// Handles lines that are merely drawn, since the real field and button receive the presses that
// fall on them. A tap on a drawn button asks for that line's save without moving the field to it.
void SaisieInventaireVue::mousePressEvent(QMouseEvent* e) {
    qint64 id = 0;
    switch (cibleEn(e->position().toPoint(), &id)) {
        case Cible::champ:
            activer(id, Qt::MouseFocusReason);
            champ_->setCursorPosition(champ_->cursorPositionAt(e->position().toPoint() - champ_->pos()));
            return;
        case Cible::bouton:
            if (!m_->enCours(id)) Q_EMIT validationDemandee(id);
            return;
        case Cible::rien:
            break;
    }
    QTableView::mousePressEvent(e);
}

void SaisieInventaireVue::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    placer();
}

void SaisieInventaireVue::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    if (!vide_) return;
    vide_->setGeometry(viewport()->rect());
    placer();
}

void SaisieInventaireVue::updateGeometries() {
    QTableView::updateGeometries();
    if (!vide_) return;
    vide_->setGeometry(viewport()->rect());
    placer();
}

void SaisieInventaireVue::majVide() {
    vide_->setGeometry(viewport()->rect());
    vide_->setVisible(m_->rowCount() == 0);
}

void SaisieInventaireVue::animer() {
    if (!m_->aDesEnregistrements()) {
        anim_->stop();
        return;
    }
    // At 24 degrees every 40 ms a full turn takes 15 ticks, or 600 ms.
    angle_ = (angle_ + 24) % 360;
    delegue_->definirAngle(angle_);
    // Only the rows in view that are saving turn.
    const int premiere = std::max(0, rowAt(0));
    // rowAt() gives -1 below the last row, so a short list falls back to its last row. An empty
    // list then ends at -1 and the loop does not run.
    int derniere = rowAt(viewport()->height() - 1);
    if (derniere < 0) derniere = m_->rowCount() - 1;
    for (int r = premiere; r <= derniere; ++r)
        for (int s = 0; s < m_->cotes(); ++s)
            if (m_->enCours(m_->ligneId(r, s))) {
                viewport()->update(rectRangee(r));
                break;
            }
}
