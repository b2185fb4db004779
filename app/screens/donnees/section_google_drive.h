#pragma once
// The cloud-drive part of the backup screen: connect or reconnect the backup account, the master
// post, the upload frequency and the after-closing switch, the last upload, and the upload with its
// cancel. It rebuilds at each announcement of the cloud service.

#include <QFrame>

#include <functional>
#include <optional>

class GoogleDriveBackupService;
class QVBoxLayout;

namespace donnees {

class SectionGoogleDrive : public QFrame {
    Q_OBJECT
public:
    explicit SectionGoogleDrive(GoogleDriveBackupService& drive, QWidget* parent = nullptr);

    void connecter();
    void designer();
    void envoyer();
    void lirePosteMaitre();
    bool connexionEnCours() const { return connexionEnCours_; }

private:
    void reconstruire();
    void construireDeconnecte();
    void construireCompte(bool expire);
    void construireExpiration();
    void construirePosteMaitre();
    void construireFrequence();
    void construireEnvoi();
    void regler(std::function<void(GoogleDriveBackupService&)> changer);

    GoogleDriveBackupService& drive_;
    QVBoxLayout* corps_ = nullptr;
    bool connexionEnCours_ = false;
    bool designationEnCours_ = false;
    std::optional<QString> posteMaitre_;
    QString nomHote_;
};

}  // namespace donnees
