/*
 * Lays out the three tables and dialogs through which salary advances are seen and changed. The
 * screen and the history dialog each hold their own rows and show them through the same model
 * class, which a flag narrows for the history. Creation goes through a shared movement dialog that
 * calls back into the two overrides declared here, first to judge the amount, then to obtain the
 * write to run.
 */
#pragma once
// "Avances sur salaire": the advances not yet repaid dated within a period, filtered by employee and
// type in memory, with what each has repaid and what remains, the remaining totals of register and
// accounting advances; the new-advance dialog, the cancellation of one's own advances, the advance's
// ticket and A4/A5 document, and the history of settled advances.

#include "core/widgets/dialogue_superpose.h"
#include "screens/personnel/avances_salaire_etat.h"
#include "screens/personnel/dialog_mouvement_avance.h"
#include "screens/personnel/ecran_liste_avances.h"
#include "screens/personnel/ecran_liste_personnel.h"
#include "services/personnel/avances_salaire_service.h"
#include "services/personnel/employes_service.h"

namespace listeperiode {
class EchecLecture;
}
class ChampDate;
class DatabaseService;
class ImprimanteTicket;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableView;
class SessionUtilisateur;

// One model class serves both lists, so a change to its columns or cells has to be checked in the
// register and in the history.
class AvancesModele : public ModeleListePersonnel<AvanceSalaire> {
    Q_OBJECT
public:
    // NbColonnes closes the enum and gives the full width: Date is 0, Annuler is 9, so it is 10. A
    // new column goes before it.
    enum Colonne { Date, Salarie, Motif, Mois, Type, Avance, Paye, Restant, Imprimer, Annuler, NbColonnes };
    AvancesModele(const SessionUtilisateur* session, bool historique, QObject* parent = nullptr);
    const AvanceSalaire& avance(int r) const { return ligne(r); }
    int columnCount(const QModelIndex& = {}) const override { return historique_ ? 5 : NbColonnes; }
    QVariant data(const QModelIndex& i, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    // Turns a view's column number into a Colonne, since the history has five columns and its
    // numbers need not be read as the full table's.
    Colonne colonne(int c) const;
    const SessionUtilisateur* session_;
    bool historique_;
};

class DialogAvance : public DialogMouvementAvance {
    Q_OBJECT
public:
    DialogAvance(QWidget* contexte, const AvancesSalaireService& service, const QList<Employe>& employes,
                 personnelecran::TypesPermis permis, const QDate& aujourdhui);

    QLineEdit* champMotif() const { return champTexte(); }
    QLineEdit* champMois() const { return mois_; }

private:
    // The base asks this on saving, before anything is written: a returned sentence is shown under
    // the amount and stops the save, nullopt lets it go on.
    std::optional<QString> refusMontant(const Montant& montant) const override;
    // The base calls this once the amount is accepted and hands the result to a task, so the
    // function returned should carry the month by value rather than read mois_ later.
    Ecriture ecriture() const override;

    QLineEdit* mois_ = nullptr;
};

class HistoriqueAvancesDialog : public DialogueSuperpose {
    Q_OBJECT
public:
    HistoriqueAvancesDialog(QWidget* contexte, const AvancesSalaireService& service, QList<Employe> employes,
                            const QDateTime& maintenant);
    void _charger();
    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return termines_; }
    // Sets the bound and nothing else: no read or redraw follows until the caller asks for one.
    void definirDu(const QDateTime& d) { du_ = d; }
    void choisirType(const std::optional<QString>& t);
    AvancesModele* modele() const { return modele_; }

private:
    // Derived afresh from the rows held in avances_, so a change of employee or type needs no new
    // read.
    QList<AvanceSalaire> _avancesFiltrees() const { return AvancesEtat::filtrer(avances_, employe_, type_); }

    void afficher();

    AvancesSalaireService service_;
    QList<Employe> employes_;
    QList<AvanceSalaire> avances_;
    // True from construction, so the dialog counts as loading before its first read has ended.
    bool chargement_ = true;
    int termines_ = 0;
    QDateTime du_, au_;
    std::optional<qint64> employe_;
    std::optional<QString> type_;
    QComboBox* typeChoix_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    AvancesModele* modele_ = nullptr;
};

class AvancesSalaireScreen : public EcranListeAvances<AvancesEtat, AvancesModele> {
    Q_OBJECT
public:
    AvancesSalaireScreen(DatabaseService& db, const SessionUtilisateur& session, ImprimanteTicket& imprimante,
                         const Horloge& horloge, QWidget* parent = nullptr);

    void _charger() override;
    void _ouvrirDialog();
    void _ouvrirHistorique();

private:
    void afficher() override;
    void _annuler(const AvanceSalaire& a);
    void _imprimer(const AvanceSalaire& a);
};
