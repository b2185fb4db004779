#pragma once
// The "Comptes Bancaires" tab of the shop page: every bank with its accounts, and the dialogs that
// create, rename and delete them. The lists change only by being read again after a write that
// succeeded; the expanded banks survive the reloads. Every write stores the record as active.

#include "core/widgets/tache.h"
#include "models/parametres.h"

#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QVBoxLayout;
class QLabel;
namespace listeperiode {
class EchecLecture;
}

class EditeurBanques : public QWidget {
    Q_OBJECT
public:
    using Fini = std::function<void(bool)>;
    struct Operations {
        std::function<void(std::function<void(tache::Issue<QList<Banque>>)>)> getBanques;
        std::function<void(std::function<void(tache::Issue<QList<CompteBancaire>>)>)> getComptes;
        std::function<void(const Banque&, Fini)> sauverBanque;
        std::function<void(qint64, Fini)> supprimerBanque;
        std::function<void(const CompteBancaire&, Fini)> sauverCompte;
        std::function<void(qint64, Fini)> supprimerCompte;
    };

    explicit EditeurBanques(Operations ops, QWidget* parent = nullptr);

    // Both lists read again; `fini` runs once they are in place. A failed read keeps the banks shown
    // and says so above them.
    void chargerBanques(std::function<void()> fini = {});
    void basculer(qint64 banqueId);
    void showBanqueDialog(std::optional<Banque> banque = std::nullopt);
    void showCompteDialog(qint64 banqueId, std::optional<CompteBancaire> compte = std::nullopt);
    void supprimerBanque(const Banque& banque);
    void supprimerCompte(const CompteBancaire& compte);

    const QList<Banque>& banques() const { return banques_; }
    const QList<CompteBancaire>& comptes() const { return comptes_; }
    const QSet<qint64>& deplies() const { return deplies_; }
    QLabel* entete() const { return entete_; }
    // "Cette banque a 2 compte(s) associé(s) …" for a bank, from the accounts in memory.
    QString texteSuppressionBanque(qint64 banqueId) const;
    static QString texteSuppressionCompte(const CompteBancaire& c);

Q_SIGNALS:
    void banquesChangees(int nombre);

private:
    void construire();
    QFrame* construireAucuneBanque(QWidget* zone);
    QWidget* construireEnteteBanque(const Banque& b, qsizetype nbComptes, bool deplie, QWidget* carte);
    QWidget* construireComptes(qint64 id, const QList<CompteBancaire>& comptes, QWidget* carte);
    QWidget* ligneCompte(const CompteBancaire& c, QWidget* corps);
    QList<CompteBancaire> comptesDe(qint64 banqueId) const;

    Operations ops_;
    QList<Banque> banques_;
    QList<CompteBancaire> comptes_;
    QSet<qint64> deplies_;
    QLabel* entete_;
    listeperiode::EchecLecture* echec_;
    QVBoxLayout* liste_;
};
