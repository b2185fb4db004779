#pragma once
// The frame of a list over a period (the register expenses, the bank deposits, the sales and return
// journals): the title strip over the content, the filter bar opening on the period bar, the list's pages
// (waiting, empty, the rows) and the footer. Each screen adds its own filters, views and totals.
// Every list, over a period or not, says in its place that it could not be read (`EchecLecture`).

#include "core/widgets/icones.h"
#include "core/widgets/tache.h"

#include <QFrame>

#include <QDate>
#include <QMargins>
#include <QString>

#include <functional>
#include <optional>

class BarrePeriode;
class FluxCentre;
class QAbstractItemModel;
class QComboBox;
class QLabel;
class QPushButton;
class QTableView;
class QVBoxLayout;
class QWidget;

namespace listeperiode {

// The page: `titre` on top, then the content (`marges`, 8 between its parts) taking the rest; gives the
// content's column (its widget is the column's parent).
QVBoxLayout* page(QWidget* ecran, QWidget* titre, const QMargins& marges);

// A title strip whose last part is a text button `nom` with the refresh pictogram, running `actualiser`.
QWidget* titreActualiser(QWidget* ecran, icones::Glyphe glyphe, const QString& titre, const QString& nom,
                         std::function<void()> actualiser);

// The filter bar `nom`, wrapping its parts, the period bar first with the clock's day as its last.
struct Filtres {
    QWidget* barre = nullptr;
    FluxCentre* flux = nullptr;
    BarrePeriode* periode = nullptr;
};
Filtres filtres(QWidget* contenu, const QString& nom, std::optional<QDate> du, std::optional<QDate> au,
                const QDate& dernierJour);

// The centred text of a list's page: its wait, and `nom` saying it holds nothing (in the secondary tone).
QLabel* texteAttente(QWidget* pile, const QString& texte);
QLabel* texteVide(QWidget* pile, const QString& texte, const QString& nom);

// The rows' table `nom`: no row heads, rows `hauteur` high, nothing selected nor edited, no grid, each
// cell one elided line, the rows alternating when `alternee`.
QTableView* table(QWidget* pile, const QString& nom, QAbstractItemModel* modele, int hauteur, bool alternee = true);

// A failed read that lost the server (never made, or its link gone), as against a database error.
template <class T>
bool injoignable(const tache::Issue<T>& r) {
    return !r.ok() && r.echec.estInjoignable();
}

// The place of a list whose read failed: « Impossible de lire <quoi> : le serveur ne répond pas » (or
// the database's failure, without the server's words) and « Réessayer », which runs `relire`. The list
// keeps the rows it showed: a failed read never looks like a shop that has none.
class EchecLecture : public QFrame {
public:
    EchecLecture(QWidget* parent, const QString& quoi, std::function<void()> relire);

    // After a read: hidden when it succeeded, else its sentence shown. True when the read succeeded.
    template <class T>
    bool lu(const tache::Issue<T>& r) {
        if (r.ok()) {
            hide();
            return true;
        }
        echoue(injoignable(r));
        return false;
    }
    void echoue(bool injoignable);

    bool enEchec() const { return !isHidden(); }
    // The list's rows, its empty text and its totals give way to the sentence while a list that was
    // never read holds no row: "Aucun client" or "0 FCFA" would claim the shop has none.
    bool masque(bool vide) const { return enEchec() && vide; }
    QString texte() const;

    // The sentence for a failed read of `quoi` ("les clients").
    static QString phrase(const QString& quoi, bool injoignable);

private:
    QString quoi_;
    QLabel* texte_ = nullptr;
    QPushButton* reessayer_ = nullptr;
};

// A drop-down whose choices could not be read: one disabled line with the sentence, rather than
// offering no choice as if there were none.
void choixIllisibles(QComboBox* liste, const QString& quoi, bool injoignable);

}  // namespace listeperiode
