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

#include "screens/caisse/verification_stock_etat.h"
#include "services/auth/auth_service.h"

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

    const VerificationStockEtat& etat() const { return etat_; }
    // What the rows derive from the fields (all products, shown or hidden by the search).
    QList<CorrectionStockLigne> _lignes() const { return etat_.lignes(); }
    Montant _ecartTotal() const { return etat_.ecartTotal(); }
    QHash<qint64, Quantite> _stockInitialManuel() const { return etat_.stockInitialManuel(); }
    QHash<qint64, Quantite> _stockConsigneInitialManuel() const { return etat_.stockConsigneInitialManuel(); }
    Quantite _stockTheoriqueDe(const StockProduit& p) const { return etat_.stockTheorique(p); }
    QString texteTotal() const { return etat_.texteTotal(); }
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
    QString erreur() const { return etat_.erreur; }
    bool enregistrement() const { return etat_.enregistrement; }
    const QDateTime& dateArret() const { return etat_.dateArret; }
    const QDate& jourConcerne() const { return etat_.jourConcerne; }
    bool rangeeVisible(qint64 produitId) const;
    QString titre() const { return etat_.titre(); }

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

    VerificationStockEtat etat_;
    const EntreesCorrection& e_;
    CorrectionStockService& service_;
    VerifierMotDePasse verifier_;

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
