#pragma once
// The reception of a pending supplier order: the reception day, each line's received quantity and
// unit price, and the empty crates handed back from the warehouse stock. It writes nothing itself:
// confirming hands the values to the given operation, and the form closes when that answers true.
//
// `ouvrirReceptionCommande` is the one entry point of the screens: it opens the form over the
// calling screen, records through the stock service on a worker, and runs `apres` after a recorded
// reception (the caller reloads its lists there).

#include "screens/fournisseurs/commandes_etat.h"

#include "core/widgets/dialogue_superpose.h"

#include <functional>

class DatabaseService;
class QFrame;
class Horloge;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class SessionUtilisateur;

class FormReception : public DialogueSuperpose {
    Q_OBJECT
public:
    // `lireEmballages` runs on a worker; `onSubmit` answers through its callback.
    using LireEmballages = std::function<QList<EmballageReception>(const QList<qint64>& ligneIds)>;
    using Soumettre = std::function<void(const commandesetat::Reception::Envoi&, std::function<void(bool)>)>;
    FormReception(QWidget* contexte, StockAppro appro, const Horloge& horloge, LireEmballages lireEmballages,
                  Soumettre onSubmit);

    void _submit();
    void choisirJour(const QDate& jour);
    void definirTous(bool tous);

    const commandesetat::Reception& etat() const { return etat_; }
    bool enCours() const { return enCours_; }
    bool chargementEmballages() const { return chargementEmballages_; }
    QLineEdit* champQuantite(qint64 ligneId) const { return qteCtrl_.value(ligneId); }
    QLineEdit* champPrix(qint64 ligneId) const { return prixCtrl_.value(ligneId); }
    QLineEdit* champRendu(qint64 emballageId) const { return renduCtrl_.value(emballageId); }
    QLabel* libelleTotal() const { return total_; }
    QLabel* libelleMontant(qint64 ligneId) const { return montants_.value(ligneId); }
    QLabel* libelleRestera(qint64 emballageId) const { return restera_.value(emballageId); }
    QLabel* texteVide() const { return vide_; }
    QPushButton* boutonConfirmer() const { return confirmer_; }

private:
    void construireEntete();
    QWidget* construireLignes();
    QFrame* construireCarteLigne(const StockApproLigne& l, QWidget* cartes);
    QFrame* construireEmballages(int largeurDialogue);
    void construireActions();
    void rafraichirMontants();
    void dessinerEmballages();

    commandesetat::Reception etat_;
    const Horloge& horloge_;
    Soumettre onSubmit_;
    bool enCours_ = false;
    bool chargementEmballages_ = true;
    QWidget* champJour_ = nullptr;
    QMap<qint64, QLineEdit*> qteCtrl_;
    QMap<qint64, QLineEdit*> prixCtrl_;
    QMap<qint64, QLabel*> montants_;
    QMap<qint64, std::pair<QLabel*, Quantite>> unites_;  // line id → its unit line and crate size
    QMap<qint64, QLineEdit*> renduCtrl_;
    QMap<qint64, QLabel*> restera_;
    QLabel* total_ = nullptr;
    QLabel* vide_ = nullptr;
    QCheckBox* tous_ = nullptr;
    QWidget* attente_ = nullptr;
    QVBoxLayout* listeEmballages_ = nullptr;
    QWidget* conteneurEmballages_ = nullptr;
    QPushButton* confirmer_ = nullptr;
    QString libelleConfirmer_;
};

// Opens the reception form of the pending order `appro` over `ecran`; `apres` runs once the
// reception is recorded (sub-right 209, checked by the stock service at the write).
FormReception* ouvrirReceptionCommande(QWidget* ecran, DatabaseService& db, const SessionUtilisateur& session,
                                       const Horloge& horloge, const StockAppro& appro, std::function<void()> apres);
