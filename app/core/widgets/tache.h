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
// - An exception thrown by the work becomes Issue::erreur, with the French text of an ErreurMetier
//   (texteErreur); the continuation always runs (when the guard lives), success or failure.
// - A work returning void gives an Issue<std::monostate>.

#include "platform/db_types.h"
#include "platform/erreurs.h"
#include "platform/executeur.h"
#include "platform/journal.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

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
    QString erreur;           // the text to show on failure
    bool refus = false;       // the failure is a refusal the service explains (estRefus)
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

template <class Travail, class Suite>
void lancer(QObject* garde, Travail travail, Suite suite) {
    using R = std::invoke_result_t<Travail&>;
    using V = std::conditional_t<std::is_void_v<R>, std::monostate, R>;
    // The guard is only ever read on the UI thread; the worker merely carries it. Without a guard the
    // application itself guards the delivery.
    QPointer<QObject> g(garde ? garde : QCoreApplication::instance());
    auto s = std::make_shared<Suite>(std::move(suite));
    executeur::compter(+1);
    pool().start([g, s, travail = std::move(travail)]() mutable {
        auto issue = std::make_shared<Issue<V>>();
        try {
            if constexpr (std::is_void_v<R>) {
                travail();
                issue->valeur.emplace();
            } else {
                issue->valeur.emplace(travail());
            }
        } catch (const std::exception& e) {
            issue->erreur = texteErreur(e);
            issue->refus = estRefus(e);
        } catch (...) {
            // Not one of ours: the screen says only that it failed, the log that it happened.
            journal::erreur("tache.lancer", QStringLiteral("exception inconnue"));
            issue->erreur = QStringLiteral("Erreur inattendue");
        }
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [g, s, issue] {
                if (g) (*s)(std::move(*issue));
                executeur::compter(-1);
            },
            Qt::QueuedConnection);
    });
}

}  // namespace tache
