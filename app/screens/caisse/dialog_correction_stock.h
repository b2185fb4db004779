#pragma once
// The stock verification dialog of one till: the counted shop quantity of every active product,
// the difference with the theoretical stock, the total valued at the standard sale price, the
// closing point and the day concerned, and, on the very first verification, the initial stocks of
// the balance. In a hand-over an incoming cashier is chosen and both cashiers type their password
// (each failure counts against that account's sign-in lock-out). "Valider" records the verification,
// or replaces the pending one being modified in one transaction.
//
// The content widget lives inside a DialogueSuperpose opened by `ouvrir`; `termine(true)` follows a
// successful save.

#include "core/utils/horloge.h"
#include "models/correction_stock.h"
#include "models/parametres.h"
#include "models/stock.h"
#include "services/auth/auth_service.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class CorrectionStockService;
class DialogueSuperpose;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SessionUtilisateur;

struct EntreesCorrection {
    QList<StockProduit> produits;
    qint64 caisseId = 0;
    QString caisseTexte;
    bool adminSeul = true;
    QList<Utilisateur> caissiers;
    std::optional<qint64> sortantId;
    QString sortantTexte;
    bool premiereVerification = false;
    std::optional<QDateTime> dateDerniereVerification;
    std::optional<CorrectionStock> correctionExistante;
    QList<CorrectionStockLigne> lignesExistantes;
    // "Now" of the proposed stop and of the future-date check; the screen hands down its own.
    const Horloge* horloge = &Horloge::systeme();
};

// Checks one account's password: the hand-over's approval.
using VerifierMotDePasse = std::function<ResultatAuth(qint64 compte, const QString& motDePasse)>;

class DialogCorrectionStock : public QWidget {
    Q_OBJECT
public:
    // The service saves for its own session.
    DialogCorrectionStock(EntreesCorrection e, CorrectionStockService& service, VerifierMotDePasse verifier,
                          QWidget* parent = nullptr);

    // Opens it over `contexte`'s window, not closed by a tap outside; `fini(true)` after a save.
    static DialogueSuperpose* ouvrir(QWidget* contexte, EntreesCorrection e, CorrectionStockService& service,
                                     VerifierMotDePasse verifier, std::function<void(bool)> fini);

    // What the rows derive from the fields (all products, shown or hidden by the search).
    QList<CorrectionStockLigne> _lignes() const;
    Montant _ecartTotal() const;
    QHash<qint64, Quantite> _stockInitialManuel() const;
    QHash<qint64, Quantite> _stockConsigneInitialManuel() const;
    Quantite _stockTheoriqueDe(const StockProduit& p) const;
    QString texteTotal() const;
    QString texteEcart(qint64 produitId) const;

    void _valider();
    void _toutConforme();
    void definirDateArret(const QDateTime& d);
    void definirJourConcerne(const QDate& d);
    void choisirEntrant(qint64 id);
    void definirRecherche(const QString& t);

    QLineEdit* champCompte(qint64 produitId) const { return compte_.value(produitId); }
    QLineEdit* champInitial(qint64 produitId) const { return initial_.value(produitId); }
    QLineEdit* champConsigneInitial(qint64 produitId) const { return consigneInitial_.value(produitId); }
    QComboBox* listeEntrants() const { return entrants_; }
    QPushButton* boutonValider() const { return valider_; }
    QPushButton* boutonToutConforme() const { return conforme_; }
    QString erreur() const { return erreur_; }
    bool enregistrement() const { return enregistrement_; }
    const QDateTime& dateArret() const { return dateArret_; }
    const QDate& jourConcerne() const { return jourConcerne_; }
    bool rangeeVisible(qint64 produitId) const;
    QString titre() const;

Q_SIGNALS:
    void termine(bool enregistre);
    void fermerDemande();

private:
    void construire();
    void construireTete(QVBoxLayout* v);
    void construireDates(QVBoxLayout* v);
    void construireEntrant(QVBoxLayout* v);
    void construireRecherche(QVBoxLayout* v);
    void construireEnteteColonnes(QVBoxLayout* v);
    void construireListe(QVBoxLayout* v);
    void construirePied(QVBoxLayout* v);
    QWidget* rangee(const StockProduit& p);
    void rafraichir();
    void definirErreur(const QString& e);
    void enregistrer(std::optional<qint64> entrantId, const QString& entrantTexte);
    void _choisirDateArret();
    void _choisirJourConcerne();
    void _demanderDoubleMotDePasse(const Utilisateur& entrant, std::function<void(bool)> suite);

    EntreesCorrection e_;
    CorrectionStockService& service_;
    VerifierMotDePasse verifier_;
    QHash<qint64, Quantite> ancienEcart_;
    QDateTime dateArret_;
    QDate jourConcerne_;
    std::optional<Utilisateur> entrant_;
    bool enregistrement_ = false;
    QString erreur_;

    QHash<qint64, QLineEdit*> compte_, initial_, consigneInitial_;
    QHash<qint64, QWidget*> rangees_;
    QHash<qint64, QLabel*> ecarts_;
    QComboBox* entrants_ = nullptr;
    QPushButton* valider_ = nullptr;
    QPushButton* conforme_ = nullptr;
    QPushButton* dateArretBtn_ = nullptr;
    QPushButton* jourBtn_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* bandeau_ = nullptr;
    QLineEdit* recherche_ = nullptr;
};
