#pragma once
// The desktop's own dialogs and pop-up menus, behind one interface: screens get one injected and never
// open a system dialog themselves, so a test answers in the dialog's place.

#include <QString>

class QAction;
class QMenu;
class QPoint;
class QWidget;

class DialoguesSysteme {
public:
    virtual ~DialoguesSysteme() = default;
    // The chosen file's path; empty when cancelled. `dossier`: where the dialog opens (empty: the
    // user's own folder).
    virtual QString fichierAOuvrir(QWidget* parent, const QString& titre, const QString& filtre,
                                   const QString& dossier = {}) = 0;
    virtual QString fichierAEnregistrer(QWidget* parent, const QString& titre, const QString& nomPropose,
                                        const QString& filtre) = 0;
    // The action chosen in a pop-up menu shown at a global position; null when dismissed.
    virtual QAction* choixMenu(QMenu* menu, const QPoint& position) = 0;

    // The desktop's (Qt's) dialogs.
    static DialoguesSysteme& systeme();
};
