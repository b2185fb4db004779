#pragma once
// "Ventes en attente" at a register: the pending sales of this register on the left (search, lock
// marks, cancel), the chosen ones in the middle, and on the right the client, the payment mode, the
// cumulated basket, the totals and "Encaisser", which opens the payment dialog. The screen shows an
// `EncaissementEtat` and forwards what the cashier does to it; after a cashing it offers the receipt.
// Inside the till's floating window (`embedded`) the screen asks to be closed after a cashing.
//
// Every read and write runs off the UI thread through the task helper; a step that comes back once
// the screen is gone is dropped.

#include "core/utils/horloge.h"
#include "screens/encaissement/encaissement_etat.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class DatabaseService;
class DialogPaiementEncaissement;
class DialogueSuperpose;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QVBoxLayout;
class ImprimanteTicket;
class SessionUtilisateur;

namespace listeperiode {
class EchecLecture;
}

namespace ecran_encaissement {

// After a cashing: "Ignorer", "Aperçu", "Imprimer"; `suite` gets 0, 1 or 2, and nothing once `ecran` is gone.
void questionTicket(QWidget* ecran, qint64 id, std::function<void(int choix)> suite);

}  // namespace ecran_encaissement

class CaisseEncaissementScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMessageMs = 3000;
    // Below this width the list and the chosen sales stand one above the other.
    static constexpr int kLargeurColonnes = 1100;

    // `horloge`: the time printed on the receipt.
    CaisseEncaissementScreen(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                             const Horloge& horloge, bool embedded = false, QWidget* parent = nullptr);
    ~CaisseEncaissementScreen() override;

    EncaissementEtat& etat() { return *etat_; }
    const EncaissementEtat& etat() const { return *etat_; }

    // Operations of the controls that open something over the screen.
    void _choisirClient();
    DialogPaiementEncaissement* _ouvrirPaiementPuisEncaisser();

    bool colonnesEmpilees() const { return colonnesEmpilees_; }
    bool embedded() const { return embedded_; }
    QLineEdit* champClient() const { return clientNomCtrl_; }
    QLineEdit* champRecherche() const { return rechercheCtrl_; }
    QLineEdit* champRemiseFcfa() const { return remiseFcfaCtrl_; }
    QLineEdit* champRemisePct() const { return remisePctCtrl_; }
    QCheckBox* caseArdoise() const { return ardoise_; }
    QComboBox* choixMode() const { return mode_; }
    QPushButton* boutonEncaisser() const { return encaisser_; }
    QTableWidget* panier() const { return panier_; }

Q_SIGNALS:
    // Inside the till's window: a cashing ended, the window may close.
    void fermetureDemandee();

private:
    void construire();
    QWidget* construireFile();
    QWidget* construireChoisies();
    QWidget* construireDetail();
    QBoxLayout* construireClient(QWidget* d);
    QFrame* construirePanier(QWidget* d);
    QWidget* construirePaiement(QWidget* parent);
    void montrer(EncaissementEtat::Portee p);
    void rafraichir();
    void rafraichirFile();
    void rafraichirChoisies();
    void rafraichirDetail();
    void rafraichirTotaux();
    void placerPaiement();
    void adapterLargeur();
    void _snack(const QString& message, bool error = false);
    DialogueSuperpose* _dialogAvertissement(const QString& message,
                                            const QString& titre = QStringLiteral("Montant incorrect"));
    void confirmerAnnulation(const VenteAEncaisser& v);
    void _imprimerTicketCaisse(const EncaissementEtat::Recu& recu, std::function<void()> fini);
    void imprimerRecu(const EncaissementEtat::Recu& recu, bool apercu, std::function<void()> fini);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    const Horloge& horloge_;
    bool embedded_ = false;
    EncaissementEtat* etat_;

    QStackedWidget* pages_ = nullptr;
    QBoxLayout* gaucheLayout_ = nullptr;
    QWidget* colFile_ = nullptr;
    QWidget* colChoisies_ = nullptr;
    QWidget* regleColonnes_ = nullptr;
    QWidget* regleEmpilee_ = nullptr;
    QBoxLayout* rangeeClient_ = nullptr;
    bool colonnesEmpilees_ = false;
    QLabel* titreFile_ = nullptr;
    QLabel* sommeFile_ = nullptr;
    QLineEdit* rechercheCtrl_ = nullptr;
    QStackedWidget* pileFile_ = nullptr;
    QLabel* videFile_ = nullptr;
    QVBoxLayout* lignesFile_ = nullptr;
    QLabel* titreChoisies_ = nullptr;
    QStackedWidget* pileChoisies_ = nullptr;
    QVBoxLayout* lignesChoisies_ = nullptr;
    QWidget* piedChoisies_ = nullptr;
    QLabel* totalChoisies_ = nullptr;
    QStackedWidget* pileDetail_ = nullptr;
    QLabel* titreDetail_ = nullptr;
    QLineEdit* clientNomCtrl_ = nullptr;
    QLabel* soldeClient_ = nullptr;
    QCheckBox* ardoise_ = nullptr;
    QComboBox* mode_ = nullptr;
    QStackedWidget* pilePanier_ = nullptr;
    listeperiode::EchecLecture* echecPanier_ = nullptr;
    QTableWidget* panier_ = nullptr;
    QWidget* zonePaiement_ = nullptr;
    QWidget* totaux_ = nullptr;
    QWidget* ligneTotal_ = nullptr;
    QLabel* totalAEncaisser_ = nullptr;
    QWidget* ligneRemise_ = nullptr;
    QLineEdit* remisePctCtrl_ = nullptr;
    QLineEdit* remiseFcfaCtrl_ = nullptr;
    QWidget* ligneAvoirClient_ = nullptr;
    QLabel* avoirClient_ = nullptr;
    QWidget* ligneArdoise_ = nullptr;
    QLabel* ardoiseIncluse_ = nullptr;
    QWidget* regleNet_ = nullptr;
    QLabel* netARegler_ = nullptr;
    QPushButton* encaisser_ = nullptr;
    QWidget* indicateurEncaisser_ = nullptr;
    bool paiementEtroit_ = false;
    QPointer<DialogPaiementEncaissement> dialogPaiement_;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
};
