#pragma once
// The till's side actions: the money credit notes, the drink credits, the product exchanges and the
// pending sales. None of them touches the basket, the client or the payment fields; each hands its
// work to the screen or dialog that owns it, reports the outcome and reloads the product list where
// stock may have moved. The screens of other parts open in a floating window over the till, built by
// the module router (which checks their right and shows its placeholder for a screen not built yet);
// the till itself includes none of them.

#include "platform/montant.h"
#include "core/widgets/couche_modale.h"
#include "models/stock.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class VenteEtat;

namespace actionsvente {
// The right that guards a side action (the router's right of the screen it opens).
enum class Action { nouvelAvoir, listeAvoirs, consigner, deconsigner, echanger, ventesEnAttente };
int droitAction(Action a);
}  // namespace actionsvente

// What the router hands the till to open the other parts' screens and dialogs over it.
struct OuverturesCaisse {
    // The screen of the till's route `tab`, for a floating window; `fermer` closes that window (the
    // cashing-in asks for it once a cashing is done). Null: the route is refused to the session.
    std::function<QWidget*(int tab, std::function<void()> fermer)> ecran;
    // The product exchange over `contexte`; `enregistre` runs with the exchange's number once it is
    // stored, before its ticket is offered.
    std::function<void(QWidget* contexte, std::function<void(const QString& numero)> enregistre)> echangeProduit;
    // The drink consignation over `contexte`, offered the till's products shown in `modeStock`;
    // `enregistre` runs with its number once it is stored, before its ticket is offered.
    std::function<void(QWidget* contexte, const QString& modeStock, const QList<StockProduit>& produits,
                       std::function<void(const QString& numero)> enregistre)>
        consignation;
};

// Another screen over the till: a rounded window with a dark strip holding only a close button, the
// screen filling the rest. The close button, a tap outside or Escape close it.
class FenetreFlottante : public CoucheModale {
    Q_OBJECT
public:
    FenetreFlottante(QWidget* contexte, QWidget* ecran, QSize taille);
    QWidget* ecran() const { return ecran_; }
    static QList<FenetreFlottante*> ouvertes(QWidget* fenetre) { return ouvertesDe<FenetreFlottante>(fenetre); }

protected:
    void placerSurface() override;

private:
    QFrame* cadre_;
    QWidget* ecran_;
    QSize taille_;
};

class ActionsVente : public QObject {
    Q_OBJECT
public:
    // Without `ouvertures`, the other parts' screens show the placeholder and the exchange opens nothing.
    ActionsVente(VenteEtat* etat, QWidget* ecran, OuverturesCaisse ouvertures = {});

    bool autorisee(actionsvente::Action a) const;

    void _nouvelAvoir();
    void _voirAvoirsMonnaie();
    void _nouvelAvoirBoisson();
    void _voirAvoirsBoissons();
    void _ouvrirEchangeProduit();
    void _voirVentesEnAttente();
    void _dialogPresenceServeurs();
    void _dialogProduitsDuJour();

private:
    // The route (module 1, tab) in a floating window; `recharger`: the product list afterwards.
    void ouvrirRoute(int tab, QSize taille, bool recharger);
    // A dialog of a part not built yet: the placeholder in a floating window.
    void ouvrirEnConstruction(QSize taille, bool recharger);
    bool refuser(actionsvente::Action a);

    VenteEtat* etat_;
    QPointer<QWidget> ecran_;
    OuverturesCaisse ouvertures_;
};
