#pragma once
// Pieces shared by the transfer and defective-goods screens: the product list model with the
// columns each screen shows, the delegate that tints stock figures as the stock list does, the
// day picker of their date fields, the frame of their entry screens (title row, barcode field, date
// button, cards, product search) and of their histories (the detail card of the chosen operation).

#include "core/utils/horloge.h"
#include "core/widgets/icones.h"
#include "core/widgets/tache.h"
#include "models/resultat_annulation.h"
#include "models/stock.h"
#include "screens/shared/modele_liste.h"
#include "screens/shared/widgets/dialogues_stock.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

class QFrame;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace operationsstock {

// How a figure is tinted by the delegate.
enum class Teinte { aucune, positif, nul, negatif, magasin, gris, bleu };
inline constexpr int kRoleTeinte = Qt::UserRole + 1;
inline constexpr int kRoleGras = Qt::UserRole + 2;

// Opens a day picker over `contexte`, from `min` to `max`, starting at `jour`; `choisi` gets the day.
void choisirJour(QWidget* contexte, const QString& titre, const QDate& jour, const QDate& min, const QDate& max,
                 std::function<void(QDate)> choisi);
// A table of the screens' look: whole rows selected, no grid, no vertical header, rows of `hauteur`.
QTableView* tableOperations(QWidget* parent, const QString& nom, int hauteur = 40);
// A text field that takes only digits, point and comma.
void champQuantite(QLineEdit* champ);
// A label with the sheet's size and weight (0: the sheet's own).
QLabel* etiquette(const QString& texte, QWidget* parent, int taille = 0, int graisse = 0);
// The product panel of the entry screens: 480 wide, widened on very wide screens.
int largeurPanneauProduits(int largeur);
// A centred text in the secondary tone: an empty list, a hint.
QLabel* texteSecondaire(const QString& texte, QWidget* parent, const QString& nom = {});

// The title row of an entry screen: its pictogram, its title and the close button named `nomFermer`.
QHBoxLayout* ligneTitre(QWidget* ecran, icones::Glyphe g, const QString& titre, const QString& nomFermer,
                        std::function<void()> fermer);
// "Code barre" and its field `nom`, in a block that the reader's setting shows or hides.
QWidget* blocCodeBarre(QWidget* parent, const QString& nom, QLineEdit** champ);
// The operation's day, a button that opens the day picker.
QPushButton* boutonDate(QWidget* parent, const QString& nom);
// A card (role "carte") named `nom` holding a column with margins of `marge`.
QFrame* carte(QWidget* parent, const QString& nom, QVBoxLayout** colonne, int marge = 10);
// A search field with its clear button: the product panel's by name, a history's by product.
QLineEdit* champRecherche(QWidget* parent, const QString& nom,
                          const QString& invite = QStringLiteral("Rechercher par nom…"));

// The basket's scrolled rows, which the screen replaces, and the text of an empty basket (stretched
// by `etirementVide`).
QScrollArea* zoneLignes(QWidget* parent, QVBoxLayout** lignes, QLabel** vide, const QString& texteVide,
                        int etirementVide = 0);

// The detail card of a history: its heading over a pile of the hint to pick a row, the waiting page
// when the lines load on their own, then the record: its title with the "Annulé" badge, its date
// and its agent, followed by what the screen adds to `colonne`.
struct CarteDetail {
    QFrame* carte = nullptr;
    QStackedWidget* pile = nullptr;
    QWidget* fiche = nullptr;
    QVBoxLayout* colonne = nullptr;
    QLabel* titre = nullptr;
    QLabel* badge = nullptr;
    QLabel* date = nullptr;
    QLabel* agent = nullptr;
};
CarteDetail carteDetail(QWidget* parent, const QString& nom, const QString& entete, const QString& invite,
                        const QString& nomInvite, bool attente);
// The record's cancel button, red, next in its column; a click runs `annuler`.
QPushButton* ajouterAnnulation(const CarteDetail& d, QObject* contexte, const QString& texte, const QString& nom,
                               std::function<void()> annuler);
// The table of the record's lines over `modele`, next in its column: its rows `hauteur` high, its first
// column stretched, the table taking the height left.
QTableView* ajouterLignes(const CarteDetail& d, const QString& nom, QAbstractItemModel* modele, int hauteur);
// The operation's day, picked from 1 January 2020 to tomorrow.
void choisirJourOperation(QWidget* ecran, const QString& titre, const QDate& jour, const Horloge& horloge,
                          std::function<void(QDate)> choisi);

// Sends a basket: the state's checks first (their warning), one send at a time, the footer showing the
// wait (`afficherPied`); `envoyer` runs on a worker, `suite` gets its outcome.
template <class Etat, class Envoyer, class Suite>
void envoyerPanier(QWidget* ecran, Etat& etat, std::function<void()> afficherPied, Envoyer envoyer, Suite suite) {
    if (const auto a = etat.verifierAvantEnvoi()) {
        stockdialogues::dialogAvertissement(ecran, a->titre, a->message);
        return;
    }
    if (etat.enCours) return;
    etat.enCours = true;
    afficherPied();
    using R = std::invoke_result_t<Envoyer&>;
    using Issue = tache::Issue<std::conditional_t<std::is_void_v<R>, std::monostate, R>>;
    tache::lancer(ecran, std::move(envoyer), [&etat, afficherPied, suite = std::move(suite)](Issue r) {
        etat.enCours = false;
        afficherPied();
        suite(r);
    });
}

// Asks `titre` / `question` ("`bouton`" or "Retour"); on yes runs `annuler` on a worker (the service
// judges the session again), then shows `texteSucces` and runs `apres`, or the refusal in the
// service's words ("Erreur lors de l'annulation" without any).
void annulerOperation(QWidget* ecran, const QString& titre, const QString& question, const QString& bouton,
                      std::function<ResultatAnnulation()> annuler, const QString& texteSucces,
                      std::function<void()> apres);

}  // namespace operationsstock

