/*
 * Parses each section's Markdown once into a text document and shows the sections as cards that
 * fold open, filtered by a search field. A change in the field throws the cards away and builds
 * new ones for the positions that filtrerManuel returns. The documents belong to the screen and
 * outlast the cards, which borrow them by position, so sections_ and documents_ must stay in step.
 * Cards start open during a search and closed otherwise. Fonts and colours are written into the
 * documents, and again at paint time when the theme has changed.
 */
#include "screens/aide/manuel_screen.h"

#include "core/theme/app_theme.h"
#include "core/widgets/bouton_icone.h"
#include "core/widgets/pictogramme.h"
#include "screens/aide/composants_aide.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Sizes of the page are given in pixels; the document takes points (96 dpi).
constexpr qreal pt(qreal px) { return px * 0.75; }

// Headings navy, paragraphs in the main text colour with a line height of 1.55. On the dark panel the
// navy would not read: the headings take a light blue there.
void styler(QTextDocument* d, bool sombre) {
    // 13 pixels give 9.75 points at the 96 dpi assumed by pt(), and the 13.5 of the headings gives
    // 10.125.
    QFont base(QStringLiteral("Roboto"));
    base.setPointSizeF(pt(13));
    d->setDefaultFont(base);
    d->setDocumentMargin(0);
    const ThemeTolvane& theme = sombre ? AppTheme::dark() : AppTheme::light();
    const QColor texte = theme.couleur(RoleCouleur::texte);
    const QColor titre = theme.couleur(RoleCouleur::intertitre);
    QTextCursor c(d);
    // Groups the changes of all the blocks into one edit, so the document is not laid out again
    // after each of them.
    c.beginEditBlock();
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
        QTextBlockFormat bf = b.blockFormat();
        const bool estTitre = bf.headingLevel() > 0;
        if (estTitre) {
            // The first heading gets no space above, since the card's header already stands over
            // it.
            bf.setTopMargin(b == d->begin() ? 0 : 12);
            bf.setBottomMargin(4);
            bf.setLineHeight(100, QTextBlockFormat::ProportionalHeight);
        } else {
            bf.setTopMargin(0);
            bf.setBottomMargin(6);
            bf.setLineHeight(155, QTextBlockFormat::ProportionalHeight);
        }
        c.setPosition(b.position());
        // Replaces the block's whole format. bf started as a copy of the existing one, so the
        // heading level survives and a later restyle can still tell headings from paragraphs.
        c.setBlockFormat(bf);
        // length() counts the block's separator, so one is taken off: "Stock" at position 0 has
        // length 6 and the selection runs from 0 to 5.
        c.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        f.setForeground(estTitre ? titre : texte);
        // The Markdown import gives headings a relative size step; zero cancels it so that the
        // point size set below is the one used.
        f.setProperty(QTextFormat::FontSizeAdjustment, 0);
        f.setFontPointSize(pt(estTitre ? 13.5 : 13));
        if (estTitre) f.setFontWeight(QFont::Bold);
        // Merging leaves the properties not set in f alone, so bold button names and italic paths
        // in a paragraph keep their look.
        c.mergeCharFormat(f);
    }
    c.endEditBlock();
}

// A section's body: its document drawn at the width given, as tall as the text.
class CorpsMarkdown : public QWidget {
public:
    CorpsMarkdown(QTextDocument* d, QWidget* parent) : QWidget(parent), d_(d) { preparer(); }

protected:
    void resizeEvent(QResizeEvent*) override { ajuster(); }
    void paintEvent(QPaintEvent*) override {
        // A theme change is noticed here, at the next paint. Restyling can alter the text's
        // height, so the widget is measured again before drawing.
        if (preparer()) ajuster();
        // The document remembers the last width it was given, possibly by an earlier card, so it
        // is set again before drawing.
        d_->setTextWidth(width());
        QPainter p(this);
        d_->drawContents(&p);
    }
    void showEvent(QShowEvent*) override { ajuster(); }

private:
    // Restyles the document when the theme changed since it was styled; true when it did.
    bool preparer() {
        const bool sombre = AppTheme::estSombre();
        // The flag is kept on the document, not on this widget, so a card rebuilt by a search
        // finds its document already styled. An invalid property means it was never styled.
        if (d_->property("sombre").isValid() && d_->property("sombre").toBool() == sombre) return false;
        styler(d_, sombre);
        d_->setProperty("sombre", sombre);
        return true;
    }
    void ajuster() {
        d_->setTextWidth(width());
        // Rounded up so the last line is not cut: a height of 100.2 gives 101.
        const int h = int(std::ceil(d_->size().height()));
        // setFixedHeight leads back here through resizeEvent; the test ends that loop once the
        // height is right.
        if (h != height()) setFixedHeight(h);
    }

