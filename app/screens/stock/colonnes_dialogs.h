#pragma once
// The column choices of the stock list: which on-screen columns are hidden, and which columns the
// printed list leaves out. Every tick acts at once (the tab redraws and stores the whole set in the
// post's preferences); there is no confirmation. The two sets are independent.

#include "core/widgets/dialogue_superpose.h"

#include <QSet>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;

namespace colonnesstock {

inline const QString kPrefListe = QStringLiteral("stock_colonnes_masquees");
inline const QString kPrefPdf = QStringLiteral("stock_colonnes_pdf_masquees");

struct Choix {
    QString id;
    QString libelle;
};
// The on-screen columns offered for these switches, in the dialog's order.
QList<Choix> colonnesListe(bool balance, bool magasin, bool casier);
// The twelve document columns, in the dialog's order.
QList<Choix> colonnesPdf();
// The five document columns that only a line per product has.
bool propreAuProduit(const QString& id);

// The stored list of a key, a repeated identifier counting once, in stored order.
QStringList lire(const QString& cle);
void ecrire(const QString& cle, const QStringList& ids);

}  // namespace colonnesstock

using SetColonneVisible = std::function<void(const QString& id, bool visible)>;

class ColonnesDialog : public DialogueSuperpose {
    Q_OBJECT
public:
    ColonnesDialog(QWidget* contexte, QSet<QString> masquees, bool balance, bool magasin, bool casier,
                   SetColonneVisible definir);
    QCheckBox* caseDe(const QString& id) const;
    const QSet<QString>& _masquees() const { return masquees_; }

private:
    QSet<QString> masquees_;
    QList<QCheckBox*> cases_;
};

class ColonnesPdfDialog : public DialogueSuperpose {
    Q_OBJECT
public:
    ColonnesPdfDialog(QWidget* contexte, QSet<QString> masquees, SetColonneVisible definir);
    QCheckBox* caseDe(const QString& id) const;
    const QSet<QString>& _masquees() const { return masquees_; }
    bool noteVisible() const;

private:
    void majEtat();
    QSet<QString> masquees_;
    SetColonneVisible definir_;
    QList<QCheckBox*> cases_;
    QLabel* note_;
};
