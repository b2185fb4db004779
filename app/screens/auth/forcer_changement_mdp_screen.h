#pragma once
// The page of a user signed in to an account that never had a password of its own: a new password
// must be chosen before anything else. It has no way back; when the new password is stored, the
// session clears its flag and notifies, and the root shows the main page.

#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;
class SessionShell;

class ForcerChangementMdpScreen : public QWidget {
    Q_OBJECT
public:
    explicit ForcerChangementMdpScreen(SessionShell& session, QWidget* parent = nullptr);
    void valider();

    QLineEdit* champNouveau() const { return nouveau_; }
    QLineEdit* champConfirmation() const { return confirmation_; }
    QLabel* erreurNouveau() const { return erreurNouveau_; }
    QLabel* erreurConfirmation() const { return erreurConfirmation_; }
    QLabel* messageErreur() const { return erreur_; }
    bool occupe() const { return occupe_; }

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent*) override;

private:
    void definirOccupe(bool oui);
    SessionShell& session_;
    QLineEdit* nouveau_;
    QLineEdit* confirmation_;
    QLabel* erreurNouveau_;
    QLabel* erreurConfirmation_;
    QLabel* erreur_;
    QPushButton* bouton_;
    bool occupe_ = false;
};
