#pragma once
// The small controls of the devices settings tab. Each one shows what it is given and reports taps to
// its callback; none keeps a value of its own: the tab changes its settings and builds the page again.

#include "core/widgets/icones.h"

#include <QAbstractButton>
#include <QFrame>
#include <QPushButton>
#include <QStringList>
#include <QWidget>

#include <functional>

class Indicateur;
class QVariantAnimation;
class QComboBox;
class QLabel;
class QToolButton;

namespace peripheriques_ui {

using Tap = std::function<void()>;

// The accent of the theme in force, readable on its cards.
QColor accent();

// A choice tile, selected or not. A tile built again after its choice changed passes from its old
// look to the new one over kAnimationMs.
class Tuile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kAnimationMs = 150;

    Tuile(bool selectionne, Tap tap, QWidget* parent);
    bool selectionne() const { return selectionne_; }
    // 0 the look of a tile not selected, 1 of a selected one; in between while it changes.
    qreal progression() const { return progression_; }
    // The tile was `avant` (selected or not) when last drawn: its look moves from there.
    void animerDepuis(bool avant);
    bool animationEnCours() const;

protected:
    // The frame: its border thickens and takes the accent, its tint comes in, with the progression.
    void peindreCadre(QPainter& p) const;
    QColor couleurChoix(const QColor& neutre) const;

private:
    bool selectionne_;
    qreal progression_;
    QVariantAnimation* animation_ = nullptr;
};

// A connection tile: the icon above the label; accent-coloured, bold and tinted when selected.
class TypeBtn : public Tuile {
    Q_OBJECT
public:
    TypeBtn(const QString& label, icones::Glyphe g, bool selectionne, Tap tap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {104, 74}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    icones::Glyphe glyphe_;
};

// A format tile: a receipt icon, the title in bold and the subtitle under it.
class FormatBtn : public Tuile {
    Q_OBJECT
public:
    FormatBtn(const QString& titre, const QString& sousTitre, bool selectionne, Tap tap, QWidget* parent = nullptr);
    QString sousTitre() const { return sousTitre_; }
    QSize sizeHint() const override { return {150, 58}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QString sousTitre_;
};

// A radio icon and its label on one line; a tap runs the callback, also when already selected.
class RadioBtn : public QAbstractButton {
    Q_OBJECT
public:
    RadioBtn(const QString& label, bool selectionne, Tap tap, QWidget* parent = nullptr);
    bool selectionne() const { return selectionne_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {60, 30}; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool selectionne_;
};

// The label over a box: minus, the value without decimals, plus; steps of one within the bounds.
class StepperNumerique : public QWidget {
    Q_OBJECT
public:
    StepperNumerique(const QString& label, double valeur, double min, double max, std::function<void(double)> change,
                     QWidget* parent = nullptr);
    QToolButton* moins() const { return moins_; }
    QToolButton* plus() const { return plus_; }
    QString valeurAffichee() const;

private:
    QToolButton* moins_;
    QToolButton* plus_;
    QLabel* valeur_;
};

// A drop-down of the serial ports and its scan button. The box also takes a typed device path (a
// port the scan cannot see, such as a pseudo-terminal or a /dev/serial/by-id link), announced when
// the typing ends; a chosen port absent from the list still shows, first.
class PortComSelector : public QWidget {
    Q_OBJECT
public:
    PortComSelector(const QStringList& ports, const QString& choisi, bool scan, std::function<void(QString)> change,
                    Tap scanner, QWidget* parent = nullptr);
    QComboBox* liste() const { return liste_; }
    QPushButton* boutonScan() const { return scan_; }

private:
    QComboBox* liste_;
    QPushButton* scan_;
};

// The chosen Bluetooth device: a green box with its name over its address and a close button.
class AppareilSelectionne : public QFrame {
    Q_OBJECT
public:
    AppareilSelectionne(const QString& nom, const QString& adresse, Tap effacer, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// A push button that, while its action runs, is disabled and shows a small ring and its busy label.
class BoutonAction : public QPushButton {
    Q_OBJECT
public:
    BoutonAction(const QString& texte, const QString& texteOccupe, icones::Glyphe g, bool occupe, Tap tap,
                 QWidget* parent = nullptr, const char* variante = "rempli");
    bool occupe() const { return occupe_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    bool occupe_;
    Indicateur* anneau_ = nullptr;
};

}  // namespace peripheriques_ui
