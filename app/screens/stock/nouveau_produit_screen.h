#pragma once
// The product form: creates a product of the catalogue or edits one (designation, barcode,
// category, quantity per crate, packaging type, minimum stock, purchase and standard sale price).
// It saves through the current stock screen's save operation and stays open, with its values, when
// the save fails. It opens in a modal panel that a tap outside does not close.

#include "models/parametres.h"
#include "models/stock.h"
#include "services/stock/stock_service.h"

#include <QWidget>

#include <functional>
#include <optional>

class DialogueSuperpose;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

// The screen's save: the values, then the answer (true when the product was written).
using SaveProduit = std::function<void(const SaisieProduit&, std::function<void(bool)>)>;

struct EntreesProduit {
    QList<StockCategorie> categories;  // by name
    QList<Emballage> emballages;       // by name
    double seuilDefaut = 5;
    bool qteCasierActif = true;
    SaveProduit save;
    std::optional<StockProduit> produit;  // edit mode when given
};

class NouveauProduitScreen : public QWidget {
    Q_OBJECT
public:
    explicit NouveauProduitScreen(EntreesProduit entrees, QWidget* parent = nullptr);

    bool modeModification() const { return entrees_.produit.has_value(); }
    // "Créer" / "Enregistrer".
    void _valider();
    bool enregistrement() const { return saving_; }

    QLineEdit* champCodeBarre() const { return codeBarre_; }
    QLineEdit* champDesignation() const { return designation_; }
    QLineEdit* champCasier() const { return casier_; }
    QLineEdit* champMinimum() const { return minimum_; }
    QLineEdit* champPrixAchat() const { return prixAchat_; }
    QLineEdit* champPrixVente() const { return prixVente_; }
    QComboBox* choixCategorie() const { return categorie_; }
    QComboBox* choixEmballage() const { return emballage_; }
    QPushButton* boutonPrincipal() const { return principal_; }
    QString categorieChoisie() const { return categorieChoisie_; }
    std::optional<qint64> emballageChoisi() const { return emballageChoisi_; }

Q_SIGNALS:
    // true after a successful save; false when closed without an answer.
    void ferme(bool enregistre);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void initialiser();
    void construireEntete(QVBoxLayout* v);
    void creerSaisies();
    QGridLayout* construireGrille();
    void construirePied(QVBoxLayout* v);
    QWidget* champ(const QString& libelle, QWidget* saisie);

    EntreesProduit entrees_;
    QLineEdit* codeBarre_;
    QLineEdit* designation_;
    QLineEdit* casier_;
    QLineEdit* minimum_;
    QLineEdit* prixAchat_;
    QLineEdit* prixVente_;
    QComboBox* categorie_ = nullptr;
    QComboBox* emballage_ = nullptr;
    QPushButton* principal_;
    QWidget* attente_;
    QString categorieChoisie_;
    std::optional<qint64> emballageChoisi_;
    bool saving_ = false;
    bool focusDonne_ = false;
};

// The form in its 640 × 560 panel over `contexte`'s window; the panel closes with the form.
DialogueSuperpose* ouvrirFormulaireProduit(QWidget* contexte, EntreesProduit entrees);
