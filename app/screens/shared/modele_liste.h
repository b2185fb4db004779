#pragma once
// The rows of a list's model and the row chosen in it: one reset for both, the count, the rows by rank.
// The subclass gives the columns and the cells; a list view's model passes QAbstractListModel as `Base`.

#include <QAbstractTableModel>
#include <QList>

#include <optional>
#include <utility>

template <class T, class Base = QAbstractTableModel>
class ModeleListe : public Base {
public:
    using Base::Base;

    // The new rows and the id of the chosen one, in one reset.
    void definir(QList<T> lignes, std::optional<qint64> selection = std::nullopt) {
        remplacer(std::move(lignes), selection, [] {});
    }
    // Another row chosen among the same rows: the cells are read again, the view keeps its place.
    void definirSelection(std::optional<qint64> id) {
        selection_ = id;
        relire();
    }
    // The same rows with new figures: no reset, so the editors open in the rows stay.
    void actualiser(QList<T> lignes) {
        lignes_ = std::move(lignes);
        relire();
    }

    const QList<T>& lignes() const { return lignes_; }
    const T& ligne(int rang) const { return lignes_.at(rang); }
    std::optional<qint64> selection() const { return selection_; }
    bool choisie(qint64 id) const { return selection_ && *selection_ == id; }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(lignes_.size()); }

protected:
    // The new rows and chosen id; `aussi` changes what the cells read within the same reset.
    template <class Aussi>
    void remplacer(QList<T> lignes, std::optional<qint64> selection, Aussi aussi) {
        this->beginResetModel();
        lignes_ = std::move(lignes);
        selection_ = selection;
        aussi();
        this->endResetModel();
    }
    // The row of an index, none past the list.
    const T* ligne(const QModelIndex& i) const {
        return i.isValid() && i.row() < lignes_.size() ? &lignes_.at(i.row()) : nullptr;
    }

private:
    void relire() {
        if (lignes_.isEmpty()) return;
        // Through the item model's face: a list model hides its column count.
        const int colonnes = static_cast<const QAbstractItemModel*>(this)->columnCount();
        emit this->dataChanged(this->index(0, 0),
                               this->index(int(lignes_.size()) - 1, colonnes > 0 ? colonnes - 1 : 0));
    }

    QList<T> lignes_;
    std::optional<qint64> selection_;
};
