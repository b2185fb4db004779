#pragma once
// The categories dialog: adds and deletes the rows of `categories` through the current stock
// screen's operations. It keeps its own copy of the rows, taken when it opens and updated from the
// answers; a row added here has the id -1 (its real id shows at the next opening), so its bin does
// nothing until then. Deletions need no confirmation and several may run at once.

#include "core/widgets/dialogue_superpose.h"
#include "models/stock.h"
#include "services/stock/stock_service.h"

#include <QSet>

#include <functional>

class QLabel;
class QLineEdit;
class QToolButton;
class QVBoxLayout;

// The add's outcome: done, or not with the service's refusal (empty when it gave none).
using FinAjoutCategorie = std::function<void(bool ok, const QString& refus)>;
using AddCategorie = std::function<void(const QString& nom, FinAjoutCategorie)>;
using DeleteCategorie = std::function<void(qint64 id, const QString& nom, std::function<void(SuppressionCategorie)>)>;

class CategoriesDialog : public DialogueSuperpose {
    Q_OBJECT
public:
    CategoriesDialog(QWidget* contexte, QList<StockCategorie> categories, AddCategorie ajouter,
                     DeleteCategorie supprimer);

    void _add();
    void _delete(const StockCategorie& c);

    const QList<StockCategorie>& _cats() const { return cats_; }
    QLineEdit* entree() const { return entree_; }
    QString texteErreur() const;
    bool ajoutEnCours() const { return ajout_; }
    const QSet<qint64>& suppressionsEnCours() const { return enSuppression_; }

private:
    void redessinerListe();
    void majAjout();

    QList<StockCategorie> cats_;
    AddCategorie ajouter_;
    DeleteCategorie supprimer_;
    QLineEdit* entree_;
    QLabel* erreur_;
    QToolButton* boutonAjout_;
    QWidget* anneauAjout_;
    QWidget* liste_;
    QVBoxLayout* lignes_;
    bool ajout_ = false;
    QSet<qint64> enSuppression_;
};
