#pragma once
// The pairing-code dialog of a new post (the older road): the server's address and the one-time code
// issued on the server's pairing tab. A redeemed code's password is stored on the post and the shared
// connection moves to that address, even when the dialog was closed meanwhile.

#include "core/widgets/dialogue_superpose.h"
#include "screens/auth/outils_admission.h"

class DatabaseService;
class Indicateur;
class QLabel;
class QLineEdit;
class QPushButton;

class DialogJumelage : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogJumelage(QWidget* contexte, DatabaseService& db, OutilsAdmission outils);

    // The "Jumeler" action.
    void jumeler();
    bool occupe() const { return occupe_; }
    QString erreur() const { return erreur_; }
    QLineEdit* champHote() const { return hote_; }
    QLineEdit* champCode() const { return code_; }

    // Letters and digits only, in capitals, at most 8.
    static QString filtrerCode(const QString& saisie);

private:
    void definirOccupe(bool oui);
    void definirErreur(const QString& texte);

    DatabaseService& db_;
    OutilsAdmission outils_;
    QLineEdit* hote_;
    QLineEdit* code_;
    QLabel* erreurLabel_;
    QPushButton* annuler_;
    QPushButton* jumeler_;
    Indicateur* spin_;
    bool occupe_ = false;
    QString erreur_;
};

// Opens it over `contexte`'s window; a tap outside closes it.
DialogJumelage* ouvrirDialogJumelage(QWidget* contexte, DatabaseService& db, OutilsAdmission outils);
