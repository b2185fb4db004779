#pragma once
// The modal sheet that rises from the bottom of the main window over a dimmed backdrop (the editors
// of accounts): rounded top corners, a grip bar, a title row with a close button, a content area and
// a row of actions. Its height is a share of the window's height (`fixe`) or at most that share
// (`auPlus`). A tap on the backdrop or Escape closes it while `fermableDehors` holds. It deletes itself
// once closed; callers keep a QPointer and react to `ferme`.

#include "core/widgets/couche_modale.h"

class QFrame;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;

class FeuilleBas : public CoucheModale {
    Q_OBJECT
public:
    enum class Hauteur { fixe, auPlus };
    static constexpr int kLargeurMax = 760;

    FeuilleBas(QWidget* contexte, double part, Hauteur mode);

    void definirTitre(const QString& texte);
    QString titre() const;
    QVBoxLayout* contenu() const { return contenu_; }
    QHBoxLayout* actions() const { return actions_; }
    QFrame* panneau() const { return panneau_; }
    // A floor under the share of the window (still within the window), for short windows.
    void definirHauteurMin(int h) { hauteurMin_ = h; }

    static QList<FeuilleBas*> ouvertes(QWidget* fenetre) { return ouvertesDe<FeuilleBas>(fenetre); }

protected:
    void placerSurface() override;

private:
    QFrame* panneau_ = nullptr;
    QLabel* titre_ = nullptr;
    QVBoxLayout* contenu_ = nullptr;
    QHBoxLayout* actions_ = nullptr;
    double part_;
    Hauteur mode_;
    int hauteurMin_ = 0;
};
