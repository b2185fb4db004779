#pragma once
// The restore screen: restores the database from a local backup file, picked on disk or taken from the
// backup folder's list, after a confirmation. Busy while the backup service restores; "Annuler" then
// ends the restore. Its actions work only on the server post.

#include <QFileInfo>
#include <QList>
#include <QWidget>

#include <functional>

#include "services/donnees/google_drive_backup_service.h"

class DialoguesSysteme;
class QVBoxLayout;
class SauvegardeService;

class RestaurationScreen : public QWidget {
    Q_OBJECT
public:
    // `service` may be null (a program without backups: shown as off the server post); `drive` may be
    // null: the local source only.
    RestaurationScreen(SauvegardeService* service, GoogleDriveBackupService* drive, DialoguesSysteme& dialogues,
                       const QString& cle, QWidget* parent = nullptr);

    void charger();
    // The local flow: the file dialog, the confirmation, the restore.
    void parcourir();
    // The confirmation, then the restore of that file.
    void restaurerFichier(const QString& chemin);

    // The cloud flow for the selected account, the add flow, the source choice.
    void mettreAJourDepuisCompte();
    void ajouterCompte(std::function<void()> ensuite = {});
    void choisirSource(const QString& valeur);
    void gererComptes();

    const QList<QFileInfo>& fichiers() const { return fichiers_; }
    const QList<CompteDriveRestauration>& comptes() const { return comptes_; }
    const QString& source() const { return source_; }
    bool chargementComptes() const { return chargementComptes_; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void reconstruire();
    QWidget* carteRestaurer();
    QWidget* carteExistants();
    void lancer(const QString& chemin);
    void lireComptes(std::function<void()> ensuite = {});
    bool occupe() const;
    bool serveur() const;
    const CompteDriveRestauration* compteChoisi() const;

    SauvegardeService* service_;
    GoogleDriveBackupService* drive_;
    DialoguesSysteme& dialogues_;
    QList<CompteDriveRestauration> comptes_;
    QString source_ = QStringLiteral("__local__");
    bool chargementComptes_ = true;
    QVBoxLayout* colonne_ = nullptr;
    QList<QFileInfo> fichiers_;
    bool charge_ = false;
};
