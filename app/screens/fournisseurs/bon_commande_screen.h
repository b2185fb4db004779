#pragma once
// "Faire un bon de commande": the purchase-order entry (supplier, order day, notes, products with
// their quantities) under the screen's title bar. The screen loads the suppliers and the products,
// records the order as pending through the stock service and then offers to preview or print its
// purchase order. The entry tab only collects and checks.

#include "screens/fournisseurs/commandes_etat.h"

#include <QWidget>

#include <functional>
#include <optional>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class Horloge;
class QComboBox;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class SessionUtilisateur;

namespace boncommande {

// The offer after a recorded order, order number `numero`: "Ignorer", "Aperçu", "Imprimer"; `suite`
// learns whether the preview was chosen, and nothing runs on "Ignorer" or once `ecran` is gone.
void offreImpression(QWidget* ecran, const QString& numero, std::function<void(bool apercu)> suite);

}  // namespace boncommande

class SaisieCommandeTab : public QWidget {
    Q_OBJECT
public:
    // Records the order; calls back with nothing on success, else the sentence of the failure.
    using Valider =
        std::function<void(qint64 fournisseurId, const QString& date, const QString& notes,
                           const QList<LigneCommande>& lignes, std::function<void(std::optional<QString>)>)>;
    SaisieCommandeTab(QList<Fournisseur> fournisseurs, QList<StockProduit> produits, const Horloge& horloge,
                      Valider onValider, QWidget* parent = nullptr);

    void _ajouterLigne();
    void _supprimerLigne(int index);
    void _valider();
    void choisirFournisseur(std::optional<qint64> id);
    void choisirDate(const QDate& jour);

    const commandesetat::SaisieCommande& etat() const { return etat_; }
    bool enregistrement() const { return enregistrement_; }
    QPushButton* boutonValider() const { return valider_; }
    QComboBox* listeFournisseurs() const { return fournisseurs_; }
    QLineEdit* champNotes() const { return notes_; }
    QLineEdit* champQuantite(int index) const;
    QComboBox* listeProduit(int index) const;

private:
    void redessinerLignes();
    void rafraichirBouton();

    QList<Fournisseur> listeF_;
    const Horloge& horloge_;
    Valider onValider_;
    commandesetat::SaisieCommande etat_;
    bool enregistrement_ = false;
    QComboBox* fournisseurs_ = nullptr;
    QWidget* champDate_ = nullptr;
    QLineEdit* notes_ = nullptr;
    QVBoxLayout* lignes_ = nullptr;
    QWidget* conteneurLignes_ = nullptr;
    QPushButton* valider_ = nullptr;
    QList<QLineEdit*> champsQte_;
    QList<QComboBox*> champsProduit_;
};

class BonCommandeScreen : public QWidget {
    Q_OBJECT
public:
    BonCommandeScreen(DatabaseService* db, const SessionUtilisateur* session, const Horloge& horloge,
                      QWidget* parent = nullptr);

    void _charger();
    void _passerCommande(qint64 fournisseurId, const QString& date, const QString& notes,
                         const QList<LigneCommande>& lignes, std::function<void(std::optional<QString>)> fin);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    SaisieCommandeTab* onglet() const { return onglet_; }

private:
    void offrirImpression(const StockAppro& appro);
    void imprimer(const StockAppro& appro, bool apercu);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    const Horloge& horloge_;
    bool chargement_ = true;
    int chargementsTermines_ = 0;
    QList<Fournisseur> fournisseurs_;
    QList<StockProduit> produits_;
    listeperiode::EchecLecture* echec_ = nullptr;
    QStackedWidget* corps_ = nullptr;
    SaisieCommandeTab* onglet_ = nullptr;
};
