#pragma once
// The modal dialog of the application, drawn inside the main window over a dimmed backdrop: a rounded
// card with a title row (pictogram + text), a content area and a row of actions. A tap on the
// backdrop or Escape closes it when `fermableDehors` holds. It deletes itself once closed, so callers
// keep a QPointer and react to `ferme`.
//
//   auto* d = new DialogueSuperpose(this, responsiveDialogWidth(this, 380));
//   d->definirTitre(icones::cadenas, QStringLiteral("Changer mon mot de passe"));
//   d->contenu()->addWidget(...);
//   d->ajouterAction(bouton);
//   connect(d, &DialogueSuperpose::ferme, this, [](int r) { … });
//   d->ouvrir();

#include "core/widgets/couche_modale.h"
#include "core/widgets/icones.h"

#include <QColor>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class DialogueSuperpose : public CoucheModale {
    Q_OBJECT
public:
    // The dialog covers contexte->window(); `largeur` is the card's content width.
    DialogueSuperpose(QWidget* contexte, int largeur);

    void definirTitre(icones::Glyphe g, const QString& texte, const QColor& couleurIcone = {}, int taillePx = 17);
    // The same, the pictogram in a role of the theme in force (repainted at a theme switch).
    void definirTitre(icones::Glyphe g, const QString& texte, RoleCouleur role, int taillePx = 17);
    // Another text under the same pictogram and font.
    void changerTexteTitre(const QString& texte);
    QVBoxLayout* contenu() const { return contenu_; }
    QHBoxLayout* actions() const { return actions_; }
    void ajouterAction(QWidget* w);
    void definirRayon(int r);
    QFrame* carte() const { return carte_; }

    // The dialogs open over a window, topmost first (tests).
    static QList<DialogueSuperpose*> ouverts(QWidget* fenetre) { return ouvertesDe<DialogueSuperpose>(fenetre); }

protected:
    void placerSurface() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    // The title takes its natural size again.
    void libererTitre();

    QFrame* carte_ = nullptr;
    QLabel* titreIcone_ = nullptr;
    QLabel* titre_ = nullptr;
    QWidget* ligneTitre_ = nullptr;
    QVBoxLayout* contenu_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    int largeur_;
    // The title keeps its size while its text changes (changerTexteTitre).
    bool titreFige_ = false;
    // Where the card stood for this size of window: an error line that appears makes it grow
    // downwards, it does not jump.
    int haut_ = -1;
    QSize tailleFenetre_;
};
