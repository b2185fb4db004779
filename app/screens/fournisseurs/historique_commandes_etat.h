#pragma once
// The rules of the order history, without widgets: the filters over the loaded orders (period on the
// clock's moment, supplier, state), the count and total of what is listed, the packaging columns, the
// state badges, the actions the detail panel offers for an order and the signed-in user's sub-rights,
// and the geometry of the detail panel (its width, the floating window's place and height).

#include "models/fournisseur.h"
#include "models/stock.h"

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>

namespace historiquecommandes {

// At most two decimals, a decimal comma.
QString nfQ(const Quantite& q);

// The packaging name with a leading whole word "emballage" dropped, any case, then trimmed.
QString abregeNomEmb(const QString& nom);

enum class Teinte { vert, orange, rouge, grisBleu };
struct Badge {
    QString libelle;
    Teinte teinte;
};
Badge statutBadge(const QString& statut);

// The sub-rights the detail panel reads each time it is drawn.
struct DroitsCommandes {
    bool receptionner = false;  // 209
    bool annuler = false;       // 210
    bool reprendre = false;     // 211
    bool imprimer = false;      // 212
};

struct ActionsCommande {
    bool annuler = false;
    bool reprendre = false;
    bool receptionner = false;
    bool modifier = false;
    bool imprimerBC = false;
};
// `avecModifier`: the screen offers the modification (the user holds its sub-right and a form is wired).
ActionsCommande actions(const StockAppro& a, const DroitsCommandes& d, bool avecModifier);

// The quantity a detail line shows: what was received when above 0, else what was ordered.
Quantite quantiteAffichee(const StockApproLigne& l);

// The order table: whether the supplier column shrinks to 150 pixels and the table scrolls sideways.
constexpr int kLargeurFixeTable = 446;
constexpr int kLargeurColonneEmb = 44;
bool modeEtroit(int largeurZone, int nbColonnesEmb);

// The detail panel's width for a list area `largeurZone` wide: `largeurNoms` the widest line name at
// 12 points, `largeurTotal` the "Total : …" text at 14 points bold (both 0 when there is none).
int largeurDetail(int largeurZone, double largeurNoms, double largeurTotal);

// Where the floating window stands and how high it is, inside a list area of `zone`.
struct GeometrieFlottante {
    QPoint position;
    int hauteur = 0;
    int maxGauche = 0;
    int maxHaut = 0;
    int hauteurMax = 0;
};
GeometrieFlottante geometrieFlottante(QSize zone, int largeur, std::optional<QPoint> position,
                                      std::optional<int> hauteur);

// The list and its view state. A new state opens on the 30 days before `maintenant`.
class EtatHistorique {
public:
    explicit EtatHistorique(const QDateTime& maintenant);

    void remplacer(QList<StockAppro> appros, QList<Fournisseur> fournisseurs);
    const QList<StockAppro>& appros() const { return appros_; }
    const QList<Fournisseur>& fournisseurs() const { return fournisseurs_; }

    // The dates shown in the "Du" and "Au" boxes; they apply only through rechercher().
    QDateTime debutSaisie() const { return debutSaisie_; }
    QDateTime finSaisie() const { return finSaisie_; }
    void saisirDebut(const QDateTime& d) { debutSaisie_ = d; }
    void saisirFin(const QDateTime& d) { finSaisie_ = d; }
    void rechercher();
    QDateTime dateDebut() const { return dateDebut_; }
    QDateTime dateFin() const { return dateFin_; }

    // "tous", "en_cours", "receptionne" or "annule"; anything else is "tous".
    void definirFiltreStatut(const QString& statut);
    const QString& filtreStatut() const { return filtreStatut_; }
    void definirFiltreFournisseur(std::optional<qint64> id) { filtreFournisseur_ = id; }
    std::optional<qint64> filtreFournisseur() const { return filtreFournisseur_; }

    // The listed orders, in the loaded order.
    QList<StockAppro> filtered() const;
    Montant totalPeriode() const;
    // The packaging names received on a listed order, sorted by character code.
    QStringList colonnesEmb() const;
    // "3 commande(s)", "01/03/2026 → 31/03/2026".
    QString texteCompte() const;
    QString textePeriode() const;
    // "Du 01/03/2026  •  Au 31/03/2026" and the state filter's label unless "tous".
    QString resumeFiltres() const;

    // The selection stays while filters change, even when the order is no longer listed.
    void selectionner(const StockAppro& a) { selection_ = a; }
    void fermerSelection() { selection_.reset(); }
    const std::optional<StockAppro>& selection() const { return selection_; }

    bool flottant = false;
    std::optional<QPoint> positionFlottante;
    std::optional<int> hauteurFlottante;

private:
    bool garde(const StockAppro& a) const;

    QList<StockAppro> appros_;
    QList<Fournisseur> fournisseurs_;
    QDateTime dateDebut_, dateFin_;
    QDateTime debutSaisie_, finSaisie_;
    QString filtreStatut_ = QStringLiteral("tous");
    std::optional<qint64> filtreFournisseur_;
    std::optional<StockAppro> selection_;
};

// The label of a state filter value ("En cours"…); "Tous" for "tous".
QString libelleFiltreStatut(const QString& statut);
// The packaging count of the order shown in that packaging's column, "-" when none above 0.
QString celluleEmballage(const StockAppro& a, const QString& nom);

}  // namespace historiquecommandes
