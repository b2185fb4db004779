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

#include "core/widgets/icones.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class DialogueSuperpose : public QWidget {
    Q_OBJECT
public:
    // The dialog covers contexte->window(); `largeur` is the card's content width.
    DialogueSuperpose(QWidget* contexte, int largeur);
    ~DialogueSuperpose() override;

    void definirTitre(icones::Glyphe g, const QString& texte, const QColor& couleurIcone = {}, int taillePx = 17);
    QVBoxLayout* contenu() const { return contenu_; }
    QHBoxLayout* actions() const { return actions_; }
    void ajouterAction(QWidget* w);
    void definirFermableDehors(bool oui) { fermableDehors_ = oui; }
    void definirRayon(int r);
    QFrame* carte() const { return carte_; }

    void ouvrir();
    // Closes (once) with a result, then deletes itself.
    void fermer(int resultat = 0);
    bool estFerme() const { return ferme_; }

    // The dialogs open over a window, topmost first (tests).
    static QList<DialogueSuperpose*> ouverts(QWidget* fenetre);

Q_SIGNALS:
    void ferme(int resultat);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;
    bool focusNextPrevChild(bool suivant) override;

private:
    void placer();

    QFrame* carte_ = nullptr;
    QLabel* titreIcone_ = nullptr;
    QLabel* titre_ = nullptr;
    QWidget* ligneTitre_ = nullptr;
    QVBoxLayout* contenu_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    int largeur_;
    bool fermableDehors_ = true;
    bool ferme_ = false;
    QPointer<QWidget> focusAvant_;
};
