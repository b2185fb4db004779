/*
 * Supplies the pieces a list screen is assembled from: the page's column, its title and filter
 * bars, the texts and table of the list area, and the notice of a failed read. The free functions
 * keep no state and return widgets for the caller to place or fill further. EchecLecture uses its
 * own visibility as its state, so showing or hiding it is what records a failure. Its phrase()
 * also serves choixIllisibles, which keeps the wording the same in a list and in a drop-down.
 */
#include "screens/shared/widgets/cadre_liste_periode.h"

#include "core/widgets/apparence.h"
#include "screens/shared/widgets/barre_periode.h"
#include "screens/shared/widgets/barre_titre.h"
#include "screens/shared/widgets/filtre_chip.h"
#include "screens/shared/widgets/mise_en_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace listeperiode {

// The margins go on the inner column only, so the title strip reaches the screen's edges. The
// screen must not have a layout yet, as Qt refuses a second one on the same widget.
QVBoxLayout* page(QWidget* ecran, QWidget* titre, const QMargins& marges) {
    auto* v = new QVBoxLayout(ecran);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(titre);
    auto* contenu = new QWidget(ecran);
    auto* c = new QVBoxLayout(contenu);
    c->setContentsMargins(marges);
    c->setSpacing(8);
    v->addWidget(contenu, 1);
    return c;
}

QWidget* titreActualiser(QWidget* ecran, icones::Glyphe glyphe, const QString& titre, const QString& nom,
                         std::function<void()> actualiser) {
    BarreTitre t = barreTitre(ecran, glyphe, titre);
    auto* bouton =
        miseenpage::bouton(QString(), {.nom = nom, .variante = "texte", .glyphe = icones::actualiser}, t.barre);
    // The function is connected as it is, without a test, so it must hold a target. With the
    // screen as context, the connection ends when the screen is destroyed.
    QObject::connect(bouton, &QPushButton::clicked, ecran, std::move(actualiser));
    t.disposition->addWidget(bouton);
    return t.barre;
}

Filtres filtres(QWidget* contenu, const QString& nom, std::optional<QDate> du, std::optional<QDate> au,
                const QDate& dernierJour) {
    Filtres f;
    f.barre = new QWidget(contenu);
    f.barre->setObjectName(nom);
    f.flux = new FluxCentre(f.barre, 10, 8);
    f.periode = new BarrePeriode(du, au, f.barre);
    f.periode->definirDernierJour(dernierJour);
    f.flux->addWidget(f.periode);
    return f;
}

QLabel* texteAttente(QWidget* pile, const QString& texte) {
    auto* attente = new QLabel(texte, pile);
    attente->setAlignment(Qt::AlignCenter);
    return attente;
}

QLabel* texteVide(QWidget* pile, const QString& texte, const QString& nom) {
    auto* vide = new QLabel(texte, pile);
    vide->setObjectName(nom);
    vide->setAlignment(Qt::AlignCenter);
    apparence::ton(vide, apparence::Ton::secondaire);
    return vide;
}

QTableView* table(QWidget* pile, const QString& nom, QAbstractItemModel* modele, int hauteur, bool alternee) {
    auto* t = new QTableView(pile);
    t->setObjectName(nom);
    // The view does not take ownership of the model, which must be kept alive elsewhere. With a
    // null model the caller sets one later.
    if (modele) t->setModel(modele);
    t->verticalHeader()->hide();
    // The hidden vertical header still decides the row height, so the size is set on it.
    t->verticalHeader()->setDefaultSectionSize(hauteur);
    t->setSelectionMode(QAbstractItemView::NoSelection);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setShowGrid(false);
    t->setWordWrap(false);
    t->setTextElideMode(Qt::ElideRight);
    t->setAlternatingRowColors(alternee);
    return t;
}

EchecLecture::EchecLecture(QWidget* parent, const QString& quoi, std::function<void()> relire)
    : QFrame(parent), quoi_(quoi) {
    setObjectName(QStringLiteral("echecLecture"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(14, 8, 14, 8);
    h->setSpacing(12);
    texte_ = new QLabel(this);
    texte_->setObjectName(QStringLiteral("texteEchecLecture"));
    texte_->setWordWrap(true);
    apparence::ton(texte_, apparence::Ton::erreur);
    apparence::texte(texte_, 14, 600);
    h->addWidget(texte_, 1);
    reessayer_ = miseenpage::bouton(QStringLiteral("Réessayer"),
                                    {.nom = QStringLiteral("reessayerLecture"),
                                     .variante = "contour",
                                     .glyphe = icones::actualiser,
                                     .hauteurMin = 32,
                                     .main = true},
                                    this);
    QObject::connect(reessayer_, &QPushButton::clicked, this, std::move(relire));
    h->addWidget(reessayer_, 0, Qt::AlignVCenter);
    // Starts hidden, because enEchec() reads !isHidden(): no failure is reported before a read has
    // failed.
    hide();
}

void EchecLecture::echoue(bool injoignable) {
    texte_->setText(phrase(quoi_, injoignable));
    show();
}

// isHidden() rather than !isVisible(): a notice shown while its screen is itself out of view still
// counts as a failure and gives its text.
QString EchecLecture::texte() const { return isHidden() ? QString() : texte_->text(); }

// The subject comes with its article: "les clients" with injoignable true gives "Impossible de
// lire les clients : le serveur ne répond pas".
QString EchecLecture::phrase(const QString& quoi, bool injoignable) {
    return QStringLiteral("Impossible de lire ") + quoi +
           (injoignable ? QStringLiteral(" : le serveur ne répond pas")
                        : QStringLiteral(" : la base de données a refusé la lecture"));
}

// The former choices and the selection are dropped. The single line carries an invalid QVariant,
// so code reading the current data gets no value from it.
void choixIllisibles(QComboBox* liste, const QString& quoi, bool injoignable) {
    liste->clear();
    liste->addItem(EchecLecture::phrase(quoi, injoignable), QVariant());
    // A QComboBox has a QStandardItemModel by default; with another kind of model the cast gives
    // null and the line stays enabled.
    if (auto* m = qobject_cast<QStandardItemModel*>(liste->model()))
        if (QStandardItem* i = m->item(0)) i->setFlags(i->flags() & ~Qt::ItemIsEnabled);
    // Disabling a line stops the user from picking it, but code can still make it current, so the
    // closed box shows the sentence.
    liste->setCurrentIndex(0);
}

}  // namespace listeperiode
