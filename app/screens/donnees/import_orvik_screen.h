#pragma once
// The legacy import screen: a title bar over the tab that chooses the old program's Access file,
// analyses it, lets the user pick the phases, runs the import with its progress, cancels it, asks to
// keep or discard what a cancelled run wrote, and shows the run's result.
//
// The service lives as long as the tab and a little longer: a run still going when the tab goes away
// is cancelled and rolled back on its worker, and a cancelled run still waiting is rolled back, so
// nothing of a run is committed after its tab has closed.

#include "screens/donnees/import_orvik_etat.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class DatabaseService;
class DialogueSuperpose;
class DialoguesSysteme;
class QLabel;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
class SessionUtilisateur;

class OrvikImportTab : public QWidget {
    Q_OBJECT
public:
    OrvikImportTab(DatabaseService& db, const SessionUtilisateur& session, DialoguesSysteme& dialogues,
                   QString assistant = OrvikImportService::assistantParDefaut(),
                   QString fichierMotDePasse = OrvikImportService::fichierMotDePasseParDefaut(),
                   QWidget* parent = nullptr);
    ~OrvikImportTab() override;

    const OrvikImportEtat& etat() const { return etat_; }
    OrvikImportService& service() { return *service_; }

    void parcourir();
    void analyser();
    void basculerTout();
    void changerOption(bool OrvikImportOptions::*o, bool valeur);
    void importer();
    void annulerImport();
    // The dialog that ends a run, with its totals, details, errors and remarks.
    void afficherResultat(const OrvikImportResult& r);

Q_SIGNALS:
    // A run ended (its result dialog is shown); tests wait for it.
    void importTermine();

private:
    struct Relais;
    void reconstruire();
    QWidget* carteFichier();
    QWidget* carteOptions();
    QWidget* boiteInformations();
    void majProgression();
    void runTermine(const OrvikImportResult& r);
    void demanderGarderOuSupprimer(const OrvikImportResult& r);
    void finaliser(OrvikImportResult r, bool garder);

    std::shared_ptr<OrvikImportService> service_;
    DialoguesSysteme& dialogues_;
    OrvikImportEtat etat_;
    std::shared_ptr<Relais> relais_;
    QVBoxLayout* colonne_ = nullptr;
    QPointer<QLabel> libellePhase_;
    QPointer<QLabel> compteur_;
    QPointer<QProgressBar> barre_;
};

class OrvikImportScreen : public QWidget {
    Q_OBJECT
public:
    OrvikImportScreen(DatabaseService& db, const SessionUtilisateur& session, DialoguesSysteme& dialogues,
                      const QString& cle, QString assistant = OrvikImportService::assistantParDefaut(),
                      QString fichierMotDePasse = OrvikImportService::fichierMotDePasseParDefaut(),
                      QWidget* parent = nullptr);
    OrvikImportTab* onglet() const { return onglet_; }

private:
    OrvikImportTab* onglet_;
};
