#pragma once
// The frame the salary payments, advances, repayments and sanctions screens share: the title bar with its refresh
// button, the filter bar (the "Du" and "Au" dates, the screen's drop-downs, "Filtrer", the screen's
// buttons; it scrolls sideways on a narrow window), the list with its waiting, empty and failed-read states, and
// the footer with the count and the totals. Periods and drop-downs change nothing until the screen
// reloads or filters; the screen reads "now" from its clock.

#include "core/utils/horloge.h"
#include "core/widgets/apparence.h"
#include "core/widgets/icones.h"
#include "models/personnel.h"
#include "models/resultat_annulation.h"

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
class DialogueSuperpose;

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
    // Shows the waiting text, the empty text, the failed read's text or the rows.
    bool afficheVide() const;
    bool afficheEchec() const;
    QLabel* texteEchec() const { return echec_; }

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
    // The employee drop-down ("Tous les salariés" first), filled by remplirChoixEmployes.
    // A drop-down of text values, its first item ("all") giving none.
    QComboBox* ajouterChoixTexte(const QString& nom, int largeurMin,
                                 std::function<void(const std::optional<QString>&)> choisi);
    QComboBox* ajouterChoixEmploye(const QString& nom, std::function<void(std::optional<qint64>)> choisi);
    static void remplirChoixEmployes(QComboBox* c, const QList<Employe>& employes, std::optional<qint64> choisi);
    // Asks `question` under `titre`; on "Oui, annuler" runs `annuler` on a worker, then shows
    // `texteSucces` and reloads, or the refusal in the service's words ("Impossible d'annuler" else).
    void annulerApresConfirmation(const QString& titre, const QString& question, const QString& nomDialogue,
                                  std::function<ResultatAnnulation()> annuler, const QString& texteSucces);
    void ajouterBouton(QPushButton* b);
    QLabel* ajouterTotal(const QString& libelle, const QString& nom, int taille, apparence::Ton ton);
    void montrer(bool chargement, bool vide);
    // A load came back: read, or failed with `texte` (the red bar). A failed load keeps the rows of the
    // last good one; with none, `texte` stands where the empty text would claim there is nothing.
    void termine();
    void termineEnEchec(const QString& texte);
    void resizeEvent(QResizeEvent* e) override;
    // Sets a drop-down on the item holding `v` (the first, "all", when none does).
    static void placer(QComboBox* c, const QVariant& v);

    const Horloge& horloge_;
    std::function<void(const QDateTime&)> surDu, surAu;
    // Set before construireCadre: the suffix of the parts' object names (the screen's name when empty),
    // whether the dates stop at today, and the least width and the margin of the list's columns.
    QString suffixe_;
    bool jusquAujourdhui_ = true;
    int largeurMinListe_ = 520;
    int margeListe_ = 4;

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
    QLabel* echec_ = nullptr;
    bool enEchec_ = false;
};
