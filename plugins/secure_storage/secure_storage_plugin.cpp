#include "secure_storage/secure_storage_plugin.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

#include <qt6keychain/keychain.h>

#include <chrono>
#include <future>
#include <mutex>

namespace {

struct Issue {
    QKeychain::Error erreur = QKeychain::NoError;
    QString texte;
    QString valeur;
};

}  // namespace

// QtKeychain keeps one job queue per process, bound to the thread of its first job: every store of
// the process runs its jobs on one thread that lives as long as the process.
struct KeychainStorage::Fil {
    QThread thread;
    QObject agent;  // lives on `thread`: the jobs are created and finished there
    Fil() {
        thread.setObjectName(QStringLiteral("secure_storage"));
        agent.moveToThread(&thread);
        thread.start();
    }
    static Fil& commun() {
        static Fil* f = new Fil();  // never destroyed: the queue must outlive every store
        return *f;
    }
};

namespace {

// Held while a job is posted to the plug-in's thread, and taken again there before the job is read: Qt posts
// under a lock of its own, which the thread checker does not see. One for the process, so that the job's
// thread reaches it without reading the job first.
std::mutex g_remise;

// Runs one job on the plug-in's thread and waits for its end.
template <class Job, class Preparer>
Issue executer(QObject& agent, const QString& service, int delaiMs, Preparer preparer) {
    auto promesse = std::make_shared<std::promise<Issue>>();
    std::future<Issue> futur = promesse->get_future();
    std::unique_lock poste(g_remise);
    QMetaObject::invokeMethod(&agent, [service, preparer, promesse] {
        { const std::lock_guard l(g_remise); }
        auto* job = new Job(service);
        job->setAutoDelete(true);
        job->setInsecureFallback(false);
        preparer(*job);
        QObject::connect(job, &QKeychain::Job::finished, [promesse](QKeychain::Job* j) {
            Issue i;
            i.erreur = j->error();
            i.texte = j->errorString();
            if (auto* lecture = qobject_cast<QKeychain::ReadPasswordJob*>(j)) i.valeur = lecture->textData();
            promesse->set_value(i);
        });
        job->start();
    });
    poste.unlock();
    if (futur.wait_for(std::chrono::milliseconds(delaiMs)) != std::future_status::ready) {
        Issue i;
        i.erreur = QKeychain::OtherError;
        i.texte = QStringLiteral("le stockage chiffré ne répond pas");
        return i;
    }
    return futur.get();
}

QString texteErreur(const Issue& i) {
    return i.texte.isEmpty() ? QStringLiteral("erreur %1 du stockage chiffré").arg(int(i.erreur)) : i.texte;
}

}  // namespace

KeychainStorage::KeychainStorage(QString service, int delaiMs)
    : service_(std::move(service)), delaiMs_(delaiMs), fil_(&Fil::commun()) {}

KeychainStorage::~KeychainStorage() = default;

tolvane::StorageRead KeychainStorage::read(const QString& key) {
    const Issue i = executer<QKeychain::ReadPasswordJob>(fil_->agent, service_, delaiMs_,
                                                         [key](QKeychain::Job& j) { j.setKey(key); });
    tolvane::StorageRead r;
    if (i.erreur == QKeychain::NoError) {
        r.ok = true;
        r.found = true;
        r.value = i.valeur;
    } else if (i.erreur == QKeychain::EntryNotFound) {
        r.ok = true;
    } else {
        r.error = texteErreur(i);
    }
    return r;
}

QString KeychainStorage::write(const QString& key, const QString& value) {
    const Issue i =
        executer<QKeychain::WritePasswordJob>(fil_->agent, service_, delaiMs_, [key, value](QKeychain::Job& j) {
            j.setKey(key);
            static_cast<QKeychain::WritePasswordJob&>(j).setTextData(value);
        });
    return i.erreur == QKeychain::NoError ? QString() : texteErreur(i);
}

QString KeychainStorage::remove(const QString& key) {
    const Issue i = executer<QKeychain::DeletePasswordJob>(fil_->agent, service_, delaiMs_,
                                                           [key](QKeychain::Job& j) { j.setKey(key); });
    return i.erreur == QKeychain::NoError || i.erreur == QKeychain::EntryNotFound ? QString() : texteErreur(i);
}

void SecureStoragePluginRegister(tolvane::PluginRegistrar* registrar) {
    registrar->publish(std::make_unique<KeychainStorage>());
}
