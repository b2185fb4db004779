#pragma once
// "Commande Serveurs": the waiters' open orders as this post's automatic printer handles them, those
// whose slip is still to print (oldest first) and those printed recently (at most 50, last printed
// first). The switch turns this post's automatic printing of waiter slips on and off, "Vérifier"
// starts a pass at once; an order's lines can be looked at and its slip printed by hand on this
// post's ticket printer, or previewed. It follows every notification of the automatic printer
// (twice per pass) and rebuilds its cards only when what they show has changed.

#include "models/vente_attente.h"
#include "screens/shared/widgets/composants_impression.h"

#include <QList>
#include <QWidget>

struct BonCommandeVenteData;
class DatabaseService;
class ImpressionAutoService;
class QStackedWidget;
class SessionUtilisateur;
namespace impressionecrans {
class BarreImpressionAuto;
class ListeDeuxSections;
}  // namespace impressionecrans

class CommandesServeursScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kLargeurMax = 720;

    CommandesServeursScreen(DatabaseService* db, const SessionUtilisateur* session, ImpressionAutoService* impression,
                            QWidget* parent = nullptr);

    void _charger();
    void _voirDetail(const CommandeServeur& commande);
    void _dialogueImpression(const CommandeServeur& commande);
    // The answers of the print question, once the slip data is built.
    void _imprimer(const CommandeServeur& commande);
    void _apercu(const BonCommandeVenteData& bon);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    const QList<CommandeServeur>& aImprimer() const { return aImprimer_; }
    const QList<CommandeServeur>& imprimees() const { return imprimees_; }
    impressionecrans::BarreImpressionAuto* barre() const { return barre_; }
    impressionecrans::ListeDeuxSections* liste() const { return liste_; }
    QString etat() const;  // "chargement" until the first load ends, then "listes"

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void construire();
    QWidget* _ligneCommande(const CommandeServeur& c, QWidget* parent);
    void _onAutoChanged();
    void afficher(bool cartesChangees);

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    ImpressionAutoService* auto_;
    bool chargement_ = true;
    impressionecrans::Relectures relectures_;
    int chargementsTermines_ = 0;
    QList<CommandeServeur> aImprimer_;
    QList<CommandeServeur> imprimees_;

    QStackedWidget* pile_ = nullptr;
    QWidget* attente_ = nullptr;
    impressionecrans::BarreImpressionAuto* barre_ = nullptr;
    impressionecrans::ListeDeuxSections* liste_ = nullptr;
};
