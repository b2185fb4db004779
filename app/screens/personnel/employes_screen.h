/*
 * Pairs a table model with the screen that feeds it. The screen holds the employees as loaded,
 * filters them by name and job title, and hands the result to the model, which turns each employee
 * into eight data cells and two action cells. Both ask the same session for rights: the model to
 * draw the action icons, the screen to act on a click.
 */
#pragma once
// "Salariés": the shop's employees, searched by name and filtered by job title in memory, the
// deactivated ones shown on demand; the employee dialog for a new or a chosen employee, and the
// deactivation or reactivation after a confirmation. Each action is offered only with its right.

#include "core/utils/horloge.h"
#include "models/personnel.h"
#include "services/personnel/employes_service.h"
#include "services/personnel/parametres_salaires_service.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <optional>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class SessionUtilisateur;
class DialogEmploye;

class EmployesModele : public ModeleListe<Employe> {
    Q_OBJECT
public:
    // The order is shared with the headings, the column weights and comparisons such as c <
    // Modifier. Data columns must stay before Modifier, and NbColonnes last, as it serves as the
    // count.
    enum Colonne {
        NomComplet,
        Poste,
        Telephone,
        Adresse,
        Embauche,
        Salaire,
        Primes,
        Indemnites,
        Modifier,
        Activer,
        NbColonnes
    };
    EmployesModele(const SessionUtilisateur& session, QObject* parent = nullptr);
    // Returns a reference, so copy the employee before anything that may reload the list. `rang`
    // is a row of the filtered list, not a position in employes().
    const Employe& employe(int rang) const { return ligne(rang); }
    int columnCount(const QModelIndex& = {}) const override { return NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    const SessionUtilisateur& session_;
};

class EmployesScreen : public QWidget {
    Q_OBJECT
public:
    // `horloge`: the day the hiring date's choice starts from.
    EmployesScreen(DatabaseService& db, const SessionUtilisateur& session, const Horloge& horloge,
                   QWidget* parent = nullptr);

    void _charger();
    DialogEmploye* _ouvrirDialog(const std::optional<Employe>& employe = std::nullopt);
    void _basculerActif(const Employe& e);
    void definirRecherche(const QString& t);
    void definirPoste(const std::optional<QString>& p);
    void definirInactifs(bool oui);

    // Computed afresh at each call from the loaded list and the two filters in memory.
    QList<Employe> _employesFiltres() const;
    const QList<Employe>& employes() const { return employes_; }
    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return termines_; }
    // Null when the user had no right to create employees at the time the screen was built.
    QPushButton* boutonNouveau() const { return nouveau_; }
    QComboBox* filtrePoste() const { return poste_; }
    QCheckBox* caseInactifs() const { return inactifs_; }
    QTableView* table() const { return table_; }
    EmployesModele* modele() const { return modele_; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QStringList _postesDisponibles() const;

    void construire();
    void afficher();
    void remplirPostes();
    void disposer();

    // These three are held by reference and must outlive the screen.
    DatabaseService& db_;
    const SessionUtilisateur& session_;
    const Horloge& horloge_;
    EmployesService service_;
    ParametresSalairesService paramsService_;
    // The last successful read, before the search and job title filters; a failed read leaves it
    // untouched.
    QList<Employe> employes_;
    bool chargement_ = false;
    bool afficherInactifs_ = false;
    QString recherche_;
    // No value means all job titles. It may name a title that no loaded employee has any more.
    std::optional<QString> filtrePoste_;
    int termines_ = 0;
    QLineEdit* champRecherche_ = nullptr;
    QComboBox* poste_ = nullptr;
    QCheckBox* inactifs_ = nullptr;
    QPushButton* nouveau_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    QTableView* table_ = nullptr;
    EmployesModele* modele_ = nullptr;
};
