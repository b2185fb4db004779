#pragma once
// The till's side actions: the money credit notes, the drink credits, the product exchanges and the
// pending sales. None of them touches the basket, the client or the payment fields; each hands its
// work to the screen or dialog that owns it, reports the outcome and reloads the product list where
// stock may have moved. The screens of other parts open in a floating window over the till, behind
// the right the module router guards them with; a screen not built yet shows the router's
// placeholder.

#include "platform/montant.h"
#include "core/widgets/couche_modale.h"

#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QLineEdit;
class QPlainTextEdit;
class VenteEtat;
struct ServicesApplication;

namespace actionsvente {
// The amount of a new credit note: "," read as "."; a number above 0, else nothing (a space between
// thousands does not read).
std::optional<Montant> lireMontantAvoir(const QString& texte);
// The right that guards a side action (the router's right of the screen it opens).
enum class Action { nouvelAvoir, listeAvoirs, consigner, deconsigner, echanger, ventesEnAttente };
int droitAction(Action a);
}  // namespace actionsvente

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
    // `services`: what the routed screens are built with; without, they show their placeholder.
    ActionsVente(VenteEtat* etat, QWidget* ecran, const ServicesApplication* services = nullptr);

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
    const ServicesApplication* services_;
};
