#pragma once
// "Commande Serveurs": the waiters' open orders as this post's automatic printer handles them, those
// whose slip is still to print (oldest first) and those printed recently (at most 50, last printed
// first). The switch turns this post's automatic printing of waiter slips on and off, "Vérifier"
// starts a pass at once; an order's lines can be looked at and its slip printed by hand on this
// post's ticket printer, or previewed. It follows every notification of the automatic printer
// (twice per pass) and rebuilds its cards only when what they show has changed.

#include "models/vente_attente.h"
#include "screens/shared/moniteur_impression.h"

#include <QList>

struct BonCommandeVenteData;

class CommandesServeursScreen : public MoniteurImpression {
    Q_OBJECT
public:
    static constexpr int kLargeurMax = 720;

    CommandesServeursScreen(DatabaseService* db, const SessionUtilisateur* session, ImpressionAutoService* impression,
                            QWidget* parent = nullptr);

    void _charger() override;
    void _voirDetail(const CommandeServeur& commande);
    void _dialogueImpression(const CommandeServeur& commande);
    // The answers of the print question, once the slip data is built.
    void _imprimer(const CommandeServeur& commande);
    void _apercu(const BonCommandeVenteData& bon);

    const QList<CommandeServeur>& aImprimer() const { return aImprimer_; }
    const QList<CommandeServeur>& imprimees() const { return imprimees_; }
    impressionecrans::BarreImpressionAuto* barre() const { return barre_; }
    impressionecrans::ListeDeuxSections* liste() const { return liste_; }
    QString etat() const;  // "chargement" until the first load ends, then "listes"

protected:
    void montrerAutomate() override;
    void afficher(bool cartesChangees) override;

private:
    void construire();
    QWidget* _ligneCommande(const CommandeServeur& c, QWidget* parent);

    QList<CommandeServeur> aImprimer_;
    QList<CommandeServeur> imprimees_;

    impressionecrans::BarreImpressionAuto* barre_ = nullptr;
    impressionecrans::ListeDeuxSections* liste_ = nullptr;
};
