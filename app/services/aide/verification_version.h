#pragma once
// The update check of the about page: one GET of the version file over HTTPS with the certificates
// checked, under a whole deadline of 6 seconds, read as {"tolvane": {"version": text, "url": text}}.
// Every failure is one outcome (nothing): the page shows one message whatever the cause, and the cause
// goes to the log only.

#include <QByteArray>
#include <QObject>
#include <QNetworkReply>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QNetworkAccessManager;

class QTimer;

struct VersionPubliee {
    QString version;
    QString url;  // the download address; empty when the file gives none
};

// Whether the published version is newer than the running one: pieces split on "." compared as
// integers from the first, a missing or non-numeric piece counting as 0.
bool versionPlusRecente(const QString& publiee, const QString& courante);

// The version file's answer: nothing unless the status is 200 and the body is the expected object.
std::optional<VersionPubliee> lireFichierVersion(int statut, const QByteArray& corps);

// Only a secure web address with a host may be opened from what a server answered.
bool adresseHttps(const QString& url);

// The address of the version file, an installation setting ("adresse_version").
QString adresseFichierVersion();

class VerificationVersion : public QObject {
    Q_OBJECT
public:
    static constexpr int kDelaiMs = 6000;
    using Fin = std::function<void(std::optional<VersionPubliee>)>;

    explicit VerificationVersion(QObject* parent = nullptr, int delaiMs = kDelaiMs);
    ~VerificationVersion() override;

    // Starts a check (dropping one under way); `fin` runs once on this thread, unless abandoned.
    void lancer(const QString& adresse, Fin fin);
    // Drops the check under way: its outcome is never delivered.
    void abandonner();
    bool enCours() const { return reponse_ != nullptr; }

private:
    void terminer(QNetworkReply* r);
    void echouer(const QString& cause);

    QNetworkAccessManager* reseau_;
    QTimer* delai_;
    QPointer<QNetworkReply> reponse_;
    Fin fin_;
    int delaiMs_;
    int generation_ = 0;  // a refusal delivered later belongs to the check that made it
};
