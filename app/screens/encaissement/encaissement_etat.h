#pragma once
// The state of the cashing-in of pending sales: the register's pending sales and the search over
// them, the chosen ones (with their row locks and lines), the client, the payment mode, the discount
// fields and the payment entries, with the operations that change them and the cashing itself. It
// owns no widget: the screen and its payment dialog show it and forward what the cashier does; tests
// drive it alone.
//
// Choosing a sale takes its row lock (10 minutes, by the server's clock) unless the shop runs a single
// cashier; the list is read again silently every 20 seconds and when the database link comes back.
// Every read and write runs off the UI thread through the task helper; an answer that comes back once
// the state is gone is dropped. The locks of the chosen sales go back when the state goes.

#include "models/client.h"
#include "models/parametres.h"
#include "models/vente.h"
#include "models/vente_attente.h"
#include "screens/encaissement/calculs_encaissement.h"
#include "services/impression/apres_paiement_service.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class Avoir;
class DatabaseService;
class Horloge;
struct EncaissementGroupe;
struct ResultatEncaissement;
class QTimer;
class SessionUtilisateur;

class EncaissementEtat : public QObject {
    Q_OBJECT
public:
    static constexpr int kRechargementMs = 20000;

    // The payment dialog's amount fields.
    enum class Champ { recu, especes, mobile, carte, avoir };
    // What a change touches: the screen redraws only that much.
    enum class Portee { tout, file, detail, totaux };

    // What the receipt of a cashing shows, taken before the entries are reset.
    struct Recu {
        qint64 id = 0;
        QList<qint64> commandes;
        QList<LigneVente> lignes;
        QString nom;
        bool passage = true;
        Montant total, remise, paye, rendu, especes, mobile, carte, versCompte;
        QString mode;
    };

    // `horloge` dates the credit note of the change left with the shop.
    EncaissementEtat(DatabaseService* db, const SessionUtilisateur* session, ImprimanteTicket& imprimante,
                     const Horloge& horloge, QObject* parent = nullptr);
    ~EncaissementEtat() override;

    // Reads the settings and the pending sales; one read at a time, a reload asked meanwhile follows it.
    // `apres` runs once a read started after this call has ended. A silent read keeps the screen shown.
    void charger(bool silent = false, std::function<void()> apres = {});
    // Chooses a sale (taking its lock) or gives it back.
    void basculerSelection(const VenteAEncaisser& v);
    // Cancels a pending sale (after the screen's confirmation); its stock goes back.
    void annulerVente(qint64 id);
    void definirRecherche(const QString& texte);
    void definirModePaiement(const QString& mode);
    void choisirClient(const Client& c);
    // The client's name typed: a name away from the picked client's forgets the account.
    void saisirNomClient(const QString& texte);
    void definirInclureArdoise(bool oui);
    // The discount fields, each written from the other.
    void saisirRemiseFcfa(const QString& texte);
    void saisirRemisePct(const QString& texte);
    // A tap in the FCFA discount starts it again when it holds 0.
    void toucherRemiseFcfa();
    // A payment field typed or keyed: the amount received and the card part move the cash part, the
    // cash part moves Mobile Money.
    void saisirPaiement(Champ c, const QString& texte);
    // A tap starts the field again; emptying the amount received, Mobile Money or card moves the cash part.
    void viderPaiement(Champ c);
    // The field left empty reads 0 again (Mobile Money and card then move the cash part).
    void quitterPaiement(Champ c);
    void reinitialiserPaiement();
    // The checks, then the whole cashing in one service call, the drawer, the change's credit note and
    // its ticket. `fermer` runs once the cashing is recorded; `fini` at the end of the road, whatever it
    // gave (while the state lives). A recorded cashing resets the entries, reads the list again and
    // then sends encaissementEnregistre.
    void encaisser(std::function<void()> fermer, std::function<void()> fini = {});

    // Amounts and lists as they stand.
    encaissement::Saisies saisies() const;
    QList<VenteAEncaisser> commandesChoisies() const;
    QList<VenteAEncaisser> ventesListees() const;
    QList<LigneVente> lignesCumulees() const;
    Montant totalCommandesChoisies() const;
    Montant netARegler() const { return encaissement::netARegler(saisies()); }
    reglement::Reglement reglement() const { return encaissement::reglement(saisies()); }
    // Replaces the listed sales and chooses them all, lines included, without locks or reads (tests
    // arrange their sales with it).
    void _definirSelection(const QList<VenteAEncaisser>& ventes, const QHash<qint64, QList<LigneVente>>& lignes = {});
    const QString& texte(Champ c) const;

