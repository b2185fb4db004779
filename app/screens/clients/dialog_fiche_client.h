#pragma once
// The sheet of one client: name, telephone and balance, the closed sale documents ("Achats") and
// the payments and refunds ("Versements"), an edit button (hands over to the client form through
// the accounts screen) and "Enregistrer un versement" (the payment dialog), after which it reads the
// client and both lists again and tells the accounts screen. A tap beside it closes it.

#include "core/widgets/dialogue_superpose.h"
#include "models/client.h"
#include "services/clients/clients_service.h"

#include <functional>

class DatabaseService;
class ImprimanteTicket;
class LignesListeModel;
class QFrame;
class QHBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QStackedWidget;
class QTabBar;
class SessionUtilisateur;

namespace listeperiode {
class EchecLecture;
}

namespace fiche {

// The rows of the two lists as the sheet shows them.
struct LigneAchat {
    QString titre;   // "Folio #12  —  5 000 FCFA"
    QString detail;  // "14/03/2025 10:30  •  Payé : 0 FCFA  •  Reste : 5 000 FCFA"
    QString reste;   // "" when paid
};
LigneAchat ligneAchat(const FolioResume& f);
QString detailVersement(const VersementClient& v);
// "Doit", "Soldé" or "Avoir".
QString libelleSolde(const Montant& solde);

}  // namespace fiche

class DialogFicheClient : public DialogueSuperpose {
    Q_OBJECT
public:
    // The payment dialog opens the drawer of the post's printer `imprimante`.
    DialogFicheClient(QWidget* contexte, DatabaseService& db, ClientsService service, const SessionUtilisateur& session,
                      ImprimanteTicket& imprimante, Client client, std::function<void()> onVersement,
                      std::function<void()> onModifier);

    void _charger();
    void _ouvrirVersement();

    const Client& client() const { return _client; }
    bool chargement() const { return _chargement; }
    const QList<FolioResume>& folios() const { return _folios; }
    const QList<VersementClient>& versements() const { return _versements; }
    QTabBar* onglets() const { return _tab; }
    QLabel* libelleSolde() const { return libelleSolde_; }
    QLabel* montantSolde() const { return montantSolde_; }
    QLabel* pied() const { return pied_; }
    QPushButton* boutonVersement() const { return boutonVersement_; }
    LignesListeModel* modeleAchats() const { return achats_; }
    LignesListeModel* modeleVersements() const { return versementsModele_; }
    // The text shown in place of the selected list ("" when a list shows).
    QString texteVide() const;

private:
    void afficherEntete();
    QFrame* construireEntete(QWidget* cadre);
    QStackedWidget* construireListes(QWidget* cadre);
    QHBoxLayout* construirePied(QWidget* cadre);
    void afficherListes();

    DatabaseService& db_;
    ClientsService service_;
    const SessionUtilisateur& session_;
    ImprimanteTicket& imprimante_;
    Client _client;
    std::function<void()> onVersement_;
    std::function<void()> onModifier_;
    QList<FolioResume> _folios;
    QList<VersementClient> _versements;
    bool _chargement = true;

    QLabel* badge_ = nullptr;
    QLabel* nom_ = nullptr;
    QLabel* telephone_ = nullptr;
    QLabel* libelleSolde_ = nullptr;
    QLabel* montantSolde_ = nullptr;
    QTabBar* _tab = nullptr;
    QStackedWidget* corps_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QListView* vueAchats_ = nullptr;
    QListView* vueVersements_ = nullptr;
    QLabel* vide_ = nullptr;
    LignesListeModel* achats_ = nullptr;
    LignesListeModel* versementsModele_ = nullptr;
    QLabel* pied_ = nullptr;
    QPushButton* boutonVersement_ = nullptr;
};
