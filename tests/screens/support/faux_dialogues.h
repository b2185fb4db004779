#pragma once
// The system dialogs of the tests: each answers what the test set, and keeps what it was asked, so
// a test sees which entries a menu offered and which file name a dialog proposed.

#include "core/widgets/dialogues_systeme.h"

#include <QAction>
#include <QMenu>
#include <QStringList>

class FauxDialogues final : public DialoguesSysteme {
public:
    // The paths the file dialogs answer; empty: cancelled.
    QString fichierOuvert;
    QString fichierEnregistre;
    // The menus answer with their entry whose data is this; empty or absent: dismissed.
    QString entreeMenu;

    // What was asked: the data of each menu's entries, the names the save dialogs proposed, the
    // titles of the file dialogs.
    QList<QStringList> menus;
    QStringList nomsProposes;
    QStringList titres;
    QStringList dossiers;  // where each open-file dialog opened

    QString fichierAOuvrir(QWidget*, const QString& titre, const QString&, const QString& dossier) override {
        titres << titre;
        dossiers << dossier;
        return fichierOuvert;
    }
    QString fichierAEnregistrer(QWidget*, const QString& titre, const QString& nomPropose, const QString&) override {
        titres << titre;
        nomsProposes << nomPropose;
        return fichierEnregistre;
    }
    QAction* choixMenu(QMenu* menu, const QPoint&) override {
        QStringList entrees;
        QAction* choix = nullptr;
        for (QAction* a : menu->actions()) {
            entrees << a->data().toString();
            if (!entreeMenu.isEmpty() && a->data().toString() == entreeMenu) choix = a;
        }
        menus << entrees;
        return choix;
    }
};