    bool chargement() const { return chargement_; }
    bool chargementLignes() const { return chargementLignes_; }
    // Some chosen sale's lines could not be read (true: the server out of reach); nothing otherwise.
    // Its receipt would lack them: the cashing waits for them.
    std::optional<bool> echecLignes() const;
    // Reads again the lines that could not be read.
    void relireLignes();
    bool encaissementEnCours() const { return encaissementEnCours_; }
    int chargementsTermines() const { return chargementsTermines_; }
    const QList<VenteAEncaisser>& ventes() const { return ventes_; }
    const QList<qint64>& selection() const { return selection_; }
    const std::optional<ConfigCave>& config() const { return config_; }
    const std::optional<Client>& client() const { return client_; }
    bool inclureArdoise() const { return inclureArdoise_; }
    const QString& modePaiement() const { return modePaiement_; }
    const QString& recherche() const { return recherche_; }
    const QString& nomClient() const { return nomClient_; }
    const QString& remiseFcfa() const { return remiseFcfa_; }
    const QString& remisePct() const { return remisePct_; }
    bool uniqueCaissier() const { return config_ && config_->caissierUniqueActif; }
    std::optional<qint64> userId() const { return userId_; }
    // The sale is held by a colleague (and locks are in use).
    bool priseParAutre(const VenteAEncaisser& v) const;
    const SessionUtilisateur* session() const { return session_; }
    DatabaseService* db() const { return db_; }
    ImprimanteTicket& imprimante() const { return imprimante_; }

Q_SIGNALS:
    void change(EncaissementEtat::Portee portee);
    // A line for the message bar.
    void message(const QString& texte, bool erreur);
    // A refusal or a failure of the cashing, shown as a warning with its title.
    void avertissement(const QString& texte, const QString& titre);
    // A cashing was recorded and the list read again: the screen offers its receipt.
    void encaissementEnregistre(const EncaissementEtat::Recu& recu);

private:
    void changer(Portee p) { Q_EMIT change(p); }
    void lireLignes(qint64 id);
    void retirer(qint64 id);
    void finirEnregistrement(const Recu& recu, std::function<void()> fini);
    // The steps of a cashing: what it records, the receipt it prints, what it says once recorded.
    EncaissementGroupe groupeAEncaisser(const encaissement::Saisies& s, const reglement::Reglement& calcul) const;
    Recu recuAImprimer(const EncaissementGroupe& g, const reglement::Reglement& calcul) const;
    void annoncerEncaissement(const ResultatEncaissement& i, ApresPaiementService::Paiement& apres);
    // The drawer and the change credit note's ticket after a recorded cashing, off the UI thread.
    void apresPaiement(const ApresPaiementService::Paiement& paiement);
    QString& champ(Champ c);
    void recalculer(Champ depuis);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImprimanteTicket& imprimante_;
    const Horloge& horloge_;
    std::optional<qint64> userId_;
    QTimer* rechargement_ = nullptr;

    bool chargement_ = true;
    bool chargeEnCours_ = false;
    bool rechargerApres_ = false;
    QList<std::function<void()>> suitesChargement_;
    int chargementsTermines_ = 0;
    std::optional<ConfigCave> config_;
    QList<VenteAEncaisser> ventes_;
    QString recherche_;
    QList<qint64> selection_;  // in the order the sales were chosen
    QHash<qint64, QList<LigneVente>> lignesParVente_;
    QList<qint64> lignesNonLues_;  // chosen sales whose lines' read failed
    bool lignesInjoignables_ = false;
    QList<qint64> selectionEnCours_;  // a lock asked for or released, not answered yet
    bool chargementLignes_ = false;
    QString modePaiement_ = QStringLiteral("cash");
    std::optional<Client> client_;
    bool inclureArdoise_ = false;
    bool encaissementEnCours_ = false;

    QString nomClient_;
    QString remiseFcfa_ = QStringLiteral("0");
    QString remisePct_;
    // The payment entries, kept between two openings of the dialog.
    QString recu_, especes_ = QStringLiteral("0"), mobile_ = QStringLiteral("0"), carte_ = QStringLiteral("0"),
                   avoir_ = QStringLiteral("0");
};
