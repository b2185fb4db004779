#pragma once
// Small pages shared by many screens: the placeholder of screens not built yet, the page shown to a
// user without a cash register instead of a money screen, and the refusal dialog before a money
// operation. Their colours follow the theme in force at each repaint.

#include "core/widgets/icones.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class DialogueSuperpose;

// A pictogram, a title and a few lines, centred, in the muted colour.
class PageMessage : public QWidget {
    Q_OBJECT
public:
    PageMessage(icones::Glyphe g, QString titre, QStringList lignes, int tailleTitre, QWidget* parent = nullptr);
    QString titre() const { return titre_; }
    QStringList lignes() const { return lignes_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    icones::Glyphe glyphe_;
    QString titre_;
    QStringList lignes_;
    int tailleTitre_;
};

// "Module en cours de développement".
class EcranEnConstruction : public PageMessage {
    Q_OBJECT
public:
    explicit EcranEnConstruction(QWidget* parent = nullptr);
};

// "Aucune caisse assignée", with the way to a register: in the settings for whoever edits the
// accounts (`seRattacher`), through an administrator for the others.
class CaisseRequiseView : public PageMessage {
    Q_OBJECT
public:
    explicit CaisseRequiseView(bool seRattacher, QWidget* parent = nullptr);
};

// "Opération impossible" with the caller's message and "OK"; `fini` runs once it is closed, however
// it closes (dropped when `contexte` is gone). The caller then abandons its operation.
DialogueSuperpose* alerterCaisseRequise(QWidget* contexte, const QString& message, std::function<void()> fini = {});
