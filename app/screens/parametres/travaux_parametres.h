#pragma once
// The two shapes in which the settings pages run their writes on a worker: a write alone, and a write
// followed, when it succeeded, by a fresh read of what it changed. Either way the outcome reaches `fini`
// on the interface thread, false when the write threw, and only while `garde` lives.

#include "core/widgets/tache.h"
#include "services/parametres/parametres_service.h"

#include <QPointer>

#include <functional>
#include <optional>
#include <type_traits>
#include <utility>

namespace parametres_ui {

template <class Travail>
void executer(QObject* garde, Travail travail, std::function<void(bool)> fini) {
    tache::lancer(garde, std::move(travail), [fini = std::move(fini)](const auto& res) { fini(res.ok()); });
}

// As executer, `fini` told the service's own sentence when it refused (empty otherwise).
template <class Travail>
void executerAvecRefus(QObject* garde, Travail travail, std::function<void(bool, const QString&)> fini) {
    tache::lancer(garde, std::move(travail),
                  [fini = std::move(fini)](const auto& res) { fini(res.ok(), tache::texteEchec(res, QString())); });
}

// `relu` receives what `relire` read, before `fini`; it is not called when the write failed, so the
// page keeps what it showed. `fini` is told the service's own sentence when it refused (empty otherwise).
// The read runs once the write is done, as a task of its own: a read that fails is never taken for a
// failed write (which a person would make again); the page then keeps what it showed and says so.
template <class Ecrire, class Relire, class Relu>
void ecrireEtRelire(QObject* garde, Ecrire ecrire, Relire relire, Relu relu,
                    std::function<void(bool, const QString&)> fini) {
    using Lu = std::invoke_result_t<Relire&>;
    tache::lancer(
        garde, std::move(ecrire),
        [garde, relire = std::move(relire), relu = std::move(relu), fini = std::move(fini)](auto&& ecrit) mutable {
            if (!ecrit.ok()) return fini(false, tache::texteEchec(ecrit, QString()));
            // The guard lives: this continuation runs only while it does.
            tache::lancer(garde, std::move(relire),
                          [garde, relu = std::move(relu), fini = std::move(fini)](tache::Issue<Lu> lu) mutable {
                              if (lu.ok())
                                  relu(std::move(*lu.valeur));
                              else if (auto* w = qobject_cast<QWidget*>(garde))
                                  BarreMessage::erreur(
                                      w, QStringLiteral("Enregistré, mais la liste n'a pas pu être relue."));
                              fini(true, QString());
                          });
        });
}

template <class Ecrire, class Relire, class Relu>
void ecrireEtRelire(QObject* garde, Ecrire ecrire, Relire relire, Relu relu, std::function<void(bool)> fini) {
    ecrireEtRelire(
        garde, std::move(ecrire), std::move(relire), std::move(relu),
        std::function<void(bool, const QString&)>([fini = std::move(fini)](bool ok, const QString&) { fini(ok); }));
}

// A fresh read of the configuration replaces the page's copy and reaches the tab editing it. Both
// belong to the page, which outlives every write it starts.
template <class Onglet>
auto relireDans(std::optional<ConfigCave>& config, QPointer<Onglet>& onglet) {
    return [&config, &onglet](ConfigCave lue) {
        config = std::move(lue);
        if (onglet) onglet->definirConfig(*config);
    };
}

// Saves a whole configuration, then reads it again into the page and its tab.
template <class Onglet>
auto sauverEtRelire(QObject* page, ParametresService svc, std::optional<ConfigCave>& config, QPointer<Onglet>& onglet) {
    return [page, svc, &config, &onglet](const ConfigCave& c, std::function<void(bool, const QString&)> fini) {
        ecrireEtRelire(
            page, [svc, c] { return svc.sauvegarderConfig(c); }, [svc] { return svc.getConfig(); },
            relireDans(config, onglet), std::move(fini));
    };
}

}  // namespace parametres_ui