    QTextDocument* d_;
};

// A card of the list: the section's title as the header of a tile that opens on its body.
class CarteSection : public QFrame {
public:
    CarteSection(const ManuelSection& s, QTextDocument* d, bool ouverte, QWidget* parent)
        : QFrame(parent), titre_(s.titre) {
        auto* v = new QVBoxLayout(this);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        entete_ = new ZoneCliquable(this);
        entete_->setCursor(Qt::PointingHandCursor);
        auto* h = new QHBoxLayout(entete_);
        h->setContentsMargins(16, 14, 14, 14);
        auto* t = new Libelle(s.titre, 14, 700, aide::texte, entete_);
        t->setObjectName(QStringLiteral("titreSection"));
        chevron_ = new Pictogramme(icones::deplier, 22, Pictogramme::secondaire(), entete_);
        h->addWidget(t, 1);
        h->addWidget(chevron_);
        v->addWidget(entete_);
        corps_ = new QWidget(this);
        auto* cv = new QVBoxLayout(corps_);
        cv->setContentsMargins(16, 0, 16, 16);
        cv->addWidget(new CorpsMarkdown(d, corps_));
        v->addWidget(corps_);
        entete_->basculer = [this] { definirOuverte(!ouverte_); };
        // Comes last because definirOuverte uses corps_ and chevron_, which must exist by then.
        definirOuverte(ouverte);
    }
    bool ouverte() const { return ouverte_; }
    QString titre() const { return titre_; }
    void definirOuverte(bool o) {
        ouverte_ = o;
        corps_->setVisible(o);
        chevron_->definirGlyphe(o ? icones::replier : icones::deplier);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(aide::bordure(), 1));
        p.setBrush(aide::panneau());
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    QString titre_;
    ZoneCliquable* entete_;
    Pictogramme* chevron_;
    QWidget* corps_;
    bool ouverte_ = false;
};

// The search field's frame: the panel colour, a navy border of 1.4 while the field has the keyboard.
class CadreRecherche : public QWidget {
public:
    using QWidget::QWidget;
    QWidget* champ = nullptr;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool focus = champ && champ->hasFocus();
        // The border is inset by half this width, 0.7 with the focus and 0.5 without, so the
        // thicker line stays inside the frame too.
        const qreal l = focus ? 1.4 : 1.0;
        p.setPen(QPen(focus ? AppTheme::couleur(RoleCouleur::primaire) : aide::bordure(), l));
        p.setBrush(aide::panneau());
        p.drawRoundedRect(QRectF(rect()).adjusted(l / 2, l / 2, -l / 2, -l / 2), 10, 10);
    }
};

// The focus goes to the field and not to its frame, so the frame would not redraw its border by
// itself. This filter watches the field and asks for the repaint; the frame is its parent and
// deletes it.
class SuiviFocus : public QObject {
public:
    explicit SuiviFocus(QWidget* cadre) : QObject(cadre), cadre_(cadre) {}

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut) cadre_->update();
        // The base filter returns false, so the field still receives the event.
        return QObject::eventFilter(o, e);
    }

private:
    QWidget* cadre_;
};

}  // namespace

