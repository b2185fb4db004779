#pragma once
// "Mes commandes": the open orders that concern the signed-in user (created by them or naming them as
// waiter), newest first, with their amount and whether their order slip has been printed. A tap
// shows the lines of one order. The screen only reads, when it opens and when the user pulls the list
// down (or presses "Actualiser" / F5); an order cashed in meanwhile leaves the list at the next read.

#include "models/vente_attente.h"

#include <QWidget>

namespace listeperiode {
class EchecLecture;
}
class DatabaseService;
class MesCommandesModel;
class QLabel;
class QListView;
class QStackedWidget;
class QToolButton;
class SessionUtilisateur;

class MesCommandesServeurScreen : public QWidget {
    Q_OBJECT
public:
    // How far the list must be pulled down from its top to reload.
    static constexpr int kTirage = 70;

    MesCommandesServeurScreen(DatabaseService* db, const SessionUtilisateur* session, QWidget* parent = nullptr);

    void _charger();
    void _voirDetail(const CommandeServeur& commande);

    bool chargement() const { return chargement_; }
    int chargementsTermines() const { return chargementsTermines_; }
    const QList<CommandeServeur>& commandes() const;
    MesCommandesModel* modele() const { return modele_; }
    QListView* liste() const { return liste_; }
    QToolButton* boutonActualiser() const { return actualiser_; }
    QString etatListe() const;  // "chargement", "vide" or "liste"

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void construire();
    void rafraichir();

    DatabaseService* db_;
    const SessionUtilisateur* session_;
    bool chargement_ = true;
    int chargementsTermines_ = 0;
    // The pull: where a press started at the top of the list, and whether it went far enough.
    int departTirage_ = -1;
    bool tire_ = false;

    MesCommandesModel* modele_ = nullptr;
    QToolButton* actualiser_ = nullptr;
    QStackedWidget* pile_ = nullptr;
    listeperiode::EchecLecture* echec_ = nullptr;
    QWidget* attente_ = nullptr;
    QWidget* vide_ = nullptr;
    QListView* liste_ = nullptr;
};
