#pragma once
// A list of two-line rows (an icon on a tinted disc, a title, a detail line, an optional figure at
// the right), as the client sheet shows its purchases and payments: the model holds the rows, the
// delegate paints them in the theme in force.

#include "core/widgets/icones.h"
#include "screens/shared/modele_liste.h"

#include <QAbstractListModel>
#include <QColor>
#include <QStyledItemDelegate>

struct LigneListe {
    icones::Glyphe icone = icones::coche;
    RoleCouleur couleurIcone = RoleCouleur::texteSecondaire;
    QString titre;
    RoleCouleur couleurTitre = RoleCouleur::texte;
    QString detail;
    QString droite;  // "" for none
    RoleCouleur couleurDroite = RoleCouleur::texte;
};

class LignesListeModel : public ModeleListe<LigneListe, QAbstractListModel> {
    Q_OBJECT
public:
    enum Roles { LigneRole = Qt::UserRole + 1 };
    using ModeleListe::ModeleListe;

    QVariant data(const QModelIndex& index, int role) const override;
};

class LignesListeDelegue : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& index) const override;
};

Q_DECLARE_METATYPE(LigneListe)
