#pragma once
// The list of an inventory entry sheet: a table over the sheet's model that draws its rows (wide rows,
// or cards in the compact layout) and holds one real entry field, with its confirm button, placed over
// the line being typed in. Every other line is drawn, so only the rows in view cost anything; the
// field follows its line through scrolling, searches that keep it and saves of other lines, and keeps
// its text, focus and cursor meanwhile. Tab moves from a field to its button, then to the next field.

#include <QStyledItemDelegate>
#include <QTableView>

class Indicateur;
class QLabel;
class QLineEdit;
class QTimer;
class QToolButton;
class SaisieInventaireModele;

namespace saisievue {

// Where the parts of one row stand, in the view's coordinates; side 0 is the line (or the shop line),
// side 1 the warehouse line of a combined row.
struct Zones {
    QRect fond, nom, legende;
    QRect systeme[2], champ[2], bouton[2], ecart[2];
};
Zones zones(const QRect& rangee, bool compact, bool combine, const QFontMetrics& fm);
int hauteurRangee(bool compact, bool combine, const QFontMetrics& fm);
// The wide layout's column widths and the gap between the two groups of a combined row.
inline constexpr int kMarge = 8;
inline constexpr int kSysteme = 90, kCompte = 100, kEcart = 70;
inline constexpr int kSystemeC = 56, kCompteC = 74, kEcartC = 52, kEntreGroupes = 8;

}  // namespace saisievue

class SaisieInventaireDelegue : public QStyledItemDelegate {
    Q_OBJECT
public:
    SaisieInventaireDelegue(const SaisieInventaireModele& modele, QObject* parent = nullptr);
    void definirCompact(bool oui) { compact_ = oui; }
    void definirAngle(int a) { angle_ = a; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const SaisieInventaireModele& m_;
    bool compact_ = false;
    int angle_ = 0;
};

class SaisieInventaireVue : public QTableView {
    Q_OBJECT
public:
    SaisieInventaireVue(SaisieInventaireModele* modele, QWidget* parent = nullptr);

    void definirCompact(bool oui);
    bool compact() const { return compact_; }
    // Puts the field on a line (scrolled into view), focused; false when the search hides it.
    bool activer(qint64 ligneId, Qt::FocusReason raison = Qt::OtherFocusReason);
    qint64 ligneActive() const { return active_; }
    QLineEdit* champ() const { return champ_; }
    QToolButton* bouton() const { return valider_; }
    // The row and side under a point of the viewport: what a tap there does.
    enum class Cible { rien, champ, bouton };
    Cible cibleEn(const QPoint& p, qint64* ligneId) const;
    QRect rectRangee(int rangee) const;

Q_SIGNALS:
    void validationDemandee(qint64 ligneId);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* e) override;
    void updateGeometries() override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void masquerColonnes();
    void placer();
    void suivant(bool avant);
    void animer();
    void majVide();

    SaisieInventaireModele* m_;
    SaisieInventaireDelegue* delegue_;
    bool compact_ = false;
    qint64 active_ = 0;
    // Made after the table, which lays itself out while it is being built.
    QLineEdit* champ_ = nullptr;
    QToolButton* valider_ = nullptr;
    Indicateur* attente_ = nullptr;
    QLabel* vide_ = nullptr;
    QTimer* anim_ = nullptr;
    int angle_ = 0;
};
