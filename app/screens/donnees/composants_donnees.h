#pragma once
// Pieces shared by the backup and restore screens: the banner of a post that is not the server post,
// the row of one backup file and the frequency chip.

#include <QFileInfo>
#include <QFrame>

#include <functional>

#include "core/widgets/apparence.h"

class QLabel;
class QLayout;
class QVBoxLayout;

namespace donnees {

// The accent of the icons; a wrapped text of the vocabulary; emptying a layout being rebuilt.
QColor accent();
QLabel* texte(const QString& t, QWidget* parent, int taille = 13, apparence::Ton ton = apparence::Ton::aucun);
void vider(QLayout* l);
// The page's body: a scrolled, centred column at most 760 pixels wide, to fill with the sections.
QVBoxLayout* colonneDefilante(QWidget* page);

// "Disponible uniquement sur le poste serveur (MariaDB installé)."
class BanniereServeurRequis : public QFrame {
public:
    explicit BanniereServeurRequis(QWidget* parent = nullptr);
};

// One backup file: checkbox (when selectable), icon, name over date and size, then a delete or a
// restore button.
class FichierTile : public QFrame {
public:
    FichierTile(const QFileInfo& fichier, bool modeRestauration, bool selectionne, std::function<void()> onSelection,
                std::function<void()> onSupprimer, std::function<void()> onRestaurer, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> onSelection_;
};

// A rounded frequency chip; a tap runs `onTap`.
class ChoixIntervalle : public QFrame {
public:
    ChoixIntervalle(const QString& libelle, bool selectionne, std::function<void()> onTap, QWidget* parent = nullptr);

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    std::function<void()> onTap_;
};

}  // namespace donnees
