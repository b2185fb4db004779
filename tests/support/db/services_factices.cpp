/*
 * Replaces the pin store, clock and local network with in-memory ones, while connections still
 * reach a real server once their host has been mapped. dependancesDeTest gives the defaults, and a
 * test puts its own opener, network or timer factory over them before building the service. Timers
 * share one state with their clock, so ticks run only inside avancer, on the caller's thread.
 */
#include "support/db/services_factices.h"

#include "support/db/base_de_test.h"

#include <QMutexLocker>

#include <map>

namespace testsupport {

std::optional<QString> EmpreinteEnMemoire::lire() {
    QMutexLocker l(&m_);
    return valeur_;
}

bool EmpreinteEnMemoire::ecrire(const QString& empreinte) {
    QMutexLocker l(&m_);
    valeur_ = empreinte;
    ++ecritures_;
    return true;
}

void EmpreinteEnMemoire::oublier() {
    QMutexLocker l(&m_);
    valeur_.reset();
}

struct HorlogeFactice::Etat {
    qint64 maintenant = 0;
    int prochainId = 0;
    struct Entree {
        int intervalle;
        qint64 prochain;
        std::function<void()> tic;
    };
    // Keyed by ids from 1 up, which leaves -1 free to mean "none due" in avancer. An entry appears
    // at demarrer, not when the timer is made.
    std::map<int, Entree> minuteries;
};

HorlogeFactice::HorlogeFactice() : etat_(std::make_shared<Etat>()) {}
HorlogeFactice::~HorlogeFactice() = default;

class HorlogeFactice::MinuterieFactice final : public Minuterie {
public:
    explicit MinuterieFactice(std::shared_ptr<Etat> e) : etat_(std::move(e)), id_(++etat_->prochainId) {}
    ~MinuterieFactice() override { etat_->minuteries.erase(id_); }
    void demarrer(int intervalleMs, std::function<void()> tic) override {
        // Starting again overwrites the entry, so the delay counts afresh from the current virtual
        // time.
        etat_->minuteries[id_] = {intervalleMs, etat_->maintenant + intervalleMs, std::move(tic)};
    }

private:
    std::shared_ptr<Etat> etat_;
    int id_;
};

std::function<std::unique_ptr<Minuterie>()> HorlogeFactice::fabrique() {
    // The factory needs the clock alive for its count, whereas the timers it makes hold the state
    // themselves.
    return [this] {
        ++creees_;
        return std::make_unique<MinuterieFactice>(etat_);
    };
}

void HorlogeFactice::avancer(int ms) {
    const qint64 fin = etat_->maintenant + ms;
    // Each pass fires the earliest due tick, the lowest id first on a tie, then searches again
    // because a tick may start or destroy timers. With a 1000 ms timer started at 0, avancer(2500)
    // fires at 1000 and 2000, stops at 2500 and leaves 3000 as the next. Intervals must be above
    // zero for the loop to end.
    for (;;) {
        int suivant = -1;
        qint64 quand = fin + 1;
        for (const auto& [id, e] : etat_->minuteries)
            if (e.prochain <= fin && e.prochain < quand) {
                quand = e.prochain;
                suivant = id;
            }
        if (suivant < 0) break;
        etat_->maintenant = quand;
        auto& e = etat_->minuteries[suivant];
        // Rescheduled before the tick runs, so a restart made inside the tick is not shifted
        // afterwards.
        e.prochain += e.intervalle;
        const auto tic = e.tic;  // the tick may destroy its own timer
        tic();
    }
    etat_->maintenant = fin;
}

int HorlogeFactice::actives() const { return int(etat_->minuteries.size()); }

int HorlogeFactice::intervalle() const {
    return etat_->minuteries.empty() ? 0 : etat_->minuteries.begin()->second.intervalle;
}

QStringList ReseauFactice::adressesInterfaces() {
    ++listages_;
    return interfaces;
}

QList<bool> ReseauFactice::sonder(const QStringList& hotes, unsigned, int) {
    QMutexLocker l(&m_);
    lots_ << hotes;
    QList<bool> r;
    // Answers keep the order of `hotes`; port and delay play no part.
    for (const QString& h : hotes) r << ouverts.contains(h);
    return r;
}

QList<QStringList> ReseauFactice::lots() const {
    QMutexLocker l(&m_);
    return lots_;
}

std::function<std::unique_ptr<MysqlConnexion>(const ParametresConnexion&)> OuvreurCorrespondant::fonction() {
    return [this, etat = etat_](const ParametresConnexion& p) {
        {
            // The host is noted as asked for, before mapping, so a failed opening counts too. The
            // lock ends before the connection opens.
            QMutexLocker l(&etat->m);
            etat->hotes << p.hote;
        }
        ParametresConnexion q = p;
        q.hote = correspondances.value(p.hote.trimmed(), p.hote);
        return MysqlConnexion::ouvrir(q);
    };
}

QStringList OuvreurCorrespondant::hotesOuverts() const {
    QMutexLocker l(&etat_->m);
    return etat_->hotes;
}

int OuvreurCorrespondant::ouvertures() const { return int(hotesOuverts().size()); }

DatabaseService::Dependances dependancesDeTest(std::shared_ptr<MagasinEmpreinte> empreinte) {
    DatabaseService::Dependances d;
    d.empreinte = empreinte ? std::move(empreinte) : std::make_shared<EmpreinteEnMemoire>();
    // No search of this service may ever reach a real network.
    d.reseau = std::make_shared<ReseauFactice>();
    // Runs the attempt inline: it has finished when lancer returns.
    d.lancer = [](std::function<void()> f) { f(); };
    d.fichierCA = [] { return QString(); };
    d.caPem = [] { return QByteArray(); };
    return d;
}

AccesJumelage accesJumelageDeTest(std::shared_ptr<std::atomic<int>> ouvertures,
                                  std::shared_ptr<QHash<QString, QString>> correspondances) {
    AccesJumelage::Dependances d;
    d.ouvrir = [ouvertures, correspondances](const ParametresConnexion& p) {
        ++*ouvertures;
        ParametresConnexion q = p;
        // Looked up at each opening, so a test can change the shared table after building the
        // access.
        q.hote = correspondances->value(p.hote, p.hote);
        return MysqlConnexion::ouvrir(q);
    };
    d.fichierCA = [] { return QString(); };
    d.caPem = [] { return QByteArray(); };
    d.motDePasse = [] { return identifiantsTest().pairing; };
    return AccesJumelage(d);
}

}  // namespace testsupport