ManuelScreen::ManuelScreen(const QString& cle, QWidget* parent) : QWidget(parent), sections_(sectionsManuel()) {
    setProperty("cle", cle);
    for (const ManuelSection& s : sections_) {
        auto d = std::make_unique<QTextDocument>();
        d->setMarkdown(s.corps);
        documents_.push_back(std::move(d));
    }
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(new TitreBarAide(icones::livre, QStringLiteral("Manuel d'utilisation"), RoleCouleur::ardoise, this));

    auto* cadre = new CadreRecherche(this);
    cadre->setFixedHeight(46);
    auto* h = new QHBoxLayout(cadre);
    h->setContentsMargins(12, 0, 6, 0);
    h->setSpacing(8);
    h->addWidget(new Pictogramme(icones::loupe, 20, Pictogramme::secondaire(), cadre));
    champ_ = new QLineEdit(cadre);
    champ_->setObjectName(QStringLiteral("rechercheManuel"));
    champ_->setPlaceholderText(QStringLiteral("Rechercher dans le manuel (ex. \"jumelage\", \"ticket\"...)"));
    champ_->installEventFilter(new SuiviFocus(cadre));
    cadre->champ = champ_;
    h->addWidget(champ_, 1);
    auto* effacer = new BoutonIcone(icones::fermer, Pictogramme::secondaire(), QStringLiteral("Effacer"), cadre, 18);
    effacer->setObjectName(QStringLiteral("effacerRecherche"));
    effacer->hide();
    effacer_ = effacer;
    h->addWidget(effacer_);
    auto* marge = new QWidget(this);
    auto* mh = new QVBoxLayout(marge);
    mh->setContentsMargins(16, 14, 16, 10);
    mh->addWidget(cadre);
    v->addWidget(marge);

    liste_ = new QWidget;
    listeLayout_ = new QVBoxLayout(liste_);
    listeLayout_->setContentsMargins(16, 0, 16, 16);
    listeLayout_->setSpacing(10);
    zone_ = miseenpage::zoneDefilante(liste_, this);
    v->addWidget(zone_, 1);
    aucunResultat_ = new Libelle(QString(), 14, 400, aide::texteDiscret, this);
    aucunResultat_->setObjectName(QStringLiteral("aucunResultat"));
    aucunResultat_->setAlignment(Qt::AlignCenter);
    aucunResultat_->setWordWrap(true);
    aucunResultat_->hide();
    v->addWidget(aucunResultat_, 1);

    connect(champ_, &QLineEdit::textChanged, this, &ManuelScreen::rechercher);
    // Clearing the field emits textChanged, which goes on to rechercher, so the button needs no
    // rebuild of its own.
    connect(effacer, &QToolButton::clicked, this, [this] { champ_->clear(); });
    // The field starts empty and has emitted nothing yet, so the first list is built by a direct
    // call.
    reconstruire();
}

ManuelScreen::~ManuelScreen() = default;

void ManuelScreen::rechercher(const QString& texte) {
    recherche_ = texte;
    reconstruire();
}

// Empties the layout, then adds one new card per position kept. Typing "csv" leaves the single
// card at position 9, open; clearing the field brings back the eleven cards, closed, including
// those opened by hand before. Without a result the list gives its place to the message.
void ManuelScreen::reconstruire() {
    const bool active = !recherche_.trimmed().isEmpty();
    effacer_->setVisible(active);
    miseenpage::vider(listeLayout_);
    const QList<int> gardees = filtrerManuel(sections_, recherche_);
    for (int i : gardees)
        listeLayout_->addWidget(new CarteSection(sections_[i], documents_[size_t(i)].get(), active, liste_));
    listeLayout_->addStretch(1);
    const bool vide = gardees.isEmpty();
    aucunResultat_->setText(vide ? QStringLiteral("Aucun résultat pour \"%1\".").arg(recherche_) : QString());
    aucunResultat_->setVisible(vide);
    zone_->setVisible(!vide);
}

// Children come in the order they were created, which is the manual's order. The layout test
// leaves out a card that is still a child but no longer displayed; tuilesOuvertes uses the same
// walk, so both lists match by position.
QStringList ManuelScreen::titresAffiches() const {
    QStringList r;
    for (auto* c : liste_->findChildren<CarteSection*>(QString(), Qt::FindDirectChildrenOnly))
        if (listeLayout_->indexOf(c) >= 0) r << c->titre();
    return r;
}

QList<bool> ManuelScreen::tuilesOuvertes() const {
    QList<bool> r;
    for (auto* c : liste_->findChildren<CarteSection*>(QString(), Qt::FindDirectChildrenOnly))
        if (listeLayout_->indexOf(c) >= 0) r << c->ouverte();
    return r;
}

// Asks whether the button would show if the screen did, so the answer is right even before the
// screen itself is displayed.
bool ManuelScreen::boutonEffacerVisible() const { return effacer_->isVisibleTo(this); }

QString ManuelScreen::messageAucunResultat() const {
    return aucunResultat_->isVisibleTo(this) ? aucunResultat_->text() : QString();
}

// The position counts the displayed cards, not the manual's sections: after a search for "csv", 0
// is the section at position 9. The layout test comes before n++, so other children are not
// counted. A position out of range changes nothing.
void ManuelScreen::basculerTuile(int position) {
    int n = 0;
    for (auto* c : liste_->findChildren<CarteSection*>(QString(), Qt::FindDirectChildrenOnly))
        if (listeLayout_->indexOf(c) >= 0 && n++ == position) c->definirOuverte(!c->ouverte());
}

void ManuelScreen::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), aide::fondPage()); }
