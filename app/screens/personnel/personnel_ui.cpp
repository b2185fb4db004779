/*
 * Builds the small widgets that the personnel screens and dialogs are assembled from, and applies
 * the common settings to their tables. Widgets passed in are moved under a new parent, so Qt
 * deletes them with the piece that holds them and callers must not delete them separately.
 * Catalogue rows are made first by ligneCatalogue and then handed to grilleDeuxColonnes, which
 * spreads them over two columns.
 */
#include "screens/personnel/personnel_ui.h"

#include "core/utils/bornes_saisie.h"
#include "core/theme/app_theme.h"
#include "core/utils/filtres_saisie.h"
#include "core/widgets/apparence.h"
#include "core/widgets/champ_filtre.h"
#include "core/widgets/dialogue_superpose.h"
#include "core/widgets/largeur_dialogue.h"
#include "core/widgets/icones.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace personnelui {

namespace {

// Runs its action on a click that no child took.
class RangCliquable : public QFrame {
public:
    RangCliquable(std::function<void()> tap, QWidget* parent) : QFrame(parent), tap_(std::move(tap)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Qt sends the release to the widget where the press began, so the position can lie
        // outside the row. Dragging off the row before letting go therefore cancels the click. An
        // empty action is skipped.
        if (e->button() == Qt::LeftButton && rect().contains(e->pos()) && tap_) tap_();
    }

private:
    std::function<void()> tap_;
};

}  // namespace

QWidget* champ(const QString& libelle, QWidget* saisie, QWidget* parent, QLabel** erreur) {
    auto* w = new QWidget(parent);
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(3);
    auto* l = new QLabel(libelle, w);
    apparence::texte(l, 12, 600);
    v->addWidget(l);
    saisie->setParent(w);
    v->addWidget(saisie);
    // The error label starts hidden and takes no room until the caller shows it. It belongs to the
    // wrapper, so the pointer handed back is valid only as long as the wrapper lives.
    if (erreur) {
        *erreur = new QLabel(w);
        apparence::texte(*erreur, 11);
        apparence::ton(*erreur, apparence::Ton::erreur);
        (*erreur)->hide();
        v->addWidget(*erreur);
    }
    return w;
}

QLineEdit* champMontant(const QString& nom, QWidget* parent) {
    auto* c = new QLineEdit(parent);
    c->setObjectName(nom);
    c->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only a hint for on-screen keyboards. What is typed on a physical one is held back by the
    // filter attached below.
    c->setInputMethodHints(Qt::ImhDigitsOnly);
    // A DECIMAL(14,2) column holds 12 digits before the decimal point, so the limit is derived
    // from the column's own two numbers.
    attacherFiltre(c, MontantFormatter(bornes::chiffresEntiers(14, 2)));  // the pay tables: DECIMAL(14,2)
    return c;
}

void ligneTypeMontant(QVBoxLayout* v, QWidget* champType, QWidget* champMontant, bool large) {
    if (!large) {
        v->addWidget(champType);
        v->addWidget(champMontant);
        return;
    }
    auto* h = new QHBoxLayout;
    h->setSpacing(12);
    h->addWidget(champType, 1);
    champMontant->setFixedWidth(150);
    // Top alignment keeps the amount level with the type field when that one grows taller, for
    // example with an error line.
    h->addWidget(champMontant, 0, Qt::AlignTop);
    v->addLayout(h);
}

// With a threshold of 600 and a wanted width of 520, a window of 700 gives 520, one of 500 gives
// 452, and one of 270 would give 222 but is held at 240. Without a context, a window 1280 wide is
// assumed.
int largeur(const QWidget* contexte, int voulue, int seuil) {
    const int w = contexte ? contexte->window()->width() : 1280;
    return w < seuil ? std::max(240, w - 48) : voulue;
}

DialogueSuperpose* avertir(QWidget* contexte, const QString& titre, const QString& message) {
    auto* d = new DialogueSuperpose(contexte, responsiveDialogWidth(contexte, 360));
    d->setObjectName(QStringLiteral("avertissementPersonnel"));
    d->definirTitre(icones::avertissement, titre, RoleCouleur::avertissement);
    auto* l = new QLabel(message, d->carte());
    l->setObjectName(QStringLiteral("texteAvertissement"));
    l->setWordWrap(true);
    d->contenu()->addWidget(l);
    auto* ok = new QPushButton(QStringLiteral("OK"), d->carte());
    ok->setObjectName(QStringLiteral("okAvertissement"));
    ok->setProperty("variante", "rempli");
    // The dialog is also the connection's context object, so the lambda and its bare pointer are
    // dropped when the dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, d, [d] { d->fermer(0); });
    d->ajouterAction(ok);
    d->ouvrir();
    return d;
}

QWidget* grilleDeuxColonnes(const QList<QWidget*>& rangs, QWidget* parent) {
    auto* w = new QWidget(parent);
    w->setObjectName(QStringLiteral("grilleCatalogue"));
    if (rangs.isEmpty()) {
        auto* v = new QVBoxLayout(w);
        auto* l = new QLabel(QStringLiteral("Aucun élément défini"), w);
        l->setObjectName(QStringLiteral("aucunElement"));
        l->setAlignment(Qt::AlignCenter);
        apparence::ton(l, apparence::Ton::secondaire);
        v->addWidget(l);
        return w;
    }
    auto* h = new QHBoxLayout(w);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(24);
    // Rounds up: five rows put indexes 0 to 2 on the left and 3 to 4 on the right. A single row
    // leaves the right column empty, yet it keeps its half of the width through the equal stretch.
    // Same rule as personnelecran::rangsAGauche.
    const int gauche = (int(rangs.size()) + 1) / 2;
    for (int col = 0; col < 2; ++col) {
        auto* c = new QWidget(w);
        c->setObjectName(col == 0 ? QStringLiteral("colonneGauche") : QStringLiteral("colonneDroite"));
        auto* v = new QVBoxLayout(c);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(0);
        for (int i = col == 0 ? 0 : gauche; i < (col == 0 ? gauche : int(rangs.size())); ++i) {
            rangs.at(i)->setParent(c);
            v->addWidget(rangs.at(i));
        }
        // Absorbs the spare height, so the rows of the shorter column stay packed at the top.
        v->addStretch(1);
        h->addWidget(c, 1);
    }
    return w;
}

QWidget* ligneCatalogue(QWidget* contenu, const QList<QWidget*>& actions, std::function<void()> tap, QWidget* parent) {
    auto* r = new RangCliquable(std::move(tap), parent);
    r->setObjectName(QStringLiteral("ligneCatalogue"));
    r->setCursor(Qt::PointingHandCursor);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(6, 8, 6, 8);
    contenu->setParent(r);
    // Mouse events pass through the content and its children to the row, which would otherwise
    // miss clicks taken by a child. The action buttons do not get this attribute and keep their
    // own clicks.
    contenu->setAttribute(Qt::WA_TransparentForMouseEvents);
    h->addWidget(contenu, 1);
    for (QWidget* a : actions) {
        a->setParent(r);
        h->addWidget(a);
    }
    return r;
}

void preparerTable(QTableView* t, const QString& nom) {
    t->setObjectName(nom);
    t->verticalHeader()->hide();
    // The hidden vertical header still decides the height of the rows.
    t->verticalHeader()->setDefaultSectionSize(42);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setFocusPolicy(Qt::NoFocus);
    t->setShowGrid(false);
    t->setWordWrap(false);
    t->setTextElideMode(Qt::ElideRight);
    t->setAlternatingRowColors(true);
    t->horizontalHeader()->setHighlightSections(false);
}

}  // namespace personnelui
