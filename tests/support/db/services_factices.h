#pragma once
// Small stand-ins for what DatabaseService reaches outside itself: a pin store in memory, a virtual
// clock that fires the reconnection timer on demand, a local network that answers from a table, and
// an opener that maps the addresses a test names onto loopback ones (tests never leave the machine).

#include "platform/mysql_connexion.h"
#include "platform/reseau_local.h"
#include "services/auth/connexion_jumelage.h"
#include "services/commun/database_service.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <atomic>
#include <memory>

namespace testsupport {

class EmpreinteEnMemoire final : public MagasinEmpreinte {
public:
    std::optional<QString> lire() override;
    bool ecrire(const QString& empreinte) override;
    void oublier() override;
    int ecritures() const { return ecritures_; }

private:
    mutable QMutex m_;
    std::optional<QString> valeur_;
    std::atomic<int> ecritures_{0};
};

// Timers whose time only moves when the test says so.
class HorlogeFactice {
public:
    std::function<std::unique_ptr<Minuterie>()> fabrique();
    // Moves the time on, firing each tick that falls due, in order.
    void avancer(int ms);
    int actives() const;
    int creees() const { return creees_; }
    int intervalle() const;

private:
    struct Etat;
    class MinuterieFactice;
    std::shared_ptr<Etat> etat_;
    int creees_ = 0;

public:
    HorlogeFactice();
    ~HorlogeFactice();
};

// Interfaces and open ports from tables; records every probe batch.
class ReseauFactice final : public ReseauLocal {
public:
    QStringList interfaces;
    QStringList ouverts;  // hosts whose port answers
    QStringList adressesInterfaces() override;
    QList<bool> sonder(const QStringList& hotes, unsigned port, int delaiMs) override;
    QList<QStringList> lots() const;
    int listages() const { return listages_; }

private:
    mutable QMutex m_;
    QList<QStringList> lots_;
    std::atomic<int> listages_{0};
};

// Opens real connections, after mapping hosts through `correspondances` (unmapped: as they are).
class OuvreurCorrespondant {
public:
    QHash<QString, QString> correspondances;
    std::function<std::unique_ptr<MysqlConnexion>(const ParametresConnexion&)> fonction();
    QStringList hotesOuverts() const;  // the hosts asked for, in order
    int ouvertures() const;

private:
    struct Etat {
        QMutex m;
        QStringList hotes;
    };
    std::shared_ptr<Etat> etat_ = std::make_shared<Etat>();
};

// Dependencies that never reach beyond loopback: in-memory pin, no network, synchronous attempts.
DatabaseService::Dependances dependancesDeTest(std::shared_ptr<MagasinEmpreinte> empreinte = {});

// The pairing account's road as a new post takes it: each opening counted in `ouvertures`, hosts
// mapped through `correspondances` (unmapped: as they are), no CA file, the tests' pairing password.
AccesJumelage accesJumelageDeTest(std::shared_ptr<std::atomic<int>> ouvertures,
                                  std::shared_ptr<QHash<QString, QString>> correspondances);

}  // namespace testsupport
