#pragma once
// The closing dialog of one register: the session totals, the physical count of cash, mobile money
// and card with their live differences, and "Enregistrer l'arret", which stores the closing through
// CaisseService::fermerCaisseArret. Opened by the running-session screen while it holds the
// register's lock; a tap beside it does not close it.
//
// After a stored closing it closes, then runs `onEnregistre` and `onSnapshot` (with the counts as
// they were read when the closing was sent). A refused closing leaves it open with what was typed.

#include "core/utils/horloge.h"
#include "screens/caisse/arret_etat.h"
#include "screens/caisse/arret_snapshot.h"
#include "services/caisse/caisse_service.h"

#include <QWidget>

#include <functional>

class DialogueSuperpose;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SessionUtilisateur;

struct ParametresDialogArret {
    CaisseArretData data{};
    qint64 caisseId = 0;
    QString caisseNom{};
    std::function<void()> onEnregistre{};
    std::function<void(const _ArretSnapshot&)> onSnapshot{};
    // After a stored closing, started without waiting for it (the cloud backup of the master post).
    std::function<void()> apresArret{};
    // Dates the closing's snapshot when its stored time could not be read back.
    const Horloge& horloge;
};

class DialogArret : public QWidget {
    Q_OBJECT
public:
    DialogArret(ParametresDialogArret p, CaisseService service, const SessionUtilisateur* session, int largeurFenetre,
                QWidget* parent = nullptr);

    // Opens it over `contexte`'s window; `ferme` runs once it has closed, closing stored or not.
    static DialogueSuperpose* ouvrir(QWidget* contexte, ParametresDialogArret p, CaisseService service,
                                     const SessionUtilisateur* session, std::function<void()> ferme = {});
    // The card's width and height for a window of that size.
    static int largeurPour(int largeurFenetre);
    static int hauteurPour(int hauteurFenetre);

    const ArretEtat& etat() const { return etat_; }
    // The counted amounts as typed: non-digits dropped, empty reads 0.
    Montant _cntEsp() const { return etat_.compte(ModeArret::especes); }
    Montant _cntMob() const { return etat_.compte(ModeArret::mobile); }
    Montant _cntCar() const { return etat_.compte(ModeArret::carte); }
    // Sum of the three differences (counted − expected), and with the stock difference added.
    Montant ecartCaisse() const { return etat_.ecartCaisse(); }
    Montant ecartGeneral() const { return etat_.ecartGeneral(); }
    bool enregistrement() const { return etat_.enregistrement(); }

    void _confirmer();

    QLineEdit* champEspeces() const { return champs_[0]; }
    QLineEdit* champMobile() const { return champs_[1]; }
    QLineEdit* champCarte() const { return champs_[2]; }
    QLabel* ecartChamp(int i) const { return ecartsChamps_[i]; }
    QPlainTextEdit* champNotes() const { return notes_; }
    QPushButton* boutonEnregistrer() const { return enregistrer_; }
    QPushButton* boutonAnnuler() const { return annuler_; }
    QLabel* texteEcartCaisse() const { return ecartCaisse_; }
    QLabel* texteEcartGeneral() const { return ecartGeneral_; }
    QLabel* texteEcartStock() const { return ecartStock_; }

Q_SIGNALS:
    void annulerDemande();
    void enregistre(const _ArretSnapshot& snapshot);

private:
    void construire(int largeurFenetre);
    QWidget* construireResume(int largeurFenetre);
    QWidget* construireEcarts();
    void construireActions();
    QWidget* _champComptage(ModeArret m, const QString& libelle, bool etroit);
    QWidget* _resumeLine(const QString& libelle, const Montant& valeur, bool gras = false);
    void _dialogAvertissement(const QString& message);
    void rafraichir();

    ParametresDialogArret p_;
    CaisseService service_;
    const SessionUtilisateur* session_;
    ArretEtat etat_;

    QLineEdit* champs_[3] = {};
    QLabel* ecartsChamps_[3] = {};
    QPlainTextEdit* notes_ = nullptr;
    QLabel* ecartStock_ = nullptr;
    QLabel* ecartCaisse_ = nullptr;
    QLabel* ecartGeneral_ = nullptr;
    QPushButton* annuler_ = nullptr;
    QPushButton* enregistrer_ = nullptr;
    QWidget* attente_ = nullptr;
};
