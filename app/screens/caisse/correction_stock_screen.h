#pragma once
// "Vérification et correction du stock": one till's pending stock verifications and the valued
// difference they hold until its next closing. From here a verification is started, the latest one
// of the till modified or cancelled (by an administrator, a manager or its creator), and the lines of
// any of them shown. The verifications themselves are entered in DialogCorrectionStock.

#include "models/correction_stock.h"
#include "models/parametres.h"
#include "screens/caisse/dialog_correction_stock.h"
#include "services/caisse/correction_stock_service.h"

#include <QWidget>

#include <optional>

class DatabaseService;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QVBoxLayout;
class SessionUtilisateur;

// The password check of the application's session (its account service); refuses with any other.
VerifierMotDePasse verifierParLaSession(const SessionUtilisateur* session);

class CorrectionStockScreen : public QWidget {
    Q_OBJECT
public:
    // The clock gives the verification dialog its "now".
    CorrectionStockScreen(DatabaseService* db, const SessionUtilisateur* session, VerifierMotDePasse verifier,
                          QWidget* parent, const Horloge& horloge);

    void _charger();
    void _rafraichirCaisse();
    void _demarrerCorrection(bool adminSeul);
    void _modifierCorrection(const CorrectionStock& c);
    void _annulerCorrection(const CorrectionStock& c);
    void _voirDetail(const CorrectionStock& c);

    std::optional<qint64> _caisseAffichee() const;
    bool estAdminOuGerant() const;
    bool chargement() const { return chargement_; }
    const QList<CorrectionStock>& corrections() const { return corrections_; }
    Montant ecartEnAttente() const { return ecart_; }
    QCheckBox* caseSeul() const { return seul_; }
    QComboBox* listeCaisses() const { return caisses_; }
    QPushButton* boutonNouvelle() const { return nouvelle_; }
    QLabel* montantEnAttente() const { return montant_; }
    QLabel* texteEnAttente() const { return sousTexte_; }
    int rafraichissements() const { return rafraichissements_; }
    // The card's first line.
    static QString libelle(const CorrectionStock& c) { return c.libelle(); }

private:
    void construire();
    void afficher();
    QWidget* carte(const CorrectionStock& c, bool derniere);
    QString nomCaisse(qint64 id) const;

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    VerifierMotDePasse verifier_;
    const Horloge& horloge_;
    std::optional<CorrectionStockService> service_;
    bool chargement_ = true;
    QList<Caisse> caissesActives_;
    QList<Utilisateur> caissiers_;
    std::optional<qint64> caisseChoisie_;
    QList<CorrectionStock> corrections_;
    Montant ecart_;
    bool adminSeul_ = false;
    int rafraichissements_ = 0;

    QWidget* indicateur_ = nullptr;
    QWidget* zone_ = nullptr;
    QWidget* contenu_ = nullptr;
    QCheckBox* seul_ = nullptr;
    QWidget* blocCaisse_ = nullptr;
    QComboBox* caisses_ = nullptr;
    QLabel* montant_ = nullptr;
    QLabel* sousTexte_ = nullptr;
    QPushButton* nouvelle_ = nullptr;
    QLabel* entete_ = nullptr;
    QVBoxLayout* cartes_ = nullptr;
};
