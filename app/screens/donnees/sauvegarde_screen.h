#pragma once
// The backup screen: manual backup with cancel, frequency of the automatic backups, and the list of
// backup files with single, selected and complete deletion. Its actions work only on the server post
// (the dump tool is installed); elsewhere a banner says so. It rebuilds at each announcement of the
// backup service.

#include "screens/donnees/sauvegarde_etat.h"

#include <QFileInfo>
#include <QList>
#include <QWidget>

class GoogleDriveBackupService;
class Horloge;
class QVBoxLayout;
class SauvegardeService;

class SauvegardeScreen : public QWidget {
    Q_OBJECT
public:
    // `service` may be null (a program without backups: shown as off the server post); `drive` may be
    // null (no cloud section).
    SauvegardeScreen(SauvegardeService* service, GoogleDriveBackupService* drive, const Horloge& horloge,
                     const QString& cle, QWidget* parent = nullptr);

    // Reads the folder again (after the first frame, a deletion, a backup, a refresh).
    void charger();
    void sauvegarderMaintenant();
    void demanderSuppression(const QString& chemin);
    void supprimerSelection();
    void toutSupprimer();

    const QList<QFileInfo>& fichiers() const { return fichiers_; }
    const donnees::SelectionFichiers& selection() const { return selection_; }
    donnees::SelectionFichiers& selection() { return selection_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reconstruire();
    QWidget* carteManuelle();
    QWidget* carteAutomatique();
    void definirIntervalle(const QString& cle);
    QWidget* carteFichiers();
    QStringList chemins() const;
    bool serveur() const;

    SauvegardeService* service_;
    const Horloge& horloge_;
    QVBoxLayout* colonne_ = nullptr;
    QWidget* sectionDrive_ = nullptr;  // kept across rebuilds
    QList<QFileInfo> fichiers_;
    donnees::SelectionFichiers selection_;
    bool charge_ = false;
};
