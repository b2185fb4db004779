#pragma once
// The undo history of product deletions: newest first, at most kMaxSuppressions entries (the oldest
// go). The application owns one for its whole run, so it outlives the stock screen that shows it.
// Touched from the UI thread only.

#include "models/stock.h"

#include <QList>

class HistoriqueSuppressions {
public:
    static constexpr int kMaxSuppressions = 5;

    const QList<SuppressionEntry>& entrees() const { return entrees_; }
    qsizetype taille() const { return entrees_.size(); }
    bool estVide() const { return entrees_.isEmpty(); }

    // A new entry on top, shown.
    void ajouter(const QList<StockProduit>& produits) {
        entrees_.prepend(SuppressionEntry{produits, false});
        while (entrees_.size() > kMaxSuppressions) entrees_.removeLast();
    }
    // False when there is no such entry.
    bool masquer(qsizetype index) {
        if (index < 0 || index >= entrees_.size()) return false;
        entrees_[index].masquee = true;
        return true;
    }
    void toutMontrer() {
        for (SuppressionEntry& e : entrees_) e.masquee = false;
    }
    // Removes the first entry of exactly these products (by id, in order): a restore finds its entry
    // again even when newer deletions moved it. False when none matches.
    bool retirer(const QList<qint64>& ids) {
        for (qsizetype i = 0; i < entrees_.size(); ++i) {
            const QList<StockProduit>& p = entrees_.at(i).produits;
            if (p.size() != ids.size()) continue;
            bool memes = true;
            for (qsizetype k = 0; k < p.size() && memes; ++k) memes = p.at(k).id == ids.at(k);
            if (!memes) continue;
            entrees_.removeAt(i);
            return true;
        }
        return false;
    }
    void vider() { entrees_.clear(); }

private:
    QList<SuppressionEntry> entrees_;
};
