#pragma once
// Runs a service call on a worker and hands its outcome back on the UI thread, only while the screen or
// dialog that asked still exists. This is the one way screens call services: never on the UI thread.
//
//   tache::lancer(this, [svc] { return svc.getClients(); },
//                 [this](tache::Issue<QList<Client>> r) {
//                     if (!r.ok()) return BarreMessage::echec(this, r, QStringLiteral("Lecture des clients
//                     impossible")); afficher(*r);
//                 });
//
// - The work runs on the application's one pool (platform/executeur.h), counted with the services' work;
//   it must not touch widgets. The application waits for the pool when it closes (documents use the font
//   system, which goes away with the application).
// - The continuation runs on the UI thread; when `garde` was destroyed in the meantime, it is dropped.
// - An exception thrown by the work becomes Issue::echec (platform/echec.h): its kind, its title, the
//   sentence a person can act on, the whole text for the log (also in Issue::erreur); the continuation
//   always runs (when the guard lives), success or failure. A failure that is not a refusal is logged
//   here, so a screen never shows nor logs the server's words itself.
// - A screen shows a failure through one call: BarreMessage::echec(this, r, phrase) for the red bar,
//   texteEchec(r, phrase) and titreEchec(r) for its own warning.
// - An exception escaping the continuation is logged and shown in the red bar over the guard; the
//   delivery is counted as done all the same.
// - A work returning void gives an Issue<std::monostate>.

#include "core/widgets/barre_message.h"
#include "platform/db_types.h"
#include "platform/echec.h"
#include "platform/erreurs.h"
#include "platform/executeur.h"
#include "platform/journal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QWidget>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace tache {

template <class T>
struct Issue {
    std::optional<T> valeur;  // set on success
    QString erreur;           // the failure's whole text (Echec::journal): for the log
    bool refus = false;       // the failure is a refusal the service explains (Echec::estRefus)
    Echec echec;              // the failure whole, when !ok()
    bool ok() const { return valeur.has_value(); }
    const T& operator*() const { return *valeur; }
    T& operator*() { return *valeur; }
    const T* operator->() const { return &*valeur; }
};

// What a screen shows for a failed call: the service's own sentence when it refused, else the
// screen's fixed text (a database failure, or "not done" without a reason). The one way a screen picks
// its failure text; `erreur` alone is for the log.
template <class T>
QString texteEchec(const Issue<T>& r, const QString& sinon) {
    return !r.ok() && r.refus ? r.erreur : sinon;
}
// The same, a lost link said as "Serveur injoignable : <quoi>." (a write the link took with it).
template <class T>
QString texteEchec(const Issue<T>& r, const QString& sinon, const QString& quoi) {
    if (!r.ok() && r.echec.estInjoignable()) return r.echec.texte(sinon, quoi);
    return texteEchec(r, sinon);
}
// The title of the warning that shows a failed call: the exception's own ("Caisse verrouillée",
// "Plafond dépassé"), else "Erreur".
template <class T>
QString titreEchec(const Issue<T>& r) {
    return r.ok() ? QString() : r.echec.titre;
}

// The failure text of a call that answers a result record (its `success` or `succes`, and its
// `message`): nothing when the record says it succeeded; its message (`sinon` when it has none) when
// the service answered a failure; what texteEchec says when the call threw (a refusal before the record).
template <class T>
std::optional<QString> echecResultat(const Issue<T>& r, const QString& sinon) {
    if (!r.ok()) return texteEchec(r, sinon);
    bool reussi = false;
    if constexpr (requires { r->success; })
        reussi = r->success;
    else
        reussi = r->succes;
    if (reussi) return std::nullopt;
    QString m;
    if constexpr (requires { r->message.value_or(QString()); })
        m = r->message.value_or(QString());
    else
        m = r->message;
    return m.isEmpty() ? sinon : m;
}

// The application's one pool.
inline QThreadPool& pool() { return executeur::pool(); }
// Waits until every started work (the services' too) and every delivery have run (tests, shutdown);
// false on time-out.
inline bool attendreFin(int delaiMs = 10000) { return executeur::attendreFin(delaiMs); }
// Works started and not yet delivered (or dropped), the services' included.
inline int enCours() { return executeur::enCours(); }

// Runs the continuation; what escapes it stays here: logged, and shown over the guard when it is a widget.
template <class Suite, class I>
void livrer(QObject* garde, Suite& suite, I&& issue) {
    try {
        suite(std::forward<I>(issue));
    } catch (...) {
        const Echec e = Echec::courante();
        journal::erreur("tache.suite", e.journal);
        if (auto* w = qobject_cast<QWidget*>(garde))
            BarreMessage::erreur(w, e.texte(QStringLiteral("Erreur inattendue")));
    }
}

// The outcome of `travail` run here, on the worker that calls it, as lancer hands it over (the failure
// caught and logged the same way): for a worker that makes several calls in a row, each with its own
// outcome.
template <class Travail>
auto executer(Travail&& travail) {
    using R = std::invoke_result_t<Travail&>;
    using V = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    Issue<V> issue;
    try {
        if constexpr (std::is_void_v<R>) {
            travail();
            issue.valeur.emplace();
        } else {
            issue.valeur.emplace(travail());
        }
    } catch (const std::exception& e) {
        issue.echec = Echec::depuis(e, std::current_exception());
        issue.erreur = issue.echec.journal;
    } catch (...) {
        // Not one of ours: the screen says only that it failed, the log that it happened.
        issue.echec = Echec::courante();
        issue.erreur = QStringLiteral("Erreur inattendue");
    }
    if (!issue.ok()) {
        issue.refus = issue.echec.estRefus();
        if (!issue.refus) journal::erreur("tache.lancer", issue.echec.journal);
    }
    return issue;
}

template <class Travail, class Suite>
void lancer(QObject* garde, Travail travail, Suite suite) {
    // The guard is only ever read on the UI thread; the worker merely carries it. Without a guard the
    // application itself guards the delivery.
    QPointer<QObject> g(garde ? garde : QCoreApplication::instance());
    auto s = std::make_shared<Suite>(std::move(suite));
    executeur::compter(+1);
    executeur::surPool([g, s, travail = std::move(travail)]() mutable {
        auto issue = std::make_shared<decltype(executer(travail))>(executer(travail));
        executeur::surFilUi([g, s, issue] {
            if (g) livrer(g.data(), *s, std::move(*issue));
            executeur::compter(-1);
        });
    });
}

}  // namespace tache
