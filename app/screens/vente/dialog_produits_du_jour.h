#pragma once
// The products of the day: every active product with a tick box, the ticked ones being those the
// till offers today on every post. The selection lives only while the dialog is open; nothing is
// written before "Enregistrer" (the caller saves `selection()` then).

#include "core/widgets/dialogue_superpose.h"
#include "models/stock.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QVector>

class QLineEdit;
class QPropertyAnimation;
class QStackedWidget;
class QTableView;
class QToolButton;

class ProduitsDuJourModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Colonne { coche, designation, prix, stock, nbColonnes };
    enum Role { stockNegatifRole = Qt::UserRole + 1 };

    explicit ProduitsDuJourModel(QList<StockProduit> produits, QObject* parent = nullptr);

    const QSet<qint64>& selection() const { return selection_; }
    // Names holding the search text (as typed, spaces included, case ignored); every product without one.
    void definirRecherche(const QString& texte);
    void toggle(int ligne);
    // Only the products shown: those hidden by the search keep their state.
    void toutCocher();
    void toutDecocher();
    const StockProduit& produitALaLigne(int ligne) const { return produits_.at(affiches_.at(ligne)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;

private:
    QList<StockProduit> produits_;
    QVector<int> affiches_;
    QSet<qint64> selection_;
};

class DialogProduitsDuJour : public DialogueSuperpose {
    Q_OBJECT
public:
    DialogProduitsDuJour(QWidget* contexte, QList<StockProduit> produits);

    QSet<qint64> selection() const { return model_->selection(); }
    ProduitsDuJourModel* model() const { return model_; }
    QLineEdit* champRecherche() const { return recherche_; }
    QTableView* liste() const { return liste_; }
    QToolButton* flecheHaut() const { return haut_; }
    QToolButton* flecheBas() const { return bas_; }
    bool debordement() const { return debordement_; }
    // Scrolls the list by `delta` pixels, held between both ends (150 ms, slowing at the end).
    void scrollDe(int delta);
    void verifierDebordement();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QStackedWidget* construireListe(QWidget* zone);
    void construireActions();

    ProduitsDuJourModel* model_;
    QLineEdit* recherche_ = nullptr;
    QTableView* liste_ = nullptr;
    QWidget* vide_ = nullptr;
    QToolButton* haut_ = nullptr;
    QToolButton* bas_ = nullptr;
    QPropertyAnimation* animation_ = nullptr;
    bool debordement_ = false;
};