// The rows of a history's list or of an operation's lines with their column titles; the subclass gives
// the cells.
template <class T>
class ModeleOperation : public ModeleListe<T> {
public:
    ModeleOperation(QStringList titres, QObject* parent) : ModeleListe<T>(parent), titres_(std::move(titres)) {}
    int columnCount(const QModelIndex& p = {}) const override { return p.isValid() ? 0 : int(titres_.size()); }
    QVariant headerData(int section, Qt::Orientation o, int role) const override {
        if (o != Qt::Horizontal || role != Qt::DisplayRole) return {};
        return section >= 0 && section < titres_.size() ? QVariant(titres_.at(section)) : QVariant();
    }

protected:
    // The new rows; `aussi` changes what the cells read within the same reset.
    template <class Aussi>
    void remplacer(const QList<T>& lignes, Aussi aussi) {
        ModeleListe<T>::remplacer(lignes, std::nullopt, aussi);
    }
    void remplacer(const QList<T>& lignes) { ModeleListe<T>::definir(lignes); }

private:
    QStringList titres_;
};

class ProduitsOperationModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum class Colonne { designation, magasin, boutique, stock };

    explicit ProduitsOperationModel(std::vector<Colonne> colonnes, QObject* parent = nullptr);
    void definirColonnes(std::vector<Colonne> colonnes);
    void definirProduits(const QList<StockProduit>& produits);
    const StockProduit* produit(int ligne) const;
    int ligneDe(qint64 produitId) const;
    // The tint of the figures: the transfer's shop column, the withdrawal's warehouse column.
    std::function<operationsstock::Teinte(Colonne, const StockProduit&)> teinte;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    std::vector<Colonne> colonnes_;
    QList<StockProduit> produits_;
};

// Paints the text of a cell in the colour of its tint (the stock list's colours), bold when asked.
class TeinteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;
};

namespace operationsstock {

// The product panel of an entry screen: its card, the search by name (`rechercher` gets the text), the
// table of the products in the screen's columns and tint (a tap gives `choisir` the product's id), and
// "Aucun produit" in place of the table when none matches. The fields are named after `suffixe`.
struct PanneauProduits {
    QFrame* carte = nullptr;
    QLineEdit* recherche = nullptr;
    ProduitsOperationModel* modele = nullptr;
    QTableView* liste = nullptr;
    QLabel* aucun = nullptr;

    // The products that match; the chosen one's row selected, no row without one.
    void montrer(const QList<StockProduit>& produits, const StockProduit* choisi) const;
};
PanneauProduits panneauProduits(QWidget* ecran, QWidget* parent, const QString& suffixe,
                                std::vector<ProduitsOperationModel::Colonne> colonnes,
                                std::function<Teinte(ProduitsOperationModel::Colonne, const StockProduit&)> teinte,
                                std::function<void(const QString&)> rechercher, std::function<void(qint64)> choisir);

// The footer's send button, filled, 44 high, with its tick; while the basket goes its text gives way to
// a ring in its middle.
struct BoutonEnvoi {
    QPushButton* bouton = nullptr;
    QWidget* anneau = nullptr;
    QString texte;

    void montrer(bool panierVide, bool enCours) const;
};
BoutonEnvoi boutonEnvoi(QWidget* parent, const QString& texte, const QString& nom);

}  // namespace operationsstock
