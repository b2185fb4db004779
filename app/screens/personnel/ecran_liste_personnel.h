#pragma once
// The frame the advances, repayments and sanctions screens share: the title bar with its refresh
// button, the filter bar (the "Du" and "Au" dates, the screen's drop-downs, "Filtrer", the screen's
// buttons; it scrolls sideways on a narrow window), the list with its waiting and empty states, and
// the footer with the count and the totals. Periods and drop-downs change nothing until the screen
// reloads or filters; the screen reads "now" from its clock.

#include "core/utils/horloge.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"

#include <QColor>
#include <QDateTime>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <optional>

class ChampDate;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QAbstractTableModel;

namespace personnelecran {
// The meaning colours of the lists, lighter in the dark theme.
QColor couleurCaisse();
QColor couleurComptable();
QColor couleurSalaire();
QColor couleurRembourse();
// A 10 % tint of a colour over the list's background.
QColor teinte(const QColor& c);
}  // namespace personnelecran

class EcranListePersonnel : public QWidget {
    Q_OBJECT
public:
    int chargementsTermines() const { return termines_; }
    QTableView* table() const { return table_; }
    QLabel* texteNombre() const { return nombre_; }
    ChampDate* champDu() const { return du_; }
    ChampDate* champAu() const { return au_; }
    // Shows the waiting text, the empty text or the rows.
    bool afficheVide() const;

    virtual void _charger() = 0;

signals:
    // A dialog of the screen just opened (tests follow it).
    void dialogOuvert(QWidget* dialogue);

protected:
    EcranListePersonnel(const QString& nom, icones::Glyphe g, const QString& titre, const QString& texteVide,
                        const Horloge& horloge, QWidget* parent);
    // Builds the frame: call once the subclass has set up its model.
    void construireCadre(QAbstractTableModel* modele, QList<int> poids, int actions, const QDateTime& du,
                         const QDateTime& au);
    QComboBox* ajouterChoix(const QString& nom, int largeurMin, std::function<void(const QVariant&)> choisi);
    void ajouterBouton(QPushButton* b);
    QLabel* ajouterTotal(const QString& libelle, const QString& nom, int taille, apparence::Ton ton);
    void montrer(bool chargement, bool vide);
    void termine() { ++termines_; }
    void resizeEvent(QResizeEvent* e) override;
    // Sets a drop-down on the item holding `v` (the first, "all", when none does).
    static void placer(QComboBox* c, const QVariant& v);

    const Horloge& horloge_;
    std::function<void(const QDateTime&)> surDu, surAu;

private:
    void disposer();

    QString nom_, titre_, texteVide_;
    icones::Glyphe glyphe_;
    int termines_ = 0;
    QList<int> poids_;
    int actions_ = 0;
    ChampDate* du_ = nullptr;
    ChampDate* au_ = nullptr;
    QHBoxLayout* filtres_ = nullptr;
    int positionChoix_ = 2;
    QStackedWidget* pile_ = nullptr;
    QTableView* table_ = nullptr;
    QHBoxLayout* pied_ = nullptr;
    QLabel* nombre_ = nullptr;
};
