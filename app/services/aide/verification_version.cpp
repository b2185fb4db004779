/*
 * Downloads a small JSON file over https, reads a version and an optional address from it, and
 * compares dotted version numbers. A check starts in lancer, which first cancels the previous one,
 * then passes through terminer when the reply finishes; echouer ends a check whose address is
 * refused. The outcome reaches the callback as a value or as nullopt, while abandonner drops the
 * callback without calling it. reponse_ marks the reply still awaited, and generation_ tells a
 * queued failure whether its check is still current.
 */
#include "services/aide/verification_version.h"

#include "platform/installation.h"
#include "platform/journal.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <algorithm>

namespace {

// A plain integer: digits only; anything else (empty, "0+9", "…", "indisponible") counts as 0.
qulonglong piece(const QString& p) {
    // toULongLong alone would accept a leading sign or surrounding spaces, hence the digit test
    // first.
    if (p.isEmpty() || !std::all_of(p.begin(), p.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) return 0;
    bool ok = false;
    const qulonglong v = p.toULongLong(&ok);
    // Digits too large for 64 bits fail the conversion and count as 0 as well.
    return ok ? v : 0;
}

}  // namespace

// Compares piece by piece as numbers, the first difference deciding: "1.10" is newer than "1.9"
// because 10 > 9. Missing pieces count as 0, so "1.2" and "1.2.0" are equal and give false.
bool versionPlusRecente(const QString& publiee, const QString& courante) {
    const QStringList p = publiee.split(QLatin1Char('.'));
    const QStringList r = courante.split(QLatin1Char('.'));
    const qsizetype n = std::max(p.size(), r.size());
    for (qsizetype i = 0; i < n; ++i) {
        const qulonglong a = i < p.size() ? piece(p[i]) : 0;
        const qulonglong b = i < r.size() ? piece(r[i]) : 0;
        if (a != b) return a > b;
    }
    return false;
}

std::optional<VersionPubliee> lireFichierVersion(int statut, const QByteArray& corps) {
    if (statut != 200) return std::nullopt;
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(corps, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonValue produit = doc.object().value(QStringLiteral("tolvane"));
    if (!produit.isObject()) return std::nullopt;
    const QJsonObject o = produit.toObject();
    const QJsonValue version = o.value(QStringLiteral("version"));
    const QJsonValue url = o.value(QStringLiteral("url"));
    if (!version.isString()) return std::nullopt;
    // A missing or null url is accepted and becomes an empty string; any other non-string type
    // rejects the whole file.
    if (!url.isUndefined() && !url.isNull() && !url.isString()) return std::nullopt;
    return VersionPubliee{version.toString(), url.isString() ? url.toString() : QString()};
}

bool adresseHttps(const QString& url) {
    const QUrl u(url.trimmed(), QUrl::StrictMode);
    return u.isValid() && u.scheme().compare(u"https", Qt::CaseInsensitive) == 0 && !u.host().isEmpty();
}

QString adresseFichierVersion() { return installation::valeur(QStringLiteral("adresse_version")).trimmed(); }

VerificationVersion::VerificationVersion(QObject* parent, int delaiMs)
    : QObject(parent), reseau_(new QNetworkAccessManager(this)), delai_(new QTimer(this)), delaiMs_(delaiMs) {
    // A redirection may not leave https.
    reseau_->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    delai_->setSingleShot(true);
    connect(delai_, &QTimer::timeout, this, [this] {
        if (reponse_) {
            journal::ecrire("MAJ", QStringLiteral("délai de %1 ms dépassé").arg(delaiMs_));
            reponse_->abort();  // finished follows, with OperationCanceledError
        }
    });
}

VerificationVersion::~VerificationVersion() { abandonner(); }

void VerificationVersion::lancer(const QString& adresse, Fin fin) {
    abandonner();
    fin_ = std::move(fin);
    if (!adresseHttps(adresse)) {
        // The version file is only ever read over a checked secure connection.
        QTimer::singleShot(0, this, [this, g = generation_] {
            // The failure is reported from the event loop, after lancer has returned. If lancer or
            // abandonner runs in between, generation_ has moved on and this stale failure is
            // dropped.
            if (g == generation_) echouer(QStringLiteral("adresse du fichier de version absente ou non https"));
        });
        return;
    }
    QNetworkRequest req{QUrl(adresse.trimmed())};
    req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    QNetworkReply* r = reseau_->get(req);
    reponse_ = r;
    connect(r, &QNetworkReply::finished, this, [this, r] { terminer(r); });
    // The delay covers the whole request; incoming data does not restart it.
    delai_->start(delaiMs_);
}

void VerificationVersion::abandonner() {
    ++generation_;
    delai_->stop();
    fin_ = {};
    if (QNetworkReply* r = reponse_) {
        reponse_ = nullptr;
        // abort() emits finished, so the reply is detached first to keep terminer from running for
        // a cancelled check.
        r->disconnect(this);
        r->abort();
        r->deleteLater();
    }
}

void VerificationVersion::terminer(QNetworkReply* r) {
    if (r != reponse_) return;
    delai_->stop();
    reponse_ = nullptr;
    r->deleteLater();
    // The callback is taken out before it is called, so it can start a new check through lancer
    // without losing the new fin_.
    Fin fin = std::move(fin_);
    fin_ = {};
    // Qt numbers content errors from 201: a timeout's OperationCanceledError (5) stops here, while
    // a 404 (203) goes on and is refused by its status.
    if (r->error() != QNetworkReply::NoError && r->error() < QNetworkReply::ContentAccessDenied) {
        // Connection, TLS or time-out: no status to judge.
        journal::ecrire("MAJ", QStringLiteral("échec de la vérification : %1").arg(r->errorString()));
        if (fin) fin(std::nullopt);
        return;
    }
    const int statut = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    std::optional<VersionPubliee> v = lireFichierVersion(statut, r->readAll());
    if (!v) journal::ecrire("MAJ", QStringLiteral("fichier de version refusé (statut %1)").arg(statut));
    if (fin) fin(std::move(v));
}

void VerificationVersion::echouer(const QString& cause) {
    journal::ecrire("MAJ", QStringLiteral("échec de la vérification : %1").arg(cause));
    Fin fin = std::move(fin_);
    fin_ = {};
    if (fin) fin(std::nullopt);
}
