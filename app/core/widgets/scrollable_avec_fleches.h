#pragma once
// The vertical scroll area of long dialogs, with an up and a down arrow button that appear only while
// the content is taller than the area; each press scrolls 60 pixels (150 ms, ease-out), clamped to
// both ends.

#include <QMargins>
#include <QWidget>

class QPropertyAnimation;
class QScrollArea;
class QToolButton;

class ScrollableAvecFleches : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPas = 60;
    ScrollableAvecFleches(QWidget* contenu, QMargins marges, QWidget* parent = nullptr);

    bool debordement() const { return debordement_; }
    QScrollArea* zone() const { return zone_; }
    QToolButton* flecheHaut() const { return haut_; }
    QToolButton* flecheBas() const { return bas_; }
    // Scrolls by `pas` pixels (negative: up), animated.
    void defiler(int pas);

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void verifierDebordement();

    QScrollArea* zone_;
    QToolButton* haut_;
    QToolButton* bas_;
    QPropertyAnimation* animation_;
    bool debordement_ = false;
    bool verificationPrevue_ = false;
};
