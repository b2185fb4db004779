/*
 * Assembles the title row and the action cards from plain Qt widgets. A card's constructor puts
 * title, description and an empty slot on the left, then a spinner and the button. The card starts
 * no work itself: its owner connects the click and calls definirEnCours at the start and at the
 * end of the work.
 */
#include "screens/donnees/carte_action.h"

#include "core/widgets/apparence.h"
#include "core/widgets/indicateur.h"
#include "screens/donnees/composants_donnees.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace donnees {

QHBoxLayout* ligneTitre(QWidget* parent, icones::Glyphe g, const QString& titre) {
    auto* tete = new QHBoxLayout;
    auto* ic = new QLabel(parent);
    icones::poser(
        ic, g, [] { return accent(); }, 26);
    auto* t = new QLabel(titre, parent);
    t->setObjectName(QStringLiteral("titreEcran"));
    t->setAlignment(Qt::AlignCenter);
    apparence::texte(t, 22, 700);
    tete->addWidget(ic);
    tete->addWidget(t, 1);
    // Matches the pictogram's 26 pixels on the left, so the centred title sits near the middle of
    // the whole row.
    tete->addSpacing(26);
    return tete;
}

CarteAction::CarteAction(icones::Glyphe glyphe, const QString& titre, const QString& description, const QString& action,
                         const QString& actionEnCours, QWidget* parent)
    : QFrame(parent), glyphe_(glyphe), action_(action), actionEnCours_(actionEnCours) {
    setProperty("role", "carte");
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(16, 14, 16, 14);
    h->setSpacing(14);
    auto* gauche = new QVBoxLayout;
    gauche->setSpacing(4);
    auto* t = new QLabel(titre, this);
    t->setObjectName(QStringLiteral("titreCarte"));
    apparence::texte(t, 15, 700);
    gauche->addWidget(t);
    gauche->addWidget(texte(description, this, 13, apparence::Ton::secondaire));
    corps_ = new QVBoxLayout;
    gauche->addLayout(corps_);
    h->addLayout(gauche, 1);
    indicateur_ = new Indicateur(18, {}, this);
    // A hidden widget takes no room in the layout, so the idle card shows no gap before its
    // button.
    indicateur_->hide();
    h->addWidget(indicateur_);
    bouton_ = new QPushButton(action, this);
    bouton_->setObjectName(QStringLiteral("boutonCarte"));
    bouton_->setProperty("variante", "rempli");
    bouton_->setMinimumHeight(38);
    bouton_->setIcon(icones::icone(glyphe, RoleCouleur::surAccent));
    h->addWidget(bouton_, 0, Qt::AlignVCenter);
}

// The disabled button blocks a second click while the work runs; the idle text and icon come back
// from the values kept at construction.
void CarteAction::definirEnCours(bool enCours) {
    bouton_->setEnabled(!enCours);
    bouton_->setText(enCours ? actionEnCours_ : action_);
    bouton_->setIcon(enCours ? QIcon() : icones::icone(glyphe_, RoleCouleur::surAccent));
    indicateur_->setVisible(enCours);
}

}  // namespace donnees
